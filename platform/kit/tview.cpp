// Tree views: nodes with text, item, flag, icons, expansion and selection under an invisible
// root; selection sends 217 and deletion 227 per node.
#include "platform/kit/draw.h"
#include "platform/kit/internal.h"

#include <algorithm>

using kitcore::K;

namespace {

TVIEW_Node* S_Root(const void* tview) {
    KitObject* k = K(tview);
    if (!k) return nullptr;
    if (!k->root) k->root = std::make_unique<TVIEW_Node>();
    return k->root.get();
}

int S_IndexIn(const TVIEW_Node* node) {
    if (!node || !node->parent) return -1;
    const auto& siblings = node->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node) return static_cast<int>(i);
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

bool S_Contains(const TVIEW_Node* node, const TVIEW_Node* target) {
    if (node == target) return true;
    for (const auto& child : node->children)
        if (S_Contains(child.get(), target)) return true;
    return false;
}

// Sends 227 for each node of the subtree, children first, with the node as data.
void S_NotifyDeleted(void* tview, TVIEW_Node* node) {
    for (auto& child : node->children) S_NotifyDeleted(tview, child.get());
    RES_NotifyData(tview, KEV_NODE_DELETED, node);
}

}  // namespace

int TVIEW_DefNfy(void* tview, int event) {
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
    parent->children.insert(parent->children.begin() + at, std::move(node));
    return raw;
}

void TVIEW_DeleteNode(void* tview, TVIEW_Node* node) {
    KitObject* k = K(tview);
    TVIEW_Node* root = S_Root(tview);
    if (!k || !node || node == root || !node->parent || !S_Contains(root, node)) return;
    S_NotifyDeleted(tview, node);
    if (k->focusNode && S_Contains(node, k->focusNode)) k->focusNode = nullptr;
    auto& siblings = node->parent->children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](const auto& n) { return n.get() == node; }),
                   siblings.end());
}

TVIEW_Node* TVIEW_GetRelative(const void* tview, const TVIEW_Node* node, int relation, int n) {
    if (!node) node = S_Root(tview);
    if (!node) return nullptr;
    const TVIEW_Node* parent = node->parent;
    int index = S_IndexIn(node);
    switch (relation) {
        case TVIEW_PARENT: return parent && parent->parent ? const_cast<TVIEW_Node*>(parent) : nullptr;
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
    KitObject* k = K(tview);
    if (!k || !node || node == k->root.get()) return;
    if (flag && k->selMode != 2) S_Unselect(S_Root(tview));   // mode 2 keeps several selected
    node->selected = flag != 0;
    if (flag) {
        k->focusNode = node;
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
    if (KitObject* k = K(tview)) k->selMode = mode;
}

int TVIEW_GetSelMode(const void* tview) {
    KitObject* k = K(tview);
    return k ? k->selMode : 0;
}

void TVIEW_SetFocusNode(void* tview, TVIEW_Node* node) {
    if (KitObject* k = K(tview)) k->focusNode = node;
}

TVIEW_Node* TVIEW_GetFocusNode(const void* tview) {
    KitObject* k = K(tview);
    return k ? k->focusNode : nullptr;
}

void TVIEW_Update(void* /*tview*/) {}
