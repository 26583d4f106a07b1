// The navigator: the desktop's tree window with one node per activity object (0 GoTo, 1
// business areas, 2 in-box, 3 bookmarks, 4 work list; 5 means none or all), the handlers each
// object registers, the tree's events, the navigator's options and its menus.
#pragma once

#include "platform/kit/kit.h"
#include "platform/routeview/routeview.h"

enum { HLNAV_ACT_GOTO = 0, HLNAV_ACT_BFUNC = 1, HLNAV_ACT_INBOX = 2, HLNAV_ACT_BOOKMARKS = 3, HLNAV_ACT_WORKLIST = 4,
       HLNAV_ACT_ALL = 5 };
enum { HLNAV_MENU_FIRST = 1692, HLNAV_MENU_LAST = 1706 };

// The record the navigator attaches to every node.
struct NavNodeItem {
    char shortName[256];
    char statusName[256];
    void* privateData;
    int32_t actObj;          // 0..4; 5 for the root
};

// The drag of an item toward a navigator's tree: a GoTo item or a business-function node. One
// record (in the navigator's shared record) serves every drag.
struct NavDragInfo {
    int32_t sourceActObj;    // the activity object the item comes from (0 GoTo, 1 business functions)
    int32_t targetActObj;    // the activity object of the node under the mouse
    int32_t copy;            // 1 copy, 0 move, -1 no drag yet
    void* nodeData;          // the dragged item's node private data
    void* dropTView;         // the tree view the drag is over, or null
    void* sourceTView;       // the tree view of the window the drag started from
};
NavDragInfo* HLNAV_GetDragInfo();
int HLNAV_DragGetSourceActObj(const NavDragInfo* info);   // 5 without a record
int HLNAV_DragGetTargetActObj(const NavDragInfo* info);   // 5 without a record
int HLNAV_DragGetNodeType(const NavDragInfo* info);       // the copy flag; -1 without a record
void* HLNAV_DragGetNodeData(const NavDragInfo* info);     // null without a record
// Runs a drag of the node data from the window toward the navigators' trees (nothing without node
// data, window or record): the record is filled, the kit drag runs from the window's focused
// object (its tree view when the focus is elsewhere) and the marks of the nodes it passed go.
void HLNAV_BeginDragToNavigator(void* window, int sourceActObj, int targetActObj, void* nodeData, int copy);
// The tree view whose label is being edited (null: none), kept in the shared record.
void HLNAV_SetLastFocusWgt(void* tview);
void* HLNAV_GetLastFocusWgt();
// The splitter between the tree and the details: a press drags it (at least 40 pixels from either
// side of the window) and the tree and detail panels follow.
int HLNAV_SplitterNfy(void* splitter, int event);
// The node of the view under the mouse of the current event, or null.
TVIEW_Node* HLNAV_GetNodeUnderMouse(void* tview);

// ---- Detail views (a tree view in detail mode over the rows of a list box) ----------------------------
// The list box is the caller's variable, passed by reference; an empty one is asked of the view's
// owner with event 237 (answered through HLNAV_SetTViewLBoxForRightClickWorkAround).
void HLNAV_TViewNfyFocusLost(void* tview, void** lbox);
void HLNAV_TViewNfyNodeClick(void* tview, TVIEW_Node* node, void** lbox, int index);
void HLNAV_TViewNfyViewChange(void* tview);
void HLNAV_TViewNfyClientAreaClick(void* tview, void** lbox, int index, void* data);
// The list box's row of the node (its place among the root's children, from 1) made current,
// selected (the others unselected first with clear) and, with focus, given the focus; without a
// node the list's selection display is cleared (kept with clear) and its focus cell reset.
void HLNAV_DVuRightClickSelectWorkaround(void** lbox, void* tview, TVIEW_Node* node, int clear, int focus);
void HLNAV_SetTViewLBoxForRightClickWorkAround(void** lbox, void* eventData);
// The detail view's column (from 1) under the mouse; -1 outside the columns or outside detail mode.
int HLNAV_GetDVuColUnderMouse(void* tview);

// ---- Shared record and registration ---------------------------------------------------------------
void* HLNAV_InitCommonClientData();
void HLNAV_DestroyCommonClientData(void* data);
void HLNAV_RegisterActObjHandler(int index, HLNAV_TreeHandler handler);
void HLNAV_RegisterActObjMenuHandler(int index, HLNAV_MenuHandler handler);
void HLNAV_RegisterActObjMenuUpdateHandler(int index, HLNAV_MenuUpdateHandler handler);
void HLNAV_RegisterActObjPopupMenu(int index, void* menu);
void HLNAV_SetActObjCommonClientData(int index, void* record);
void* HLNAV_GetActObjCommonClientData(int index);

// ---- Windows ----------------------------------------------------------------------------------------
void* HLNAV_OpenNavigator(int index, int subType, void* menuBoxRec);
void* HLNAV_GetMainNavWin();
void* HLNAV_GetMainNavigatorWin();
void HLNAV_ActivateMainNavigator(int index);
int HLNAV_IsWinNavigator(void* window);
int HLNAV_GetInstanceType(void* window);
int HLNAV_GetInstanceSubType(void* window);
void* HLNAV_GetActObjTView(void* window);
void* HLNAV_GetActObjDetailContainer(void* window, int index);
void* HLNAV_GetActObjPtr(void* window, int index);
void* HLNAV_GetMenuBoxRec(void* window);
void HLNAV_SetMenuBoxRec(void* window, void* record);
// The navigator's own pop-up menu ("HLNAV"."DefPopupMenu", one per navigator window).
void* HLNAV_GetDefPopupMenu(void* window);
int HLNAV_WinNfy(void* window, int event);

// ---- Tree ---------------------------------------------------------------------------------------------
TVIEW_Node* HLNAV_AddActObjChildNode(int index, void* window, TVIEW_Node* parent, TVIEW_Node* after, void* icon,
                                     const char* label, const char* shortName, const char* statusName, void* data);
void* HLNAV_GetActObjNodePrivateData(void* tview, TVIEW_Node* node);
int HLNAV_SetActObjNodePrivateData(void* tview, TVIEW_Node* node, void* data);
void HLNAV_SelectGivenNode(void* window, TVIEW_Node* node);
void HLNAV_SelectGivenActObjNode(void* window, int index);
TVIEW_Node* HLNAV_GetActObjNode(void* window, int index);   // the activity node of the index, or null
void HLNAV_SetSelectedActObjNode(void* window, TVIEW_Node* node);
TVIEW_Node* HLNAV_GetSelectedActObjNode(void* window);
void HLNAV_SetPrevSelectedActObjNode(void* window, TVIEW_Node* node);
TVIEW_Node* HLNAV_GetPrevSelectedActObjNode(void* window);
void HLNAV_SetLastQueriedNode(void* window, TVIEW_Node* node);
TVIEW_Node* HLNAV_GetLastQueriedNode(void* window);
TVIEW_Node* HLNAV_GetNodeSelected(void* tview);
int HLNAV_GetCurSelectedActObj(void* window);
void HLNAV_SetActObjNodeEditable(void* window, TVIEW_Node* node, int flag);
int HLNAV_GetActObjNodeIndex(void* window, TVIEW_Node* node);
void HLNAV_ActObjChangeIcon(void* window, int index, void* closedIcon, void* openIcon);
void HLNAV_UpdateActObjTView(void* window);
int HLNAV_IsNodeLabelUnique(void* window, TVIEW_Node* node, const char* text);
void HLNAV_SetDefaultSelectedNode(int index, void* window, TVIEW_Node* node);
int HLNAV_TViewNfy(void* tview, int event);
int HLNAV_PanelNfy(void* panel, int event);

// ---- Names and texts ----------------------------------------------------------------------------------
void HLNAV_SetActObjShortName(void* window, int index, const char* text);
void HLNAV_SetActObjStatusName(void* window, int index, const char* text);
void HLNAV_SetActObjChildShortName(void* window, int index, TVIEW_Node* node, const char* text);
void HLNAV_SetActObjChildStatusName(void* window, int index, TVIEW_Node* node, const char* text);
int HLNAV_DisplayNodeTEds(void* window, int index);
void HLNAV_SetObjStatusStr(void* window, const char* status, const char* shortText);

// ---- Menus and notifications --------------------------------------------------------------------------
int HLNAV_MItemSelected(void* window, int id, void* text);
void HLNAV_PopupMenuProcess(int index, void* window, void* data);
void HLNAV_UpdateActObjSubMenu(void* menu, int firstId);
int HLNAV_IsNavSubMItem(int id);
void HLNAV_SetLastMenuHasChoice(void* window, int flag);
int HLNAV_GetLastMenuHasChoice(void* window);
void HLNAV_Refresh(void* window);
void HLNAV_Synchronize(int index);

// ---- Section-2 field --------------------------------------------------------------------------------
const char* HLNAV_GetSec2FieldValue(void* window);
void HLNAV_SetSec2FieldValue(void* window, const char* text);
// Sets the field in every open child window of the window that is a navigator.
void HLNAV_SetAllSec2FieldValues(void* window, const char* text);
int HLNAV_Sec2FieldNfy(void* field, int event);

// ---- Start, end and options ---------------------------------------------------------------------------
void HLNAV_NavigatorLoadInitShow();
void HLNAV_NavigatorTerminate(void* mainWin);
int HLNAV_GetSaveOnExitState();
// 1 when the navigator's options were written, 0 when the write failed (the file unchanged).
int HLNAV_SaveUserOptions(void* window, int forced);
void HLNAV_DefPopupMenuProcess(void* window);
