// The Business Functions object's pop-up menu: which items are on for the selected node, and the
// commands (cut, copy, paste, save, properties, new nodes, import, view mode, delete) with the
// checks that keep open business functions from being cut or deleted.
#include <cstring>
#include <string>

#include "dkl/hierarchy/bhdet.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/hierarchy/hier_bits.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/hlnav.h"
#include "dkl/shell/nmbar.h"
#include "wkres/wkres_access.h"

namespace {

using hier_bits::NavTree;

using hier_bits::PrivateData;

using dkl_bits::InfoAlert;

// These kinds are what S_SelectionKind answers and BHNAV_EnableMenu chooses by. kKindOther is a
// selected node whose text matches no area or function label.
constexpr int kKindArea = 0;
constexpr int kKindFunction = 1;
constexpr int kKindOther = 4;
constexpr const char* kAskDelete = "Are you sure you want to delete '%s' and all of its contents?";

void* S_Container(void* nav) { return HLNAV_GetActObjDetailContainer(nav, BHNAV_OBJECT); }

// Cleans a label for a question: line breaks go, trailing blanks go, and a label with nothing left
// becomes one blank. "Stock\n " gives "Stock", and "\n" gives " ".
std::string S_CleanMenuText(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '\n' && *p != '\r') out += *p;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? " " : out;
}

// An answer other than Yes counts as no. The alert belongs to this function and is released once
// the answer has been taken.
bool S_AskQuestion(const std::string& text) {
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(text.c_str());
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer == ALRTW_YES;
}

// The text is cut at 599 characters, so a very long label can lose the end of the question.
std::string S_AskDeleteText(const char* label) {
    char text[600];
    std::snprintf(text, sizeof text, kAskDelete, S_CleanMenuText(label).c_str());
    return text;
}

void S_Refused(const char* text) {
    STBAR_SetHoldMessage(1);
    STBAR_SetHighlightText(text);
}

// The label of the area a business function's window belongs to.
const char* S_AreaLabelOf(const BFuncInfo* info) {
    // Null comes back when the info, its function or the function's parent area is missing;
    // S_Equal then matches it with nothing.
    const BFRec* function = info ? info->function : nullptr;
    return function && function->parent ? BHIR_GetBALabel(function->parent) : nullptr;
}

// Null equals nothing, not even another null, so records without a label do not match each other.
bool S_Equal(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Some open window belongs to a business function of an area with the label (and, with a
// function given, to a function of the same label and section).
bool S_IsOpen(const char* areaLabel, const BFRec* function) {
    // The match goes by label and not by record, so areas sharing a label count as open together.
    // Windows without business-function info are passed over, and the array built here is disposed
    // of before returning.
    DynArray* open = NMBAR_BuildOWArray(WMGR_GetMainWin());
    bool found = false;
    for (int i = 0; open && i < ARR_Count(open) && !found; ++i) {
        auto* info = static_cast<BFuncInfo*>(CWIN_GetBFuncInfo(ARR_Get(open, i)));
        if (!info || !S_Equal(S_AreaLabelOf(info), areaLabel)) continue;
        // Without a function, one open window in the area is enough. With one, label and section
        // must both agree, so functions of the same label in different sections are told apart.
        found = !function || (S_Equal(BHIR_GetBFLabel(info->function), BHIR_GetBFLabel(function)) &&
                               S_Equal(info->function->section, function->section));
    }
    ARR_Dispose(open);
    return found;
}

// Must be called before the node is removed, while its neighbours can still be reached. Among A, B
// and C, removing B gives A with previousFirst and C without. Removing C without previousFirst
// gives the parent, not B.
TVIEW_Node* S_NextNode(void* tview, TVIEW_Node* node, bool previousFirst) {
    TVIEW_Node* prev = TVIEW_GetRelative(tview, node, TVIEW_PREVIOUS, 0);
    TVIEW_Node* next = TVIEW_GetRelative(tview, node, TVIEW_NEXT, 0);
    TVIEW_Node* parent = TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0);
    if (previousFirst) return prev ? prev : next ? next : parent;
    return next ? next : parent;
}

// A null node is accepted and changes nothing, which callers rely on when no node is left to
// select.
void S_SelectAndNotify(void* nav, void* tview, TVIEW_Node* node) {
    if (!node) return;
    HLNAV_SelectGivenNode(nav, node);
    RES_NotifyData(tview, KEV_NODE_SELECTED, node);
}

// The tree node a command acts on: a row of the detail list stands for its business function; the
// container without a row stands for the shown area.
TVIEW_Node* S_TargetNode(void* nav, void* view, TVIEW_Node* node) {
    // A node from the tree passes through unchanged. The result can be null, when a row has no
    // tree node or no area is shown, so callers test it.
    if (view != S_Container(nav)) return node;
    if (BFDetailRow* row = BHNAV_GetDetailRow(node)) return static_cast<TVIEW_Node*>(row->node);
    return BHNAV_GetCurShownBArea(nav);
}

// The kind is found by comparing the node's text with the hierarchy's labels. Areas are searched
// first, so a text that names both an area and a function answers kKindArea. With nothing selected
// the answer is kKindFunction, where the selected detail rows decide most items.
int S_SelectionKind(void* nav) {
    TVIEW_Node* node = HLNAV_GetSelectedActObjNode(nav);
    if (!node) return kKindFunction;
    const char* text = TVIEW_GetNodeText(node);
    HierIR* tree = NavTree();
    for (int16_t a = 0; a < BHIR_GetBACount(tree); ++a)
        if (S_Equal(BHIR_GetBALabel(BHIR_GetBA(tree, a)), text)) return kKindArea;
    for (int16_t a = 0; a < BHIR_GetBACount(tree); ++a) {
        BARec* area = BHIR_GetBA(tree, a);
        for (int16_t f = 0; f < BHIR_GetBFCount(area); ++f)
            if (S_Equal(BHIR_GetBFLabel(BHIR_GetBF(area, f)), text)) return kKindFunction;
    }
    return kKindOther;
}

int S_SelectedRowCount(void* nav) {
    void* container = S_Container(nav);
    if (!container) return 0;
    DynArray* selected = TVIEW_GetSelNodes(container);
    int count = ARR_Count(selected);
    ARR_Dispose(selected);
    return count;
}

// The item is set in the menu itself and in its direct submenus, so callers need not know which of
// them holds it. Deeper levels are not reached.
void S_Set(void* menu, int id, bool on) {
    MENU_SetItemEnabled(menu, id, on ? 1 : 0);
    for (int i = 0; i < MENU_GetCount(menu); ++i)
        if (void* sub = MENU_GetSubMenuAt(menu, i)) MENU_SetItemEnabled(sub, id, on ? 1 : 0);
}

void* S_Cascade(void* menu, const char* text) {
    int at = MENU_FindItemText(menu, text);
    return at >= 0 ? MENU_GetSubMenuAt(menu, at) : nullptr;
}

}  // namespace

// Answers 1 when the node must stay, with the reason in the status bar, and 0 when it may go.
// Windows and null data get 0: callers test for null themselves, and deleting a window has its own
// check in S_CheckDeleteWindow.
int BHNAV_CheckCutDelete(const NodePrivateData* data) {
    if (!data) return 0;
    if (data->type == BHWGT_NODE_AREA) {
        auto* area = static_cast<const BAreaInfo*>(data->data);
        if (area && S_IsOpen(BHIR_GetBALabel(area->area), nullptr)) {
            S_Refused("Can not cut or delete a Business Area when one of its Business Functions is open.");
            return 1;
        }
    } else if (data->type == BHWGT_NODE_FUNCTION) {
        auto* info = static_cast<const BFuncInfo*>(data->data);
        if (info && S_IsOpen(S_AreaLabelOf(info), info->function)) {
            S_Refused("Can not cut or delete a Business Function when one of its windows is open.");
            return 1;
        }
    }
    return 0;
}

// A window entry of an open business function stays: the function's open instances keep one
// slot per entry, as the properties dialog's Delete also refuses.
static int S_CheckDeleteWindow(void* tview, TVIEW_Node* node, const NodePrivateData* data) {
    if (!data || data->type != BHWGT_NODE_WINDOW) return 0;
    // Whether a window entry may go depends on its function, so the parent node's data is looked
    // up. A window node without a function as parent is not refused here.
    NodePrivateData* parent = PrivateData(tview, TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0));
    auto* info = parent && parent->type == BHWGT_NODE_FUNCTION ? static_cast<const BFuncInfo*>(parent->data) : nullptr;
    if (!info || !S_IsOpen(S_AreaLabelOf(info), info->function)) return 0;
    S_Refused("You can not delete a window while the Business Function is open");
    return 1;
}

int BHNAV_RemoveNode(void* tview, TVIEW_Node* node) {
    NodePrivateData* data = PrivateData(tview, node);
    if (!data || data->type == BHWGT_NODE_ROOT || BHNAV_CheckCutDelete(data) || BHEDT_CheckCut(tview, node) != 1) return 0;
    void* nav = VOBJ_GetWindow(tview);
    BHEDT_MarkChanged(nav);
    // The records are detached while the node still exists and freed only after it has been
    // deleted.
    BHEDT_Taken taken = BHEDT_TakeNodeRecords(data, tview, node);
    // The navigator may still point at the node being deleted, so both pointers are emptied first.
    // Callers that want a new selection pick it before calling and set it afterwards.
    HLNAV_SetSelectedActObjNode(nav, nullptr);
    HLNAV_SetLastQueriedNode(nav, nullptr);
    TVIEW_DeleteNode(tview, node);
    BHEDT_FreeTakenRecords(taken);
    return 1;
}

void BHNAV_EnableMenu(void* nav, void* menu, int kind) {
    NodePrivateData* paste = BHWGT_GetPasteItem(BHNAV_GetCommonData());
    // -1 stands for an empty paste item.
    int pasteType = paste ? paste->type : -1;
    int rows = S_SelectedRowCount(nav);
    bool newArea = kind != kKindFunction, newFunction = kind != kKindOther, import = kind != kKindOther;
    bool pasteOn = false, deleteOn = false, single = false;
    if (kind == kKindArea) {
        // An area takes areas and functions but no windows. The item itself is tested too, because
        // -1 also differs from the window type.
        pasteOn = paste && pasteType != BHWGT_NODE_WINDOW;
        deleteOn = single = true;
    } else if (kind == kKindFunction) {
        pasteOn = pasteType == BHWGT_NODE_FUNCTION || pasteType == BHWGT_NODE_WINDOW;
        // For a function the selected rows of the detail list count: three rows keep Delete on but
        // turn off Cut, Copy, Properties and Import, which need exactly one.
        deleteOn = rows >= 1;
        single = rows == 1;
    } else {
        pasteOn = pasteType == BHWGT_NODE_AREA;
    }
    // A menu without an Insert item is left untouched.
    if (MENU_FindItemText(menu, "Insert") < 0) return;
    S_Set(menu, BHNAV_CMD_NEW_AREA, newArea);
    S_Set(menu, BHNAV_CMD_NEW_FUNCTION, newFunction);
    if (void* insert = S_Cascade(menu, "Insert")) {
        MENU_SetItemCheck(insert, BHNAV_CMD_NEW_AREA, newArea ? 1 : 0);
        MENU_SetItemCheck(insert, BHNAV_CMD_NEW_FUNCTION, newFunction ? 1 : 0);
    }
    // Import needs a single target: an area, or one selected function row. On other nodes both
    // flags are off.
    S_Set(menu, BHNAV_CMD_IMPORT, import && single);
    S_Set(menu, BHNAV_CMD_PASTE, pasteOn);
    S_Set(menu, BHNAV_CMD_DELETE, deleteOn);
    for (int id : {BHNAV_CMD_CUT, BHNAV_CMD_COPY, BHNAV_CMD_PROPERTIES}) S_Set(menu, id, single);
    for (int id : {BHNAV_CMD_SAVE, BHNAV_CMD_SAVE_AS, BHNAV_CMD_VIEW_MODE}) S_Set(menu, id, true);
}

void BHNAV_MenuUpdateHandler(void* nav, void* menu) { BHNAV_EnableMenu(nav, menu, S_SelectionKind(nav)); }

void BHNAV_MenuHandler(void* nav, int id, void* popup) {
    void* view = nullptr;
    TVIEW_Node* node = nullptr;
    // A pop-up brings its own view and node. Without a record the command applies to the tree and
    // its selected node.
    if (auto* record = static_cast<BHNavPopupRecord*>(popup)) {
        view = record->view;
        node = record->node;
    } else {
        view = HLNAV_GetActObjTView(nav);
        node = HLNAV_GetSelectedActObjNode(nav);
    }
    // The detail list may come without a node, since S_TargetNode then falls back to the shown
    // area; other views need one.
    if (!view || (!node && view != S_Container(nav))) {
        InfoAlert("Could not perform this operation");
        return;
    }
    BHNAV_DoMenuCommand(nav, view, node, id);
}

void BHNAV_ShowAreaCount(void* nav) {
    void* tview = HLNAV_GetActObjTView(nav);
    TVIEW_Node* node = HLNAV_GetSelectedActObjNode(nav);
    if (!node) return;
    TVIEW_Node* parent = TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0);
    auto* parentData = PrivateData(tview, parent);
    // A node directly below the root is itself the area; for a selected function the area is its
    // parent.
    TVIEW_Node* area = parentData && parentData->type == BHWGT_NODE_ROOT ? node : parent;
    if (!area) return;
    char text[400];
    std::snprintf(text, sizeof text, "%d business function(s) in '%s' ", TVIEW_GetChildCount(area), TVIEW_GetNodeText(area));
    HLNAV_SetActObjChildShortName(nav, BHNAV_OBJECT, area, text);
    TVIEW_Node* object = TVIEW_GetRelative(tview, area, TVIEW_PARENT, 0);
    // The first area's text also serves as the object's own short name. With Sales before Stock, a
    // change in Stock leaves that name alone.
    if (object && TVIEW_GetRelative(tview, object, TVIEW_CHILD, 0) == area) HLNAV_SetActObjShortName(nav, BHNAV_OBJECT, text);
    HLNAV_DisplayNodeTEds(nav, BHNAV_OBJECT);
}

void BHNAV_DoMenuCommand(void* nav, void* view, TVIEW_Node* node, int id) {
    void* tview = HLNAV_GetActObjTView(nav);
    void* container = S_Container(nav);
    // From here on the node is one of the tree, even when the command came from a detail row, so
    // the commands below are given the tree as their view.
    node = S_TargetNode(nav, view, node);
    switch (id) {
    case BHNAV_CMD_CUT: if (node) BHNAV_CutGivenNode(nav, tview, node); break;
    case BHNAV_CMD_COPY: if (node) BHEDT_CopyNode(tview, node); break;
    case BHNAV_CMD_PASTE:
        if (!node) break;
        STBAR_SetMessage1("");
        BHEDT_PasteNode(tview, node);
        TVIEW_Update(tview);
        // Selecting the target again and sending the notice lets the navigator show what was
        // pasted.
        S_SelectAndNotify(nav, tview, node);
        break;
    case BHNAV_CMD_SAVE:
        WMGR_SetWaitState(nav, 1);
        BHNAV_SaveHierarchy();
        WMGR_SetWaitState(nav, 0);
        break;
    case BHNAV_CMD_SAVE_AS: BHEDT_SaveAs(NavTree()); break;
    case BHNAV_CMD_PROPERTIES: if (node) BHEDT_LoadShowProperties(tview, node, nullptr); break;
    case BHNAV_CMD_NEW_FUNCTION:
    case BHNAV_CMD_NEW_AREA: BHEDT_NewNode(tview, node, id); break;
    case BHNAV_CMD_IMPORT:
        if (!node) break;
        BHEDT_ImportBFuncs(tview, node);
        WMGR_SetWaitState(nav, 1);
        BHNAV_FillDetailList(tview, node);
        RES_NotifyData(tview, KEV_NODE_SELECTED, node);
        WMGR_SetWaitState(nav, 0);
        break;
    case BHNAV_CMD_VIEW_MODE: BHNAV_SwitchDetailViewMode(container); break;
    case BHNAV_CMD_DELETE: if (node) BHNAV_DeleteCommand(tview, container, node); break;
    default: break;
    }
    // These commands can change how many functions an area has. Deleting rows is not listed
    // because BHNAV_DeleteCommand refreshes the count itself.
    if (id == BHNAV_CMD_CUT || id == BHNAV_CMD_PASTE || id == BHNAV_CMD_NEW_FUNCTION) BHNAV_ShowAreaCount(nav);
}

void BHNAV_CutGivenNode(void* nav, void* tview, TVIEW_Node* node) {
    // With several rows selected nothing is cut, as the paste item is made from one node.
    if (S_SelectedRowCount(nav) > 1) return;
    NodePrivateData* data = PrivateData(tview, node);
    if (!data || BHNAV_CheckCutDelete(data)) return;
    STBAR_SetMessage1("");
    // Checked before the copy, so that a refused cut leaves the earlier paste item in place.
    if (BHEDT_CheckCut(tview, node) != 1) return;
    // Both the next node and the copy need the node alive, so they come before the removal.
    TVIEW_Node* next = S_NextNode(tview, node, false);
    BHEDT_CopyNode(tview, node);
    if (!BHNAV_RemoveNode(tview, node)) return;
    TVIEW_Update(tview);
    BHNAV_SetDetailData(nav, 1);
    S_SelectAndNotify(nav, tview, next);
}

// Accepts a row of the detail list or a node of the tree, told apart by the widget; another widget
// gives null. The result is the node to select next, or null when nothing was deleted. The
// question is asked when ask is 1; BHNAV_DeleteCommand passes 0 for rows it has already asked
// about.
TVIEW_Node* BHNAV_DeleteBFuncNode(void* widget, TVIEW_Node* node, int ask) {
    void* nav = widget ? VOBJ_GetWindow(widget) : nullptr;
    void* tview = HLNAV_GetActObjTView(nav);
    void* container = S_Container(nav);
    TVIEW_Node* row = nullptr;
    // The widget is tested as well, since a missing container would equal a null widget.
    if (widget == container && widget) {
        row = node;
        BFDetailRow* detail = BHNAV_GetDetailRow(row);
        node = detail ? static_cast<TVIEW_Node*>(detail->node) : nullptr;
    } else if (widget != tview) {
        return nullptr;
    }
    NodePrivateData* data = PrivateData(tview, node);
    if (!data) return nullptr;
    // Every delete is checked here, the detail list's rows too: nothing open is taken away.
    if (BHNAV_CheckCutDelete(data) || S_CheckDeleteWindow(tview, node, data)) return nullptr;
    if (ask == 1 && !S_AskQuestion(S_AskDeleteText(TVIEW_GetNodeText(node)))) return nullptr;
    TVIEW_Node* answer = S_NextNode(tview, node, true);
    TVIEW_Node* next = S_NextNode(tview, node, false);
    bool function = data->type == BHWGT_NODE_FUNCTION;
    bool area = data->type == BHWGT_NODE_AREA;
    if (!BHNAV_RemoveNode(tview, node)) return nullptr;
    // The row goes after its node was really removed, so a refused delete keeps both.
    if (row) BHNAV_DeleteDetailRow(container, row);
    TVIEW_Update(tview);
    // Rows are deleted in a loop, so selecting is left to the caller, which does it once at the
    // end.
    if (row) return answer;
    if (function) BHNAV_SetDetailData(nav, 1);
    if (function || area) S_SelectAndNotify(nav, tview, next);
    return next;
}

void BHNAV_DeleteCommand(void* tview, void* container, TVIEW_Node* node) {
    void* nav = VOBJ_GetWindow(tview);
    NodePrivateData* data = PrivateData(tview, node);
    // A single check on the target node comes before any question; each selected row is checked
    // again in BHNAV_DeleteBFuncNode.
    if (!data || BHNAV_CheckCutDelete(data)) return;
    if (data->type == BHWGT_NODE_AREA) {
        TVIEW_Node* next = S_NextNode(tview, node, true);
        if (!S_AskQuestion(S_AskDeleteText(TVIEW_GetNodeText(node))) || !BHNAV_RemoveNode(tview, node)) return;
        TVIEW_Update(tview);
        S_SelectAndNotify(nav, tview, next);
        return;
    }
    // For nodes other than areas, the selected rows are deleted and not the node passed in.
    // Without a container the array is empty and the command ends quietly.
    DynArray* selected = container ? TVIEW_GetSelNodes(container) : ARR_New();
    int count = ARR_Count(selected);
    if (count == 0) {
        ARR_Dispose(selected);
        return;
    }
    std::string question;
    if (count == 1) {
        BFDetailRow* row = BHNAV_GetDetailRow(static_cast<TVIEW_Node*>(ARR_Get(selected, 0)));
        question = row && row->node ? S_AskDeleteText(TVIEW_GetNodeText(static_cast<TVIEW_Node*>(row->node)))
                                    : "Are you sure you want to delete this Business Function?";
    } else {
        char text[200];
        std::snprintf(text, sizeof text, "Are you sure you want to delete these %d Business Functions?", count);
        question = text;
    }
    if (!S_AskQuestion(question)) {
        ARR_Dispose(selected);
        return;
    }
    WMGR_SetWaitState(nav, 1);
    TVIEW_Node* last = nullptr;
    for (int i = 0; i < count; ++i) {
        auto* row = static_cast<TVIEW_Node*>(ARR_Get(selected, i));
        TVIEW_Node* answer = BHNAV_DeleteBFuncNode(container, row, 0);
        // The answer of the last successful removal is kept, since an earlier one may name a node
        // deleted in a later round. With A and B selected out of A, B and C, deleting A answers B,
        // then deleting B answers C. If all are refused it stays null.
        if (answer) last = answer;
    }
    ARR_Dispose(selected);
    WMGR_SetWaitState(nav, 0);
    S_SelectAndNotify(nav, tview, last);
    TVIEW_Update(container);
    // The count is taken from the selected node, so it follows the selection above.
    BHNAV_ShowAreaCount(nav);
}

void BHNAV_RefreshTree(void* nav) {
    void* tview = HLNAV_GetActObjTView(nav);
    TVIEW_Node* object = HLNAV_GetActObjPtr(nav, BHNAV_OBJECT) ? static_cast<TVIEW_Node*>(HLNAV_GetActObjPtr(nav, BHNAV_OBJECT)) : nullptr;
    if (!tview || !object) return;
    WMGR_SetWaitState(WMGR_GetMainWin(), 1);
    STBAR_SetHighlightText("Updated the Business Functions.");
    // Remembered now because the object is collapsed before its children are deleted, and expanded
    // again once the new ones exist.
    bool expanded = TVIEW_IsExpanded(object) != 0;
    TVIEW_Expand(tview, object, 0);
    while (TVIEW_GetChildCount(object) > 0) TVIEW_DeleteNode(tview, TVIEW_GetRelative(tview, object, TVIEW_CHILD, 0));
    // These three may point at nodes just deleted, so they are emptied before the tree is built
    // and the object selected.
    HLNAV_SetLastQueriedNode(nav, nullptr);
    HLNAV_SetPrevSelectedActObjNode(nav, nullptr);
    HLNAV_SetSelectedActObjNode(nav, nullptr);
    BHNAV_BuildTree(nav, object);
    TVIEW_Update(tview);
    HLNAV_SelectGivenActObjNode(nav, BHNAV_OBJECT);
    if (expanded) TVIEW_Expand(tview, object, 1);
    BHNAV_SetDetailData(nav, 0);
    WMGR_SetWaitState(WMGR_GetMainWin(), 0);
}
