// Scroll bars of scrollable widgets: made from the resource attribute or by call, kept out of the
// widget's children, destroyed with it; the view record of panel lists, list boxes and tree views.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <gtest/gtest.h>

namespace {

// Checks that a scrollable widget owns its scroll bars apart from its children, and that its view
// record follows the bars that are shown and the rows that are open. CountDestroy, set as the
// procedure of both bars, counts their destruction in this global, which the fixture sets back to
// 0 before each test.
int g_barDestroyed = 0;

int CountDestroy(void* object, int event) {
    if (event == KEV_DESTROY) ++g_barDestroyed;
    return VOBJ_DefNfy(object, event);
}

struct KitScroll : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        g_barDestroyed = 0;
    }
    void TearDown() override { kit::Reset(); }
};

TEST_F(KitScroll, BarsComeFromTheAttributeStayOutOfTheChildrenAndDieWithTheWidget) {
    void* list = CLASS_NewObject(PLIST_Class());
    // Only the vertical bar is asked for, so after RES_Init the horizontal one is still null.
    RES_SetAttr(list, "scrollbars", "v");
    RES_AddChild(list, CLASS_NewObject(TED_Class()));
    RES_Init(list);
    EXPECT_EQ(SPNL_GetHScroll(list), nullptr);
    void* v = SPNL_GetVScroll(list);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(CLASS_IsSubclass(RES_GetClass(v), SBAR_Class()));
    EXPECT_EQ(VOBJ_IsHidden(v), 1);
    // The one child is the text field; the bar is not counted.
    EXPECT_EQ(RES_GetChildCount(list), 1);
    SPNL_AddScrollBars(list, 1, 1);   // adds the missing one only
    EXPECT_EQ(SPNL_GetVScroll(list), v);
    void* h = SPNL_GetHScroll(list);
    ASSERT_NE(h, nullptr);
    // Hooked in only now, so the count of 2 comes from destroying the list, once for each bar.
    RES_SetNfy(v, CountDestroy);
    RES_SetNfy(h, CountDestroy);
    EXPECT_EQ(RES_IsLive(v), 1);
    RES_Destroy(list);
    EXPECT_EQ(g_barDestroyed, 2);
    EXPECT_EQ(RES_IsLive(v), 0);
    EXPECT_EQ(RES_IsLive(list), 0);
    EXPECT_EQ(SPNL_GetVScroll(nullptr), nullptr);
}

TEST_F(KitScroll, ViewRecordTakesShownBarsFromTheVisiblePart) {
    void* list = CLASS_NewObject(PLIST_Class());
    VOBJ_SetBounds(list, 10, 10, 200, 100);
    // The area is wider than the list (300 against 200) but lower (80 against 100). The vertical
    // bar still takes its room below, because being shown is what counts, not being needed.
    VOBJ_Rect area{0, 0, 300, 80};
    PLIST_SetArea(list, &area);
    SPNL_AddScrollBars(list, 1, 1);
    VOBJ_Show(SPNL_GetHScroll(list));
    VOBJ_Show(SPNL_GetVScroll(list));
    SPNL_ViewRec view{};
    SPNL_GetViewRect(list, &view);
    EXPECT_EQ(view.areaWidth, 300);
    EXPECT_EQ(view.areaHeight, 80);
    EXPECT_EQ(view.visibleWidth, 200 - SBAR_THICKNESS);
    EXPECT_EQ(view.visibleHeight, 100 - SBAR_THICKNESS);
    EXPECT_EQ(view.hBarHeight, SBAR_THICKNESS);
    // The room is the full height of 100, with the horizontal bar not taken off.
    EXPECT_EQ(view.roomHeight, 100);
    // Hiding the vertical bar gives its width back, so the visible width is the full 200 again.
    VOBJ_Hide(SPNL_GetVScroll(list));
    SPNL_GetViewRect(list, &view);
    EXPECT_EQ(view.visibleWidth, 200);

    void* tview = CLASS_NewObject(TVIEW_Class());
    VOBJ_SetBounds(tview, 0, 0, 100, 40);
    TVIEW_Node* a = TVIEW_InsertNode(tview, nullptr, nullptr, "a", nullptr);
    TVIEW_InsertNode(tview, a, nullptr, "a1", nullptr);
    TVIEW_InsertNode(tview, nullptr, a, "b", nullptr);
    SPNL_GetViewRect(tview, &view);
    EXPECT_EQ(view.areaHeight, 2 * SBAR_ROW_HEIGHT);   // a1 is not shown
    EXPECT_EQ(view.vBarWidth, 0);
    TVIEW_Expand(tview, a, 1);
    SPNL_GetViewRect(tview, &view);
    // Open, the rows are a, a1 and b, so the height grows from two rows to three.
    EXPECT_EQ(view.areaHeight, 3 * SBAR_ROW_HEIGHT);

    EXPECT_EQ(SPNL_GetOptions(list), 0u);
    SPNL_SetOptions(list, 0x4001u);
    EXPECT_EQ(SPNL_GetOptions(list), 0x4001u);
}

}  // namespace
