// The table window class: opening a table view in a window of the table's resource module, the
// view's actions (a new view: a new window; a view already shown: that window refreshes), jumps,
// and the class procedure that keeps the error-box source and closes the view with the window.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dkl/datawin/bind.h"
#include "dkl/datawin/ebox.h"
#include "dkl/shell/dkl.h"
#include "dkl/datawin/nfy.h"
#include "dkl/hierarchy/bhwgt.h"
#include "dkl/tools/cmplx.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/stnote.h"
#include "platform/routeview/routeview.h"
#include "utilbox/elog.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/appwin/twin.h"
#include "wkres/widgets/clbox.h"

namespace {

// Resource attributes are stored straight into TWinRec at these offsets, so the declared width
// must match the field: both are int16_t.
const CLASS_Attr kTWinAttrs[] = {
    {"DefaultAction", CLASS_ATTR_INT16, offsetof(TWinRec, defaultAction)},
    {"TWinType", CLASS_ATTR_INT16, offsetof(TWinRec, type)},
};
// The 2 is the number of rows in kTWinAttrs and has to follow it when an attribute is added.
CLASS_Rec g_twinClass = {"TWin", nullptr, sizeof(TWinRec), 0, kTWinAttrs, 2, nullptr, nullptr, nullptr};
// SCWin uses the same record as TWin, so the TWIN_ functions work on both. Its base is filled in
// by SCWIN_Install.
CLASS_Rec g_scwinClass = {"SCWin", nullptr, sizeof(TWinRec), 0, nullptr, 0, nullptr, nullptr, nullptr};

// The checked cast behind the accessors: a window of another class gives null, which they turn
// into 0, null or no action.
TWinRec* S_TWin(void* window) { return TWIN_IsTWin(window) ? static_cast<TWinRec*>(window) : nullptr; }

// A null view, or one without a table name, counts as not ULMO. Callers therefore test the view
// itself where they need one.
bool S_IsUlmoTable(GTIVIEW view) {
    const char* table = view ? GtiGetTableName(view) : nullptr;
    return table && STR_CompareNoCase(table, "ULMO") == 0;
}

// A window that is not a TWin has type 0 and so is no transaction.
bool S_IsTransaction(void* window) {
    int type = TWIN_GetType(window);
    return type == 1004 || type == 1005;
}

// The module of a table holds a TWin "Win1" (looked up in the application).
bool S_HasTWin(void* window, const char* app, const char* table) {
    return CWIN_ResExists(window, app, table, "Win1", TWIN_Class()) != 0;
}

// Guards both the measuring at creation and the resizing later, so the stored margins are applied
// only to a window with the layout they were measured on.
bool S_FirstChildIsPanelList(void* window) {
    void* first = RES_GetChild(window, 0);
    return first && CLASS_IsSubclass(RES_GetClass(first), PLIST_Class());
}

// The first grid list box of the window's first panel list: its rectangle and how much smaller
// than the panel list it is, kept for resizing.
void S_KeepLBoxGeometry(TWinRec* t) {
    if (!S_FirstChildIsPanelList(t)) return;
    void* list = RES_GetChild(t, 0);
    for (int i = 0; i < RES_GetChildCount(list); ++i) {
        void* grid = RES_GetChild(list, i);
        // Null children and other widgets are passed over. The return at the end of the loop body
        // makes the first grid the only one that is measured.
        if (!grid || !CLASS_IsSubclass(RES_GetClass(grid), CLBOX_Class())) continue;
        VOBJ_Rect outer{}, inner{};
        VOBJ_GetRect(list, &outer);
        VOBJ_GetRect(grid, &inner);
        // The margin is the difference in size, not a position: a panel list 400 wide around a
        // grid 380 wide gives 20.
        t->lboxMargin[0] = static_cast<int16_t>((outer.right - outer.left) - (inner.right - inner.left));
        t->lboxMargin[1] = static_cast<int16_t>((outer.bottom - outer.top) - (inner.bottom - inner.top));
        // Kept as left, top, width and height, unlike VOBJ_Rect, which holds right and bottom. A
        // reader of lboxRect must not take the last two for coordinates.
        t->lboxRect[0] = static_cast<int16_t>(inner.left);
        t->lboxRect[1] = static_cast<int16_t>(inner.top);
        t->lboxRect[2] = static_cast<int16_t>(inner.right - inner.left);
        t->lboxRect[3] = static_cast<int16_t>(inner.bottom - inner.top);
        return;
    }
}

// The window showing the view shows it again. The desktop holds its table windows in the main
// window's panel, out of the top-level list, so that panel is searched as well.
void S_RefreshTableViews(GTIVIEW view) {
    // The flag starts at 1 and is cleared by the window that shows this view, in its handling of
    // 10002.
    ViewRefreshRec refresh{view, 1};
    WIN_ForEach(TWIN_SendRefreshNfy, &refresh);
    void* panel = WMGR_GetMainPanel();
    // The panel is searched only while no window has answered yet, and the loop ends as soon as
    // one does.
    for (int i = 0; refresh.more && panel && i < RES_GetChildCount(panel); ++i) {
        void* w = RES_GetChild(panel, i);
        if (w && CLASS_IsSubclass(RES_GetClass(w), &g_twinClass)) TWIN_SendRefreshNfy(w, &refresh);
    }
}

void S_WarnNoWindow() {
    const char* text = RES_GetListString("msgs", "Warnings", 0);
    wkres::Alert(ALRTW_WARNING, text ? text : "The window for this table is not available.");
}

// Creation, destruction and the control menu go directly to the plain window procedure, passing
// over CWIN_DefNfy. Secondary windows hold no table view, so none of the table handling of
// TWIN_DefNfy applies to them.
int S_SecondaryWinNfy(void* window, int event) {
    if (event == KEV_CREATE || event == KEV_DESTROY) return WIN_DefNfy(window, event);
    if (event == KEV_CONTROL_MENU) return WIN_DefNfy(window, event);
    // Selecting is tied to 10005, the notification that TWIN_DefNfy posts to its own window after
    // event 186.
    if (event == 10005) {
        WIN_Select(window);
        return 1;
    }
    return CWIN_DefNfy(window, event);
}

// Shared by focus and activation. A window without a view is ignored, so it does not replace the
// last active table window. The last active window is set before the GoTo panels are updated,
// because their commands are computed from it.
void S_TableWinActivated(void* window) {
    TWinRec* t = S_TWin(window);
    if (!t || !t->tableView) return;
    CWIN_SetLastActiveWin(window);
    // The desktop program's GoTo panels recompute their commands (the leaf command follows the
    // last active table window).
    if (DesktopRec* d = wkres::DesktopOf(window); d && d->programType == CWIN_TYPE_MAIN) GOTO_UpdateAllGotoActObj();
    if (!S_IsUlmoTable(t->tableView)) EBOX_SetSourceWin(window, 1);
}

void S_ShowTranId(void* window) {
    // Starts empty, so a field that yields nothing shows the label with no id after it.
    char id[RLX_FIELD_BUFFER_SIZE] = "";
    GtiGetHeaderField(TWIN_GetTableView(window), "XKM_TRANS_SYSTEM_ID", id, nullptr);
    std::string text = std::string("Tran ID: ") + id;
    STBAR_SetMessage2(text.c_str());
    STBAR_HighLightMsg2();
}

// A transaction window's attachments in the window label; a failed count leaves the label.
void S_ShowAttachmentCount(void* window) {
    auto* attach = static_cast<ATTCHARRAY>(TWIN_GetAttachArray(window));
    if (!attach) return;
    int n = ATTCH_GetNumTranAttach(attach);
    if (n == -1) STR_Printf("An error occured while retrieving number of attachments.\n");
    else ATTCH_SetWinLabel(window, n);
}

// A transaction that was never stored (no transaction id yet) leaves no attachments behind.
void S_DeleteUnsavedAttachments(void* window) {
    auto* attach = static_cast<ATTCHARRAY>(TWIN_GetAttachArray(window));
    GTIVIEW view = TWIN_GetTableView(window);
    if (!attach || !view || !S_IsTransaction(window)) return;
    char id[RLX_FIELD_BUFFER_SIZE] = "";
    GtiGetHeaderField(view, "XKM_TRANS_SYSTEM_ID", id, nullptr);
    // An empty id and one of blanks only both count as unsaved, since neither has a character
    // other than a blank. An id such as "A12  " keeps the attachments.
    if (std::string(id).find_first_not_of(' ') == std::string::npos) ATTCH_DeleteUnsavedAttachments(attach, "T");
}

// The first list box among the window's objects, depth first; null when it has none.
void* S_FirstListBox(void* object) {
    for (int i = 0; i < RES_GetChildCount(object); ++i) {
        void* child = RES_GetChild(object, i);
        if (!child) continue;
        // A child is tested before its own children, and its whole subtree before the next
        // sibling, so the result is the first list box in resource order.
        if (CLASS_IsSubclass(RES_GetClass(child), LBOX_Class())) return child;
        if (void* found = S_FirstListBox(child)) return found;
    }
    return nullptr;
}

// A left press: with Shift the window's fields are selected at once; otherwise the grid's rows
// are unselected and a lasso dragged over the fields selects them.
void S_TableWinMousePress(void* window) {
    // Other buttons leave the selection and the grid rows as they are.
    if (EVT_GetButton() != 1) return;
    if (EVT_GetModifiers() & EVT_MOD_SHIFT) {
        CMPLX_WinSelected(window, 1);
        return;
    }
    // The request goes out before the lasso starts, so rows chosen earlier are not left selected
    // beside the fields. Windows without a list box skip this step.
    if (void* list = S_FirstListBox(window)) {
        FieldValueMsg request{nullptr, 1};   // the grid marks the request done
        RES_NotifyData(list, 10010, &request);
    }
    if (!CMPLX_TrackRect(window)) CMPLX_WinSelected(window, 1);
}

// The notifier client's procedure: the application window is quitting, so the table window closes.
void S_TableWinQuitClient(NFIER_Client* client, void*) {
    // The window travels in the client's data pointer. A client without one has nothing to close.
    void* window = client ? client->data : nullptr;
    if (!window) return;
    void* root = WIN_GetRoot(window);
    // A quit status of 1 on the root leaves the window open and its attachments untouched.
    if (root && CWIN_GetQuitStatus(root) == 1) return;
    CWIN_BroadcastToAll(window);
    // Has to come before the close: it reads the transaction id from the view and needs the
    // attachment array, and KEV_CLOSING gives up both.
    S_DeleteUnsavedAttachments(window);
    // A window in show state 4 is not closed from here.
    if (WIN_GetShowState(window) != 4) WIN_Close(window);
}

// Ties the window to the notifier of its root, or to none when it has no root. It runs at creation
// and again on 10059, and only for windows that are marked for registration.
void S_AddTableWinQuitClient(void* window) {
    if (CWIN_IsRegisterWithNfier(window) != 1) return;
    void* root = WIN_GetRoot(window);
    wkres::AttachQuitClient(window, root ? CWIN_GetNotifier(root) : nullptr, S_TableWinQuitClient);
}

}  // namespace

int TWIN_Install() {
    return wkres::InstallAppWindowClass(g_twinClass, "TWin", TWIN_DefNfy);
}

int TWIN_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
CLASS_Rec* TWIN_Class() { return &g_twinClass; }
void* TWIN_Create() { return CLASS_NewObject(&g_twinClass); }
// Windows of derived classes count too, so an SCWin passes this test.
int TWIN_IsTWin(const void* window) { return wkres::IsOfClass(window, g_twinClass) ? 1 : 0; }

// The accessors from here on accept any window: on one that is not a TWin the getters give null or
// 0 and the setters change nothing, returning the window either way.
GTIVIEW TWIN_GetTableView(void* w) { return S_TWin(w) ? S_TWin(w)->tableView : nullptr; }
// Only the pointer is exchanged. A view that was held before is not closed, so its owner must see
// to that first.
void* TWIN_SetTableView(void* w, GTIVIEW v) { if (S_TWin(w)) S_TWin(w)->tableView = v; return w; }
int TWIN_GetCursorPos(void* w) { return S_TWin(w) ? S_TWin(w)->cursorPos : 0; }
void* TWIN_SetCursorPos(void* w, int p) { if (S_TWin(w)) S_TWin(w)->cursorPos = p; return w; }
int TWIN_GetDefaultAction(void* w) { return S_TWin(w) ? S_TWin(w)->defaultAction : 0; }
// Stored in 16 bits, like the resource attribute, so larger action numbers do not fit.
void* TWIN_SetDefaultAction(void* w, int a) { if (S_TWin(w)) S_TWin(w)->defaultAction = static_cast<int16_t>(a); return w; }
int TWIN_GetType(void* w) { return S_TWin(w) ? S_TWin(w)->type : 0; }
void* TWIN_SetType(void* w, int t) { if (S_TWin(w)) S_TWin(w)->type = static_cast<int16_t>(t); return w; }
void* TWIN_GetAttachArray(void* w) { return S_TWin(w) ? S_TWin(w)->attachArray : nullptr; }
void* TWIN_SetAttachArray(void* w, void* a) { if (S_TWin(w)) S_TWin(w)->attachArray = a; return w; }

namespace {

// The logical application's table procedures are the kit classes' defaults while a table window
// loads; the desktop's own come back when the load ends, on failure too.
struct S_TableProcsInstalled {
    S_TableProcsInstalled(void* parent, const char* app) {
        NFY_InstallTableDefNfyProcsDS(static_cast<DefNfyProcs*>(CWIN_AppGetDefNfyProcs(parent, app)), 0);
    }
    ~S_TableProcsInstalled() { NFY_RestoreOIDefNfyProcs(); }
    // Not copyable, because each copy would restore the procedures once more when it goes out of
    // scope.
    S_TableProcsInstalled(const S_TableProcsInstalled&) = delete;
    S_TableProcsInstalled& operator=(const S_TableProcsInstalled&) = delete;
};

}  // namespace

// Loads Win1 of the table's module, ties the view to it, loads its secondary windows and places it
// in the main window. Null is returned only before the view is assigned, so on null the view still
// belongs to the caller; afterwards the window closes it. The caller still has to initialise and
// show the window.
void* TWIN_Open(GTIVIEW view, void* parent, const char* app, int mdiStyle) {
    std::string table = GtiGetTableName(view) ? GtiGetTableName(view) : "";
    // Must stand before the load, and lasts until every return, so the secondary windows are
    // loaded with the same procedures.
    S_TableProcsInstalled installed(parent, app);
    void* window = CWIN_CWinLoad(parent, app, table.c_str(), "Win1");
    // A Win1 of some other class is destroyed again, as the steps below need the fields of
    // TWinRec.
    if (!window || !S_TWin(window)) {
        if (window) RES_Destroy(window);
        return nullptr;
    }
    TWinRec* t = S_TWin(window);
    // This must happen before the action request is chosen below, which copies the value.
    if (t->defaultAction == 0) t->defaultAction = 1001;
    if (CWIN_ResExists(parent, app, table.c_str(), "LABEL", nullptr)) {
        const char* label = CWIN_StrLoad(parent, app, table.c_str(), "LABEL");
        if (label && *label) WIN_SetTitle(window, label);
    }
    t->tableView = view;
    RES_SetNfy(window, CLASS_GetDefNfy(TWIN_Class()));   // the application's table-window procedure
    // A request of 1000 gives way to the window's default, while another one stays, unless the
    // default is 1004, which wins in any case. With default 1001, a request of 1000 becomes 1001
    // and 1011 stays 1011; with default 1004 both become 1004.
    if (GtiGetActionRequest(view) == 1000) GtiSetActionRequest(view, t->defaultAction);
    if (t->defaultAction == 1004) GtiSetActionRequest(view, 1004);
    // The error box and the toolbar information are taken over from the parent, but the content of
    // the error box is created anew for each window.
    CWIN_SetEBoxWin(window, CWIN_GetEBoxWin(parent));
    CWIN_SetTBarInfo(window, CWIN_GetTBarInfo(parent));
    CWIN_SetEBoxContent(window, EBOX_CreateContent());
    if (!S_IsUlmoTable(view)) EBOX_SetSourceWin(window, 1);
    for (int n = 1;; ++n) {
        char name[32];
        // Secondary windows are named Win11, Win12 and so on, which is "Win1" followed by n. The
        // loop ends at the first missing name, so the numbering in the module must have no gap.
        std::snprintf(name, sizeof name, "%.4s%d", "Win1", n);
        if (!CWIN_ResExists(parent, app, table.c_str(), name, nullptr)) break;
        void* secondary = CWIN_CWinLoad(parent, app, table.c_str(), name);
        if (!secondary) break;
        WMGR_SetParentWin(secondary, window, nullptr, 2);
        RES_SetNfy(secondary, S_SecondaryWinNfy);
    }
    void* mainWin = CWIN_GetMainWin(parent);
    // With a main window the new window goes into its first child; without one it hangs directly
    // from the parent. An mdiStyle of 0 means the parent's style.
    WMGR_SetParentWin(window, mainWin ? mainWin : parent, mainWin ? RES_GetChild(mainWin, 0) : nullptr,
                      mdiStyle ? mdiStyle : CWIN_GetMDIStyle(parent));
    return window;
}

// Checks the window resource and the session first, so no view is created on the host for a table
// that could not be shown. The window comes back loaded but not initialised or shown.
void* TWIN_OpenFromFile(const char* table, void* window, const char* app, const char* keyText, int mdiStyle) {
    if (!table || !S_HasTWin(window, app, table)) return nullptr;
    int lines = 0;
    // A missing or non-numeric XKMLINES leaves the line count at 0.
    if (const char* count = CWIN_StrLoad(window, app, table, "XKMLINES")) lines = std::atoi(count);
    QUORSESSION session = nullptr;
    {
        TryFrame frame("twin");   // not connected: the accessor says so and fails quietly
        try {
            session = CWIN_AppGetQUORSession(window, app);
        } catch (const os::NonLocalJump& jump) {
            // Only a jump that belongs to this frame is swallowed; others travel on to their own
            // handler.
            if (!ERR_Catched(&frame, jump)) throw;
        }
    }
    if (!session) return nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "twin", "TWIN_OpenFromFile", "dkl", "opening a window with a new table view");
    GTIVIEW view = nullptr;
    void* opened = nullptr;
    int rc = ElogCatch(&rec, [&] {
        WMGR_SetWaitState(window, 1);
        view = GtiCreateTableView(session, table, lines, keyText ? keyText : "", 1000, &rec);
        WMGR_SetWaitState(window, 0);
        opened = TWIN_Open(view, CWIN_GetMainWin(window), app, mdiStyle);
        // A window that did not open counts as a failure, which leads to the closing of the view
        // below.
        return opened ? 0 : 1;
    }, [] {});
    if (rc != 0 || !opened) {
        // With no window opened, nobody else has taken over the view, so it is closed here.
        if (view) GtiCloseTableView(&view, nullptr);
        // Only a failure that left a text in the record is passed on; one without a text just
        // returns null.
        if (rc != 0 && rec.text[0]) wkres::FailHostStep(&rec);
        return nullptr;
    }
    return opened;
}

// Sends the view's pending action to the host and acts on one of three answers: a new view gets a
// window, a view already shown is refreshed where it is, and otherwise this window shows its own
// data again. Null therefore does not mean failure: only the first case returns a window, and the
// caller must initialise and show it.
void* TWIN_Execute(void* window) {
    TWinRec* t = S_TWin(window);
    if (!t || !t->tableView) return nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "twin", "TWIN_Execute", "dkl", "executing an action against a table view window");
    GTIVIEW result = nullptr;
    void* opened = nullptr;
    // Stays empty when the window has no logical application name, and a longer name is cut to 255
    // characters.
    char app[256] = "";
    if (char* name = CWIN_GetLogicalAppName(window)) std::snprintf(app, sizeof app, "%s", name);
    int rc = ElogCatch(&rec, [&] {
        WMGR_SetWaitState(window, 1);
        // The cursor position lives in the window record, so it has to be copied into the view
        // before the action runs.
        GtiSetCursorPos(t->tableView, t->cursorPos, &rec);
        int answer = GtiExecute(t->tableView, t->tableView, &result, &rec);
        WMGR_SetWaitState(window, 0);
        if (answer == GTI_RESULT_NEW_VIEW && result) {
            const char* table = GtiGetTableName(result);
            // The new view may belong to a different table than this window, so the resource is
            // looked up by the result's own table name.
            if (S_HasTWin(window, app, table)) {
                opened = TWIN_Open(result, CWIN_GetMainWin(window), app, 0);
            } else {
                // No window will own this view, so it is closed before the warning.
                GtiCloseTableView(&result, nullptr);
                S_WarnNoWindow();
            }
        } else if (answer == GTI_RESULT_VIEW_SHOWN && result) {
            S_RefreshTableViews(result);
        } else {
            RES_NotifyData(window, 10001, nullptr);
            CWIN_UpdateDynED(window, 3080);
        }
        return 0;
    }, [] {});
    if (rc != 0) {
        // The result can be this window's own view, which the window still owns, or one that a new
        // window has already taken. Only a view that is neither is closed.
        if (result && result != t->tableView && !opened) GtiCloseTableView(&result, nullptr);
        wkres::FailHostStep(&rec);
    }
    return opened;
}

// Runs one action from start to end: sets the request, notifies the window and the status bar
// field, executes, and brings up a new window if there is one. The request must be set first, as
// TWIN_Execute takes no action argument and relies on what the view holds.
void TWIN_ExecuteAction(void* window, int action) {
    TWinRec* t = S_TWin(window);
    if (!t || !t->tableView) return;
    GtiSetActionRequest(t->tableView, action);
    GtiSetNthField(t->tableView, 1, GtiGetTableName(t->tableView), nullptr);
    RES_Notify(window, 10003);
    if (action == 1011 || action == 1012 || action == 1014) RES_Notify(window, 10000);
    if (void* msg2 = STBAR_GetMsg2TEd()) RES_Notify(msg2, 210);
    void* opened = TWIN_Execute(window);
    if (!opened) return;
    // TWIN_Open leaves the window only loaded. It is initialised first, because creation is where
    // its view gets opened, then told to display the data, and shown last.
    WIN_Init(opened);
    RES_NotifyData(opened, 10001, nullptr);
    WIN_Show(opened);
}

// Jumps from this window's view to another table. A target view is created first, and the host
// then fills it, returns a different view, or names one already shown. The variable target is set
// to null whenever that view is handed over or closed, so the cleanup after a failure closes only
// what is still held here.
void* TWIN_Jump(void* window, const char* table) {
    TWinRec* t = S_TWin(window);
    if (!t || !table || !t->tableView) return nullptr;
    char app[256] = "";
    if (char* name = CWIN_GetLogicalAppName(window)) std::snprintf(app, sizeof app, "%s", name);
    // Tested before any call to the host, so a table without a window costs only the warning.
    if (!S_HasTWin(window, app, table)) {
        S_WarnNoWindow();
        return nullptr;
    }
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "twin", "TWIN_Jump", "dkl", "executing a jump against a table view window");
    GTIVIEW target = nullptr, result = nullptr;
    void* opened = nullptr;
    int rc = ElogCatch(&rec, [&] {
        GtiSetCursorPos(t->tableView, t->cursorPos, &rec);
        target = GtiCreateTableView(GtiGetQUORSession(t->tableView), table, 0, "", 1000, &rec);
        GtiSetActionMap(t->tableView, TableDefActionMap);
        int answer = GtiJump(t->tableView, target, &result, &rec);
        if (answer == GTI_RESULT_NEW_VIEW && result) {
            if (result == target) target = nullptr;   // the host filled the target itself: it is the result
            else GtiCloseTableView(&target, nullptr);
            // Tested again because the host may answer with a view of another table than the one
            // asked for.
            if (S_HasTWin(window, app, GtiGetTableName(result))) {
                opened = TWIN_Open(result, WMGR_GetMainWin(), app, 0);
            } else {
                GtiCloseTableView(&result, nullptr);
                S_WarnNoWindow();
            }
        } else if (answer == GTI_RESULT_VIEW_SHOWN && result) {
            bool own = result == target;   // a view of our own that no window shows
            // The host chose a view that a window already holds, so the spare target is no longer
            // needed.
            if (!own) GtiCloseTableView(&target, nullptr);
            target = nullptr;
            S_RefreshTableViews(result);
            // Closed only after the refresh, which hands its pointer to the windows for
            // comparison.
            if (own) GtiCloseTableView(&result, nullptr);
        } else {
            // With neither answer the target itself is what gets opened, and it passes to the new
            // window.
            opened = TWIN_Open(target, WMGR_GetMainWin(), app, 0);
            target = nullptr;
        }
        return 0;
    }, [] {});
    if (rc != 0) {
        if (target) GtiCloseTableView(&target, nullptr);
        wkres::FailHostStep(&rec);
    }
    return opened;
}

// A window that is not a TWin, or that has no view, has no valid actions.
int TWIN_IsValidTableAction(void* window, int action) {
    GTIVIEW view = TWIN_GetTableView(window);
    return view && GtiIsValidAction(view, action) ? 1 : 0;
}

// Finds an open window by its resource module, which is named after the table; letter case does
// not matter. Only the children of the main window's panel are looked at, and the first match
// wins.
void* TWIN_GetNamedTWin(void*, const char* table) {
    void* panel = WMGR_GetMainPanel();
    if (!panel || !table) return nullptr;
    for (int i = 0; i < RES_GetChildCount(panel); ++i) {
        void* w = RES_GetChild(panel, i);
        // Compares the class itself, not its ancestry, so SCWin windows are passed over here,
        // unlike in TWIN_IsTWin.
        if (RES_GetClass(w) != &g_twinClass) continue;
        const char* module = RES_GetModule(w);
        if (module && STR_CompareNoCase(module, table) == 0) return w;
    }
    return nullptr;
}

// The result tells a caller that walks through windows whether to go on: 1 until the window
// holding the view has cleared the flag, then 0.
int TWIN_SendRefreshNfy(void* window, void* record) {
    RES_NotifyData(window, 10002, record);
    return static_cast<ViewRefreshRec*>(record)->more ? 1 : 0;
}

// The class procedure. Creation opens the view that TWIN_Open stored, activation makes the window
// the current table window, and closing releases the view, the attachments and the quit client.
// Most events also pass through CWIN_DefNfy, and the order of the two matters where the result or
// the view is used afterwards.
int TWIN_DefNfy(void* window, int event) {
    TWinRec* t = S_TWin(window);
    switch (event) {
    case KEV_CREATE: {
        int rc = CWIN_DefNfy(window, event);
        S_AddTableWinQuitClient(window);
        if (t->tableView) {
            ElogRecord rec;
            ElogEnter(&rec, nullptr, "twin", "TWIN_FillTableData", "dkl", "filling actual data in table view");
            GtiSetActionMap(t->tableView, TableDefActionMap);
            // The view is opened here and not in TWIN_Open, so a window that is loaded but never
            // initialised does not fetch data.
            int failed = ElogCatch(&rec, [&] { return GtiOpenTableView(t->tableView, GtiGetQUORSession(t->tableView), &rec); },
                                   [] {});
            if (failed) {
                // A view that failed to open is freed rather than closed. The pointer is cleared
                // so that later events treat the window as one without a view.
                GtiFreeTableView(t->tableView);
                t->tableView = nullptr;
            }
        }
        RES_Notify(window, 10029);
        // Measures the layout at creation; KEV_RESIZE works from these numbers.
        S_KeepLBoxGeometry(t);
        return rc;
    }
    case KEV_RESIZE: {
        int rc = CWIN_DefNfy(window, event);
        // Runs after the default handling, so the grid is fitted to the window's new size.
        if (S_FirstChildIsPanelList(window)) NPANL_ResizeLBoxInSPanl(window, t->lboxMargin, t->lboxRect);
        return rc;
    }
    case KEV_FOCUS_IN:
        WIN_DefNfy(window, event);
        S_TableWinActivated(window);
        return 1;
    case KEV_ACTIVATE: {
        int rc = CWIN_DefNfy(window, event);
        S_TableWinActivated(window);
        if (t->tableView && S_IsTransaction(window)) S_ShowTranId(window);
        // Comes after S_TableWinActivated, which has made this window the source of the error box
        // unless its table is ULMO.
        if (t->tableView) EBOX_RetrieveMessages(CWIN_GetEBoxWin(window), window);
        return rc;
    }
    case KEV_MOUSE_DOWN: {
        // For ULMO the press gets plain window handling only, with no field selection and no
        // lasso.
        int rc = S_IsUlmoTable(t->tableView) ? WIN_DefNfy(window, event) : CWIN_DefNfy(window, event);
        if (!S_IsUlmoTable(t->tableView)) S_TableWinMousePress(window);
        return rc;
    }
    case KEV_DEACTIVATE:
        // Takes back the transaction id that activation put in the status bar, so it does not stay
        // there for the next window.
        if (S_IsTransaction(window)) {
            STBAR_SetMessage2(nullptr);
            STBAR_UnHighLightMsg2();
        }
        return CWIN_DefNfy(window, event);
    case KEV_CLOSING: {
        if (S_IsTransaction(window)) STBAR_SetMessage2(nullptr);
        CWIN_UnSetLastActiveWin(window);
        // Must precede the closing of the view, whose table name decides whether the window was a
        // source at all.
        if (t->tableView && !S_IsUlmoTable(t->tableView)) EBOX_SetSourceWin(window, 0);
        if (t->attachArray) ATTCH_DestroyAttchArray(static_cast<ATTCHARRAY>(t->attachArray));
        t->attachArray = nullptr;
        // After this a quit no longer reaches the window through the client, so it cannot be
        // closed a second time that way.
        wkres::DetachQuitClient(window);
        if (t->tableView) {
            WMGR_SetWaitState(window, 1);
            GtiCloseTableView(&t->tableView, nullptr);
            WMGR_SetWaitState(window, 0);
            // The null tells KEV_DESTROY that the view is already gone; the attachment array is
            // cleared for the same reason.
            t->tableView = nullptr;
        }
        return CWIN_DefNfy(window, event);
    }
    case KEV_FIELD_FOCUS: {
        int rc = CWIN_DefNfy(window, event);
        if (t->tableView) RES_Notify(window, 10051);
        return rc;
    }
    case 10059:
        // Only a notification that names the window's own root attaches the client again.
        if (RES_GetNfyData(window) == WIN_GetRoot(window)) S_AddTableWinQuitClient(window);
        return 1;
    case KEV_DESTROY:
        // Destroyed without a close (with its parent, at exit): the view and the client go too.
        wkres::DetachQuitClient(window);
        // After a normal close both pointers are null and these steps do nothing.
        if (t->tableView) GtiCloseTableView(&t->tableView, nullptr);
        t->tableView = nullptr;
        if (t->attachArray) ATTCH_DestroyAttchArray(static_cast<ATTCHARRAY>(t->attachArray));
        t->attachArray = nullptr;
        return CWIN_DefNfy(window, event);
    case 186:
        WIN_DefNfy(window, event);
        // Posted rather than sent, so the selection is handled after this event and not in the
        // middle of it.
        WIN_PostNfy(window, 10005);
        return 1;
    case 10001: {
        // Messages are fetched only for a notification without data, which is how the calls in
        // TWIN_Execute, TWIN_ExecuteAction and the refresh below send it.
        bool noData = RES_GetNfyData(window) == nullptr;
        int rc = CWIN_DefNfy(window, event);
        if (STNOTE_AreStickyNotesActive() && STNOTE_DoesStickyNoteExist(window)) STNOTE_IndicateStickyNote(window);
        if (noData) EBOX_RetrieveMessages(CWIN_GetEBoxWin(window), window);
        if (t->tableView && S_IsTransaction(window)) {
            S_ShowTranId(window);
            S_ShowAttachmentCount(window);
        }
        return rc;
    }
    case 10002: {
        auto* refresh = static_cast<ViewRefreshRec*>(RES_GetNfyData(window));
        // Views are compared by pointer, so only the window holding this very view answers.
        if (refresh && t->tableView && refresh->view == t->tableView) {
            if (void* toolbar = BHWGT_GetBFTBar()) BHWGT_SetBFuncTBarBFExistView(toolbar, t->tableView);
            WIN_Show(window);
            RES_NotifyData(window, 10001, nullptr);
            // Ends the search in S_RefreshTableViews; windows that do not hold the view leave the
            // flag alone.
            refresh->more = 0;
        }
        return 1;
    }
    default:
        return CWIN_DefNfy(window, event);
    }
}

int SCWIN_Install() {
    // TWin has to be registered first because it is the base. A result of 0 from its installer is
    // accepted when the class can be found all the same.
    if (!TWIN_Install() && !CLASS_Find("TWin")) return 0;
    // A repeated call succeeds without registering the class again.
    if (CLASS_Find("SCWin") == &g_scwinClass) return 1;
    g_scwinClass.base = &g_twinClass;
    CLASS_SetDefNfy(&g_scwinClass, SCWIN_DefNfy);
    return CLASS_Register(&g_scwinClass);
}
CLASS_Rec* SCWIN_Class() { return &g_scwinClass; }
void* SCWIN_Create() { return CLASS_NewObject(&g_scwinClass); }

// Only creation differs from TWin. The view is opened before the default handling instead of after
// it, with SCWin's own action map and the session of the logical application. As TWIN_DefNfy is
// not called for this event, no quit client is attached and no grid geometry is measured.
int SCWIN_DefNfy(void* window, int event) {
    if (event != KEV_CREATE) return TWIN_DefNfy(window, event);
    TWinRec* t = S_TWin(window);
    if (t->tableView) {
        ElogRecord rec;
        ElogEnter(&rec, nullptr, "twin", "SCWIN_FillTableData", "dkl", "filling actual data in table view of SCWIN");
        GtiSetActionMap(t->tableView, SCWinDefActionMap);
        char* app = CWIN_GetLogicalAppName(window);
        ElogCatch(&rec, [&] { return GtiOpenTableView(t->tableView, CWIN_AppGetQUORSession(window, app), &rec); }, [] {});
    }
    int rc = CWIN_DefNfy(window, event);
    if (!CWIN_GetNotifier(window)) CWIN_SetNotifier(window, NFIER_New());   // one of its own, made once
    return rc;
}
