// The navigator's Business Functions object: reads the user's hierarchy when the navigator
// starts, shows it as a tree of areas, functions and windows, opens business functions from it,
// checks what may be pasted or dropped where, and asks to save changes when the navigator ends.
#pragma once

#include <string>
#include <vector>

#include "dkl/hierarchy/bhedit.h"
#include "dkl/hierarchy/bhwgt.h"
#include "platform/kit/kit.h"

enum { BHNAV_OBJECT = 1 };
// The type of a drag toward the Business Functions tree.
#define BHNAV_DRAG_TYPE "BusinessFunctionItem"
// Drags of the tree's own nodes: moved, or copied.
#define BHNAV_NODE_DRAG_TYPE "BusinessFunctionNode"
#define BHNAV_NODE_COPY_DRAG_TYPE "BusinessFunctionNodeCopy"

void BHNAV_InitActObj();
void BHNAV_TerminateActObj();
void BHNAV_OpenActObj(void* navWin, void* container, void* node);
void BHNAV_ResetNodePrivateData(void* data);
// The common client data of the object (null without a tree).
BFCommonData* BHNAV_GetCommonData();
// A node's business-function data; null for a node of another object of the navigator (a Go To
// list holds records of its own), so nothing here takes one of those for a hierarchy node.
NodePrivateData* BHNAV_NodeData(void* tview, TVIEW_Node* node);
// Takes an area, business function or window entry out of the tree and the hierarchy: 1 when
// taken, 0 when refused because something of it is open (the reason in the status bar). The one
// road every removal takes (cut, Delete from a key, the pop-up or the detail list, a moving
// drag); it marks the hierarchy changed.
int BHNAV_RemoveNode(void* tview, TVIEW_Node* node);
// Opens the business function of the selected node (or of the window node's function): 1 when
// its first window opened.
int BHNAV_GotoSelectedBFuncNode(void* tview, void* node);
int BHNAV_IsBFuncNode(void* tview, void* node);
void BHNAV_DestroyNodeData(void* data);
// The business function's new instance, its first window opened; null when that window did not.
BFuncInstanceInfo* BHNAV_OpenBFunc(BFuncInfo* info);
int BHNAV_OpenBFuncByIndex(int area, int function);
// Before opening: 1 when the first window's application is not connected (an alert said so), 2
// when every application is connected, else the user's answer to going on without some windows
// (2 yes, 1 no).
int BHNAV_CheckConnections(BFRec* function);
// A window of an instance closed: its slot is emptied; the instance goes with its last window.
void BHNAV_WindowClosed(void* window, BFuncInfo* info, BFuncInstanceInfo* instance);
void BHNAV_FreeInstance(BFuncInfo* info, BFuncInstanceInfo* instance);
// 1 when the paste item may go on the target node.
int BHNAV_CheckPossiblePasteBFuncNode(void* tview, TVIEW_Node* target, int copyDrag);
// A window taken from the GoTo list (the record is taken over as the paste item) dropped on a
// node: 1 when a copy was added to the target's business function, 0 when refused (a window of
// that Label is there: the reason in the status bar).
int BHNAV_DropGotoWindow(void* tview, TVIEW_Node* target, BFWindowRec* window);
// Makes a window record (taken over) the pending paste item: its node data, or null (and the
// record freed) without a tree.
NodePrivateData* BHNAV_SetPasteWindow(BFWindowRec* window);
// A drag toward the tree over (133) or dropped on (134) its node under the mouse, else its
// selected node: 1 when handled.
int BHNAV_HandleTreeDrop(void* tview, int event);
// The end of an in-place edit of a node's label: areas and functions renamed when the editor
// accepts, else (and for windows) the old label back.
void BHNAV_DisplayNodeInfo(void* tview, TVIEW_Node* node);
// A drag of a node (not the object's own) toward a node of a Business Functions tree.
void BHNAV_BeginDragNode(void* tview, TVIEW_Node* node, int copy);
// The dragged node dropped on the target (moved unless copied): 1 when pasted.
int BHNAV_DropOnNode(void* tview, void* sourceView, TVIEW_Node* target, int copy);
// The file the hierarchy is saved to: 1 saved, 0 not (an alert says so).
int BHNAV_SaveHierarchy();
