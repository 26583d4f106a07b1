// Tree views: nodes with text, item, flag, icons, expansion and selection under an invisible
// root; selection sends 217 and deletion 227 per node.
#include "platform/kit/draw.h"
#include "platform/kit/internal.h"
#include "platform/kit/tview_detail.h"
#include "platform/kit/tview_input.h"

#include <algorithm>

using kitcore::K;

// The tree-view family's record.
struct TviewState : FamilyState {
    std::unique_ptr<TVIEW_Node> root = std::make_unique<TVIEW_Node>();
    int selMode = 0;
    TVIEW_Node* focusNode = nullptr;
    TVIEW_Node* hit = nullptr;
    unsigned options = 0;
    int editState = TVIEW_EDIT_NONE;
};

namespace {

TviewState& S_TviewState(const void* tview, const char* call) {
    return kitcore::State<TviewState>(tview, TVIEW_Class(), call);
}

TVIEW_Node* S_Root(const void* tview) { return S_TviewState(tview, "TVIEW").root.get(); }

// The node's place among its siblings: where it was last found, unless siblings came or went
// before it since; so walking a large level from node to node stays linear.
int S_IndexIn(const TVIEW_Node* node) {
    if (!node || !node->parent) return -1;
    const auto& siblings = node->parent->children;
    if (node->place < siblings.size() && siblings[node->place].get() == node) return static_cast<int>(node->place);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node) {
            node->place = i;
            return static_cast<int>(i);
        }
    return -1;
}

void S_CollectSelected(TVIEW_Node* node, DynArray* out) {
    for (auto& child : node->children) {
        if (child->selected) ARR_Set(out, ARR_Append(out, 4), child.get());
        S_CollectSelected(child.get(), out);
    }
}

void S_Unselect(TVIEW_Node* node) {
    node->selected = false;
    for (auto& child : node->children) S_Unselect(child.get());
}

bool S_NodeContains(const TVIEW_Node* node, const TVIEW_Node* target) {
    if (node == target) return true;
    for (const auto& child : node->children)
        if (S_NodeContains(child.get(), target)) return true;
    return false;
}

// The nodes of a subtree, children before their parent.
void S_CollectSubtree(TVIEW_Node* node, std::vector<TVIEW_Node*>& out) {
    for (auto& child : node->children) S_CollectSubtree(child.get(), out);
    out.push_back(node);
}

// The default of a click on a node: the left button on its expander asks to open or close it;
// a double click selects the node alone and asks to open or close it; a person's click on the
// label of the node already selected opens its label editor once no double click follows; in a
// tree that keeps several selected, Ctrl toggles the node and Shift selects a range; any other
// click selects the node alone (217).
void S_NodeClick(void* tview) {
    auto* node = static_cast<TVIEW_Node*>(RES_GetNfyData(tview));
    if (!node || EVT_GetButton() != 1 || !S_NodeContains(S_Root(tview), node) || node == S_Root(tview)) return;
    bool tree = TVIEW_GetViewMode(tview) != TVIEW_MODE_DETAIL;
    if (TVIEW_GetHitPart(tview) == TVIEW_HIT_EXPANDER) {
        if (!node->children.empty()) TVIEW_RequestExpand(tview, node, node->expanded ? 0 : 1);
        return;
    }
    if (!EVT_IsDoubleClick() && kitcore::TviewSelectByModifiers(tview, node, EVT_GetModifiers())) return;
    if (kitcore::TviewRenameClick(tview, node)) {
        kitcore::TviewRenameLater(tview, node);
        return;
    }
    TVIEW_UnselectAll(tview);
    TVIEW_SelectNode(tview, node, 1);
    if (EVT_IsDoubleClick() && tree && kitcore::IsLive(tview) && S_NodeContains(S_Root(tview), node) && !node->children.empty())
        TVIEW_RequestExpand(tview, node, node->expanded ? 0 : 1);
}

}  // namespace

int TVIEW_DefNfy(void* tview, int event) {
    if (event == KEV_KEY && kitcore::TviewKey(tview)) return 1;
    if (event == KEV_MOUSE_DOWN) {
        kitcore::TviewPress(tview);
        return 1;
    }
    if (event == KEV_MOUSE_UP) {
        kitcore::TviewRelease(tview);
        return 1;
    }
    if (event == KEV_TVIEW_NODE_CLICK) {
        S_NodeClick(tview);
        return 1;
    }
    // A request to open (214) or close (212) a node: it is done. 212 without a request node is
    // the drawing of a node.
    if ((event == KEV_TVIEW_EXPAND || event == KEV_TVIEW_COLLAPSE) && TVIEW_GetRequestNode(tview)) {
        TVIEW_Expand(tview, TVIEW_GetRequestNode(tview), event == KEV_TVIEW_EXPAND ? 1 : 0);
        return 1;
    }
    if (event == KEV_CELL_DRAW) {
        // The default drawing of a node: its text.
        kitcore::DrawTarget* target = kitcore::CurrentDraw();
        if (target && target->object == tview && target->node) {
            kitcore::DrawRecord(kitcore::Quote(target->node->text));
            target->defaultDrawn = true;
        }
        return 1;
    }
    return VOBJ_DefNfy(tview, event);
}

TVIEW_Node* TVIEW_GetRoot(const void* tview) { return S_Root(tview); }

TVIEW_Node* TVIEW_InsertNode(void* tview, TVIEW_Node* parent, TVIEW_Node* after, const char* text, void* item) {
    TVIEW_Node* root = S_Root(tview);
    if (!root) return nullptr;
    if (!parent) parent = root;
    auto node = std::make_unique<TVIEW_Node>();
    node->text = text ? text : "";
    node->item = item;
    node->parent = parent;
    TVIEW_Node* raw = node.get();
    int at = after && after->parent == parent ? S_IndexIn(after) + 1 : (after ? static_cast<int>(parent->children.size()) : 0);
    raw->place = static_cast<size_t>(at);
    parent->children.insert(parent->children.begin() + at, std::move(node));
    if (parent == root && kitcore::DetailListIfMade(tview)) TVIEW_GetDetailList(tview);   // its rows follow
    return raw;
}

void TVIEW_DeleteNode(void* tview, TVIEW_Node* node) {
    TviewState& state = S_TviewState(tview, "TVIEW_DeleteNode");
    TVIEW_Node* root = state.root.get();
    if (!node || node == root || !node->parent || !S_NodeContains(root, node)) return;
    kitcore::Pin pin;
    if (state.focusNode && S_NodeContains(node, state.focusNode)) state.focusNode = nullptr;
    if (state.hit && S_NodeContains(node, state.hit)) state.hit = nullptr;
    // The subtree leaves the tree first and is freed after its notices (227 per node, children
    // first, the node as data): a procedure that deletes other nodes meanwhile changes the tree,
    // never the nodes being walked; a node inside the leaving subtree is deleted only once.
    auto& siblings = node->parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& n) { return n.get() == node; });
    std::unique_ptr<TVIEW_Node> owned = std::move(*it);
    siblings.erase(it);
    owned->parent = nullptr;
    std::vector<TVIEW_Node*> order;
    S_CollectSubtree(owned.get(), order);
    for (TVIEW_Node* n : order) {
        if (!kitcore::IsLive(tview)) break;
        RES_NotifyData(tview, KEV_NODE_DELETED, n);
    }
    if (kitcore::IsLive(tview) && kitcore::DetailListIfMade(tview)) TVIEW_GetDetailList(tview);
}

TVIEW_Node* TVIEW_GetRelative(const void* tview, const TVIEW_Node* node, int relation, int n) {
    if (!node) node = S_Root(tview);
    if (!node) return nullptr;
    const TVIEW_Node* parent = node->parent;
    int index = relation == TVIEW_NEXT || relation == TVIEW_PREVIOUS ? S_IndexIn(node) : -1;
    switch (relation) {
        case TVIEW_PARENT: return const_cast<TVIEW_Node*>(parent);   // the root for a node at the top
        case TVIEW_NEXT:
            return parent && index + 1 < static_cast<int>(parent->children.size()) ? parent->children[static_cast<size_t>(index + 1)].get() : nullptr;
        case TVIEW_PREVIOUS: return parent && index > 0 ? parent->children[static_cast<size_t>(index - 1)].get() : nullptr;
        case TVIEW_CHILD:
            return n >= 0 && n < static_cast<int>(node->children.size()) ? node->children[static_cast<size_t>(n)].get() : nullptr;
        case TVIEW_FIRST_CHILD: return node->children.empty() ? nullptr : node->children.front().get();
        case TVIEW_LAST_CHILD: return node->children.empty() ? nullptr : node->children.back().get();
        default: return nullptr;
    }
}

int TVIEW_GetChildCount(const TVIEW_Node* node) { return node ? static_cast<int>(node->children.size()) : 0; }

const char* TVIEW_GetNodeText(const TVIEW_Node* node) { return node ? node->text.c_str() : ""; }

void TVIEW_SetNodeText(void* /*tview*/, TVIEW_Node* node, const char* text) {
    if (node) node->text = text ? text : "";
}

void* TVIEW_GetNodeItem(const TVIEW_Node* node) { return node ? node->item : nullptr; }

void TVIEW_SetNodeItem(TVIEW_Node* node, void* item) {
    if (node) node->item = item;
}

int TVIEW_GetNodeFlag(const TVIEW_Node* node) { return node ? node->flag : 0; }

void TVIEW_SetNodeFlag(TVIEW_Node* node, int flag) {
    if (node) node->flag = flag;
}

void TVIEW_SetNodeIcon(TVIEW_Node* node, void* icon, void* openIcon) {
    if (!node) return;
    node->icon = icon;
    node->openIcon = openIcon;
}

void TVIEW_Expand(void* /*tview*/, TVIEW_Node* node, int flag) {
    if (node) node->expanded = flag != 0;
}

int TVIEW_IsExpanded(const TVIEW_Node* node) { return node && node->expanded ? 1 : 0; }

void TVIEW_SelectNode(void* tview, TVIEW_Node* node, int flag) {
    TviewState& state = S_TviewState(tview, "TVIEW_SelectNode");
    if (!node || node == state.root.get()) return;
    if (flag && state.selMode != 2) S_Unselect(state.root.get());   // mode 2 keeps several selected
    node->selected = flag != 0;
    if (flag) {
        state.focusNode = node;
        RES_NotifyData(tview, KEV_NODE_SELECTED, node);
    }
}

int TVIEW_IsSelected(const TVIEW_Node* node) { return node && node->selected ? 1 : 0; }

void TVIEW_UnselectAll(void* tview) {
    if (TVIEW_Node* root = S_Root(tview)) S_Unselect(root);
}

DynArray* TVIEW_GetSelNodes(const void* tview) {
    DynArray* out = ARR_New();
    if (TVIEW_Node* root = S_Root(tview)) S_CollectSelected(root, out);
    return out;
}

void TVIEW_SetSelMode(void* tview, int mode) {
    S_TviewState(tview, "TVIEW_SetSelMode").selMode = mode;
}

int TVIEW_GetSelMode(const void* tview) {
    return S_TviewState(tview, "TVIEW_GetSelMode").selMode;
}

void TVIEW_SetFocusNode(void* tview, TVIEW_Node* node) {
    S_TviewState(tview, "TVIEW_SetFocusNode").focusNode = node;
}

TVIEW_Node* TVIEW_GetFocusNode(const void* tview) {
    return S_TviewState(tview, "TVIEW_GetFocusNode").focusNode;
}

void TVIEW_Update(void* /*tview*/) {}

void TVIEW_SetOptions(void* tview, unsigned options) { S_TviewState(tview, "TVIEW_SetOptions").options = options; }
unsigned TVIEW_GetOptions(const void* tview) { return S_TviewState(tview, "TVIEW_GetOptions").options; }
int TVIEW_GetEditState(const void* tview) { return S_TviewState(tview, "TVIEW_GetEditState").editState; }
void TVIEW_SetEditState(void* tview, int state) { S_TviewState(tview, "TVIEW_SetEditState").editState = state; }
TVIEW_Node* TVIEW_GetHit(const void* tview) { return S_TviewState(tview, "TVIEW_GetHit").hit; }

int TVIEW_IsNodeShown(const void* tview, const TVIEW_Node* node) {
    TVIEW_Node* root = S_Root(tview);
    if (!node || node == root || !S_NodeContains(root, node)) return 0;
    for (const TVIEW_Node* up = node->parent; up && up != root; up = up->parent)
        if (!up->expanded) return 0;
    return 1;
}

namespace kitcore {
// A mouse event's node and part: a node is hit on its label unless told otherwise; without one,
// a detail view is hit in a part of its client area (its empty area unless told otherwise), a
// tree on nothing.
void SetTviewHit(void* tview, TVIEW_Node* node, int part) {
    SetTviewHitAt(tview, node, part);
    TviewDelivered(tview);   // whoever names the hit sends the click after the press
}

void SetTviewHitAt(void* tview, TVIEW_Node* node, int part) {
    S_TviewState(tview, "event node").hit = node;
    if (node && part != TVIEW_HIT_EXPANDER && part != TVIEW_HIT_ICON) part = TVIEW_HIT_LABEL;
    if (!node && TVIEW_GetViewMode(tview) != TVIEW_MODE_DETAIL) part = TVIEW_HIT_NONE;
    else if (!node && part != TVIEW_HIT_HEADING && part != TVIEW_HIT_DIVIDER && part != TVIEW_HIT_BEYOND)
        part = TVIEW_HIT_CLIENT;
    TVIEW_SetHitPart(tview, part);
}

TVIEW_Node* NodeByText(TVIEW_Node* parent, const std::string& text) {
    for (auto& child : parent->children) {
        if (child->text == text) return child.get();
        if (TVIEW_Node* inner = NodeByText(child.get(), text)) return inner;
    }
    return nullptr;
}
}  // namespace kitcore
