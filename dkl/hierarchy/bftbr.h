// The business-function toolbar and the opening of a business function's windows: one toolbar
// for the program, laid out for the open instance the user works in (three fixed buttons, one
// button per window entry, arrows to scroll), and the openers of each window kind with the leaf
// chaining of table and free-form windows of one application.
#pragma once

#include "dkl/hierarchy/bhwgt.h"

enum { BFTBR_FIXED_WIDTH = 236, BFTBR_BUTTON_WIDTH = 43, BFTBR_FIRST_WINDOW_BUTTON = 6 };

// Window kinds of a window entry, from its type letter.
enum {
    BFTBR_KIND_NONE = 0, BFTBR_KIND_TABLE = 1, BFTBR_KIND_DOCUMENT = 2, BFTBR_KIND_DOC_LISTING = 3,
    BFTBR_KIND_CUSTOM = 4, BFTBR_KIND_NOTHING = 5, BFTBR_KIND_TRAN_LIST = 6, BFTBR_KIND_TRAN_SELECTION = 7,
    BFTBR_KIND_DOC_SEL_PREF = 8, BFTBR_KIND_DOC_SEL_SETUP = 9, BFTBR_KIND_FREE_FORM = 10
};

// ---- Toolbar ----------------------------------------------------------------------------------
// The toolbar along the bottom of the main panel with its fixed buttons; null after an error.
void* BFTBR_CreateBFTBar();
int BFTBR_BFTBarNfy(void* toolbar, int event);
void BFTBR_CalculateBFToolbarMaxBut(void* toolbar);
// Rebuilds the window buttons for the instance and shows the toolbar.
void BFTBR_LayoutBFTBar(void* toolbar, void* window, BFuncInfo* info, BFuncInstanceInfo* instance);
// When the toolbar shows the business function, its window buttons are made again from the
// function's window entries (after an entry was taken out or put in), shown or hidden as it was.
void BFTBR_RenewWindowButtons(void* toolbar, const BFuncInfo* function);
// Lays the toolbar out for the last active window when it belongs to a business function, else
// hides it.
void BFTBR_UpdateBFTBar();
void BFTBR_CloseInstanceWindows(void* toolbar, BFuncInstanceInfo* instance);

// ---- Window opening ---------------------------------------------------------------------------
int BFTBR_GetWindowKind(const BFWindowRec* window);
// 1 when a new window was opened and recorded in the instance; *out gets the window brought up or
// opened.
int BFTBR_OpenBFWindow(BFWindowRec* window, BFuncInfo* info, BFuncInstanceInfo* instance, void** out);
// The press with the modifier: opens an unopened window normally, else follows the application's
// leaf source again without recording the window. Always 0 unless the normal open ran.
int BFTBR_ReopenBFWindow(BFWindowRec* window, BFuncInfo* info, BFuncInstanceInfo* instance, void** out);
void BFTBR_SetLeafSource(BFuncInstanceInfo* instance, const char* appl, void* window);
BFLeafSource* BFTBR_FindLeafSource(BFuncInstanceInfo* instance, const char* appl);

// Status-bar messages of the business-function code (the "Messages" list of module "BHNAV").
void BHNAV_ShowMessage(int n);
