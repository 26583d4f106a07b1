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
// told apart by TVIEW_GetRequestNode. 218 and 220 are the start and the end of a node's label
// edit asked by a click; 235 the view mode changed; 237 asks the owner to report the list the
// detail mode shows (data: the tree view).
enum { KEV_TVIEW_COLLAPSE = 212, KEV_TVIEW_EXPAND = 214, KEV_TVIEW_NODE_CLICK = 216, KEV_TVIEW_EDIT_ASKED = 218,
       KEV_TVIEW_EDIT_TOLD = 220, KEV_TVIEW_CLIENT_CLICK = 234, KEV_TVIEW_VIEW_CHANGE = 235,
       KEV_TVIEW_REPORT_LIST = 237 };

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
// The kit's default of the tree events above: expansion requests expand or collapse, the others
// have nothing more to do; other events go to TVIEW_DefNfy.
int TVIEW_DetailDefNfy(void* tview, int event);
