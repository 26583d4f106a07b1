// The positioning grid: placement in rows, closed rows, tall controls, the list panel, the
// window sizes of an empty layout and the receive-window size.
#include "formsmith/srtrc.h"
#include "formsmith/tests/fixture.h"

namespace {

class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        SRTRC_ResetGrid();
        SRTRC_State().positioning = true;
        m_ = MDL_New();
    }
    void TearDown() override { MDL_Free(m_); }
    int AddControl(int width, int height = 0, int row = 0) {
        MDL_AddControl(m_, 0);
        int n = MDL_ControlCount(m_);
        MDL_SetPosX(m_, n, width);
        MDL_SetPosY(m_, n, height);
        MDL_SetCoordY(m_, n, row);
        return n;
    }
    BuildModel* m_ = nullptr;
};

TEST_F(Grid, ControlsFillARowAndAFullRowStaysClosed) {
    struct Case { int width; int x; int row; } cases[] = {
        {200, 10, 0}, {200, 220, 0}, {200, 10, 1}, {20, 220, 1},
    };
    for (const Case& c : cases) {
        int n = AddControl(c.width);
        EXPECT_EQ(SRTRC_PlaceControl(m_, n), c.x) << n;
        EXPECT_EQ(MDL_GetCoordY(m_, n), c.row) << n;
        EXPECT_EQ(SRTRC_ControlRow(m_, n), c.row * 20) << n;
    }
    // Row 0 was closed when the third did not fit: a narrow control wanted there goes lower.
    int narrow = AddControl(10, 0, 0);
    SRTRC_PlaceControl(m_, narrow);
    EXPECT_EQ(MDL_GetCoordY(m_, narrow), 1);
}

TEST_F(Grid, TallControlHoldsTheRowsBelowAndRowsStayInsideTheGrid) {
    int tall = AddControl(100, 50, 3);
    SRTRC_PlaceControl(m_, tall);
    int below = AddControl(100, 0, 4);
    SRTRC_PlaceControl(m_, below);
    EXPECT_EQ(MDL_GetCoordY(m_, below), 6);  // rows 4 and 5 are held by the tall control
    int far = AddControl(100, 370, 5000);
    SRTRC_PlaceControl(m_, far);
    EXPECT_EQ(MDL_GetCoordY(m_, far), 199);
    EXPECT_EQ(SRTRC_ControlRow(m_, far), 3980);
}

TEST_F(Grid, ListPanelAndWindowSizes) {
    MDL_AddColumn(m_, 0);
    EXPECT_EQ(SRTRC_PlaceListPanel(m_), 10);  // no header controls: row 0 at X 10
    EXPECT_EQ(SRTRC_ListPanelRow(m_), 10);
    SRTRC_ResetGrid();
    EXPECT_EQ(SRTRC_WindowHeight(m_), 30);
    EXPECT_EQ(SRTRC_WindowWidth(m_), 10);
    AddControl(0);
    EXPECT_EQ(SRTRC_WindowHeight(m_), 40);
    EXPECT_EQ(SRTRC_WindowWidth(m_), 30);
    // Without positioning the controls are still laid out on their rows, never piled at 0,0.
    SRTRC_State().positioning = false;
    EXPECT_EQ(SRTRC_PlaceControl(m_, 1), 10);
    EXPECT_EQ(SRTRC_PlaceListPanel(m_), 20);
}

class GridReceiveWindow : public fsmtest::WorkDir {};

TEST_F(GridReceiveWindow, WidthAndTheStateItSets) {
    fsmtest::InstallFonts();
    AtkRecord* atk = ATK_Init("FORMBAKE");
    ATK_LoadFonts(atk);
    BuildModel* m = MDL_New();
    MDL_AddColumn(m, 0);
    // A non-key column measures in DATAFONT, 7 wide per character.
    MDL_AddColumnLabel(m, 1, "abcdefghijk");  // 11 * 7 = 77
    MDL_SetColumnWidth(m, 1, 13);             // 13 * 7 + 8 = 99
    EXPECT_EQ(SRTRC_RecvWinWidth(atk, m), 260);
    EXPECT_EQ(SRTRC_State().labelX, 42);      // (260 - 77 - 99) / 2
    EXPECT_EQ(SRTRC_State().buttonBaseX, 15);
    EXPECT_EQ(SRTRC_State().widestLabel, 77);
    MDL_SetColumnWidth(m, 1, 28);             // 28 * 7 + 8 = 204: 77 + 204 + 47 = 328
    EXPECT_EQ(SRTRC_RecvWinWidth(atk, m), 328);
    EXPECT_EQ(SRTRC_State().labelX, 24);      // 23.5 rounded up
    EXPECT_EQ(SRTRC_State().buttonBaseX, 49);
    EXPECT_EQ(SRTRC_RecvWinHeight(atk, m), 15 + 2 * (14 + 10) + (15 + 5) + 25 + 15);
    MDL_Free(m);
}

}  // namespace
