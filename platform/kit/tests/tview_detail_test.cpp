// Tree views' view mode, hit part and expansion requests through the tree's procedure.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/tview_detail.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks that mode changes and expansion requests on a tree view pass through its procedure, which
// can refuse them. S_Proc logs the three events of interest here and hands on to the default
// handling, which carries out the change, unless g_refuseCollapse makes it stop a collapse.
std::vector<int> g_detailEvents;
bool g_refuseCollapse = false;

int S_Proc(void* tview, int event) {
    // Other events go unrecorded, so the exact list compared at the end is not disturbed by them.
    if (event == KEV_TVIEW_EXPAND || event == KEV_TVIEW_COLLAPSE || event == KEV_TVIEW_VIEW_CHANGE) {
        g_detailEvents.push_back(event);
        // Returning 1 before the default handling leaves the node open. The event is already
        // logged, so a refused collapse counts too.
        if (event == KEV_TVIEW_COLLAPSE && g_refuseCollapse) return 1;
    }
    return TVIEW_DetailDefNfy(tview, event);
}

TEST(KitTviewDetail, ModeChangesAndExpansionGoThroughTheProcedure) {
    kit::Reset();
    g_detailEvents.clear();
    void* tview = CLASS_NewObject(TVIEW_Class());
    RES_SetNfy(tview, S_Proc);
    TVIEW_Node* a = TVIEW_InsertNode(tview, nullptr, nullptr, "a", nullptr);
    TVIEW_InsertNode(tview, a, nullptr, "b", nullptr);

    TVIEW_SetViewMode(tview, TVIEW_MODE_DETAIL);
    TVIEW_SetViewMode(tview, TVIEW_MODE_DETAIL);   // no change, no event
    EXPECT_EQ(TVIEW_GetViewMode(tview), TVIEW_MODE_DETAIL);

    TVIEW_RequestExpand(tview, a, 1);
    EXPECT_EQ(TVIEW_IsExpanded(a), 1);
    EXPECT_EQ(TVIEW_GetRequestNode(tview), nullptr);   // only while the request is handled
    g_refuseCollapse = true;
    TVIEW_RequestExpand(tview, a, 0);                  // the procedure keeps it open
    EXPECT_EQ(TVIEW_IsExpanded(a), 1);
    g_refuseCollapse = false;
    TVIEW_RequestExpand(tview, a, 0);
    EXPECT_EQ(TVIEW_IsExpanded(a), 0);
    // Two mode calls gave one change event, and the two collapses are the refused one and the one
    // carried out.
    EXPECT_EQ(g_detailEvents, (std::vector<int>{KEV_TVIEW_VIEW_CHANGE, KEV_TVIEW_EXPAND, KEV_TVIEW_COLLAPSE, KEV_TVIEW_COLLAPSE}));

    TVIEW_SetHitPart(tview, TVIEW_HIT_EXPANDER);
    EXPECT_EQ(TVIEW_GetHitPart(tview), TVIEW_HIT_EXPANDER);
    RES_Destroy(tview);
}

}  // namespace
