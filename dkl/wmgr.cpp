// The library start, the main-window lookup and the wait state (a lock flag of the desktop).
#include "dkl/dkl.h"
#include "wkres/wkres.h"

namespace {
bool g_dklInit = false;
}

int DKL_LibInit() {
    if (g_dklInit) return 1;
    ERR_Master();
    g_dklInit = true;
    return ERR_Init();
}

void* WMGR_GetMainWin() {
    // Windows count from 1; the main window is the one that names itself as its main window.
    for (int i = 1; i <= WIN_GetCount(); ++i) {
        void* window = WIN_GetNth(i);
        if (!CWIN_IsCWin(window)) continue;
        if (CWIN_GetMainWin(window) == window) return window;
    }
    return nullptr;
}

void* WMGR_GetMainPanel() {
    void* mainWin = WMGR_GetMainWin();
    return mainWin ? RES_GetChild(mainWin, 0) : nullptr;
}

void WMGR_SetWaitState(void* window, int state) {
    void* mainWin = window ? CWIN_GetMainWin(window) : nullptr;
    if (mainWin) {
        bool locked = CWIN_IsLocked(mainWin) != 0;
        // Calls do not nest: two calls with 1 are ended by one with 0. A state already in force
        // leaves cursor and input alone.
        if ((state != 0) == locked) return;
        CWIN_SetLocked(mainWin, state ? 1 : 0);
    }
    MSW_SetWaitCursor(state ? 1 : 0);
    // Input that arrived during the wait is dropped, so it does not act afterwards.
    if (!state) EVT_DiscardInput();
}
