// Removable cell attributes: a row colour and a column colour laid over each other, one taken
// off again by its handle; an unknown handle changes nothing.
#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

TEST(KitListBoxAttr, RemovingOneAttributeLeavesTheOthers) {
    kit::Reset();
    void* lbox = CLASS_NewObject(LBOX_Class());
    LBOX_SetSize(lbox, 3, 3);
    void* red = CLR_New(255, 0, 0);
    void* blue = CLR_New(0, 0, 255);
    LBOX_CellAttr rowAttr{nullptr, red, nullptr, nullptr};
    LBOX_CellAttr colAttr{blue, blue, nullptr, nullptr};
    intptr_t col = LBOX_NewCellAttr(lbox, 1, 2, LBOX_MAX_ROWS, 2, LBOX_ATTR_FG | LBOX_ATTR_BG, &colAttr);
    intptr_t row = LBOX_NewCellAttr(lbox, 2, 0, 2, 3, LBOX_ATTR_BG, &rowAttr);
    EXPECT_NE(col, 0);
    EXPECT_NE(row, col);
    LBOX_CellAttr got{};
    LBOX_GetCellAttr(lbox, 2, 2, &got);
    EXPECT_EQ(got.bg, red);    // the later range wins for its members
    EXPECT_EQ(got.fg, blue);
    LBOX_RemoveCellAttr(lbox, row);
    LBOX_RemoveCellAttr(lbox, 999);
    LBOX_GetCellAttr(lbox, 2, 2, &got);
    EXPECT_EQ(got.bg, blue);
    LBOX_GetCellAttr(lbox, 2, 1, &got);
    EXPECT_EQ(got.bg, nullptr);
    RES_Destroy(lbox);
    RES_Release(red);
    RES_Release(blue);
}
