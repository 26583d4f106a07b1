// A host with the invoice workflow's rule, its message rows, 101 stages of the invoice process and
// the work variables, and that rule read into a workflow instance.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/rlx/rlx.h"
#include "platform/rlx/tests/host_fixture.h"

// 101 stages of the invoice workflow on the host, so that a first page of 100 leaves one more.
inline std::string S_Stages() {
    std::string sql = "INSERT INTO workflow_rows VALUES ";
    // Both rows of a stage carry the same number, i + 1, which ties its id to its process. Number
    // 1 is left to the stage OTHER that SetUp inserts, so S001 has 2 and S101 has 102.
    for (int i = 1; i <= 101; ++i) {
        // The longest pair, for stage 101 with its leading comma, takes 103 characters, so nothing
        // is cut.
        char row[200];
        snprintf(row, sizeof row, "%s('25 WSTG', '', '', %d, 5, 'STAGE_ID', 'S%03d'), ('25 WSTG', '', '', %d, 5, 'PROCESS_ID', 'INVOICE')",
                 i == 1 ? "" : ", ", i + 1, i, i + 1);
        sql += row;
    }
    // The commas stand before each pair but the first, so the statement can be closed right here.
    return sql + ";";
}

// Gives each test its own instance with one rule to hang actions on. Host rows go in first, then
// the rule is read, so tests that need other rows later change the host by script. rule_ points
// into the tree owned by wf_ and is of no use once that instance has ended.
class ActionMessageTest : public RlxHostTest {
protected:
    void SetUp() override {
        RlxHostTest::SetUp();
        // The function rows link a function and sub function to a group of workflow rows, with R
        // to read and A to add: 13 with 02 reads '13 WMSG' and 13 with 01 adds to it. The field
        // rows give each field's length, and MESSAGE_STRING's 555 is the room that the template
        // test fills.
        rlx::RunHostScript(
            "INSERT INTO wf_administrators VALUES ('ALICE', 'FIN');"
            "INSERT INTO wf_processes(process_id, logical_name, process_name, work_category, work_type, seq) VALUES"
            " ('INVOICE', 'FIN', 'Invoices', 'FINV', 'INV', 1);"
            "INSERT INTO wf_stages(process_id, stage_id, stage_name, initial_stage_flag, seq) VALUES ('INVOICE', 'ENTRY', 'Entry', 'Y', 1);"
            "INSERT INTO wf_rules(process_id, stage_id, rule_id, rule_name, seq, work_category, work_type, sequence_num) VALUES"
            " ('INVOICE', 'ENTRY', 'R001', 'Entry rule', 1, 'FINV', 'INV', '0001');"
            "INSERT INTO workflow_fields VALUES ('MESSAGE_ID', 8), ('MESSAGE_ID_IND', 1), ('MESSAGE_STRING', 555),"
            " ('MESSAGE_SUBJECT', 255), ('MESSAGE_TEXT', 555);"
            "INSERT INTO workflow_functions VALUES ('20', '02', 'R', '20 WAMS'), ('20', '04', 'R', '20 WAMT'),"
            " ('13', '02', 'R', '13 WMSG'), ('13', '01', 'A', '13 WMSG');"
            "INSERT INTO workflow_rows VALUES ('20 WAMS', '', '', 1, 5, 'MESSAGE_ID', 'S0001'),"
            " ('20 WAMS', '', '', 1, 5, 'MESSAGE_SUBJECT', 'Invoice to approve'),"
            " ('20 WAMT', '', '', 1, 5, 'MESSAGE_ID', 'T0001'), ('20 WAMT', '', '', 1, 5, 'MESSAGE_TEXT', 'Please approve it.'),"
            " ('13 WMSG', '', '', 1, 5, 'MESSAGE_ID', '00000001'), ('13 WMSG', '', '', 1, 5, 'MESSAGE_STRING', 'Invoice waiting');"
            "INSERT INTO workflow_fields VALUES ('STAGE_ID', 8), ('STAGE_NAME', 40), ('PROCESS_ID', 8), ('PROCESS_NAME', 40),"
            " ('WORK_VARIABLE', 30), ('WORK_TYPE', 4);"
            "INSERT INTO workflow_functions VALUES ('25', '01', 'R', '25 WSTG'), ('26', '01', 'R', '26 WPRO'), ('6', '01', 'R', '6 WVAR');"
            "INSERT INTO workflow_rows VALUES ('25 WSTG', '', '', 1, 5, 'STAGE_ID', 'OTHER'), ('25 WSTG', '', '', 1, 5, 'PROCESS_ID', 'X'),"
            " ('6 WVAR', '', '', 1, 5, 'WORK_VARIABLE', 'INVOICE_TOTAL');");
        // These stages exist only as lookup rows and not in wf_stages, so the rule tree read below
        // has ENTRY alone.
        rlx::RunHostScript(S_Stages());
        session_ = OpenSession();
        wf_ = WftiCreateInstance(session_, nullptr);
        // A failed read leaves SetUp here, before the list heads below are followed, and the test
        // body is then not run.
        ASSERT_EQ(WftiGetRules(wf_, 4, "", "", "", "", 0, nullptr), 0);
        // The script defines a single process, stage and rule, so the head of each list is the one
        // wanted.
        WFTINODE process = static_cast<WFTINODE>(WftiGetProcessList(wf_)->head->data);
        WFTINODE stage = static_cast<WFTINODE>(WftiGetStageList(process)->head->data);
        rule_ = static_cast<WFTINODE>(WftiGetRuleList(stage)->head->data);
    }
    void TearDown() override {
        // Ended before the base class takes its host down.
        WftiTerminateInstance(&wf_);
        RlxHostTest::TearDown();
    }
    // A new action of kind 1 whose subject and text come from the given sources.
    HlLstElt* AddAction(const char* subjectInd, const char* subjectId, const char* textInd, const char* textId) {
        WFTINODE action = WftiCreateNode(rule_, "WACT", 4, nullptr);
        // Empty strings are stored like other values, so a caller passes "" for a source it wants
        // to leave out.
        for (auto [field, value] : {std::pair<const char*, const char*>{"RULE_ACTION", "1"}, {"MESSAGE_SUBJECT_IND", subjectInd},
                                    {"MESSAGE_SUBJECT_ID", subjectId}, {"MESSAGE_TEXT_IND", textInd}, {"MESSAGE_TEXT_ID", textId}})
            WftiSetMiscField(action, field, value, 0, 0, 3, nullptr);
        HlLst* actions = WftiGetRuleActions(rule_);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(WftiInsertNode(actions, nullptr, action, rule_, nullptr), 0);
        return actions->current;   // the inserted element
    }
    // Trailing blanks are dropped, so tests compare values without their padding. A blank field
    // and an empty one both read as "", and so does a read that writes nothing, as the buffer
    // starts empty.
    std::string Field(WFTINODE node, const char* field) {
        char buffer[RLX_MESSAGE_FIELD_SIZE] = "";
        WftiGetMiscField(node, field, buffer, 0, 0, 3, nullptr);
        std::string value = buffer;
        while (!value.empty() && value.back() == ' ') value.pop_back();
        return value;
    }

    QUORSESSION session_ = nullptr;
    WFTIINSTANCE wf_ = nullptr;
    WFTINODE rule_ = nullptr;
};
