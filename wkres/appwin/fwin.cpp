// The free-form window class: opening a free-form view by table name in a window of the table's
// resource module, the view's actions from the menu bar (the host's free-form program, clearing
// the screen), a leaf from a table window that leads to a free-form table, and the class
// procedure that keeps the error-box source and ends the view with the window.
#include <cstdio>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/shell/goto.h"
#include "dkl/datawin/nfy.h"
#include "wkres/widgets/widgets.h"
#include "utilbox/elog.h"
#include "wkres/appwin/fwin.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/appwin/twin.h"

namespace {

// Each window here owns one free-form view, kept in its FWinRec. Opening creates the view first,
// then loads the window from the table's module and hands the view over; from then on closing or
// destroying the window ends it. Menu actions pass through FWIN_Execute, which sets the action,
// has the fields stored and then clears the view or runs it. Host calls run inside ElogCatch, and
// a non-zero result leads to a report and clean-up.
CLASS_Rec g_fwinClass = {"FWin", nullptr, sizeof(FWinRec), 0, nullptr, 0, nullptr, nullptr, nullptr};

constexpr int kCloseKey = 54;        // the key that closes a free-form window ...
constexpr unsigned kCloseMods = 16;  // ... with this modifier
constexpr int kLongTextResult = 666;
constexpr int kNoProgramResult = -1;

// Gives null for a window of another class, so the callers check the class and get the record in
// one step.
FWinRec* S_FWin(void* window) { return FWIN_IsFWin(window) ? static_cast<FWinRec*>(window) : nullptr; }

bool S_IsUlmoForm(FFTIVIEW view) {
    const char* table = view ? FftiGetTableName(view) : nullptr;
    return table && STR_CompareNoCase(table, "ULMO") == 0;
}

// A null table name is refused before the lookup. "Win1" must also be of the FWin class, so a
// module whose "Win1" is another kind of window does not count.
bool S_HasFWin(void* window, const char* app, const char* table) {
    return table && CWIN_ResExists(window, app, table, "Win1", FWIN_Class()) != 0;
}

std::string S_FFWinAppName(void* window) {
    char* name = CWIN_GetLogicalAppName(window);
    return name ? name : "";
}

// The null data matters: FWIN_DefNfy fetches the error-box messages on 10001 when no data comes
// with it.
void S_RefreshFFWin(void* window) {
    RES_NotifyData(window, 10001, nullptr);
    CWIN_UpdateDynED(window, 3080);
}

// Closes the window when its root quits. A root whose quit status is 1 keeps the window open, and
// a show state of 4 skips the close, though the window's own clients have been told by then.
void S_FFWinQuitClient(NFIER_Client* client, void*) {
    void* window = client ? client->data : nullptr;
    if (!window) return;
    void* root = WIN_GetRoot(window);
    if (root && CWIN_GetQuitStatus(root) == 1) return;
    if (DynArray* own = CWIN_GetNotifier(window)) NFIER_Notify(own, nullptr);
    if (WIN_GetShowState(window) != 4) WIN_Close(window);
}

void S_AddFFWinQuitClient(void* window) {
    void* root = WIN_GetRoot(window);
    // A window without a root, or one that is its own root, passes a null notifier, so it is not
    // made a client of itself.
    wkres::AttachQuitClient(window, root && root != window ? CWIN_GetNotifier(root) : nullptr, S_FFWinQuitClient);
}

void S_FFWinActivated(void* window) {
    FWinRec* f = S_FWin(window);
    // While S_OpenFFWin is still loading the window the view is null, so an activation arriving
    // that early does nothing.
    if (!f || !f->view) return;
    CWIN_SetLastActiveWin(window);
    if (!S_IsUlmoForm(f->view)) EBOX_SetSourceWin(window, 1);
    if (void* gotoWin = CWIN_GetGotoWin(window)) RES_Notify(gotoWin, 10045);
}

// Loads "Win1" of the table's module as the view's window under the parent; null (nothing left
// behind) when it cannot be had.
void* S_OpenFFWin(FFTIVIEW view, const char* table, void* parent, const char* app, int mdiStyle) {
    void* window = CWIN_CWinLoad(parent, app, table, "Win1");
    // The window must really be an FWin before its record is written below; one of another class
    // is destroyed at once. The view is untouched here and stays with the caller.
    if (!window || !S_FWin(window)) {
        if (window) RES_Destroy(window);
        NFY_RestoreOIDefNfyProcs();
        return nullptr;
    }
    if (CWIN_ResExists(parent, app, table, "LABEL", nullptr)) {
        const char* label = CWIN_StrLoad(parent, app, table, "LABEL");
        if (label && *label) WIN_SetTitle(window, label);
    }
    // Ownership passes here: from now on closing the window ends the view, so the caller must not
    // end it separately.
    S_FWin(window)->view = view;
    RES_SetNfy(window, FWIN_DefNfy);
    // The error box and the toolbar information are shared with the parent, while the error-box
    // content is created for this window alone.
    CWIN_SetEBoxWin(window, CWIN_GetEBoxWin(parent));
    CWIN_SetTBarInfo(window, CWIN_GetTBarInfo(parent));
    CWIN_SetEBoxContent(window, EBOX_CreateContent());
    if (STR_CompareNoCase(table, "ULMO") != 0) EBOX_SetSourceWin(window, 1);
    // Without a main window the parent itself is used and no child is given. An mdiStyle of 0
    // means the parent's style.
    void* mainWin = CWIN_GetMainWin(parent);
    WMGR_SetParentWin(window, mainWin ? mainWin : parent, mainWin ? RES_GetChild(mainWin, 0) : nullptr,
                      mdiStyle ? mdiStyle : CWIN_GetMDIStyle(parent));
    NFY_RestoreOIDefNfyProcs();
    return window;
}

}  // namespace

int FWIN_Install() { return wkres::InstallAppWindowClass(g_fwinClass, "FWin", FWIN_DefNfy); }
int FWIN_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
CLASS_Rec* FWIN_Class() { return &g_fwinClass; }
void* FWIN_Create() { return CLASS_NewObject(&g_fwinClass); }
int FWIN_IsFWin(const void* window) { return wkres::IsOfClass(window, g_fwinClass) ? 1 : 0; }

FFTIVIEW FWIN_GetFFView(void* w) { return S_FWin(w) ? S_FWin(w)->view : nullptr; }
// Stores the view without ending one already held, and returns the window whether or not it is an
// FWin.
void* FWIN_SetFFView(void* w, FFTIVIEW v) {
    if (S_FWin(w)) S_FWin(w)->view = v;
    return w;
}

// Creates the view, then the window around it. Until S_OpenFFWin succeeds the view belongs to this
// method, which has to end it on failure.
void* FWIN_TranslateTableData(const char* table, void* window, const char* app, int mdiStyle) {
    if (!S_HasFWin(window, app, table)) return nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "fwin", "FWIN_Open", "dkl", "opening a window with a new free form view");
    FFTIVIEW view = nullptr;
    void* opened = nullptr;
    int rc = ElogCatch(&rec, [&] {
        WMGR_SetWaitState(window, 1);
        view = FftiCreateInstance(CWIN_AppGetQUORSession(window, app), table, &rec);
        // The 1 makes rc non-zero, so a view that could not be created takes the same clean-up
        // path as a failed host step.
        if (!view) return 1;
        opened = S_OpenFFWin(view, table, CWIN_GetMainWin(window), app, mdiStyle);
        WMGR_SetWaitState(window, 0);
        return 0;
    }, [] {});
    // Two cases meet here: a host step failed (rc not 0), or the window could not be loaded (rc 0,
    // opened null). In the second the view exists without a window and is ended directly.
    if (rc != 0 || !opened) {
        if (opened) WIN_Close(opened);   // the window ends the view it holds
        else if (view) FftiTerminateInstance(&view);
        if (rc != 0 && rec.text[0]) wkres::FailHostStep(&rec);
        // Needed when the steps above ended before their own reset, which would leave the window
        // in its wait state.
        WMGR_SetWaitState(window, 0);
        return nullptr;
    }
    return opened;
}

void* FWIN_Open(const char* table, void* window, const char* app, void*, int mdiStyle) {
    return FWIN_TranslateTableData(table, window, app, mdiStyle);
}

// Clearing the pointer makes a second call do nothing, which matters because both KEV_CLOSING and
// KEV_DESTROY come here.
void FWIN_Close(void* window) {
    FWinRec* f = S_FWin(window);
    if (f && f->view) FftiTerminateInstance(&f->view);
    if (f) f->view = nullptr;
}

namespace {

void S_ExecuteMore(void* window, FFTIVIEW view) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "fwin", "FWIN_ExecuteMore", "dkl", "executing an action against a long text window");
    // Stays 0 if FftiExecute does not come back with an answer, so neither of the alerts below
    // appears on top of the failure report.
    int answer = 0;
    int rc = ElogCatch(&rec, [&] {
        WMGR_SetWaitState(window, 1);
        answer = FftiExecute(view, &rec);
        WMGR_SetWaitState(window, 0);
        return 0;
    }, [] {});
    if (rc != 0) wkres::FailHostStep(&rec);
    if (answer == kLongTextResult) wkres::Alert(ALRTW_INFO, "Maximum length exceeded, 999 lines will be processed");
    if (answer == kNoProgramResult) wkres::Alert(ALRTW_INFO, "An error has occurred. There may not be a FFTIProg specified.");
    // Runs after success and failure alike, so that the messages reach the error box in both
    // cases.
    S_RefreshFFWin(window);
}

}  // namespace

// The order is fixed: the action code goes to the view, the fields store their text, and then the
// action runs. Without a view nothing happens.
void FWIN_Execute(void* window, int action) {
    FFTIVIEW view = FWIN_GetFFView(window);
    if (!view) return;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "fwin", "FWIN_Execute", "dkl", "executing an XKM action from the menu bar");
    int rc = ElogCatch(&rec, [&] { return FftiSetAction(view, action, &rec); }, [] {});
    if (rc != 0) wkres::FailHostStep(&rec);
    FWinRec* f = S_FWin(window);
    // Must be reset just before 10003, because fields may call FWIN_StoreRefused while that event
    // is handled; an old refusal would otherwise block this action.
    if (f) f->storeRefused = 0;
    RES_Notify(window, 10003);
    // A refused text stops the action before any refresh could overwrite it. Clearing goes on,
    // since the typed text is to disappear anyway.
    if (f && f->storeRefused && action != FWIN_ACTION_CLEAR) return;
    if (void* msg2 = STBAR_GetMsg2TEd()) RES_Notify(msg2, KEV_TEXT_CHANGED);
    if (action == FWIN_ACTION_CLEAR) {
        rc = ElogCatch(&rec, [&] { return FftisClearScreen(view, &rec); }, [] {});
        if (rc != 0) wkres::FailHostStep(&rec);
        WMGR_SetWaitState(nullptr, 1);
        S_RefreshFFWin(window);
        WMGR_SetWaitState(nullptr, 0);
    } else {
        S_ExecuteMore(window, view);
    }
    WMGR_SetWaitState(window, 1);
    S_RefreshFFWin(window);
    WMGR_SetWaitState(window, 0);
}

void FWIN_StoreRefused(void* window) {
    if (FWinRec* f = S_FWin(window)) f->storeRefused = 1;
}

// Runs the leaf at the table window's cursor. The answer decides the rest: a new view gets a
// window, a view already shown is refreshed, and anything else refreshes the table window. Returns
// the opened window or null.
void* FWIN_ExecuteLeafFromTWIN(void* tableWindow) {
    GTIVIEW view = TWIN_GetTableView(tableWindow);
    if (!view) return nullptr;
    std::string app = S_FFWinAppName(tableWindow);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "fwin", "FWIN_ExecuteLeafFromTWIN", "dkl",
              "executing leaf from a table window to a free form window");
    GTIVIEW result = nullptr;
    void* opened = nullptr;
    int rc = ElogCatch(&rec, [&] {
        WMGR_SetWaitState(tableWindow, 1);
        // GtiExecute is given the view and not the window, so the cursor position has to be copied
        // into the view first.
        GtiSetCursorPos(view, TWIN_GetCursorPos(tableWindow), &rec);
        int answer = GtiExecute(view, view, &result, &rec);
        WMGR_SetWaitState(tableWindow, 0);
        void* mainWin = CWIN_GetMainWin(tableWindow);
        if (answer == GTI_RESULT_NEW_VIEW && result) {
            if (S_HasFWin(tableWindow, app.c_str(), GtiGetTableName(result))) {
                opened = ACTN_OpenFFViewFromBuffer(mainWin, GtiGetTableName(result), app.c_str(), result, 1);
            } else {
                // No window can take over the new view, so it is closed here before the user is
                // warned.
                GtiCloseTableView(&result, nullptr);
                const char* text = RES_GetListString("msgs", "Warnings", 0);
                wkres::Alert(ALRTW_WARNING, text ? text : "The window for this table is not available.");
            }
        } else if (answer == GTI_RESULT_VIEW_SHOWN && result) {
            if (S_HasFWin(tableWindow, app.c_str(), GtiGetTableName(result)))
                opened = ACTN_OpenFFViewFromBuffer(mainWin, GtiGetTableName(result), app.c_str(), result, 0);
            // Offered to the windows in turn; an FWin handles such a record under 10002 by
            // comparing the view with its own.
            ViewRefreshRec refresh{result, 1};
            WIN_ForEach(TWIN_SendRefreshNfy, &refresh);
        } else {
            S_RefreshFFWin(tableWindow);
        }
        return 0;
    }, [] {});
    if (rc != 0) {
        // The result may be the table window's own view, which must stay open.
        if (result && result != view) GtiCloseTableView(&result, nullptr);
        if (opened) WIN_Close(opened);
        wkres::FailHostStep(&rec);
    }
    return opened;
}

int FWIN_DefNfy(void* window, int event) {
    FWinRec* f = S_FWin(window);
    if (!f) return CWIN_DefNfy(window, event);
    switch (event) {
    case KEV_CREATE: {
        int rc = CWIN_DefNfy(window, event);
        // Done after the parent class has handled the creation, and undone by DetachQuitClient on
        // closing or destruction.
        S_AddFFWinQuitClient(window);
        RES_Notify(window, 10029);
        return rc;
    }
    case KEV_MOUSE_DOWN: {
        int rc = S_IsUlmoForm(f->view) ? WIN_DefNfy(window, event) : CWIN_DefNfy(window, event);
        // A left press starts a lasso over the fields; a click (or a shifted press) clears the selection.
        if (EVT_GetButton() == 1) {
            bool shift = EVT_GetModifiers() & EVT_MOD_SHIFT;
            {
                // With shift down CMPLX_TrackRect is not called at all; otherwise a zero result
                // from it counts as a plain click.
                if (shift || !CMPLX_TrackRect(window)) CMPLX_WinSelected(window, 1);
            }
        }
        return rc;
    }
    case KEV_KEY:
        // The mask lets other modifiers be down too: a state of 17 passes (17 & 16 is 16), a state
        // of 1 does not.
        if (EVT_GetKey() == kCloseKey && (EVT_GetModifiers() & kCloseMods) == kCloseMods) {
            CWIN_SetNotifierFlag(window, 1);
            // The window's own clients are told before it closes, as in S_FFWinQuitClient. Nothing
            // uses the window after WIN_Close.
            if (DynArray* own = CWIN_GetNotifier(window)) NFIER_Notify(own, nullptr);
            WIN_Close(window);
            return 1;
        }
        return WIN_DefNfy(window, event);
    case KEV_FOCUS_IN:
        WIN_DefNfy(window, event);
        S_FFWinActivated(window);
        return 1;
    case KEV_ACTIVATE: {
        int rc = CWIN_DefNfy(window, event);
        S_FFWinActivated(window);
        return rc;
    }
    case KEV_FIELD_FOCUS: {
        int rc = CWIN_DefNfy(window, event);
        if (f->view) RES_Notify(window, 10051);
        return rc;
    }
    case KEV_CLOSING:
        CWIN_UnSetLastActiveWin(window);
        // Must come before FWIN_Close, which clears the view that the ULMO test reads.
        if (f->view && !S_IsUlmoForm(f->view)) EBOX_SetSourceWin(window, 0);
        wkres::DetachQuitClient(window);
        FWIN_Close(window);
        return CWIN_DefNfy(window, event);
    case KEV_DESTROY:
        // Destroyed without a close (with its parent, at exit): the view and the client go too.
        wkres::DetachQuitClient(window);
        FWIN_Close(window);
        return CWIN_DefNfy(window, event);
    case 186:
        WIN_DefNfy(window, event);
        WIN_PostNfy(window, 10005);
        return 1;
    case 10001: {
        int rc = CWIN_DefNfy(window, event);
        if (!RES_GetNfyData(window))
            EBOX_RetrieveMessages(CWIN_GetEBoxWin(window), window);
        return rc;
    }
    case 10002: {
        auto* refresh = static_cast<ViewRefreshRec*>(RES_GetNfyData(window));
        // The two view types differ, so identity is tested on the bare addresses. Setting more to
        // 0 tells the sender that a window has taken the refresh.
        if (refresh && f->view && static_cast<void*>(refresh->view) == static_cast<void*>(f->view)) {
            WIN_Show(window);
            RES_NotifyData(window, 10001, nullptr);
            refresh->more = 0;
        }
        return 1;
    }
    default:
        return CWIN_DefNfy(window, event);
    }
}
