// The drawn width of a list box column: the set width, the default when unset, 0 outside the box.
#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

TEST(KitDrawnColWidth, SetWidthDefaultAndOutside) {
    kit::Reset();
    void* list = CLASS_NewObject(LBOX_Class());
    LBOX_SetSize(list, 2, 3);
    LBOX_SetColWidth(list, 2, 150);
    EXPECT_EQ(LBOX_GetDrawnColWidth(list, 1), LBOX_DEFAULT_COL_WIDTH);
    EXPECT_EQ(LBOX_GetDrawnColWidth(list, 2), 150);
    EXPECT_EQ(LBOX_GetDrawnColWidth(list, 4), 0);
    EXPECT_EQ(LBOX_GetDrawnColWidth(list, -1), 0);
    RES_Release(list);
}
