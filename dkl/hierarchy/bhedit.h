// Editing the business hierarchy in the navigator's Business Functions tree: new areas and
// business functions, renaming, cut checks, copy and paste, import from another Business
// Function file, Save As, and the properties dialogs. Every operation keeps three things aligned:
// the hierarchy records (HierIR, BARec, BFRec, BFWindowRec), the navigator records (BAreaInfo,
// BFuncInfo and the open instances' window slots) and the tree nodes; a record's position in its
// list is its node's position among its siblings.
#pragma once

#include <string>
#include <vector>

#include "dkl/hierarchy/bhwgt.h"
#include "platform/kit/kit.h"

enum { BHEDT_NEW_BFUNC = 1581, BHEDT_NEW_BAREA = 1582 };
enum { BHEDT_MAX_LABEL = 32 };

// New Business Area (1582) or New Business Function (1581) at the selected node.
void BHEDT_NewNode(void* view, TVIEW_Node* node, int id);
// A label typed in place: 1 accepted (the record holds it), 0 refused (the caller puts the node's
// old text back).
int BHEDT_RenameBArea(void* view, TVIEW_Node* node, const char* text);
int BHEDT_RenameBFunc(void* view, TVIEW_Node* node, const char* text);
// The view's label editor, just opened, holds the label whole: one longer than a rename may give
// (a file may hold it) widens the editor to it, so the editor never cuts it and Enter without a
// change renames nothing.
void BHEDT_EditWholeLabel(void* view, const char* label);
// 1 when the node may be cut or deleted.
int BHEDT_CheckCut(void* view, TVIEW_Node* node);
// The paste item becomes a private copy of the node's data (areas, functions, windows).
void BHEDT_CopyNode(void* view, TVIEW_Node* node);
NodePrivateData* BHEDT_CopyBANodeData(const NodePrivateData* data);
NodePrivateData* BHEDT_CopyBFNodeData(const NodePrivateData* data);
NodePrivateData* BHEDT_CopyWinNodeData(const NodePrivateData* data);
// Frees node data made by the copies above (or records taken out of the lists) with its records.
void BHEDT_FreeNodeData(NodePrivateData* data);
// The paste item pasted on the target: 1 carried out or handled, 0 refused.
int BHEDT_PasteNode(void* view, TVIEW_Node* target);
// Takes the node's records out of the lists (the node data keeps pointing at them), or puts them
// in at the node's position (before = 1) or after it (before = 0).
void BHEDT_RemoveNodeRecords(NodePrivateData* data, void* view, TVIEW_Node* node);
// A node's records taken out of the hierarchy to be freed once the node is deleted (a cut keeps a
// copy, a move pastes a copy): BHEDT_FreeTakenRecords frees what BHEDT_TakeNodeRecords took.
struct BHEDT_Taken {
    int type = 0;
    void* record = nullptr;   // BARec, BFRec or BFWindowRec
    void* info = nullptr;     // the navigator's BAreaInfo or BFuncInfo kept beside it
};
BHEDT_Taken BHEDT_TakeNodeRecords(NodePrivateData* data, void* view, TVIEW_Node* node);
void BHEDT_FreeTakenRecords(BHEDT_Taken taken);
void BHEDT_InsertNodeRecords(NodePrivateData* data, void* view, TVIEW_Node* node, int before);
// Tree nodes for an area (with its functions and windows), a function (with its windows) or a
// window, under parent after the sibling (null: first): the new node.
TVIEW_Node* BHEDT_AddBANodes(void* view, TVIEW_Node* parent, TVIEW_Node* after, BAreaInfo* area);
TVIEW_Node* BHEDT_AddBFNodes(void* view, TVIEW_Node* parent, TVIEW_Node* after, BFuncInfo* function);
TVIEW_Node* BHEDT_PasteScr(void* view, TVIEW_Node* parent, TVIEW_Node* after, BFWindowRec* window);
// A label unique among the node and its siblings: "Untitled" for a blank text, at most 32
// characters, "(n)" appended (after cutting at the first "("). The buffer needs 8 spare
// characters; with no node the text is only made non-blank.
char* BHEDT_MakeUniqueLabel(void* navWin, TVIEW_Node* node, char* text);
// The same over a list of labels (compared without regard to case and trailing blanks).
std::string BHEDT_UniqueLabel(const std::vector<std::string>& siblings, const std::string& label);
void BHEDT_MarkChanged(void* navWin);
void BHEDT_ShowWindowCount(void* view, TVIEW_Node* node, BFuncInfo* function);
// The import command: the number of business functions pasted.
int BHEDT_ImportBFuncs(void* view, TVIEW_Node* node);
// Save As: 1 written, 0 cancelled, declined or not written.
int BHEDT_SaveAs(HierIR* tree);

// ---- Properties dialogs ----
struct BFPropsData {
    int32_t changed;
    void* copy;              // BARec*, BFRec* or BFWindowRec* being edited
    void* treeRecord;        // BARec* or BFRec* in the tree; null for a window
    void* view;
    TVIEW_Node* node;
    int32_t nodeType;
};
// The dialog of the node: nonzero when confirmed, 0 cancelled, -1 for a node without data or of
// type 3. A pasted window (its node data, not taken over) is placed by the user in the list.
int BHEDT_LoadShowProperties(void* view, TVIEW_Node* node, NodePrivateData* pasted);
int BHEDT_IsBFOpen(const NodePrivateData* data);
// The dialog's fields and buttons (window: the dialog or any object in it): the name field taken
// into the copy (1) or refused (0, the copy's Label put back); the Info field taken; the copy
// applied to the tree's area or business function; the business function's windows given the
// order of the list rows; the icon button.
int BHEDT_CheckNameField(void* window);
void BHEDT_ApplyInfoField(void* window);
void BHEDT_ApplyBAProperties(void* window);
void BHEDT_ApplyBFProperties(void* window);
void BHEDT_ReorderWindows(void* list);
int BHEDT_ChooseIcon(void* button, int event);
