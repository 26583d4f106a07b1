// The record view of the demo vendor window's grid: it shows the current row, steps between rows
// (the buttons disabled at the ends), and writes an edited field back into the grid's cell, cut to
// the column's width; the label's format from an application text.
#include "dkl/shell/classes.h"
#include "dkl/datawin/nlted.h"
#include "dkl/datawin/recv.h"
#include "dkl/testing/doc_fixture.h"
#include "wkres/widgets/clbox.h"
#include "wkres/appwin/twin.h"

TEST(RecvLabel, ApplicationTextBecomesAFormat) {
    struct Case {
        const char* text;
        const char* format;
    } cases[] = {{"Row #/#", "Row %d/%d"}, {"Row ##/#", "Row %d/%d"}, {"50% # of #", "50%% %d of %d"},
                 {"", "Record %2d of %2d Current Records"}, {nullptr, "Record %2d of %2d Current Records"}};
    for (const Case& c : cases) EXPECT_EQ(RECV_LabelFormat(c.text), c.format) << (c.text ? c.text : "null");
}

class RecordView : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        dkl::InstallDesktopClasses();
        std::string vend;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/desktop/VEND.rc", vend));
        LoadLibrary(vend.c_str(), "VEND.DAT");
        std::string editor;   // the grid's cell editor
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/hldesk/res/ZMXEdLbx.rc", editor));
        LoadLibrary(editor.c_str(), "ZMXEdLbx.DAT");
        OpenVend();
    }
    // The vendor table window on its view, filled, and its grid.
    void OpenVend() {
        GTIVIEW view = GtiCreateTableView(session_, "VEND", 10, "V100", 1000, nullptr);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(GtiOpenTableView(view, session_, nullptr), 0);
        vend_ = TWIN_Open(view, win_, "FIN", 0);
        ASSERT_NE(vend_, nullptr);
        WIN_Init(vend_);
        RES_Notify(vend_, 10001);
        grid_ = PANEL_FindObject(vend_, "Lines_LBOX");
        ASSERT_NE(grid_, nullptr);
    }
    std::string Text(void* rec, const char* name) {
        void* field = PANEL_FindObject(rec, name);
        return field && TED_GetText(field) ? TED_GetText(field) : "<none>";
    }
    void* vend_ = nullptr;
    void* grid_ = nullptr;
};

TEST_F(RecordView, ShowsTheCurrentRowAndStoresEdits) {
    int rows = CLBOX_GetNumRow(grid_);
    ASSERT_GE(rows, 2) << kit::DiagnosticText();
    void* rec = RECV_LoadInit(grid_);
    ASSERT_NE(rec, nullptr) << kit::DiagnosticText();
    LBOX_SetCurCell(grid_, 2, 1);
    RES_Notify(rec, 186);
    EXPECT_EQ(RECV_GetCurrentRow(rec), 2);
    EXPECT_EQ(Text(rec, "2"), CLBOX_GetCellContents(grid_, 2, 2));
    EXPECT_EQ(LABEL_GetText(PANEL_FindObject(rec, "CurrentRecord_TArea")),
              "Record  2 of " + std::string(rows < 10 ? " " : "") + std::to_string(rows) + " Current Records");

    // Previous to row 1: the previous button is disabled there, next is not.
    ASSERT_TRUE(kit::Press("VEND_REC.Previous"));
    EXPECT_EQ(RECV_GetCurrentRow(rec), 1);
    EXPECT_EQ(Text(rec, "2"), CLBOX_GetCellContents(grid_, 1, 2));
    EXPECT_FALSE(VOBJ_IsEnabled(PANEL_FindObject(rec, "Previous")));
    EXPECT_TRUE(VOBJ_IsEnabled(PANEL_FindObject(rec, "Next")));

    // An edit longer than the column's width is cut to it in the grid's cell.
    void* descr = PANEL_FindObject(rec, "2");
    TED_SetText(descr, std::string(40, 'D').c_str());
    RES_Notify(descr, 10000);
    EXPECT_EQ(std::string(CLBOX_GetCellContents(grid_, 1, 2)), std::string(CLBOX_GetColEditWidth(grid_, 2), 'D'));
    WIN_Close(rec);
}

// The grid's cell editor gets the editor keys when editing starts: key 3 restores the cell's text,
// and a double click opens the grid's record view on the edit row (loaded once, run modally).
TEST_F(RecordView, CellEditorRestoresTextAndOpensTheRecordView) {
    LBOX_SetCurCell(grid_, 2, 2);
    ASSERT_EQ(LBOX_BeginEdit(grid_), 1) << kit::DiagnosticText();
    void* editor = LBOX_GetEditor(grid_);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(RES_GetNfy(editor), NLTED_TableDefNfy);
    std::string stored = CLBOX_GetCellContents(grid_, 2, 2);
    TED_SetText(editor, "typed over");
    EVT_SetCurrent(3, 0, 0, 0, 0);
    NLTED_TableDefNfy(editor, 108);
    EXPECT_EQ(std::string(TED_GetText(editor)), stored);

    kit::SetScript("press VEND_REC.OK\n");
    EVT_SetCurrent(0, 0, 0, 1, 1);
    NLTED_TableDefNfy(editor, 104);
    void* view = CLBOX_GetSingleRecordView(grid_);
    ASSERT_NE(view, nullptr) << kit::DiagnosticText();
    EXPECT_EQ(RECV_GetCurrentRow(view), 2);
    EXPECT_EQ(Text(view, "2"), stored);
    NLTED_TableDefNfy(editor, 104);   // the same window again
    EXPECT_EQ(CLBOX_GetSingleRecordView(grid_), view);
}

// A record view whose grid's window closed keeps no hold on a grid opened since at the gone grid's
// very address (the kit made to give freed addresses out again at once): its Next moves to no row
// of the new grid, and its fields write nothing into it.
TEST_F(RecordView, AViewWhoseGridClosedTouchesNoGridOpenedSinceAtItsAddress) {
    kit::ReuseAddresses(true);
    ASSERT_GE(CLBOX_GetNumRow(grid_), 2) << kit::DiagnosticText();
    void* rec = RECV_LoadInit(grid_);
    ASSERT_NE(rec, nullptr) << kit::DiagnosticText();
    LBOX_SetCurCell(grid_, 1, 1);
    RES_Notify(rec, 186);
    ASSERT_EQ(RECV_GetCurrentRow(rec), 1);

    void* gone = grid_;
    WIN_Close(vend_);
    OpenVend();
    ASSERT_EQ(grid_, gone);   // the premise: the new grid took the gone one's address
    std::string first = CLBOX_GetCellContents(grid_, 1, 2);

    ASSERT_TRUE(kit::Press("VEND_REC.Next"));
    EXPECT_EQ(RECV_GetCurrentRow(rec), 1);
    void* descr = PANEL_FindObject(rec, "2");
    TED_SetText(descr, "Not for this grid");
    RES_Notify(descr, 10000);
    EXPECT_EQ(CLBOX_GetCellContents(grid_, 1, 2), first);
    WIN_Close(rec);
}
