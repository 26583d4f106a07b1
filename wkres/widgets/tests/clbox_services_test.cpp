// Grid services: rows copied through the window's multi-field clipboard and pasted further down
// (with the warning for rows the text does not reach), the cells a chart asks for, and the chart
// specification's grid part and bindings.
#include <cstdlib>
#include <cstring>
#include <string>

#include "wkres/widgets/widgets.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "wkres/widgets/chtsp.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/clbox_services.h"
#include "wkres/widgets/specs.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/appwin/twin.h"

namespace {

constexpr const char* kServicesVendRc = R"(module VEND
object ItemCol : ColSp { FieldName = "ITEM" Header = "Item" Type = "N" TERMPRESSFields = ("ITEM") EditWidth = 12 Protected = 1 }
object DescrCol : ColSp { FieldName = "DESCR" Header = "Description" Type = "N" TERMPRESSFields = ("DESCR") EditWidth = 30 }
object PriceCol : ColSp { FieldName = "PRICE" Header = "Price" Type = "N" TERMPRESSFields = ("PRICE") EditWidth = 10 Protected = 1 }
window Win1 : TWin {
    title = "Vendors"
    CLBox Lines_LBOX { rows = 9 cols = 3 ColSpecs = (VEND.ItemCol, VEND.DescrCol, VEND.PriceCol) }
}
object Spec : ChtSp { Source = "VEND.Win1.Lines_LBOX" ChartRows = 2 ChartCols = 3 LBoxDataFlags = 0x31 LBoxRows = "1,2,5" LBoxCols = "2, 3" }
object Letters : ChtSp { Source = "G" ChartRows = 2 ChartCols = 1 LBoxDataFlags = 0x12 LBoxRows = "4,x" }
object Widgets : ChtSp { Source = "  " ChartRows = 1 ChartCols = 2 EltSource = ("VEND.Win1.Lines_LBOX", "VEND.Win1.Missing") ChartRowLabels = ("North") }
)";

class GridServices : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        TWIN_Install();
        COLSP_Install();
        CLBOX_Install();
        CHTSP_Install();
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kServicesVendRc, library, error)) << error;
        std::string path = os::JoinPath(dir_, "VEND.DAT");
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
        CLBOX_InitModule();
        // Nine lines of vendor V300: item In, description Dn, price n,000 (thousands separator).
        std::string sql = "INSERT INTO table_rows VALUES ";
        for (int n = 1; n <= 9; ++n) {
            std::string id = std::to_string(100 + n), k = std::to_string(n);
            sql += (n > 1 ? ", " : "") + std::string("('VEND', ") + id + ", 'V300', 'ITEM', 'I" + k + "'), ('VEND', " + id +
                   ", 'V300', 'DESCR', 'D" + k + "'), ('VEND', " + id + ", 'V300', 'PRICE', '" + k + ",000')";
        }
        rlx::RunHostScript(sql + ";\n");
        session_ = ConnectFin();
        mainWin_ = LoadMainWindow();
        STBAR_Init(mainWin_);
        WIN_Init(mainWin_);
        view_ = GtiCreateTableView(session_, "VEND", 10, "", 1000, nullptr);
        ASSERT_EQ(GtiOpenTableView(view_, session_, nullptr), 0);
        GtiSetHeaderField(view_, "VEND_NUM", "V300", nullptr);
        GtiSetActionRequest(view_, 1001);
        GtiExecute(view_, view_, nullptr, nullptr);
        win_ = TWIN_Open(view_, mainWin_, "FIN", 0);
        ASSERT_NE(win_, nullptr);
        WIN_Init(win_);
        grid_ = kit::Find("Win1.Lines_LBOX");
        ASSERT_NE(grid_, nullptr);
        RES_NotifyData(win_, 10001, nullptr);
    }
    void TearDown() override {
        if (win_) WIN_Close(win_);
        desktop_->mainWin = main_;
        if (mainWin_) RES_Destroy(mainWin_);
        CLBOX_TerminateModule();
        DeskFixture::TearDown();
    }
    void Select(std::initializer_list<int> rows) {
        for (int r = 1; r <= 9; ++r) GtiSetLineSelectStatus(view_, r - 1, 'U');
        for (int r : rows) GtiSetLineSelectStatus(view_, r - 1, 'S');
    }
    std::string Status() { return TED_GetText(STBAR_GetMsg1TEd()); }
    // A specification as its users load it: made, then created.
    static void* LoadSpec(const char* name) {
        void* spec = RES_LoadByFullName(name);
        if (spec) RES_Init(spec);
        return spec;
    }
    std::string Cell(int row, int col) {
        const char* text = CLBOX_GetCellContents(grid_, row, col);
        return text ? text : "";
    }

    QUORSESSION session_ = nullptr;
    GTIVIEW view_ = nullptr;
    void* mainWin_ = nullptr;
    void* win_ = nullptr;
    void* grid_ = nullptr;
};

TEST_F(GridServices, CopiedRowsAreNumberedFromZeroAndPasteFillsAsManyRowsAsTheyWere) {
    Select({3, 7});
    CMPLX_Copy(win_);
    EXPECT_EQ(std::string(CLIP_GetText()),
              "\vITEM[0]\vI3\v\vDESCR[0]\vD3\v\vPRICE[0]\v3,000\v\vITEM[1]\vI7\v\vDESCR[1]\vD7\v\vPRICE[1]\v7,000\v");
    // Pasting at row 5: only the editable description takes values; rows 7 to 9 find no item.
    LBOX_SetCurCell(grid_, 5, 1);
    CMPLX_Paste(win_);
    EXPECT_EQ(Cell(5, 2), "D3");
    EXPECT_EQ(Cell(6, 2), "D7");
    EXPECT_EQ(Cell(7, 2), "D7");
    EXPECT_EQ(Cell(5, 1), "I5");   // the protected item is left alone
    char value[300];
    CLBOX_GetTableFieldDataStr(grid_, 6, 2, value);
    EXPECT_STREQ(value, "D7");     // written through to the view
    EXPECT_EQ(Status(), "Warning.  Unable to paste some fields.");
    EXPECT_EQ(LBOX_GetCur(grid_).row, 5);
    // The clipboard menu is offered only with a selection.
    CMPLX_SetMenuEnableFlag(win_, 0);
    RES_NotifyData(grid_, 10056, nullptr);
    EXPECT_EQ(CMPLX_GetMenuEnableFlag(win_), 1);
}

// A desktop that has copied nothing yet still offers the copy commands for selected rows, and
// the first copy then takes them.
TEST_F(GridServices, SelectedRowsOfferTheCopyCommandsBeforeTheFirstCopy) {
    CMPLX_DestroyEditHead(win_);
    Select({});
    RES_NotifyData(grid_, 10056, nullptr);
    EXPECT_EQ(CMPLX_GetMenuEnableFlag(win_), 0);
    Select({4});
    RES_NotifyData(grid_, 10056, nullptr);
    EXPECT_EQ(CMPLX_GetMenuEnableFlag(win_), 1);
    CMPLX_Copy(win_);
    EXPECT_EQ(std::string(CLIP_GetText()), "\vITEM[0]\vI4\v\vDESCR[0]\vD4\v\vPRICE[0]\v4,000\v");
}

TEST_F(GridServices, ChartRequestsReadTheChosenCellsAndRefuseWhatTheyCannotServe) {
    // Columns predefined, no row selected: the user is told to select rows.
    Select({});
    int16_t cols[] = {3};
    ChartRequest request{{2, 2, 0, 1, nullptr, cols, 2, nullptr}, nullptr, CHART_PENDING};
    RES_NotifyData(grid_, 10037, &request);
    EXPECT_EQ(Status(), "Select row(s) before charting");
    EXPECT_EQ(request.part.rowCount, 0);
    PTR_Dispose(request.part.rows);
    PTR_Dispose(request.part.values);
    // Rows 2 and 4 selected: prices with thousands separators become numbers; labels are the items.
    Select({2, 4});
    ChartRequestLabels labels{1, 0, 1, 0, 0, nullptr, nullptr};
    ChartRequest chart{{2, 2, 0, 1, nullptr, cols, 2, nullptr}, &labels, CHART_PENDING};
    RES_NotifyData(grid_, 10037, &chart);
    ASSERT_EQ(chart.status, CHART_DONE);
    ASSERT_EQ(chart.part.rowCount, 2);
    EXPECT_EQ(static_cast<int32_t*>(chart.part.values)[0], 2000);
    EXPECT_EQ(static_cast<int32_t*>(chart.part.values)[1], 4000);
    ASSERT_EQ(labels.rowLabelCount, 2);
    EXPECT_STREQ(labels.rowLabels[1], "I4");
    EXPECT_EQ(labels.colLabelCount, 0);
    PTR_Dispose(chart.part.rows);
    PTR_Dispose(chart.part.values);
    PTR_Dispose(labels.rowLabels);
    // The same cells as 8-byte values (what a chart window asks for).
    ChartRequest doubles{{2, 2, 0, 1, nullptr, cols, 3, nullptr}, nullptr, CHART_PENDING};
    RES_NotifyData(grid_, 10037, &doubles);
    ASSERT_EQ(doubles.status, CHART_DONE);
    EXPECT_DOUBLE_EQ(static_cast<double*>(doubles.part.values)[0], 2000.0);
    EXPECT_DOUBLE_EQ(static_cast<double*>(doubles.part.values)[1], 4000.0);
    PTR_Dispose(doubles.part.rows);
    PTR_Dispose(doubles.part.values);
    // A text cell gives 0 and "some values missing"; predefined rows are refused.
    int16_t rows[] = {1};
    int16_t textCol[] = {2};
    ChartRequest text{{3, 1, 1, 1, rows, textCol, 3, nullptr}, nullptr, CHART_PENDING};
    RES_NotifyData(grid_, 10037, &text);
    EXPECT_EQ(text.status, CHART_DONE_MISSING);
    PTR_Dispose(text.part.values);
    ChartRequest preset{{1, 1, 1, 1, rows, cols, 2, nullptr}, nullptr, CHART_PENDING};
    RES_NotifyData(grid_, 10037, &preset);
    EXPECT_EQ(preset.status, CHART_FAILED);
}

TEST_F(GridServices, ChartSpecificationsReadTheirGridPartAndBindToTheWindow) {
    void* spec = LoadSpec("VEND.Spec");
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(CHTSP_GetRowColMapping(spec), 1);
    EXPECT_EQ(CHTSP_GetPredefinedLBoxPart(spec), 3);
    ASSERT_EQ(CHTSP_GetNumLBoxRows(spec), 3);
    ASSERT_EQ(CHTSP_GetNumLBoxCols(spec), 2);
    const int16_t* r = CHTSP_GetLBoxRowsArr(spec);
    const int16_t* c = CHTSP_GetLBoxColsArr(spec);
    EXPECT_EQ((std::vector<int>{r[0], r[1], r[2], c[0], c[1]}), (std::vector<int>{1, 2, 5, 2, 3}));
    RES_NotifyData(spec, 100, win_);
    EXPECT_EQ(CHTSP_GetSourcePtr(spec), grid_);
    // Mapping bits set and cleared; the unknown mapping 3 reads as 0.
    CHTSP_SetRowColMapping(spec, 2);
    EXPECT_EQ(CHTSP_GetRowColMapping(spec), 2);
    EXPECT_EQ(CHTSP_GetPredefinedLBoxPart(spec), 3);
    CHTSP_SetRowColMapping(spec, 3);
    EXPECT_EQ(CHTSP_GetRowColMapping(spec), 0);
    // A letter in the row list gives -1; rows beyond the list's reach stay 0.
    void* letters = LoadSpec("VEND.Letters");
    ASSERT_NE(letters, nullptr);
    ASSERT_EQ(CHTSP_GetNumLBoxRows(letters), 2);
    EXPECT_EQ(CHTSP_GetLBoxRowsArr(letters)[0], 4);
    EXPECT_EQ(CHTSP_GetLBoxRowsArr(letters)[1], -1);
    EXPECT_EQ(CHTSP_GetLBoxColsArr(letters), nullptr);
    // A blank source binds the element widgets; a missing one is logged and left null.
    void* widgets = LoadSpec("VEND.Widgets");
    ASSERT_NE(widgets, nullptr);
    EXPECT_EQ(CHTSP_IsLBoxSource(widgets), 0);
    RES_NotifyData(widgets, 100, win_);
    EXPECT_EQ(CHTSP_GetSourcePtr(widgets), nullptr);
    EXPECT_EQ(CHTSP_GetEltSourcePtrIndex(widgets, 0), grid_);
    EXPECT_EQ(CHTSP_GetEltSourcePtrIndex(widgets, 1), nullptr);
    EXPECT_EQ(CHTSP_GetEltSourcePtrIndex(widgets, 2), nullptr);
    EXPECT_NE(Read("ERROR.LOG").find("No widget of name VEND.Win1.Missing in window"), std::string::npos);
    EXPECT_STREQ(CHTSP_GetChartRowLabel(widgets, 0), "North");
    EXPECT_EQ(CHTSP_GetChartRowLabel(widgets, -1), nullptr);
    EXPECT_EQ(CHTSP_GetChartRowLabel(widgets, 1), nullptr);
    DynArray* copy = nullptr;
    CHTSP_RetrieveChartRowLabels(widgets, &copy);
    ASSERT_EQ(ARR_Count(copy), 1);
    EXPECT_NE(ARR_Get(copy, 0), ARR_Get(CHTSP_GetChartRowLabels(widgets), 0));
    VSTR_ArrayDispose(copy);
    RES_Release(spec);
    RES_Release(letters);
    RES_Release(widgets);
}

TEST_F(GridServices, LookupsNeedTheCurrentRowAloneAndAnswersForAnotherRowAreRefused) {
    LBOX_SetCurCell(grid_, 2, 2);
    Select({2, 3});
    RES_NotifyData(grid_, 10016, nullptr);
    EXPECT_EQ(JournalCount("alert info \"Too many lines selected to perform this action.\""), 1);
    Select({3});
    RES_NotifyData(grid_, 10017, nullptr);
    EXPECT_EQ(JournalCount("alert info \"The current row must be selected to perform this action.\""), 1);
    // The description has no "DESCR_lkup" in the table's module.
    Select({2});
    for (int code : {10016, 10017, 10018, 10058}) RES_NotifyData(grid_, code, nullptr);
    for (const char* what : {"Find code", "Describe code", "Show code details", "Special find code"})
        EXPECT_EQ(JournalCount(std::string("alert info \"") + what + " not available for this field.\""), 1) << what;
    // The lookup resource's name keeps 122 characters of the field name.
    std::string longName(130, 'F');
    CLBOX_SetColFieldName(grid_, 2, longName.c_str());
    clbox::ColumnResource res = clbox::ColumnResourceOf(grid_, 2, "_lkup");
    EXPECT_EQ(res.name, std::string(122, 'F') + "_lkup");
    EXPECT_EQ(res.module, "VEND");
    CLBOX_SetColFieldName(grid_, 2, "DESCR");
    // A Find Code answer for a row the user has left is refused and the cell keeps its text.
    auto* answer = static_cast<LookupChoice*>(std::malloc(sizeof(LookupChoice)));
    answer->value = strdup("NEW");
    answer->row = 5;
    RES_NotifyData(grid_, 10034, answer);
    EXPECT_EQ(JournalCount("alert info \"The current row must be selected to perform this action.\""), 2);
    EXPECT_EQ(Cell(2, 2), "D2");
}

}  // namespace
