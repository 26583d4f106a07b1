// A window's content follows its size: a person's sizing (place) and tiling or cascading child
// windows send the window its size event (111) on every change of size, and the kit's default of
// it lays the placed content out anew: lists grow and shrink with the window, what lies below
// them moves, what reaches the right edge stretches or moves, and panels do the same inside.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* kFollowScript = R"(
module FOLLOW
window Desk {
    title = "Desk" width = 800 height = 600
    WindowPanel Docs { }
}
window Nav {
    title = "Nav" width = 600 height = 400
    Panel Left {
        x = 0 y = 0 width = 200 height = 350
        TreeView Tree { }
    }
    Panel Right {
        x = 204 y = 0 width = 396 height = 350
        TextEdit Code { x = 90 y = 4 width = 300 }
        ListBox List { rows = 2 cols = 2 x = 4 y = 34 width = 388 height = 270 }
        Button Open { text = "Open" x = 4 y = 318 width = 80 }
    }
    TextEdit Short { x = 0 y = 350 width = 200 readonly = 1 }
    TextEdit Status { x = 204 y = 350 width = 396 readonly = 1 }
}
window Other { title = "Other" width = 200 height = 100 }
)";

std::vector<std::string> g_followSized;

int RecordSize(void* window, int event) {
    if (event == KEV_RESIZE) g_followSized.push_back(RES_GetName(window));
    return WIN_DefNfy(window, event);
}

struct KitFollowSize : ::testing::Test {
    std::string dir;
    void* desk = nullptr;
    void* nav = nullptr;
    void SetUp() override {
        kit::Reset();
        g_followSized.clear();
        dir = os::MakeTempDirectory("kitfollow");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kFollowScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir + "/FOLLOW.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir + "/FOLLOW.dat").c_str()), 1);
        desk = WIN_Load("FOLLOW", "Desk");
        WIN_Show(desk);
        nav = WIN_Load("FOLLOW", "Nav");
        RES_SetNfy(nav, RecordSize);
        WPNL_AddChild(PANEL_FindObject(desk, "Docs"), nav);
        WIN_Show(nav);
    }
    void TearDown() override {
        kit::Reset();
        std::filesystem::remove_all(dir);
    }
    std::vector<int> Rect(const char* name) {
        VOBJ_Rect r{};
        VOBJ_GetRect(PANEL_FindObject(nav, name), &r);
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
};

TEST_F(KitFollowSize, APersonsSizingLaysThePlacedContentOutAgain) {
    ASSERT_TRUE(kit::RunCommand("place Desk.Nav 10 10 500 313"));   // 100 narrower, 87 lower
    EXPECT_EQ(g_followSized, (std::vector<std::string>{"Nav"}));
    // Each widget: left, top, width, height (0: its natural height). The two columns share the
    // 100 pixels in proportion to their widths (200 and 396, the splitter's 4 aside).
    EXPECT_EQ(Rect("Left"), (std::vector<int>{0, 0, 166, 263}));
    EXPECT_EQ(Rect("Right"), (std::vector<int>{170, 0, 330, 263}));
    EXPECT_EQ(Rect("Code"), (std::vector<int>{90, 4, 234, 0}));       // reaches the panel's right edge
    EXPECT_EQ(Rect("List"), (std::vector<int>{4, 34, 322, 183}));
    EXPECT_EQ(Rect("Open"), (std::vector<int>{4, 231, 80, 0}));       // below the list: moved up
    EXPECT_EQ(Rect("Short"), (std::vector<int>{0, 263, 166, 0}));     // under its column, as wide
    EXPECT_EQ(Rect("Status"), (std::vector<int>{170, 263, 330, 0}));
    // Moved, not sized: no size event; back to its first size: all as it was.
    ASSERT_TRUE(kit::RunCommand("place Desk.Nav 40 40 500 313"));
    EXPECT_EQ(g_followSized.size(), 1u);
    ASSERT_TRUE(kit::RunCommand("place Desk.Nav 40 40 600 400"));
    EXPECT_EQ(Rect("List"), (std::vector<int>{4, 34, 388, 270}));
    EXPECT_EQ(Rect("Open"), (std::vector<int>{4, 318, 80, 0}));
}

TEST_F(KitFollowSize, TilingAndCascadingSendTheSizeAndTheContentFollows) {
    void* other = WIN_Load("FOLLOW", "Other");
    WPNL_AddChild(PANEL_FindObject(desk, "Docs"), other);
    WIN_Show(other);
    WPNL_Arrange2(PANEL_FindObject(desk, "Docs"));   // tiled side by side in the desk
    ASSERT_EQ(g_followSized, (std::vector<std::string>{"Nav"}));
    VOBJ_Rect tile{};
    VOBJ_GetRect(nav, &tile);
    std::vector<int> right = Rect("Right");
    EXPECT_EQ(right[0] + right[2], tile.right - tile.left);   // the panel still reaches the window's edge
    EXPECT_EQ(right[0], Rect("Left")[2] + 4);                  // beside the left column
    EXPECT_EQ(right[3], (tile.bottom - tile.top) - 50);        // and its status line's top
    EXPECT_EQ(Rect("Open")[1], right[3] - 32);             // the button still at the panel's foot
    WPNL_Arrange(PANEL_FindObject(desk, "Docs"));          // cascaded: each at its own size again
    EXPECT_EQ(g_followSized.size(), 2u);
    EXPECT_EQ(Rect("List"), (std::vector<int>{4, 34, 388, 270}));
}

}  // namespace
