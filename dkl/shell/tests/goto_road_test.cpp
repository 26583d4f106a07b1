// The road of one request, in process against the demo host: the navigator opens with its GoTo
// panel over a GoTo file, "g", "l" typed in the code field select the first match (the narrowing
// reads only the items between the two prefix rows), and Enter on "VEND" opens its table window
// on FIN's session with the wait pointer on, then off, its widgets filled from the host. A lower
// case type letter is refused; a leaf to the table already shown opens nothing.
#include <algorithm>
#include <string>

#include "dkl/shell/classes.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/goto_write.h"
#include "dkl/shell/hlnav.h"
#include "dkl/tools/mbox.h"
#include "platform/kit/kittest.h"
#include "utilbox/parse.h"
#include "wkres/appwin/connect.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/appwin/fwin.h"
#include "wkres/appwin/twin.h"

namespace {

constexpr const char* kGotoList = R"(list All windows
entry All items
item AP01|Payables|FIN||||T
item AP02|Payables history|FIN||||T
item GA01|Grants|FIN||||T
item GB01|Budgets|FIN||||T
item GC01|Cash|FIN||||T
item GL01|Ledger|FIN||||T
item GL02|Ledger history|FIN||||T
item LOWER|Lower-case letter|FIN||||t
item VEND|Vendor maintenance|FIN||||T
item VENDLIST|Vendor list|FIN||||O
list Purchasing
entry Vendors
item VEND|Vendor maintenance|FIN||||T
entry Orders
item PO01|Orders|FIN||||T
entry Receipts
item RC01|Receipts|FIN||||T
)";

class GotoRoad : public DeskFixture {
protected:
    std::string IniText() const override {
        return "[DESKTOP]\nApplications=FIN\n\n"
               "[FIN]\nName=FIN\nModuleSuffix=F\nRLXSession=FINSESS\n\n"
               "[FINSESS]\nCommunicationSession=FINCOMM\n\n[FINCOMM]\nINISection=FINSRV\n";
    }
    void SetUp() override {
        DeskFixture::SetUp();
        dkl::InstallDesktopClasses();   // the demo's VEND window holds text edits and a grid
        S_ReloadApplications(desktop_);
        win_ = LoadMainWindow();
        STBAR_Init(win_);
        WIN_Init(win_);
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/HLNAV.DAT"), 1) << "build target dkl_resources";
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/goto.DAT"), 1);
        LoadSource(std::string(HL_SOURCE_DIR) + "/demo/desktop/VEND.rc", "VEND.DAT");
        GotoSource source;
        std::string error;
        ASSERT_TRUE(GOTO_ParseList(kGotoList, source, &error)) << error;
        ASSERT_TRUE(GOTO_WriteFile(source, os::JoinPath(dir_, "hl-goto.bin"), &error)) << error;
        for (auto [section, key, value] : {std::tuple{"FINSRV", "SERVERUID", "DEMO"}, {"FINSRV", "SERVERPWD", "demo1234"},
                                           {"FIN", "STABUID", "DEMO"}, {"FIN", "STABPWD", "demo1234"},
                                           {"DESKTOP", "USERID", "DEMO"}, {"DESKTOP", "PASSWORD", "demo1234"}})
            ProfUpdateVar(profile_, section, key, value);
        ProfSetUserId(profile_, "DEMO");
        ProfSetPassword(profile_, "demo1234");
        ASSERT_EQ(CWIN_AppConnect(win_, "FIN"), 0);
        nav_ = HLNAV_OpenNavigator(HLNAV_ACT_GOTO, 0, nullptr);
        ASSERT_NE(nav_, nullptr);
        lbox_ = GOTO_GetGotoLBox(nav_);
        ASSERT_NE(lbox_, nullptr);
        rlx::ClearCallLog();
        kit::ClearJournal();
    }
    void TearDown() override {
        for (int i = WIN_GetCount(); i >= 1; --i)
            if (void* w = WIN_GetNth(i); w != win_ && TWIN_IsTWin(w)) WIN_Close(w);
        if (nav_) RES_Destroy(nav_);
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    void LoadSource(const std::string& rcPath, const char* file) {
        std::string script, error;
        ASSERT_TRUE(os::ReadWholeFile(rcPath, script));
        kitres::Library library;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        std::string path = os::JoinPath(dir_, file);
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    }
    int SelectedRow() {
        for (int row = 1; row <= LBOX_GetNRows(lbox_); ++row)
            if (LBOX_IsSelected(lbox_, row, 1)) return row;
        return 0;
    }
    static int Calls(const char* name) {
        auto log = rlx::CallLog();
        return static_cast<int>(std::count(log.begin(), log.end(), std::string(name)));
    }
    void* win_ = nullptr;
    void* nav_ = nullptr;
    void* lbox_ = nullptr;
};

TEST_F(GotoRoad, NavigatorShowsListZeroAndTreeNodesOfTheFile) {
    EXPECT_EQ(HLNAV_GetMainNavWin(), nav_);
    EXPECT_EQ(HLNAV_GetCurSelectedActObj(nav_), HLNAV_ACT_GOTO);
    EXPECT_EQ(LBOX_GetNRows(lbox_), 10);
    // The list "Purchasing" has a node, and as it holds more than two entries, its entries 1 and 2 too.
    auto* gotoNode = static_cast<TVIEW_Node*>(HLNAV_GetActObjPtr(nav_, HLNAV_ACT_GOTO));
    ASSERT_NE(gotoNode, nullptr);
    ASSERT_EQ(TVIEW_GetChildCount(gotoNode), 1);
    TVIEW_Node* purchasing = TVIEW_GetRelative(HLNAV_GetActObjTView(nav_), gotoNode, TVIEW_CHILD, 0);
    EXPECT_STREQ(TVIEW_GetNodeText(purchasing), "Purchasing");
    EXPECT_EQ(TVIEW_GetChildCount(purchasing), 2);
    // Selecting the list node shows its entry 0 and counts its items.
    ASSERT_TRUE(kit::RunCommand("node Win1.Tree \"Purchasing\""));
    EXPECT_EQ(LBOX_GetNRows(lbox_), 1);
    EXPECT_STREQ(TED_GetText(RES_GetChild(nav_, 2)), "1 item(s) in 'Purchasing'");
    // A second open of the same single-object navigator is not made; the full one comes forward.
    EXPECT_EQ(HLNAV_OpenNavigator(HLNAV_ACT_ALL, 0, nullptr), nullptr);
    // A later navigator shows one activity object; the section-2 field follows from one to all.
    void* second = HLNAV_OpenNavigator(HLNAV_ACT_GOTO, 1, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(HLNAV_GetInstanceType(second), HLNAV_ACT_GOTO);
    EXPECT_STREQ(WIN_GetTitle(second), "Navigator -  Go To ");
    void* org = PANEL_FindObject(nav_, "Organization");
    TED_SetText(org, "ACME");
    RES_Notify(org, KEV_FOCUS_OUT);
    EXPECT_STREQ(HLNAV_GetSec2FieldValue(second), "ACME");
    WIN_Close(second);
    EXPECT_EQ(HLNAV_GetMainNavWin(), nav_);
}

TEST_F(GotoRoad, TypingNarrowsReadingOnlyTheItemsBetweenThePrefixes) {
    ASSERT_TRUE(kit::RunCommand("type Win1.Code \"g\""));
    EXPECT_EQ(SelectedRow(), 3);   // GA01, in code order
    long before = GOTO_ItemReadCount();
    ASSERT_TRUE(kit::RunCommand("key Win1.Code 1 l"));
    EXPECT_EQ(SelectedRow(), 6);   // GL01: the first item whose code begins with "gl"
    EXPECT_EQ(GOTO_ItemReadCount() - before, 6 - 3 + 1);   // rows 3 to 6, nothing before
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(nav_, "Description")), "Ledger");
    // Backspace goes back to the shorter prefix's row without reading the file.
    before = GOTO_ItemReadCount();
    ASSERT_TRUE(kit::RunCommand("key Win1.Code 4"));
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(GOTO_ItemReadCount(), before);
    // A prefix that matches nothing selects nothing.
    ASSERT_TRUE(kit::RunCommand("type Win1.Code \"gz\""));
    EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(GotoRoad, EnterOpensTheTableWindowOnFinsSessionUnderTheWaitPointer) {
    ASSERT_TRUE(kit::RunCommand("type Win1.Code \"vend\""));
    ASSERT_EQ(SelectedRow(), 9);
    ASSERT_TRUE(kit::RunCommand("enter Win1.Code"));
    void* vend = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(vend, nullptr);
    EXPECT_STREQ(CWIN_GetLogicalAppName(vend), "FIN");
    EXPECT_EQ(Calls("GtiCreateTableView"), 1);
    EXPECT_EQ(Calls("GtiOpenTableView"), 1);
    auto log = rlx::CallLog();
    EXPECT_LT(std::find(log.begin(), log.end(), "GtiCreateTableView"), std::find(log.begin(), log.end(), "GtiOpenTableView"));
    std::vector<bool> wait = kit::WaitCursorChanges();
    ASSERT_GE(wait.size(), 2u);
    EXPECT_TRUE(wait.front());
    EXPECT_FALSE(wait.back());
    EXPECT_FALSE(MSW_IsWaitCursor());
    EXPECT_EQ(JournalCount("open Win1 \"Vendor Maintenance\""), 1);
    EXPECT_TRUE(BUT_IsOn(PANEL_FindObject(vend, "CA")));   // the host's STATE
    EXPECT_FALSE(BUT_IsOn(PANEL_FindObject(vend, "NY")));

    // A leaf to the table the last active window already shows opens nothing and says so.
    RES_Notify(vend, KEV_ACTIVATE);
    GotoItem item = GOTO_MakeItem("VEND", "Vendor maintenance", "FIN", 'T');
    EXPECT_EQ(GOTO_ExecuteGotoReq(&item, 1), 1);
    EXPECT_EQ(Calls("GtiCreateTableView"), 1);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "Cannot open existing table instance with data; Use \"Open\"");
}

TEST_F(GotoRoad, RequestsByTypeLetter) {
    // A lower-case letter is no type: the alert, and nothing opens.
    ASSERT_TRUE(kit::RunCommand("type Win1.Code \"lower\""));
    ASSERT_TRUE(kit::RunCommand("enter Win1.Code"));
    EXPECT_EQ(JournalCount("\"Invalid Table Type specified in Goto DataBase file\""), 1);
    EXPECT_EQ(Calls("GtiCreateTableView"), 0);
    // "O" opens nothing and reports nothing.
    kit::ClearJournal();
    GotoItem other = GOTO_MakeItem("VENDLIST", "Vendor list", "FIN", 'O');
    EXPECT_EQ(GOTO_ExecuteGotoReq(&other, 0), 0);
    // No row selected: the status bar says so.
    LBOX_UnselectAll(lbox_);
    GOTO_OpenSelectedItem(lbox_, 0);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "No table was selected");
    // A table the application has no window for.
    GotoItem missing = GOTO_MakeItem("NOSUCH", "Missing", "FIN", 'T');
    EXPECT_EQ(GOTO_ExecuteGotoReq(&missing, 0), 0);
}

TEST_F(GotoRoad, FreeFormItemOpensItsWindowAndRunsTheOpeningAction) {
    FWIN_Install();
    std::string rc = os::JoinPath(dir_, "NOTE.rc");
    ASSERT_TRUE(os::WriteWholeFile(rc, "module NOTE\nwindow Win1 : FWin { }\nstring LABEL { text = \"Vendor Notes\" }\n"));
    LoadSource(rc, "NOTE.DAT");
    GotoItem note = GOTO_MakeItem("NOTE", "Vendor notes", "FIN", 'F');
    EXPECT_EQ(GOTO_ExecuteGotoReq(&note, 0), 1);
    EXPECT_EQ(JournalCount("open Win1 \"Vendor Notes\""), 1);
    EXPECT_EQ(Calls("FftiCreateInstance"), 1);
    EXPECT_EQ(Calls("FftiExecute"), 1);   // the opening action ran once
    void* window = nullptr;
    for (int i = 0; i < RES_GetChildCount(WMGR_GetMainPanel()); ++i)
        if (FWIN_IsFWin(RES_GetChild(WMGR_GetMainPanel(), i))) window = RES_GetChild(WMGR_GetMainPanel(), i);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WIN_Close(window), 1);
    // A table without a free-form window opens nothing.
    GotoItem vend = GOTO_MakeItem("VEND", "Vendor maintenance", "FIN", 'F');
    EXPECT_EQ(GOTO_ExecuteGotoReq(&vend, 0), 0);
}

}  // namespace

namespace {
// The GoTo pop-up menu: a right click selects the row and its "Open" opens the item; a right click
// on a tree node whose menu gets no choice gives the selection back.
TEST_F(GotoRoad, PopupMenusOfTheListAndTheTree) {
    ASSERT_TRUE(kit::RunCommand("popup 1558"));
    ASSERT_TRUE(kit::RunCommand("rclick Win1.GotoList 10 1"));   // description order: "Vendor maintenance"
    void* vend = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(vend, nullptr);
    EXPECT_EQ(Calls("GtiOpenTableView"), 1);
    WIN_Close(vend);   // the script's "Win1" is the navigator again

    ASSERT_TRUE(kit::RunCommand("popup 0"));
    ASSERT_TRUE(kit::RunCommand("rclick Win1.Tree \"Purchasing\""));
    EXPECT_EQ(HLNAV_GetSelectedActObjNode(nav_), HLNAV_GetActObjPtr(nav_, HLNAV_ACT_GOTO));
    // A double click opens and closes a node with children.
    auto* gotoNode = static_cast<TVIEW_Node*>(HLNAV_GetActObjPtr(nav_, HLNAV_ACT_GOTO));
    TVIEW_Node* purchasing = TVIEW_GetRelative(HLNAV_GetActObjTView(nav_), gotoNode, TVIEW_CHILD, 0);
    bool expanded = TVIEW_IsExpanded(purchasing);
    ASSERT_TRUE(kit::RunCommand("dclick Win1.Tree \"Purchasing\""));
    EXPECT_NE(TVIEW_IsExpanded(purchasing), expanded);
}
}  // namespace

namespace {
// The set-up dialog keeps only the order and default-action bits; Cancel changes nothing.
TEST_F(GotoRoad, SetupDialogStoresOrderAndActionOnly) {
    CWIN_SetGotoOpts(win_, GOTO_OPT_MINIMIZE | GOTO_OPT_CODE_ORDER);
    kit::SetScript("press Setup.OpenWithData\npress Setup.OK\n");
    EXPECT_EQ(GOTO_GotoSetup(CWIN_GetGotoOpts(win_), nav_), 1);
    EXPECT_EQ(CWIN_GetGotoOpts(win_), GOTO_OPT_CODE_ORDER | GOTO_OPT_LEAF);
    EXPECT_TRUE(BUT_IsOn(PANEL_FindObject(nav_, "OpenWithData")));   // the new default button
    kit::SetScript("press Setup.ByDescription\npress Setup.Cancel\n");
    EXPECT_EQ(GOTO_GotoSetup(CWIN_GetGotoOpts(win_), nav_), 0);
    EXPECT_EQ(CWIN_GetGotoOpts(win_), GOTO_OPT_CODE_ORDER | GOTO_OPT_LEAF);
}

// The navigator's options in [User Options]: without save on exit only "NAVSaveOnExit" is
// written; a forced save writes the rest; a minimised navigator has no "NAVWinExt".
TEST_F(GotoRoad, NavigatorOptionsFollowSaveOnExit) {
    auto value = [&](const char* key) {
        char text[256] = "";
        return ParseGetVarValue(ini_.c_str(), "User Options", key, text, nullptr) == 0 ? std::string(text) : std::string("-");
    };
    HLNAV_SaveUserOptions(nav_, 0);
    EXPECT_EQ(value("NAVSaveOnExit"), "N");
    EXPECT_EQ(value("LastSelectedActObj"), "-");
    HLNAV_MItemSelected(nav_, 1695, nullptr);   // minimise on selection
    HLNAV_MItemSelected(nav_, 1693, nullptr);   // save now
    EXPECT_EQ(value("LastSelectedActObj"), "0");
    EXPECT_EQ(value("MinimizeNavigatorOnSelection"), "Y");
    EXPECT_NE(value("NAVWinExt"), "-");
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), " Navigator saved ");
    WIN_Minimize(nav_);
    HLNAV_SaveUserOptions(nav_, 1);
    EXPECT_EQ(value("NAVWinExt"), "-");
    // Ids in the gaps between the activity ranges do nothing.
    EXPECT_EQ(HLNAV_MItemSelected(nav_, 1573, nullptr), 1);
    EXPECT_EQ(HLNAV_MItemSelected(nav_, 1574, nullptr), 1);
}
}  // namespace

namespace {
// An action run against a view for an item: 72 opens the new view's table window; an answer that
// is neither 72 nor 110 opens nothing and says "Unable to open this Window".
TEST_F(GotoRoad, ActionAgainstATableViewOpensTheNewView) {
    constexpr const char* kListRc = "module VENDLIST\nwindow Win1 : TWin { }\nstring LABEL { text = \"Vendor List\" }\n";
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(kListRc, library, error)) << error;
    std::string path = os::JoinPath(dir_, "VENDLIST.DAT");
    ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    QUORSESSION session = CWIN_AppGetQUORSession(win_, "FIN");
    GTIVIEW view = GtiCreateTableView(session, "VEND", 10, "", 1001, nullptr);
    ASSERT_EQ(GtiOpenTableView(view, session, nullptr), 0);
    GotoItem item = GOTO_MakeItem("VENDLIST", "Vendor list", "FIN", 'T');
    GtiSetActionRequest(view, 1045);
    void* list = S_TViewExecute(view, win_, &item);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(GtiGetTableName(TWIN_GetTableView(list)), "VENDLIST");
    EXPECT_FALSE(MSW_IsWaitCursor());
    RES_Destroy(list);
    rlx::ScriptResult("GtiExecute", 0);
    GtiSetActionRequest(view, 1001);
    EXPECT_EQ(S_TViewExecute(view, win_, &item), nullptr);
    EXPECT_NE(kit::DiagnosticText().find("Unable to open this Window"), std::string::npos);
    GtiCloseTableView(&view, nullptr);
}

// The menu box over a jump from the vendor window: the branch of the prefix is kept and titles
// the window, the jumped window is closed, and an entry opened through the view opens its window.
TEST_F(GotoRoad, MenuBoxKeepsItsBranchAndOpensAnEntryThroughTheJumpedView) {
    constexpr const char* kListRc = "module VENDLIST\nwindow Win1 : TWin { }\nstring LABEL { text = \"Vendor List\" }\n";
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(kListRc, library, error)) << error;
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "VENDLIST.DAT"), kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile(os::JoinPath(dir_, "VENDLIST.DAT").c_str()), 1);
    GotoSource source;
    ASSERT_TRUE(GOTO_ParseList("list All\nentry All\nitem VENDLIST|Vendor list|FIN||||T\n"
                               "list MENU|Payables\nentry Lists\nitem VENDLIST|Vendor list|FIN||||T\n"
                               "list OTHER|Stuff\nentry Things\nitem VEND|Vendors|FIN||||T\n",
                               source, &error)) << error;
    ASSERT_TRUE(GOTO_WriteFile(source, os::JoinPath(dir_, "mbox.bin"), &error)) << error;
    ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/mbox.DAT"), 1);
    ASSERT_TRUE(kit::RunCommand("type Win1.Code \"vend\""));
    ASSERT_TRUE(kit::RunCommand("enter Win1.Code"));
    void* vend = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(vend, nullptr);
    int vendWindows = 0;
    for (int i = 1; i <= WIN_GetCount(); ++i) vendWindows += TWIN_IsTWin(WIN_GetNth(i)) ? 1 : 0;

    void* mbox = MBOX_WinLoadInit("MENU", "Host menu", nullptr, vend);
    ASSERT_NE(mbox, nullptr) << kit::DiagnosticText();
    EXPECT_STREQ(WIN_GetTitle(mbox), "Payables : Host menu");
    int after = 0;
    for (int i = 1; i <= WIN_GetCount(); ++i) after += TWIN_IsTWin(WIN_GetNth(i)) ? 1 : 0;
    EXPECT_EQ(after, vendWindows);   // the jumped window was closed, its view kept
    void* tree = HLNAV_GetActObjTView(mbox);
    TVIEW_Node* root = TVIEW_GetRelative(tree, TVIEW_GetRoot(tree), TVIEW_CHILD, 0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(TVIEW_GetChildCount(root), 2);
    EXPECT_EQ(TVIEW_GetNodeFlag(TVIEW_GetRelative(tree, root, TVIEW_CHILD, 1)), 1);   // the other branch

    void* lbox = PANEL_FindObject(mbox, "GotoList");
    LBOX_SetCurCell(lbox, 1, 1);
    LBOX_SelectCur(lbox);
    void* opened = MBOX_OpenSelected(mbox);
    ASSERT_NE(opened, nullptr) << kit::DiagnosticText();
    EXPECT_STREQ(GtiGetTableName(TWIN_GetTableView(opened)), "VENDLIST");
    WIN_Close(opened);
    LBOX_UnselectAll(lbox);
    EXPECT_EQ(MBOX_OpenSelected(mbox), nullptr);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "Item not selected");
    WIN_Close(mbox);
}

// A GoTo navigator opened with a menu-box record: the menu box's file, the employee in the title,
// no leaf button, and Open runs the item through the view taken over from the jumped window; the
// record goes with the navigator.
TEST_F(GotoRoad, MenuBoxNavigatorOpensItsItemThroughTheJumpedViewAndFreesItsRecord) {
    constexpr const char* kListRc = "module VENDLIST\nwindow Win1 : TWin { }\nstring LABEL { text = \"Vendor List\" }\n";
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(kListRc, library, error)) << error;
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "VENDLIST.DAT"), kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile(os::JoinPath(dir_, "VENDLIST.DAT").c_str()), 1);
    GotoSource source;
    ASSERT_TRUE(GOTO_ParseList("list All\nentry All\nitem VENDLIST|Vendor list|FIN||||T\n", source, &error)) << error;
    ASSERT_TRUE(GOTO_WriteFile(source, os::JoinPath(dir_, "mbox.bin"), &error)) << error;
    ASSERT_TRUE(kit::RunCommand("type Win1.Code \"vend\""));
    ASSERT_TRUE(kit::RunCommand("enter Win1.Code"));
    void* vend = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(vend, nullptr);

    auto* rec = static_cast<MBoxNavRec*>(PTR_New(sizeof(MBoxNavRec)));
    rec->caller[0] = STR_Dup("mbox.bin", -1);
    rec->caller[1] = STR_Dup("SMITH", -1);
    rec->tableWin = vend;
    void* menuNav = HLNAV_OpenNavigator(HLNAV_ACT_GOTO, 1, rec);
    ASSERT_NE(menuNav, nullptr) << kit::DiagnosticText();
    EXPECT_EQ(std::string(WIN_GetTitle(menuNav)).rfind("Employee : SMITH", 0), 0u) << WIN_GetTitle(menuNav);
    EXPECT_NE(rec->view, nullptr);
    void* container = HLNAV_GetActObjDetailContainer(menuNav, HLNAV_ACT_GOTO);
    EXPECT_TRUE(VOBJ_IsHidden(RES_GetChild(container, 5)));
    void* lbox = GOTO_GetGotoLBox(menuNav);
    ASSERT_EQ(LBOX_GetNRows(lbox), 1);
    BUT_Press(RES_GetChild(container, 4));   // nothing selected
    EXPECT_EQ(TWIN_GetNamedTWin(nullptr, "VENDLIST"), nullptr);
    LBOX_SetCurCell(lbox, 1, 1);
    LBOX_SelectCell(lbox, 1, 1, 1);
    BUT_Press(RES_GetChild(container, 4));
    void* opened = TWIN_GetNamedTWin(nullptr, "VENDLIST");
    ASSERT_NE(opened, nullptr) << kit::DiagnosticText();
    EXPECT_TRUE(WIN_IsMinimized(menuNav));
    WIN_Close(opened);
    WIN_Close(menuNav);   // the record, its texts and view are freed (the sanitizer build checks)
}
}  // namespace

namespace {

// The default window: the active table window becomes "<code>@<application>" of its table's Go To
// item; a table the Go To database does not hold is refused (and no default is left); 0 goes back
// to the navigator.
TEST_F(GotoRoad, DefaultWindowIsTheGotoItemOfTheActiveWindowsTable) {
    ASSERT_TRUE(kit::RunCommand("type Win1.Code \"vend\""));
    ASSERT_TRUE(kit::RunCommand("enter Win1.Code"));
    void* vend = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(vend, nullptr);
    WIN_Select(vend);
    CWIN_SetDefaultWin(1);
    EXPECT_STREQ(CWIN_GetDefaultWin(win_), "VEND@FIN");
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "Vendor maintenance set as default");
    GotoSource source;
    std::string error;
    ASSERT_TRUE(GOTO_ParseList("list All\nentry All\nitem AP01|Payables|FIN||||T\n", source, &error)) << error;
    ASSERT_TRUE(GOTO_WriteFile(source, os::JoinPath(dir_, "hl-goto.bin"), &error)) << error;
    kit::ClearJournal();
    CWIN_SetDefaultWin(1);
    EXPECT_EQ(CWIN_GetDefaultWin(win_), nullptr);
    EXPECT_EQ(JournalCount("alert info \"The active window could not be set as the default.  Please try setting it from "
                           "the Go To window\""),
              1);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "Navigator Window has been set as default");   // the old one went
    CWIN_SetDefaultWin(0);   // nothing set: nothing to say
    EXPECT_EQ(CWIN_GetDefaultWin(win_), nullptr);
}

}  // namespace
