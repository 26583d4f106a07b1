// Tree views' view mode, hit part and expansion requests: a family record of the tree view beside
// its nodes and columns.
#include "platform/kit/tview_detail.h"

#include "platform/kit/family.h"
#include "platform/kit/internal.h"

namespace {

struct S_TviewDetail : FamilyState {
    int mode = TVIEW_MODE_TREE;
    int hitPart = TVIEW_HIT_NONE;
    TVIEW_Node* request = nullptr;
};

S_TviewDetail& S_Detail(const void* tview, const char* call) {
    return kitcore::State<S_TviewDetail>(tview, TVIEW_Class(), call);
}

}  // namespace

void TVIEW_SetViewMode(void* tview, int mode) {
    S_TviewDetail& d = S_Detail(tview, "TVIEW_SetViewMode");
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
    TVIEW_Node* outer = S_Detail(tview, "TVIEW_RequestExpand").request;
    S_Detail(tview, "TVIEW_RequestExpand").request = node;
    RES_NotifyData(tview, expand ? KEV_TVIEW_EXPAND : KEV_TVIEW_COLLAPSE, node);
    if (RES_IsLive(tview)) S_Detail(tview, "TVIEW_RequestExpand").request = outer;
}

TVIEW_Node* TVIEW_GetRequestNode(const void* tview) { return S_Detail(tview, "TVIEW_GetRequestNode").request; }

int TVIEW_DetailDefNfy(void* tview, int event) {
    TVIEW_Node* node = TVIEW_GetRequestNode(tview);
    if ((event == KEV_TVIEW_EXPAND || event == KEV_TVIEW_COLLAPSE) && node) {
        TVIEW_Expand(tview, node, event == KEV_TVIEW_EXPAND ? 1 : 0);
        return 1;
    }
    if (event == KEV_TVIEW_EXPAND || event == KEV_TVIEW_EDIT_ASKED || event == KEV_TVIEW_EDIT_TOLD ||
        event == KEV_TVIEW_CLIENT_CLICK || event == KEV_TVIEW_VIEW_CHANGE || event == KEV_TVIEW_REPORT_LIST)
        return 1;
    return TVIEW_DefNfy(tview, event);
}
