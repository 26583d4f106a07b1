// List boxes: a grid of text cells counted from 1, the current cell (row 0: none), cell
// selection, column widths and the cell editor with its begin (221) and end (222) events.
#include "platform/kit/internal.h"

#include <algorithm>

using kitcore::K;

namespace {

bool S_InGrid(const KitObject* k, int row, int col) { return k && row >= 1 && row <= k->rows && col >= 1 && col <= k->cols; }

void S_Shape(KitObject* k) {
    k->cells.resize(static_cast<size_t>(k->rows));
    k->cellSet.resize(static_cast<size_t>(k->rows));
    k->cellSelected.resize(static_cast<size_t>(k->rows));
    for (int r = 0; r < k->rows; ++r) {
        k->cells[static_cast<size_t>(r)].resize(static_cast<size_t>(k->cols));
        k->cellSet[static_cast<size_t>(r)].resize(static_cast<size_t>(k->cols), false);
        k->cellSelected[static_cast<size_t>(r)].resize(static_cast<size_t>(k->cols), false);
    }
    k->colWidths.resize(static_cast<size_t>(k->cols), 0);
    if (k->curRow > k->rows || k->curCol > k->cols) k->curRow = k->curCol = 0;
}

void S_Move(void* lbox, int dRow, int dCol) {
    KitObject* k = K(lbox);
    if (!k || k->rows == 0 || k->cols == 0) return;
    int row = k->curRow ? k->curRow + dRow : 1;
    int col = k->curCol ? k->curCol + dCol : 1;
    LBOX_SetCurCell(lbox, std::clamp(row, 1, k->rows), std::clamp(col, 1, k->cols));
}

}  // namespace

int LBOX_DefNfy(void* lbox, int event) { return VOBJ_DefNfy(lbox, event); }

int LBOX_GetNRows(const void* lbox) {
    KitObject* k = K(lbox);
    return k ? k->rows : 0;
}

int LBOX_GetNCols(const void* lbox) {
    KitObject* k = K(lbox);
    return k ? k->cols : 0;
}

void LBOX_SetSize(void* lbox, int rows, int cols) {
    KitObject* k = K(lbox);
    if (!k) return;
    k->rows = std::max(0, rows);
    k->cols = std::max(0, cols);
    S_Shape(k);
}

void LBOX_InsertRow(void* lbox, int before) {
    KitObject* k = K(lbox);
    if (!k) return;
    before = std::clamp(before, 1, k->rows + 1);
    size_t at = static_cast<size_t>(before - 1);
    k->cells.insert(k->cells.begin() + static_cast<long>(at), std::vector<std::string>(static_cast<size_t>(k->cols)));
    k->cellSet.insert(k->cellSet.begin() + static_cast<long>(at), std::vector<bool>(static_cast<size_t>(k->cols), false));
    k->cellSelected.insert(k->cellSelected.begin() + static_cast<long>(at), std::vector<bool>(static_cast<size_t>(k->cols), false));
    ++k->rows;
    if (k->curRow >= before) ++k->curRow;
    if (k->editorOpen && k->editRow >= before) ++k->editRow;
}

void LBOX_DeleteRow(void* lbox, int row) {
    KitObject* k = K(lbox);
    if (!k || row < 1 || row > k->rows) return;
    size_t at = static_cast<size_t>(row - 1);
    k->cells.erase(k->cells.begin() + static_cast<long>(at));
    k->cellSet.erase(k->cellSet.begin() + static_cast<long>(at));
    k->cellSelected.erase(k->cellSelected.begin() + static_cast<long>(at));
    --k->rows;
    if (k->curRow > k->rows) k->curRow = k->rows;
    // An open editor stays on its cell; the editor of a deleted row closes without a commit.
    if (k->editorOpen && k->editRow == row) k->editorOpen = false;
    if (k->editorOpen && k->editRow > row) --k->editRow;
    if (k->curRow == 0) k->curCol = 0;
}

void LBOX_Clear(void* lbox) {
    KitObject* k = K(lbox);
    if (!k) return;
    k->rows = 0;
    k->curRow = k->curCol = 0;
    k->editorOpen = false;
    S_Shape(k);
}

const char* LBOX_GetValue(const void* lbox, int row, int col) {
    KitObject* k = K(lbox);
    if (!S_InGrid(k, row, col)) return "";
    return k->cells[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)].c_str();
}

int LBOX_HasValue(const void* lbox, int row, int col) {
    KitObject* k = K(lbox);
    return S_InGrid(k, row, col) && k->cellSet[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] ? 1 : 0;
}

void LBOX_SetValue(void* lbox, int row, int col, const char* text) {
    KitObject* k = K(lbox);
    if (!S_InGrid(k, row, col)) return;
    k->cells[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] = text ? text : "";
    k->cellSet[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] = text != nullptr;
}

int LBOX_GetCurRow(const void* lbox) {
    KitObject* k = K(lbox);
    return k ? k->curRow : 0;
}

int LBOX_GetCurCol(const void* lbox) {
    KitObject* k = K(lbox);
    return k ? k->curCol : 0;
}

void LBOX_GetCurCell(const void* lbox, int* row, int* col) {
    if (row) *row = LBOX_GetCurRow(lbox);
    if (col) *col = LBOX_GetCurCol(lbox);
}

void LBOX_SetCurCell(void* lbox, int row, int col) {
    KitObject* k = K(lbox);
    if (!k) return;
    if (row <= 0 || k->rows == 0 || k->cols == 0) {
        k->curRow = k->curCol = 0;
        return;
    }
    k->curRow = std::min(row, k->rows);
    k->curCol = std::clamp(col, 1, k->cols);
}

LBOX_Cell LBOX_GetCur(const void* lbox) {
    return LBOX_Cell{static_cast<int16_t>(LBOX_GetCurCol(lbox)), static_cast<int16_t>(LBOX_GetCurRow(lbox))};
}

void LBOX_GoToCell(void* lbox, LBOX_Cell cell) { LBOX_SetCurCell(lbox, cell.row, cell.col); }

void LBOX_GoUp(void* lbox) { S_Move(lbox, -1, 0); }
void LBOX_GoDown(void* lbox) { S_Move(lbox, 1, 0); }
void LBOX_GoLeft(void* lbox) { S_Move(lbox, 0, -1); }
void LBOX_GoRight(void* lbox) { S_Move(lbox, 0, 1); }
void LBOX_GoHome(void* lbox) { LBOX_SetCurCell(lbox, 1, 1); }
void LBOX_ShowCur(void* /*lbox*/) {}
void LBOX_SetFocusCur(void* lbox) { VOBJ_SetFocus(lbox); }

void LBOX_SelectCell(void* lbox, int row, int col, int flag) {
    KitObject* k = K(lbox);
    if (S_InGrid(k, row, col)) k->cellSelected[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] = flag != 0;
}

int LBOX_IsSelected(const void* lbox, int row, int col) {
    KitObject* k = K(lbox);
    return S_InGrid(k, row, col) && k->cellSelected[static_cast<size_t>(row - 1)][static_cast<size_t>(col - 1)] ? 1 : 0;
}

void LBOX_UnselectAll(void* lbox) {
    KitObject* k = K(lbox);
    if (!k) return;
    for (auto& row : k->cellSelected) std::fill(row.begin(), row.end(), false);
}

int LBOX_GoSelFirst(void* lbox) {
    KitObject* k = K(lbox);
    if (!k) return 0;
    for (int r = 1; r <= k->rows; ++r)
        for (int c = 1; c <= k->cols; ++c)
            if (LBOX_IsSelected(lbox, r, c)) {
                LBOX_SetCurCell(lbox, r, c);
                return 1;
            }
    return 0;
}

void LBOX_GetVisibleRange(const void* lbox, int* firstRow, int* lastRow) {
    KitObject* k = K(lbox);
    if (firstRow) *firstRow = k && k->rows ? 1 : 0;
    if (lastRow) *lastRow = k ? k->rows : 0;
}

int LBOX_BeginEdit(void* lbox) {
    kitcore::Pin pin;
    KitObject* k = K(lbox);
    if (!k || k->curRow == 0 || !k->editable) return 0;
    if (k->editorOpen) return 1;
    RES_Notify(lbox, KEV_EDIT_BEGIN);
    if (k->destroyed || k->curRow == 0) return 0;
    k->editorOpen = true;
    k->editRow = k->curRow;
    k->editCol = k->curCol;
    k->editText = LBOX_GetValue(lbox, k->curRow, k->curCol);
    return 1;
}

int LBOX_IsEditorOpen(const void* lbox) {
    KitObject* k = K(lbox);
    return k && k->editorOpen ? 1 : 0;
}

void LBOX_SetEditText(void* lbox, const char* text) {
    if (KitObject* k = K(lbox); k && k->editorOpen) k->editText = text ? text : "";
}

const char* LBOX_GetEditText(const void* lbox) {
    KitObject* k = K(lbox);
    return k && k->editorOpen ? k->editText.c_str() : "";
}

void LBOX_GetEditCell(const void* lbox, int* row, int* col) {
    KitObject* k = K(lbox);
    if (row) *row = k && k->editorOpen ? k->editRow : 0;
    if (col) *col = k && k->editorOpen ? k->editCol : 0;
}

int LBOX_CommitEdit(void* lbox) {
    KitObject* k = K(lbox);
    if (!k || !k->editorOpen) return 0;
    k->editorOpen = false;
    LBOX_SetValue(lbox, k->editRow, k->editCol, k->editText.c_str());
    RES_Notify(lbox, KEV_EDIT_END);
    return 1;
}

void LBOX_CancelEdit(void* lbox) {
    if (KitObject* k = K(lbox)) k->editorOpen = false;
}

void LBOX_EndEditing(void* lbox) { LBOX_CommitEdit(lbox); }

void LBOX_GetCurRects(const void* lbox, VOBJ_Rect* cell, VOBJ_Rect* visible) {
    KitObject* k = K(lbox);
    VOBJ_Rect r{0, 0, 0, 0};
    if (k && k->curRow > 0) {
        int left = 0;
        for (int c = 1; c < k->curCol; ++c) left += LBOX_GetColWidth(lbox, c) > 0 ? LBOX_GetColWidth(lbox, c) : 80;
        int width = LBOX_GetColWidth(lbox, k->curCol) > 0 ? LBOX_GetColWidth(lbox, k->curCol) : 80;
        int height = FONT_LineHeight(k->fontSize);
        r = {left, (k->curRow - 1) * height, left + width, k->curRow * height};
    }
    if (cell) *cell = r;
    if (!visible) return;
    *visible = r;
    int boxWidth = k ? k->rect.right - k->rect.left : 0;
    int boxHeight = k ? k->rect.bottom - k->rect.top : 0;
    if (boxWidth > 0 && visible->right > boxWidth) visible->right = std::max(visible->left, boxWidth);
    if (boxHeight > 0 && visible->bottom > boxHeight) visible->bottom = std::max(visible->top, boxHeight);
}

void LBOX_SetColWidth(void* lbox, int col, int width) {
    KitObject* k = K(lbox);
    if (k && col >= 1 && col <= k->cols) k->colWidths[static_cast<size_t>(col - 1)] = width;
}

int LBOX_GetColWidth(const void* lbox, int col) {
    KitObject* k = K(lbox);
    return k && col >= 1 && col <= k->cols ? k->colWidths[static_cast<size_t>(col - 1)] : 0;
}
