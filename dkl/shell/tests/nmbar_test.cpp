// The menu bar: the Window menu with twelve windows open (ten numbered in title order, long titles
// cut, then "Windows..."), the Applications cascade whose ids never reach 1728, command texts in
// braces, and the dispatcher (an application's menu function taking a command, ids that do
// nothing, bringing a window forward, closing all windows).
#include <algorithm>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/shell/nmbar.h"
#include "platform/kit/kittest.h"
#include "platform/routeview/routeview.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/appwin/twin.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/appwin/useropts.h"

namespace {

constexpr const char* kMainRc = R"(module MAIN
menu MainMenu {
    item File {
        text = "&File"
        id = 100
        item Apps {
            text = "Applica&tions"
            id = 101
            item A1 { text = "Calculator" id = 1712 }
            item A2 { text = "Notepad" id = 1713 }
            item A3 { text = "Clock" id = 1714 }
        }
        item Exit { text = "E&xit" id = 65407 }
    }
    item Window {
        text = "&Window"
        id = 200
        item Tile { text = "Arrange{tile}&Tile" id = 65488 }
        item CloseAll { text = "&Close All" id = 3001 }
        item More { text = "Windows..." id = 1554 }
    }
}
window Win1 : CWin {
    menubar = MainMenu
    WindowPanel Panel { }
    Panel STATUSBAR { TextEdit Message1 { } Button Messages { } TextEdit Message2 { } TextEdit Clock { } TextEdit Date { } }
}
colour MsgHighLight { rgb = (255, 255, 0) }
)";

class MenuBar : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kMainRc, library, error)) << error;
        std::string lib = os::JoinPath(dir_, "MAIN.DAT");
        ASSERT_TRUE(os::WriteWholeFile(lib, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(lib.c_str()), 1);
        win_ = WIN_Load("MAIN", "Win1");
        static_cast<CWinRec*>(win_)->desktop = desktop_;
        desktop_->mainWin = win_;
        STBAR_Init(win_);
        WIN_Init(win_);
        WIN_Show(win_);
        bar_ = WIN_GetMenuBar(win_);
        ASSERT_NE(bar_, nullptr);
    }
    void TearDown() override {
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    void* Menu(int id) { return MENU_GetSubMenu(bar_, id); }
    static std::vector<std::string> Texts(void* menu) {
        std::vector<std::string> texts;
        for (int i = 0; i < MENU_GetCount(menu); ++i) {
            if (MENU_IsSeparatorAt(menu, i)) {
                texts.push_back("-");
                continue;
            }
            texts.push_back(std::to_string(MENU_GetItemId(menu, i)) + " " + MENU_GetItemTextAt(menu, i));
        }
        return texts;
    }
    void* OpenWindow(const std::string& title) {
        void* w = CWIN_Create();
        static_cast<CWinRec*>(w)->desktop = desktop_;
        WIN_SetTitle(w, title.c_str());
        WMGR_SetParentWin(w, win_, WMGR_GetMainPanel(), 3);
        WIN_Init(w);
        WIN_Show(w);
        return w;
    }
    void* win_ = nullptr;
    void* bar_ = nullptr;
    void* ledger01_ = nullptr;
};

TEST_F(MenuBar, WindowMenuListsTenOfTwelveWindowsInTitleOrder) {
    for (int i = 12; i >= 1; --i) {
        void* w = OpenWindow((i < 10 ? "Ledger 0" : "Ledger ") + std::to_string(i));
        if (i == 1) ledger01_ = w;
    }
    OpenWindow("  A   window whose title runs on for sixty characters in all .");
    DynArray* open = NMBAR_BuildOWArray(win_);
    EXPECT_EQ(ARR_Count(open), 13);
    ARR_Dispose(open);
    void* window = Menu(200);
    RES_Notify(window, KEV_MENU_DROP);
    std::vector<std::string> texts = Texts(window);
    ASSERT_EQ(texts.size(), 2u + 1 + 10 + 1);
    EXPECT_EQ(texts[0], "65488 &Tile");   // the command in braces became the item's data
    EXPECT_STREQ(reinterpret_cast<const char*>(MENU_GetItemData(window, 65488)), "tile");
    EXPECT_EQ(texts[2], "-");
    EXPECT_EQ(texts[3], "3000 &1 A window whose title runs on for sixty character...");
    EXPECT_EQ(texts[4], "3000 &2 Ledger 01");
    EXPECT_EQ(texts[12], "3000 &10 Ledger 09");
    EXPECT_EQ(texts.back(), "1554 Windows...");
    // The active window's item is checked; its data is the window.
    EXPECT_EQ(MENU_IsItemCheckedAt(window, 3), 1);
    EXPECT_EQ(MENU_IsItemCheckedAt(window, 4), 0);
    EXPECT_EQ(reinterpret_cast<void*>(MENU_GetItemDataAt(window, 4)), ledger01_);
    // A second drop-down rebuilds the list instead of adding to it.
    RES_Notify(window, KEV_MENU_DROP);
    EXPECT_EQ(Texts(window), texts);
}

// The Window menu's Toolbar item is a check item, checked while the main window's toolbar shows.
TEST_F(MenuBar, TheToolbarItemIsCheckedWhileTheToolbarShows) {
    void* window = Menu(200);
    MENU_AppendItem(window, 65495, "Tool&bar", 0);
    HLTBR_RegisterClass();
    if (!desktop_->tbarInfo) desktop_->tbarInfo = CWIN_TBarInfoCreate();
    void* toolbar = HLTBR_CreateAndInit(win_, 1, 30, 0, nullptr);
    ASSERT_EQ(CWIN_GetCurTBar(win_), toolbar);
    HLTBR_Show(toolbar, 1);
    RES_Notify(window, KEV_MENU_DROP);
    EXPECT_EQ(MENU_IsItemChecked(window, 65495), 1);
    HLTBR_Show(toolbar, 0);
    RES_Notify(window, KEV_MENU_DROP);
    EXPECT_EQ(MENU_IsItemChecked(window, 65495), 0);
}

// A long title is cut after 48 characters, never inside one.
TEST_F(MenuBar, AWindowTitleIsCutAtAWholeCharacter) {
    std::string zhe;
    for (int i = 0; i < 60; ++i) zhe += "\u0436";
    OpenWindow(zhe);
    void* window = Menu(200);
    RES_Notify(window, KEV_MENU_DROP);
    std::vector<std::string> texts = Texts(window);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "3000 &1 " + zhe.substr(0, 96) + "..."), texts.end());
}

TEST_F(MenuBar, ApplicationIdsFollowTheResourceOnesAndNeverReach1728) {
    ASSERT_NE(CWIN_OptionsSetAppArray(), nullptr);
    for (int i = 0; i < 15; ++i)
        CWIN_OptionsAddApplication(i == 1 ? "no braces here" : ("x{prog" + std::to_string(i) + "}App " + std::to_string(i)).c_str());
    RES_Notify(Menu(100), KEV_MENU_DROP);
    void* apps = MENU_GetSubMenu(Menu(100), 101);
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(CWIN_OptionsTotalDatApplications(), 3);
    // Entry 1 has no braces: no item, and entry 2 keeps its own id.
    EXPECT_EQ(MENU_FindItem(apps, 1716), -1);
    EXPECT_STREQ(MENU_GetItemText(apps, 1717), "App 2");
    EXPECT_STREQ(reinterpret_cast<const char*>(MENU_GetItemData(apps, 1717)), "prog2");
    EXPECT_STREQ(MENU_GetItemText(apps, 1727), "App 12");
    for (int i = 0; i < MENU_GetCount(apps); ++i) EXPECT_LT(MENU_GetItemId(apps, i), 1728);
    EXPECT_EQ(MENU_GetCount(apps), 3 + 12);
    // Dropping the cascade again refreshes the user entries to the same items.
    RES_Notify(apps, KEV_MENU_DROP);
    EXPECT_EQ(MENU_GetCount(apps), 3 + 12);
    EXPECT_EQ(MENU_Last(apps), 1727);
}

int g_taken = 0;
int S_TakeEverything(void*, int16_t, void*) {
    ++g_taken;
    return 0;
}

TEST_F(MenuBar, DispatcherRoutesCommands) {
    void* a = OpenWindow("Alpha");
    void* b = OpenWindow("Beta");
    // 3000 brings the chosen window forward; 1002 and an id outside every range do nothing.
    EXPECT_EQ(NMBAR_MItemSelected(win_, 3000, a), 1);
    EXPECT_TRUE(WIN_IsActive(a));
    EXPECT_EQ(NMBAR_MItemSelected(nullptr, 0, nullptr), 0);
    EXPECT_EQ(NMBAR_MItemSelected(a, 1002, nullptr), 1);
    EXPECT_EQ(NMBAR_MItemSelected(a, 12345, nullptr), 1);
    // An application's menu function that answers 0 takes even a command of the table.
    static_cast<CWinRec*>(b)->app = static_cast<LogicalAppRec*>(desktop_->applications->head->data);
    CWIN_AppSetMBarCustomFunc(win_, "FIN", S_TakeEverything);
    EXPECT_EQ(NMBAR_MItemSelected(b, 3001, nullptr), 0);
    EXPECT_EQ(g_taken, 1);
    DynArray* both = NMBAR_BuildOWArray(win_);
    EXPECT_EQ(ARR_Count(both), 2);
    ARR_Dispose(both);
    // It is not asked for the main window itself: close all closes both windows.
    EXPECT_EQ(NMBAR_MItemSelected(win_, 3001, nullptr), 1);
    EXPECT_EQ(g_taken, 1);
    DynArray* open = NMBAR_BuildOWArray(win_);
    EXPECT_EQ(ARR_Count(open), 0);
    ARR_Dispose(open);
}

// Workflow commands outside a document window: the workflow library's own windows, and the work
// unit a transaction table window stands for (its client text) checked before any host call.
TEST_F(MenuBar, WorkflowCommandsCheckTheWindowTheyActOn) {
    void* plain = OpenWindow("Plain");
    void* trans = TWIN_Create();
    static_cast<CWinRec*>(trans)->desktop = desktop_;
    static_cast<TWinRec*>(trans)->type = 1004;
    char unit[] = "WKCT000000000042";
    RES_SetClient(trans, unit);
    void* other = TWIN_Create();
    static_cast<CWinRec*>(other)->desktop = desktop_;
    struct Case {
        void* window;
        int id;
        const char* library;   // what the workflow library was asked, or ""
        const char* status;    // the status bar's first message afterwards
    } cases[] = {
        {plain, 4353, "workflow options", ""},
        {plain, 4354, "manual notification from", ""},
        {plain, 1545, "attachments window for", ""},
        {plain, 4359, "", "'Manual Route' not available"},
        {plain, 4610, "", "'Track Work In Progress' not available"},
        {other, 4359, "", "'Manual Route' not available"},
        {other, 4610, "", "'Track Work In Progress' not available"},
        {trans, 4359, "", "Error handling manual route information."},
        {trans, 4610, "", "Error handling work progress information."},
        // Ids of the menus' ranges that carry no command do nothing.
        {plain, 1543, "", ""},
        {plain, 7003, "", ""},
        {plain, 65411, "", ""},
        {plain, 65524, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        routeview::ClearJournal();
        STBAR_SetMessage1("");
        EXPECT_EQ(NMBAR_MItemSelected(c.window, c.id, nullptr), 1);
        std::vector<std::string> journal = routeview::Journal();
        if (*c.library) {
            ASSERT_EQ(journal.size(), 1u);
            EXPECT_NE(journal[0].find(c.library), std::string::npos) << journal[0];
        } else {
            EXPECT_TRUE(journal.empty());
        }
        EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), c.status);
    }
    RES_SetClient(trans, nullptr);
    RES_Destroy(trans);
    RES_Destroy(other);
}

}  // namespace
