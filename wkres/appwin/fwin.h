// The free-form window class FWin: one free-form view (a host long text of up to 999 lines) in a
// window of the resource module named after the view's table, with the view's actions run from
// the menu bar.
#pragma once

#include "platform/rlx/rlx.h"
#include "wkres/wkres.h"

struct FWinRec {
    CWinRec cwin;
    FFTIVIEW view;   // owned by the window once opened
    int storeRefused;  // a field's text was refused by the view during the current store
};

// Free-form action codes the desktop itself runs.
constexpr int FWIN_ACTION_OPENED = 4864;   // run after a window opens
constexpr int FWIN_ACTION_CLEAR = 4871;    // clear the screen

int FWIN_Install();
int FWIN_LoadInit();
CLASS_Rec* FWIN_Class();
void* FWIN_Create();
int FWIN_DefNfy(void* window, int event);
// 1 for an FWin or a window of a class derived from it.
int FWIN_IsFWin(const void* window);

FFTIVIEW FWIN_GetFFView(void* window);
void* FWIN_SetFFView(void* window, FFTIVIEW view);

// A new window over a new view of the table (loaded, not initialised or shown); null when the
// table's module has no free-form window, or on failure (the user is told).
void* FWIN_Open(const char* table, void* window, const char* logicalName, void* ignored, int mdiStyle);
void* FWIN_TranslateTableData(const char* table, void* window, const char* logicalName, int mdiStyle);
void FWIN_Close(void* window);
void FWIN_Execute(void* window, int action);
// A field tells its free-form window that the view refused its text: the action is not run and
// nothing is read back over what the user typed.
void FWIN_StoreRefused(void* window);
void* FWIN_ExecuteLeafFromTWIN(void* tableWindow);
