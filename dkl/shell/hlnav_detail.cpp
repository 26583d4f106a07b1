// The navigator's helpers for a tree view shown in detail mode, whose rows are the rows of a list
// box: focus loss, clicks on nodes and on the client area, a change of view mode, the list box's
// selection kept in step with the tree's, and the column under the mouse.
#include <cstring>

#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"
#include "platform/kit/tview_detail.h"

namespace {

bool S_Detail(void* tview) { return tview && TVIEW_GetViewMode(tview) == TVIEW_MODE_DETAIL; }

bool S_AnySelected(void* tview) {
    DynArray* selected = TVIEW_GetSelNodes(tview);
    bool any = ARR_Count(selected) > 0;
    ARR_Dispose(selected);
    return any;
}

// The node's place among the root's children, from 1; 0 when it is not one of them.
int S_RowOf(void* tview, TVIEW_Node* node) {
    TVIEW_Node* root = TVIEW_GetRoot(tview);
    for (int i = 0; i < TVIEW_GetChildCount(root); ++i)
        if (TVIEW_GetRelative(tview, root, TVIEW_CHILD, i) == node) return i + 1;
    return 0;
}

// The mouse followed until its button is released.
void S_FollowMouse(void* object) {
    EVT_BeginTrack(object);
    VOBJ_Point point{};
    while (EVT_TrackMouse(&point)) {
    }
    EVT_EndTrack();
}

bool S_IsClientPart(int part) {
    return part == TVIEW_HIT_CLIENT || part == TVIEW_HIT_HEADING || part == TVIEW_HIT_DIVIDER || part == TVIEW_HIT_BEYOND;
}

// The top-level window the object lies in.
void* S_TopWindowOf(void* object) {
    void* top = object;
    while (void* up = RES_GetParent(top)) top = up;
    return top;
}

}  // namespace

void HLNAV_TViewNfyFocusLost(void* tview, void** lbox) {
    TVIEW_DefNfy(tview, KEV_FOCUS_OUT);
    if (VOBJ_HasFocus(tview, 1)) return;   // its label editor is inside it
    // The focus went to another window (a dialog opened from here): the selection stays, so the
    // node is still what the window's commands and Shift+F10 act on when the focus comes back.
    if (void* now = VOBJ_GetFocus(); now && S_TopWindowOf(now) != S_TopWindowOf(tview)) return;
    if (!S_Detail(tview)) {
        TVIEW_UnselectAll(tview);
        return;
    }
    if (!S_AnySelected(tview)) return;
    HLNAV_DVuRightClickSelectWorkaround(lbox, tview, nullptr, 0, 0);
    TVIEW_UnselectAll(tview);
}

void HLNAV_TViewNfyNodeClick(void* tview, TVIEW_Node* node, void** lbox, int index) {
    STBAR_SetMessage1("");
    if (EVT_GetButton() != 3) {
        TVIEW_DetailDefNfy(tview, KEV_TVIEW_NODE_CLICK);
        return;
    }
    HLNAV_DVuRightClickSelectWorkaround(lbox, tview, node, 1, 1);
    TVIEW_DetailDefNfy(tview, KEV_TVIEW_NODE_CLICK);
    if (node && !TVIEW_IsSelected(node)) {
        TVIEW_UnselectAll(tview);
        TVIEW_SelectNode(tview, node, 1);
        TVIEW_ShowNode(tview, node);
        TVIEW_SetFocusNode(tview, node);
    }
    S_FollowMouse(tview);
    HLNAV_PopupMenuProcess(index, VOBJ_GetWindow(tview), nullptr);
}

void HLNAV_TViewNfyViewChange(void* tview) {
    STBAR_SetMessage1("");
    TVIEW_DetailDefNfy(tview, KEV_TVIEW_VIEW_CHANGE);
    if (S_Detail(tview)) RES_NotifyData(tview, KEV_TVIEW_REPORT_LIST, tview);
}

void HLNAV_TViewNfyClientAreaClick(void* tview, void** lbox, int index, void* data) {
    STBAR_SetMessage1("");
    if (S_IsClientPart(TVIEW_GetHitPart(tview))) {
        if (lbox && *lbox) VOBJ_SetFocus(*lbox);
        TVIEW_DetailDefNfy(tview, KEV_TVIEW_CLIENT_CLICK);
        return;
    }
    if (S_AnySelected(tview)) {
        HLNAV_DVuRightClickSelectWorkaround(lbox, tview, nullptr, 0, 0);
        TVIEW_UnselectAll(tview);
    }
    TVIEW_DetailDefNfy(tview, KEV_TVIEW_CLIENT_CLICK);
    void* window = VOBJ_GetWindow(tview);
    if (EVT_GetButton() == 3) {
        VOBJ_SetFocus(tview);
        S_FollowMouse(tview);
        HLNAV_PopupMenuProcess(index, window, data);
    }
    if (TVIEW_Node* act = HLNAV_GetActObjNode(window, index)) HLNAV_SetSelectedActObjNode(window, act);
}

void HLNAV_DVuRightClickSelectWorkaround(void** lbox, void* tview, TVIEW_Node* node, int clear, int focus) {
    if (!lbox || !S_Detail(tview)) return;
    if (!*lbox) RES_NotifyData(tview, KEV_TVIEW_REPORT_LIST, tview);
    void* box = *lbox;
    if (!box || !RES_IsLive(box) || !CLASS_IsSubclass(RES_GetClass(box), LBOX_Class())) return;
    if (node) {
        int row = S_RowOf(tview, node);
        LBOX_SetCurCell(box, row, 1);
        if (row != 0 && (LBOX_HasValue(box, row, 1) || LBOX_HasText(box, row, 1))) {
            if (!LBOX_IsSelected(box, row, 1)) {
                if (clear) LBOX_UnselectAll(box);
                LBOX_SelectCur(box);
            }
            if (focus) LBOX_SetFocusCur(box);
        }
        LBOX_InvalCur(box);
        if (focus) VOBJ_SetFocus(box);
    } else {
        if (!clear) LBOX_UnselectAll(box);
        LBOX_SetCurCell(box, 0, 0);
        LBOX_SetFocusCur(box);
        LBOX_Update(box);
    }
    EVT_Flush();
}

void HLNAV_SetTViewLBoxForRightClickWorkAround(void** lbox, void* eventData) {
    if (!lbox) return;
    *lbox = eventData ? *static_cast<void**>(eventData) : nullptr;
}

int HLNAV_GetDVuColUnderMouse(void* tview) {
    if (!S_Detail(tview)) return -1;
    VOBJ_Point mouse{};
    VOBJ_GetMousePos(tview, &mouse);
    int start = 0;
    for (int col = 1; col <= TVIEW_GetColCount(tview); ++col) {
        int width = TVIEW_GetColWidth(tview, col);
        if (start < mouse.x && mouse.x < start + width) return col;
        start += width;
    }
    return -1;
}
