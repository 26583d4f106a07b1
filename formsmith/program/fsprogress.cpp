// The progress window ("Processing...   n % Complete" and a bar) and the busy pointer.
#include <cstdio>

#include "formsmith/program/fsprogram.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitevt.h"
#include "platform/kit/kitext.h"

namespace {

// Goes straight to the kit's default, so the progress window, once loaded, does not run the
// program's window procedure.
int S_PassWindow(void* window, int event) { return WIN_DefNfy(window, event); }
int S_PassBar(void* bar, int event) { return SPIN_DefNfy(bar, event); }

}  // namespace

void* PRG_Open() {
    void* window = WIN_Load("Utils", "Status");
    if (!window) return nullptr;
    // Set before WIN_Init and WIN_Show, so their events already reach the pass-through procedures.
    RES_SetNfy(window, S_PassWindow);
    if (void* bar = RES_GetChild(window, 0)) RES_SetNfy(bar, S_PassBar);
    WIN_Init(window);
    WIN_Show(window);
    return window;
}

void PRG_Update(void* window, int percent) {
    if (!window || !RES_IsLive(window)) return;  // closed by the user meanwhile
    char title[64];
    // The doubled sign prints one: 40 gives "Processing...   40 % Complete".
    std::snprintf(title, sizeof title, "Processing...   %d %% Complete", percent);
    WIN_SetTitle(window, title);
    if (void* bar = RES_GetChild(window, 0)) SPIN_SetValue(bar, percent);
    RES_Notify(window, 109);
}

// Only 1 sets the busy pointer; any other flag restores the normal one.
void FS_SetBusy(void* object, int flag) {
    if (flag == 1) {
        VOBJ_SetStockPointer(object, 3);
    } else {
        VOBJ_SetStockPointer(object, 0);
        // Drops input that piled up during the work, so it does not act afterwards.
        EVT_DiscardInput();
    }
}
