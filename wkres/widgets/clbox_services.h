// Services of the grid list box for the windows around it: code lookups of a column and the answer
// of a Find Code window, row copy and paste through the window's multi-field clipboard, the
// single-record view, and the cell values and labels a chart asks for.
#pragma once

#include <cstdint>
#include <string>

// Data of code 10037: the chart service asks the grid for the cells of some rows and columns.
struct ChartRequestPart {
    int kind;                 // 1 rows predefined (refused), 2 columns predefined and the selected rows, 3 both
    int mapping;              // 1 grid rows are chart columns, 2 grid rows are chart rows
    int16_t rowCount;
    int16_t colCount;
    int16_t* rows;            // grid rows, counted from 1 (kind 2: a new array made by the grid; pass null, PTR_Dispose)
    int16_t* cols;            // grid columns, counted from 1
    int valueKind;            // 2: int32_t values, 3: double values
    void* values;             // rowCount x colCount values, allocated by the grid (PTR_Dispose)
};
struct ChartRequestLabels {
    int kind;                 // 0 none, 1 row labels, 2 column labels, 3 both
    int16_t labelRow;         // grid row whose cells label the columns
    int16_t labelCol;         // grid column whose cells label the rows
    int16_t rowLabelCount;
    int16_t colLabelCount;
    const char** rowLabels;   // the grid's own cell texts (the arrays: PTR_Dispose)
    const char** colLabels;
};
enum { CHART_PENDING = 1, CHART_DONE = 2, CHART_DONE_MISSING = 3, CHART_FAILED = 4 };
struct ChartRequest {
    ChartRequestPart part;
    ChartRequestLabels* labels;   // null: no labels asked for
    int status;
};

// Codes 10016 find code, 10017 describe code, 10018 show code details, 10058 special find code.
void CLBOX_PerformLookup(void* grid, int code);
// The record view of the grid's current row, run modally.
void CLBOX_ShowSingleRecordView(void* grid);

namespace clbox {
// The resource "<FieldName cut to 122><suffix>" of a column and the module that holds it (the
// table's name, or the document type of a document window, translated); empty module without one.
struct ColumnResource {
    std::string module;
    std::string name;
};
ColumnResource ColumnResourceOf(void* grid, int col, const char* suffix);
bool ColumnResourceExists(void* grid, int col, const char* suffix);
// Codes 10034, 10037, 10054, 10055 and 10056 of the grid's procedure.
int FindCodeAnswer(void* grid);
int ChartRequestNfy(void* grid);
int CopyRows(void* grid);
int PasteRows(void* grid);
int ClipboardMenu(void* grid);
}  // namespace clbox
