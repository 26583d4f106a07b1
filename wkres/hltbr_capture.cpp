// Capture mode of the desktop toolbar, on while the customisation window is open: every open
// window's procedure is saved and replaced, so that choosing a menu item puts its command on the
// toolbar instead of running it and pressing a toolbar button takes the button off.
#include <string>
#include <utility>
#include <vector>

#include "dkl/dkl.h"
#include "wkres/hltbr.h"
#include "wkres/internal.h"
#include "wkres/wkres_access.h"

namespace {

using SavedProcs = std::vector<std::pair<void*, NfyProc>>;

constexpr int kMenuActionOpen = 10046;

SavedProcs* S_Saved(void* mainWin, bool create) {
    TBarInfo* info = CWIN_GetTBarInfo(mainWin);
    if (!info) return nullptr;
    if (!info->winNfyProcs && create) info->winNfyProcs = new SavedProcs();
    return static_cast<SavedProcs*>(info->winNfyProcs);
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

int S_MainCaptureNfy(void* window, int event) {
    switch (event) {
        case KEV_MOUSE_DOWN: {
            void* message = STBAR_GetMsg1TEd();
            return message && VOBJ_GetFocus() == message ? WIN_DefNfy(window, event) : 1;
        }
        case KEV_MENU_CHOICE:
            S_CaptureChoice(window, static_cast<const MENU_Choice*>(RES_GetNfyData(window)));
            return 1;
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
};

int S_Swap(void* window, void* data) {
    auto* args = static_cast<SwapArgs*>(data);
    args->saved->emplace_back(window, RES_GetNfy(window));
    if (window == args->mainWin) RES_SetNfy(window, S_MainCaptureNfy);
    else if (window != args->customWin) RES_SetNfy(window, CWIN_TBarCaptureNfy);
    return 1;
}

}  // namespace

void HLTBR_StartCapture(void* mainWin) {
    TBarInfo* info = CWIN_GetTBarInfo(mainWin);
    if (!info || info->captureFlag) return;
    info->captureFlag = 1;
    SwapArgs args{mainWin, info->selectionWin, S_Saved(mainWin, true)};
    args.saved->clear();
    WIN_ForEach(S_Swap, &args);
}

void HLTBR_EndCapture(void* mainWin) {
    TBarInfo* info = CWIN_GetTBarInfo(mainWin);
    if (!info) return;
    info->captureFlag = 0;
    STBAR_SetMessage1("");
    HLTBR_DropPendingButton();
    if (SavedProcs* saved = S_Saved(mainWin, false)) {
        // Only windows still open get their procedure back.
        std::vector<void*> open;
        WIN_ForEach([](void* window, void* data) { static_cast<std::vector<void*>*>(data)->push_back(window); return 1; }, &open);
        for (auto& [window, proc] : *saved)
            for (void* w : open)
                if (w == window) RES_SetNfy(window, proc);
        delete saved;
        info->winNfyProcs = nullptr;
    }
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
