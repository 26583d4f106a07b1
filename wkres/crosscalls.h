// Calls of the application windows library into parts defined in other files of the desktop:
// toolbars and toolbar files, menu enabling, the grid module, business functions, the document
// and free-form windows, the application time-out check and the keep-alive.
#pragma once

#include "wkres/appwin/connect.h"
#include "wkres/appwin/useropts.h"
#include "wkres/wkres.h"
#include "wkres/appwin/twin.h"



// The menu-enabling object.
#include "wkres/appwin/dyned.h"
// Toolbars: bring the toolbar's buttons in line with the menu-enabling table.

// Business functions: the two hierarchy indexes of a window's business function (0 when they
// cannot be had) and its label.
int BHNAV_GetBFuncIndexes(void* bfuncInfo, int* first, int* second);
const char* BHWGT_GetBFuncLabelFromInfo(void* bfuncInfo);

// Toolbar files: offers the current toolbar for saving.
int TBAPI_PromptAndSave(void* toolbar, const char* question);

// The grid list-box module's resources.
#include "wkres/widgets/clbox.h"

// Document windows: closing one that holds unsaved changes asks first; 0 when the user refused.
int DWIN_ConfirmCloseUnsavedDoc(void* window);

// Application time-out check and keep-alive transaction (the status bar's clock calls them).
void CWIN_CheckLogicalAppTimeout(void* clockField);
void CWIN_SendDummyTran(void* mainWin);
// Document and free-form windows: their classes and the document or view each holds.
CLASS_Rec* DWIN_Class();
CLASS_Rec* FWIN_Class();
DTIDOC DWIN_GetDoc(void* window);
FFTIVIEW FWIN_GetFFView(void* window);
// A free-form window over a copy of a table view's data, initialised, refreshed and shown.
void* ACTN_OpenFFViewFromBuffer(void* mainWin, const char* table, const char* logicalName, GTIVIEW view, int fromNewView);
int DWIN_DefNfy(void* window, int event);
// The suite's data-bound text edits and combo boxes.
CLASS_Rec* CTED_Class();
int CTED_DefNfy(void* edit, int event);
// The grid cell editor's procedure (keys, record view on a double click).
int NLTED_TableDefNfy(void* editor, int event);
// The grid's record view of its current row, run modally (loaded once per grid).
void CLBOX_ShowSingleRecordView(void* grid);
int CTED_TableLineDefNfy(void* edit, int event);
int CCBOX_DefNfy(void* box, int event);
