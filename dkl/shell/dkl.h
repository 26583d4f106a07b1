// The desktop library (libdkl.so): the desktop services that the application windows of WKRES
// (wkres/wkres.h) call back. Declared here: the library start, the window manager, the subsystem
// resource libraries, the status bar, and for their callers the entry points of the resource
// modules, the connections menu, the dispatcher, navigator, help, data-window, hierarchy,
// listing and tool services. The menu bar (dkl/shell/nmbar.h), the GoTo database, requests and
// panel (dkl/shell/goto_db.h, dkl/shell/goto.h) and the navigator (dkl/shell/hlnav.h) have
// headers of their own.
#pragma once

#include "platform/kit/kit.h"
#include "dkl/datawin/ebox.h"

#include <ctime>

#include "platform/rlx/rlx.h"

// ---- Library start and window manager ---------------------------------------------------------
// Takes the kit's error context for the library once; 1 on every later call.
int DKL_LibInit();
// Starts the desktop's resource modules (notifications, grid list box, panel list); the last one's result.
int DKL_ResInit();
// 1 when the window's full resource name begins with one of the programs' main-window names
// ("MAIN.Win1", "RELAYD.Win1", "WFMAIN.Win1", "annexd.Win1", "annexdesk.Win1").
int WMGR_IsMainWin(void* window);
// The first top-level window that is a main window; else the last one examined (null without any).
void* WMGR_GetMainWin();
// The main window's first child, the window panel (null without a main window).
void* WMGR_GetMainPanel();
void* WMGR_GetFocusField();
int WMGR_SetFocusField(void* field);
// Mode 1: kit parent; modes 2, 3: child of the panel when the panel is the parent's, else attached.
void WMGR_SetParentWin(void* window, void* parent, void* panel, int mode);
// The wait state. Without a window: the wait pointer and input capture only. With a window: a
// lock flag of the window that holds the status bar (nothing without a status bar): on only while
// clear, off only while set (queued input is discarded).
void WMGR_SetWaitState(void* window, int state);
void WMGR_EndWaitWithNoDiscard();
// The widget a dotted name "MODULE.Win.Panel.Field" designates inside the window, or null.
void* WMGR_WinGetNamedWgt(void* window, const char* dottedName);
// The module name to use instead (string resources of "MODSUBST"), else the name itself.
const char* WMGR_TranslateModuleName(const char* module);
// The go-to-line dialog of a document window: the line chosen (0 when cancelled or not a document).
int WMGR_GotoLineNumber(void* window);
// A row command (10009 to 10015) sent to a window with the request {0, 1}: its panels pass it to
// their children until one clears the continue flag.
void ACTN_ManipulateRow(void* window, int rowEvent);
// The part of a full resource name before the first "." / after the last "." into *out (a new
// text; the old one is freed); 0 and *out null without a ".".
int WMGR_GetModuleName(const char* fullName, char** out);
int WMGR_GetResName(const char* fullName, char** out);
// Leading blanks removed, inner runs of blanks made one, a trailing run of two or more removed.
void WMGR_EnsureOneSpaceOnly(char* text);
// A table view offered from window to window with event 10002; the window that shows the view
// clears `more`, which ends the walk.
struct ViewRefreshRec {
    GTIVIEW view;
    int32_t more;
};
// WIN_ForEach procedure: sends 10002 with the ViewRefreshRec; nonzero while it is still on offer.
int WMGRS_SendDataToWin(void* window, void* record);

// ---- Subsystem resource libraries ------------------------------------------------------------
// Loads "<name>.DAT" for each name of the ";"-separated list, found in the current directory
// then along VE_VEVO; a missing one is reported in the diagnostic output. Always 1.
int WMGR_LoadSubSystems(const char* subSystems);

// ---- Status bar --------------------------------------------------------------------------------
// Finds the main window's "STATUSBAR" panel and brings its fields to life (kit error without it).
void STBAR_Init(void* mainWin);
void STBAR_SetMessage1(const char* text);
void STBAR_HighLightMsg();
void STBAR_UnHighLightMsg();
int STBAR_IsHighlighted();
// The message written and highlighted.
void STBAR_SetHighlightText(const char* text);
void STBAR_ButtonDisable();
void STBAR_ButtonEnable();
void STBAR_SetSourceWin(void* window);
void STBAR_ShowEBoxMessages(void* window);
void STBAR_SetMessage2(const char* text);
const char* STBAR_GetMessage2();
void STBAR_HighLightMsg2();
void STBAR_UnHighLightMsg2();
void* STBAR_GetMsg1TEd();
void* STBAR_GetDateTEd();
void* STBAR_GetTimeTEd();
void* STBAR_GetMsg2TEd();
void* STBAR_GetInboxTBut();
int STBAR_SetHoldMessage(int flag);
int STBAR_GetHoldMessage();
// The clock's local time: the origin plus the kit clock's time since the origin was set (the
// origin is the wall clock at start, or HL_CLOCK_ORIGIN seconds since the epoch).
time_t STBAR_GetClockTime();
void STBAR_SetClockOrigin(time_t localNow);
// Message help of the first message field: 1 when the event asked for it (it is then taken);
// the message number at a position of the shown text (its digits, else those starting the line,
// else 1).
int STBAR_Message1Help(void* field, int event);
int STBAR_MessageNumberAt(const char* text, int position);

// ---- Services of the other desktop modules ---------------------------------------------------
// The desktop's resource modules.
int NFY_InitModule();
int CLBOX_InitModule();
int PNLST_InitModule();
// Connections menu.
void* CNCTM_Create();
void CNCTM_AddItem(void* menu, const char* logicalName, const char* completeName, int connected);
void CNCTM_Terminate(void* menu);
void CNCTM_AttachConnectMenu(void* menu, void* menuBar, int id);
void CNCTM_DetachConnectMenu(void* menuBar, int id);
// The chosen item's application connected when it was not, else disconnected; 1.
int CNCTM_ProcessSelect(void* menu);
// The logical application name held by the menu's current (last chosen) item; null when it holds
// none. Set stores a copy of the name there (the menu frees it with CNCTM_Terminate).
char* CNCTM_GetLogicalAppName(void* menu);
void CNCTM_SetLogicalAppName(void* menu, const char* name);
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
int CHELP_TerminateHelpWinWgt(void* window);
// Data-window services: error box, panel defaults, lookups.
void LKUP_DestroyFindCodeTBar();
// Business-function hierarchy.
void* BHWGT_GetBFTBar();
const char* BHWGT_GetBFuncLabelStrFromInfo(void* info, void* instanceInfo);
int BHWGT_IsBFuncWinInTBar(void* toolbar, void* window);     // the window is one of the toolbar's
void BHWGT_SetIgnoreHideFlagInTBar(void* toolbar, int flag);
void BFTBR_CalculateBFToolbarMaxBut(void* toolbar);
void BFTBR_UpdateBFTBar();
void BHNAV_ShowHideBFuncTBar(void* window);
// The navigator's business-areas and bookmarks activity objects.
void BHNAV_InitActObj();
void BHNAV_TerminateActObj();
void BHNAV_OpenActObj(void* navWin, void* container, void* node);
void BHNAV_DestroyNodeData(void* data);              // a node of the object goes away
int BHNAV_IsBFuncNode(void* tview, void* node);       // a business function or one of its windows
int BHNAV_GotoSelectedBFuncNode(void* tview, void* node);
int BHNAV_HandleTreeDrop(void* tview, int event);        // a GoTo item dragged over or onto the tree
struct TVIEW_Node;
void BHNAV_DisplayNodeInfo(void* tview, TVIEW_Node* node);   // a node renamed in place
void BHNAV_BeginDragNode(void* tview, TVIEW_Node* node, int copy);
int BHNAV_TreeKey(void* tview);                             // editing and opening keys in the tree
void HLBM_NAV_InitCommonData();
void HLBM_NAV_TerminateCommonData();
void HLBM_NAV_Init(void* navWin, void* container, void* node);
// GoTo database: the records of one type ('D', 'T', 'F') of an application, as a new array.
#include "dkl/shell/goto_db.h"
// Listing windows: the view each keeps.
SUSTIVIEW SUSF_GetSustiView(void* window);
STIVIEW TLIST_GetStiView(void* window);
// The panels' default procedure and propagation (dkl/datawin/bind.h).
int NPANL_DefNfy(void* object, int event);
void NPANL_PropagateOnce(void* container, int event);
// Notebook panels, field help, document text.
int HLNBK_TableDefNfy(void* notebook, int event);
int HLNBK_DocDefNfy(void* notebook, int event);
int CHELP_MatchHelpKey(void* window);
void CHELP_QueryFieldHelp(void* widget);
void LKUP_ShowDocText(void* widget);
// Desktop tool windows.
void CMPLX_DestroyEditHead(void* window);
