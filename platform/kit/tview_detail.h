// Tree views as the navigator drives them: the view mode (the detail mode shows the root's
// children as the rows of a list), the part of a node or of the client area a mouse event hit,
// and expansion asked of the tree's procedure (214 expand, 212 collapse) instead of done at once.
#pragma once

#include "platform/kit/kit.h"

enum { TVIEW_MODE_TREE = 0, TVIEW_MODE_DETAIL = 3 };
// Hit parts: of a node (expander, icon, label) and of the client area of a detail view (its
// empty area, the column headings, their dividers, the space right of the last column).
enum { TVIEW_HIT_NONE = 0, TVIEW_HIT_CLIENT = 2, TVIEW_HIT_HEADING = 5, TVIEW_HIT_DIVIDER = 6,
       TVIEW_HIT_EXPANDER = 7, TVIEW_HIT_ICON = 8, TVIEW_HIT_LABEL = 9, TVIEW_HIT_BEYOND = 12 };
// Events of a tree view's procedure. 212 is also the drawing of a node: a collapse request is
// told apart by TVIEW_GetRequestNode. 216 is a click on a node (data: the node) and 234 a click
// in the client area, each sent after a press (104) the procedure did not consume; the hit part
// tells where it landed, EVT_IsDoubleClick a double click. 218 and 220 are the start and the end
// of a node's label edit asked by a click; 235 the view mode changed; 237 asks for the list the
// detail mode shows (data: the tree view): its default answers 244 with the list box as the first
// word of the data.
enum { KEV_TVIEW_COLLAPSE = 212, KEV_TVIEW_EXPAND = 214, KEV_TVIEW_NODE_CLICK = 216, KEV_TVIEW_EDIT_ASKED = 218,
       KEV_TVIEW_EDIT_TOLD = 220, KEV_TVIEW_CLIENT_CLICK = 234, KEV_TVIEW_VIEW_CHANGE = 235,
       KEV_TVIEW_REPORT_LIST = 237, KEV_TVIEW_LIST_REPORTED = 244 };

// The view mode; a change sends 235 to the tree's procedure.
void TVIEW_SetViewMode(void* tview, int mode);
int TVIEW_GetViewMode(const void* tview);
// The part the last mouse event hit (a click on a node is on its label unless told otherwise).
void TVIEW_SetHitPart(void* tview, int part);
int TVIEW_GetHitPart(const void* tview);
// Asks the procedure to expand (1) or collapse (0) the node: 214 or 212 with the node as data,
// whose default does it. The node of the request being handled, null outside one.
void TVIEW_RequestExpand(void* tview, TVIEW_Node* node, int expand);
TVIEW_Node* TVIEW_GetRequestNode(const void* tview);
// The columns of the detail mode: the highest column given a width or a heading (0: none).
int TVIEW_GetColCount(const void* tview);
// A node's column texts in the detail mode (columns from 1; column 1 defaults to the node's text).
void TVIEW_SetNodeColText(TVIEW_Node* node, int col, const char* text);
const char* TVIEW_GetNodeColText(const TVIEW_Node* node, int col);
// The list box whose rows are the detail mode's rows (row n: the root's n-th child, its cells the
// node's column texts): made on first use, kept in step with the nodes here, destroyed with the
// view. Its selection and focus cell are drawn on the rows.
void* TVIEW_GetDetailList(void* tview);
// The kit's default of the tree events above: expansion requests expand or collapse, 237 reports
// the detail list (244), the others have nothing more to do; other events go to TVIEW_DefNfy,
// whose default of a node click (216) selects the node alone or, on its expander, asks to expand
// or collapse it.
int TVIEW_DetailDefNfy(void* tview, int event);
