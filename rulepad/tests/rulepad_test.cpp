// The designer's tree logic: unique labels, the retrieval level, and the workflow sign-on against
// the host emulator, whose labels it reads from a retrieved tree.
#include <gtest/gtest.h>

#include "platform/rlx/tests/host_fixture.h"
#include "rulepad/rulepad.h"

namespace {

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
    };
    for (const Case& c : cases) EXPECT_EQ(rulepad::MakeUniqueLabel(c.taken, c.label), c.expected) << c.label;
}

TEST(RulepadCriteria, LevelFollowsTheCriteriaGiven) {
    EXPECT_EQ(rulepad::RetrievalLevel({"FIN", "INV", "", "ORG"}), 1);
    EXPECT_EQ(rulepad::RetrievalLevel({"FIN", "INV", "AG", ""}), 2);
    EXPECT_EQ(rulepad::RetrievalLevel({"FIN", "INV", " ", " "}), 3);
    EXPECT_EQ(rulepad::RetrievalLevel({"FIN", "", "AG", "ORG"}), 4);
}

class RulepadHostTest : public RlxHostTest {};

TEST_F(RulepadHostTest, SignonRefusesWithTheHostsMessageAndThreeInsertsGetDistinctLabels) {
    QUORSESSION session = OpenSession();
    std::string message;
    EXPECT_EQ(rulepad::WorkflowSignon(session, &message), WFTI_SIGNON_NOT_ADMINISTRATOR);
    EXPECT_NE(message.find("not the workflow administrator"), std::string::npos);
    rlx::RunHostScript("INSERT INTO wf_administrators VALUES ('ALICE', 'FIN');");
    EXPECT_EQ(rulepad::WorkflowSignon(session, &message), 0);
    EXPECT_EQ(message, "");

    WFTIINSTANCE wf = WftiCreateInstance(session, nullptr);
    ASSERT_EQ(WftiGetRules(wf, 4, "", "", "", "", 0, nullptr), 0);
    HlLst* processes = WftiGetProcessList(wf);
    std::vector<std::string> labels;
    for (int i = 0; i < 3; ++i) {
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
