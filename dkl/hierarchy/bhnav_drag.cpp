// Renaming areas and business functions in place in the navigator's tree, and dragging nodes of
// the Business Functions tree onto other nodes (moved, or copied with the control key).
#include <cstring>
#include <string>

#include "dkl/hierarchy/bhdet.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/hierarchy/hier_bits.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"

namespace {

using hier_bits::ChildIndex;

using hier_bits::PrivateData;

// Null counts as empty text. Line breaks are dropped wherever they stand and blanks are cut at the
// end, while leading blanks stay: " Sales\r\n  " becomes " Sales".
std::string S_CleanDragText(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '\n' && *p != '\r') out += *p;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The format must take an integer first and a string second, since the count and the label are
// passed in that order. A result longer than 399 characters is cut.
std::string S_FormatDrag(const char* format, int count, const std::string& label) {
    char text[400];
    std::snprintf(text, sizeof text, format, count, label.c_str());
    return text;
}

// A window of the function node (or among the window node's siblings) has the label.
bool S_LabelTaken(void* tview, TVIEW_Node* functionNode, const char* label) {
    // A null function node ends the loop at once, so the answer is false. The comparison is exact,
    // case included.
    for (int i = 0; functionNode && i < TVIEW_GetChildCount(functionNode); ++i) {
        const char* text = TVIEW_GetNodeText(TVIEW_GetRelative(tview, functionNode, TVIEW_CHILD, i));
        if (text && label && std::strcmp(text, label) == 0) return true;
    }
    return false;
}

}  // namespace

// The node already shows the edited text when this runs, so the new name is read from the node and
// the old one has to come from the hierarchy record. A node without business-function data is left
// as it is.
void BHNAV_DisplayNodeInfo(void* tview, TVIEW_Node* node) {
    NodePrivateData* data = PrivateData(tview, node);
    if (!data) return;
    void* nav = VOBJ_GetWindow(tview);
    void* container = HLNAV_GetActObjDetailContainer(nav, BHNAV_OBJECT);
    std::string text = S_CleanDragText(TVIEW_GetNodeText(node));
    if (data->type == BHWGT_NODE_AREA) {
        auto* area = static_cast<BAreaInfo*>(data->data);
        // The rename is tried before anything is redrawn: the short name, the text fields and the
        // detail list are refreshed after it succeeds, so a refused name does not reach them.
        if (BHEDT_RenameBArea(tview, node, text.c_str())) {
            TVIEW_Update(tview);
            HLNAV_SetActObjChildShortName(nav, BHNAV_OBJECT, node,
                                          S_FormatDrag("%d business function(s) in '%s' ", TVIEW_GetChildCount(node), text).c_str());
            HLNAV_DisplayNodeTEds(nav, BHNAV_OBJECT);
            BHNAV_FillDetailList(tview, node);
        } else {
            // The tree still holds the refused text here; the area's record has kept the old
            // label.
            const char* label = BHIR_GetBALabel(area->area);
            TVIEW_SetNodeText(tview, node, label ? label : "");
        }
    } else if (data->type == BHWGT_NODE_FUNCTION) {
        auto* info = static_cast<BFuncInfo*>(data->data);
        if (BHEDT_RenameBFunc(tview, node, text.c_str())) {
            TVIEW_Update(tview);
            // The windows are counted in the function's record, whereas the area branch counts
            // child nodes of the tree.
            HLNAV_SetActObjChildShortName(nav, BHNAV_OBJECT, node,
                                          S_FormatDrag("%d window(s) in '%s' ", BHIR_GetWinCount(info->function), text).c_str());
            HLNAV_DisplayNodeTEds(nav, BHNAV_OBJECT);
            BHNAV_FillDetailList(tview, node);
            // The row is selected after the list has been filled, by the node's index among its
            // siblings.
            BHNAV_SelectDetailRow(container, ChildIndex(tview, node));
        } else {
            const char* label = BHIR_GetBFLabel(info->function);
            TVIEW_SetNodeText(tview, node, label ? label : "");
        }
    } else if (data->type == BHWGT_NODE_WINDOW) {
        // Window labels change only through their properties.
        const char* label = BHIR_GetWinLabel(static_cast<BFWindowRec*>(data->data));
        TVIEW_SetNodeText(tview, node, label ? label : "");
    }
}

void BHNAV_BeginDragNode(void* tview, TVIEW_Node* node, int copy) {
    NodePrivateData* data = PrivateData(tview, node);
    BFCommonData* common = BHNAV_GetCommonData();
    if (!data || !common || data->type == BHWGT_NODE_ROOT) return;
    // A move takes the node away as a cut does: nothing open is moved (a copy leaves it in place).
    if (!copy && BHNAV_CheckCutDelete(data)) return;
    // This check holds for copies as well as moves, unlike the open check above it.
    if (BHEDT_CheckCut(tview, node) != 1) return;
    // The drop is told its target but not its source node, so the node is kept in the common data,
    // where BHNAV_DropOnNode finds it.
    BHWGT_SetDragNode(common, node);
    // The copy has to come before the drag starts, because the drag carries the paste item and the
    // later paste works from it.
    BHEDT_CopyNode(tview, node);
    DND_BeginDrag(tview, copy ? BHNAV_NODE_COPY_DRAG_TYPE : BHNAV_NODE_DRAG_TYPE, BHWGT_GetPasteItem(common));
}

int BHNAV_DropOnNode(void* tview, void* sourceView, TVIEW_Node* target, int copy) {
    BFCommonData* common = BHNAV_GetCommonData();
    if (!common || !target) return 0;
    auto* dragged = static_cast<TVIEW_Node*>(BHWGT_GetDragNode(common));
    // Dropping a node on itself ends here; a move would otherwise delete the target before pasting
    // onto it.
    if (!dragged || dragged == target) {
        BHWGT_SetDragNode(common, nullptr);
        return 0;
    }
    NodePrivateData* draggedData = PrivateData(sourceView, dragged);
    NodePrivateData* targetData = PrivateData(tview, target);
    if (!draggedData || !targetData) {
        BHWGT_SetDragNode(common, nullptr);
        return 0;
    }
    if (draggedData->type == BHWGT_NODE_WINDOW) {
        TVIEW_Node* own = TVIEW_GetRelative(sourceView, dragged, TVIEW_PARENT, 0);
        // A window dropped on another window is meant for that window's function. Areas and the
        // root give null, which skips the label check and leaves the decision to
        // BHNAV_CheckPossiblePasteBFuncNode.
        TVIEW_Node* function = targetData->type == BHWGT_NODE_WINDOW ? TVIEW_GetRelative(tview, target, TVIEW_PARENT, 0)
                                                                     : targetData->type == BHWGT_NODE_FUNCTION ? target : nullptr;
        bool sameFunction = function && function == own;
        // The dragged window's own function is exempt, since the search would find the dragged
        // window itself under that label.
        if (function && !sameFunction && S_LabelTaken(tview, function, TVIEW_GetNodeText(dragged))) {
            STBAR_SetHighlightText("Cannot paste, window ( screen ) exists");
            BHWGT_SetDragNode(common, nullptr);
            return 0;
        }
    }
    if (!BHNAV_CheckPossiblePasteBFuncNode(tview, target, copy)) return 0;
    if (!copy) {
        // Whatever opened since the drag began is checked again where every removal is checked.
        if (!BHNAV_RemoveNode(sourceView, dragged)) {
            BHWGT_SetDragNode(common, nullptr);
            return 0;
        }
        TVIEW_Update(sourceView);
    }
    // After a move the dragged node is already gone, so the paste relies on the paste item filled
    // when the drag began.
    BHEDT_PasteNode(tview, target);
    BHWGT_SetDragNode(common, nullptr);
    TVIEW_Update(tview);
    void* nav = VOBJ_GetWindow(tview);
    if (sourceView == tview) {
        HLNAV_SelectGivenNode(nav, target);
        RES_NotifyData(tview, KEV_NODE_SELECTED, target);
    } else {
        // The refresh deletes and rebuilds the nodes below the object, so the target pointer must
        // not be used after it.
        BHNAV_RefreshTree(nav);
    }
    // The area that took the node counts it at once, as after a paste.
    BHNAV_ShowAreaCount(nav);
    return 1;
}
