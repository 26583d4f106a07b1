// The subject and text window and the stage window driven by the kit's interaction script on the
// host emulator, with the action page's side (its rule, the destination field's entries) played
// by this test.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/kit/kittest.h"
#include "rulepad/act_calls.h"
#include "rulepad/act_message_rec.h"
#include "rulepad/act_message_win.h"
#include "rulepad/lookups.h"
#include "rulepad/rldef.h"
#include "rulepad/tests/action_fixture.h"

// The action page and the rule page as the windows see them.
namespace {
WFTINODE g_rule = nullptr;
WFTIINSTANCE g_instance = nullptr;
char g_stage[256] = "", g_process[256] = "";
}  // namespace

WFTINODE ACT_GetRule(void*) { return g_rule; }
char* ACT_GetDestStage(void*) { return g_stage; }
char* ACT_GetDestProcess(void*) { return g_process; }
WFTINODE RULE_GetWorkRule(void*) { return g_rule; }
WFTIINSTANCE RLIST_GetInstance(void*) { return g_instance; }
void WMGR_SetWaitState(void*, int) {}

namespace {

class ActionWindowsTest : public ActionMessageTest {
protected:
    void SetUp() override {
        ActionMessageTest::SetUp();
        kit::Reset();
        for (const char* module : {"SBTXT", "WFDEST"})
            ASSERT_EQ(RES_LoadFile((std::string(RULEPAD_LIB_DIR) + "/" + module + ".DAT").c_str()), 1) << module;
        g_rule = rule_;
        g_instance = wf_;
        g_stage[0] = g_process[0] = '\0';
        // The action page: eight objects before the subject and text fields, the text button at 7.
        page_ = WIN_Create("Page");
        for (int i = 0; i < 8; ++i) RES_AddChild(page_, CLASS_NewObject(BUT_ClassB()));
        field_ = CLASS_NewObject(TED_Class());
        RES_SetName(field_, "MESSAGE_TEXT_ID");
        RES_AddChild(page_, field_);
        RES_SetClient(field_, &record_);
    }
    void TearDown() override {
        RES_SetClient(field_, nullptr);
        kit::Reset();
        ActionMessageTest::TearDown();
    }
    bool Journaled(const std::string& text) {
        std::vector<std::string> journal = kit::Journal();
        return std::find(journal.begin(), journal.end(), text) != journal.end();
    }
    // The last dumped line of the object.
    std::string Dumped(const std::string& path) {
        std::string found;
        for (const std::string& line : kit::Journal())
            if (line.rfind("  " + path + " ", 0) == 0) found = line;
        return found;
    }

    void* page_ = nullptr;
    void* field_ = nullptr;
    MessageFieldRec record_;
};

TEST_F(ActionWindowsTest, TextWindowOpensOnTemplatesAndTakesTheChosenRow) {
    kit::SetScript("dump SubjectTextWin\npress SubjectTextWin.Source.Variables\n"
                   "press SubjectTextWin.Source.Templates\nclick SubjectTextWin.Rows 1 1\npress SubjectTextWin.OK\n");
    ASSERT_EQ(SBTXT_Run(field_, RES_GetChild(page_, 7)), 1);
    // Opened from the text button: the templates source is labelled "Text" and shows its first page.
    std::string label = Dumped("SubjectTextWin.Source.Templates"), rows = Dumped("SubjectTextWin.Rows");
    EXPECT_NE(label.find("\"Text\""), std::string::npos) << label;
    EXPECT_NE(rows.find("Invoice waiting"), std::string::npos) << rows;
    EXPECT_STREQ(TED_GetText(field_), "Invoice waiting");
    EXPECT_EQ(record_.source, "V");
    EXPECT_EQ(record_.id, "00000001");
    EXPECT_EQ(record_.textFlag, 1);

    // A work variable: its name is both the text and the id.
    kit::SetScript("press SubjectTextWin.Source.Variables\nclick SubjectTextWin.Rows 1 1\npress SubjectTextWin.OK\n");
    ASSERT_EQ(SBTXT_Run(field_, RES_GetChild(page_, 7)), 1);
    EXPECT_STREQ(TED_GetText(field_), "INVOICE_TOTAL");
    EXPECT_EQ(record_.source, "W");
    EXPECT_EQ(record_.id, "INVOICE_TOTAL");
    EXPECT_EQ(record_.textFlag, 0);

    // OK without a row says so; Cancel leaves the field as it was.
    kit::SetScript("select SubjectTextWin.Rows 0 0\npress SubjectTextWin.OK\ndump SubjectTextWin\npress SubjectTextWin.Cancel\n");
    EXPECT_EQ(SBTXT_Run(field_, RES_GetChild(page_, 7)), 0);
    EXPECT_NE(Dumped("SubjectTextWin.Status").find("Nothing selected..."), std::string::npos);
    EXPECT_STREQ(TED_GetText(field_), "INVOICE_TOTAL");
}

TEST_F(ActionWindowsTest, StageWindowPagesListsUnsavedStagesAndStoresTheChoice) {
    WFTINODE process = WftiGetStageParent(WftiGetRuleParent(rule_));
    WFTINODE stage = WftiCreatePSNode(process, WFTI_NODE_STAGE);
    WftiSetMiscField(stage, "STAGE_ID", "NEWSTAGE", 0, 0, WFTI_NODE_STAGE, nullptr);
    WftiSetMiscField(stage, "STAGE_NAME", "Not saved", 0, 0, WFTI_NODE_STAGE, nullptr);
    ASSERT_EQ(WftiInsertStageNode(process, stage, nullptr, nullptr), 0);
    void* destination = CLASS_NewObject(TED_Class());
    RES_AddChild(page_, destination);

    kit::SetScript("dump StageWin\npress StageWin.More\ndump StageWin\ntype StageWin.Id \"PAY\"\ndump StageWin\npress StageWin.OK\n");
    ASSERT_EQ(DEST_RunStageProcessWin(destination, rulepad::kStageLookup), 1);
    std::vector<std::string> journal = kit::Journal();
    auto first = std::find_if(journal.begin(), journal.end(), [](const std::string& l) { return l.find("StageWin.Message") != std::string::npos; });
    ASSERT_NE(first, journal.end());
    EXPECT_NE(first->find("Warning: New stages have been created and are not yet saved."), std::string::npos) << *first;
    // More replaced the first hundred stages by the last one.
    std::string rows = Dumped("StageWin.Rows");
    EXPECT_NE(rows.find("S101"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("S001"), std::string::npos) << rows;
    EXPECT_STREQ(g_stage, "PAY;9");
    EXPECT_STREQ(TED_GetText(destination), "PAY; ");

    // A double click takes the row's stage.
    kit::SetScript("dclick StageWin.Rows 2 1\n");
    ASSERT_EQ(DEST_RunStageProcessWin(destination, rulepad::kStageLookup), 1);
    EXPECT_STREQ(g_stage, "S002;9");
    // Any other kind opens nothing; OK without an id is a Cancel.
    EXPECT_EQ(DEST_RunStageProcessWin(destination, 7), 0);
    kit::SetScript("press StageWin.OK\n");
    EXPECT_EQ(DEST_RunStageProcessWin(destination, rulepad::kProcessLookup), 0);
}

}  // namespace
