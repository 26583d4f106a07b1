// The workflow-rules model: sign-on refusals, paged retrieval with completeness flags, and saves
// that store exactly the edited nodes or, when the host refuses one, nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/os.h"
#include "platform/rlx/tests/host_fixture.h"

namespace {

// Two processes of FIN (and one of another application that FIN never sees): P1 with stages S1 (initial, rules R1 R2) and S2 (rule R3); P2 with stage S1 (rule R1).
const char* kRules =
    "INSERT INTO wf_processes(process_id, logical_name, process_name, work_category, work_type, seq) VALUES"
    " ('P1', 'FIN', 'Invoices', 'FIN', 'INV', 1), ('P2', 'FIN', 'Payments', 'FIN', 'PAY', 2),"
    " ('P9', 'HR', 'Hiring', 'FIN', 'INV', 0);"
    "INSERT INTO wf_stages(process_id, stage_id, stage_name, initial_stage_flag, seq) VALUES"
    " ('P1', 'S1', 'Entry', 'Y', 1), ('P1', 'S2', 'Approval', 'N', 2), ('P2', 'S1', 'Entry', 'Y', 1);"
    "INSERT INTO wf_rules(process_id, stage_id, rule_id, rule_name, seq) VALUES"
    " ('P1', 'S1', 'R1', 'Small', 1), ('P1', 'S1', 'R2', 'Large', 2), ('P1', 'S2', 'R3', 'Route', 1),"
    " ('P2', 'S1', 'R1', 'Any', 1);";

// Loads the rules above into the host, then gives each test an open session and one workflow
// instance on it. A test edits the instance's tree, saves it, and compares the tree with what
// HostRows reads straight from the database.
class WfRulesTest : public RlxHostTest {
protected:
    void SetUp() override {
        RlxHostTest::SetUp();
        rlx::RunHostScript(kRules);
        session_ = OpenSession();
        wf_ = WftiCreateInstance(session_, nullptr);
        ASSERT_NE(wf_, nullptr);
    }
    void TearDown() override {
        // The instance goes first, while the session it was created on is still open; the base
        // TearDown then ends the layer and closes the database.
        if (wf_) WftiTerminateInstance(&wf_);
        RlxHostTest::TearDown();
    }
    // The selector must suit the node: 6 for a process, 7 for a stage, 0 for a rule, 1 for a
    // condition and 3 for an action. Trailing blanks are cut off, so expected values are written
    // without padding.
    std::string Field(WFTINODE node, const char* name, int selector) {
        char buf[RLX_FIELD_BUFFER_SIZE];
        EXPECT_EQ(WftiGetMiscField(node, name, buf, 0, 0, selector, nullptr), 0) << name;
        return rlx::TrimRight(buf);
    }
    // Counts from 0, so Nth(list, 1) is the second element; the list must hold more than n
    // elements.
    WFTINODE Nth(HlLst* list, int n) { return static_cast<WFTINODE>(HlLstGetElementData(n ? HlLstGetNthElement(list, n) : list->head)); }
    // The host's rows as "process/stage/rule name" lines, in id order.
    std::vector<std::string> HostRows() {
        // The outer joins keep a process without stages and a stage without rules. Joining text to
        // a null gives null, which coalesce turns into an empty string, so a stage with no rule
        // ends after its name, as in "P0000001 Untitled/S0000001 Untitled". Sorting is by the
        // whole line as text.
        rlx::Statement st(rlx::HostDb(),
                          "SELECT p.process_id || ' ' || p.process_name || coalesce('/' || s.stage_id || ' ' || s.stage_name, '')"
                          " || coalesce('/' || r.rule_id || ' ' || r.rule_name, '') FROM wf_processes p"
                          " LEFT JOIN wf_stages s ON s.process_id = p.process_id"
                          " LEFT JOIN wf_rules r ON r.process_id = s.process_id AND r.stage_id = s.stage_id"
                          " WHERE p.logical_name = 'FIN' ORDER BY 1");
        std::vector<std::string> rows;
        while (st.Step()) rows.push_back(st.Text(0));
        return rows;
    }
    QUORSESSION session_ = nullptr;
    WFTIINSTANCE wf_ = nullptr;
};

TEST_F(WfRulesTest, SignonRefusesNonAdministratorsAndAnUnavailableSystem) {
    EXPECT_EQ(WftiWorkFlowSignon(wf_, nullptr), WFTI_SIGNON_NOT_ADMINISTRATOR);
    char text[RLX_MESSAGE_TEXT_SIZE];
    ASSERT_EQ(WftiGetNumMessages(wf_, nullptr), 1);
    WftiGetNthMessageText(wf_, 0, text, nullptr);
    EXPECT_NE(std::string(text).find("ALICE"), std::string::npos);
    rlx::RunHostScript("INSERT INTO wf_administrators VALUES ('ALICE', 'HR');");
    // Being an administrator of HR does not open FIN; the same call succeeds once the FIN row is
    // added.
    EXPECT_EQ(WftiWorkFlowSignon(wf_, nullptr), WFTI_SIGNON_NOT_ADMINISTRATOR);   // another application's
    rlx::RunHostScript("INSERT INTO wf_administrators VALUES ('ALICE', 'FIN');");
    EXPECT_EQ(WftiWorkFlowSignon(wf_, nullptr), 0);
    rlx::RunHostScript("INSERT INTO settings VALUES ('workflow_available', 'N');");
    // The user is a full administrator by now, so only the setting can cause this refusal.
    EXPECT_EQ(WftiWorkFlowSignon(wf_, nullptr), WFTI_SIGNON_UNAVAILABLE);
}

TEST_F(WfRulesTest, PagedRetrievalSetsCompletenessAndMoreCompletesTheTree) {
    // The four FIN rules come in the order R1 and R2 of P1/S1, R3 of P1/S2, then R1 of P2/S1. A
    // page of 2 therefore ends exactly at the end of S1, with two rules still to come.
    ASSERT_EQ(WftiGetRules(wf_, 4, "FIN", "", "", "", 2, nullptr), 0);
    EXPECT_EQ(WftiGetNumRecs(wf_, nullptr), 2);
    EXPECT_EQ(WftiIsMoreData(wf_, nullptr), 1);
    HlLst* processes = WftiGetProcessList(wf_);
    ASSERT_EQ(HlLstGetCount(processes), 1);
    WFTINODE p1 = Nth(processes, 0);
    EXPECT_EQ(Field(p1, "PROCESS_NAME", 6), "Invoices");
    // P1 is not complete yet because S2 has not been read, while S1 below already has both its
    // rules.
    EXPECT_EQ(WftiGetWFPSNodeCompleteFlag(p1), 0);
    WFTINODE s1 = Nth(WftiGetStageList(p1), 0);
    EXPECT_NE(WftiGetWFPSNodeCompleteFlag(s1), 0);
    EXPECT_EQ(HlLstGetCount(WftiGetRuleList(s1)), 2);
    EXPECT_EQ(WftiGetRuleParent(Nth(WftiGetRuleList(s1), 1)), s1);

    ASSERT_EQ(WftiGetMoreRules(wf_, 4, 2, nullptr), 0);
    EXPECT_EQ(WftiIsMoreData(wf_, nullptr), 0);
    // The list fetched before the second page is still the tree's own list: it has grown from one
    // process to two, and p1 is still the same node.
    ASSERT_EQ(HlLstGetCount(processes), 2);
    EXPECT_EQ(WftiGetWFPSNodeCompleteFlag(p1), 2);   // completed later, initial stage seen before
    EXPECT_EQ(HlLstGetCount(WftiGetStageList(p1)), 2);
    // P2 came whole within one page, so its flag is 1, against 2 for P1, which was spread over
    // two.
    EXPECT_EQ(WftiGetWFPSNodeCompleteFlag(Nth(processes, 1)), 1);

    ASSERT_EQ(WftiGetRules(wf_, 3, "FIN", "PAY", "", "", 0, nullptr), 0);   // a new retrieval replaces the tree
    // PAY fits only P2. The list is asked for again because the tree that the earlier pointer
    // belonged to has been replaced.
    EXPECT_EQ(HlLstGetCount(WftiGetProcessList(wf_)), 1);
}

// The request fields of a retrieval: a process name keeps only that process (and the common
// one); "N" flags leave out the common process, common stages and aging stages.
TEST_F(WfRulesTest, RequestFieldsFilterTheRetrieval) {
    // Sequence 0 puts the common process ahead of P1, and the common and aging stages ahead of S1.
    rlx::RunHostScript(
        "INSERT INTO wf_processes(process_id, logical_name, process_name, work_category, work_type, seq) VALUES"
        " ('********', 'FIN', ' ', 'FIN', 'INV', 0);"
        "INSERT INTO wf_stages(process_id, stage_id, stage_name, initial_stage_flag, seq) VALUES"
        " ('P1', '********', ' ', 'N', 0), ('P1', '*****AGE', ' ', 'N', 0);");
    // Turns the tree into one line per process, its id followed by its stage ids, so that a whole
    // retrieval can be compared at once. A process without stages gives just "********:".
    auto ids = [&] {
        std::vector<std::string> out;
        for (HlLstElt* p = WftiGetProcessList(wf_)->head; p; p = p->next) {
            std::string line = Field(static_cast<WFTINODE>(p->data), "PROCESS_ID", 6) + ":";
            for (HlLstElt* s = WftiGetStageList(static_cast<WFTINODE>(p->data))->head; s; s = s->next)
                line += " " + Field(static_cast<WFTINODE>(s->data), "STAGE_ID", 7);
            out.push_back(line);
        }
        return out;
    };
    // The first four members are the request fields, a process name and three flags; want holds
    // the lines that ids() must then return.
    struct Case {
        const char *name, *process, *stage, *aging;
        std::vector<std::string> want;
    } cases[] = {
        {"", "Y", "Y", "Y", {"********:", "P1: ******** *****AGE S1 S2", "P2: S1"}},
        {"Payments", "Y", "Y", "Y", {"********:", "P2: S1"}},
        {"", "N", "Y", "N", {"P1: ******** S1 S2", "P2: S1"}},
        {"Invoices", "N", "N", "Y", {"P1: *****AGE S1 S2"}},
    };
    for (const Case& c : cases) {
        // All four fields are set again in every round, since a retrieval uses them up. In the
        // third row the process flag N drops the "********" process and the aging flag N drops
        // *****AGE, while the stage flag Y keeps the "********" stage in P1.
        ASSERT_EQ(WftiSetRulesRequestField(wf_, "PROCESS_NAME", c.name, nullptr), 0);
        ASSERT_EQ(WftiSetRulesRequestField(wf_, "COMMON_PROCESS_FLAG", c.process, nullptr), 0);
        ASSERT_EQ(WftiSetRulesRequestField(wf_, "COMMON_STAGE_FLAG", c.stage, nullptr), 0);
        ASSERT_EQ(WftiSetRulesRequestField(wf_, "AGING_FLAG", c.aging, nullptr), 0);
        ASSERT_EQ(WftiGetRules(wf_, 4, "FIN", "", "", "", 0, nullptr), 0);
        EXPECT_EQ(ids(), c.want) << c.name << c.process << c.stage << c.aging;
    }
    ASSERT_EQ(WftiGetRules(wf_, 4, "FIN", "", "", "", 0, nullptr), 0);   // a request is used once
    // The common process, P1 and P2 are all back. Had the last row's request still been in force,
    // only Invoices would be here.
    EXPECT_EQ(ids().size(), 3u);
    // Bad requests are refused when the field is set, not at the retrieval: a flag value that is
    // neither Y nor N, and a name that is not a request field.
    EXPECT_NE(WftiSetRulesRequestField(wf_, "AGING_FLAG", "maybe", nullptr), 0);
    EXPECT_NE(WftiSetRulesRequestField(wf_, "STAGE_NAME", "x", nullptr), 0);
}

TEST_F(WfRulesTest, SaveStoresExactlyTheInsertedChangedAndDeletedNodes) {
    ASSERT_EQ(WftiGetRules(wf_, 4, "", "", "", "", 0, nullptr), 0);
    HlLst* processes = WftiGetProcessList(wf_);
    WFTINODE p1 = Nth(processes, 0), p2 = Nth(processes, 1);
    WFTINODE s2 = Nth(WftiGetStageList(p1), 1);
    WFTINODE rule = WftiCreateRuleNode(s2);
    ASSERT_EQ(WftiSetMiscField(rule, "RULE_NAME", "Untitled", 0, 0, 0, nullptr), 0);
    // Linking a newly created node is enough to have it stored; no status is set by hand for this
    // rule, for p3 or for s3.
    ASSERT_EQ(WftiInsertRule(s2, rule, nullptr, nullptr), 0);
    ASSERT_EQ(WftiSetMiscField(s2, "STAGE_NAME", "Review", 0, 0, 7, nullptr), 0);
    // The new name and the mark are two separate calls: the field is set first, then the stage is
    // marked as changed.
    WftiSetWFNodeStatus(s2, 'C');
    WftiSetWFNodeStatus(p2, 'D');
    WFTINODE p3 = WftiCreatePSNode(wf_, 6);
    WftiSetMiscField(p3, "PROCESS_NAME", "Untitled", 0, 0, 6, nullptr);
    ASSERT_EQ(WftiInsertProcessNode(wf_, p3, nullptr, nullptr), 0);
    // The stage is created and linked under a process that has no id yet; the save has to number
    // the process before it can store the stage.
    WFTINODE s3 = WftiCreatePSNode(p3, 7);
    WftiSetMiscField(s3, "STAGE_NAME", "Untitled", 0, 0, 7, nullptr);
    ASSERT_EQ(WftiInsertStageNode(p3, s3, nullptr, nullptr), 0);

    ASSERT_EQ(WftiProcessRules(wf_, 8, nullptr), 0);
    // New ids are a letter and seven digits. P0000001 sorts ahead of P1 because 0 comes before 1,
    // and no line of P2 is left.
    EXPECT_EQ(HostRows(), (std::vector<std::string>{"P0000001 Untitled/S0000001 Untitled", "P1 Invoices/S1 Entry/R1 Small",
                                                   "P1 Invoices/S1 Entry/R2 Large", "P1 Invoices/S2 Review/R0000001 Untitled",
                                                   "P1 Invoices/S2 Review/R3 Route"}));
    EXPECT_EQ(HlLstGetCount(processes), 2);   // the deleted process left the tree
    // The save writes its results back into the caller's own nodes: the status turns blank and the
    // new ids can be read through the old pointers.
    EXPECT_EQ(WftiGetWFNodeStatus(p3), ' ');
    EXPECT_EQ(Field(p3, "PROCESS_ID", 6), "P0000001");
    EXPECT_EQ(Field(rule, "RULE_ID", 0), "R0000001");
}

TEST_F(WfRulesTest, MoreAfterASaveNeitherSkipsNorRepeatsRows) {
    ASSERT_EQ(WftiGetRules(wf_, 4, "", "", "", "", 2, nullptr), 0);   // P1/S1: R1 and R2
    WFTINODE p1 = Nth(WftiGetProcessList(wf_), 0);
    WFTINODE s1 = Nth(WftiGetStageList(p1), 0);
    // A node marked 'D' stays in its list until the save, so index 1 on the next line still means
    // the second rule.
    WftiSetWFNodeStatus(Nth(WftiGetRuleList(s1), 0), 'D');
    WftiSetWFNodeStatus(Nth(WftiGetRuleList(s1), 1), 'D');   // two rows fewer, one more: later rows move up
    WFTINODE added = WftiCreateRuleNode(s1);
    WftiSetMiscField(added, "RULE_NAME", "New", 0, 0, 0, nullptr);
    WftiInsertRule(s1, added, nullptr, nullptr);
    ASSERT_EQ(WftiProcessRules(wf_, 8, nullptr), 0);
    // After the save the host's order is New, R3, then P2's R1. Counting on from the 2 rows
    // already read would start at P2's R1 and lose R3, so the next page has to continue from the
    // last row read and not from a row count.
    ASSERT_EQ(WftiGetMoreRules(wf_, 4, 2, nullptr), 0);
    EXPECT_EQ(HlLstGetCount(WftiGetRuleList(s1)), 1);   // the new rule, not again
    ASSERT_EQ(HlLstGetCount(WftiGetStageList(p1)), 2);
    // Route is R3, the row that a plain count would have skipped.
    EXPECT_EQ(Field(Nth(WftiGetRuleList(Nth(WftiGetStageList(p1), 1)), 0), "RULE_NAME", 0), "Route");
    EXPECT_EQ(HlLstGetCount(WftiGetProcessList(wf_)), 2);
    EXPECT_EQ(WftiIsMoreData(wf_, nullptr), 0);
}

TEST_F(WfRulesTest, FailedSaveLeavesHostAndTreeUnchanged) {
    ASSERT_EQ(WftiGetRules(wf_, 4, "", "", "", "", 0, nullptr), 0);
    // Taken before any edit, to show afterwards that no part of the save stayed on the host.
    std::vector<std::string> before = HostRows();
    HlLst* processes = WftiGetProcessList(wf_);
    WFTINODE p1 = Nth(processes, 0), p2 = Nth(processes, 1);
    WftiSetWFNodeStatus(p1, 'D');   // written first, then undone
    WftiSetMiscField(Nth(WftiGetStageList(p2), 0), "INITIAL_STAGE_FLAG", "X", 0, 0, 7, nullptr);
    WftiSetWFNodeStatus(Nth(WftiGetStageList(p2), 0), 'C');   // the host refuses this flag

    CatchingRecord c;
    EXPECT_NE(c.Run([&](ElogRecord* rec) { WftiProcessRules(wf_, 8, rec); }), 0);
    EXPECT_NE(std::string(c.rec.text), "");
    // The deletion of P1 must be undone along with the refused change to P2's stage: the save is
    // one unit.
    EXPECT_EQ(HostRows(), before);
    EXPECT_EQ(HlLstGetCount(processes), 2);
    // The tree keeps the pending marks as well, so the edits are still there after the failure.
    EXPECT_EQ(WftiGetWFNodeStatus(p1), 'D');
}

TEST_F(WfRulesTest, CopiesAndPlaceHoldersSaveAsTheDesignerMeantThem) {
    ASSERT_EQ(WftiGetRules(wf_, 4, "", "", "", "", 0, nullptr), 0);
    HlLst* processes = WftiGetProcessList(wf_);
    WFTINODE p1 = Nth(processes, 0), p2 = Nth(processes, 1);
    WFTINODE s1 = Nth(WftiGetStageList(p1), 0);
    WFTINODE r2 = Nth(WftiGetRuleList(s1), 1);
    // A copy of P1 holding only S1 and, in it, only R2: detached, its fields as the original's.
    WFTINODE copy = WftiCloneWFProcess(wf_, p1, s1, r2, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(HlLstGetCount(WftiGetStageList(copy)), 1);
    WFTINODE copiedRule = Nth(WftiGetRuleList(Nth(WftiGetStageList(copy), 0)), 0);
    EXPECT_EQ(Field(copiedRule, "RULE_NAME", 0), "Large");
    // The stage to keep must belong to the process being copied; otherwise there is no copy at
    // all.
    EXPECT_EQ(WftiCloneWFProcess(wf_, p1, Nth(WftiGetStageList(p2), 0), nullptr, nullptr), nullptr);   // not P1's stage
    // The rule's copy pasted into P2's stage is stored there under a new id; the original stays.
    WFTINODE pasted = WftiCloneWFRule(wf_, copiedRule, nullptr);
    WFTINODE p2s1 = Nth(WftiGetStageList(p2), 0);
    ASSERT_EQ(WftiInsertRule(p2s1, pasted, nullptr, nullptr), 0);
    // Marks the linked copy as new, so that the save inserts it under an id of its own instead of
    // the R2 it was copied from.
    WftiSetWFNodeStatus(pasted, 'I');
    // A common stage the designer added to P2 (status blank, no rules) is a place-holder; one given
    // a rule is stored under its own id.
    WFTINODE common = WftiCreatePSNode(p1, 7);
    WftiSetMiscField(common, "STAGE_ID", "********", 0, 0, 7, nullptr);
    ASSERT_EQ(WftiInsertStageNode(p1, common, nullptr, nullptr), 0);
    // Linking would have the stage stored, so its status is set back to blank. The expected host
    // rows show no "********" stage under P1.
    WftiSetWFNodeStatus(common, ' ');
    WFTINODE aging = WftiCreatePSNode(p2, 7);
    WftiSetMiscField(aging, "STAGE_ID", "*****AGE", 0, 0, 7, nullptr);
    ASSERT_EQ(WftiInsertStageNode(p2, aging, nullptr, nullptr), 0);
    WftiSetWFNodeStatus(aging, 'I');
    WFTINODE agingRule = WftiCreateRuleNode(aging);
    WftiSetMiscField(agingRule, "RULE_NAME", "Late", 0, 0, 0, nullptr);
    // This sequence number is what makes the rule a default rule; the pasted copy of R2 does not
    // have it and is not one.
    WftiSetMiscField(agingRule, "SEQUENCE_NUM", "9999", 0, 0, 0, nullptr);
    ASSERT_EQ(WftiInsertRule(aging, agingRule, nullptr, nullptr), 0);
    EXPECT_EQ(WftiRuleIsDefault(agingRule), 1);
    EXPECT_EQ(WftiRuleIsDefault(pasted), 0);
    // A rule inserted and taken out again before the save never reaches the host.
    WFTINODE dropped = WftiCreateRuleNode(s1);
    WftiSetMiscField(dropped, "RULE_NAME", "Dropped", 0, 0, 0, nullptr);
    ASSERT_EQ(WftiInsertRule(s1, dropped, nullptr, nullptr), 0);
    // Index 2 is the third element: the rule just inserted without a position stands behind R1 and
    // R2.
    HlLstElt* element = HlLstGetNthElement(WftiGetRuleList(s1), 2);
    // A list element is only accepted together with the stage whose list holds it. The refusal
    // must leave the list as it was, since the same element is used again on the next line.
    EXPECT_NE(WftiDeleteRule(p2s1, element, nullptr), 0);   // not that stage's element
    ASSERT_EQ(WftiDeleteRule(s1, element, nullptr), 0);
    EXPECT_EQ(HlLstGetCount(WftiGetRuleList(s1)), 2);

    ASSERT_EQ(WftiProcessRules(wf_, 8, nullptr), 0);
    // R0000001 appears twice because rule ids are numbered within their stage. The aging stage has
    // no name, hence the blank before its second slash, and it sorts ahead of S1 because an
    // asterisk comes before letters.
    EXPECT_EQ(HostRows(), (std::vector<std::string>{
                              "P1 Invoices/S1 Entry/R1 Small", "P1 Invoices/S1 Entry/R2 Large",
                              "P1 Invoices/S2 Approval/R3 Route", "P2 Payments/*****AGE /R0000001 Late",
                              "P2 Payments/S1 Entry/R0000001 Large", "P2 Payments/S1 Entry/R1 Any"}));
    // The detached copy is still valid after the save and takes its own stage and rule with it.
    EXPECT_EQ(WftiDestroyWFPSNode(copy), 0);
}

TEST_F(WfRulesTest, BadNodesAndFieldsAreRefused) {
    ASSERT_EQ(WftiGetRules(wf_, 4, "", "", "", "", 0, nullptr), 0);
    WFTINODE p1 = Nth(WftiGetProcessList(wf_), 0);
    char buf[RLX_FIELD_BUFFER_SIZE];
    EXPECT_NE(WftiGetMiscField(p1, "STAGE_NAME", buf, 0, 0, 6, nullptr), 0);   // not a process field
    EXPECT_NE(WftiGetMiscField(p1, "PROCESS_NAME", buf, 0, 0, 7, nullptr), 0);   // wrong selector
    // A name of 31 characters is too long for the field and is refused, not cut short.
    EXPECT_NE(WftiSetMiscField(p1, "PROCESS_NAME", std::string(31, 'x').c_str(), 0, 0, 6, nullptr), 0);
    EXPECT_EQ(WftiGetStageList(reinterpret_cast<WFTINODE>(buf)), nullptr);   // a foreign pointer
    // A process that came from the host is in the list already and cannot be inserted a second
    // time.
    EXPECT_NE(WftiInsertProcessNode(wf_, p1, nullptr, nullptr), 0);          // already linked
    // The first number is the level of the retrieval; 0 is refused, while other tests use 3 and 4.
    EXPECT_NE(WftiGetRules(wf_, 0, "", "", "", "", 0, nullptr), 0);
    // Saving takes 8, as the other tests pass it; 6 is refused.
    EXPECT_NE(WftiProcessRules(wf_, 6, nullptr), 0);
}

}  // namespace

namespace {

// The demo host's workflows load over demo/host.sql: two applications, FIN's more than a page.
TEST_F(WfRulesTest, ConditionsAndActionsOfAWorkingCopyReachTheHostAndADefaultRuleReplacesTheOther) {
    // Gives the stage a default rule, R2, which the working copy has to replace further down.
    rlx::RunHostScript("UPDATE wf_rules SET sequence_num = '9999' WHERE process_id = 'P1' AND rule_id = 'R2';");
    ASSERT_EQ(WftiGetRules(wf_, 4, "FIN", "", "", "", 0, nullptr), 0);
    WFTINODE s1 = Nth(WftiGetStageList(Nth(WftiGetProcessList(wf_), 0)), 0);
    HlLst* rules = WftiGetRuleList(s1);
    WFTINODE r1 = Nth(rules, 0);
    // Unlike a clone, this copy still knows its stage and does not count as new, yet it is not in
    // the stage's rule list until it is inserted.
    WFTINODE work = WftiCopyWFRule(wf_, r1, nullptr);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(WftiGetRuleParent(work), s1);
    EXPECT_EQ(WftiRuleIsNew(work), 0);
    // The list belongs to the copy, so what is added here does not touch R1 before the save.
    HlLst* conditions = WftiGetRuleConditions(work);
    WFTINODE cond = WftiCreateNode(work, "WRUL", 2, nullptr);
    for (auto [name, value] : {std::pair{"LEFT_FIELD", "AMOUNT"}, {"CONDITION_CODE", "GE"}, {"RIGHT_FIELD", "0"}})
        ASSERT_EQ(WftiSetMiscField(cond, name, value, 0, 0, 1, nullptr), 0);
    // A null position adds at the end; the list item inserted next therefore follows the
    // condition, the order in which both are read back below.
    ASSERT_EQ(WftiInsertNode(conditions, nullptr, cond, work, nullptr), 0);
    WFTINODE item = WftiCreateNode(work, "WLST", 3, nullptr);
    WftiSetMiscField(item, "LIST_ITEM", "10", 0, 0, 2, nullptr);
    ASSERT_EQ(WftiInsertNode(conditions, nullptr, item, work, nullptr), 0);
    WFTINODE action = WftiCreateNode(work, "WACT", 4, nullptr);
    WftiSetMiscField(action, "WORK_DEST_ID", "JSMITH", 0, 0, 3, nullptr);
    ASSERT_EQ(WftiInsertNode(WftiGetRuleActions(work), nullptr, action, work, nullptr), 0);
    WFTINODE spare = WftiCloneWFNode(wf_, action, nullptr);
    EXPECT_EQ(Field(spare, "WORK_DEST_ID", 3), "JSMITH");
    // The clone was never linked, so it can be destroyed directly; the action it came from stays
    // in the rule.
    EXPECT_EQ(WftiDestroyWFNode(spare), 0);
    EXPECT_EQ(WftiInsertNode(WftiGetRuleActions(r1), nullptr, action, r1, nullptr), 1);   // already linked

    // As the rule page applies a rule made default: the other default rule is marked deleted, the
    // copy is inserted new and the old rule deleted.
    ASSERT_EQ(WftiRuleSetDefault(work, 1), 0);
    WftiSetRuleStatus(work, 'I');
    // Looks through the stage's rules for a default rule other than the copy, and finds R2, the
    // second element.
    HlLstElt* other = WftiGetDupDefault(rules, work);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(HlLstGetElementData(other), Nth(rules, 1));
    // R2 is marked while it is still at index 1; inserting the copy next to the head moves it to
    // index 2.
    WftiSetRuleStatus(Nth(rules, 1), 'D');
    ASSERT_EQ(WftiInsertRule(s1, work, rules->head, nullptr), 0);
    WftiSetRuleStatus(r1, 'D');
    ASSERT_EQ(WftiProcessRules(wf_, 8, nullptr), 0);
    // S1 held R1 and R2; both are deleted and the copy is inserted, which leaves one rule. It
    // carries R1's name, Small, under a new id.
    EXPECT_EQ(HostRows(), (std::vector<std::string>{"P1 Invoices/S1 Entry/R0000001 Small", "P1 Invoices/S2 Approval/R3 Route",
                                                    "P2 Payments/S1 Entry/R1 Any"}));
    // Reads the tree from the host again, so the checks below see what was stored and not the
    // nodes built above.
    ASSERT_EQ(WftiGetRules(wf_, 4, "FIN", "", "", "", 0, nullptr), 0);
    WFTINODE stored = Nth(WftiGetRuleList(Nth(WftiGetStageList(Nth(WftiGetProcessList(wf_), 0)), 0)), 0);
    EXPECT_EQ(WftiRuleIsDefault(stored), 1);
    HlLst* readBack = WftiGetRuleConditions(stored);
    ASSERT_EQ(HlLstGetCount(readBack), 2);
    EXPECT_EQ(WftiGetWFNodeType(Nth(readBack, 0)), 2);
    EXPECT_EQ(Field(Nth(readBack, 0), "CONDITION_CODE", 1), "GE");
    EXPECT_EQ(Field(Nth(readBack, 1), "LIST_ITEM", 1), "10");
    ASSERT_EQ(HlLstGetCount(WftiGetRuleActions(stored)), 1);
    EXPECT_EQ(Field(Nth(WftiGetRuleActions(stored), 0), "WORK_DEST_ID", 3), "JSMITH");
}

TEST(WfRulesDemoTest, DemoWorkflowsLoadForTwoApplications) {
    std::string dir = os::MakeTempDirectory("rlx-wfdemo");
    ASSERT_FALSE(dir.empty());
    rlx::SetHostDatabasePath(os::JoinPath(dir, "host.db"));
    // The order matters: the workflow script loads on top of what the demo host script has set up.
    for (std::string file : {std::string(RLX_DEMO_DIR) + "/host.sql", std::string(RLX_TEST_DATA) + "/../../demo_workflow.sql"}) {
        std::string sql;
        ASSERT_TRUE(os::ReadWholeFile(file, sql)) << file;
        rlx::RunHostScript(sql);
    }
    // Counts the rules of one application through their process, since the application's name is
    // kept with the process and not with the rule.
    auto count = [](const char* app) {
        rlx::Statement st(rlx::HostDb(), "SELECT count(*) FROM wf_rules r JOIN wf_processes p USING(process_id) WHERE p.logical_name = ?");
        st.Bind(1, app);
        EXPECT_TRUE(st.Step());
        return st.Int(0);
    };
    EXPECT_GT(count("FIN"), 50);
    EXPECT_EQ(count("HR"), 6);
    {
        // Counts administrators whose application or user does not exist in the demo data; either
        // one missing is enough to be counted.
        rlx::Statement orphans(rlx::HostDb(),
                               "SELECT count(*) FROM wf_administrators a WHERE NOT EXISTS (SELECT 1 FROM applications p"
                               " WHERE p.logical_name = a.logical_name) OR NOT EXISTS (SELECT 1 FROM users u WHERE u.user_id = a.user_id)");
        EXPECT_TRUE(orphans.Step());
        EXPECT_EQ(orphans.Int(0), 0);
    }
    // This test has no fixture whose TearDown would close the database, so it does so itself.
    rlx::CloseHostDb();
}

}  // namespace
