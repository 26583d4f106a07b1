// The grid list box CLBox: a kit list box that shows the lines of its table window's view, one
// row per line and one column per column specification (ColSp). The grid keeps its own model of
// the cells (texts, row and column colours, column states), moves data between the cells and the
// view, and answers keys, clicks, selection, drawing and the suite's data codes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit/kit.h"

// Per-column record of the model.
struct CLBoxColInfo {
    unsigned flags;        // bit 0 reset, bit 1 minimised
    intptr_t attr;         // handle of the cell attribute that colours the column, 0 when none
    int16_t savedWidth;    // display width saved at the first layout, 0 before
};

struct CLBoxRect {
    int width;
    int height;
};

// The grid record after the kit's list-box part.
struct CLBoxRec {
    RES_Part kit;
    DynArray* colSpecs;            // resource attribute "ColSpecs": entry n - 1 specifies column n
    int numRow;
    int numCol;
    intptr_t* rowInfo;             // [numRow]: row attribute handles
    CLBoxColInfo* colInfo;         // [numCol]
    char** cellInfo;               // [(numRow + 1) * numCol]: row 0 holds the headings
    RES_ObjHandle singleRecordView;   // the record view window (0: none); the user may close it
    LBOX_Cell lboxCell;
    int wasInEditMode;
    int firstTime;
    void* lkup;
    int16_t shiftSelRow;
    int lboxEditable;
    LBOX_Cell prevCurCell;
    void* popUpMenu;
    int lboxWidth;
    CLBoxRect* maxDisplayRect;
    void* stripeShade;             // colour of the shaded rows of columns that are not editable
    int prevEditing;               // a cell was being edited at the last mouse press
    int editTakenBack;             // Esc took the editor's typed text back since it opened
};

// ---- Class and module --------------------------------------------------------------------------
int CLBOX_Install();
CLASS_Rec* CLBOX_Class();
void* CLBOX_Create();
int CLBOX_LoadInit();
int CLBOX_EdDefNfy(void* grid, int event);
int CLBOX_DefNfy(void* grid, int event);
int CLBOX_InitModule();
void CLBOX_TerminateModule();
void* CLBOX_GetFocusChangeNextKey();
void* CLBOX_GetFocusChangePrevKey();

// ---- Model --------------------------------------------------------------------------------------
void CLBOX_InitDKLData(void* grid);
void CLBOX_TerminateDKLData(void* grid);
// Kind 1: rows index .. index + count - 1; kind 2: columns; other kinds do nothing.
void CLBOX_SetColors(void* grid, int index, int count, int kind, void* fg, void* bg);

DynArray* CLBOX_GetColSpecs(void* grid);
int CLBOX_GetNumRow(void* grid);
void* CLBOX_SetNumRow(void* grid, int value);
int CLBOX_GetNumCol(void* grid);
void* CLBOX_SetNumCol(void* grid, int value);
intptr_t* CLBOX_GetRowInfoPtr(void* grid);
void* CLBOX_SetRowInfoPtr(void* grid, intptr_t* value);
CLBoxColInfo* CLBOX_GetColInfoPtr(void* grid);
void* CLBOX_SetColInfoPtr(void* grid, CLBoxColInfo* value);
char** CLBOX_GetCellInfoPtr(void* grid);
void* CLBOX_SetCellInfoPtr(void* grid, char** value);
void* CLBOX_GetSingleRecordView(void* grid);
void* CLBOX_SetSingleRecordView(void* grid, void* value);
LBOX_Cell CLBOX_GetLboxCell(void* grid);
void* CLBOX_SetLboxCell(void* grid, LBOX_Cell value);
int CLBOX_GetWasInEditMode(void* grid);
void* CLBOX_SetWasInEditMode(void* grid, int value);
int CLBOX_IsFirstTime(void* grid);
void* CLBOX_SetFirstTime(void* grid, int value);
void* CLBOX_GetLkup(void* grid);
void* CLBOX_SetLkup(void* grid, void* value);
int CLBOX_GetShiftSelRow(void* grid);
void* CLBOX_SetShiftSelRow(void* grid, int value);
int CLBOX_IsLBoxEditable(void* grid);
void* CLBOX_SetLBoxEditableFlag(void* grid, int value);
LBOX_Cell CLBOX_GetPrevCurCell(void* grid);
void* CLBOX_SetPrevCurCell(void* grid, LBOX_Cell value);
// Esc took the cell editor's text back: the edit counts as ended until something is typed again.
void CLBOX_EditTakenBack(void* grid);
void* CLBOX_GetPopUpMenu(void* grid);
void* CLBOX_SetPopUpMenu(void* grid, void* value);
int CLBOX_GetLBoxWidth(void* grid);
void* CLBOX_SetLBoxWidth(void* grid, int value);
CLBoxRect* CLBOX_GetMaxDisplayRect(void* grid);
void* CLBOX_SetMaxDisplayRect(void* grid, CLBoxRect* value);

intptr_t* CLBOX_GetRowInfo(void* grid, int row);
intptr_t CLBOX_GetRowCellContext(void* grid, int row);
void CLBOX_SetRowCellContext(void* grid, int row, intptr_t handle);
CLBoxColInfo* CLBOX_GetColInfo(void* grid, int col);
intptr_t CLBOX_GetColCellContext(void* grid, int col);
void CLBOX_SetColCellContext(void* grid, int col, intptr_t handle);
int CLBOX_GetColReset(void* grid, int col);
void CLBOX_SetColReset(void* grid, int col, int value);
void CLBOX_ToggleColReset(void* grid, int col);
int CLBOX_GetColMinimized(void* grid, int col);
void CLBOX_SetColMinimized(void* grid, int col, int value);
void CLBOX_ToggleColMinimized(void* grid, int col);
int S_GetColSavedWidth(void* grid, int col);
void S_SetColSavedWidth(void* grid, int col, int width);
char** CLBOX_GetCellInfo(void* grid, int row, int col);
// A cell's buffer holds EditWidth characters (up to four bytes each) and its end: the bytes to
// allocate, and the text's first `width` characters, kept whole, copied into such a buffer.
size_t CLBOX_CellBytes(int width);
void CLBOX_FillCell(char* cell, int width, const std::string& text);
const char* CLBOX_GetCellContents(void* grid, int row, int col);
// Stores the pointer (the grid then owns it; the previous one is not freed).
void CLBOX_SetCellContents(void* grid, int row, int col, char* text);
void CLBOX_RetrieveColSpecs(void* grid, DynArray** list);
void CLBOX_FillColSpecs(void* grid, DynArray* list);

void* CLBOX_GetColColSp(void* grid, int col);
const char* CLBOX_GetColFieldName(void* grid, int col);
void CLBOX_SetColFieldName(void* grid, int col, const char* value);
const char* CLBOX_GetColHeader(void* grid, int col);
void CLBOX_SetColHeader(void* grid, int col, const char* value);
int CLBOX_GetColKey(void* grid, int col);
void CLBOX_SetColKey(void* grid, int col, int value);
int CLBOX_GetColProtected(void* grid, int col);
void CLBOX_SetColProtected(void* grid, int col, int value);
const char* CLBOX_GetColTypeStr(void* grid, int col);
void CLBOX_SetColTypeStr(void* grid, int col, const char* value);
DynArray* CLBOX_GetColTERMPRESSFields(void* grid, int col);
const char* CLBOX_GetColMaskString(void* grid, int col);
void CLBOX_SetColMaskString(void* grid, int col, const char* value);
int CLBOX_GetColEditWidth(void* grid, int col);
void CLBOX_SetColEditWidth(void* grid, int col, int value);
int CLBOX_GetColColWidth(void* grid, int col);
void CLBOX_SetColColWidth(void* grid, int col, int value);
int CLBOX_GetColNumComplexFields(void* grid, int col);
void CLBOX_SetColNumComplexFields(void* grid, int col, int value);
int CLBOX_IsColEditable(void* grid, int col);
void CLBOX_SetColEditableFlag(void* grid, int col, int value);

// ---- Cell cursor --------------------------------------------------------------------------------
void CLBOX_ResetCursor(void* grid);
void CLBOX_NextCell(void* grid, LBOX_Cell cur);
void CLBOX_PrevCell(void* grid, LBOX_Cell cur);
int CLBOX_NextEditableCell(void* grid, LBOX_Cell cur);
int CLBOX_PrevEditableCell(void* grid, LBOX_Cell cur);
void CLBOX_NextRow(void* grid, LBOX_Cell cur);
void CLBOX_PrevRow(void* grid, LBOX_Cell cur);
void CLBOX_BegRow(void* grid, LBOX_Cell cur);
void CLBOX_EndRow(void* grid, LBOX_Cell cur);
int CLBOX_EditableBegRow(void* grid, LBOX_Cell cur);
int CLBOX_EditableEndRow(void* grid, LBOX_Cell cur);
int CLBOX_EditableHome(void* grid);
int CLBOX_GetNextEditableCol(void* grid, int col);
int CLBOX_GetPrevEditableCol(void* grid, int col);
int CLBOX_GetFirstEditableCol(void* grid);
int CLBOX_GetLastEditableCol(void* grid);
void CLBOX_CurRowInval(void* grid);

// ---- Data binding ---------------------------------------------------------------------------------
void CLBOX_GetTableFieldData(void* grid, int row, int col);
void CLBOX_GetTableFieldDataStr(void* grid, int row, int col, char* buffer);
void CLBOX_SetTableFieldData(void* grid, int row, int col);
void S_BlankTableFieldData(void* grid, int row, int col);
void CLBOX_AcceptTableEditStr(void* grid);
void CLBOX_ResetRowData(void* grid, int row);
void CLBOX_SetRowChanged(void* grid, int row, char status);
void CLBOX_EnsureSelectedRow(void* grid, const LBOX_Cell* cell);

// ---- Selection, editor, menu, drawing --------------------------------------------------------------
void CLBOX_SelectAllRows(void* grid);
void CLBOX_UnselectAllRows(void* grid);
void CLBOX_SelectChangedRows(void* grid);
void CLBOX_SetRowSelection(void* grid, int row, int flag);
void CLBOX_CurRowToggleSelected(void* grid);
void CLBOX_CurInvertIfRowSelected(void* grid);
void CLBOX_AttachEditor(void* grid);
void CLBOX_ReleaseAttachedEditor(void* grid);
void CLBOX_InitLBoxEditor(void* grid);
void CLBOX_AttachPopUpMenu(void* grid);
void CLBOX_ReleaseAttachedPopUpMenu(void* grid);
void CLBOX_ToggleColumnVisibility(void* grid, int col);
void CLBOX_HideGrayArea(void* grid);
int CLBOX_CurHasDKLData(void* grid);
void CLBOX_CurDrawDKLData(void* grid);

namespace clbox {
// A text typed for a cell of the column as the grid stores it: a date of six (eight) digits in
// pairs, its "/" and "-" as blanks; a complex column's parts separated by single blanks.
std::string EditedCellText(void* grid, int col, const std::string& text);
}  // namespace clbox
