// Toolbars: a command button and a separator saved as a ".tba" file and read back byte for byte,
// the read-only target, a button's command sent through the action procedure (3007 as 3014), a
// disabled button's message, the menu-id map, Cancel of a customisation session, and a second
// toolbar shown beside the first.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "platform/kit/kittest.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/wkres_access.h"

namespace {

std::vector<int> g_sent;
int RecordAction(void*, int id, void*) {
    g_sent.push_back(id);
    return 1;
}

class Toolbar : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        HLTBR_RegisterClass();
        desktop_->tbarInfo = CWIN_TBarInfoCreate();
        win_ = LoadMainWindow();
        STBAR_Init(win_);
        WIN_Init(win_);
        // A menu bar whose "&Tools" menu carries 3007 and 300 enabled and 400 disabled.
        bar_ = MENU_Create();
        void* tools = MENU_Create();
        MENU_AppendItem(tools, 3007, "&Print", 0);
        MENU_AppendItem(tools, 300, "&Other", 0);
        MENU_AppendItem(tools, 400, "&Off", 0);
        MENU_SetItemEnabled(tools, 400, 0);
        MENU_AppendItem(bar_, 1, "&Tools", 0);
        MENU_AttachSubMenu(bar_, 1, tools);
        WIN_SetMenuBar(win_, bar_);
        CWIN_SetTBarButActionProc(win_, RecordAction);
        g_sent.clear();
    }
    void TearDown() override {
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }

    void* NewToolbar() {
        TBAPI_NewTBar(win_);
        return CWIN_GetCurTBar(win_);
    }
    TBarButton* AddCommand(void* tb, uint16_t id, const char* label) {
        TBarButton* b = HLTBR_CreateAndAddButton(tb);
        b->actionId = id;
        BBUT_SetLabel(b, label);
        BBUT_SetNfyData(b, label);
        HLTBR_SetButtonInfo(tb, b);
        return b;
    }
    TBarButton* AddSeparator(void* tb) {
        TBarButton* b = HLTBR_CreateAndAddButton(tb);
        b->info->kind = TBAR_KIND_SEPARATOR;
        HLTBR_SetButtonInfo(tb, b);
        return b;
    }

    // Loads a resource module of the desktop's own resources (hldesk/res).
    void LoadDesktopModule(const std::string& module) {
        std::string script;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/hldesk/res/" + module + ".rc", script));
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        std::string lib = os::JoinPath(dir_, module + ".DAT");
        ASSERT_TRUE(os::WriteWholeFile(lib, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(lib.c_str()), 1);
    }

    void* win_ = nullptr;
    void* bar_ = nullptr;
};

// The main window's procedure, counting the window commands that reach it.
int g_ownCommands = 0;
NfyProc g_mainProc = nullptr;
int CountingWinNfy(void* window, int event) {
    if (event == KEV_WINDOW_COMMAND) ++g_ownCommands;
    return g_mainProc(window, event);
}

// A business-function toolbar shown at the bottom leaves the desktop's toolbar, first in the
// panel, where it is: it takes its room from the work area, never from another toolbar.
TEST_F(Toolbar, ShowingASecondToolbarLeavesTheFirstInPlace) {
    void* top = HLTBR_CreateAndInit(win_, 1, 30, 0, nullptr);
    HLTBR_Show(top, 1);
    VOBJ_Rect before{}, after{};
    VOBJ_GetRect(top, &before);
    void* bottom = HLTBR_CreateAndInit(win_, 3, 30, 0, nullptr);
    RES_SetNfy(bottom, HLTBR_DefNfy);   // released with the window, as its owner's procedure does
    HLTBR_Show(bottom, 1);
    VOBJ_GetRect(top, &after);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_GT(after.bottom, after.top);
}

TEST_F(Toolbar, OneCommandAndOneSeparatorSaveAsSixLinesAndReadBackTheSame) {
    void* tb = NewToolbar();
    ASSERT_NE(tb, nullptr);
    AddCommand(tb, 3007, "Tools:Print");
    AddSeparator(tb);
    HLTBR_SetChanged(tb, 1);
    std::string path = os::JoinPath(dir_, "mine.tba");
    kit::SetScript("answer yes\nfile " + path + "\n");
    EXPECT_EQ(TBAPI_PromptAndSave(tb, "Save the toolbar?"), 2);
    EXPECT_EQ(HLTBR_IsChanged(tb), 0);
    const std::string expected = "FileName:\tmine.tba\n"
                                 "TBarName:\t\"" + std::string(WIN_GetTitle(win_)) + "\"\n"
                                 "TBar Attributes:\t 1 30 10 4 2 22 22\n"
                                 "Number of Buttons:\t2\n"
                                 "0 0 3007 0 \"\" \"\" \"Tools:Print\" \"Tools:Print\" \"0\" \n"
                                 "1 0 0 0 \"\" \"\" \"\" \"\" \"2\" \n";
    std::string saved = Read(path);
    EXPECT_EQ(saved, expected);
    // Read back: the same toolbar, written again byte for byte.
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    void* back = nullptr;
    EXPECT_EQ(TBAPI_LoadFromFlatFile(file, win_, &back), 1);
    std::fclose(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(TBAPI_Format(back, "mine.tba", WIN_GetTitle(win_)), saved);
    // A first line naming another kind of file is refused.
    file = std::fopen(path.c_str(), "w");
    std::fputs("FileName:\tmine.txt\n", file);
    std::fclose(file);
    file = std::fopen(path.c_str(), "r");
    void* refused = nullptr;
    EXPECT_EQ(TBAPI_LoadFromFlatFile(file, win_, &refused), 0);
    std::fclose(file);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(Toolbar, IconsAreReadByPlainFileNameAlongTheSearchPathOnly) {
    std::string icons = os::JoinPath(dir_, "icons");
    ASSERT_TRUE(os::MakeDirectories(icons));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(icons, "pen._tb"), "picture"));
    setenv("HL_PATH", (std::string(HL_BINARY_DIR) + "/catalogues;" + icons).c_str(), 1);
    std::string path = os::JoinPath(dir_, "icons.tba");
    // Four quoted texts on the second line: a command button.
    ASSERT_TRUE(os::WriteWholeFile(path, "FileName:\ticons.tba\nTBarName:\t\"\"\nTBar Attributes:\t 1 30 10 4 2 22 22\n"
                                         "Number of Buttons:\t2\n"
                                         "0 0 300 0 \"\" \"pen._tb\" \"Pen\" \"Pen\" \"0\" \n"
                                         "1 0 300 0 \"\" \"../icons/pen._tb\" \"Far\" \"Far\"\n"));
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    void* tb = nullptr;
    EXPECT_EQ(TBAPI_LoadFromFlatFile(file, win_, &tb), 1);
    std::fclose(file);
    ASSERT_NE(tb, nullptr);
    auto* pen = static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 0));
    auto* far = static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 1));
    ASSERT_NE(pen->info->image1, nullptr);
    EXPECT_NE(std::string(PICT_GetPicture(pen->info->image1)).find("icons/pen._tb"), std::string::npos);
    EXPECT_EQ(far->info->image1, CWIN_GetTBarButDefIcon(win_));
    EXPECT_EQ(far->info->kind, TBAR_KIND_BUTTON);
    std::string again = TBAPI_Format(tb, "icons.tba", "");
    EXPECT_NE(again.find("0 0 300 0 \"\" \"pen._tb\" \"Pen\""), std::string::npos) << again;
    EXPECT_NE(again.find("1 0 300 0 \"\" \"\" \"Far\""), std::string::npos) << again;
    HLTBR_Terminate(win_, tb);
}

TEST_F(Toolbar, AProgramLoadsItsToolbarByNameAlongTheSearchPath) {
    std::string tools = os::JoinPath(dir_, "tools");
    ASSERT_TRUE(os::MakeDirectories(tools));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(tools, "rules.tba"),
                                   "FileName:\trules.tba\nTBarName:\t\"Rules\"\nTBar Attributes:\t 1 0 10 4 2 22 22\n"
                                   "Number of Buttons:\t1\n0 0 3007 0 \"\" \"\" \"Print\" \"Print\" \"0\" \n"));
    setenv("HL_PATH", (std::string(HL_BINARY_DIR) + "/catalogues;" + tools).c_str(), 1);
    HLTBR_LoadAndShow(win_, "");
    HLTBR_LoadAndShow(win_, "missing");
    EXPECT_EQ(JournalCount("No toolbar file name was given."), 1);
    EXPECT_EQ(JournalCount("Unable to open the toolbar file."), 1);
    EXPECT_EQ(CWIN_GetCurTBar(win_), nullptr);
    HLTBR_LoadAndShow(win_, "rules");
    void* tb = CWIN_GetCurTBar(win_);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(VOBJ_IsHidden(tb), 0);
    EXPECT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 1);
    EXPECT_STREQ(HLTBR_GetName(tb), "rules.tba");
    EXPECT_STREQ(HLTBR_GetFilePath(tb), "rules");
    EXPECT_EQ(HLTBR_IsChanged(tb), 0);
    // A truncated file leaves no current toolbar.
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(tools, "short.tba"), "FileName:\tshort.tba\nTBarName:\t\"\"\n"));
    HLTBR_LoadAndShow(win_, "short.tba");
    EXPECT_EQ(CWIN_GetCurTBar(win_), nullptr);
    EXPECT_EQ(JournalCount("The toolbar file is incomplete."), 1);
}

TEST_F(Toolbar, AReadOnlyTargetIsRefusedAndTheToolbarStaysChanged) {
    void* tb = NewToolbar();
    AddCommand(tb, 300, "Other");
    HLTBR_SetChanged(tb, 1);
    std::string path = os::JoinPath(dir_, "locked.tba");
    ASSERT_TRUE(os::WriteWholeFile(path, "old"));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    kit::SetScript("answer yes\nfile " + path + "\n");
    EXPECT_EQ(TBAPI_PromptAndSave(tb, "Save the toolbar?"), 3);
    EXPECT_EQ(JournalCount("Unable to save file because file is read only"), 1);
    EXPECT_EQ(HLTBR_IsChanged(tb), 1);
    EXPECT_EQ(Read(path), "old");
    // Yes and then cancelling the dialog: 3, and a new toolbar then keeps the current one.
    kit::SetScript("answer yes\nfile cancel\n");
    TBAPI_NewTBar(win_);
    EXPECT_EQ(CWIN_GetCurTBar(win_), tb);
}

TEST_F(Toolbar, ButtonsSendTheirCommandsAndDisabledOnesSayWhy) {
    void* tb = NewToolbar();
    AddCommand(tb, 3007, "Print");
    AddCommand(tb, 400, "Off");
    AddCommand(tb, 1712, "Launcher");
    HLTBR_RefreshEnabling(tb);
    EXPECT_EQ(static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 0))->enabled, 1);
    EXPECT_EQ(static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 1))->enabled, 0);
    EXPECT_EQ(static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 2))->enabled, 1);
    for (int index : {0, 1}) {
        TBAR_GoTo(tb, index);
        EVT_SetCurrent(0, 0, 0, 1, 0);
        RES_Notify(tb, KEV_MOUSE_DOWN);
    }
    EXPECT_EQ(g_sent, std::vector<int>{3014});
    EXPECT_EQ(std::string(TED_GetText(STBAR_GetMsg1TEd())), "'Off' action is invalid on active window");
    // The map 100=200;300: the menu carries 300, so the button stored as 100 sends 300.
    MenuIdMapEntry entry;
    ASSERT_TRUE(HLTBR_ParseMapEntry("100=200;300", entry));
    HLTBR_SetMenuArray(tb, new std::vector<MenuIdMapEntry>{entry});
    AddCommand(tb, 100, "Mapped");
    HLTBR_RefreshEnabling(tb);
    EXPECT_EQ(HLTBR_ToCanonical(tb, 300), 100);
    HLTBR_ClickButton(tb, 3);
    EXPECT_EQ(g_sent.back(), 300);
}

TEST_F(Toolbar, CancelAfterAddingTwoButtonsRestoresTheOriginalThree) {
    void* tb = NewToolbar();
    AddCommand(tb, 3007, "Print");
    AddSeparator(tb);
    AddCommand(tb, 300, "Other");
    HLTBR_SetChanged(tb, 0);
    std::vector<TBarMenuEntry> entries;
    EXPECT_EQ(TBARNB_GetMenuEntries(bar_, entries), 1);
    ASSERT_EQ(entries.size(), 3u);   // the menu and its two enabled items
    EXPECT_EQ(entries[0].text, "Tools");
    EXPECT_EQ(entries[1].path + entries[1].text, "Tools:Print");
    HLTBR_Setup(win_);
    void* custom = CWIN_GetTBarInfo(win_)->selectionWin;
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(std::string(WIN_GetTitle(custom)), "Customize Toolbar - Untitled");
    ASSERT_NE(TBARNB_AddCommand(custom, entries[2]), nullptr);
    ASSERT_NE(TBARNB_AddSeparator(custom), nullptr);
    EXPECT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 5);
    kit::SetScript("answer yes\n");
    EXPECT_EQ(TBARNB_Cancel(custom), 1);
    ASSERT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 3);
    ASSERT_EQ(TBAR_GetNButtons(tb), 3);
    std::vector<std::string> labels;
    for (int i = 0; i < 3; ++i) {
        TBAR_ButInfo info{};
        TBAR_GoTo(tb, i);
        TBAR_GetButInfo(tb, &info);
        labels.push_back(info.label ? info.label : "");
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Print", "", "Other"}));
    EXPECT_EQ(HLTBR_IsChanged(tb), 0);
    EXPECT_EQ(CWIN_GetTBarInfo(win_)->selectionWin, nullptr);
    EXPECT_EQ(CWIN_GetTBarInfo(win_)->captureFlag, 0);
}

TEST_F(Toolbar, CaptureTurnsAMenuChoiceIntoAButtonAndTakesButtonsOff) {
    void* tb = NewToolbar();
    AddCommand(tb, 3007, "Print");
    NfyProc before = RES_GetNfy(win_);
    HLTBR_Setup(win_);
    void* custom = CWIN_GetTBarInfo(win_)->selectionWin;
    ASSERT_NE(custom, nullptr);
    EXPECT_NE(RES_GetNfy(win_), before);
    // Choosing "Other" puts it on the toolbar instead of running it.
    ASSERT_EQ(MENU_Choose(bar_, 300), 1);
    EXPECT_TRUE(g_sent.empty());
    ASSERT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 2);
    auto* added = static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 1));
    EXPECT_EQ(added->actionId, 300);
    EXPECT_STREQ(added->info->label, "Tools:Other");
    EXPECT_EQ(HLTBR_IsChanged(tb), 1);
    // A press on a command button takes it off while capturing; dropped on the second place of
    // the toolbar it moves there, dropped elsewhere it is gone.
    TBAR_GoTo(tb, 0);
    EVT_SetCurrent(0, 0, 0, 1, 0);
    RES_Notify(tb, KEV_MOUSE_DOWN);
    ASSERT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 1);
    EXPECT_EQ(DND_DropOn(tb, 0, 0), 1);
    ASSERT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 2);
    EXPECT_STREQ(static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 1))->info->label, "Print");
    TBAR_GoTo(tb, 1);
    RES_Notify(tb, KEV_MOUSE_DOWN);
    DND_CancelDrag();
    ASSERT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 1);
    EXPECT_TRUE(g_sent.empty());
    // A new separator dragged from the customisation window onto the first button goes before it.
    ASSERT_NE(TBARNB_DragNew(custom, nullptr), nullptr);
    EXPECT_EQ(DND_DropOn(tb, 0, 1), 1);
    ASSERT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 2);
    EXPECT_EQ(static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 0))->info->kind, TBAR_KIND_SEPARATOR);
    // Closing asks to save (No): the procedures come back.
    kit::SetScript("answer no\n");
    EXPECT_EQ(TBARNB_Close(custom), 1);
    EXPECT_EQ(RES_GetNfy(win_), before);
    EXPECT_EQ(HLTBR_IsChanged(tb), 0);
}

// The customisation window of the desktop's resources, driven by the script: a usable command is
// added, a separator too, a caption applied, a button deleted; OK asks to save (No).
TEST_F(Toolbar, TheCustomisationWindowAddsAppliesAndDeletesThroughItsLists) {
    LoadDesktopModule("TBarNB");
    LoadDesktopModule("TBApi");
    void* tb = NewToolbar();
    AddCommand(tb, 3007, "Print");
    HLTBR_SetChanged(tb, 0);
    HLTBR_Setup(win_);
    void* custom = CWIN_GetTBarInfo(win_)->selectionWin;
    ASSERT_NE(custom, nullptr);
    void* commands = kit::Find("CustToolbarWin.LBoxMCommands");
    ASSERT_NE(commands, nullptr);
    ASSERT_EQ(LBOX_GetNRows(commands), 3);
    EXPECT_STREQ(LBOX_GetText(commands, 2, 1), "     Print");
    // The menu itself cannot be a button; "Other" can.
    kit::SetScript("click CustToolbarWin.LBoxMCommands 1 1\nclick CustToolbarWin.LBoxMCommands 3 1\n"
                   "press CustToolbarWin.AddPBut\nclick CustToolbarWin.LBoxSButtons 1 1\npress CustToolbarWin.AddPBut\n");
    kit::RunScript();
    EXPECT_EQ(std::string(TED_GetText(STBAR_GetMsg1TEd())), "Invalid menu item for toolbar");
    ASSERT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 3);
    void* buttons = kit::Find("CustToolbarWin.LBoxButtons");
    ASSERT_EQ(LBOX_GetNRows(buttons), 3);
    EXPECT_STREQ(LBOX_GetText(buttons, 2, 1), "Tools:Other");
    EXPECT_STREQ(LBOX_GetText(buttons, 3, 1), "*---* Separator Button *---*");
    // A new caption for the second button, then the first button deleted.
    kit::SetScript("click CustToolbarWin.LBoxButtons 2 1\ntype CustToolbarWin.STEdHelpCaption \"Another\"\n"
                   "press CustToolbarWin.PButApply\nclick CustToolbarWin.LBoxButtons 1 1\npress CustToolbarWin.DeletePBut\n");
    kit::RunScript();
    ASSERT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 2);
    EXPECT_STREQ(static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 0))->info->label, "Another");
    EXPECT_EQ(HLTBR_IsChanged(tb), 1);
    // Closed by its frame: Cancel to the question keeps it open; then OK and No close it.
    kit::SetScript("close CustToolbarWin\nanswer cancel\n");
    kit::RunScript();
    EXPECT_EQ(CWIN_GetTBarInfo(win_)->selectionWin, custom);
    kit::SetScript("press CustToolbarWin.PButOK\nanswer no\n");
    kit::RunScript();
    EXPECT_EQ(CWIN_GetTBarInfo(win_)->selectionWin, nullptr);
    EXPECT_EQ(CWIN_GetTBarInfo(win_)->captureFlag, 0);
    EXPECT_EQ(JournalCount("The toolbar has changed. Do you want to save it?"), 2);
}

// A command placed on the toolbar while capturing opens the button-attributes window: OK keeps
// the caption typed there, Cancel takes the new button off again.
TEST_F(Toolbar, TheAttributesWindowNamesANewlyPlacedButtonOrTakesItOff) {
    std::string script;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/hldesk/res/ButAttrib.rc", script));
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
    std::string lib = os::JoinPath(dir_, "ButAttrib.DAT");
    ASSERT_TRUE(os::WriteWholeFile(lib, kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile(lib.c_str()), 1);
    void* tb = NewToolbar();
    AddCommand(tb, 3007, "Print");
    HLTBR_SetChanged(tb, 0);
    HLTBR_Setup(win_);
    kit::SetScript("dump ButAttribWin\ntype ButAttribWin.STEdHelpCatpion \"Run other\"\npress ButAttribWin.PButOK\n");
    ASSERT_EQ(MENU_Choose(bar_, 300), 1);
    EXPECT_TRUE(kit::ScriptExhausted());
    // The window opened with the button's caption and the hint.
    auto dumped = [](const std::string& field, const std::string& value) {
        int n = 0;
        for (const std::string& line : kit::Journal())
            n += line.find("." + field + " ") != std::string::npos && line.find("\"" + value + "\"") != std::string::npos;
        return n;
    };
    EXPECT_EQ(dumped("STEdHelpCatpion", "Tools:Other"), 1);
    EXPECT_EQ(dumped("STEdMsg", "Click on the icon button to change icon"), 1);
    ASSERT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 2);
    auto* added = static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 1));
    EXPECT_STREQ(added->info->label, "Run other");
    TBAR_ButInfo info{};
    ASSERT_EQ(TBAR_GoTo(tb, 1), 1);
    TBAR_GetButInfo(tb, &info);
    EXPECT_STREQ(info.label, "Run other");
    EXPECT_EQ(HLTBR_IsChanged(tb), 1);
    // Cancel: the button just placed goes again.
    kit::SetScript("press ButAttribWin.PButCancel\n");
    ASSERT_EQ(MENU_Choose(bar_, 3007), 1);
    EXPECT_TRUE(kit::ScriptExhausted());
    EXPECT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 2);
    kit::SetScript("answer no\n");
    EXPECT_EQ(TBARNB_Close(CWIN_GetTBarInfo(win_)->selectionWin), 1);
}

}  // namespace

namespace {

// The command list draws what cannot become a button (menu titles, sub-menus) in blue; the keys
// move through it enabling Add for usable entries only; turning to the second page rebuilds the
// lists, selects the first button and changes the hint, whose keys show each button's caption.
TEST_F(Toolbar, TheCustomisationListsMarkUnusableEntriesAndFollowKeysAndPages) {
    LoadDesktopModule("TBarNB");
    LoadDesktopModule("TBApi");
    void* more = MENU_Create();
    MENU_AppendItem(more, 500, "&Deep", 0);
    void* tools = MENU_GetSubMenuAt(bar_, 0);
    MENU_AppendItem(tools, 450, "&More", 0);
    MENU_AttachSubMenu(tools, 450, more);
    void* tb = NewToolbar();
    AddCommand(tb, 3007, "Print");
    AddCommand(tb, 300, "Other");
    HLTBR_SetChanged(tb, 0);
    HLTBR_Setup(win_);
    void* commands = kit::Find("CustToolbarWin.LBoxMCommands");
    ASSERT_NE(commands, nullptr);
    // Tools, Print, Other, More (a sub-menu), Deep.
    std::vector<std::string> drawn = kit::Draw("CustToolbarWin.LBoxMCommands");
    ASSERT_EQ(drawn.size(), 5u);
    const std::string blue = "colour(0,0,255)";
    std::vector<bool> marked;
    for (const std::string& line : drawn) marked.push_back(line.find(blue) != std::string::npos);
    EXPECT_EQ(marked, (std::vector<bool>{true, false, false, true, false})) << drawn[3];
    void* add = kit::Find("CustToolbarWin.AddPBut");
    kit::SetScript("click CustToolbarWin.LBoxMCommands 1 1\n");
    kit::RunScript();
    EXPECT_FALSE(VOBJ_IsEnabled(add));
    struct Step { int key; int row; bool addEnabled; };
    for (const Step& step : {Step{22, 2, true}, Step{22, 3, true}, Step{22, 4, false}, Step{28, 5, true},
                             Step{22, 5, true}, Step{20, 1, false}, Step{21, 1, false}}) {
        kit::RunCommand("key CustToolbarWin.LBoxMCommands " + std::to_string(step.key));
        EXPECT_EQ(LBOX_GetCurRow(commands), step.row) << step.key;
        EXPECT_EQ(VOBJ_IsEnabled(add) != 0, step.addEnabled) << step.key << " to row " << step.row;
    }
    // Add after a key takes the entry the keys reached.
    kit::RunCommand("key CustToolbarWin.LBoxMCommands 28");
    kit::RunCommand("press CustToolbarWin.AddPBut");
    ASSERT_EQ(ARR_Count(HLTBR_GetButArray(tb)), 3);
    EXPECT_STREQ(static_cast<TBarButton*>(ARR_Get(HLTBR_GetButArray(tb), 2))->info->label, "Tools:More:Deep");

    void* hint = kit::Find("CustToolbarWin.TAreaMsg");
    void* buttons = kit::Find("CustToolbarWin.LBoxButtons");
    void* caption = kit::Find("CustToolbarWin.STEdHelpCaption");
    kit::RunCommand("click CustToolbarWin.LBoxButtons 3 1");
    kit::RunCommand("page CustToolbarWin.NBook1 1");
    EXPECT_STREQ(LABEL_GetText(hint), "Click on a button entry in the list box to display its attributes");
    EXPECT_EQ(LBOX_GetNRows(buttons), 3);
    EXPECT_EQ(LBOX_GetCurRow(buttons), 1);
    EXPECT_STREQ(TED_GetText(caption), "Print");
    kit::RunCommand("key CustToolbarWin.LBoxButtons 22");
    EXPECT_STREQ(TED_GetText(caption), "Other");
    EXPECT_TRUE(VOBJ_IsEnabled(kit::Find("CustToolbarWin.DeletePBut")));
    kit::RunCommand("page CustToolbarWin.NBook1 0");
    EXPECT_STREQ(LABEL_GetText(hint), "Click on an entry in the list box and drag to the Toolbar");
    kit::SetScript("answer no\n");
    EXPECT_EQ(TBARNB_Close(CWIN_GetTBarInfo(win_)->selectionWin), 1);
}

// Capture swaps the procedure of every open window, the windows of the main panel included, and
// keeps top-level and panel windows in two lists; the main window ignores the window commands
// that would close or reshape it while the user customises, and passes the others to its own
// procedure. Ending capture gives every window its procedure back.
TEST_F(Toolbar, CaptureCoversPanelWindowsAndTheMainWindowKeepsItsFrame) {
    NewToolbar();
    g_mainProc = RES_GetNfy(win_);
    RES_SetNfy(win_, CountingWinNfy);
    void* child = CWIN_Create();
    WPNL_AddChild(WMGR_GetMainPanel(), child);
    WIN_Init(child);
    ASSERT_EQ(WIN_IsCaptureTarget(child), 0);
    NfyProc childBefore = RES_GetNfy(child);
    HLTBR_Setup(win_);
    TBarInfo* info = CWIN_GetTBarInfo(win_);
    EXPECT_EQ(RES_GetNfy(child), CWIN_TBarCaptureNfy);
    auto* top = static_cast<std::vector<std::pair<void*, NfyProc>>*>(info->winNfyProcs);
    auto* clipped = static_cast<std::vector<std::pair<void*, NfyProc>>*>(info->clippedWinNfyProcs);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(clipped, nullptr);
    EXPECT_EQ(clipped->size(), 1u);
    EXPECT_EQ(clipped->front().first, child);
    for (auto& entry : *top) EXPECT_EQ(WIN_IsCaptureTarget(entry.first), 1);
    g_ownCommands = 0;
    for (intptr_t command : {0x10000, 0x40000, 0x80000, 0x100000})
        RES_NotifyData(win_, KEV_WINDOW_COMMAND, reinterpret_cast<void*>(command));
    EXPECT_EQ(g_ownCommands, 0);
    bool stillOpen = false;
    for (int i = 1; i <= WIN_GetCount(); ++i) stillOpen = stillOpen || WIN_GetNth(i) == win_;
    EXPECT_TRUE(stillOpen) << "a close command does not close the main window while customising";
    RES_NotifyData(win_, KEV_WINDOW_COMMAND, reinterpret_cast<void*>(intptr_t{0x20000}));
    EXPECT_EQ(g_ownCommands, 1);
    kit::SetScript("answer no\n");
    EXPECT_EQ(TBARNB_Close(info->selectionWin), 1);
    EXPECT_EQ(RES_GetNfy(child), childBefore);
    EXPECT_EQ(RES_GetNfy(win_), CountingWinNfy);
    EXPECT_EQ(info->winNfyProcs, nullptr);
    EXPECT_EQ(info->clippedWinNfyProcs, nullptr);
}

}  // namespace
