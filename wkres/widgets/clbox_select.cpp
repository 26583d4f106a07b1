// The grid's rows: line select and change statuses through the table view, row selection by
// keys and clicks with a range anchor, the selection operations, row colours and list styles.
#include <cstring>

#include "platform/kit/kit.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/clbox_internal.h"
#include "wkres/appwin/twin.h"
#include "wkres/appwin/useropts.h"

using clbox::Rec;

namespace clbox {

GTIVIEW View(void* grid) { return TWIN_GetTableView(VOBJ_GetWindow(grid)); }

LBOX_Cell Cur(void* grid) { return LBOX_GetCur(grid); }

// Takes the column first, while LBOX_SetCurCell takes the row first; swapped arguments would still
// compile.
void GoTo(void* grid, int col, int row) { LBOX_SetCurCell(grid, row, col); }

char SelectStatus(void* grid, int row) {
    GTIVIEW view = View(grid);
    return view && row >= 1 ? GtiGetLineSelectStatus(view, row - 1) : 'U';
}

void SetSelectStatus(void* grid, int row, char status) {
    if (GTIVIEW view = View(grid); view && row >= 1) GtiSetLineSelectStatus(view, row - 1, status);
}

char ChangeStatus(void* grid, int row) {
    GTIVIEW view = View(grid);
    return view && row >= 1 ? GtiGetLineChangeStatus(view, row - 1) : 'U';
}

bool AnyRowSelected(void* grid) {
    for (int r = 1; r <= Rec(grid)->numRow; ++r)
        if (SelectStatus(grid, r) == 'S') return true;
    return false;
}

// Starts at column 0, unlike CLBOX_CurRowInval, which starts at 1. The cursor walks the row and is
// then restored.
void InvalidateRow(void* grid, int row) {
    LBOX_Cell cur = Cur(grid);
    for (int c = 0; c <= Rec(grid)->numCol; ++c) {
        GoTo(grid, c, row);
        LBOX_InvalCur(grid);
    }
    LBOX_GoToCell(grid, cur);
}

// Brings the colour of the current row in line with its select status. The row's info slot holds
// the handle of its colour range, and 0 means it has none.
void UpdateRowState(void* grid) {
    CLBoxRec* g = Rec(grid);
    LBOX_Cell cur = Cur(grid);
    if (cur.row < 1 || cur.row > g->numRow || cur.col < 0 || cur.col > g->numCol) return;
    intptr_t* slot = CLBOX_GetRowInfo(grid, cur.row);
    if (SelectStatus(grid, cur.row) == 'S') {
        LBOX_CellAttr drawn{};
        LBOX_GetCellAttr(grid, cur.row, cur.col, &drawn);
        // A handle alone does not show that the row is drawn in the selection colour, so the drawn
        // background is compared too. The old range is taken off before a new one is set.
        if (drawn.bg != Res().selectedRowBg || !*slot) {
            LBOX_RemoveCellAttr(grid, *slot);
            *slot = 0;
            CLBOX_SetColors(grid, cur.row, 1, 1, nullptr, Res().selectedRowBg);
        }
    } else if (*slot) {
        LBOX_RemoveCellAttr(grid, *slot);
        *slot = 0;
    }
}

void RefreshRowStates(void* grid) {
    LBOX_Cell cur = Cur(grid);
    for (int r = 1; r <= Rec(grid)->numRow; ++r) {
        // UpdateRowState works on the current row, so each row is visited in turn; a cursor in
        // column 0 uses column 1 for the visit.
        GoTo(grid, cur.col > 0 ? cur.col : 1, r);
        UpdateRowState(grid);
    }
    LBOX_GoToCell(grid, cur);
}

// Without Ctrl the old selection is cleared first, so a plain click finds its row unselected,
// selects it and makes it the anchor. Ctrl on a selected row unselects it and drops the anchor to
// -1.
void SelectRowsByModifiers(void* grid, unsigned modifiers) {
    CLBoxRec* g = Rec(grid);
    int row = Cur(grid).row;
    if (row < 1 || row > g->numRow) return;
    if (!(modifiers & EVT_MOD_CTRL))
        for (int r = 1; r <= g->numRow; ++r) SetSelectStatus(grid, r, 'U');
    if (!(modifiers & EVT_MOD_SHIFT)) {
        bool selected = SelectStatus(grid, row) == 'S';
        SetSelectStatus(grid, row, selected ? 'U' : 'S');
        g->shiftSelRow = static_cast<int16_t>(selected ? -1 : row);
    } else if (g->shiftSelRow < 1 || g->shiftSelRow > g->numRow) {
        g->shiftSelRow = static_cast<int16_t>(row);
        SetSelectStatus(grid, row, 'S');
    } else {
        // The anchor may lie on either side of the row and does not move: with anchor 3, Shift on
        // row 7 selects 3 to 7, and a following Shift on row 1 selects 1 to 3.
        int from = std::min<int>(g->shiftSelRow, row), to = std::max<int>(g->shiftSelRow, row);
        for (int r = from; r <= to; ++r) {
            SetSelectStatus(grid, r, 'S');
            InvalidateRow(grid, r);
        }
    }
    RefreshRowStates(grid);
}

}  // namespace clbox

using clbox::GoTo;
using clbox::SelectStatus;
using clbox::SetSelectStatus;

void CLBOX_SelectAllRows(void* grid) {
    for (int r = 1; r <= Rec(grid)->numRow; ++r) SetSelectStatus(grid, r, 'S');
    LBOX_Update(grid);
    clbox::RefreshRowStates(grid);
}

void CLBOX_UnselectAllRows(void* grid) {
    for (int r = 1; r <= Rec(grid)->numRow; ++r)
        if (SelectStatus(grid, r) == 'S') {
            SetSelectStatus(grid, r, 'U');
            clbox::InvalidateRow(grid, r);
        }
    clbox::RefreshRowStates(grid);
}

// The selection is replaced rather than extended: rows whose change status is not 'C' lose theirs.
void CLBOX_SelectChangedRows(void* grid) {
    for (int r = 1; r <= Rec(grid)->numRow; ++r) {
        if (clbox::ChangeStatus(grid, r) != 'C') {
            SetSelectStatus(grid, r, 'U');
        } else if (SelectStatus(grid, r) == 'U') {
            SetSelectStatus(grid, r, 'S');
            clbox::InvalidateRow(grid, r);
        }
    }
    LBOX_Update(grid);
    clbox::RefreshRowStates(grid);
}

// The cursor ends on column 1 of the given row, since both helpers restore the cell they found.
void CLBOX_SetRowSelection(void* grid, int row, int flag) {
    if (row == 0) return;
    GoTo(grid, 1, row);
    SetSelectStatus(grid, row, flag ? 'S' : 'U');
    clbox::InvalidateRow(grid, row);
    clbox::RefreshRowStates(grid);
}

// Leaves the anchor for Shift selection as it was.
void CLBOX_CurRowToggleSelected(void* grid) {
    int row = clbox::Cur(grid).row;
    if (row < 1) return;
    SetSelectStatus(grid, row, SelectStatus(grid, row) == 'S' ? 'U' : 'S');
    clbox::InvalidateRow(grid, row);
}

void CLBOX_CurInvertIfRowSelected(void* grid) {
    int row = clbox::Cur(grid).row;
    if (row >= 1 && row <= Rec(grid)->numRow && SelectStatus(grid, row) == 'S') LBOX_InvertCur(grid);
}
