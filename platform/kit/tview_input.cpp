// A tree view's own handling of a person's keys and mouse: arrow keys walk the shown nodes,
// open and close them; a press finds the node and part drawn under the pointer and clicks it; a
// click on the label of the node already selected opens the label editor over it.
#include "platform/kit/tview_input.h"

#include "platform/kit/family.h"
#include "platform/kit/internal.h"
#include "platform/kit/render.h"
#include "platform/kit/tview_detail.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using kitcore::K;

namespace {

// What the tree's input remembers between a press and the click it makes.
struct TviewInputState : FamilyState {
    TVIEW_Node* wasSelected = nullptr;   // the node under the pointer, when it was selected as it came there
    TVIEW_Node* renaming = nullptr;      // the node whose label editor opens unless a double click comes
    bool pointed = false;                // the pointer's position was given (a person's press or move)
    bool delivered = false;              // the press's deliverer sends the click itself
    TVIEW_Node* anchor = nullptr;        // where a Shift click's range starts (the last plain or Ctrl click)
    int column = 0;                      // the detail column under the pointer (from 1; 0 beside them)
};

// A second click within this time makes a double click, not a rename.
constexpr long kRenameDelayMs = 500;

bool IsLiveTree(const void* tview) { return kitcore::IsLive(tview) && CLASS_IsSubclass(K(tview)->cls, TVIEW_Class()); }

TviewInputState& S_InputState(const void* tview) { return kitcore::State<TviewInputState>(tview, TVIEW_Class(), "TVIEW"); }

// The nodes a person sees, in order: in tree mode the root's children and, depth first, the
// children of every open node; in the detail mode the root's children.
void S_ShownNodes(void* tview, TVIEW_Node* parent, bool deep, std::vector<TVIEW_Node*>& out) {
    for (TVIEW_Node* n = TVIEW_GetRelative(tview, parent, TVIEW_FIRST_CHILD, 0); n; n = TVIEW_GetRelative(tview, n, TVIEW_NEXT, 0)) {
        out.push_back(n);
        if (deep && TVIEW_IsExpanded(n)) S_ShownNodes(tview, n, deep, out);
    }
}

std::vector<TVIEW_Node*> S_ShownNodes(void* tview) {
    std::vector<TVIEW_Node*> shown;
    S_ShownNodes(tview, TVIEW_GetRoot(tview), TVIEW_GetViewMode(tview) != TVIEW_MODE_DETAIL, shown);
    return shown;
}

// The node the keys move from: the focus node, else the first selected one; a node inside a
// closed one is shown first (its parents open).
TVIEW_Node* S_CurrentNode(void* tview) {
    TVIEW_Node* node = TVIEW_GetFocusNode(tview);
    if (!node || node == TVIEW_GetRoot(tview)) {
        DynArray* selected = TVIEW_GetSelNodes(tview);
        node = ARR_Count(selected) > 0 ? static_cast<TVIEW_Node*>(ARR_Get(selected, 0)) : nullptr;
        ARR_Dispose(selected);
    }
    if (node && !TVIEW_IsNodeShown(tview, node) && TVIEW_GetViewMode(tview) != TVIEW_MODE_DETAIL) TVIEW_ShowNode(tview, node);
    return node;
}

// Where the tree is drawn in its window; false when it is not drawn.
bool S_Box(void* tview, kitdraw::Box* box) { return kitdraw::DrawnBox(K(tview), box); }

// Rows of the tree's drawn box (at least one).
int S_RowsShown(void* tview) {
    kitdraw::Box box;
    if (!S_Box(tview, &box)) return 1;
    return std::max(1, kitdraw::TreeRowsShown(K(tview), box));
}

// Scrolls the least needed so that the row at index (from 0) is drawn.
void S_ScrollTo(void* tview, int index) {
    int rows = S_RowsShown(tview);
    int& first = kitdraw::FirstRow(K(tview));
    if (index + 1 < first) first = index + 1;
    else if (index + 1 >= first + rows) first = index + 2 - rows;
    first = std::max(1, first);
}

// The node alone selected (217), the focus node, and scrolled into view.
void S_SelectAlone(void* tview, TVIEW_Node* node, const std::vector<TVIEW_Node*>& shown) {
    auto at = std::find(shown.begin(), shown.end(), node);
    if (at != shown.end()) S_ScrollTo(tview, static_cast<int>(at - shown.begin()));
    TVIEW_UnselectAll(tview);
    TVIEW_SetFocusNode(tview, node);
    TVIEW_SelectNode(tview, node, 1);
}

}  // namespace

namespace kitcore {

bool TviewKey(void* tview) {
    int key = EVT_GetKey();
    const unsigned mods = EVT_GetModifiers() & (EVT_MOD_SHIFT | EVT_MOD_CTRL | EVT_MOD_ALT);
    // A tree that keeps several selected: Ctrl+Space toggles the current node.
    const char* typed = EVT_GetText();
    bool several = TVIEW_GetSelMode(tview) == 2;
    if (several && mods == EVT_MOD_CTRL && (key == KEY_CODE_CHAR || key == KEY_CODE_CTRL_CHAR) && typed && std::strcmp(typed, " ") == 0) {
        VOBJ_ConsumeKey(tview);
        if (TVIEW_Node* node = S_CurrentNode(tview)) TviewSelectByModifiers(tview, node, EVT_MOD_CTRL);
        return true;
    }
    if ((mods & EVT_MOD_ALT) || ((mods & EVT_MOD_CTRL) && !several)) return false;
    if (key != KEY_CODE_UP && key != KEY_CODE_DOWN && key != KEY_CODE_HOME && key != KEY_CODE_END &&
        key != KEY_CODE_PAGE_UP && key != KEY_CODE_PAGE_DOWN && key != KEY_CODE_LEFT && key != KEY_CODE_RIGHT)
        return false;
    VOBJ_ConsumeKey(tview);
    TVIEW_Node* node = S_CurrentNode(tview);
    std::vector<TVIEW_Node*> shown = S_ShownNodes(tview);
    if (shown.empty()) return true;
    auto at = std::find(shown.begin(), shown.end(), node);
    int index = at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
    int last = static_cast<int>(shown.size()) - 1;
    bool tree = TVIEW_GetViewMode(tview) != TVIEW_MODE_DETAIL;
    int target = index;
    switch (key) {
    case KEY_CODE_UP: target = index < 0 ? 0 : std::max(0, index - 1); break;
    case KEY_CODE_DOWN: target = std::min(last, index + 1); break;
    case KEY_CODE_HOME: target = 0; break;
    case KEY_CODE_END: target = last; break;
    case KEY_CODE_PAGE_UP: target = std::max(0, index - std::max(1, S_RowsShown(tview) - 1)); break;
    case KEY_CODE_PAGE_DOWN: target = std::min(last, std::max(0, index) + std::max(1, S_RowsShown(tview) - 1)); break;
    case KEY_CODE_LEFT:
        if (!node || !tree) return true;
        if (TVIEW_IsExpanded(node) && TVIEW_GetChildCount(node) > 0) {
            TVIEW_RequestExpand(tview, node, 0);
            return true;
        }
        if (TVIEW_Node* parent = TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0); parent && parent != TVIEW_GetRoot(tview))
            S_SelectAlone(tview, parent, shown);
        return true;
    case KEY_CODE_RIGHT:
        if (!node || !tree || TVIEW_GetChildCount(node) == 0) return true;
        if (!TVIEW_IsExpanded(node)) TVIEW_RequestExpand(tview, node, 1);
        else S_SelectAlone(tview, TVIEW_GetRelative(tview, node, TVIEW_FIRST_CHILD, 0), S_ShownNodes(tview));
        return true;
    default: break;
    }
    if (target < 0) return true;
    TVIEW_Node* to = shown[static_cast<size_t>(target)];
    if (several && (mods & (EVT_MOD_SHIFT | EVT_MOD_CTRL))) {
        // With Shift the selection runs from the anchor to the node reached; with Ctrl only the
        // current node moves (Ctrl+Space then toggles it).
        S_ScrollTo(tview, target);
        if (mods & EVT_MOD_CTRL) TVIEW_SetFocusNode(tview, to);
        else if (!TviewSelectByModifiers(tview, to, EVT_MOD_SHIFT)) S_SelectAlone(tview, to, shown);
        return true;
    }
    if (target != index || !TVIEW_IsSelected(to)) {
        S_SelectAlone(tview, to, shown);
        S_InputState(tview).anchor = to;
    }
    return true;
}

bool TviewSelectByModifiers(void* tview, TVIEW_Node* node, unsigned mods) {
    if (TVIEW_GetSelMode(tview) != 2 || !node) {
        if (node) S_InputState(tview).anchor = node;
        return false;
    }
    TviewInputState& input = S_InputState(tview);
    std::vector<TVIEW_Node*> shown = S_ShownNodes(tview);
    auto to = std::find(shown.begin(), shown.end(), node);
    auto from = std::find(shown.begin(), shown.end(), input.anchor);
    if ((mods & EVT_MOD_SHIFT) && to != shown.end() && from != shown.end()) {
        TVIEW_UnselectAll(tview);
        if (from > to) std::swap(from, to);
        for (auto it = from; it != to + 1 && IsLiveTree(tview); ++it) TVIEW_SelectNode(tview, *it, 1);
        if (IsLiveTree(tview)) TVIEW_SetFocusNode(tview, node);
        return true;
    }
    if (mods & EVT_MOD_CTRL) {
        input.anchor = node;
        TVIEW_SetFocusNode(tview, node);
        TVIEW_SelectNode(tview, node, TVIEW_IsSelected(node) ? 0 : 1);
        return true;
    }
    input.anchor = node;
    return false;
}

void TviewScriptPress(void* tview) {
    S_InputState(tview).pointed = false;
    S_InputState(tview).wasSelected = nullptr;
}

void TviewRelease(void* tview) {
    S_InputState(tview).delivered = false;
    if (!S_InputState(tview).pointed || !DND_GetDrag()) return;
    S_InputState(tview).pointed = false;
    // Where the button was let go, in the window: the object drawn there takes the drop, a tree
    // on the node there, a list on the cell there.
    KitObject* top = K(tview);
    while (top && top->parent) top = top->parent;
    kitdraw::Box box;
    if (!top || !S_Box(tview, &box)) return;
    VOBJ_Point p{0, 0};
    VOBJ_GetMousePos(tview, &p);
    int x = box.x + p.x, y = box.y + p.y;
    kitdraw::WindowLayout layout = kitdraw::Layout(top);
    const kitdraw::Placed* hit = kitdraw::HitObject(layout, x, y);
    if (!hit) {
        DND_CancelDrag();
        return;
    }
    int row = 0, col = 0;
    if (kitcore::IsA(hit->object->self, LBOX_Class())) kitdraw::CellAt(hit->object, hit->box, x, y, &row, &col);
    EVT_SetMousePos(hit->object->self, x - hit->box.x, y - hit->box.y);
    DND_DropOn(hit->object->self, row, col);
}

void TviewHitAtMouse(void* tview) {
    S_InputState(tview).pointed = true;
    kitdraw::Box box;
    int part = TVIEW_HIT_NONE;
    TVIEW_Node* node = nullptr;
    if (S_Box(tview, &box)) {
        VOBJ_Point p{0, 0};
        VOBJ_GetMousePos(tview, &p);
        node = kitdraw::NodeAt(K(tview), box, box.x + p.x, box.y + p.y, &part);
        S_InputState(tview).column = kitdraw::HeadingColumnAt(K(tview), box, box.x + p.x);
    }
    SetTviewHitAt(tview, node, part);
    S_InputState(tview).wasSelected = node && TVIEW_IsSelected(node) ? node : nullptr;
}

void TviewDelivered(void* tview) { S_InputState(tview).delivered = true; }

void TviewPress(void* tview) {
    EVT_StopTimer(tview);   // a rename waiting for the double-click time is off
    if (std::exchange(S_InputState(tview).delivered, false)) return;
    if (!S_InputState(tview).pointed) return;   // no point given: nothing to click
    TVIEW_Node* node = TVIEW_GetHit(tview);   // found when the point was given
    int button = EVT_GetButton();
    int twice = EVT_IsDoubleClick();
    unsigned mods = EVT_GetModifiers();
    kitcore::Pin pin;
    EVT_SetCurrent(0, 0, mods, button, twice);
    RES_NotifyData(tview, node ? KEV_TVIEW_NODE_CLICK : KEV_TVIEW_CLIENT_CLICK, node);
    if (!IsLive(tview)) return;
    if (twice) {
        EVT_SetCurrent(0, 0, mods, button, 1);
        RES_NotifyData(tview, KEV_DOUBLE_CLICK, node);
    }
}

bool TviewRenameClick(void* tview, TVIEW_Node* node) {
    TviewInputState& input = S_InputState(tview);
    return input.pointed && node && input.wasSelected == node && EVT_GetButton() == 1 && !EVT_IsDoubleClick() &&
           TVIEW_GetHitPart(tview) == TVIEW_HIT_LABEL &&
           (TVIEW_GetViewMode(tview) != TVIEW_MODE_DETAIL || input.column == 1);   // a detail row's label is its first column
}

namespace {
void S_RenameNow(void* tview) {
    if (!IsLiveTree(tview)) return;
    TVIEW_Node* node = S_InputState(tview).renaming;
    S_InputState(tview).renaming = nullptr;
    if (node && TVIEW_IsNodeShown(tview, node) && TVIEW_IsSelected(node) && !TVIEW_GetLabelEditor(tview))
        kitcore::TviewPersonRename(tview, node);
}
}  // namespace

void TviewRenameLater(void* tview, TVIEW_Node* node) {
    S_InputState(tview).renaming = node;
    EVT_StopTimer(tview);
    EVT_StartTimer(S_RenameNow, tview, kRenameDelayMs);
}

}  // namespace kitcore
