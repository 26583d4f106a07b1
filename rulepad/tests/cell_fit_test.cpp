// Cell texts fitted to their column: what a list cell draws for texts of several lengths in
// columns of several widths (default font: 6 pixels a character), drawn through the kit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "rulepad/cell_fit.h"

namespace {

int g_margin = 0;
int FittedNfy(void* lbox, int event) {
    if (event != KEV_CELL_DRAW) return LBOX_DefNfy(lbox, event);
    LBOX_Cell cell{};
    LBOX_GetEventCell(lbox, &cell);
    RULE_DrawFittedText(lbox, cell.col, LBOX_GetText(lbox, cell.row, cell.col), g_margin);
    return 1;
}

TEST(CellFit, TextsAreCutToTheColumnLessTheMargin) {
    struct Case {
        int width;    // 0: the default column width (80)
        int margin;
        const char* text;
        const char* drawn;
    } const cases[] = {
        {0, 15, "Short", "\" Short\""},
        {0, 15, "ABCDEFGHIJ", "\" ABCDEFGHIJ\""},              // 60 pixels: fits below 65
        {0, 15, "ABCDEFGHIJK", "\" ABCDEFGH...\""},            // 66 pixels: cut
        {150, 15, "abcdefghijklmnopqrstuvwxyz0123", "\" abcdefghijklmnopqrst...\""},
        {150, 10, "abcdefghijklmnopqrstuvwxyz0123", "\" abcdefghijklmnopqrstu...\""},
        {10, 15, "Anything", "\" \""},                         // no room at all: one blank
        {0, 10, "", "\"\""},
    };
    for (const Case& c : cases) {
        kit::Reset();
        void* win = CLASS_NewObject(WIN_Class());
        RES_SetName(win, "W");
        void* list = CLASS_NewObject(LBOX_Class());
        RES_SetName(list, "L");
        RES_AddChild(win, list);
        RES_SetNfy(list, FittedNfy);
        WIN_Init(win);
        LBOX_SetSize(list, 1, 1);
        if (c.width) LBOX_SetColWidth(list, 1, c.width);
        LBOX_SetText(list, 1, 1, c.text);
        LBOX_SetCellValue(list, 1, 1, 1);    // drawn even when the text is empty
        g_margin = c.margin;
        std::vector<std::string> lines = kit::Draw("W.L");
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0], std::string("draw W.L row 1: ") + c.drawn) << c.text << " in " << c.width;
        WIN_Close(win);
    }
}

}  // namespace
