// Settings windows from a compiled resource library bound to a real INI file and driven by the
// kit's interaction script: editing, OK with the mandatory and keep checks, the save question's
// Yes and No, CANCEL, choice boxes whose items are generated, and the Interface window's lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "prefkit/prefkit.h"
#include "utilbox/prof.h"

namespace {

const char* const kSite =
    "; site settings\n"
    "[DESKTOP]\n"
    "UserName = alice\n"
    "Printer = lp0\n"
    "Title = \"Main\"\n"
    "Mode = 1\n"
    "AutoStart = N\n"
    "Apps = A1;A2\n"
    "Protocol = PIPE\n"
    "Port = 80\n"
    "\n"
    "[APPA]\n"
    "Type = APP\n"
    "\n"
    "[APPB]\n"
    "Type = APP\n"
    "\n"
    "[SRV]\n"
    "Type = SERVER\n";

const std::string kPanel = "\"WinOne.SECTION_PANEL|DESKTOP.";

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("prefkit-win");
        os::SetCurrentDirectory(dir_);   // the error log goes here
        ASSERT_TRUE(RES_LoadFile(PKTEST_DAT));
        ASSERT_TRUE(RES_LoadFile(INTER_DAT));
        path_ = os::JoinPath(dir_, "site.ini");
        ASSERT_TRUE(os::WriteWholeFile(path_, kSite));
        ir_ = IR_ReadINIFile(path_.c_str());
        owner_.ini = ir_;
        owner_.section = section_;
    }
    void TearDown() override {
        if (window_) WIN_Close(window_);
        IR_Free(ir_);
        os::SetCurrentDirectory("/");
        std::filesystem::remove_all(dir_);
    }
    void Open() {
        window_ = PK_OpenSettingsWindow("PKTEST", "WinOne", &owner_, "DESKTOP");
        ASSERT_NE(window_, nullptr);
    }
    void* W(const std::string& name) { return kit::Find("WinOne.SECTION_PANEL|DESKTOP." + name); }
    std::string Text(const std::string& name) { return TED_GetText(W(name)); }
    std::string File() {
        std::string bytes;
        os::ReadWholeFile(path_, bytes);
        return bytes;
    }
    std::string Working(const char* section, const char* variable) {
        IRVariable* v = IR_FindVariable(IR_FindSection(ir_->working, section), variable);
        return v ? v->value : "(none)";
    }
    bool Journaled(const std::string& text) {
        for (const std::string& line : kit::Journal())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Items(void* box) {
        std::vector<std::string> items;
        for (int i = 0; i < CBOX_GetCount(box); ++i) {
            CBOX_GoToIndex(box, i);
            items.push_back(CBOX_GetCurText(box));
        }
        return items;
    }
    std::string dir_, path_;
    IR* ir_ = nullptr;
    char section_[8] = "DESKTOP";
    WindowClientData owner_{};
    void* window_ = nullptr;
};

TEST_F(SettingsWindow, LoadsEveryWidgetKindFromTheRecord) {
    Open();
    EXPECT_EQ(Text("INI|UserName|S|MAN"), "alice");
    EXPECT_EQ(Text("INI|Title|%S"), "\"Main\"");
    EXPECT_EQ(Text("INI|Extra|S"), "none");   // not in the file: the resource's own text
    EXPECT_FALSE(BUT_IsOn(W("INI|AutoStart|YN")));
    EXPECT_EQ(CBOX_GetSelIndex(W("INI|Mode|S")), 1);
    EXPECT_EQ(Items(W("INI|Mode|S")), (std::vector<std::string>{"Off", "Fast", "Safe"}));
    void* on = kit::Find("WinOne.SECTION_PANEL|DESKTOP.INI|Protocol|S.PIPE");
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(BUT_IsOn(on));
    EXPECT_TRUE(VOBJ_IsHidden(W("PanTcp")));   // linked to the radio button that is off
    // A name that is no action is logged and keeps the plain button.
    std::string log;
    os::ReadWholeFile(os::JoinPath(dir_, "ERROR.LOG"), log);
    EXPECT_NE(log.find("Button ACTBUT|BOGUS is neither linked to panel/window"), std::string::npos);
}

TEST_F(SettingsWindow, GeneratedMultipleAndWindowListChoiceBoxes) {
    Open();
    struct Case {
        const char* box;
        std::vector<std::string> items;
        int selected;
    } cases[] = {
        {"INI|Session|@APP:Type", {"Not Specified", "APPA", "APPB"}, 0},
        {"INI|Apps|@|MULT", {"A1", "A2"}, 0},
        {"INI|Current|@APP:Type|WIN", {"Not Specified", "APPA", "APPB"}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Items(W(c.box)), c.items) << c.box;
        EXPECT_EQ(CBOX_GetSelIndex(W(c.box)), c.selected) << c.box;
    }
    // The list box was stored back at once, each entry followed by ";".
    EXPECT_EQ(Working("DESKTOP", "Apps"), "A1;A2;");
    // A window-list item shows the panel its label links to.
    EXPECT_TRUE(VOBJ_IsHidden(W("APP")));
    ASSERT_TRUE(kit::RunCommand("pick " + kPanel + "INI|Current|@APP:Type|WIN\" 2"));
    EXPECT_FALSE(VOBJ_IsHidden(W("APP")));
    // A value no item carries selects the first item; the loaded copy holds no "Current".
    ICBOX_SelectValue(W("INI|Session|@APP:Type"), "NOSUCH");
    EXPECT_EQ(CBOX_GetSelIndex(W("INI|Session|@APP:Type")), 0);
    // A new APP section appears after a rebuild.
    ASSERT_EQ(IR_AddVariable(ir_, "APPC", IR_VARIABLE_LINE, "Type", "APP", IR_MODE_ORDINARY, IR_WORKING), 1);
    RES_NotifyData(window_, PK_EV_REBUILD, ir_);
    EXPECT_EQ(Items(W("INI|Session|@APP:Type")), (std::vector<std::string>{"Not Specified", "APPA", "APPB", "APPC"}));
}

TEST_F(SettingsWindow, EditsStoresAndSavesWithTheEmptyAndKeepRules) {
    Open();
    kit::SetScript("type " + kPanel + "INI|Printer|S\" \"\"\n"
                   "type " + kPanel + "INI|Title|%S\" \"Second\"\n"
                   "press " + kPanel + "INI|AutoStart|YN\"\n"
                   "pick " + kPanel + "INI|Mode|S\" 2\n"
                   "pick " + kPanel + "INI|Session|@APP:Type\" 2\n"
                   "press \"WinOne.ACTBUT|OK\"\n"
                   "answer yes\n");
    EXPECT_EQ(WIN_RunModal(window_), 0);
    EXPECT_EQ(ir_->changed, 0);   // committed
    ASSERT_EQ(GENOI_AskSaveINI(window_, "Save the settings?"), 1);
    // The comment before the first section is kept.
    EXPECT_EQ(File(),
              "; site settings\n"
              "\n"
              "[DESKTOP]\n"
              "UserName = alice\n"
              "Printer = \n"
              "Title = \"Second\"\n"
              "Mode = 2\n"
              "AutoStart = Y\n"
              "Apps = A1;A2;\n"
              "Protocol = PIPE\n"
              "Port = 80\n"
              "Comment = \n"
              "Extra = none\n"
              "Session = APPB\n"
              "\n"
              "[APPA]\n"
              "Type = APP\n"
              "\n"
              "[APPB]\n"
              "Type = APP\n"
              "\n"
              "[SRV]\n"
              "Type = SERVER\n");
}

TEST_F(SettingsWindow, AnEmptyMandatoryFieldBlocksOkWithTheListOfMissingFields) {
    Open();
    kit::SetScript("type " + kPanel + "INI|UserName|S|MAN\" \"   \"\n"
                   "type " + kPanel + "INI|Printer|S\" \"changed\"\n"
                   "press \"WinOne.ACTBUT|OK\"\n");
    EXPECT_EQ(WIN_RunModal(window_), 0);   // ended only because the script ran out
    EXPECT_TRUE(Journaled("The following fields are mandatory :"));
    EXPECT_TRUE(Journaled("- INI|UserName|S|MAN : Variable \\\"UserName\\\" in Section \\\"[DESKTOP]\\\"") ||
                Journaled("- INI|UserName|S|MAN : Variable \"UserName\" in Section \"[DESKTOP]\""));
    EXPECT_EQ(Working("DESKTOP", "Printer"), "lp0");   // nothing stored
    EXPECT_EQ(Working("DESKTOP", "UserName"), "alice");
}

TEST_F(SettingsWindow, NoOnTheSaveQuestionLeavesTheFileAsItIsOnDisk) {
    Open();
    kit::SetScript("type " + kPanel + "INI|Printer|S\" \"other\"\n"
                   "press \"WinOne.ACTBUT|OK\"\n");
    WIN_RunModal(window_);
    EXPECT_EQ(Working("DESKTOP", "Printer"), "other");
    // Another editor saved the file meanwhile: neither No nor Cancel writes over its save.
    const std::string other = "[MERGED]\nx = 1\n";
    ASSERT_TRUE(os::WriteWholeFile(path_, other));
    kit::SetScript("answer no\n");
    ASSERT_EQ(GENOI_AskSaveINI(window_, "Save the settings?"), 1);
    EXPECT_EQ(File(), other);
    kit::SetScript("answer cancel\n");
    EXPECT_EQ(GENOI_AskSaveINI(window_, "Save the settings?"), 0);
    EXPECT_EQ(File(), other);
    // Yes whose save fails says so and answers 0: the caller keeps the window and its edits.
    std::string missing = os::JoinPath(dir_, "gone/site.ini");
    std::snprintf(ir_->fileName, sizeof ir_->fileName, "%s", missing.c_str());
    kit::SetScript("answer yes\n");
    EXPECT_EQ(GENOI_AskSaveINI(window_, "Save the settings?"), 0);
    EXPECT_TRUE(Journaled("Unable to open " + missing + " for output"));
}

TEST_F(SettingsWindow, CancelShowsTheLoadedValuesAgain) {
    Open();
    kit::SetScript("type " + kPanel + "INI|Printer|S\" \"other\"\n"
                   "press \"WinOne.ACTBUT|CANCEL\"\n");
    WIN_RunModal(window_);
    EXPECT_EQ(Text("INI|Printer|S"), "lp0");
    EXPECT_EQ(Working("DESKTOP", "Printer"), "lp0");
}

TEST_F(SettingsWindow, InterfaceListsShowSectionsAndEditTheDesktopList) {
    for (const char* app : {"APPC", "APPD", "APPE"})
        IR_AddVariable(ir_, app, IR_VARIABLE_LINE, "Type", "APP", IR_MODE_ORDINARY, IR_WORKING);
    Open();
    void* inter = INTER_OpenWindow(window_, "INTERFACE");
    ASSERT_NE(inter, nullptr);
    void* list = kit::Find("WinOne.Apps.APP:Type:RLXSession@");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> rows;
    for (int r = 1; r <= LBOX_GetNRows(list); ++r) rows.push_back(LBOX_GetText(list, r, 1));
    EXPECT_EQ(rows, (std::vector<std::string>{"APPA", "APPE", "APPD", "APPC", "APPB"}));
    kit::SetScript("click \"WinOne.Apps.APP:Type:RLXSession@\" 2 1\n"
                   "press \"WinOne.Apps.ADD|0\"\n"
                   "press \"WinOne.Buttons.OK\"\n");
    WIN_RunModal(inter);
    EXPECT_EQ(Working("DESKTOP", "Applications"), "APPE");
    EXPECT_EQ(ir_->changed, 1);
    // CANCEL takes back what ADD changed in the desktop list.
    kit::SetScript("click \"WinOne.Apps.APP:Type:RLXSession@\" 1 1\n"
                   "press \"WinOne.Apps.ADD|0\"\n"
                   "press \"WinOne.Buttons.CANCEL\"\n");
    WIN_RunModal(inter);
    EXPECT_EQ(Working("DESKTOP", "Applications"), "");
    WIN_Close(inter);
}

TEST_F(SettingsWindow, ChoosingInALaterListRepointsTheEarlierRowAfterTheQuestion) {
    Open();
    void* inter = INTER_OpenWindow(window_, "INTERFACE");
    ASSERT_NE(inter, nullptr);
    // No: the application stays as it was and loses its selection.
    kit::SetScript("click \"WinOne.Apps.APP:Type:RLXSession@\" 1 1\n"
                   "click \"WinOne.Servers.SERVER:Type\" 1 1\n"
                   "answer no\n"
                   "press \"WinOne.Buttons.OK\"\n");
    WIN_RunModal(inter);
    EXPECT_TRUE(Journaled("Do you want to update APPA to point to SRV? (Pressing 'No' will select SRV but will "
                          "not update APPA.)"));
    EXPECT_EQ(Working("APPA", "RLXSession"), "(none)");
    EXPECT_FALSE(LBOX_IsSelected(kit::Find("WinOne.Apps.APP:Type:RLXSession@"), 1, 1));
    // Yes: the pointer variable names the chosen section; REVERT takes it back.
    kit::SetScript("click \"WinOne.Apps.APP:Type:RLXSession@\" 1 1\n"
                   "click \"WinOne.Servers.SERVER:Type\" 1 1\n"
                   "answer yes\n"
                   "press \"WinOne.Buttons.OK\"\n");
    WIN_RunModal(inter);
    EXPECT_EQ(Working("APPA", "RLXSession"), "SRV");
    EXPECT_EQ(ir_->changed, 1);
    WIN_Close(inter);
}

TEST_F(SettingsWindow, ProfileFieldsCheckButtonsAndRereadFromTheFile) {
    _ProfileRec* profile = nullptr;
    ASSERT_EQ(ProfCreateProfile(&profile), PROF_DONE);
    ProfUpdateVar(profile, "DESKTOP", "Nick", "ally");
    owner_.profile = profile;
    owner_.profileIR = IR_ReadProfile(profile);
    IR_SetValue(IR_FindVariable(IR_FindSection(ir_->working, "DESKTOP"), "AutoStart"), "yes");
    Open();
    SetWindowFilePath(window_, path_.c_str());
    EXPECT_EQ(Text("PRO|Nick|S"), "ally");
    EXPECT_TRUE(BUT_IsOn(W("INI|AutoStart|YN")));   // "yes" begins with Y
    // An emptied profile field leaves the profile too; the check button stores "Y".
    kit::SetScript("type " + kPanel + "PRO|Nick|S\" \"\"\npress \"WinOne.ACTBUT|OK\"\n");
    WIN_RunModal(window_);
    char* value = nullptr;
    EXPECT_EQ(ProfGetVarValue(profile, "DESKTOP", "Nick", &value), 12);
    EXPECT_EQ(Working("DESKTOP", "AutoStart"), "Y");
    // The file changed on disk: a value read from the file is read again once.
    ASSERT_TRUE(os::WriteWholeFile(path_, std::string(kSite).replace(std::string(kSite).find("lp0"), 3, "lp9")));
    ir_->changed = 0;
    RES_Notify(W("INI|Printer|S"), PK_EV_RELOAD);
    EXPECT_EQ(Text("INI|Printer|S"), "lp9");
    EXPECT_EQ(Working("DESKTOP", "Printer"), "lp9");
    EXPECT_EQ(ir_->changed, 0);   // the shown text equals the new value
    ASSERT_TRUE(os::WriteWholeFile(path_, kSite));
    RES_Notify(W("INI|Printer|S"), PK_EV_RELOAD);
    EXPECT_EQ(Text("INI|Printer|S"), "lp9");   // not read a second time
    WIN_Close(window_);
    window_ = nullptr;
    IR_Free(owner_.profileIR);
    ProfDestroyProfile(&profile);
}

// Menu command 19 reads the focused choice box again from the file on disk; with the focus on a
// push button it does nothing.
TEST_F(SettingsWindow, ReloadFieldReadsTheFocusedFieldFromTheFile) {
    Open();
    SetWindowFilePath(window_, path_.c_str());
    void* mode = W("INI|Mode|S");
    ASSERT_EQ(CBOX_GetSelIndex(mode), 1);
    ASSERT_TRUE(os::WriteWholeFile(path_, std::string(kSite).replace(std::string(kSite).find("Mode = 1"), 8, "Mode = 2")));
    ASSERT_TRUE(kit::RunCommand("click \"WinOne.ACTBUT|BOGUS\""));   // a button that does nothing
    IMBAR_Command(window_, 19);
    EXPECT_EQ(CBOX_GetSelIndex(mode), 1);
    EXPECT_EQ(Working("DESKTOP", "Mode"), "1");
    ASSERT_TRUE(kit::RunCommand("tab " + kPanel + "INI|AutoStart|YN\""));   // Tab from the check button before it
    ASSERT_EQ(VOBJ_GetFocus(), mode);
    IMBAR_Command(window_, 19);
    EXPECT_EQ(CBOX_GetSelIndex(mode), 2);
    EXPECT_EQ(Working("DESKTOP", "Mode"), "2");
}

TEST_F(SettingsWindow, AliasesComeFromTheAliasResource) {
    ASSERT_TRUE(RES_LoadFile(ALIAS_DAT));
    DynArray* aliases = GENOI_LoadAlias();
    ASSERT_EQ(ARR_Count(aliases), 2);
    auto* first = static_cast<AliasRec*>(aliases->items[0]);
    EXPECT_STREQ(first->name, "Host");
    EXPECT_STREQ(first->value, "SERVER_HOST");
    owner_.aliases = aliases;
    Open();
    DynArray* tokens = GENOI_SplitName(window_, "store|host|S", '|');
    EXPECT_STREQ(static_cast<const char*>(tokens->items[0]), "INI");
    EXPECT_STREQ(static_cast<const char*>(tokens->items[1]), "SERVER_HOST");
    GENOI_FreeTokens(tokens);
    ARR_Dispose(tokens);
    WIN_Close(window_);
    window_ = nullptr;
    GENOI_FreeAliasList(aliases);
}

TEST_F(SettingsWindow, NotebookPagesEditTheSectionsOfTheirLabels) {
    INFY_InstallNfyProcs();
    window_ = WIN_Load("PKTEST", "Pages");
    INFY_RestoreNfyProcs();
    ASSERT_NE(window_, nullptr);
    NewWindowClientData(window_, &owner_, "DESKTOP");
    void* book = PANEL_FindObject(window_, "Book");
    WIN_Init(window_);
    ASSERT_EQ(INBOOK_InitClientData(book, window_), 3);
    RES_Notify(window_, PK_EV_INIT);
    NotifyPagesInWindow(window_, nullptr, PK_EV_INIT);
    int working = IR_WORKING;
    NotifyPagesInWindow(window_, &working, PK_EV_LOAD);
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(window_, "INI|Printer|S")), "lp0");
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(window_, "INI|UserName|S|MAN")), "alice");   // carried over
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(window_, "INI|Type|S")), "APP");
    // OK stores every page, the mandatory check reaches the pages; REVERT shows the loaded copy.
    kit::SetScript("type \"Pages.Book.Apps.INI|Type|S\" \"SERVER\"\n"
                   "type \"Pages.Book.More.INI|UserName|S|MAN\" \"\"\n"
                   "press \"Pages.ACTBUT|OK\"\n"
                   "type \"Pages.Book.More.INI|UserName|S|MAN\" \"bob\"\n"
                   "press \"Pages.ACTBUT|OK\"\n");
    WIN_RunModal(window_);
    EXPECT_TRUE(Journaled("The following fields are mandatory :"));
    EXPECT_EQ(Working("APPA", "Type"), "SERVER");
    EXPECT_EQ(Working("DESKTOP", "UserName"), "bob");
    IR_SetValue(IR_FindVariable(IR_FindSection(ir_->working, "APPA"), "Type"), "OTHER");
    TED_SetText(PANEL_FindObject(window_, "INI|Type|S"), "typed");
    RevertWindowInformation(window_);
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(window_, "INI|Type|S")), "SERVER");
    for (int p = 0; p < 3; ++p) INBOOK_FreeClientData(NBOOK_GetPage(book, p));
}

TEST_F(SettingsWindow, TheDetailsWindowLinksTheApplicationChainAndLeavesTheOpenersRecords) {
    ASSERT_TRUE(RES_LoadFile(SETUP_DAT));
    IR_AddVariable(ir_, "APPA", IR_VARIABLE_LINE, "RLXSession", "ELSEWHERE", IR_MODE_ORDINARY, IR_WORKING);
    Open();
    void* details = InitWinTwo(window_, "APPA");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(Working("APPA", "RLXSession"), "APPA_SERVER");
    EXPECT_EQ(Working("APPA_SERVER", "CommunicationSession"), "APPA_CONNECTION");
    EXPECT_EQ(Working("APPA_CONNECTION", "INISection"), "APPA_PROTOCOL");
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(details, "INI|RLXSession|S")), "APPA_SERVER");
    WIN_Close(details);
    // The opener's record lives on and saves the chain.
    ASSERT_EQ(IR_SaveINIFile(ir_, path_.c_str()), 1);
    EXPECT_NE(File().find("[APPA_SERVER]\nCommunicationSession = APPA_CONNECTION\n"), std::string::npos);
    EXPECT_NE(File().find("RLXSession = APPA_SERVER"), std::string::npos);
}

}  // namespace
