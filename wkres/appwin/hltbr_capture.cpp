// Capture mode of the desktop toolbar, on while the customisation window is open: every open
// window's procedure is saved and replaced, so that choosing a menu item puts its command on the
// toolbar instead of running it and pressing a toolbar button takes the button off.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dkl/shell/dkl.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/internal.h"
#include "wkres/wkres_access.h"

namespace {

using SavedProcs = std::vector<std::pair<void*, NfyProc>>;

constexpr int kMenuActionOpen = 10046;

// The saved procedures of top-level windows (which take the mouse capture themselves) and of the
// windows clipped inside a panel are kept in two lists.
SavedProcs* S_Saved(void* mainWin, bool clipped, bool create) {
    TBarInfo* info = CWIN_GetTBarInfo(mainWin);
    if (!info) return nullptr;
    void*& list = clipped ? info->clippedWinNfyProcs : info->winNfyProcs;
    if (!list && create) list = new SavedProcs();
    return static_cast<SavedProcs*>(list);
}

// The main window's own procedure as it was before capture began.
NfyProc S_SavedMainProc(void* mainWin) {
    if (SavedProcs* saved = S_Saved(mainWin, false, false))
        for (auto& [window, proc] : *saved)
            if (window == mainWin) return proc;
    return nullptr;
}

// Window commands that would close, or change the frame of, a window while the user customises.
bool S_IsCaptureSwallowedCommand(intptr_t command) {
    return command == 0x10000 || command == 0x40000 || command == 0x80000 || command == 0x100000;
}

// A menu choice while capturing: a new command button for the chosen item.
void S_CaptureChoice(void* mainWin, const MENU_Choice* choice) {
    if (!choice) return;
    if (CWIN_IsInvalidCaptureMenuId(choice->id)) {
        CWIN_SetTBarCaptureId(mainWin, -1);
        STBAR_SetHighlightText("Invalid menu item for toolbar");
        return;
    }
    void* toolbar = CWIN_GetCurTBar(mainWin);
    if (!toolbar) return;
    std::vector<TBarMenuEntry> entries;
    TBARNB_GetMenuEntries(WIN_GetMenuBar(mainWin), entries);
    std::string label = "New Toolbar Button", text;
    for (const TBarMenuEntry& e : entries)
        if (e.hasId && e.id == choice->id) {
            label = e.path + e.text;
            text = e.text;
            break;
        }
    int wasChanged = HLTBR_IsChanged(toolbar);
    TBarButton* b = HLTBR_CreateAndAddButton(toolbar);
    b->actionType = 0;
    b->actionId = HLTBR_ToCanonical(toolbar, static_cast<uint16_t>(choice->id));
    b->eventsMask = 0;
    BBUT_SetLabel(b, label.c_str());
    BBUT_SetNfyData(b, text.c_str());
    BBUT_SetPictures(b, CWIN_GetTBarButDefIcon(mainWin));
    HLTBR_SetButtonInfo(toolbar, b);
    if (TBAR_GoTo(toolbar, b->index) && BATTRIB_WinLoadShow(mainWin) == 0) {
        HLTBR_DeleteNthButton(toolbar, b->index);
        HLTBR_SetChanged(toolbar, wasChanged);
    } else {
        HLTBR_SetChanged(toolbar, 1);
    }
    HLTBR_RefreshEnabling(toolbar);
}

// The procedure a window had before capture began; null for a window capture did not change.
NfyProc S_CapturedProcOf(void* mainWin, void* window) {
    for (bool clipped : {false, true})
        if (SavedProcs* saved = S_Saved(mainWin, clipped, false))
            for (auto& [w, proc] : *saved)
                if (w == window) return proc;
    return nullptr;
}

void S_CollectOpen(void* window, std::vector<void*>& open) {
    open.push_back(window);
    for (int i = 1; i <= WIN_GetChildCount(window); ++i) S_CollectOpen(WIN_GetChild(window, i), open);
}

// A child window closed by the person: it and the windows inside it hear the close with their own
// procedures; what stays open (the close was answered Cancel) is captured again, and what closed
// leaves the saved lists, so no later window made at its address takes its procedure.
int S_CaptureChildClose(void* mainWin, void* window, int event) {
    std::vector<void*> family;
    S_CollectOpen(window, family);
    std::vector<std::pair<void*, NfyProc>> own;
    for (void* w : family)
        if (NfyProc proc = S_CapturedProcOf(mainWin, w)) own.emplace_back(w, proc);
    for (auto& [w, proc] : own) RES_SetNfy(w, proc);
    NfyProc first = RES_GetNfy(window);
    // A window closed here stays in memory until this notification returns: the lists are mended
    // below by address.
    int rc = first && first != CWIN_TBarCaptureNfy ? first(window, event) : WIN_DefNfy(window, event);
    TBarInfo* info = CWIN_GetTBarInfo(mainWin);
    bool capturing = info && info->captureFlag;
    for (bool clipped : {false, true}) {
        SavedProcs* saved = S_Saved(mainWin, clipped, false);
        if (!saved) continue;
        for (auto it = saved->begin(); it != saved->end();) {
            bool ours = std::find(family.begin(), family.end(), it->first) != family.end();
            if (ours && RES_IsLive(it->first) && capturing) RES_SetNfy(it->first, CWIN_TBarCaptureNfy);
            if (ours && !RES_IsLive(it->first)) it = saved->erase(it);
            else ++it;
        }
    }
    return rc;
}

// The person closes the main window while capturing.
int S_CaptureMainClose(void* mainWin, int event) {
    if (!S_ConfirmExit(mainWin)) return 1;
    TBarInfo* info = CWIN_GetTBarInfo(mainWin);
    if (void* custom = info ? info->selectionWin : nullptr)
        if (!TBARNB_Close(custom)) return 1;
    // Capture mode has ended with the customisation window: the main window's own procedure is
    // back, and its close goes on past the question already answered.
    return CWIN_DefNfy(mainWin, event);
}

int S_MainCaptureNfy(void* window, int event) {
    switch (event) {
        case KEV_CONTROL_MENU:
            if (MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE) return S_CaptureMainClose(window, event);
            return WIN_DefNfy(window, event);
        case KEV_MOUSE_DOWN: {
            void* message = STBAR_GetMsg1TEd();
            return message && VOBJ_GetFocus() == message ? WIN_DefNfy(window, event) : 1;
        }
        case KEV_MENU_CHOICE:
            S_CaptureChoice(window, static_cast<const MENU_Choice*>(RES_GetNfyData(window)));
            return 1;
        case KEV_WINDOW_COMMAND: {
            if (S_IsCaptureSwallowedCommand(reinterpret_cast<intptr_t>(RES_GetNfyData(window)))) return 1;
            NfyProc own = S_SavedMainProc(window);
            return own ? own(window, event) : WIN_DefNfy(window, event);
        }
        case kMenuActionOpen: {
            auto* actionWin = RES_GetNfyData(window);
            void* bar = actionWin ? WIN_GetMenuBar(actionWin) : nullptr;
            WIN_SetMenuBar(window, bar ? bar : CWIN_GetMainWinMBar(window));
            CWIN_SetMenuActionWin(window, actionWin);
            return 1;
        }
        default: return WIN_DefNfy(window, event);
    }
}

struct SwapArgs {
    void* mainWin;
    void* customWin;
    SavedProcs* saved;
    SavedProcs* clipped;
};

void S_SwapOne(void* window, SwapArgs* args) {
    (WIN_IsCaptureTarget(window) ? args->saved : args->clipped)->emplace_back(window, RES_GetNfy(window));
    if (window == args->mainWin) RES_SetNfy(window, S_MainCaptureNfy);
    else if (window != args->customWin) RES_SetNfy(window, CWIN_TBarCaptureNfy);
    for (int i = 1; i <= WIN_GetChildCount(window); ++i) S_SwapOne(WIN_GetChild(window, i), args);
}

int S_Swap(void* window, void* data) {
    S_SwapOne(window, static_cast<SwapArgs*>(data));
    return 1;
}

// Puts the saved procedures of the windows still open back and forgets the list.
void S_RestoreList(void* mainWin, bool clipped, const std::vector<void*>& open) {
    SavedProcs* saved = S_Saved(mainWin, clipped, false);
    if (!saved) return;
    for (auto& [window, proc] : *saved)
        if (std::find(open.begin(), open.end(), window) != open.end()) RES_SetNfy(window, proc);
    delete saved;
    TBarInfo* info = CWIN_GetTBarInfo(mainWin);
    (clipped ? info->clippedWinNfyProcs : info->winNfyProcs) = nullptr;
}

}  // namespace

void HLTBR_StartCapture(void* mainWin) {
    TBarInfo* info = CWIN_GetTBarInfo(mainWin);
    if (!info || info->captureFlag) return;
    info->captureFlag = 1;
    SwapArgs args{mainWin, info->selectionWin, S_Saved(mainWin, false, true), S_Saved(mainWin, true, true)};
    args.saved->clear();
    args.clipped->clear();
    WIN_ForEach(S_Swap, &args);
}

int HLTBR_CaptureClose(void* window, int event) {
    void* mainWin = CWIN_GetMainWin(window);
    if (!mainWin || !CWIN_GetTBarInfo(mainWin)) return WIN_DefNfy(window, event);
    return window == mainWin ? S_CaptureMainClose(mainWin, event) : S_CaptureChildClose(mainWin, window, event);
}

void HLTBR_EndCapture(void* mainWin) {
    TBarInfo* info = CWIN_GetTBarInfo(mainWin);
    if (!info) return;
    info->captureFlag = 0;
    STBAR_SetMessage1("");
    HLTBR_DropPendingButton();
    // Only windows still open get their procedure back.
    std::vector<void*> open;
    WIN_ForEach([](void* window, void* data) { S_CollectOpen(window, *static_cast<std::vector<void*>*>(data)); return 1; }, &open);
    S_RestoreList(mainWin, false, open);
    S_RestoreList(mainWin, true, open);
}

// During capture a press on a command button of the current toolbar takes it off the toolbar.
bool HLTBR_CaptureTakesButton(void* toolbar, int index) {
    void* window = VOBJ_GetWindow(toolbar);
    void* main = window ? CWIN_GetMainWin(window) : nullptr;
    TBarInfo* info = main ? CWIN_GetTBarInfo(main) : nullptr;
    if (!info || !info->captureFlag || toolbar != CWIN_GetCurTBar(main)) return false;
    TBarButton* b = HLTBR_GetFocusButton(HLTBR_GetButArray(toolbar), index);
    if (!b || b->info->kind == TBAR_KIND_SEPARATOR) return true;
    // The button leaves the toolbar at once and goes with a drag: dropped back on the toolbar it
    // moves there, dropped anywhere else it is gone.
    TBarButton* moving = HLTBR_DetachButton(toolbar, index);
    HLTBR_SetChanged(toolbar, 1);
    static_cast<HlTbrRec*>(toolbar)->newButtonFlag = 0;
    if (moving) HLTBR_BeginButtonDrag(toolbar, moving);
    return true;
}
