// Tree views' view mode, hit part and expansion requests: a family record of the tree view beside
// its nodes and columns.
#include "platform/kit/tview_detail.h"

#include "platform/kit/family.h"
#include "platform/kit/internal.h"

#include <algorithm>
#include <map>

namespace {

// Holds a tree view's mode, last hit part, pending expansion request and hidden detail list.
// TVIEW_RequestExpand stores the node and notifies the tree's procedure; the default in
// TVIEW_DetailDefNfy reads the node back and opens or closes it. TVIEW_GetDetailList makes the
// list box when needed and refills it from the root's children at each call, so it must be called
// again after nodes or column texts change. A map shared by the trees leads from a list back to
// its tree.
struct S_TviewDetail : FamilyState {
    int mode = TVIEW_MODE_TREE;
    int hitPart = TVIEW_HIT_NONE;
    TVIEW_Node* request = nullptr;
    void* list = nullptr;   // the detail list, made on first use
};

// Each detail list's tree view.
std::map<const void*, void*> g_owners;

S_TviewDetail& S_Detail(const void* tview, const char* call) {
    return kitcore::State<S_TviewDetail>(tview, TVIEW_Class(), call);
}

}  // namespace

void TVIEW_SetViewMode(void* tview, int mode) {
    S_TviewDetail& d = S_Detail(tview, "TVIEW_SetViewMode");
    // Setting the current mode again sends nothing. Otherwise the new mode is stored before the
    // notice, so the procedure already reads it.
    if (d.mode == mode) return;
    d.mode = mode;
    RES_NotifyData(tview, KEV_TVIEW_VIEW_CHANGE, tview);
}

int TVIEW_GetViewMode(const void* tview) { return S_Detail(tview, "TVIEW_GetViewMode").mode; }

void TVIEW_SetHitPart(void* tview, int part) { S_Detail(tview, "TVIEW_SetHitPart").hitPart = part; }

int TVIEW_GetHitPart(const void* tview) { return S_Detail(tview, "TVIEW_GetHitPart").hitPart; }

void TVIEW_RequestExpand(void* tview, TVIEW_Node* node, int expand) {
    if (!node) return;
    kitcore::Pin pin;
    // A procedure may ask for another node while handling this one. The outer node is put back
    // afterwards, so the outer handler still finds its own request; at the outermost level that is
    // null. The record is touched again only if the view outlived the notice.
    TVIEW_Node* outer = S_Detail(tview, "TVIEW_RequestExpand").request;
    S_Detail(tview, "TVIEW_RequestExpand").request = node;
    RES_NotifyData(tview, expand ? KEV_TVIEW_EXPAND : KEV_TVIEW_COLLAPSE, node);
    if (RES_IsLive(tview)) S_Detail(tview, "TVIEW_RequestExpand").request = outer;
}

TVIEW_Node* TVIEW_GetRequestNode(const void* tview) { return S_Detail(tview, "TVIEW_GetRequestNode").request; }

void TVIEW_SetNodeColText(TVIEW_Node* node, int col, const char* text) {
    if (!node || col < 1) return;
    // Column n is kept at index n - 1, so writing column 3 of a node without columns first makes
    // three entries.
    if (node->columns.size() < static_cast<size_t>(col)) node->columns.resize(static_cast<size_t>(col));
    node->columns[static_cast<size_t>(col - 1)] = text ? text : "";
}

const char* TVIEW_GetNodeColText(const TVIEW_Node* node, int col) {
    if (!node || col < 1) return "";
    if (static_cast<size_t>(col) <= node->columns.size()) return node->columns[static_cast<size_t>(col - 1)].c_str();
    return col == 1 ? node->text.c_str() : "";
}

void* TVIEW_GetDetailList(void* tview) {
    S_TviewDetail& d = S_Detail(tview, "TVIEW_GetDetailList");
    if (!d.list || !kitcore::IsLive(d.list)) {
        d.list = CLASS_NewObject(LBOX_Class());
        VOBJ_Hide(d.list);
        g_owners[d.list] = tview;
    }
    void* list = d.list;
    TVIEW_Node* root = TVIEW_GetRoot(tview);
    int rows = TVIEW_GetChildCount(root);
    int cols = std::max(1, TVIEW_GetColCount(tview));
    // Resized only when the counts differ; the texts are rewritten in any case. A tree without
    // columns still gets one, showing the node's text by default.
    if (LBOX_GetNRows(list) != rows || LBOX_GetNCols(list) != cols) LBOX_SetSize(list, rows, cols);
    for (int row = 1; row <= rows; ++row) {
        TVIEW_Node* node = TVIEW_GetRelative(tview, root, TVIEW_CHILD, row - 1);
        for (int col = 1; col <= cols; ++col) LBOX_SetText(list, row, col, TVIEW_GetNodeColText(node, col));
    }
    return list;
}

namespace kitcore {
void* DetailListIfMade(void* tview) {
    // Looks the record up without making a list, so asking costs nothing for a tree that never
    // showed one.
    auto* d = Existing<S_TviewDetail>(K(tview));
    return d && d->list && IsLive(d->list) ? d->list : nullptr;
}

void DestroyDetailList(void* tview) {
    auto* d = Existing<S_TviewDetail>(K(tview));
    if (!d || !d->list) return;
    void* list = d->list;
    // The record and the map forget the list before it is destroyed, so a lookup made during the
    // destruction no longer finds it.
    d->list = nullptr;
    g_owners.erase(list);
    if (IsLive(list)) RES_Destroy(list);
}

void* DetailListOwner(const void* object) {
    auto found = object ? g_owners.find(object) : g_owners.end();
    // A map entry counts only while its tree is alive and still names this very list.
    if (found == g_owners.end() || !IsLive(found->second) || DetailListIfMade(found->second) != object) return nullptr;
    return found->second;
}
}  // namespace kitcore

int TVIEW_DetailDefNfy(void* tview, int event) {
    TVIEW_Node* node = TVIEW_GetRequestNode(tview);
    if ((event == KEV_TVIEW_EXPAND || event == KEV_TVIEW_COLLAPSE) && node) {
        TVIEW_Expand(tview, node, event == KEV_TVIEW_EXPAND ? 1 : 0);
        return 1;
    }
    if (event == KEV_TVIEW_REPORT_LIST) {
        // The array lives on the stack, so a receiver must read the list from it during the
        // notice.
        void* report[1] = {TVIEW_GetDetailList(tview)};
        RES_NotifyData(tview, KEV_TVIEW_LIST_REPORTED, report);
        return 1;
    }
    // 212 is not among these: without a request node it is the drawing of a node and goes on to
    // TVIEW_DefNfy.
    if (event == KEV_TVIEW_EXPAND || event == KEV_TVIEW_EDIT_ASKED || event == KEV_TVIEW_EDIT_TOLD ||
        event == KEV_TVIEW_CLIENT_CLICK || event == KEV_TVIEW_VIEW_CHANGE || event == KEV_TVIEW_LIST_REPORTED)
        return 1;
    return TVIEW_DefNfy(tview, event);
}
