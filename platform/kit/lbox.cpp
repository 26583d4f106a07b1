// List boxes: cells with a value word and a text from row 0 (headings) and column 0, growth by
// setting a cell beyond the grid, the current, focus, event and anchor cells, selection walks,
// cell attributes, options, the drawing calls of 212 and the cell editor (221/222).
#include "platform/kit/draw.h"
#include "platform/kit/internal.h"
#include "platform/kit/lbox_state.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"
#include "platform/kit/utf8.h"

#include <algorithm>
#include <cstring>

using kitcore::K;

namespace kitcore {

LboxState& Lbox(const void* lbox, const char* call) { return State<LboxState>(lbox, LBOX_Class(), call); }

}  // namespace kitcore

namespace {

using kitcore::Lbox;

constexpr int64_t kMaxGrownCells = 4 * 1024 * 1024;

bool S_InGrid(const LboxState& s, int row, int col) { return row >= 1 && row <= s.rows && col >= 1 && col <= s.cols; }
bool S_InCells(const LboxState& s, int row, int col) { return row >= 0 && row <= s.rows && col >= 0 && col <= s.cols; }

void S_Shape(LboxState& s) {
    s.cells.resize(static_cast<size_t>(s.rows) + 1);
    for (auto& row : s.cells) row.resize(static_cast<size_t>(s.cols) + 1);
    s.colWidths.resize(static_cast<size_t>(s.cols) + 1, 0);
}

LboxCell* S_Cell(LboxState& s, int row, int col) {
    return S_InCells(s, row, col) ? &s.cells[static_cast<size_t>(row)][static_cast<size_t>(col)] : nullptr;
}

const LboxCell* S_Cell(const LboxState& s, int row, int col) {
    return S_InCells(s, row, col) ? &s.cells[static_cast<size_t>(row)][static_cast<size_t>(col)] : nullptr;
}

// The cell for writing: the list grows to hold it; null beyond the maxima.
LboxCell* S_GrowGrid(LboxState& s, int row, int col) {
    if (row < 0 || col < 0 || row > LBOX_MAX_ROWS || col > LBOX_MAX_COLS) return nullptr;
    if (row > s.rows || col > s.cols) {
        // The grid is allocated whole: a growth no screen could show is refused.
        int64_t cells = (static_cast<int64_t>(std::max(s.rows, row)) + 1) * (std::max(s.cols, col) + 1);
        if (cells > kMaxGrownCells) return nullptr;
        s.rows = std::max(s.rows, row);
        s.cols = std::max(s.cols, col);
        S_Shape(s);
    }
    return S_Cell(s, row, col);
}

void S_MoveCell(void* lbox, int dRow, int dCol, bool pastLast) {
    LboxState& s = Lbox(lbox, "LBOX_Go");
    if (s.curRow == 0 && s.curCol == 0) {
        LBOX_SetCurCell(lbox, 1, 1);
        return;
    }
    int lastRow = std::max(1, pastLast ? s.rows + 1 : s.rows);
    int row = std::clamp(s.curRow + dRow, 1, lastRow);
    int col = std::clamp(s.curCol + dCol, 1, std::max(1, s.cols));
    LBOX_SetCurCell(lbox, row, col);
}

// Walks the cells in row order from (row, col) inclusive; the first selected one becomes current.
int S_GoSelFrom(void* lbox, int row, int col) {
    LboxState& s = Lbox(lbox, "LBOX_GoSel");
    for (int r = row; r <= s.rows; ++r)
        for (int c = r == row ? col : 0; c <= s.cols; ++c)
            if (s.cells[static_cast<size_t>(r)][static_cast<size_t>(c)].selected) {
                s.curRow = r;
                s.curCol = c;
                return 1;
            }
    return 0;
}

// The attached editor object while it lives: the cell editor's text is that object's text, and the
// keys typed while it is open go to it.
void* S_Editor(const LboxState& s) {
    void* editor = RES_FromObjHandle(s.editor);
    return editor && kitcore::IsA(editor, TED_Class()) ? editor : nullptr;
}

// Puts a text into the open cell editor, all of it selected as a cell editor shows it.
void S_FillEditor(LboxState& s, const std::string& text) {
    s.editText = text;
    s.editSelected = true;
    if (void* editor = S_Editor(s)) {
        K(editor)->editable = true;
        TED_SetText(editor, text.c_str());
        TED_SelectAll(editor);
    }
}

// The kit's own cell editor (no editor object attached) as a person types into it: a character
// replaces the text shown selected, or goes on its end; Ctrl+A selects the text again; Backspace
// takes the selected text, else the last character, back; Enter and Tab commit the edit (Tab then
// moves on), Escape cancels it.
bool S_OwnEditorKey(void* lbox, LboxState& s, int event) {
    int key = EVT_GetKey();
    if (event == KEV_KEY) {
        const unsigned mods = EVT_GetModifiers();
        if (key == KEY_CODE_CTRL_CHAR && (mods & EVT_MOD_CTRL) && !(mods & EVT_MOD_ALT) &&
            (std::strcmp(EVT_GetText(), "A") == 0 || std::strcmp(EVT_GetText(), "a") == 0)) {
            s.editSelected = true;
        } else if (key == KEY_CODE_BACKSPACE) {
            s.editText = s.editSelected ? std::string() : s.editText.substr(0, kitcore::Utf8Boundary(s.editText, s.editText.empty() ? 0 : s.editText.size() - 1));
            s.editSelected = false;
        } else if (key == KEY_CODE_ESCAPE) {
            LBOX_CancelEdit(lbox);
        } else if (key == KEY_CODE_TAB) {
            LBOX_CommitEdit(lbox);
            return false;   // the default goes on to move the focus
        } else {
            return false;
        }
        VOBJ_ConsumeKey(lbox);
        return true;
    }
    if (key == KEY_CODE_CHAR && EVT_GetText()[0]) {
        s.editText = (s.editSelected ? std::string() : s.editText) + kitcore::Utf8Clean(EVT_GetText());
        s.editSelected = false;
        return true;
    }
    if (key == KEY_CODE_ENTER || key == KEY_CODE_ENTER_PAD) {
        LBOX_CommitEdit(lbox);
        VOBJ_ConsumeKey(lbox);
        return true;
    }
    return false;
}

// A key an attached editor object left unconsumed ends the edit as in the kit's own editor:
// Enter and Tab commit (Tab then moves on), Escape cancels.
void S_EditEndingKey(void* lbox, int event) {
    int key = EVT_GetKey();
    if (!Lbox(lbox, "LBOX_DefNfy").editorOpen) return;
    if (event == KEV_KEY && key == KEY_CODE_TAB) {
        LBOX_CommitEdit(lbox);
    } else if (event == KEV_KEY && key == KEY_CODE_ESCAPE) {
        LBOX_CancelEdit(lbox);
        VOBJ_ConsumeKey(lbox);
    } else if (event == KEV_CHAR && (key == KEY_CODE_ENTER || key == KEY_CODE_ENTER_PAD)) {
        LBOX_CommitEdit(lbox);
        VOBJ_ConsumeKey(lbox);
    }
}

// Scrolls the least needed so that the row is drawn: up to it when it lies above the first row
// shown, down when it lies below the last.
void S_ScrollToRow(void* lbox, int row) {
    int& first = kitdraw::FirstRow(K(lbox));
    kitdraw::Box box;
    int shown = kitdraw::DrawnBox(K(lbox), &box) ? std::max(1, kitdraw::ListRowsShown(K(lbox), box)) : 0;
    if (row < first) first = row;
    else if (shown && row >= first + shown) first = row - shown + 1;
}

// A selection the keys changed reaches the list's procedure as a click on the cell does (215 with
// the cell as the event's), so whatever follows the selected row (a window's buttons, the fields
// it fills) follows it whether a person clicks or presses keys. No mouse button is down: a
// procedure that starts a drag or moves the focus only for a pointer's press asks EVT_GetButton.
// A grid (a list with a cell editor) walks its cells instead: its keys are its own.
void S_KeySelectionIsAClick(void* lbox, const LboxState& s, int row, int col, unsigned mods) {
    if (S_Editor(s)) return;
    kitcore::CurrentEventKeeper keeper;
    kitcore::SetLboxEventCell(lbox, row, col);
    EVT_SetCurrent(0, 0, mods, 0, 0);
    RES_Notify(lbox, KEV_CELL_CLICK);
}

// The navigation keys move the current cell as a click on the cell does (it alone is selected,
// the anchor and focus cell with it; in a list of records its row): Up and Down a row, Page Up and
// Page Down ten, Home and End to the first and last row, Left and Right a column; with Shift the
// selection runs from the anchor to the new cell, with Ctrl only the current cell moves (Ctrl+Space
// then toggles it); consumed; the list scrolls to show the new row. The selection made reaches
// the program's procedure as a click (above), within this default.
bool S_NavigationKey(void* lbox, LboxState& s) {
    int key = EVT_GetKey();
    const unsigned mods = EVT_GetModifiers() & (EVT_MOD_SHIFT | EVT_MOD_CTRL | EVT_MOD_ALT);
    if (mods & EVT_MOD_ALT) return false;
    int row = std::max(1, s.curRow), col = std::max(1, s.curCol);
    // Space selects the current row as a click on it does (the first row when none is current), so
    // a person who reached the list with Tab chooses what the window's buttons act on; Ctrl+Space
    // toggles the current row.
    bool space = (key == KEY_CODE_CHAR || key == KEY_CODE_CTRL_CHAR) && std::strcmp(EVT_GetText(), " ") == 0;
    if (space && (mods == EVT_MOD_CTRL || mods == 0)) {
        VOBJ_ConsumeKey(lbox);
        if (s.rows < 1 || (mods == EVT_MOD_CTRL && s.curRow < 1)) return true;
        row = std::min(row, s.rows);
        col = std::min(col, std::max(1, s.cols));
        S_ScrollToRow(lbox, row);
        kitcore::ListSelect(K(lbox), row, col, mods);
        S_KeySelectionIsAClick(lbox, s, row, col, mods);
        return true;
    }
    switch (key) {
        case KEY_CODE_UP: --row; break;
        case KEY_CODE_DOWN: row = s.curRow < 1 ? 1 : row + 1; break;
        case KEY_CODE_PAGE_UP: row -= 10; break;
        case KEY_CODE_PAGE_DOWN: row += 10; break;
        case KEY_CODE_HOME: row = 1; break;
        case KEY_CODE_END: row = s.rows; break;
        case KEY_CODE_LEFT: --col; break;
        case KEY_CODE_RIGHT: ++col; break;
        default: return false;
    }
    VOBJ_ConsumeKey(lbox);
    if (s.rows < 1) return true;
    row = std::clamp(row, 1, s.rows);
    col = std::clamp(col, 1, std::max(1, s.cols));
    S_ScrollToRow(lbox, row);
    if (mods & EVT_MOD_CTRL) {
        LBOX_SetCurCell(lbox, row, col);
        LBOX_SetFocusCur(lbox);
    } else {
        kitcore::ListSelect(K(lbox), row, col, mods & EVT_MOD_SHIFT);
        S_KeySelectionIsAClick(lbox, s, row, col, mods & EVT_MOD_SHIFT);
    }
    return true;
}

std::string S_EditorText(const LboxState& s) {
    void* editor = S_Editor(s);
    return editor ? std::string(TED_GetText(editor)) : s.editText;
}

}  // namespace

int LBOX_DefNfy(void* lbox, int event) {
    // The person leaves the list: the cell being edited commits, as at Enter.
    if (event == KEV_FOCUS_OUT && Lbox(lbox, "LBOX_DefNfy").editorOpen) LBOX_CommitEdit(lbox);
    if (event == KEV_KEY || event == KEV_CHAR) {
        // A key typed while the cell editor is open is the editor's.
        LboxState& s = Lbox(lbox, "LBOX_DefNfy");
        if (void* editor = s.editorOpen ? S_Editor(s) : nullptr) {
            int result = RES_Notify(editor, event);
            // The keys that end an edit, when the editor object left them: as in the kit's own.
            if (!VOBJ_IsConsumed() && !K(lbox)->destroyed) S_EditEndingKey(lbox, event);
            return result;
        }
        if (s.editorOpen && S_OwnEditorKey(lbox, s, event)) return 1;
        if (!s.editorOpen && event == KEV_KEY && S_NavigationKey(lbox, s)) return 1;
    }
    if (event == KEV_CELL_DRAW) {
        // The default drawing: the cell's text, or its value as a number.
        kitcore::DrawTarget* target = kitcore::CurrentDraw();
        if (target && target->object == lbox) {
            LboxState& s = Lbox(lbox, "LBOX_DefNfy");
            if (const LboxCell* cell = S_Cell(s, target->row, target->col)) {
                if (void* colour = LBOX_GetRowColor(lbox, target->row)) kitcore::DrawRecord(kitcore::ColourItem(colour));
                if (cell->hasText) kitcore::DrawTextItem(cell->text);
                else if (cell->hasValue) kitcore::DrawRecord("#" + std::to_string(cell->value));
            }
            target->defaultDrawn = true;
        }
        return 1;
    }
    return VOBJ_DefNfy(lbox, event);
}

int LBOX_GetNRows(const void* lbox) { return Lbox(lbox, "LBOX_GetNRows").rows; }
int LBOX_GetRowCount(const void* lbox) { return Lbox(lbox, "LBOX_GetRowCount").rows; }
int LBOX_GetNCols(const void* lbox) { return Lbox(lbox, "LBOX_GetNCols").cols; }

void LBOX_SetSize(void* lbox, int rows, int cols) {
    LboxState& s = Lbox(lbox, "LBOX_SetSize");
    rows = std::clamp(rows, 0, static_cast<int>(LBOX_MAX_ROWS));
    cols = std::clamp(cols, 0, static_cast<int>(LBOX_MAX_COLS));
    if ((static_cast<int64_t>(rows) + 1) * (cols + 1) > kMaxGrownCells)
        kitcore::Raise(ERR_CODE_RANGE, "LBOX_SetSize: " + std::to_string(rows) + " x " + std::to_string(cols) + " cells is too large");
    s.rows = rows;
    s.cols = cols;
    S_Shape(s);
    if (s.editorOpen && !S_InGrid(s, s.editRow, s.editCol)) s.editorOpen = false;
}

void LBOX_InsertRow(void* lbox, int before) {
    LboxState& s = Lbox(lbox, "LBOX_InsertRow");
    if (s.rows >= LBOX_MAX_ROWS || (static_cast<int64_t>(s.rows) + 2) * (s.cols + 1) > kMaxGrownCells) return;
    before = std::clamp(before, 1, s.rows + 1);
    s.cells.insert(s.cells.begin() + before, std::vector<LboxCell>(static_cast<size_t>(s.cols) + 1));
    ++s.rows;
    if (s.curRow >= before) ++s.curRow;
    if (s.anchorRow >= before) ++s.anchorRow;
    if (s.editorOpen && s.editRow >= before) ++s.editRow;
}

void LBOX_DeleteRow(void* lbox, int row) {
    LboxState& s = Lbox(lbox, "LBOX_DeleteRow");
    if (row < 1 || row > s.rows) return;
    s.cells.erase(s.cells.begin() + row);
    --s.rows;
    if (s.curRow > s.rows) s.curRow = s.rows;
    if (s.curRow == 0) s.curCol = 0;
    // An open editor stays on its cell; the editor of a deleted row closes without a commit.
    if (s.editorOpen && s.editRow == row) s.editorOpen = false;
    if (s.editorOpen && s.editRow > row) --s.editRow;
}

void LBOX_Clear(void* lbox) {
    LboxState& s = Lbox(lbox, "LBOX_Clear");
    s.rows = 0;
    s.curRow = s.curCol = 0;
    s.focusRow = s.focusCol = 0;
    s.editorOpen = false;
    S_Shape(s);
}

void LBOX_Reset(void* lbox) {
    LBOX_Clear(lbox);
    LboxState& s = Lbox(lbox, "LBOX_Reset");
    LBOX_UnselectAll(lbox);
    s.anchorRow = s.anchorCol = 0;
}

intptr_t LBOX_GetValue(const void* lbox) {
    const LboxState& s = Lbox(lbox, "LBOX_GetValue");
    const LboxCell* cell = S_Cell(s, s.curRow, s.curCol);
    return cell ? cell->value : 0;
}

void LBOX_SetValue(void* lbox, intptr_t value) {
    LboxState& s = Lbox(lbox, "LBOX_SetValue");
    LBOX_SetCellValue(lbox, s.curRow, s.curCol, value);
}

intptr_t LBOX_GetCellValue(const void* lbox, int row, int col) {
    const LboxCell* cell = S_Cell(Lbox(lbox, "LBOX_GetCellValue"), row, col);
    return cell ? cell->value : 0;
}

void LBOX_SetCellValue(void* lbox, int row, int col, intptr_t value) {
    if (LboxCell* cell = S_GrowGrid(Lbox(lbox, "LBOX_SetCellValue"), row, col)) {
        cell->value = value;
        cell->hasValue = true;
    }
}

int LBOX_HasValue(const void* lbox, int row, int col) {
    const LboxCell* cell = S_Cell(Lbox(lbox, "LBOX_HasValue"), row, col);
    return cell && cell->hasValue ? 1 : 0;
}

const char* LBOX_GetText(const void* lbox, int row, int col) {
    const LboxCell* cell = S_Cell(Lbox(lbox, "LBOX_GetText"), row, col);
    return cell ? cell->text.c_str() : "";
}

void LBOX_SetText(void* lbox, int row, int col, const char* text) {
    LboxState& s = Lbox(lbox, "LBOX_SetText");
    LboxCell* cell = text ? S_GrowGrid(s, row, col) : S_Cell(s, row, col);
    if (!cell) return;
    cell->text = text ? text : "";
    cell->hasText = text != nullptr;
}

int LBOX_HasText(const void* lbox, int row, int col) {
    const LboxCell* cell = S_Cell(Lbox(lbox, "LBOX_HasText"), row, col);
    return cell && cell->hasText ? 1 : 0;
}

int LBOX_GetCurRow(const void* lbox) { return Lbox(lbox, "LBOX_GetCurRow").curRow; }
int LBOX_GetCurCol(const void* lbox) { return Lbox(lbox, "LBOX_GetCurCol").curCol; }

void LBOX_GetCurCell(const void* lbox, int* row, int* col) {
    const LboxState& s = Lbox(lbox, "LBOX_GetCurCell");
    if (row) *row = s.curRow;
    if (col) *col = s.curCol;
}

void LBOX_SetCurCell(void* lbox, int row, int col) {
    LboxState& s = Lbox(lbox, "LBOX_SetCurCell");
    s.curRow = std::clamp(row, 0, static_cast<int>(LBOX_MAX_ROWS));
    s.curCol = std::clamp(col, 0, static_cast<int>(LBOX_MAX_COLS));
}

LBOX_Cell LBOX_GetCur(const void* lbox) {
    const LboxState& s = Lbox(lbox, "LBOX_GetCur");
    return LBOX_Cell{static_cast<int16_t>(s.curCol), static_cast<int16_t>(s.curRow)};
}

void LBOX_GoToCell(void* lbox, LBOX_Cell cell) { LBOX_SetCurCell(lbox, cell.row, cell.col); }

void LBOX_GoUp(void* lbox) { S_MoveCell(lbox, -1, 0, false); }
void LBOX_GoDown(void* lbox) { S_MoveCell(lbox, 1, 0, true); }
void LBOX_GoLeft(void* lbox) { S_MoveCell(lbox, 0, -1, false); }
void LBOX_GoRight(void* lbox) { S_MoveCell(lbox, 0, 1, false); }
void LBOX_GoHome(void* lbox) { LBOX_SetCurCell(lbox, 1, 1); }
void LBOX_ShowCur(void* lbox) { Lbox(lbox, "LBOX_ShowCur"); }

void LBOX_SetFocusCur(void* lbox) {
    LboxState& s = Lbox(lbox, "LBOX_SetFocusCur");
    s.focusRow = s.curRow;
    s.focusCol = s.curCol;
}

void LBOX_GoFocus(void* lbox) {
    LboxState& s = Lbox(lbox, "LBOX_GoFocus");
    s.curRow = s.focusRow;
    s.curCol = s.focusCol;
}

void LBOX_SelectCell(void* lbox, int row, int col, int flag) {
    if (LboxCell* cell = S_Cell(Lbox(lbox, "LBOX_SelectCell"), row, col)) cell->selected = flag != 0;
}

void LBOX_SelectCur(void* lbox) {
    LboxState& s = Lbox(lbox, "LBOX_SelectCur");
    LBOX_SelectCell(lbox, s.curRow, s.curCol, 1);
}

int LBOX_IsSelected(const void* lbox, int row, int col) {
    const LboxCell* cell = S_Cell(Lbox(lbox, "LBOX_IsSelected"), row, col);
    return cell && cell->selected ? 1 : 0;
}

void LBOX_UnselectAll(void* lbox) {
    for (auto& row : Lbox(lbox, "LBOX_UnselectAll").cells)
        for (LboxCell& cell : row) cell.selected = false;
}

int LBOX_GoSel(void* lbox) { return S_GoSelFrom(lbox, 0, 0); }
int LBOX_GoSelFirst(void* lbox) { return S_GoSelFrom(lbox, 1, 1); }

int LBOX_GoSelNext(void* lbox) {
    LboxState& s = Lbox(lbox, "LBOX_GoSelNext");
    int row = s.curRow, col = s.curCol + 1;
    if (col > s.cols) {
        ++row;
        col = 0;
    }
    return S_GoSelFrom(lbox, row, col);
}

int LBOX_GoSelRowFirst(void* lbox) {
    LboxState& s = Lbox(lbox, "LBOX_GoSelRowFirst");
    int keepCol = s.curCol;
    if (!S_GoSelFrom(lbox, 1, 0)) return 0;
    s.curCol = keepCol >= 1 && keepCol <= s.cols ? keepCol : 1;
    return 1;
}

void LBOX_SetAnchor(void* lbox) {
    LboxState& s = Lbox(lbox, "LBOX_SetAnchor");
    s.anchorRow = s.curRow;
    s.anchorCol = s.curCol;
}

LBOX_Cell LBOX_GetAnchor(const void* lbox) {
    const LboxState& s = Lbox(lbox, "LBOX_GetAnchor");
    return LBOX_Cell{static_cast<int16_t>(s.anchorCol), static_cast<int16_t>(s.anchorRow)};
}

void LBOX_GetEventCell(const void* lbox, LBOX_Cell* cell) {
    const LboxState& s = Lbox(lbox, "LBOX_GetEventCell");
    if (cell) *cell = LBOX_Cell{static_cast<int16_t>(s.eventCol), static_cast<int16_t>(s.eventRow)};
}

void LBOX_GetVisibleRange(const void* lbox, int* firstRow, int* lastRow) {
    const LboxState& s = Lbox(lbox, "LBOX_GetVisibleRange");
    if (firstRow) *firstRow = s.rows ? 1 : 0;
    if (lastRow) *lastRow = s.rows;
}

void LBOX_AddCellAttr(void* lbox, int firstRow, int firstCol, int lastRow, int lastCol, unsigned mask,
                      const LBOX_CellAttr* attr) {
    LboxState& s = Lbox(lbox, "LBOX_AddCellAttr");
    if (!attr || !mask) return;
    s.attrs.push_back(LboxAttrRange{firstRow, firstCol, lastRow, lastCol, mask, *attr});
}

void LBOX_GetCellAttr(const void* lbox, int row, int col, LBOX_CellAttr* attr) {
    const LboxState& s = Lbox(lbox, "LBOX_GetCellAttr");
    LBOX_CellAttr out{nullptr, nullptr, nullptr, nullptr};
    for (const LboxAttrRange& r : s.attrs) {
        bool all = !r.firstRow && !r.firstCol && !r.lastRow && !r.lastCol;
        if (!all && (row < r.firstRow || row > r.lastRow || col < r.firstCol || col > r.lastCol)) continue;
        if (r.mask & LBOX_ATTR_FG) out.fg = r.attr.fg;
        if (r.mask & LBOX_ATTR_BG) out.bg = r.attr.bg;
        if (r.mask & LBOX_ATTR_FONT) out.font = r.attr.font;
        if (r.mask & LBOX_ATTR_PATTERN) out.pattern = r.attr.pattern;
    }
    if (attr) *attr = out;
}

void LBOX_SetOption(void* lbox, int option, int value) { Lbox(lbox, "LBOX_SetOption").options[option] = value; }

int LBOX_GetOption(const void* lbox, int option) {
    const LboxState& s = Lbox(lbox, "LBOX_GetOption");
    auto it = s.options.find(option);
    return it == s.options.end() ? 0 : it->second;
}

void LBOX_SetOption591(void* lbox, int value) { LBOX_SetOption(lbox, 591, value); }
void LBOX_SetOption595(void* lbox, int value) { LBOX_SetOption(lbox, 595, value); }
void LBOX_SetOption597(void* lbox, int value) { LBOX_SetOption(lbox, 597, value); }

void LBOX_InvalCur(void* lbox) { ++Lbox(lbox, "LBOX_InvalCur").invalidations; }
void LBOX_InvertCur(void* lbox) { ++Lbox(lbox, "LBOX_InvertCur").invalidations; }
void LBOX_Update(void* lbox) { ++Lbox(lbox, "LBOX_Update").invalidations; }
int LBOX_GetInvalidations(const void* lbox) { return Lbox(lbox, "LBOX_GetInvalidations").invalidations; }

int LBOX_GetCurDrawInfo(const void* lbox, LBOX_DrawInfo* info) {
    const LboxState& s = Lbox(lbox, "LBOX_GetCurDrawInfo");
    kitcore::DrawTarget* target = kitcore::CurrentDraw();
    if (!target || target->object != lbox) return 0;
    if (info) {
        info->row = target->row;
        info->col = target->col;
        LBOX_GetCellAttr(lbox, target->row, target->col, &info->attr);
        if (!info->attr.fg) info->attr.fg = LBOX_GetRowColor(lbox, target->row);
        info->selected = LBOX_IsSelected(lbox, target->row, target->col);
        info->focus = target->row == s.focusRow && target->col == s.focusCol && s.focusRow > 0 ? 1 : 0;
    }
    return 1;
}

void LBOX_DrawText(void* lbox, const char* text) {
    Lbox(lbox, "LBOX_DrawText");
    kitcore::DrawTarget* target = kitcore::CurrentDraw();
    if (target && target->object == lbox) kitcore::DrawTextItem(text ? text : "");
}

void LBOX_DrawFocus(void* lbox) {
    Lbox(lbox, "LBOX_DrawFocus");
    kitcore::DrawTarget* target = kitcore::CurrentDraw();
    if (target && target->object == lbox) kitcore::DrawRecord("focus");
}

int LBOX_BeginEdit(void* lbox) {
    kitcore::Pin pin;
    KitObject* k = K(lbox);
    LboxState& s = Lbox(lbox, "LBOX_BeginEdit");
    if (s.curRow == 0 || !k->editable) return 0;
    if (s.editorOpen) return 1;
    // Open on the cell, then 221: the procedure sees the editor and may fill or cancel it.
    s.editorOpen = true;
    s.editRow = s.curRow;
    s.editCol = s.curCol;
    S_FillEditor(s, LBOX_GetText(lbox, s.curRow, s.curCol));
    RES_Notify(lbox, KEV_EDIT_BEGIN);
    if (k->destroyed) return 0;
    LboxState& after = Lbox(lbox, "LBOX_BeginEdit");
    if (after.curRow == 0) after.editorOpen = false;
    return after.editorOpen ? 1 : 0;
}

int LBOX_EditCur(void* lbox) { return LBOX_BeginEdit(lbox); }
int LBOX_IsEditorOpen(const void* lbox) { return Lbox(lbox, "LBOX_IsEditorOpen").editorOpen ? 1 : 0; }
int LBOX_IsEditing(const void* lbox) { return LBOX_IsEditorOpen(lbox); }

void LBOX_SetEditText(void* lbox, const char* text) {
    LboxState& s = Lbox(lbox, "LBOX_SetEditText");
    if (s.editorOpen) S_FillEditor(s, text ? text : "");
}

const char* LBOX_GetEditText(const void* lbox) {
    const LboxState& s = Lbox(lbox, "LBOX_GetEditText");
    if (!s.editorOpen) return "";
    void* editor = S_Editor(s);
    return editor ? TED_GetText(editor) : s.editText.c_str();
}

void LBOX_GetEditCell(const void* lbox, int* row, int* col) {
    const LboxState& s = Lbox(lbox, "LBOX_GetEditCell");
    if (row) *row = s.editorOpen ? s.editRow : 0;
    if (col) *col = s.editorOpen ? s.editCol : 0;
}

int LBOX_CommitEdit(void* lbox) {
    kitcore::Pin pin;
    LboxState& s = Lbox(lbox, "LBOX_CommitEdit");
    if (!s.editorOpen) return 0;
    if (!s.committing) {
        // 222 while the editor still holds its text and cell; a commit from inside it closes.
        s.committing = true;
        RES_Notify(lbox, KEV_EDIT_END);
        if (K(lbox)->destroyed) return 1;
        s.committing = false;
        if (!s.editorOpen) return 1;
    }
    s.editorOpen = false;
    std::string text = S_EditorText(s);
    LBOX_SetText(lbox, s.editRow, s.editCol, text.c_str());
    return 1;
}

int LBOX_FinishEdit(void* lbox) { return LBOX_CommitEdit(lbox); }
void LBOX_CancelEdit(void* lbox) { Lbox(lbox, "LBOX_CancelEdit").editorOpen = false; }
void LBOX_EndEditing(void* lbox) { LBOX_CommitEdit(lbox); }

void LBOX_SetEditor(void* lbox, void* editor, int shared) {
    LboxState& s = Lbox(lbox, "LBOX_SetEditor");
    s.editor = RES_GetObjHandle(editor);
    s.editorShared = shared != 0;
}

void* LBOX_GetEditor(const void* lbox) { return RES_FromObjHandle(Lbox(lbox, "LBOX_GetEditor").editor); }
int LBOX_IsEditorShared(const void* lbox) { return Lbox(lbox, "LBOX_IsEditorShared").editorShared ? 1 : 0; }
int LBOX_EditorDefNfy(void* editor, int event) { return TED_DefNfy(editor, event); }

void LBOX_GetCurRects(const void* lbox, VOBJ_Rect* cell, VOBJ_Rect* visible) {
    const LboxState& s = Lbox(lbox, "LBOX_GetCurRects");
    KitObject* k = K(lbox);
    VOBJ_Rect r{0, 0, 0, 0};
    if (s.curRow > 0) {
        int left = 0;
        for (int c = 1; c < s.curCol; ++c) left += LBOX_GetColWidth(lbox, c) > 0 ? LBOX_GetColWidth(lbox, c) : 80;
        int width = LBOX_GetColWidth(lbox, s.curCol) > 0 ? LBOX_GetColWidth(lbox, s.curCol) : 80;
        int height = FONT_LineHeight(k->fontSize);
        r = {left, (s.curRow - 1) * height, left + width, s.curRow * height};
    }
    if (cell) *cell = r;
    if (!visible) return;
    *visible = r;
    int boxWidth = k->rect.right - k->rect.left;
    int boxHeight = k->rect.bottom - k->rect.top;
    if (boxWidth > 0 && visible->right > boxWidth) visible->right = std::max(visible->left, boxWidth);
    if (boxHeight > 0 && visible->bottom > boxHeight) visible->bottom = std::max(visible->top, boxHeight);
}

void LBOX_SetColWidth(void* lbox, int col, int width) {
    LboxState& s = Lbox(lbox, "LBOX_SetColWidth");
    if (col >= 0 && col <= s.cols) s.colWidths[static_cast<size_t>(col)] = width;
}

int LBOX_GetColWidth(const void* lbox, int col) {
    const LboxState& s = Lbox(lbox, "LBOX_GetColWidth");
    return col >= 0 && col <= s.cols ? s.colWidths[static_cast<size_t>(col)] : 0;
}

// The event cell is set by the script's clicks and by the drawing pass.
namespace kitcore {
void SetLboxEventCell(void* lbox, int row, int col) {
    LboxState& s = Lbox(lbox, "event cell");
    s.eventRow = row;
    s.eventCol = col;
}
}  // namespace kitcore

namespace kitcore {
bool LboxRowHasContent(void* lbox, int row) {
    for (int c = 0; c <= LBOX_GetNCols(lbox); ++c)
        if (LBOX_HasText(lbox, row, c) || LBOX_HasValue(lbox, row, c)) return true;
    return false;
}

bool LboxColHasContent(void* lbox, int col) {
    for (int r = 0; r <= LBOX_GetNRows(lbox); ++r)
        if (LBOX_HasText(lbox, r, col) || LBOX_HasValue(lbox, r, col)) return true;
    return false;
}
}  // namespace kitcore
