// The palette window: every picture file of one kind found in the directories of HL_PATH, shown
// as cells of the kit's palette in a modal window; the picture chosen goes to the caller.
#pragma once

#include "platform/kit/kit.h"

enum { PTWIN_KIND_BFUNC = 0, PTWIN_KIND_TOOLBAR = 1 };

// The chosen picture (the caller owns it), or null: cancelled, nothing chosen, no files, or a
// class that is not the kit's picture class.
void* PTWIN_OpenPalet(CLASS_Rec* pictureClass, int kind);
// The palette window of the module, loaded and initialised, not shown.
void* PTWIN_LoadInitWin(const char* module);
// A new list of picture objects, one per file of the kind, in the order of HL_PATH's directories
// and of the names within each; null for another class than the picture class.
DynArray* PTWIN_InitResList(CLASS_Rec* pictureClass, int kind);
void PTWIN_SetCellList(void* window, DynArray* cells);
