// Keys in the navigator's tree on the business functions: Ctrl+C copies, Ctrl+X cuts and Ctrl+V
// pastes (the same commands as the detail list's keys), Delete deletes after the question, Enter
// opens the selected business function. The object's own node is neither copied, cut nor deleted.
#include "dkl/hierarchy/bhdet.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"

namespace {

bool S_IsObjectNode(void* nav, TVIEW_Node* node) { return node == HLNAV_GetActObjPtr(nav, BHNAV_OBJECT); }

bool S_IsBFuncNode(const TVIEW_Node* node) {
    auto* item = node ? static_cast<NavNodeItem*>(TVIEW_GetNodeItem(node)) : nullptr;
    return item && item->actObj == HLNAV_ACT_BFUNC;
}

void S_Delete(void* tview, TVIEW_Node* node) {
    auto* data = static_cast<NodePrivateData*>(HLNAV_GetActObjNodePrivateData(tview, node));
    // A business area or function with open windows stays: its open instances hold its records.
    if (!data || BHNAV_CheckCutDelete(data)) return;
    BHNAV_DeleteBFuncNode(tview, node, 1);
}

}  // namespace

// A key in the navigator's tree on a node of the business functions: 1 when handled, 0 when the
// tree's own handling takes it.
int BHNAV_TreeKey(void* tview) {
    if (!tview || !VOBJ_HasFocus(tview, 0)) return 0;
    if (EVT_GetModifiers() & ~static_cast<unsigned>(EVT_MOD_MASK)) return 0;
    void* nav = VOBJ_GetWindow(tview);
    TVIEW_Node* node = HLNAV_GetSelectedActObjNode(nav);
    if (!S_IsBFuncNode(node)) return 0;
    bool objectNode = S_IsObjectNode(nav, node);
    switch (EVT_GetKey()) {
    case 2: {
        VOBJ_ConsumeKey(tview);
        int character = EVT_GetChar();
        if (character == 'V' || !objectNode) BHNAV_EditKey(nav, tview, node, character);
        return 1;
    }
    case KEY_CODE_DELETE:
        VOBJ_ConsumeKey(tview);
        if (!objectNode) S_Delete(tview, node);
        return 1;
    case 8:
    case KEY_CODE_ENTER:
        VOBJ_ConsumeKey(tview);
        BHNAV_GotoSelectedBFuncNode(tview, node);
        return 1;
    default: return 0;
    }
}
