// The grid's cell cursor: moves between cells, rows and editable cells, each wrapping at the ends
// of the grid, and the redraw of a row whose cell is only partly in view.
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/clbox_internal.h"

using clbox::GoTo;
using clbox::Rec;

namespace {

// A move within a row to a cell that is only partly shown redraws the whole row.
void S_InvalIfPartlyHidden(void* grid) {
    // A difference at any one of the four edges counts as partly hidden.
    VOBJ_Rect cell{}, visible{};
    LBOX_GetCurRects(grid, &cell, &visible);
    if (cell.left != visible.left || cell.top != visible.top || cell.right != visible.right || cell.bottom != visible.bottom)
        CLBOX_CurRowInval(grid);
}

}  // namespace

void CLBOX_ResetCursor(void* grid) {
    LBOX_SetFocusCur(grid);
    LBOX_ShowCur(grid);
}

// The step starts from cur, not from where the grid stands, so LBOX_GoToCell must run before
// LBOX_GoRight. With 5 columns and 3 rows, column 5 of row 2 leads to column 1 of row 3, and
// column 5 of row 3 leads home.
void CLBOX_NextCell(void* grid, LBOX_Cell cur) {
    CLBoxRec* g = Rec(grid);
    LBOX_GoToCell(grid, cur);
    if (cur.col < g->numCol) {
        LBOX_GoRight(grid);
        S_InvalIfPartlyHidden(grid);
    } else if (cur.row < g->numRow) {
        GoTo(grid, 1, cur.row + 1);
    } else {
        LBOX_GoHome(grid);
    }
    CLBOX_ResetCursor(grid);
}

void CLBOX_PrevCell(void* grid, LBOX_Cell cur) {
    CLBoxRec* g = Rec(grid);
    LBOX_GoToCell(grid, cur);
    // From column 1 the move goes to the last column of the row above, and from the first cell to
    // the last cell of the grid.
    if (cur.col >= 2) {
        LBOX_GoLeft(grid);
        S_InvalIfPartlyHidden(grid);
    } else if (cur.row >= 2) {
        GoTo(grid, g->numCol, cur.row - 1);
    } else {
        GoTo(grid, g->numCol, g->numRow);
    }
    CLBOX_ResetCursor(grid);
}

// Searches right of col, then from column 1 up to and including col, so a lone editable column
// finds itself; -1 means there is none. With columns 2 and 4 of 5 editable, 2 gives 4 and 4 gives
// 2.
int CLBOX_GetNextEditableCol(void* grid, int col) {
    int n = Rec(grid)->numCol;
    for (int c = col + 1; c <= n; ++c)
        if (CLBOX_IsColEditable(grid, c)) return c;
    for (int c = 1; c <= col && c <= n; ++c)
        if (CLBOX_IsColEditable(grid, c)) return c;
    return -1;
}

int CLBOX_GetPrevEditableCol(void* grid, int col) {
    int n = Rec(grid)->numCol;
    // The upper bound is tested because col may lie past the grid: CLBOX_GetLastEditableCol passes
    // numCol + 1.
    for (int c = col - 1; c >= 1; --c)
        if (c <= n && CLBOX_IsColEditable(grid, c)) return c;
    for (int c = n; c >= col && c >= 1; --c)
        if (CLBOX_IsColEditable(grid, c)) return c;
    return -1;
}

int CLBOX_GetFirstEditableCol(void* grid) { return CLBOX_GetNextEditableCol(grid, 0); }
int CLBOX_GetLastEditableCol(void* grid) { return CLBOX_GetPrevEditableCol(grid, Rec(grid)->numCol + 1); }

int CLBOX_NextEditableCell(void* grid, LBOX_Cell cur) {
    int col = CLBOX_GetNextEditableCol(grid, cur.col);
    if (col < 0) return 0;
    // A column that is not greater than the present one means the search wrapped, so the row
    // advances too, from the last row back to 1.
    if (col > cur.col) GoTo(grid, col, cur.row);
    else GoTo(grid, col, cur.row < Rec(grid)->numRow ? cur.row + 1 : 1);
    return 1;
}

int CLBOX_PrevEditableCell(void* grid, LBOX_Cell cur) {
    int col = CLBOX_GetPrevEditableCol(grid, cur.col);
    if (col < 0) return 0;
    // Getting the same column back also counts as wrapped, so a lone editable column leads to the
    // row above.
    if (col < cur.col) GoTo(grid, col, cur.row);
    else GoTo(grid, col, cur.row > 1 ? cur.row - 1 : Rec(grid)->numRow);
    CLBOX_ResetCursor(grid);
    return 1;
}

void CLBOX_NextRow(void* grid, LBOX_Cell cur) {
    LBOX_GoToCell(grid, cur);
    if (cur.row < Rec(grid)->numRow) LBOX_GoDown(grid);
    else GoTo(grid, cur.col, 1);
    CLBOX_ResetCursor(grid);
}

void CLBOX_PrevRow(void* grid, LBOX_Cell cur) {
    LBOX_GoToCell(grid, cur);
    if (cur.row >= 2) LBOX_GoUp(grid);
    else GoTo(grid, cur.col, Rec(grid)->numRow);
    CLBOX_ResetCursor(grid);
}

void CLBOX_BegRow(void* grid, LBOX_Cell cur) {
    GoTo(grid, 1, cur.row);
    CLBOX_ResetCursor(grid);
}

void CLBOX_EndRow(void* grid, LBOX_Cell cur) {
    GoTo(grid, Rec(grid)->numCol, cur.row);
    CLBOX_ResetCursor(grid);
}

int CLBOX_EditableBegRow(void* grid, LBOX_Cell cur) {
    int col = CLBOX_GetFirstEditableCol(grid);
    if (col < 0) return 0;
    GoTo(grid, col, cur.row);
    CLBOX_ResetCursor(grid);
    return 1;
}

int CLBOX_EditableEndRow(void* grid, LBOX_Cell cur) {
    int col = CLBOX_GetLastEditableCol(grid);
    if (col < 0) return 0;
    GoTo(grid, col, cur.row);
    CLBOX_ResetCursor(grid);
    return 1;
}

// Uses the first visible row, or row 1 when none is reported. Returns 0 without moving if no
// column is editable.
int CLBOX_EditableHome(void* grid) {
    int col = CLBOX_GetFirstEditableCol(grid);
    if (col < 0) return 0;
    int first = 1, last = 0;
    LBOX_GetVisibleRange(grid, &first, &last);
    GoTo(grid, col, first > 0 ? first : 1);
    CLBOX_ResetCursor(grid);
    return 1;
}

// LBOX_InvalCur acts on the current cell, so the cursor itself walks the row and must be put back
// at the end.
void CLBOX_CurRowInval(void* grid) {
    LBOX_Cell cur = clbox::Cur(grid);
    for (int c = 1; c <= Rec(grid)->numCol; ++c) {
        GoTo(grid, c, cur.row);
        LBOX_InvalCur(grid);
    }
    LBOX_GoToCell(grid, cur);
}
