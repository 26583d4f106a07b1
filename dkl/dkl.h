// The desktop library (libdkl.so): the desktop services that the application windows of WKRES
// (wkres/wkres.h) call back. Built so far: the library start, the main-window lookup and the wait
// state. The other services are declared here for their callers and fail with
// "not built yet: <name>" until they are built (dkl/later.cpp).
#pragma once

#include "platform/kit/kit.h"
#include "dkl/ebox.h"

// ---- Library start, main window, wait state ---------------------------------------------------
// Takes the kit's error context for the library once; 1 on every later call.
int DKL_LibInit();
// The program's main window: the first top-level application window that is its own desktop's
// main window; null when there is none.
void* WMGR_GetMainWin();
// The main window's first child, the window panel (null without a main window).
void* WMGR_GetMainPanel();
// The wait state as a lock of the main window's desktop: 1 while unlocked locks it, shows the
// wait cursor and captures input; 0 while locked unlocks it, restores the cursor and discards
// pending input. A second 1 while locked and a 0 while unlocked change nothing.
void WMGR_SetWaitState(void* window, int state);

// ---- Later services -------------------------------------------------------------------------
// Resources and subsystem libraries.
int DKL_ResInit();
int WMGR_LoadSubSystems(const char* subSystems);
void WMGR_SetFocusField(void* window);
// Status bar.
void STBAR_Init(void* mainWin);
void* STBAR_GetInboxTBut();
void STBAR_SetHighlightText(const char* text);
void STBAR_SetSourceWin(void* window);
void STBAR_ShowEBoxMessages(void* window);
int STBAR_GetHoldMessage();
void STBAR_SetHoldMessage(int hold);
void STBAR_HighLightMsg();
void STBAR_SetMessage1(const char* text);
// Connections menu.
void* CNCTM_Create();
void CNCTM_AddItem(void* menu, const char* logicalName, const char* completeName, int connected);
void CNCTM_Terminate(void* menu);
void CNCTM_AttachConnectMenu(void* menu, void* menuBar, int id);
void CNCTM_DetachConnectMenu(void* menuBar, int id);
// Menu bar and command dispatcher.
int NMBAR_MItemSelected(void* window, int id, void* data);
int NMBAR_MenuDefNfy(void* menu, int event);
DynArray* NMBAR_BuildOWArray(void* mainWin);
// Navigator.
void* HLNAV_InitCommonClientData();
void HLNAV_DestroyCommonClientData(void* data);
void HLNAV_NavigatorTerminate(void* mainWin);
void* HLNAV_GetActObjDetailContainer(void* navigatorWin, int index);
void* HLNAV_GetMainNavigatorWin();
// Help.
void CHELP_TerminateHelpWinWgt(void* window);
// Data-window services: error box, panel defaults, lookups.
void LKUP_DestroyFindCodeTBar();
// Business-function hierarchy.
void* BHWGT_GetBFTBar();
const char* BHWGT_GetBFuncLabelStrFromInfo(void* info, void* instanceInfo);
int BHWGT_IsBFuncWinInTBar(void* toolbar, void* window);     // the window is one of the toolbar's
void BHWGT_SetIgnoreHideFlagInTBar(void* toolbar, int flag);
void BFTBR_CalculateBFToolbarMaxBut(void* toolbar);
void BHNAV_ShowHideBFuncTBar(void* window);
// GoTo database: the records of one type ('D', 'T', 'F') of an application, as a new array.
struct GotoItem;
int GOTO_GetRecordList(char type, const char* logicalName, DynArray** result);
const char* GOTO_GetItemDescription(const GotoItem* item);
const char* GOTO_GetItemCode(const GotoItem* item);
// Listing windows: the view each keeps.
SUSTIVIEW SUSF_GetSustiView(void* window);
STIVIEW TLIST_GetStiView(void* window);
// The panels' default procedure (dkl/bind.h).
int NPANL_DefNfy(void* object, int event);
// Notebook panels, field help, document text.
int HLNBK_TableDefNfy(void* notebook, int event);
int HLNBK_DocDefNfy(void* notebook, int event);
int CHELP_MatchHelpKey(void* window);
void CHELP_QueryFieldHelp(void* widget);
void LKUP_ShowDocText(void* widget);
// Desktop tool windows.
void CMPLX_DestroyEditHead(void* head);
