// Column widths given by a list box's resource: set from the first column whatever the order of
// the attributes, 0 for the default, bad items reported and skipped, columns made as headings make
// them, and no more cells than a resource may make.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The script is parsed, written to a temporary file and loaded as module CW, so the widths pass
// through the whole resource path before the lists are read. The diagnostics checked at the end
// gather during that load, and kit::Reset comes first so that both start from a fresh kit.
TEST(KitResourceColWidths, WidthsFromTheResourceSetTheDrawnColumns) {
    kit::Reset();
    std::string dir = os::MakeTempDirectory("kit_widths");
    ASSERT_FALSE(dir.empty());
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(R"(module CW
window W {
    ListBox Before { widths = (120, 0, 60) rows = 2 cols = 3 headings = ("Qty received", "Bin", "Lot") }
    ListBox Bare { widths = (90, 45) }
    ListBox Bad { cols = 3 widths = ("wide", -5, 40000, 70) }
    ListBox Tall { rows = 32767 cols = 1 widths = (50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50) }
    Panel P { widths = (10) }
})", library, error)) << error;
    std::string path = os::JoinPath(dir, "cw.dat");
    ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadModule("CW", path.c_str()), 1);
    void* window = WIN_Load("CW", "W");
    ASSERT_NE(window, nullptr);

    struct Expected { const char* list; int cols; int widths[4]; };
    // Bare has no cols, so its two widths make two columns. Bad asks for 3 columns but lists four
    // widths: each refused item still takes its position and leaves the default there, so 70 lands
    // on column 4. Tall would need 33 * 32767 = 1081311 cells, so it keeps its single column and
    // only the first width is used.
    const Expected cases[] = {
        {"Before", 3, {120, LBOX_DEFAULT_COL_WIDTH, 60, 0}},
        {"Bare", 2, {90, 45, 0, 0}},
        {"Bad", 4, {LBOX_DEFAULT_COL_WIDTH, LBOX_DEFAULT_COL_WIDTH, LBOX_DEFAULT_COL_WIDTH, 70}},
        {"Tall", 1, {50, 0, 0, 0}},
    };
    for (const Expected& c : cases) {
        void* list = PANEL_FindObject(window, c.list);
        EXPECT_EQ(LBOX_GetNCols(list), c.cols) << c.list;
        // Four columns are read even from shorter lists: a column past the last must answer 0,
        // which also shows that no extra one was made.
        for (int col = 1; col <= 4; ++col) EXPECT_EQ(LBOX_GetDrawnColWidth(list, col), c.widths[col - 1]) << c.list << col;
    }
    // Headings are the texts of row 0.
    EXPECT_STREQ(LBOX_GetText(PANEL_FindObject(window, "Before"), 0, 1), "Qty received");
    std::string said = kit::DiagnosticText();
    for (int col : {1, 2, 3})
        EXPECT_NE(said.find("List box Bad: the width of column " + std::to_string(col) + " is not a number of pixels"),
                  std::string::npos) << said;
    EXPECT_NE(said.find("List box Tall: 33 columns of widths are too many for its 32767 rows"), std::string::npos) << said;
    EXPECT_STREQ(RES_GetAttr(PANEL_FindObject(window, "P"), "widths"), "10");   // kept as text
    WIN_Close(window);
    kit::Reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
