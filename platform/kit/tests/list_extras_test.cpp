// List extras: a row's text colour drawn by the default drawing and kept with its row; a column
// width changed through the script (218, and for a tree view the heading's closing press); which
// windows take the mouse capture themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

namespace {

// The name is set before the object joins its parent, and paths such as W.L are built from these
// names. A null parent leaves a top-level object, which the test must destroy itself.
void* Named(void* parent, CLASS_Rec* cls, const char* name) {
    void* o = CLASS_NewObject(cls);
    RES_SetName(o, name);
    if (parent) RES_AddChild(parent, o);
    return o;
}

std::vector<std::pair<int, intptr_t>> g_extrasEvents;
// The notification data carries the column number itself in the pointer, so it is cast to an
// integer and not followed. Returning 1 without the default procedure keeps the record to what the
// kit sends.
int RecordExtra(void* object, int event) {
    if (event == KEV_COLUMN_SIZED || event == KEV_PRESS)
        g_extrasEvents.emplace_back(event, reinterpret_cast<intptr_t>(RES_GetNfyData(object)));
    return 1;
}

TEST(KitListExtras, ARowColourIsDrawnBeforeItsTextAndMovesWithTheRow) {
    kit::Reset();
    void* win = Named(nullptr, WIN_Class(), "W");
    void* list = Named(win, LBOX_Class(), "L");
    WIN_Init(win);
    // No size is set beforehand: writing the texts makes the three rows.
    for (int row = 1; row <= 3; ++row) LBOX_SetText(list, row, 1, ("r" + std::to_string(row)).c_str());
    void* blue = CLR_New(0, 0, 255);
    LBOX_SetRowColor(list, 2, blue);
    LBOX_SetRowColor(list, 9, blue);    // no such row: nothing
    EXPECT_EQ(LBOX_GetRowColor(list, 9), nullptr);
    // The new row goes in before row 1, so r1 moves to row 2, and r2 with its colour to row 3.
    // drawn[0] is then the empty new row, and drawn[i] describes row i + 1.
    LBOX_InsertRow(list, 1);
    EXPECT_EQ(LBOX_GetRowColor(list, 3), blue);
    EXPECT_EQ(LBOX_GetRowColor(list, 2), nullptr);
    std::vector<std::string> drawn = kit::Draw("W.L");
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[1], "draw W.L row 2: \"r1\"");
    EXPECT_EQ(drawn[2], "draw W.L row 3: colour(0,0,255) \"r2\"");
    LBOX_DeleteRow(list, 1);
    EXPECT_EQ(LBOX_GetRowColor(list, 2), blue);
    LBOX_Reset(list);
    EXPECT_EQ(LBOX_GetRowColor(list, 2), nullptr);
    RES_Destroy(win);
    RES_Release(blue);
    kit::Reset();
}

TEST(KitListExtras, AColumnDraggedToANewWidthIsReported) {
    kit::Reset();
    void* win = Named(nullptr, WIN_Class(), "W");
    void* tree = Named(win, TVIEW_Class(), "T");
    void* list = Named(win, LBOX_Class(), "L");
    LBOX_SetSize(list, 1, 2);
    RES_SetNfy(tree, RecordExtra);
    RES_SetNfy(list, RecordExtra);
    WIN_Init(win);
    // Cleared after WIN_Init, so that only events from the script are counted.
    g_extrasEvents.clear();
    kit::SetScript("column W.T 2 45\ncolumn W.L 2 60\n");
    kit::RunScript();
    EXPECT_EQ(TVIEW_GetColWidth(tree, 2), 45);
    EXPECT_EQ(LBOX_GetColWidth(list, 2), 60);
    using E = std::pair<int, intptr_t>;
    // The tree reports the new width first and the heading press second, both for column 2; the
    // list box sends no press.
    EXPECT_EQ(g_extrasEvents, (std::vector<E>{{KEV_COLUMN_SIZED, 2}, {KEV_PRESS, 2}, {KEV_COLUMN_SIZED, 2}}));
    // In turn: a column past the list's two, column 0, a negative width, and a window, which has
    // no columns. Each must leave an error as the last journal line, and the count below shows
    // that none of them notified anyone.
    for (const char* bad : {"column W.L 3 10\n", "column W.T 0 10\n", "column W.T 1 -4\n", "column W 1 10\n"}) {
        kit::SetScript(bad);
        kit::RunScript();
        EXPECT_NE(kit::Journal().back().rfind("error ", 0), std::string::npos) << bad;
    }
    EXPECT_EQ(g_extrasEvents.size(), 3u);
    RES_Destroy(win);
    kit::Reset();
}

TEST(KitListExtras, TopLevelWindowsTakeTheCaptureAndPanelChildrenDoNot) {
    kit::Reset();
    void* top = Named(nullptr, WIN_Class(), "Top");
    void* panel = Named(top, WPNL_Class(), "Panel");
    WIN_Init(top);
    void* child = Named(nullptr, WIN_Class(), "Child");
    WPNL_AddChild(panel, child);
    EXPECT_EQ(WIN_IsCaptureTarget(top), 1);
    EXPECT_EQ(WIN_IsCaptureTarget(child), 0);
    EXPECT_EQ(WIN_IsCaptureTarget(panel), 0);
    EXPECT_EQ(WIN_IsCaptureTarget(nullptr), 0);
    WIN_SetParent(child, nullptr);   // taken out of the panel: a top-level window again
    EXPECT_EQ(WIN_IsCaptureTarget(child), 1);
    // The child left the panel, so destroying Top would no longer reach it.
    RES_Destroy(child);
    RES_Destroy(top);
    kit::Reset();
}

}  // namespace
