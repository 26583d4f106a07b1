// The subject and text window and the stage window driven by the kit's interaction script on the
// host emulator, with the action page's side (its rule, the destination field's entries) played
// by this test.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/kit/kittest.h"
#include "rulepad/act.h"
#include "rulepad/act_message_rec.h"
#include "rulepad/act_message_win.h"
#include "rulepad/lookups.h"
#include "rulepad/rldef.h"
#include "rulepad/tests/action_fixture.h"

// The action page, the rule page and the status bar as the windows and fields see them.
namespace {
WFTINODE g_rule = nullptr;
WFTIINSTANCE g_instance = nullptr;
char g_stage[256] = "", g_process[256] = "";
void* g_page = nullptr;
HlLstElt* g_action = nullptr;
int g_changed = 0;
std::string g_status;
}  // namespace

WFTINODE ACT_GetRule(void*) { return g_rule; }
char* ACT_GetDestStage(void*) { return g_stage; }
char* ACT_GetDestProcess(void*) { return g_process; }
WFTINODE ACT_GetAction(void*) { return g_action ? static_cast<WFTINODE>(g_action->data) : nullptr; }
HlLstElt* ACT_GetActionElt(void*) { return g_action; }
void ACT_SetChanged(void*, int changed) { g_changed = changed; }
void* g_variables = nullptr;
void* ACT_GetVariablesMenu(void*) { return g_variables; }
WFTINODE RULE_GetWorkRule(void*) { return g_rule; }
void* RULE_ActionPage(void*) { return g_page; }
void RULE_MarkRuleChanged(void*) {}
void RULE_SetApplyRevertState(void*) {}
int S_IsRulesDefWin(void* window) { return window && window == g_page; }
std::string S_Field(WFTINODE node, const char* field, int selector) {
    char buffer[RLX_MESSAGE_FIELD_SIZE] = "";
    if (!node || WftiGetMiscField(node, field, buffer, 0, 0, selector, nullptr) != 0) return std::string();
    std::string value = buffer;
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}
WFTIINSTANCE RLIST_GetInstance(void*) { return g_instance; }
void WMGR_SetWaitState(void*, int) {}
void STBAR_HighLightMsg() {}
void STBAR_UnHighLightMsg() {}
void STBAR_SetMessage1(const char* text) { g_status = text ? text : ""; }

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
        // The action page: buttons at 0 to 8 (the text button at 7), then a field for the window.
        page_ = g_page = WIN_Create("Page");
        g_action = nullptr;
        g_changed = 0;
        g_status.clear();
        for (int i = 0; i < 9; ++i) RES_AddChild(page_, CLASS_NewObject(BUT_ClassB()));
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

    // The subject and text fields at 10 and 11 with their procedures, the text's save button at 8.
    void AddMessageFields() {
        RES_SetName(RES_GetChild(page_, 8), "SaveText");
        RES_SetNfy(RES_GetChild(page_, 8), ACT_TemplateButtonNfy);
        for (const char* name : {"INITIAL_MESSAGE_STRING", "MESSAGE_TEXT"}) {
            void* field = CLASS_NewObject(TED_Class());
            RES_SetName(field, name);
            RES_SetNfy(field, ACT_MessageFieldNfy);
            RES_AddChild(page_, field);
        }
        WIN_Init(page_);
    }

    void* page_ = nullptr;
    void* field_ = nullptr;
    MessageFieldRec record_;
};

TEST_F(ActionWindowsTest, TextWindowOpensOnTemplatesAndTakesTheChosenRow) {
    kit::SetScript("dump SubjectTextWin\ndraw SubjectTextWin.Rows\npress SubjectTextWin.Source.Variables\n"
                   "press SubjectTextWin.Source.Templates\nclick SubjectTextWin.Rows 1 1\npress SubjectTextWin.OK\n");
    ASSERT_EQ(SBTXT_Run(field_, RES_GetChild(page_, 7)), 1);
    // Opened from the text button: the templates source is labelled "Text" and shows its first page.
    std::string label = Dumped("SubjectTextWin.Source.Templates"), rows = Dumped("SubjectTextWin.Rows");
    EXPECT_NE(label.find("\"Text\""), std::string::npos) << label;
    EXPECT_NE(rows.find("[00000001| Invoice waiting]"), std::string::npos) << rows;   // as drawn
    // The template's id and its wording are drawn in full: the wording's column spans the list.
    EXPECT_TRUE(Journaled("draw SubjectTextWin.Rows row 1: \"00000001\" | \" Invoice waiting\""));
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

TEST_F(ActionWindowsTest, StageAndProcessWindowsPageListUnsavedStagesAndStoreTheChoice) {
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
    kit::SetScript("press ProcessWin.OK\n");
    EXPECT_EQ(DEST_RunStageProcessWin(destination, rulepad::kProcessLookup), 0);
    // The process window lists the host's processes of the work type.
    rlx::RunHostScript("INSERT INTO workflow_rows VALUES ('26 WPRO', '', '', 1, 5, 'PROCESS_ID', 'PAYMENT'),"
                       " ('26 WPRO', '', '', 1, 5, 'PROCESS_NAME', 'Payments');");
    kit::SetScript("dclick ProcessWin.Rows 1 1\n");
    ASSERT_EQ(DEST_RunStageProcessWin(destination, rulepad::kProcessLookup), 1);
    EXPECT_STREQ(g_process, "PAYMENT;8");
}

TEST_F(ActionWindowsTest, TextFieldCutsALongTemplateWithAWarningGuardsAWorkVariableAndInsertsVariables) {
    RES_SetClient(field_, nullptr);
    RES_SetName(page_, "Page");
    AddMessageFields();
    g_action = AddAction("T", "", "T", "");
    void* text = RES_GetChild(page_, 11);
    std::string typed = std::string(300, 'a') + std::string(300, 'b');
    kit::SetScript("type Page.MESSAGE_TEXT \"" + typed + "\"\npress Page.SaveText\n");
    kit::RunScript();
    EXPECT_EQ(g_changed, 1);
    EXPECT_EQ(g_status, "The text was longer than 555 characters: the template keeps its first 555.");
    EXPECT_STREQ(ACT_GetMessageSource(text), "V");
    EXPECT_STREQ(ACT_GetMessageId(text), "00000002");
    // Read back from the host: the new template holds the first 555 characters.
    WFTIINSTANCE read = WftiCreateInstance(session_, nullptr);
    WftiSetHeaderField(read, "WFTI_SUB_FUNC_CD", "02", nullptr);
    ASSERT_EQ(WftiGetWFData(read, 13, 100, "1", nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(WftiGetNumRecs(read, nullptr), 2);
    char buffer[RLX_MESSAGE_FIELD_SIZE] = "";
    WftiGetMiscField(WftiGetWFInfoStruct(read), "MESSAGE_STRING", buffer, 0, 1, 5, nullptr);
    EXPECT_EQ(std::string(buffer), typed.substr(0, 555));
    WftiTerminateInstance(&read);

    // A work variable: Cancel at the caution keeps text and source; OK turns it into typed text.
    TED_SetText(text, "INVOICE_TOTAL");
    ACT_SetMessageSource(text, "W");
    ACT_SetMessageId(text, "INVOICE_TOTAL");
    kit::SetScript("answer cancel\nkey Page.MESSAGE_TEXT 1 x\n");
    kit::RunScript();
    EXPECT_STREQ(TED_GetText(text), "INVOICE_TOTAL");
    EXPECT_STREQ(ACT_GetMessageSource(text), "W");
    EXPECT_TRUE(Journaled("alert caution \"Are you sure you want to modify the text and make this Work Variable invalid?\" -> cancel"));
    kit::SetScript("answer ok\nkey Page.MESSAGE_TEXT 1 x\n");
    kit::RunScript();
    EXPECT_STREQ(ACT_GetMessageSource(text), "T");
    EXPECT_STREQ(ACT_GetMessageId(text), "");

    // The variables pop-up offers the host's work variables (not what the menu held) and inserts
    // the chosen one at the cursor, keeping the source.
    g_variables = MENU_Create();
    MENU_AppendItem(g_variables, 1, "Insert &Work Variable...", 0);
    TED_SetText(text, "Total now");
    TED_SetCursor(text, 5);
    kit::SetScript("popup 5001\nrclick Page.MESSAGE_TEXT\n");
    kit::RunScript();
    EXPECT_EQ(MENU_GetCount(g_variables), 1);
    EXPECT_STREQ(TED_GetText(text), "Total %INVOICE_TOTAL%  now");
    EXPECT_STREQ(ACT_GetMessageSource(text), "T");
    MENU_Dispose(g_variables);
    g_variables = nullptr;
}

}  // namespace
