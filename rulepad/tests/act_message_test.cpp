// The subject and text of an action against the host emulator: fetched from the host once per
// message and never for a work variable, stored into the action's message nodes, and saved as a
// template (a long text cut to the template's room); the field texts and status pictures.
#include <gtest/gtest.h>

#include "platform/rlx/rlx.h"
#include "platform/rlx/tests/host_fixture.h"
#include "rulepad/act_message.h"
#include "rulepad/lookups.h"

namespace {

// 101 stages of the invoice workflow on the host, so that a first page of 100 leaves one more.
std::string S_Stages() {
    std::string sql = "INSERT INTO workflow_rows VALUES ";
    for (int i = 1; i <= 101; ++i) {
        char row[200];
        snprintf(row, sizeof row, "%s('25 WSTG', '', '', %d, 5, 'STAGE_ID', 'S%03d'), ('25 WSTG', '', '', %d, 5, 'PROCESS_ID', 'INVOICE')",
                 i == 1 ? "" : ", ", i + 1, i, i + 1);
        sql += row;
    }
    return sql + ";";
}

class ActionMessageTest : public RlxHostTest {
protected:
    void SetUp() override {
        RlxHostTest::SetUp();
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
        rlx::RunHostScript(S_Stages());
        session_ = OpenSession();
        wf_ = WftiCreateInstance(session_, nullptr);
        ASSERT_EQ(WftiGetRules(wf_, 4, "", "", "", "", 0, nullptr), 0);
        WFTINODE process = static_cast<WFTINODE>(WftiGetProcessList(wf_)->head->data);
        WFTINODE stage = static_cast<WFTINODE>(WftiGetStageList(process)->head->data);
        rule_ = static_cast<WFTINODE>(WftiGetRuleList(stage)->head->data);
    }
    void TearDown() override {
        WftiTerminateInstance(&wf_);
        RlxHostTest::TearDown();
    }
    // A new action of kind 1 whose subject and text come from the given sources.
    HlLstElt* AddAction(const char* subjectInd, const char* subjectId, const char* textInd, const char* textId) {
        WFTINODE action = WftiCreateNode(rule_, "WACT", 4, nullptr);
        for (auto [field, value] : {std::pair<const char*, const char*>{"RULE_ACTION", "1"}, {"MESSAGE_SUBJECT_IND", subjectInd},
                                    {"MESSAGE_SUBJECT_ID", subjectId}, {"MESSAGE_TEXT_IND", textInd}, {"MESSAGE_TEXT_ID", textId}})
            WftiSetMiscField(action, field, value, 0, 0, 3, nullptr);
        HlLst* actions = WftiGetRuleActions(rule_);
        EXPECT_EQ(WftiInsertNode(actions, nullptr, action, rule_, nullptr), 0);
        return actions->current;   // the inserted element
    }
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

TEST_F(ActionMessageTest, TypedAndTemplateWordsAreAskedOnceAndAWorkVariableNever) {
    HlLstElt* action = AddAction("T", "S0001", "T", "T0001");
    rulepad::MessageFetch fetch;
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, action, rulepad::kSubjectKind, &fetch), "Invoice to approve");
    EXPECT_TRUE(fetch.asked);
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, action, rulepad::kTextKind, &fetch), "Please approve it.");
    // The host's rows change; the kept message nodes answer without asking again.
    rlx::RunHostScript("UPDATE workflow_rows SET value = 'changed' WHERE field_name IN ('MESSAGE_SUBJECT', 'MESSAGE_TEXT');");
    rulepad::MessageFetch again;
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, action, rulepad::kSubjectKind, &again), "Invoice to approve");
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, action, rulepad::kTextKind, &again), "Please approve it.");
    EXPECT_FALSE(again.asked);
    WFTINODE subject = WftiGetActionMsg(rule_, action, 8, nullptr), text = WftiGetActionMsg(rule_, action, 9, nullptr);
    ASSERT_TRUE(subject && text);
    EXPECT_NE(subject, text);
    EXPECT_EQ(WftiGetWFNodeStatus(subject), ' ');

    HlLstElt* other = AddAction("W", "INVOICE_TOTAL", "V", "00000001");
    rulepad::MessageFetch variable;
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, other, rulepad::kSubjectKind, &variable), "INVOICE_TOTAL");
    EXPECT_FALSE(variable.asked);
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, other, rulepad::kTextKind, &variable), "Invoice waiting");
    EXPECT_TRUE(variable.asked);

    HlLstElt* missing = AddAction("T", "S9999", "", "");
    rulepad::MessageFetch none;
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, missing, rulepad::kSubjectKind, &none), "");
    EXPECT_EQ(none.status, "No data was returned by the host.");
}

TEST_F(ActionMessageTest, StoringATypedSubjectReplacesItsMessageAndARouteDropsTheSources) {
    HlLstElt* action = AddAction("T", "S0001", "T", "T0001");
    WFTINODE destination = WftiCreateNode(rule_, "WACT", 5, nullptr);
    ASSERT_EQ(WftiInsertNode(WftiGetRuleActions(rule_), nullptr, destination, rule_, nullptr), 0);
    auto* node = static_cast<WFTINODE>(action->data);
    rulepad::StoreActionMessage(rule_, action, 8, 1, "T", "", "New subject\nline  ");
    WFTINODE subject = WftiGetActionMsg(rule_, action, 8, nullptr);
    ASSERT_TRUE(subject);
    EXPECT_EQ(WftiGetWFNodeStatus(subject), 'I');
    EXPECT_EQ(Field(subject, "MESSAGE_SUBJECT"), "New subject line");
    EXPECT_EQ(Field(node, "INITIAL_MESSAGE_STRING"), "New subject line");
    EXPECT_EQ(Field(destination, "MESSAGE_SUBJECT_IND"), "T");
    rulepad::StoreActionMessage(rule_, action, 9, 1, "T", "", "Body");
    EXPECT_EQ(Field(node, "INITIAL_MESSAGE_STRING"), "New subject line");   // a text leaves it alone

    rulepad::StoreActionMessage(rule_, action, 9, 1, "V", "00000001", "Invoice waiting");
    EXPECT_EQ(Field(node, "MESSAGE_TEXT_IND"), "V");
    EXPECT_EQ(Field(WftiGetActionMsg(rule_, action, 9, nullptr), "MESSAGE_ID"), "00000001");

    for (int type : {8, 9}) rulepad::StoreActionMessage(rule_, action, type, 3, "T", "", "ignored");
    for (const char* field : {"MESSAGE_SUBJECT_IND", "MESSAGE_SUBJECT_ID", "MESSAGE_TEXT_IND", "INITIAL_MESSAGE_STRING"})
        EXPECT_EQ(Field(node, field), "") << field;
    EXPECT_EQ(WftiGetWFNodeStatus(WftiGetActionMsg(rule_, action, 8, nullptr)), ' ');
}

TEST_F(ActionMessageTest, ALongTextIsSavedAsATemplateOf555CharactersWithTheHostsNewId) {
    std::string text = std::string(300, 'a') + "\n" + std::string(299, 'b');   // 600 characters
    bool cut = false;
    EXPECT_EQ(rulepad::TemplateText(text, &cut).size(), 555u);
    EXPECT_TRUE(cut);
    std::string id;
    ASSERT_EQ(rulepad::SaveMessageTemplate(session_, "FINV", "INV", text, &id), 1);
    EXPECT_EQ(id, "00000002");
    // Read back from the host: the template list now holds the cut text under the new id.
    WFTIINSTANCE read = WftiCreateInstance(session_, nullptr);
    WftiSetHeaderField(read, "WFTI_SUB_FUNC_CD", "02", nullptr);
    ASSERT_EQ(WftiGetWFData(read, 13, 100, "1", nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(WftiGetNumRecs(read, nullptr), 2);
    char buffer[RLX_MESSAGE_FIELD_SIZE] = "";
    WftiGetMiscField(WftiGetWFInfoStruct(read), "MESSAGE_ID", buffer, 0, 1, 5, nullptr);
    EXPECT_STREQ(buffer, "00000002");
    WftiGetMiscField(WftiGetWFInfoStruct(read), "MESSAGE_STRING", buffer, 0, 1, 5, nullptr);
    EXPECT_EQ(std::string(buffer), std::string(300, 'a') + " " + std::string(254, 'b'));
    WftiTerminateInstance(&read);
    EXPECT_EQ(rulepad::SaveMessageTemplate(session_, "FINV", "INV", " \n ", &id), 0);
}

TEST_F(ActionMessageTest, StagePagesFollowTheProcessAndUnsavedStagesAreOffered) {
    rulepad::LookupPage first = rulepad::FetchStagesOrProcesses(wf_, rule_, rulepad::kStageLookup, "");
    ASSERT_EQ(first.rows.size(), 100u);   // the other process's stage is not listed
    EXPECT_EQ(first.rows.front().first, "S001");
    EXPECT_TRUE(first.more);
    rulepad::LookupPage next = rulepad::FetchStagesOrProcesses(wf_, rule_, rulepad::kStageLookup, first.rows.back().first);
    ASSERT_EQ(next.rows.size(), 1u);
    EXPECT_EQ(next.rows[0].first, "S101");
    EXPECT_FALSE(next.more);

    // A stage made in the designer is offered; the common stage never is.
    WFTINODE process = WftiGetStageParent(WftiGetRuleParent(rule_));
    for (const char* id : {"NEWSTAGE", "********"}) {
        WFTINODE stage = WftiCreatePSNode(process, WFTI_NODE_STAGE);
        WftiSetMiscField(stage, "STAGE_ID", id, 0, 0, WFTI_NODE_STAGE, nullptr);
        WftiSetMiscField(stage, "STAGE_NAME", "New", 0, 0, WFTI_NODE_STAGE, nullptr);
        ASSERT_EQ(WftiInsertStageNode(process, stage, nullptr, nullptr), 0);
    }
    std::vector<rulepad::LookupRow> unsaved = rulepad::UnsavedStagesOrProcesses(rule_, rulepad::kStageLookup);
    ASSERT_EQ(unsaved.size(), 1u);
    EXPECT_EQ(unsaved[0].first, "NEWSTAGE");

    rulepad::LookupPage variables = rulepad::FetchMessagePage(wf_, 'W', "1");
    ASSERT_EQ(variables.rows.size(), 1u);
    EXPECT_EQ(variables.rows[0].second, "INVOICE_TOTAL");
    rulepad::LookupPage templates = rulepad::FetchMessagePage(wf_, 'T', "1");
    ASSERT_EQ(templates.rows.size(), 1u);
    EXPECT_EQ(templates.rows[0].first, "00000001");
}

TEST(ActionMessageTexts, VariablesAreInsertedAtTheCursorAndPicturesFollowTheSource) {
    EXPECT_EQ(rulepad::InsertVariableText("Total is now", 8, "INVOICE_TOTAL"), "Total is %INVOICE_TOTAL%  now");
    EXPECT_EQ(rulepad::InsertVariableText("", 0, "X"), "%X%");
    EXPECT_EQ(rulepad::InsertVariableText(" ", 1, "X"), "%X%");
    struct Case {
        int kind;
        const char* indicator;
        int index;
    } cases[] = {{3, "T", 1}, {3, "v", 1}, {1, "", 1}, {2, " ", 1}, {1, "W", 0}, {3, "", 2}, {5, "X", 2}};
    for (const Case& c : cases) EXPECT_EQ(rulepad::MessageStatusIndex(c.kind, c.indicator), c.index) << c.kind << c.indicator;
    EXPECT_STREQ(rulepad::MessageStatusTip(0, false), "Text is Work Variable.");
}

}  // namespace
