// The Business Functions object's detail list and pop-up menu: the rows of the shown area's
// business functions, the record kept in the detail container, and the menu's commands with
// their enabling rules.
#pragma once

#include <string>

#include "dkl/hierarchy/bhedit.h"
#include "dkl/hierarchy/bhwgt.h"
#include "platform/kit/kit.h"

// The detail container's client record.
struct BHDetailRecord {
    void* menu;              // the pop-up menu
    int32_t refreshMark;     // 1: refill at the next selection or activation
    void* rightClickData;
    TVIEW_Node* shownArea;   // the tree node of the area listed
};
// What a pop-up was opened on: the view (the tree or the detail container) and its node or row.
struct BHNavPopupRecord {
    void* view;
    TVIEW_Node* node;
};

// ---- Detail list --------------------------------------------------------------------------------
BHDetailRecord* BHNAV_NewDetailRecord(void* container);
int BHNAV_DetailNfy(void* container, int event);
// Lists the area of the node (the node itself, its parent or grandparent): 1 when filled.
int BHNAV_FillDetailList(void* tview, TVIEW_Node* node);
void BHNAV_ClearDetailList(void* container);
void BHNAV_DeleteDetailRow(void* container, TVIEW_Node* row);
TVIEW_Node* BHNAV_AddDetailRow(void* container, TVIEW_Node* fnNode, BFuncInfo* info);
void BHNAV_SelectDetailRow(void* container, int position);
void BHNAV_SelectDetailNode(void* container, TVIEW_Node* row);
TVIEW_Node* BHNAV_GetFirstSelectedRow(void* container);
BFDetailRow* BHNAV_GetDetailRow(TVIEW_Node* row);
// Column 1 (the label) or 2 (the windows' labels joined by ", ") of a row.
const char* BHNAV_GetDetailColumn(TVIEW_Node* row, int column);
// The label broken into two lines for the row's caption.
std::string BHNAV_WrapLabel(const std::string& label);
void BHNAV_SwitchDetailViewMode(void* container);
int BHNAV_OpenFirstSelectedRow(void* container);
// Ctrl with a character on a node (tree or detail list): C copies it, V pastes the paste item on
// it (when there is one), X cuts it.
void BHNAV_EditKey(void* nav, void* tview, TVIEW_Node* node, int character);
int BHNAV_GetDetailData(void* nav);
void BHNAV_SetDetailData(void* nav, int value);
void BHNAV_SetCurShownBArea(void* nav, TVIEW_Node* area);
TVIEW_Node* BHNAV_GetCurShownBArea(void* nav);

// ---- Pop-up menu and its commands ---------------------------------------------------------------
enum {
    BHNAV_CMD_CUT = 1575, BHNAV_CMD_COPY = 1576, BHNAV_CMD_PASTE = 1577, BHNAV_CMD_SAVE = 1578, BHNAV_CMD_SAVE_AS = 1579,
    BHNAV_CMD_PROPERTIES = 1580, BHNAV_CMD_NEW_FUNCTION = 1581, BHNAV_CMD_NEW_AREA = 1582, BHNAV_CMD_IMPORT = 1583,
    BHNAV_CMD_VIEW_MODE = 1584, BHNAV_CMD_DELETE = 1585
};
void BHNAV_MenuHandler(void* nav, int id, void* popup);
void BHNAV_MenuUpdateHandler(void* nav, void* menu);
// Enables the menu's items for a selection kind (0 area, 1 business function, 4 anything else).
void BHNAV_EnableMenu(void* nav, void* menu, int kind);
void BHNAV_DoMenuCommand(void* nav, void* view, TVIEW_Node* node, int id);
// 1 when a cut or delete of the node is refused because something of it is open (the reason
// in the status bar).
int BHNAV_CheckCutDelete(const NodePrivateData* data);
void BHNAV_CutGivenNode(void* nav, void* tview, TVIEW_Node* node);
// Deletes one node (from the tree or, as a row, from the detail list): the node to select next.
TVIEW_Node* BHNAV_DeleteBFuncNode(void* widget, TVIEW_Node* node, int ask);
void BHNAV_DeleteCommand(void* tview, void* container, TVIEW_Node* node);
void BHNAV_RefreshTree(void* nav);
// The object's nodes under its activity node, built from the hierarchy.
void BHNAV_BuildTree(void* nav, TVIEW_Node* objectNode);
// Selects a row's business function in the tree without refilling the detail list (its rows stay
// valid while the row's own event is handled).
void BHNAV_SelectFromDetail(void* nav, TVIEW_Node* node);
void BHNAV_ShowAreaCount(void* nav);
