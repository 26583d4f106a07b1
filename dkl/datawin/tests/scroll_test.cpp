// Scroll bars of panel lists: the resize fits the area to the widget and shows a bar only where
// the content overflows; the scroll-area fitting decides each bar, a bar that fits only without
// the other following the other.
#include <gtest/gtest.h>

#include "dkl/datawin/bind.h"
#include "dkl/datawin/nsrea.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

namespace {

struct Scroll : ::testing::Test {
    void SetUp() override { kit::Reset(); }
    void TearDown() override { kit::Reset(); }

    // A 200 x 100 panel list with both bars, shown as given, and an area of w x h.
    static void* List(int w, int h, bool hShown, bool vShown) {
        void* list = CLASS_NewObject(PLIST_Class());
        VOBJ_SetBounds(list, 0, 0, 200, 100);
        SPNL_AddScrollBars(list, 1, 1);
        if (hShown) VOBJ_Show(SPNL_GetHScroll(list));
        if (vShown) VOBJ_Show(SPNL_GetVScroll(list));
        VOBJ_Rect area{0, 0, w, h};
        PLIST_SetArea(list, &area);
        return list;
    }
    static bool Shown(void* bar) { return bar && !VOBJ_IsHidden(bar); }
};

TEST_F(Scroll, ScrollAreaDecidesEachBar) {
    struct Case {
        int w, h;
        bool hShown, vShown;
        bool hAfter, vAfter;
    } cases[] = {
        {150, 80, true, true, false, false},    // fits: both hidden
        {300, 80, false, false, true, false},   // only too wide
        {300, 95, true, true, true, true},      // too wide; the height fits only without the other bar
        {195, 95, true, true, false, false},    // both fit only without the other: both hidden
        {150, 300, false, false, false, true},  // only too tall
        {300, 300, false, false, true, true},
    };
    for (const Case& c : cases) {
        void* list = List(c.w, c.h, c.hShown, c.vShown);
        NSREA_ResizeScrollArea(list, 0);
        EXPECT_EQ(Shown(SPNL_GetHScroll(list)), c.hAfter) << c.w << "x" << c.h;
        EXPECT_EQ(Shown(SPNL_GetVScroll(list)), c.vAfter) << c.w << "x" << c.h;
        VOBJ_Rect r{};
        VOBJ_GetRect(list, &r);
        EXPECT_EQ(r.right, 200);   // flag 0 leaves the rectangle alone
        RES_Destroy(list);
    }
}

TEST_F(Scroll, ScrollAreaWithFlagOneMovesTheRectangleWithTheBars) {
    void* list = List(300, 60, false, true);
    NSREA_ResizeScrollArea(list, 1);
    VOBJ_Rect r{};
    VOBJ_GetRect(list, &r);
    EXPECT_EQ(r.bottom - r.top, 100 - (SBAR_THICKNESS + 1));   // the horizontal bar came
    EXPECT_EQ(r.right - r.left, 200 + SBAR_THICKNESS);          // the vertical one went
    NSREA_ResizeScrollArea(list, 1);                             // settled: nothing moves
    VOBJ_Rect again{};
    VOBJ_GetRect(list, &again);
    EXPECT_EQ(again.bottom, r.bottom);
    EXPECT_EQ(again.right, r.right);
}

TEST_F(Scroll, PanelListCreationAddsItsOptionsToTheListsOwn) {
    void* list = CLASS_NewObject(PLIST_Class());
    VOBJ_SetBounds(list, 0, 0, 120, 80);
    SPNL_SetOptions(list, 0x10u);
    RES_SetNfy(list, NSPNL_DefNfy);
    RES_Init(list);
    EXPECT_EQ(SPNL_GetOptions(list), 0x10u | 0x4000u | 0x2000u | 4u | 1u);
    EXPECT_EQ(VOBJ_GetResizeMode(list), 51);   // not inside a scroll panel
    VOBJ_Rect area{};
    PLIST_GetArea(list, &area);
    EXPECT_EQ(area.right - area.left, 120);     // at least the widget (no pattern frame)
    EXPECT_EQ(area.bottom - area.top, 80);
    RES_Destroy(list);
}

TEST_F(Scroll, PanelListResizeFitsTheAreaToTheWidget) {
    struct Case {
        int w, h;
        bool shown;
        int areaW, areaH;
        bool hAfter, vAfter;
    } cases[] = {
        {150, 60, false, 200, 100, false, false},   // narrower by more than 24: as large as the widget
        {200, 100, false, 200, 100, false, false},  // equal sizes: no bar
        {200, 100, true, 184, 84, false, false},    // overflowing only by the bars' room
        {400, 90, false, 400, 90, true, false},     // wider: the horizontal bar
        {190, 400, false, 190, 400, false, true},
    };
    for (const Case& c : cases) {
        void* list = List(c.w, c.h, c.shown, c.shown);
        RES_SetNfy(list, NSPNL_DefNfy);
        RES_Notify(list, 111);
        VOBJ_Rect area{};
        PLIST_GetArea(list, &area);
        EXPECT_EQ(area.right - area.left, c.areaW) << c.w << "x" << c.h;
        EXPECT_EQ(area.bottom - area.top, c.areaH) << c.w << "x" << c.h;
        EXPECT_EQ(Shown(SPNL_GetHScroll(list)), c.hAfter) << c.w << "x" << c.h;
        EXPECT_EQ(Shown(SPNL_GetVScroll(list)), c.vAfter) << c.w << "x" << c.h;
        RES_Destroy(list);
    }
}

}  // namespace
