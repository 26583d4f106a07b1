// Find Code: a table (or free-form) window over a field's choose-code table, positioned by a key
// built from the calling window, with a copy of the desktop's Find Code toolbar whose buttons
// choose the current row's value, page or close. The chosen value goes back to the calling
// widget (event 10034). Find Code windows close with the window that called them. The windows of
// a complex Find Code (lkup_complex.cpp) share this window procedure, toolbar and closing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/lkup.h"
#include "dkl/datawin/lkup_find_internal.h"
#include "wkres/widgets/widgets.h"
#include "platform/kit/kittbar.h"
#include "utilbox/elog.h"
#include "wkres/appwin/fwin.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace lkup_find {
namespace {
// Also the mark by which LKUP_IsWinFindCode knows these windows, so a title set without it would
// let a Find Code start from a Find Code window.
constexpr const char* kTitlePrefix = "Find Code on ";
}  // namespace
}  // namespace lkup_find

namespace lkup_find {

// The state hangs on the main window. It is null before LKUP_CreateFindCodeTBar and after
// LKUP_DestroyFindCodeTBar, so callers test the result.
FindCodeInfo* Info() { return static_cast<FindCodeInfo*>(CWIN_GetFindCodeInfo(WMGR_GetMainWin())); }
// The cast is unchecked, so ask this for windows whose client is a context or null.
// S_PrepareWindow sets the client, and closing sets it back to null before the context is deleted.
FindCodeCtx* Ctx(void* window) { return window ? static_cast<FindCodeCtx*>(RES_GetClient(window)) : nullptr; }

void Status(const char* text, bool highlight) {
    if (highlight)
        STBAR_HighLightMsg();
    else
        STBAR_UnHighLightMsg();
    STBAR_SetMessage1(text);
}

// Does nothing for a window that is not listed, so closing and error recovery may both call it.
// The order of the list is not kept: removing A from A, B, C leaves C, B.
void Forget(void* window) {
    FindCodeInfo* info = Info();
    if (!info) return;
    auto& w = info->windows;
    auto it = std::find(w.begin(), w.end(), window);
    if (it != w.end()) {   // the last one takes the removed one's place
        *it = w.back();
        w.pop_back();
    }
    // Cleared even when the window was not in the list, so the toolbar never acts on a window that
    // is being closed.
    if (info->current == window) info->current = nullptr;
}

// The views of a complex Find Code share one context, so what belongs to a single window, its
// notifier client and toolbar, is looked up here by window.
ComplexViewEntry* FindViewEntry(void* window) {
    FindCodeCtx* ctx = Ctx(window);
    if (!ctx || !ctx->complex || !ctx->complexInfo) return nullptr;
    for (ComplexViewEntry* e : ctx->complexInfo->views)
        if (e->window == window) return e;
    return nullptr;
}

}  // namespace lkup_find

namespace lkup_find {
namespace {

// Called through the caller's notifier, where LinkToCaller registered it. The client data is the
// Find Code window to close, not the caller.
void S_CallerClosed(NFIER_Client* client, void*) {
    if (!client) {
        Status("Unknown error terminating Find Code window", true);
        return;
    }
    void* window = client->data;
    if (!window || WIN_GetShowState(window) == 4) return;
    // A window in show state 3 is closed even if it is not visible; one in state 4 was already
    // passed over above.
    if (WIN_IsVisible(window) || WIN_GetShowState(window) == 3) WIN_Close(window);
}

// The notifier client of a Find Code window: the context's, or its view entry's when complex.
NFIER_Client** S_ClientSlot(void* window, FindCodeCtx* ctx) {
    if (!ctx->complex) return &ctx->client;
    ComplexViewEntry* entry = FindViewEntry(window);
    return entry ? &entry->client : nullptr;
}


// Needs the context still attached to the window, so callers run it before RES_SetClient(window,
// nullptr). The slot is nulled after removal, which makes a second call return early instead of
// removing the same client twice.
void S_UnlinkFromCaller(void* window) {
    FindCodeCtx* ctx = Ctx(window);
    if (!ctx) {
        Status("Unknown Find Code window error", true);
        return;
    }
    NFIER_Client** client = S_ClientSlot(window, ctx);
    if (!client || !*client || WIN_GetShowState(ctx->caller) == 4) return;
    DynArray* notifier = CWIN_GetNotifier(ctx->caller);
    if (!notifier) {
        Status("Unknown Find Code window error", true);
        return;
    }
    NFIER_RemoveClient(notifier, *client);
    *client = nullptr;
}

}  // namespace
}  // namespace lkup_find

namespace lkup_find {

// The window must already have its context, and a complex view must already be listed in
// complexInfo->views, because the slot that receives the client lives there. The store below
// relies on ERR_FailSilent not returning.
void LinkToCaller(void* window) {
    FindCodeCtx* ctx = Ctx(window);
    DynArray* notifier = ctx ? CWIN_GetNotifier(ctx->caller) : nullptr;
    NFIER_Client** slot = notifier ? S_ClientSlot(window, ctx) : nullptr;
    if (!slot) ERR_FailSilent();
    *slot = NFIER_AddClient(notifier, S_CallerClosed);
    // Without this data S_CallerClosed would find no window and leave the Find Code window open.
    NFIER_SetClientData(*slot, window);
}

// Closes a Find Code window; for a complex one every view closes, the given window last.
void CloseFindCodeWins(void* window) {
    FindCodeCtx* ctx = window ? Ctx(window) : nullptr;
    if (!ctx || (ctx->complex && !ctx->complexInfo)) {
        Status("Could not close Find Code windows", true);
        return;
    }
    if (ctx->complex) {
        // The windows are copied out first because closing a view removes its entry from the list
        // that would otherwise be walked. The copy is then taken from the newest view to the
        // oldest.
        std::vector<void*> others;
        for (ComplexViewEntry* e : ctx->complexInfo->views) others.push_back(e ? e->window : nullptr);
        for (auto it = others.rbegin(); it != others.rend() && *it; ++it)
            if (*it != window && WIN_GetShowState(*it) != 4) WIN_Close(*it);
    }
    // The context may be gone once the last view closes, so from here on nothing but the window
    // pointer is used.
    if (WIN_GetShowState(window) != 4) WIN_Close(window);
}

}  // namespace lkup_find

namespace lkup_find {
namespace {

auto S_CloseFindCodeWins = CloseFindCodeWins;
auto S_LinkToCaller = LinkToCaller;

// The query positioning the window: the choose-code key built from the calling window.
std::string S_Query(FindCodeCtx* ctx) {
    void* lookup = ctx->lookup;
    // The key comes from the lookup's key-building field specs, read against the calling window.
    // When no key can be built the query goes out without one.
    auto key = LKUP_BuildKey(ctx->caller, LKUPR_GetNumChsCodeKyBldFldSps(lookup),
                             [&](int i) { return LKUPR_GetNthChsCodeKyBldFldSp(lookup, i); });
    // A longer query is cut at 275 characters. The fixed text and the space after it take 14,
    // which leaves 261 for the key.
    char query[276];
    if (!key)
        std::snprintf(query, sizeof query, "%s", "%s %s %s%s %s");
    else
        std::snprintf(query, sizeof query, "%s %s", "%s %s %s%s %s", key->c_str());
    return query;
}

// The context is attached as the last step, so Ctx(window) is null while the window is initialized
// and notified. Code that needs the context, such as LinkToCaller, must run after this.
void* S_PrepareWindow(void* window, FindCodeCtx* ctx) {
    if (WIN_GetToolBar(window)) WIN_SetToolBar(window, nullptr);
    WMGR_SetWaitState(window, 1);
    VOBJ_Rect rect;
    VOBJ_GetRect(window, &rect);
    // Makes room for the Find Code toolbar at the bottom, which takes 26 plus 1 for the border, 27
    // of the 32 added. A window 200 high becomes 232.
    rect.bottom += 32;
    VOBJ_SetRect(window, &rect);
    CWIN_SetRegisterWithNfier(window, 0);
    WIN_Init(window);
    RES_Notify(window, 10001);
    WMGR_SetWaitState(window, 0);
    RES_SetClient(window, ctx);
    return window;
}

// A null result has already been reported in the status bar. On success the window has its context
// but is neither linked to the caller nor shown by this function.
void* S_OpenFindCodeTableWin(FindCodeCtx* ctx, const char* table) {
    if (!ctx || !table) {
        Status("Could not load Find Code window", false);
        return nullptr;
    }
    std::string query = S_Query(ctx);
    void* window = TWIN_OpenFromFile(table, ctx->caller, CWIN_GetLogicalAppName(ctx->caller), query.c_str(), 2);
    if (!window) {
        Status("Subsystem(s) not available for select code", true);
        return nullptr;
    }
    // The same request that KIND_PAGE_A makes on a table window, set before S_PrepareWindow
    // initializes and notifies the window.
    GtiSetActionRequest(TWIN_GetTableView(window), 1004);
    return S_PrepareWindow(window, ctx);
}

// Unlike the table window this one is opened without a query. Action 4864 is set on the view first
// and executed once the window is prepared and has its context.
void* S_OpenFindCodeFFWin(FindCodeCtx* ctx, const char* table) {
    if (!ctx || !table) {
        Status("Could not load Find Code window", false);
        return nullptr;
    }
    void* window = FWIN_Open(table, ctx->caller, CWIN_GetLogicalAppName(ctx->caller), nullptr, 2);
    if (!window) {
        Status("Subsystem(s) not available for select code", true);
        return nullptr;
    }
    if (FFTIVIEW view = FWIN_GetFFView(window)) FftiSetAction(view, 4864, nullptr);
    S_PrepareWindow(window, ctx);
    FWIN_Execute(window, 4864);
    return window;
}

void S_AttachFindCodeTBar(void* window, void* toolbar);
int S_FindCodeTBarNfy(void* toolbar, int event);

// Runs a paging action on the window under an error record.
void S_ExecuteAction(void* window, int action, int kind) {
    // Kind 0 is a table window, whose action is a request on its table view followed by
    // TWIN_Execute. Other kinds pass the action straight to FWIN_Execute.
    if (!window) {
        Status("Could not execute Find Code action", false);
        return;
    }
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "lkup", "S_ExecuteAction", "dkl", "executing an action on the choose code window");
    // The handler just records the failure; the alert is shown after ElogCatch has finished.
    bool failed = false;
    ElogCatch(&rec, [&] {
        if (kind == 0) {
            GtiSetActionRequest(TWIN_GetTableView(window), action);
            RES_Notify(window, 10003);
            TWIN_Execute(window);
        } else {
            FWIN_Execute(window, action & 0xFFFF);
        }
        return 0;
    }, [&] { failed = true; });
    if (failed) {
        // The failed action may have left the wait state on, so it is reset before the alert.
        // ERR_FailSilent then leaves for the handler in S_FindCodeTBarNfy, which reports the
        // toolbar error.
        WMGR_SetWaitState(window, 0);
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(rec.text);
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        ERR_FailSilent();
    }
}

void S_TBarButtonPressed(void* toolbar, int event) {
    FindCodeInfo* info = Info();
    if (!info) {
        Status("Find code toolbar error", false);
        return;
    }
    // No button is current, so there is nothing to carry out.
    if (TBAR_GetCurIndex(toolbar) < 0) return;
    TBAR_DefNfy(toolbar, event);
    TBAR_ButInfo but {};
    TBAR_GetButInfo(toolbar, &but);
    void* current = info->current;
    switch (but.kind) {
        case KIND_CHOOSE:
        case KIND_PAGE_A:
        case KIND_PAGE_B:
            if (!current) {
                Status("There is no Find Code window in focus", false);
                return;
            }
            if (but.kind == KIND_CHOOSE) {
                // The value must be sent before closing, because closing frees the context from
                // which LKUP_ChooseValue reads the lookup, the caller and the widget.
                LKUP_ChooseValue(current);
                S_CloseFindCodeWins(current);
            } else if (info->kind == 1) {
                // Free-form windows page with 4864 and 4865, table windows with 1004 and 1005; the
                // last argument tells S_ExecuteAction which way to run them.
                S_ExecuteAction(current, but.kind == KIND_PAGE_A ? 4864 : 4865, 1);
            } else {
                S_ExecuteAction(current, but.kind == KIND_PAGE_A ? 1004 : 1005, 0);
            }
            return;
        case KIND_CLOSE:
            if (!current)
                Status("Could not close Find Code windows", false);
            else
                S_CloseFindCodeWins(current);
            return;
        case KIND_INERT: return;
        case KIND_MODULE:
        case KIND_SCROLL_LEFT:
        case KIND_SCROLL_RIGHT:
            // Free-form windows have no module buttons, so these kinds leave the switch and are
            // reported as invalid.
            if (info->kind == 1) break;
            if (but.kind == KIND_MODULE) {
                // The name is copied before LKUP_ChangeView runs, so it does not depend on the
                // button's data if the module buttons are rebuilt meanwhile. A button without data
                // gives an empty name.
                std::string module = TBAR_GetButData(toolbar) ? static_cast<const char*>(TBAR_GetButData(toolbar)) : "";
                void* window = VOBJ_GetWindow(toolbar);
                WMGR_SetWaitState(window, 1);
                LKUP_ChangeView(module.c_str());
                WMGR_SetWaitState(window, 0);
            } else if (current) {
                ScrollModules(current, but.kind);
            }
            return;
        default: break;
    }
    Status("Invalid find code toolbar button", false);
}

// The outermost guard for the toolbar: error jumps raised by a button's action are caught here,
// reported in the status bar and answered with 1, as handled.
int S_FindCodeTBarNfy(void* toolbar, int event) {
    TryFrame frame("FindCode");
    try {
        if (!Info()) ERR_FailSilent();
        switch (event) {
            case 221: S_TBarButtonPressed(toolbar, event); return 1;
            case 224: {
                void* current = Info()->current;
                FindCodeCtx* ctx = Ctx(current);
                if (!current) {
                    Status("Find code toolbar error", false);
                    return 1;
                }
                if (!ctx || TBAR_GetCurIndex(toolbar) < 0) return TBAR_DefNfy(toolbar, event);
                TBAR_ButInfo but {};
                TBAR_GetButInfo(toolbar, &but);
                // A module button of a complex Find Code gets its look from RestoreModuleLook in
                // place of the default handling; other buttons keep the default.
                if (but.kind == KIND_MODULE && ctx->complexInfo) {
                    RestoreModuleLook(toolbar, ctx->complexInfo);
                    return 1;
                }
                return TBAR_DefNfy(toolbar, event);
            }
            case 121:
            case 122: {
                // The default handling goes first and the buttons are laid out again after it; its
                // result is still what the caller gets.
                int result = TBAR_DefNfy(toolbar, event);
                TBAR_Relayout(toolbar);
                return result;
            }
            default: return TBAR_DefNfy(toolbar, event);
        }
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is passed on untouched.
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Recover(&frame);
        Status("Find code toolbar error", true);
        return 1;
    }
}

// The order matters: unlinking reads the context through the window, so it comes before the client
// is cleared, and the context is freed last. A window whose client is already null is left alone,
// which is how LKUP_ChooseCode keeps the context for itself after a failure.
void S_Closing(void* window) {
    FindCodeCtx* ctx = Ctx(window);
    if (!ctx) return;
    if (CWIN_GetNotifierFlag(ctx->caller) == 0) S_UnlinkFromCaller(window);
    Forget(window);
    RES_SetClient(window, nullptr);
    if (ctx->complex) {
        // The views share the context, so it outlives this window until RemoveViewEntry reports
        // that the last view has gone.
        if (RemoveViewEntry(ctx, window)) FreeComplex(ctx);
        return;
    }
    delete ctx;
}

// Keys the Find Code window swallows: modifiers 0x10 with key 54; 0x20 with 1, 55, 57 to 61.
bool S_Swallowed(int modifiers, int key) {
    // The modifiers must match exactly: 0x20 with key 57 is swallowed, but 0x30 with key 57 is
    // passed on, as is 0x20 with key 56.
    if (modifiers == 0x10) return key == 54;
    if (modifiers == 0x20) return key == 1 || key == 55 || (key >= 57 && key <= 61);
    return false;
}

// Shared by the table and free-form procedures, which differ in the class default they pass and in
// the table flag. The flag turns on the tracking of the current window and picks the way of
// closing.
int S_WinNfy(void* window, int event, int (*classDefault)(void*, int), bool table) {
    TryFrame frame("FindCode");
    try {
        FindCodeInfo* info = Info();
        switch (event) {
            case 0:
                CWIN_SetRegisterWithNfier(window, 0);
                return classDefault(window, event);
            case 106:
                if (S_Swallowed(EVT_GetModifiers(), EVT_GetKey())) return 1;
                return classDefault(window, event);
            case 111:
            case 117:
            case 118: {
                int result = classDefault(window, event);
                // Free-form windows stop here, so for them info->current stays as it was set on
                // opening until Forget clears it.
                if (!table || !info) return result;
                FindCodeCtx* ctx = Ctx(window);
                ComplexViewEntry* entry = FindViewEntry(window);
                // A complex view keeps its toolbar in its entry, a simple window in the context.
                void* toolbar = entry ? entry->toolbar : ctx ? ctx->toolbar : nullptr;
                if (event == 118) {
                    // Event 118 leaves no current window and disables the toolbar. Event 117
                    // undoes both, while 111 sets the current window without touching the
                    // toolbar's enabled state.
                    info->current = nullptr;
                    if (toolbar) VOBJ_Disable(toolbar);
                    return result;
                }
                info->current = window;
                if (event == 117 && toolbar) VOBJ_Enable(toolbar);
                if (entry) RebuildModuleButtons(window);
                if (event == 117) RES_Notify(window, 10046);
                return result;
            }
            case 171:
                if (table) {
                    S_Closing(window);
                } else {   // a closed free-form window is forgotten too, never left current
                    FindCodeCtx* ctx = Ctx(window);
                    if (ctx && CWIN_GetNotifierFlag(ctx->caller) == 0) S_UnlinkFromCaller(window);
                    Forget(window);
                    RES_SetClient(window, nullptr);
                    delete ctx;
                }
                // The class default runs after the context is detached, so nothing it triggers can
                // reach a freed context through the window.
                return classDefault(window, event);
            default: return classDefault(window, event);
        }
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Recover(&frame);
        Status("Could not process find code action (window error)", true);
        return 1;
    }
}

int S_FindCodeWinNfy(void* window, int event) { return S_WinNfy(window, event, TWIN_DefNfy, true); }
int S_FindCodeFFWinNfy(void* window, int event) { return S_WinNfy(window, event, FWIN_DefNfy, false); }

// A copy of a toolbar made with its buttons: the buttons the copy lacks are added from `from`.
void* S_CopyToolbar(void* from) {
    void* copy = from ? RES_Instantiate(from, 1) : nullptr;
    if (!copy) return nullptr;
    if (!RES_IsInitialized(copy)) RES_Notify(copy, 0);
    // Instantiating may already have brought buttons along. With 5 in the source, a copy that
    // starts with 5 gets none added, and one that starts empty gets indexes 0 to 4.
    int had = TBAR_GetNButtons(copy);
    for (int i = had; i < TBAR_GetNButtons(from); ++i) {
        TBAR_ButInfo but {};
        // TBAR_GetButInfo reads the current button, so this loop moves the source's current
        // position as it goes.
        TBAR_GoTo(from, i);
        TBAR_GetButInfo(from, &but);
        TBAR_GoLast(copy);
        TBAR_AddButton(copy, &but);
    }
    return copy;
}

constexpr int kFrame = 1;   // the width of a window's border

// Needs the Find Code state and a context on the window; without them it fails through
// ERR_FailSilent. It also gives the title its prefix, so calling it twice for a window would
// prefix the title twice.
void S_AttachFindCodeTBar(void* window, void* toolbar) {
    FindCodeInfo* info = Info();
    if (!info || !Ctx(window)) ERR_FailSilent();
    char title[260];
    std::snprintf(title, sizeof title, "%s%s", kTitlePrefix, WIN_GetTitle(window) ? WIN_GetTitle(window) : "");
    WIN_SetTitle(window, title);
    RES_SetNfy(toolbar, S_FindCodeTBarNfy);
    PANEL_AddObject(window, toolbar);
    // Along the bottom, inside the window's frame, so its border and sizing corner stay in sight.
    VOBJ_Rect rect;
    VOBJ_GetRect(window, &rect);
    int height = rect.bottom - rect.top;
    // A window 400 wide and 232 high gets the toolbar at left 1, top 205, 398 wide and 26 high. It
    // ends at 231, one short of the bottom edge.
    VOBJ_SetBounds(toolbar, kFrame, height - 26 - kFrame, rect.right - rect.left - 2 * kFrame, 26);
    WIN_Show(window);
    VOBJ_SetResizeMode(toolbar, 67);
    // Forget removes a single occurrence, so a window must not be listed twice.
    if (std::find(info->windows.begin(), info->windows.end(), window) == info->windows.end())
        info->windows.push_back(window);
    info->current = window;
}

// The complex name of a choose-code table, or empty when the table is not complex.
std::string S_ComplexName(const char* table) {
    if (STR_CompareNoCase(table, "VEND_COMPLEX") == 0) return "ComplexChCode";
    if (STR_CompareNoCase(table, "COMM_COMPLEX") == 0) return "ComplexChCode2";
    // The prefix is matched without regard to case and the rest is kept as written: complex_Abc
    // gives Abc. The bare prefix gives an empty name and so counts as not complex.
    if (strncasecmp(table, "COMPLEX_", 8) == 0) return table + 8;
    return std::string();
}

}  // namespace
}  // namespace lkup_find

namespace lkup_find {

void* PrepareWindow(void* window, FindCodeCtx* ctx) { return S_PrepareWindow(window, ctx); }
void* OpenFindCodeTableWin(FindCodeCtx* ctx, const char* table) { return S_OpenFindCodeTableWin(ctx, table); }
void* CopyToolbar(void* from) { return S_CopyToolbar(from); }
void AttachFindCodeTBar(void* window, void* toolbar) { S_AttachFindCodeTBar(window, toolbar); }
int FindCodeWinNfy(void* window, int event) { return S_FindCodeWinNfy(window, event); }

}  // namespace lkup_find

void LKUP_CreateFindCodeTBar() {
    using namespace lkup_find;
    void* main = WMGR_GetMainWin();
    // A second call changes nothing, so the state and the toolbar copy are made once per main
    // window.
    if (!main || CWIN_GetFindCodeInfo(main)) return;
    if (!RES_IsModuleLoaded("FindCode")) RES_LoadModule("FindCode", "FindCode.DAT");
    void* win = RES_Get("FindCode", "Win1");
    void* bar = win ? PANEL_FindObject(win, "TBar1") : nullptr;
    // The state is created even when the toolbar is not found. The source then stays null,
    // S_CopyToolbar returns null and LKUP_ChooseCode shows its windows without a toolbar.
    auto* info = new FindCodeInfo;
    if (bar) {
        info->source = bar;
        info->toolbar = S_CopyToolbar(bar);
        RES_SetNfy(info->toolbar, S_FindCodeTBarNfy);
    }
    CWIN_SetFindCodeInfo(main, info);
    info->buttons = info->toolbar ? TBAR_GetNButtons(info->toolbar) : 0;
}

void LKUP_DestroyFindCodeTBar() {
    using namespace lkup_find;
    void* main = WMGR_GetMainWin();
    auto* info = main ? static_cast<FindCodeInfo*>(CWIN_GetFindCodeInfo(main)) : nullptr;
    if (!info) return;
    // Detached before it is deleted, so Info() returns null from here on and not a freed pointer.
    CWIN_SetFindCodeInfo(main, nullptr);
    // The desktop's own copy goes with it (a copy a Find Code window took went with that window).
    if (info->toolbar && RES_IsLive(info->toolbar) && !RES_GetParent(info->toolbar)) RES_Destroy(info->toolbar);
    delete info;
}

int LKUP_IsWinFindCode(void* window) {
    using namespace lkup_find;
    // A null window and an untitled one also count as Find Code windows, which makes
    // LKUP_ChooseCode refuse them as callers.
    if (!window) return 1;
    const char* title = WIN_GetTitle(window);
    if (!title || !*title) return 1;
    return std::strncmp(title, kTitlePrefix, std::strlen(kTitlePrefix)) == 0 ? 1 : 0;
}

void LKUP_ChooseCode(void* lookup, void* widget, int row) {
    using namespace lkup_find;
    const char* failure = "Could not do a 'Find Code' action on this field";
    // Declared outside the try block so that the handler can release whatever had been created
    // when the jump came.
    FindCodeCtx* ctx = nullptr;
    void* window = nullptr;
    TryFrame frame("FindCode");
    try {
        void* caller = widget ? VOBJ_GetWindow(widget) : nullptr;
        if (LKUP_IsWinFindCode(caller)) {
            failure = "You can not do a 'Find Code' action on a 'Find Code' window";
            ERR_FailSilent();
        }
        ctx = new FindCodeCtx;
        const char* table = lookup ? LKUPR_GetChsCodeTableName(lookup) : nullptr;
        int fromCount = lookup ? LKUPR_GetNumChCodeFromFlds(lookup) : 0;
        const char* single = lookup ? LKUPR_GetChsCodeFldName(lookup) : nullptr;
        FindCodeInfo* info = Info();
        if (!table || !*table || !info) {
            Status(failure, true);
            delete ctx;
            return;
        }
        const char* app = CWIN_GetLogicalAppName(caller);
        // A free-form window named win1 under the table's name sets kind 1. Whether a table window
        // exists is asked separately below, and that one is preferred; if neither exists no window
        // opens and the request fails.
        info->kind = CWIN_ResExists(WMGR_GetMainWin(), app, table, "win1", FWIN_Class()) ? 1 : 0;
        bool hasSingle = single && *single;
        // The lookup must name either one code field or a list of source fields. Both together is
        // an error; neither, or no key-building field, gives a warning and opens nothing.
        if (hasSingle && fromCount > 0) ERR_Fail(ERR_CODE_FAIL);
        if ((!hasSingle && fromCount == 0) || LKUPR_GetNumChsCodeKyBldFldSps(lookup) < 1) {
            LKUP_Warn(2);
            delete ctx;
            return;
        }
        if (std::string complexName = S_ComplexName(table); !complexName.empty()) {
            delete ctx;
            // The complex Find Code is started without this context. Nulling the pointer keeps the
            // handler below from deleting it again if that call jumps out.
            ctx = nullptr;
            LKUP_ComplexChooseCode(widget, complexName.c_str(), lookup, row);
            return;
        }
        ctx->widget = widget;
        ctx->caller = caller;
        ctx->lookup = lookup;
        ctx->row = row;
        bool tableKind = CWIN_ResExists(WMGR_GetMainWin(), app, table, "win1", TWIN_Class());
        if (tableKind)
            window = S_OpenFindCodeTableWin(ctx, table);
        else if (info->kind == 1)
            window = S_OpenFindCodeFFWin(ctx, table);
        if (!window) ERR_FailSilent();
        // Has to follow the opening, which attaches the context holding the notifier slot.
        S_LinkToCaller(window);
        ctx->toolbar = S_CopyToolbar(info->source);
        if (ctx->toolbar) S_AttachFindCodeTBar(window, ctx->toolbar);
        else {
            // Without a toolbar the rest of what S_AttachFindCodeTBar does is repeated here:
            // prefix the title, show the window, list it and make it current.
            char title[260];
            std::snprintf(title, sizeof title, "%s%s", kTitlePrefix, WIN_GetTitle(window) ? WIN_GetTitle(window) : "");
            WIN_SetTitle(window, title);
            WIN_Show(window);
            info->windows.push_back(window);
            info->current = window;
        }
        // Installed last, so events raised during the setup do not reach S_WinNfy. Until this
        // point closing the window does not free the context, and the handler below has to.
        RES_SetNfy(window, tableKind ? S_FindCodeWinNfy : S_FindCodeFFWinNfy);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Recover(&frame);
        if (window) {
            if (Ctx(window)) {
                S_UnlinkFromCaller(window);
                // Cleared before WIN_Close so that the window's closing code finds no context and
                // cannot delete it; the delete below is then the single one.
                RES_SetClient(window, nullptr);
            }
            Forget(window);
            WIN_Close(window);
        }
        delete ctx;
        Status(failure, true);
    }
}

void LKUP_ChooseValue(void* window) {
    using namespace lkup_find;
    FindCodeCtx* ctx = Ctx(window);
    if (!ctx || !ctx->caller || !ctx->lookup) {
        Status("Could not execute 'Find Code' action", false);
        return;
    }
    // Sent before the fields are fetched from the window, as S_ExecuteAction also does before it
    // runs a table action.
    RES_Notify(window, 10003);
    const char* single = LKUPR_GetChsCodeFldName(ctx->lookup);
    // Zeroed, so value stays null when the field is empty or when several fields are copied. The
    // record is not freed here; it goes to the widget with event 10034.
    auto* choice = static_cast<LookupChoice*>(std::calloc(1, sizeof(LookupChoice)));
    if (!choice) return;
    choice->row = ctx->row;
    if (single && *single) {
        void* spec = FLDSP_Create();
        FLDSP_SetFieldName(spec, single);
        FieldValueRec rec {spec, ""};
        LKUP_FetchField(window, rec);
        RES_Destroy(spec);
        if (rec.value[0]) choice->value = strdup(rec.value);
    } else {
        // Source field i of the current row goes to target field i of the calling window, one
        // message per field. With several fields the values travel this way and not in the choice.
        int n = LKUPR_GetNumChCodeFromFlds(ctx->lookup);
        for (int i = 0; i < n; ++i) {
            void* spec = FLDSP_Create();
            FLDSP_SetFieldName(spec, LKUPR_GetNthChCodeFromFld(ctx->lookup, i));
            FieldValueRec rec {spec, ""};
            LKUP_FetchField(window, rec);
            RES_Destroy(spec);
            // An empty source field sends nothing, so this loop does not blank the matching field
            // in the caller.
            if (!rec.value[0]) continue;
            FieldValueRec to {LKUPR_GetNthChCodeToFldSp(ctx->lookup, i), ""};
            std::memcpy(to.value, rec.value, sizeof to.value);
            // The message and the value it points to live on the stack and are valid just for the
            // duration of this notification.
            FieldValueMsg msg {&to, 1};
            RES_NotifyData(ctx->caller, 10000, &msg);
        }
    }
    // Sent in both cases, even without a value, so the widget still learns the row for which the
    // choice was made.
    RES_NotifyData(ctx->widget, 10034, choice);
}
