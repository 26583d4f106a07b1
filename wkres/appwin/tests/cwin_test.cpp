// The application window class: the quit broadcast that a notifier client may refuse, the
// routing of the suite's codes, capture menu ids and the home field name.
#include "platform/kit/kittest.h"
#include "wkres/testing/desk_fixture.h"

namespace {

// These tests drive application windows through notifications and accessors, then look at quit
// status, focus, visibility or the journal. NewChild attaches the fixture's desktop before
// WIN_Init, so initialisation already finds it; the accessor test uses a plain window without one
// to reach the fallback values.
class CWinClass : public DeskFixture {
protected:
    void* NewChild() {
        void* w = CWIN_Create();
        static_cast<CWinRec*>(w)->desktop = desktop_;
        WIN_Init(w);
        return w;
    }
};

int g_refusals = 0;
// The client data carries the window being closed. Setting its quit status to 1 during the
// broadcast is the refusal, and the window reads it once the clients have been called.
void S_Refuse(NFIER_Client* client, void*) {
    ++g_refusals;
    CWIN_SetQuitStatus(client->data, 1);
}

TEST_F(CWinClass, AClientThatRefusesTheQuitKeepsTheWindowOpen) {
    void* w = NewChild();
    WIN_Show(w);
    EXPECT_EQ(CWIN_GetQuitStatus(w), 2);   // after creation
    NFIER_Client* client = NFIER_AddClient(CWIN_GetNotifier(w), S_Refuse);
    NFIER_SetClientData(client, w);
    RES_NotifyData(w, KEV_WINDOW_COMMAND, reinterpret_cast<void*>(static_cast<intptr_t>(WIN_CLOSE_COMMAND)));
    EXPECT_EQ(g_refusals, 1);
    EXPECT_EQ(CWIN_GetQuitStatus(w), 1);
    EXPECT_EQ(CWIN_GetNotifierFlag(w), 0);   // the next close may broadcast again
    EXPECT_EQ(WIN_IsVisible(w), 1);
    // With the refusing client gone, the same command goes through. The journal therefore holds
    // one close for two commands.
    NFIER_RemoveClient(CWIN_GetNotifier(w), client);
    RES_NotifyData(w, KEV_WINDOW_COMMAND, reinterpret_cast<void*>(static_cast<intptr_t>(WIN_CLOSE_COMMAND)));
    EXPECT_EQ(JournalCount("close "), 1);
}

TEST_F(CWinClass, CaptureMenuIds) {
    // The rejected negative range runs from -80 to -65, with -81 and -64 just outside it. 65456 is
    // the same id as -80 read as an unsigned 16-bit number (65536 - 80), so both forms must be
    // rejected.
    struct Case { int id; int invalid; } cases[] = {{3000, 1}, {65456, 1}, {-80, 1}, {-65, 1}, {-64, 0}, {-81, 0}, {100, 0}};
    for (const Case& c : cases) EXPECT_EQ(CWIN_IsInvalidCaptureMenuId(c.id), c.invalid) << c.id;
}

TEST_F(CWinClass, HomeFieldNameIsKeptAndForgotten) {
    void* w = NewChild();
    EXPECT_EQ(CWIN_GetHomeFieldName(w), nullptr);
    CWIN_SetHomeFieldName(w, "Amount");
    EXPECT_STREQ(CWIN_GetHomeFieldName(w), "Amount");
    CWIN_SetHomeFieldName(w, nullptr);
    EXPECT_EQ(CWIN_GetHomeFieldName(w), nullptr);
    RES_Destroy(w);
}

TEST_F(CWinClass, AccessorsWithoutADesktopGiveTheirDefaults) {
    void* plain = WIN_Create("plain");
    EXPECT_EQ(CWIN_GetProfile(plain), nullptr);
    EXPECT_STREQ(CWIN_GetFileSelectDir(plain), ".");
    EXPECT_EQ(CWIN_GetToolTipFlag(plain), 0);
    // A missing desktop is reported in the error log, yet the accessors still return usable
    // defaults.
    EXPECT_NE(Read("ERROR.LOG").find("NULL window, or window manager info"), std::string::npos);
    CWIN_SetFileSelectDir(main_, "/data");
    EXPECT_STREQ(CWIN_GetFileSelectDir(main_), "/data");
    CWIN_SetFileSelectDir(main_, nullptr);
    EXPECT_STREQ(CWIN_GetFileSelectDir(main_), ".");
    RES_Destroy(plain);
}

}  // namespace

namespace {

TEST_F(CWinClass, TheHomeFieldGetsTheFocusElseTheFirstFieldPastLabels) {
    void* w = NewChild();
    void* panel = PANEL_Create();
    void* label = CLASS_NewObject(LABEL_Class());
    void* first = CLASS_NewObject(TED_Class());
    void* amount = CLASS_NewObject(TED_Class());
    RES_SetName(amount, "Amount");
    // The order of adding matters: the label comes first to show that it is skipped, and the
    // unnamed field precedes "Amount" so that focus on "Amount" can only come from the home field
    // name.
    PANEL_AddObject(panel, label);
    PANEL_AddObject(panel, first);
    PANEL_AddObject(panel, amount);
    RES_AddChild(w, panel);
    RES_Init(panel);
    WIN_Show(w);
    CWIN_DisplayHomeAttribute(w);
    EXPECT_EQ(VOBJ_GetFocus(), first);
    CWIN_SetHomeFieldName(w, "Amount");
    CWIN_DisplayHomeAttribute(w);
    EXPECT_EQ(VOBJ_GetFocus(), amount);
    CWIN_SetHomeFieldName(w, "Missing");
    CWIN_DisplayHomeAttribute(w);   // a name that names nothing leaves the focus where it is
    EXPECT_EQ(VOBJ_GetFocus(), amount);
}

}  // namespace
