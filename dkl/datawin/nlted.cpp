// The keys of a grid's cell editor: moving between editable cells and rows, the typed length per
// column type, jumping on when a cell is full, restoring the cell's stored text, letting menu
// accelerators through, and the record view on a double click. The editor's client slot holds
// the grid it serves (set when the grid starts editing).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/nlted.h"
#include "dkl/datawin/recv.h"
#include "wkres/widgets/widgets.h"
#include "platform/kit/kit.h"
#include "platform/os/utf8.h"
#include "wkres/widgets/clbox.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"

namespace {

void* S_Grid(void* editor) { return editor ? RES_GetClient(editor) : nullptr; }

LBOX_Cell S_EditCell(void* grid) {
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    // The cell record takes the column first, while LBOX_GetEditCell delivers the row first.
    return LBOX_Cell {static_cast<int16_t>(col), static_cast<int16_t>(row)};
}

// The typed-length limit of the edit cell's column.
int S_Limit(void* editor, void* grid, int col) {
    int width = CLBOX_GetColEditWidth(grid, col);
    const char* type = CLBOX_GetColTypeStr(grid, col);
    char first = type ? static_cast<char>(std::toupper(static_cast<unsigned char>(type[0]))) : '\0';
    if (first != 'D' && first != '8') return width;
    const char* text = TED_GetText(editor);
    // Looked at afresh for each key, so a separator lifts the short limit: in a D column "0312" is
    // held to 6 characters, while "03/12" may grow to the column's width.
    bool plain = !text || std::strpbrk(text, "/- ") == nullptr;
    return plain ? (first == 'D' ? 6 : 8) : width;
}

// Editing ends before the move, and starts again only if the move found an editable cell.
// Otherwise the grid is left without an open editor.
void S_Move(void* grid, bool (*move)(void*, LBOX_Cell), LBOX_Cell cell) {
    VOBJ_ConsumeKey(grid);
    LBOX_EndEditing(grid);
    if (move(grid, cell)) LBOX_BeginEdit(grid);
}

bool S_Next(void* grid, LBOX_Cell c) { return CLBOX_NextEditableCell(grid, c) == 1; }
bool S_Prev(void* grid, LBOX_Cell c) { return CLBOX_PrevEditableCell(grid, c) == 1; }
bool S_CurEditable(void* grid) { return CLBOX_IsColEditable(grid, LBOX_GetCurCol(grid)) == 1; }

int S_Character(void* editor, void* grid, LBOX_Cell cell) {
    unsigned mods = EVT_GetModifiers();
    // A modified key passes only if bit 8 or 0x80 is among its modifiers. With 0x20 alone the
    // answer is 0, which lets NLTED_TableDefNfy go on to the menu accelerators.
    if (mods != 0 && !(mods & 8) && !(mods & 0x80)) return 0;
    int limit = S_Limit(editor, grid, cell.col);
    int start = 0, end = 0;
    TED_GetSel(editor, &start, &end);
    // What is typed (a grapheme may come as one key) goes in whole or not at all, and a key left
    // out is told.
    const char* text = EVT_GetText();
    std::string typed = text ? text : "";
    std::string held = TED_GetText(editor);
    // The selection is about to be replaced, so it does not count against the limit. Its offsets
    // are bytes, hence the cut before counting characters.
    size_t selected = end > start ? os::Utf8Count(std::string_view(held).substr(static_cast<size_t>(start), static_cast<size_t>(end - start))) : 0;
    // With a limit of 6 and 6 characters held, one more makes 7 and is refused; with 2 of them
    // selected, 6 - 2 + 1 = 5 fits. Raising a negative limit to 0 keeps the cast from turning it
    // into a huge number.
    if (os::Utf8Count(held) - selected + os::Utf8Count(typed) > static_cast<size_t>(std::max(0, limit))) {
        TED_TellLeftOut(editor, limit);
        VOBJ_ConsumeKey(editor);
        return 1;
    }
    TED_Insert(editor, typed.c_str());
    // The cursor decides, not the length: once it reaches the limit, editing ends here and resumes
    // in the next editable cell, if there is one.
    if (CTED_CharCursor(editor) >= limit) {
        LBOX_EndEditing(grid);
        LBOX_GoToCell(grid, cell);
        if (CLBOX_NextEditableCell(grid, cell) == 1 && S_CurEditable(grid)) LBOX_BeginEdit(grid);
    }
    VOBJ_ConsumeKey(editor);
    return 1;
}

// Event 106 with modifier 0x20: the key goes to the menu when the window's menu offers it.
int S_MenuAccelerator(void* editor) {
    void* bar = WIN_GetMenuBar(VOBJ_GetWindow(S_Grid(editor)));
    void* menu = bar ? MBAR_GetChoiceMenu(bar) : nullptr;
    if (!menu) return LBOX_EditorDefNfy(editor, 106);
    const char* data = reinterpret_cast<const char*>(MBAR_GetChoiceData(bar));
    if (!data) return 1;
    // The typed character is looked up behind an ampersand, so typing s searches the menu's choice
    // data for "&s".
    std::string accel = std::string("&") + (EVT_GetText() ? EVT_GetText() : "");
    if (STR_Index(data, accel.c_str()) >= 0) {
        VOBJ_ConsumeKey(editor);
        return 1;
    }
    return LBOX_EditorDefNfy(editor, 106);
}

}  // namespace

int NLTED_TrapEndEditKeyAccel() {
    // The modifiers must equal 16 exactly; a further modifier bit makes the key an ordinary one.
    if (EVT_GetModifiers() != 16) return 0;
    int c = EVT_KeyToChar(EVT_GetKeySym());
    return c == 'E' || c == 'e' || c == 'M' || c == 'm' ? 1 : 0;
}

void NLTED_ResetEditStr(void* editor) {
    void* grid = S_Grid(editor);
    if (!grid) return;
    LBOX_Cell cell = S_EditCell(grid);
    // The text comes from the grid's stored cell, so whatever was typed since is dropped. A cell
    // without contents gives an empty editor.
    const char* text = CLBOX_GetCellContents(grid, cell.row, cell.col);
    TED_SetText(editor, text ? text : "");
    CLBOX_EditTakenBack(grid);
    VOBJ_Redraw(editor, 0);
}

void NLTED_AutoTab(void* editor) {
    void* grid = S_Grid(editor);
    if (!grid) return;
    // Uses the column's full edit width, not the shorter limit that S_Limit may set for D and 8
    // columns.
    CTED_AutoTab(editor, CLBOX_GetColEditWidth(grid, S_EditCell(grid).col));
}

// Returns 1 when the key was dealt with and 0 when the caller should try its next step, as when
// the focus is outside the grid.
int NLTED_KeyNavigate(void* editor) {
    void* grid = S_Grid(editor);
    if (!grid || !VOBJ_HasFocus(grid, 1)) return 0;
    LBOX_Cell cell = S_EditCell(grid);
    unsigned mods = EVT_GetModifiers();
    switch (EVT_GetKey()) {
        case 1: return S_Character(editor, grid, cell);
        case 3:
            NLTED_ResetEditStr(editor);
            VOBJ_ConsumeKey(editor);
            return 1;
        // Only a modifier value of exactly 8 moves backwards; other combinations move forwards.
        case 7: S_Move(grid, mods == 8 ? S_Prev : S_Next, cell); return 1;
        case 8:
        case 10: S_Move(grid, S_Next, cell); return 1;
        case 20:
        case 28:
            // These two keys act only with modifier 16. Without it they fall back to the editor's
            // normal handling.
            if (mods != 16) return 0;
            VOBJ_ConsumeKey(grid);
            LBOX_EndEditing(grid);
            if (EVT_GetKey() == 20)
                CLBOX_BegRow(grid, S_EditCell(grid));
            else
                CLBOX_EndRow(grid, cell);
            if (S_CurEditable(grid)) LBOX_BeginEdit(grid);
            return 1;
        case 21:
        case 22:
            VOBJ_ConsumeKey(grid);
            LBOX_EndEditing(grid);
            LBOX_GoToCell(grid, cell);
            if (EVT_GetKey() == 21)
                CLBOX_PrevRow(grid, cell);
            else
                CLBOX_NextRow(grid, cell);
            LBOX_BeginEdit(grid);
            return 1;
        default: return 0;
    }
}

int NLTED_TableDefNfy(void* editor, int event) {
    switch (event) {
        case 104:
            if (EVT_IsDoubleClick()) {
                VOBJ_ConsumeMouse(editor);
                CLBOX_ShowSingleRecordView(S_Grid(editor));
                return 1;
            }
            return LBOX_EditorDefNfy(editor, event);
        case 106:
            // The order counts: the trapped E and M keys are swallowed first, then come the
            // navigation keys, and only a key neither wanted can reach the menu.
            if (NLTED_TrapEndEditKeyAccel()) return 1;
            if (NLTED_KeyNavigate(editor)) return 1;
            if (EVT_GetModifiers() & 0x20) return S_MenuAccelerator(editor);
            return LBOX_EditorDefNfy(editor, event);
        case 108:
            if (EVT_GetKey() == 1) {
                NLTED_AutoTab(editor);
                return 1;
            }
            if (EVT_GetKey() == 3) {
                NLTED_ResetEditStr(editor);
                VOBJ_ConsumeKey(editor);
                return 1;
            }
            return LBOX_EditorDefNfy(editor, event);
        case 116: {
            // The base handling runs first, so the updates of the main window below see its
            // result.
            int result = LBOX_EditorDefNfy(editor, event);
            for (unsigned e : {4u, 16u, 32u, 0x100000u}) CWIN_UpdateDynED(WMGR_GetMainWin(), e);
            return result;
        }
        case 10006:
        case 10007:
        case 10008: return CTED_DefNfy(editor, event);
        default: return LBOX_EditorDefNfy(editor, event);
    }
}
