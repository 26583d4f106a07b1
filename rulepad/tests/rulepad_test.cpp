// The designer's tree logic: unique labels, the retrieval level, and the workflow sign-on against
// the host emulator, whose labels it reads from a retrieved tree.
#include <gtest/gtest.h>

#include "platform/os/os.h"
#include "platform/rlx/tests/host_fixture.h"
#include "rulepad/rulepad.h"

namespace {

// Repeats a whole string rather than a char, because the accented letters in the cases below take
// more than one byte in UTF-8, and the std::string(n, c) constructor could only repeat a single
// byte.
std::string S_Repeat(const std::string& letter, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += letter;
    return text;
}

// A plain label is cut to 29 characters, while a numbered one may fill 30. In the fifth case
// thirty letters are first cut to 29, that text is already taken, and the base then shrinks to 27
// so that "(1)" brings it to exactly 30. A blank label, even one made of spaces, becomes
// "Untitled" before the search for a free number starts.
TEST(RulepadLabels, RepeatsAreNumberedAndKeptWithinThirtyCharacters) {
    struct Case {
        std::vector<std::string> taken;
        std::string label, expected;
    } cases[] = {
        {{}, "", "Untitled"},
        {{"Untitled"}, "  ", "Untitled(1)"},
        {{"Untitled", "Untitled(1)"}, "Untitled", "Untitled(2)"},
        {{"Review"}, "Audit", "Audit"},
        {{std::string(29, 'a')}, std::string(30, 'a'), std::string(27, 'a') + "(1)"},
        {{"A", "A(1)", "A(2)", "A(3)", "A(4)", "A(5)", "A(6)", "A(7)", "A(8)", "A(9)"}, "A", "A(10)"},
        // Characters, not bytes: accented letters are counted once and never split.
        {{}, S_Repeat("Ü", 35), S_Repeat("Ü", 29)},
        {{S_Repeat("é", 29)}, S_Repeat("é", 30), S_Repeat("é", 27) + "(1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(rulepad::MakeUniqueLabel(c.taken, c.label), c.expected) << c.label;
}

// Position decides the level, not how many criteria are filled. An empty second criterion gives 4
// although the third and fourth are present, and with the second given, an ORG in last place gives
// 1 even when the third is empty. A criterion holding just a space counts as empty, which is how
// the third case reaches 3.
TEST(RulepadCriteria, LevelFollowsTheCriteriaGiven) {
    EXPECT_EQ(rulepad::RetrievalLevel({"FIN", "INV", "", "ORG"}), 1);
    EXPECT_EQ(rulepad::RetrievalLevel({"FIN", "INV", "AG", ""}), 2);
    EXPECT_EQ(rulepad::RetrievalLevel({"FIN", "INV", " ", " "}), 3);
    EXPECT_EQ(rulepad::RetrievalLevel({"FIN", "", "AG", "ORG"}), 4);
}

// Adds nothing to the shared fixture; it gives the tests here a suite name of their own.
class RulepadHostTest : public RlxHostTest {};

TEST_F(RulepadHostTest, SignonRefusesWithTheHostsMessageAndThreeInsertsGetDistinctLabels) {
    QUORSESSION session = OpenSession();
    std::string message;
    EXPECT_EQ(rulepad::WorkflowSignon(session, &message), WFTI_SIGNON_NOT_ADMINISTRATOR);
    EXPECT_NE(message.find("not the workflow administrator"), std::string::npos);
    // This row alone turns the refusal into a success on the same session. The second sign-on must
    // also clear the message left by the first, so the same string is passed again.
    rlx::RunHostScript("INSERT INTO wf_administrators VALUES ('ALICE', 'FIN');");
    EXPECT_EQ(rulepad::WorkflowSignon(session, &message), 0);
    EXPECT_EQ(message, "");

    WFTIINSTANCE wf = WftiCreateInstance(session, nullptr);
    ASSERT_EQ(WftiGetRules(wf, 4, "", "", "", "", 0, nullptr), 0);
    HlLst* processes = WftiGetProcessList(wf);
    std::vector<std::string> labels;
    for (int i = 0; i < 3; ++i) {
        // The taken labels are read again from the tree on each pass, so the node of the previous
        // pass must already be named and inserted. Otherwise the second pass would find "Untitled"
        // free and hand it out twice.
        std::string label = rulepad::MakeUniqueLabel(rulepad::ListLabels(processes, WFTI_NODE_PROCESS), "");
        WFTINODE p = WftiCreatePSNode(wf, WFTI_NODE_PROCESS);
        ASSERT_EQ(WftiSetMiscField(p, "PROCESS_NAME", label.c_str(), 0, 0, WFTI_NODE_PROCESS, nullptr), 0);
        ASSERT_EQ(WftiInsertProcessNode(wf, p, nullptr, nullptr), 0);
        labels.push_back(label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Untitled", "Untitled(1)", "Untitled(2)"}));
    WftiTerminateInstance(&wf);
}

}  // namespace

namespace {

TEST_F(RulepadHostTest, SaveQuestionsCountMarkedNodesAndNameProcessesWithoutInitialStage) {
    // The seq values place the common process at 0, P1 at 1 and P2 at 2, which is why index 1
    // below fetches P1. P1 has one ordinary stage flagged as initial and one aging stage, while P2
    // has a single stage flagged 'N'.
    rlx::RunHostScript(
        "INSERT INTO wf_administrators VALUES ('ALICE', 'FIN');"
        "INSERT INTO wf_processes(process_id, logical_name, process_name, seq) VALUES"
        " ('********', 'FIN', '', 0), ('P1', 'FIN', 'Invoices', 1), ('P2', 'FIN', 'Payments', 2);"
        "INSERT INTO wf_stages(process_id, stage_id, stage_name, initial_stage_flag, seq) VALUES"
        " ('********', '********', '', 'N', 1), ('P1', 'S1', 'Entry', 'Y', 1), ('P1', '*****AGE', '', 'N', 2),"
        " ('P2', 'S1', 'Entry', 'N', 1);"
        "INSERT INTO wf_rules(process_id, stage_id, rule_id, rule_name) VALUES"
        " ('********', '********', 'R1', 'Common'), ('P1', 'S1', 'R1', 'Small'), ('P1', '*****AGE', 'R1', 'Old');");
    QUORSESSION session = OpenSession();
    WFTIINSTANCE wf = WftiCreateInstance(session, nullptr);
    ASSERT_EQ(WftiGetRules(wf, 4, "", "", "", "", 0, nullptr), 0);
    HlLst* processes = WftiGetProcessList(wf);
    // The eight are two processes, three stages (P1's S1 and aging stage, P2's S1) and three
    // rules.
    EXPECT_EQ(rulepad::CountNodes(wf, 0), 8);   // the common process and stage are not counted, their rule is
    WFTINODE p1 = static_cast<WFTINODE>(HlLstGetElementData(HlLstGetNthElement(processes, 1)));
    WFTINODE s1 = static_cast<WFTINODE>(HlLstGetElementData(WftiGetStageList(p1)->head));
    EXPECT_EQ(rulepad::FindInitialStage(p1), s1);
    // Stage and rule are each marked by hand, and these two marks make up the count of 2 expected
    // below.
    WftiSetWFNodeStatus(s1, 'D');
    WftiSetWFNodeStatus(static_cast<WFTINODE>(HlLstGetElementData(WftiGetRuleList(s1)->head)), 'D');
    EXPECT_EQ(rulepad::CountNodes(wf, 4), 2);
    EXPECT_EQ(rulepad::CountNodes(wf, 6), 2);
    EXPECT_EQ(rulepad::DeletionQuestion(2), "2 node(s) have been marked for deletion. Permanently delete the node(s)?");
    // P1's only ordinary stage is deleted (its aging stage does not count); P2 has no initial stage.
    EXPECT_EQ(rulepad::FindInitialStage(p1), nullptr);
    // P1 has no initial stage left either, yet the question leaves it out because no undeleted
    // ordinary stage remains in it. Payments is named since it still has a stage, but none flagged
    // as initial.
    EXPECT_EQ(rulepad::InitialStageQuestion(wf),
              "The following process(es) do not have an initial stage: \"Payments\". Are you sure you want to continue saving?");
    WftiTerminateInstance(&wf);
}

}  // namespace

namespace {

// The host's rule names of FIN, in id order.
std::vector<std::string> HostRuleNames() {
    // Reads the host table directly instead of the tree, so a test sees what was really stored.
    // Each entry joins the key and the name, such as "P1/S1/R2 Large", and sorting on that text
    // keeps comparisons stable.
    rlx::Statement st(rlx::HostDb(), "SELECT process_id || '/' || stage_id || '/' || rule_id || ' ' || rule_name FROM wf_rules ORDER BY 1");
    std::vector<std::string> names;
    while (st.Step()) names.push_back(st.Text(0));
    return names;
}

TEST_F(RulepadHostTest, SaveAsksThenStoresOrLeavesTheHostUnchanged) {
    rlx::RunHostScript(
        "INSERT INTO wf_processes(process_id, logical_name, process_name) VALUES ('P1', 'FIN', 'Invoices');"
        "INSERT INTO wf_stages(process_id, stage_id, stage_name, initial_stage_flag) VALUES ('P1', 'S1', 'Entry', 'Y');"
        "INSERT INTO wf_rules(process_id, stage_id, rule_id, rule_name, seq) VALUES ('P1', 'S1', 'R1', 'Small', 1),"
        " ('P1', 'S1', 'R2', 'Large', 2);");
    QUORSESSION session = OpenSession();
    WFTIINSTANCE wf = WftiCreateInstance(session, nullptr);
    ASSERT_EQ(WftiGetRules(wf, 4, "", "", "", "", 0, nullptr), 0);
    std::string failure;
    EXPECT_EQ(rulepad::SaveRules(wf, [](const std::string&) { return false; }, &failure), 1);   // nothing to send, nothing asked

    // HlLstGetFirst already yields the node, whereas a list's head is an element that must go
    // through HlLstGetElementData.
    WFTINODE stage = static_cast<WFTINODE>(HlLstGetElementData(WftiGetStageList(static_cast<WFTINODE>(HlLstGetFirst(WftiGetProcessList(wf))))->head));
    HlLst* rules = WftiGetRuleList(stage);
    WftiSetWFNodeStatus(static_cast<WFTINODE>(HlLstGetElementData(rules->head)), 'D');
    WFTINODE added = WftiCreateRuleNode(stage);
    WftiSetMiscField(added, "RULE_NAME", "Untitled", 0, 0, 0, nullptr);
    WftiInsertRule(stage, added, nullptr, nullptr);
    std::vector<std::string> asked;
    // Records each question and answers no. One question is expected: the added rule is not part
    // of the deletion count, and S1 is still the initial stage, so nothing is asked about that.
    auto decline = [&](const std::string& q) { asked.push_back(q); return false; };
    EXPECT_EQ(rulepad::SaveRules(wf, decline, &failure), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"1 node(s) have been marked for deletion. Permanently delete the node(s)?"}));

    // The user agrees this time and the host refuses. Both outcomes return 0, so the host's text
    // in failure is what tells a refusal from a declined question. The next save succeeds without
    // any reset, so the injected failure does not outlast this one.
    rlx::InjectFailure("WftiProcessRules", "host transaction refused");
    EXPECT_EQ(rulepad::SaveRules(wf, [](const std::string&) { return true; }, &failure), 0);
    EXPECT_NE(failure.find("host transaction refused"), std::string::npos);
    EXPECT_EQ(HostRuleNames(), (std::vector<std::string>{"P1/S1/R1 Small", "P1/S1/R2 Large"}));

    // The same tree is saved again without new edits, which shows that the deletion mark and the
    // added rule survive both the declined and the failed attempt.
    EXPECT_EQ(rulepad::SaveRules(wf, [](const std::string&) { return true; }, &failure), 1) << failure;
    // The new rule is stored under the id R0000001, which sorts before R2 because '0' comes before
    // '2'.
    EXPECT_EQ(HostRuleNames(), (std::vector<std::string>{"P1/S1/R0000001 Untitled", "P1/S1/R2 Large"}));
    // Two loaded rules plus one added less one deleted: a successful save also takes the deleted
    // node out of the list, and the list pointer fetched earlier still serves.
    EXPECT_EQ(HlLstGetCount(rules), 2);
    WftiTerminateInstance(&wf);
}

}  // namespace

namespace {

TEST(RulepadOptions, ReadsTheSectionAndWritesBothFiles) {
    std::string dir = os::MakeTempDirectory("rulepad-ini");
    ASSERT_FALSE(dir.empty());
    std::string ini = os::JoinPath(dir, "ALICE.INI");
    ASSERT_TRUE(os::WriteWholeFile(ini, "[OTHER]\nLeafOption = Y\n[WF DESIGNER]\nshowcommonprocess = no\nShowAgingRule = 12\n"
                                        "LeafOption = yes\nDefaultApplication = FIN\n"));
    rulepad::DesignerOptions o = rulepad::ReadDesignerOptions(ini);
    EXPECT_EQ(o.showCommonProcess, 0);   // names of the show flags ignore case
    // ShowCommonStage does not appear in the file, so this is the default of 1.
    EXPECT_EQ(o.showCommonStage, 1);
    EXPECT_EQ(o.showAgingRule, 1);       // a number is skipped
    EXPECT_EQ(o.leafOption, 1);
    EXPECT_EQ(o.defaultApplication, "FIN");
    // A file that does not exist yields the defaults instead of an error.
    EXPECT_EQ(rulepad::ReadDesignerOptions(os::JoinPath(dir, "NONE.INI")).showCommonProcess, 1);

    o.leafOption = 0;
    o.defaultApplication = "HR";
    o.showAgingRule = 0;
    // The path ends in .PRO, but the settings are read back from ALICE.INI: the extension given is
    // replaced. The same holds for OTHER.X below, whose flags land in OTHER.INI.
    rulepad::SaveSetupSettings(os::JoinPath(dir, "ALICE.PRO"), o);
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, "OTHER.INI"), "[OTHER]\n"));   // a second user file without the section
    rulepad::SaveListingFlags(os::JoinPath(dir, "ALICE.PRO"), os::JoinPath(dir, "OTHER.X"), o);
    rulepad::DesignerOptions back = rulepad::ReadDesignerOptions(ini);
    EXPECT_EQ(back.leafOption, 0);
    EXPECT_EQ(back.defaultApplication, "HR");
    EXPECT_EQ(back.showAgingRule, 0);
    // The flag reads back as 0 rather than the default 1, so saving added the missing section to
    // the second file.
    EXPECT_EQ(rulepad::ReadDesignerOptions(os::JoinPath(dir, "OTHER.INI")).showAgingRule, 0);
    for (const char* f : {"ALICE.INI", "OTHER.INI"}) os::RemoveFile(os::JoinPath(dir, f));
}

}  // namespace
