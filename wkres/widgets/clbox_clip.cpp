// Rows of the grid through the window's multi-field clipboard (copy 10054, paste 10055, menu
// enabling 10056) and the cells a chart asks for (10037).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/oicom.h"
#include "wkres/widgets/widgets.h"
#include "utilbox/elog.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/clbox_internal.h"
#include "wkres/widgets/clbox_services.h"

using clbox::Cur;
using clbox::Rec;

namespace {

// Item separator on the clipboard: the vertical tab, despite the constant's name.
constexpr char kTab = '\v';
constexpr int kCellWork = 256;

// Builds the clipboard name of one cell, such as "Qty[0]" for field Qty. Copy and paste both use
// it, so a change in the format has to serve both. A column without a field name gives "[0]".
std::string S_ItemName(void* grid, int col, int n) {
    const char* field = CLBOX_GetColFieldName(grid, col);
    char name[300];
    std::snprintf(name, sizeof name, "%s[%d]", field ? field : "", n);
    return name;
}

std::vector<int> S_SelectedRows(void* grid) {
    std::vector<int> rows;
    for (int r = 1; r <= Rec(grid)->numRow; ++r)
        if (clbox::SelectStatus(grid, r) == 'S') rows.push_back(r);
    return rows;
}

// The item's value in a multi-field text: found as "\v<name>\v", it runs to the next "\v".
bool S_FindItem(const std::string& text, const std::string& name, std::string& value) {
    // The separators around the name make the match exact: "Qty[0]" isn't found inside
    // "MinQty[0]". In "\vQty[0]\v12\v" the value starts after the second separator and ends before
    // the third, giving "12". A value with no closing separator counts as not found.
    std::string key = std::string(1, kTab) + name + kTab;
    size_t at = text.find(key);
    if (at == std::string::npos) return false;
    size_t start = at + key.size();
    size_t end = text.find(kTab, start);
    if (end == std::string::npos) return false;
    value = text.substr(start, end - start);
    return true;
}

// At most EditWidth characters into the cell's own buffer.
void S_PutCell(void* grid, int row, int col, const std::string& value) {
    // A cell without a buffer is skipped, because the text is written into existing storage and
    // none is allocated here.
    char** slot = CLBOX_GetCellInfo(grid, row, col);
    if (slot && *slot) CLBOX_FillCell(*slot, CLBOX_GetColEditWidth(grid, col), value);
}

// A cell's text made a number: commas and blanks out, normalised as a time value, then read.
bool S_CellNumber(void* grid, int row, int col, int valueKind, int32_t& whole, double& real) {
    const char* cell = CLBOX_GetCellContents(grid, row, col);
    if (!cell) return false;
    char* text = nullptr;
    // The commas are stripped into a separate text, so the grid's own cell stays as displayed. The
    // time conversion takes the pointer's address and may replace it, hence the null tests
    // afterwards and the single dispose at the end.
    OICOM_StripCommas(cell, &text);
    if (!text) return false;
    OICOM_StripSpaces(text);
    OICOM_ConvertTime(&text, 72);
    bool ok = false;
    if (valueKind == 2) {
        long value = 0;
        // The range test comes before the narrowing cast, as long can be wider than 32 bits.
        ok = text && *text && STR_ScanLong(text, &value) && value >= INT32_MIN && value <= INT32_MAX;
        if (ok) whole = static_cast<int32_t>(value);
    } else {
        // A decimal number (a time already made hours above): "4.50" charts 4.5.
        ok = text && *text && STR_ToDouble(text, &real);
    }
    PTR_Dispose(text);
    return ok;
}

// Fills part.values in the order the mapping asks for. With rows {2,5} and columns {1,3}, mapping
// 1 stores cells (2,1), (2,3), (5,1), (5,3); mapping 2 stores (2,1), (5,1), (2,3), (5,3).
void S_ChartValues(void* grid, ChartRequest& request) {
    ChartRequestPart& part = request.part;
    if (part.mapping != 1 && part.mapping != 2) {
        request.status = CHART_FAILED;
        return;
    }
    int place = 0;
    auto put = [&](int row, int col) {
        int32_t whole = 0;
        double real = 0;
        // An unreadable cell changes the status but still takes its place in the array, so the
        // values after it keep their positions.
        if (!S_CellNumber(grid, row, col, part.valueKind, whole, real)) request.status = CHART_DONE_MISSING;
        if (part.valueKind == 2) static_cast<int32_t*>(part.values)[place++] = whole;
        else static_cast<double*>(part.values)[place++] = real;
    };
    if (part.mapping == 1) {
        for (int r = 0; r < part.rowCount; ++r)
            for (int c = 0; c < part.colCount; ++c) put(part.rows[r], part.cols[c]);
    } else {
        for (int c = 0; c < part.colCount; ++c)
            for (int r = 0; r < part.rowCount; ++r) put(part.rows[r], part.cols[c]);
    }
}

const char** S_LabelArray(int count) {
    return static_cast<const char**>(PTR_New(sizeof(const char*) * (count > 0 ? count : 1)));
}

// Kind 1 asks for row labels, 2 for column labels, 3 for both. The arrays are allocated here, but
// their entries are the pointers CLBOX_GetCellContents returns, with no copy made. Row labels come
// from column labelCol and column labels from row labelRow, where row 0 means the headings.
void S_ChartLabels(void* grid, ChartRequest& request) {
    ChartRequestLabels* labels = request.labels;
    const ChartRequestPart& part = request.part;
    bool rows = labels->kind == 1 || labels->kind == 3;
    bool cols = labels->kind == 2 || labels->kind == 3;
    if (!rows && !cols) {
        request.status = CHART_FAILED;
        return;
    }
    // Cleared first, so a side that wasn't asked for reads as empty.
    labels->rowLabelCount = labels->colLabelCount = 0;
    labels->rowLabels = labels->colLabels = nullptr;
    if (rows) {
        labels->rowLabels = S_LabelArray(part.rowCount);
        for (int r = 0; r < part.rowCount; ++r)
            labels->rowLabels[r] = CLBOX_GetCellContents(grid, part.rows[r], labels->labelCol);
        labels->rowLabelCount = part.rowCount;
    }
    if (cols) {
        labels->colLabels = S_LabelArray(part.colCount);
        for (int c = 0; c < part.colCount; ++c)
            labels->colLabels[c] = CLBOX_GetCellContents(grid, labels->labelRow, part.cols[c]);
        labels->colLabelCount = part.colCount;
    }
}

}  // namespace

namespace clbox {

// Items are numbered by position in the selection, not by grid row: selected rows 3 and 7 are
// written as [0] and [1]. That lets PasteRows place them from any starting row.
int CopyRows(void* grid) {
    void* window = VOBJ_GetWindow(grid);
    std::vector<int> rows = S_SelectedRows(grid);
    char value[kCellWork + 1];
    for (size_t n = 0; n < rows.size(); ++n)
        for (int c = 1; c <= Rec(grid)->numCol; ++c) {
            if (!CLBOX_GetColColSp(grid, c)) continue;
            CLBOX_GetTableFieldDataStr(grid, rows[n], c, value);
            CMPLX_AppendToEditString(window, S_ItemName(grid, c, static_cast<int>(n)).c_str(), value);
        }
    return 1;
}

int PasteRows(void* grid) {
    const char* data = static_cast<const char*>(RES_GetNfyData(grid));
    if (!data) return 1;
    std::string text = data;
    LBOX_Cell start = Cur(grid);
    int startRow = start.row > 0 ? start.row : 1, startCol = start.col > 0 ? start.col : 1;
    bool editing = LBOX_IsEditorOpen(grid);
    // The open edit is stored and closed before cells are overwritten, and the editor is reopened
    // on the starting cell at the end.
    if (editing) {
        clbox::AcceptPendingEdit(grid);
        LBOX_EndEditing(grid);
    }
    int failures = 0;
    for (int r = startRow; r <= Rec(grid)->numRow; ++r)
        for (int c = 1; c <= Rec(grid)->numCol; ++c) {
            if (!CLBOX_GetColColSp(grid, c) || !CLBOX_IsColEditable(grid, c)) continue;
            std::string value;
            // The index is relative to the starting row: when pasting from row 10, row 11 looks
            // for item [1]. A missing item ends only this row, and the next row is still tried.
            if (!S_FindItem(text, S_ItemName(grid, c, r - startRow), value)) {
                ++failures;
                break;
            }
            // The order matters: the cell's buffer is filled before its data is passed on to the
            // view, and the cell is made current before the redraw call, which acts on the current
            // cell.
            S_PutCell(grid, r, c, value);
            CLBOX_SetTableFieldData(grid, r, c);
            GoTo(grid, c, r);
            LBOX_InvalCur(grid);
        }
    if (failures > 0) {
        STBAR_SetMessage1("Warning.  Unable to paste some fields.");
        STBAR_HighLightMsg();
    }
    GoTo(grid, startCol, startRow);
    if (editing) LBOX_BeginEdit(grid);
    return 1;
}

int ClipboardMenu(void* grid) {
    if (AnyRowSelected(grid)) CMPLX_SetMenuEnableFlag(VOBJ_GetWindow(grid), 1);
    return 1;
}

int ChartRequestNfy(void* grid) {
    auto* request = static_cast<ChartRequest*>(RES_GetNfyData(grid));
    if (!request) return 1;
    // Text still in the editor is stored first, so the chart uses what the user has just typed.
    clbox::AcceptPendingEdit(grid);
    ChartRequestPart& part = request->part;
    if (part.kind == 1) {
        request->status = CHART_FAILED;
        ErrorLog(0, "CLAPI", "Preselected list box rows not supported for charts");
        return 1;
    }
    // Kind 2 replaces part.rows with a new array of the selected rows; kind 3 uses the rows
    // already in the request. An empty selection shows a message but carries on with a row count
    // of 0.
    if (part.kind == 2) {
        std::vector<int> rows = S_SelectedRows(grid);
        part.rows = static_cast<int16_t*>(PTR_New(sizeof(int16_t) * (rows.empty() ? 1 : rows.size())));
        for (size_t i = 0; i < rows.size(); ++i) part.rows[i] = static_cast<int16_t>(rows[i]);
        part.rowCount = static_cast<int16_t>(rows.size());
        if (rows.empty()) {
            STBAR_SetMessage1("Select row(s) before charting");
            STBAR_HighLightMsg();
        }
    } else if (part.kind != 3) {
        request->status = CHART_FAILED;
        return 1;
    }
    // Computed only now, because kind 2 has just set the row count.
    int count = part.rowCount * part.colCount;
    if ((part.valueKind == 2 || part.valueKind == 3) && count >= 0) {
        size_t size = part.valueKind == 2 ? sizeof(int32_t) : sizeof(double);
        // At least one element is allocated, even for a count of 0. The array is handed over in
        // the request and isn't freed here.
        part.values = PTR_New(size * (count > 0 ? count : 1));
        std::memset(part.values, 0, size * (count > 0 ? count : 1));
    } else {
        request->status = CHART_FAILED;
    }
    if (request->status != CHART_FAILED) S_ChartValues(grid, *request);
    if (request->labels && request->status != CHART_FAILED) S_ChartLabels(grid, *request);
    // Only a status still pending becomes done, so a failure or a note of missing values survives.
    if (request->status == CHART_PENDING) request->status = CHART_DONE;
    return 1;
}

}  // namespace clbox
