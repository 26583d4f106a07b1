// The application window class CWin: registration, the class procedure CWIN_DefNfy that routes
// the kit's window events and the suite's codes 10000 to 10058, notifiers and the quit broadcast.
#include <cstddef>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"

namespace {

// Gives application windows their common behaviour on top of the kit's window class. CWIN_Install
// registers the class, and from then on CWIN_DefNfy receives the window's events, handles its own
// cases and hands the rest to the base procedures. Creation sets up two notifiers that closing or
// destruction gives back. A close request first asks the quit clients through CWIN_BroadcastToAll
// and goes on only while quitStatus is 0. The desktop record, reached through DesktopOf, holds
// what windows share, such as the focus field and the script modes.
const CLASS_Attr kCWinAttrs[] = {
    {"HomeFieldName", CLASS_ATTR_STRING, offsetof(CWinRec, homeFieldName)},
};

// The base stays null until CWIN_Install fills it in; the 1 after the attribute table is its entry
// count and must follow any addition.
CLASS_Rec g_cwinClass = {"CWin", nullptr, sizeof(CWinRec), 0, kCWinAttrs, 1, nullptr, nullptr, nullptr};
bool g_installed = false;

int S_ClipboardMsgHook(unsigned message, uintptr_t, intptr_t) { return message >= 768 && message <= 770 ? 1 : 0; }

// Runs the window's attached script for the event; true when the event ends there (the script
// ran under script mode "SCRIPTONLY").
bool S_ScriptHook(void* window, int event) {
    DesktopRec* d = wkres::DesktopOf(window);
    bool ran = RES_RunScript(window, event) != 0;
    if (!d) return false;
    // If no script ran, the global mode decides. If one ran, its local mode decides and is reset
    // to 0: local 1 ends the event once, while local 0 lets it go on even when the global mode is
    // 1.
    int mode = d->globalScriptMode;
    if (ran) {
        mode = d->localScriptMode;
        if (mode != 0) d->localScriptMode = 0;
    }
    return mode == 1;
}

// The desktop stores a handle and not a pointer, so the field is looked up again at each use.
void* S_FocusField(const DesktopRec* d) { return d ? RES_FromObjHandle(d->focusField) : nullptr; }

void S_ClearFocusFieldIn(void* window) {
    DesktopRec* d = wkres::DesktopOf(window);
    void* field = S_FocusField(d);
    if (!field || !CWIN_IsCWin(d->mainWin)) return;
    if (VOBJ_GetWindow(field) == window || field == window) d->focusField = 0;
}

// A table, document or free-form window (or derived).
bool S_IsDataWindow(const void* window) {
    for (const char* name : {"TWin", "DWin", "FWin"})
        if (CLASS_Rec* cls = CLASS_Find(name); cls && CLASS_IsSubclass(RES_GetClass(window), cls)) return true;
    return false;
}

// Group A codes also go to the data notifier's clients and the child windows; group B codes stop
// at NPANL_DefNfy. A code in neither, such as 10046, goes to WIN_DefNfy.
bool S_IsGroupA(int code) {
    return code == 10000 || code == 10001 || code == 10038 || (code >= 10050 && code <= 10056);
}

bool S_IsGroupB(int code) {
    return code == 10003 || (code >= 10006 && code <= 10018) || code == 10029 || code == 10035 || code == 10058;
}

// The windows of the main window's panel after a window closed: a minimised navigator comes back
// when it is the only window left besides the error box.
void S_RestoreNavigator(void* window) {
    void* mainWin = CWIN_GetMainWin(window);
    if (!mainWin) return;
    {
        DynArray* open = NMBAR_BuildOWArray(mainWin);
        void* navigator = HLNAV_GetMainNavigatorWin();
        int count = ARR_Count(open);
        int others = 0;
        for (int i = count - 1; i >= 0; --i) {
            void* w = ARR_Get(open, i);
            if (w != CWIN_GetEBoxWin(mainWin) && w != navigator) ++others;
        }
        // With the error box, the navigator and one more window open, count is 3 and others is 1,
        // so a minimised navigator is restored. A second such window makes others 2 and leaves it
        // alone.
        if (count >= 3 && others == 1 && navigator && WIN_IsMinimized(navigator)) {
            WIN_Restore(navigator);
            WIN_Raise(navigator);
        }
        ARR_Dispose(open);
    }
}

int S_OnCreate(void* window) {
    CWinRec* w = wkres::AsCWin(window);
    MSW_SetHook(S_ClipboardMsgHook);
    if (S_ScriptHook(window, KEV_CREATE)) return 1;
    w->notifier = NFIER_New();
    w->dataNotifier = NFIER_New();
    w->quitStatus = 2;
    w->notifierFlag = 0;
    // Swapped for the whole menu class, so that menus made during the base creation use
    // NMBAR_MenuDefNfy. It must be put back on both paths, or menus elsewhere would keep it.
    CLASS_SetDefNfy(MENU_Class(), NMBAR_MenuDefNfy);
    try {
        WIN_DefNfy(window, KEV_CREATE);
    } catch (...) {
        CLASS_SetDefNfy(MENU_Class(), MENU_DefNfy);
        throw;
    }
    CLASS_SetDefNfy(MENU_Class(), MENU_DefNfy);
    w->tbarButActionProc = NMBAR_MItemSelected;
    DesktopRec* d = wkres::DesktopOf(window);
    if (void* menuBar = WIN_GetMenuBar(window); menuBar && d && d->connectMenu)
        CNCTM_AttachConnectMenu(d->connectMenu, menuBar, -80);
    return 1;
}

int S_OnClosing(void* window) {
    CWinRec* w = wkres::AsCWin(window);
    DesktopRec* d = wkres::DesktopOf(window);
    if (void* mainWin = CWIN_GetMainWin(window)) RES_NotifyData(mainWin, 10046, nullptr);
    if (RES_GetClass(window) == CWIN_Class())
        CHELP_TerminateHelpWinWgt(window);
    NFIER_Dispose(w->notifier);
    NFIER_Dispose(w->dataNotifier);
    // Cleared because KEV_DESTROY disposes of the same fields and must not get the released arrays
    // again.
    w->notifier = w->dataNotifier = nullptr;
    if (d && d->dynEd) DYNED_UpdateWgtList(d->dynEd, window);
    if (w->eboxContent) {
        void* content = w->eboxContent;
        // Cleared first, so nothing reached from the destruction can find the content and destroy
        // it twice.
        w->eboxContent = nullptr;
        EBOX_DestroyContent(content);
    }
    if (w->bfuncInfo && w->bfuncInstanceInfo) {
        // This record lives on the stack, so the receiver may use it only during the call; the two
        // fields are cleared after it is sent.
        void* record[3] = {window, w->bfuncInfo, w->bfuncInstanceInfo};
        {
            if (void* c = HLNAV_GetActObjDetailContainer(HLNAV_GetMainNavigatorWin(), 1))
                RES_NotifyData(c, 10042, record);
        }
        w->bfuncInfo = w->bfuncInstanceInfo = nullptr;
    }
    WIN_DefNfy(window, KEV_CLOSING);
    if (void* menuBar = WIN_GetMenuBar(window); menuBar && d && d->connectMenu)
        CNCTM_DetachConnectMenu(menuBar, -80);
    S_RestoreNavigator(window);
    return 1;
}

int S_OnSuiteCode(void* window, int code) {
    if (S_IsGroupA(code)) {
        CWinRec* w = wkres::AsCWin(window);
        void* data = RES_GetNfyData(window);
        NPANL_DefNfy(window, code);
        CWIN_NFIER_Broadcast(w->dataNotifier, reinterpret_cast<void*>(static_cast<intptr_t>(code)));
        if (data)
            CWIN_PartialPropToChildWins(window, code, data);
        else
            CWIN_PropagateToAllChildWins(window, code, nullptr);
        return 1;
    }
    if (S_IsGroupB(code)) {
        NPANL_DefNfy(window, code);
        return 1;
    }
    return WIN_DefNfy(window, code);
}

}  // namespace

namespace wkres {

// Returns null for a null window, a foreign class or before installation, so callers must test the
// result. The cast relies on a CWin object being a CWinRec.
CWinRec* AsCWin(const void* window) {
    if (!window || !g_installed) return nullptr;
    CLASS_Rec* cls = RES_GetClass(window);
    return cls && CLASS_IsSubclass(cls, &g_cwinClass) ? static_cast<CWinRec*>(const_cast<void*>(window)) : nullptr;
}

DesktopRec* DesktopOf(const void* window) {
    CWinRec* w = AsCWin(window);
    return w ? w->desktop : nullptr;
}

}  // namespace wkres

int CWIN_Install() {
    if (g_installed) return 1;
    g_cwinClass.base = WIN_Class();
    CLASS_SetDefNfy(&g_cwinClass, CWIN_DefNfy);
    int ok = CLASS_Register(&g_cwinClass);
    // Also true when registering reports 0 but the name already leads to this record; the return
    // value stays 0 in that case.
    g_installed = ok != 0 || CLASS_Find("CWin") == &g_cwinClass;
    return ok;
}

CLASS_Rec* CWIN_Class() { return &g_cwinClass; }
void* CWIN_Create() { return CLASS_NewObject(CWIN_Class()); }
int CWIN_IsCWin(const void* window) { return wkres::AsCWin(window) ? 1 : 0; }

namespace {
// The object is the window or lies inside it.
bool S_IsInside(const void* object, const void* window) {
    for (const void* o = object; o; o = RES_GetParent(o))
        if (o == window) return true;
    return false;
}
}  // namespace

int CWIN_DefNfy(void* window, int event) {
    CWinRec* w = wkres::AsCWin(window);
    if (!w) return WIN_DefNfy(window, event);
    DesktopRec* d = wkres::DesktopOf(window);
    switch (event) {
        case KEV_CREATE: return S_OnCreate(window);
        case KEV_DESTROY:
            // The desktop's focus field must not outlive the window that holds it.
            if (void* field = S_FocusField(d); field && S_IsInside(field, window)) d->focusField = 0;
            // A window destroyed without closing still gives its notifiers back.
            NFIER_Dispose(w->notifier);
            NFIER_Dispose(w->dataNotifier);
            w->notifier = w->dataNotifier = nullptr;
            if (w->eboxContent) {   // and its error-box content
                void* content = w->eboxContent;
                w->eboxContent = nullptr;
                EBOX_DestroyContent(content);
            }
            return WIN_DefNfy(window, event);
        case KEV_MOUSE_DOWN:
            if (d && window != d->mainWin) EBOX_SetSourceWin(window, 1);
            return WIN_DefNfy(window, event);
        case KEV_AUTO_TAB:
            if (RES_GetNfyData(window) && d && d->mainWin && CWIN_IsAutoTabInProgress(d->mainWin)) {
                CWIN_AutoTab(window);
                return 1;
            }
            return WIN_DefNfy(window, event);
        case KEV_ACTIVATE:
            WMGR_SetFocusField(window);
            if (d && d->mainWin) RES_NotifyData(d->mainWin, 10046, window);
            return WIN_DefNfy(window, event);
        case KEV_DEACTIVATE:
            if (w->bfuncInfo && w->bfuncInstanceInfo)
                {
                    if (void* bar = BHWGT_GetBFTBar()) RES_Notify(bar, KEV_REDRAW);
                }
            return WIN_DefNfy(window, event);
        case 139:
        case 186:
            if (S_ScriptHook(window, event)) return 1;
            return WIN_DefNfy(window, event);
        case KEV_CLOSING: return S_OnClosing(window);
        case KEV_CHOICE_MADE:
            WIN_DefNfy(window, event);
            EBOX_SetSourceWin(window, 0);
            S_ClearFocusFieldIn(window);
            return 1;
        case wkres::kChildActivated:
            WIN_DefNfy(window, event);
            // The last active window itself becomes the focus field, and only a data window also
            // becomes the error box's source.
            if (void* last = d ? RES_FromObjHandle(d->lastActiveWin) : nullptr) {
                d->focusField = RES_GetObjHandle(last);
                if (S_IsDataWindow(last)) EBOX_SetSourceWin(last, 1);
            }
            return 1;
        case KEV_MAIN_EXIT:
            if (S_ScriptHook(window, event)) return 1;
            WIN_DefNfy(window, event);
            S_ClearFocusFieldIn(window);
            return 1;
        case KEV_MENU_CHOICE: {
            auto* choice = static_cast<MENU_Choice*>(RES_GetNfyData(window));
            if (choice) NMBAR_MItemSelected(window, choice->id, reinterpret_cast<void*>(choice->data));
            return WIN_DefNfy(window, event);
        }
        case KEV_CONTROL_MENU:
            if (MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE) {
                CWIN_BroadcastToAll(window);
                // A client that sets quitStatus during the broadcast stops the close here, and the
                // event counts as handled.
                if (w->quitStatus == 0) return WIN_DefNfy(window, event);
                return 1;
            }
            return WIN_DefNfy(window, event);
        case KEV_WINDOW_COMMAND:
            if (reinterpret_cast<intptr_t>(RES_GetNfyData(window)) == WIN_CLOSE_COMMAND) {
                CWIN_BroadcastToAll(window);
                if (w->quitStatus == 0) WIN_Close(window);
                return 1;
            }
            return WIN_DefNfy(window, event);
        default:
            if (event >= 10000 && event <= 10058) return S_OnSuiteCode(window, event);
            return WIN_DefNfy(window, event);
    }
}

int CWIN_PropagateToAllChildWins(void* window, int code, void* data) {
    int n = WIN_GetChildCount(window);
    for (int i = 1; i <= n; ++i)
        if (void* child = WIN_GetChild(window, i)) RES_NotifyData(child, code, data);
    return n;
}

void CWIN_PartialPropToChildWins(void* window, int code, void* data) {
    auto* words = static_cast<intptr_t*>(data);
    int n = WIN_GetChildCount(window);
    // Word 1 of the record is read again before each child, so a child ends the round by setting
    // it to 0: if child 2 of 5 does so, children 3 to 5 hear nothing. Null data notifies nobody.
    for (int i = 1; i <= n && words && words[1] != 0; ++i)
        if (void* child = WIN_GetChild(window, i)) RES_NotifyData(child, code, data);
}

void CWIN_NFIER_Broadcast(DynArray* notifier, void* data) {
    // Runs from the end so that a client removing itself does not shift the ones still to be
    // called.
    for (int i = ARR_Count(notifier) - 1; i >= 0; --i) {
        auto* client = static_cast<NFIER_Client*>(ARR_Get(notifier, i));
        if (client && client->proc) client->proc(client, data);
    }
}

void CWIN_BroadcastToAll(void* window) {
    CWinRec* w = wkres::AsCWin(window);
    // A set flag means a round is running or has ended with consent, so the clients are not asked
    // again.
    if (!w || w->notifierFlag) return;
    // Starts as consent; a client objects by setting another value. Then the flag is cleared and
    // the next close request asks again.
    w->quitStatus = 0;
    w->notifierFlag = 1;
    CWIN_NFIER_Broadcast(w->notifier, nullptr);
    if (w->quitStatus != 0) w->notifierFlag = 0;
}

int CWIN_RefreshNotifier(void* window) {
    CWinRec* w = wkres::AsCWin(window);
    if (!w) return 1;
    // Without clients the answer is 1. Otherwise only status 1 rebuilds the notifier: status 0
    // with three clients returns 0, status 1 replaces the list, sets 2 and returns 2.
    if (w->quitStatus != 1 || ARR_Count(w->notifier) == 0) return ARR_Count(w->notifier) == 0 ? 1 : w->quitStatus;
    NFIER_Dispose(w->notifier);
    w->notifier = NFIER_New();
    w->quitStatus = 2;
    if (void* mainWin = CWIN_GetMainWin(window)) CWIN_PropagateToAllChildWins(mainWin, 10059, window);
    return 2;
}

// The record of a desktop next-field request is {key description, direction}: the key goes to the
// window's key list (next) or single key (previous) while the focus moves, so the move sees it.
void CWIN_AutoTab(void* window) {
    auto* data = static_cast<intptr_t*>(RES_GetNfyData(window));
    if (!data || (data[1] != 0 && data[1] != 1)) return;
    void* value = reinterpret_cast<void*>(data[0]);
    bool backwards = data[1] == 1;
    void* old = backwards ? VOBJ_GetKey(window) : VOBJ_GetKeyList(window);
    if (backwards) VOBJ_SetKey(window, value); else VOBJ_SetKeyList(window, value);
    VOBJ_FocusNext(window, backwards ? 1 : 0);
    // The window's own key goes back once the focus has moved, since the request's value is only
    // lent for the move.
    if (backwards) VOBJ_SetKey(window, old); else VOBJ_SetKeyList(window, old);
}

int CWIN_GetGlobalScriptMode() {
    DesktopRec* d = wkres::DesktopOf(WMGR_GetMainWin());
    return d ? d->globalScriptMode : 0;
}

void CWIN_SetGlobalScriptMode(int mode) {
    if (DesktopRec* d = wkres::DesktopOf(WMGR_GetMainWin())) d->globalScriptMode = static_cast<int8_t>(mode);
}

int CWIN_GetLocalScriptMode() {
    DesktopRec* d = wkres::DesktopOf(WMGR_GetMainWin());
    return d ? d->localScriptMode : 0;
}

// Lasts for one script run, because S_ScriptHook resets it to 0 after reading it.
void CWIN_SetLocalScriptMode(int mode) {
    if (DesktopRec* d = wkres::DesktopOf(WMGR_GetMainWin())) d->localScriptMode = static_cast<int8_t>(mode);
}

void CWIN_ResetLocalScriptMode() { CWIN_SetLocalScriptMode(0); }

void CWIN_UpdateDynED(void* window, unsigned events) {
    DesktopRec* d = wkres::DesktopOf(window);
    if (!d || !d->dynEd) return;
    if (DYNED_CheckForEvents(d->dynEd, events) == 1 || DYNED_IsDisablePending(d->dynEd)) DYNED_EnableDisable(d->dynEd);
}

void CWIN_SetFocusField(void* field, void* mainWin) {
    DesktopRec* d = wkres::DesktopOf(mainWin);
    if (!d || !field) return;
    void* fieldWin = CLASS_IsSubclass(RES_GetClass(field), WIN_Class()) ? field : VOBJ_GetWindow(field);
    if (!CWIN_IsCWin(fieldWin)) return;
    void* previous = S_FocusField(d);
    void* previousWin = previous ? VOBJ_GetWindow(previous) : nullptr;
    // Stored before the update, so the dynamic enabling sees the new field; moves within one
    // window skip the update.
    d->focusField = RES_GetObjHandle(field);
    if (fieldWin != previousWin) CWIN_UpdateDynED(mainWin, 0xFFFFFFFFu);
}

// Call it while the object's parent links still stand, since the check climbs from the field up to
// the object.
void CWIN_ForgetFocusFieldIn(void* object, void* mainWin) {
    DesktopRec* d = wkres::DesktopOf(mainWin);
    if (void* field = S_FocusField(d); field && S_IsInside(field, object)) d->focusField = 0;
}

void* CWIN_GetFocusField(void* mainWin) {
    DesktopRec* d = wkres::DesktopOf(mainWin);
    return S_FocusField(d);
}

const char* CWIN_GetBFuncLabel(void* window) {
    CWinRec* w = wkres::AsCWin(window);
    return w ? BHWGT_GetBFuncLabelStrFromInfo(w->bfuncInfo, w->bfuncInstanceInfo) : nullptr;
}

int CWIN_IsInvalidCaptureMenuId(int menuId) {
    // Only the low 16 bits are compared with the range, so 65456 counts as -80 and gives 1; 3000
    // is compared in full, so 68536 gives 0.
    int16_t id = static_cast<int16_t>(menuId);
    return menuId == 3000 || (id >= -80 && id <= -65) ? 1 : 0;
}

void CWIN_SetHomeFieldName(void* window, const char* name) {
    CWinRec* w = wkres::AsCWin(window);
    if (!w) return;
    if (!name) {
        PTR_Dispose(w->homeFieldName);
        w->homeFieldName = nullptr;
        return;
    }
    // The buffer is reused when it holds at least 256 bytes; longer names are cut to 255
    // characters.
    if (!w->homeFieldName || PTR_GetSize(w->homeFieldName) < 256) {
        PTR_Dispose(w->homeFieldName);
        w->homeFieldName = static_cast<char*>(PTR_New(256));
    }
    std::snprintf(w->homeFieldName, 256, "%s", name);
}

// The text belongs to the window; CWIN_SetHomeFieldName may overwrite or free it, so do not keep
// the pointer.
char* CWIN_GetHomeFieldName(void* window) {
    CWinRec* w = wkres::AsCWin(window);
    return w ? w->homeFieldName : nullptr;
}

namespace wkres {

// A window has at most one quit client, so a repeated call changes nothing; DetachQuitClient
// depends on the client stored here.
void AttachQuitClient(void* window, DynArray* rootNotifier, NFIER_Proc proc) {
    if (!rootNotifier || CWIN_GetQuitNfierClient(window)) return;
    NFIER_Client* client = NFIER_AddClient(rootNotifier, proc);
    NFIER_SetClientData(client, window);
    CWIN_SetQuitNfierClient(window, client);
}

void DetachQuitClient(void* window) {
    auto* client = static_cast<NFIER_Client*>(CWIN_GetQuitNfierClient(window));
    if (!client) return;
    void* root = WIN_GetRoot(window);
    // The root or its notifier may already be gone; the stored client is forgotten either way.
    if (DynArray* notifier = root ? CWIN_GetNotifier(root) : nullptr) NFIER_RemoveClient(notifier, client);
    CWIN_SetQuitNfierClient(window, nullptr);
}

int InstallAppWindowClass(CLASS_Rec& cls, const char* name, NfyProc defNfy) {
    // CWIN_Install can return 0 although the class exists, so the name is looked up before giving
    // up.
    if (!CWIN_Install() && !CLASS_Find("CWin")) return 0;
    if (CLASS_Find(name) == &cls) return 1;
    cls.base = CWIN_Class();
    CLASS_SetDefNfy(&cls, defNfy);
    return CLASS_Register(&cls);
}

bool IsOfClass(const void* object, const CLASS_Rec& cls) {
    CLASS_Rec* own = object ? RES_GetClass(object) : nullptr;
    // A null base shows that InstallAppWindowClass has not set the class up yet, so nothing can be
    // of it.
    return own && cls.base && CLASS_IsSubclass(own, &cls);
}

}  // namespace wkres
