// Tree views' default pictures, columns with owned header buffers, and showing a hidden node.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <gtest/gtest.h>

namespace {

TEST(KitTviewCols, PicturesColumnsAndShowingANode) {
    kit::Reset();
    void* tview = CLASS_NewObject(TVIEW_Class());
    int picture = 0;
    TVIEW_SetDefPicture(tview, 2, &picture);
    EXPECT_EQ(TVIEW_GetDefPicture(tview, 2), &picture);
    EXPECT_EQ(TVIEW_GetDefPicture(tview, 4), nullptr);
    EXPECT_EQ(TVIEW_GetColWidth(tview, 3), 80);
    TVIEW_SetColWidth(tview, 3, 40);
    EXPECT_EQ(TVIEW_GetColWidth(tview, 3), 40);
    TVIEW_SetColHeader(tview, 1, STR_Dup("old", -1));
    TVIEW_SetColHeader(tview, 1, STR_Dup("new", -1));   // the old buffer is freed
    EXPECT_STREQ(TVIEW_GetColHeader(tview, 1), "new");
    EXPECT_EQ(TVIEW_GetColHeader(tview, 2), nullptr);
    TVIEW_Node* a = TVIEW_InsertNode(tview, nullptr, nullptr, "a", nullptr);
    TVIEW_Node* b = TVIEW_InsertNode(tview, a, nullptr, "b", nullptr);
    TVIEW_Node* c = TVIEW_InsertNode(tview, b, nullptr, "c", nullptr);
    EXPECT_EQ(TVIEW_IsNodeShown(tview, c), 0);
    TVIEW_ShowNode(tview, c);
    EXPECT_EQ(TVIEW_IsNodeShown(tview, c), 1);
    EXPECT_EQ(TVIEW_IsExpanded(c), 0);   // only its ancestors open
    RES_Destroy(tview);
    kit::Reset();
}

}  // namespace
