// The grid's notification procedure: creation and destruction, keys, clicks, focus, drawing,
// the in-place editor's events and the suite's data and row codes.
#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "wkres/widgets/clbox.h"
#include "wkres/crosscalls.h"
#include "wkres/widgets/clbox_internal.h"
#include "wkres/widgets/clbox_services.h"
#include "wkres/internal.h"
#include "wkres/appwin/twin.h"
#include "wkres/appwin/useropts.h"
#include "wkres/widgets/wgtconv.h"
#include "wkres/wkres_access.h"

using clbox::Cur;
using clbox::GoTo;
using clbox::Rec;

namespace {

constexpr unsigned kFocusFlags = 4 | 16 | 32 | 0x100000;
constexpr LBOX_Cell kNoCell{-1, 0};

// The first painting of a grid: cleared once as many cells as it has rows were drawn.
bool g_firstPainting = false;

bool S_ScriptEnds(void* grid, int event) { return WGT_ScriptEnds(grid, event) != 0; }

void S_UpdateDynED(unsigned flags) {
    if (void* main = WMGR_GetMainWin()) CWIN_UpdateDynED(main, flags);
}

bool S_ColEditable(void* grid, int col) { return col >= 1 && CLBOX_IsColEditable(grid, col); }

void S_OpenEditor(void* grid) {
    if (S_ColEditable(grid, Cur(grid).col)) LBOX_BeginEdit(grid);
}

// Closes the editor taking its text.
void S_CloseEditor(void* grid) {
    if (LBOX_IsEditorOpen(grid)) LBOX_EndEditing(grid);
}

void S_LayoutTimer(void* grid) { LBOX_DefNfy(grid, KEV_RESIZE); }

int S_GridCreate(void* grid) {
    g_firstPainting = true;
    if (S_ScriptEnds(grid, KEV_CREATE)) return 1;
    VOBJ_SetResizeMode(grid, 51);
    SPNL_SetOptions(grid, 0x60C5);
    LBOX_SetOption595(grid, 3);
    int result = LBOX_DefNfy(grid, KEV_CREATE);
    RES_Notify(grid, 110);
    CLBOX_AttachEditor(grid);
    Rec(grid)->prevCurCell = kNoCell;
    CLBOX_InitDKLData(grid);
    Rec(grid)->shiftSelRow = -1;
    CLBOX_AttachPopUpMenu(grid);
    GoTo(grid, 1, 1);
    if (Rec(grid)->lboxEditable) CLBOX_EditableBegRow(grid, Cur(grid));
    EVT_StartTimer(S_LayoutTimer, grid, 1);
    return result;
}

int S_Destroy(void* grid) {
    EVT_StopTimer(grid);
    CLBOX_TerminateDKLData(grid);
    CLBOX_ReleaseAttachedEditor(grid);
    CLBOX_ReleaseAttachedPopUpMenu(grid);
    clbox::DropListStyle(grid);
    return LBOX_DefNfy(grid, KEV_DESTROY);
}

void S_HelpKey(void* grid) { WGT_HandleHelpKey(grid); }

// The window's next-field request from a grid carries the record the desktop's windows read
// while the auto-tab flag is set: {key description, 0 next / 1 previous}.
void S_FocusChangeKey(void* grid, void* key, int backwards) {
    if (LBOX_IsEditorOpen(grid)) {
        S_CloseEditor(grid);
        Rec(grid)->firstTime = 1;
    }
    void* main = WMGR_GetMainWin();
    if (main) CWIN_SetAutoTabInProgressFlag(main, 1);
    intptr_t record[2] = {reinterpret_cast<intptr_t>(key), backwards};
    RES_NotifyData(VOBJ_GetWindow(grid), KEV_AUTO_TAB, record);
    if (main) CWIN_SetAutoTabInProgressFlag(main, 0);
}

// Keys of the table (the editor closed): true when the key was handled here.
bool S_CursorKey(void* grid, int key, unsigned mods) {
    switch (key) {
        case 3: case 23: case 24: case 25: case 26:
            return true;
        case 7:
            if (mods == EVT_MOD_SHIFT ? CLBOX_PrevEditableCell(grid, Cur(grid)) : CLBOX_NextEditableCell(grid, Cur(grid)))
                LBOX_BeginEdit(grid);
            return true;
        case 20:
            if (mods != EVT_MOD_CTRL) return false;
            CLBOX_BegRow(grid, Cur(grid));
            S_OpenEditor(grid);
            return true;
        case 21:
            CLBOX_PrevRow(grid, Cur(grid));
            return true;
        case 22:
            CLBOX_NextRow(grid, Cur(grid));
            return true;
        case 28:
            if (mods != EVT_MOD_CTRL) return false;
            CLBOX_EndRow(grid, Cur(grid));
            S_OpenEditor(grid);
            return true;
        default:
            return false;
    }
}

int S_Key(void* grid) {
    int key = EVT_GetKey();
    unsigned mods = EVT_GetModifiers() & EVT_MOD_MASK;
    if (key == 62) {
        VOBJ_ConsumeKey(grid);
        clbox::ExecuteClearAction(grid);
        return 1;
    }
    if (!VOBJ_HasFocus(grid)) return 1;
    S_HelpKey(grid);
    int ch = EVT_GetChar();
    if (mods == EVT_MOD_CTRL && (ch == 'E' || ch == 'e' || ch == 'M' || ch == 'm')) return 1;
    LBOX_GoFocus(grid);
    const char* text = EVT_GetText();
    if ((mods & EVT_MOD_CTRL) && text && text[0] == ' ') {
        clbox::SelectRowsByModifiers(grid, mods);
        VOBJ_ConsumeKey(grid);
        return 1;
    }
    const clbox::Module& res = clbox::Res();
    if (Rec(grid)->popUpMenu && res.popUpKeys && KEY_Match(res.popUpKeys)) {
        clbox::RunColumnMenu(grid);
        VOBJ_ConsumeKey(grid);
        return 1;
    }
    bool next = res.tabNext && KEY_Match(res.tabNext);
    if (next || (res.tabPrev && KEY_Match(res.tabPrev))) {
        S_FocusChangeKey(grid, next ? res.tabNext : res.tabPrev, next ? 0 : 1);
        VOBJ_ConsumeKey(grid);
        return 1;
    }
    int result = 1;
    if (LBOX_IsEditorOpen(grid) && !LBOX_GetEditor(grid) && (key == 21 || key == 22)) {
        // Without an editor object of its own, up and down take the edit, move a row and edit the
        // same column there (the editor object's procedure does this itself).
        S_CloseEditor(grid);
        S_CursorKey(grid, key, mods);
        S_OpenEditor(grid);
        VOBJ_ConsumeKey(grid);
    } else if (LBOX_IsEditorOpen(grid)) {
        result = LBOX_DefNfy(grid, KEV_KEY);
    } else if (S_CursorKey(grid, key, mods)) VOBJ_ConsumeKey(grid);
    else result = LBOX_DefNfy(grid, KEV_KEY);
    if (key == 21 || key == 22) clbox::SelectRowsByModifiers(grid, mods);
    clbox::SetWinCursorFromCurRow(grid);
    return result;
}

void S_OpenRecordView(void* grid) {
    VOBJ_ConsumeMouse(grid);
    CLBOX_ShowSingleRecordView(grid);
}

void S_ReturnToPrevCell(void* grid) {
    CLBoxRec* g = Rec(grid);
    if (g->prevCurCell.col != -1) LBOX_GoToCell(grid, g->prevCurCell);
    g->prevCurCell = kNoCell;
}

// Makes the edit cell current and closes the editor taking its text.
void S_ClosePendingEdit(void* grid) {
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    if (row > 0) GoTo(grid, col, row);
    S_CloseEditor(grid);
}

// A double click on a protected cell: the record view opens on the clicked row, selected alone,
// with the editor on the row's first editable cell.
void S_ProtectedDoubleClick(void* grid, LBOX_Cell cell) {
    S_ClosePendingEdit(grid);
    CLBOX_UnselectAllRows(grid);
    CLBOX_EditableBegRow(grid, cell);
    S_OpenEditor(grid);
    CLBOX_SetRowSelection(grid, cell.row, 1);
    S_OpenRecordView(grid);
}

// A cell is being edited: the editor is open and Esc has not taken its text back since, or the
// user typed again after it.
bool S_Editing(void* grid) {
    if (!LBOX_IsEditorOpen(grid)) return false;
    if (!Rec(grid)->editTakenBack) return true;
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    const char* typed = LBOX_GetEditText(grid);
    const char* stored = CLBOX_GetCellContents(grid, row, col);
    return std::string(typed ? typed : "") != std::string(stored ? stored : "");
}

// A single click on a protected cell: while a cell of the same row is being edited the cursor
// goes back there; otherwise (another row, or an edit taken back with Esc) the row is picked
// as a click on its label picks it, and the cursor stays on the clicked cell with the editor
// closed (its pending text taken), so what is typed next is refused there instead of landing in a
// cell the user did not pick.
void S_ProtectedClick(void* grid, LBOX_Cell cell, unsigned mods) {
    CLBoxRec* g = Rec(grid);
    if (g->prevCurCell.col != -1 && g->prevCurCell.row == cell.row && g->prevEditing) {
        S_ReturnToPrevCell(grid);
    } else {
        S_ClosePendingEdit(grid);
        LBOX_GoToCell(grid, cell);
        clbox::SelectRowsByModifiers(grid, mods);
        g->prevCurCell = kNoCell;
    }
    CLBOX_ResetCursor(grid);
}

int S_Click(void* grid) {
    CLBoxRec* g = Rec(grid);
    S_UpdateDynED(16 | 32);
    LBOX_Cell cur = Cur(grid);
    bool dbl = EVT_IsDoubleClick() != 0;
    unsigned mods = EVT_GetModifiers() & EVT_MOD_MASK;
    if (cur.col == 0 && cur.row == 0) {
        VOBJ_ConsumeMouse(grid);
        g->prevCurCell = kNoCell;
        return 1;
    }
    if (cur.row == 0) {
        if (dbl) {
            S_OpenRecordView(grid);
        } else {
            S_CloseEditor(grid);
            LBOX_FinishEdit(grid);
        }
        S_ReturnToPrevCell(grid);
        return 1;
    }
    if (cur.col == 0) {
        S_ClosePendingEdit(grid);
        CLBOX_EditableBegRow(grid, LBOX_Cell{1, cur.row});
        clbox::SelectRowsByModifiers(grid, mods);
        S_OpenEditor(grid);
        if (dbl) S_OpenRecordView(grid);
        g->prevCurCell = kNoCell;
        return 1;
    }
    if (!S_ColEditable(grid, cur.col)) {
        if (dbl) S_ProtectedDoubleClick(grid, cur);
        else S_ProtectedClick(grid, cur, mods);
        return 1;
    }
    CLBOX_ResetCursor(grid);
    if (dbl) {
        S_OpenRecordView(grid);
    } else {
        int row = 0, col = 0;
        LBOX_GetEditCell(grid, &row, &col);
        if (LBOX_IsEditorOpen(grid) && (row != cur.row || col != cur.col)) {
            S_CloseEditor(grid);
            LBOX_GoToCell(grid, cur);
        }
        LBOX_BeginEdit(grid);
        VOBJ_ConsumeMouse(grid);
    }
    LBOX_Update(grid);
    clbox::SelectRowsByModifiers(grid, mods);
    clbox::SetWinCursorFromCurRow(grid);
    return 1;
}

int S_GridMousePress(void* grid) {
    Rec(grid)->prevCurCell = Cur(grid);
    Rec(grid)->prevEditing = S_Editing(grid) ? 1 : 0;
    int result = LBOX_DefNfy(grid, KEV_MOUSE_DOWN);
    if (EVT_GetButton() != 3 || Rec(grid)->prevCurCell.col == -1) return result;
    // The right button: followed until it is released, then the edit menu.
    EVT_BeginTrack(grid);
    VOBJ_Point point{};
    while (EVT_TrackMouse(&point)) {
    }
    EVT_EndTrack();
    clbox::RunEditPopUp(grid);
    return result;
}

int S_FocusIn(void* grid) {
    CLBoxRec* g = Rec(grid);
    S_UpdateDynED(16 | 32);
    if (!g->lboxEditable) return 1;
    int result = LBOX_DefNfy(grid, KEV_FOCUS_IN);
    if (clbox::View(grid)) clbox::SetWinCursorFromEditCell(grid);
    if (g->firstTime) {
        if (S_ColEditable(grid, Cur(grid).col) && !LBOX_IsEditorOpen(grid)) LBOX_BeginEdit(grid);
        g->firstTime = 0;
    }
    return result;
}

// The selected rows stay when the focus goes to a push button of the grid's own window (its press
// acts on them: the chart button charts them) or to another window (the grid stays its window's
// focus, and a chart window's Refresh charts them); they are unselected, as drawn, when it goes
// to another widget of the grid's window.
bool S_KeepsRowsAtFocusOut(void* grid) {
    void* next = VOBJ_GetFocus();
    if (!next || next == grid) return false;
    if (VOBJ_GetWindow(next) != VOBJ_GetWindow(grid)) return true;
    return CLASS_IsSubclass(RES_GetClass(next), BUT_ClassB()) && BUT_GetKind(next) == 0;
}

int S_FocusOut(void* grid) {
    if (clbox::View(grid)) {
        clbox::AcceptPendingEdit(grid);
        if (!S_KeepsRowsAtFocusOut(grid)) {
            CLBOX_UnselectAllRows(grid);
            LBOX_UnselectAll(grid);   // the cells a click selected are no longer drawn selected
        }
    }
    return LBOX_DefNfy(grid, KEV_FOCUS_OUT);
}

int S_FieldFocus(void* grid) {
    int result = LBOX_DefNfy(grid, KEV_FIELD_FOCUS);
    WMGR_SetFocusField(grid);
    S_UpdateDynED(kFocusFlags);
    if (!clbox::AnyRowSelected(grid) && Rec(grid)->numRow > 0) {
        int row = 0, col = 0;
        LBOX_GetEditCell(grid, &row, &col);
        if (LBOX_IsEditorOpen(grid) && row > 0) GoTo(grid, col, row);
        else GoTo(grid, 1, 1);
        Rec(grid)->shiftSelRow = Cur(grid).row;
        CLBOX_CurRowToggleSelected(grid);
        clbox::RefreshRowStates(grid);
    }
    return result;
}

int S_Activate(void* grid) {
    clbox::ApplyListStyle(grid);
    const char* style = CWIN_OptionsGetLBoxStyle();
    for (int c = 1; c <= Rec(grid)->numCol; ++c) {
        if (CLBOX_IsColEditable(grid, c)) continue;
        if (wkres::IsYes(CWIN_OptionsGetReadOnlyColor()))
            CLBOX_SetColors(grid, c, 1, 2, nullptr, clbox::Res().notEditableBg);
        if (style && STR_CompareNoCase(style, "Striped") == 0) clbox::StripeColumn(grid, c);
    }
    int result = LBOX_DefNfy(grid, KEV_ACTIVATE);
    if (VOBJ_HasFocus(grid)) {
        WMGR_SetFocusField(grid);
        S_UpdateDynED(kFocusFlags);
    }
    return result;
}

int S_CellDraw(void* grid) {
    if (S_ScriptEnds(grid, KEV_CELL_DRAW)) return 1;
    if (!clbox::View(grid)) return LBOX_DefNfy(grid, KEV_CELL_DRAW);
    LBOX_DrawInfo info{};
    if (!LBOX_GetCurDrawInfo(grid, &info)) return LBOX_DefNfy(grid, KEV_CELL_DRAW);
    LBOX_Cell kept = Cur(grid);
    GoTo(grid, info.col, info.row);
    clbox::UpdateRowState(grid);
    int result = 1;
    if (CLBOX_CurHasDKLData(grid)) CLBOX_CurDrawDKLData(grid);
    else if (info.row == 0 && info.col == 0) LBOX_DrawText(grid, "");
    else result = LBOX_DefNfy(grid, KEV_CELL_DRAW);
    if (info.focus) LBOX_DrawFocus(grid);
    LBOX_GoToCell(grid, kept);
    if (g_firstPainting && info.row == Rec(grid)->numRow && info.col == Rec(grid)->numCol) g_firstPainting = false;
    return result;
}

int S_EditorOpens(void* grid) {
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    // A protected column is never edited in place, whichever way the editor was asked for.
    if (!Rec(grid)->lboxEditable || !LBOX_IsEditorOpen(grid) || !S_ColEditable(grid, col)) {
        LBOX_CancelEdit(grid);
        return 1;
    }
    Rec(grid)->editTakenBack = 0;
    CLBOX_InitLBoxEditor(grid);
    S_UpdateDynED(4 | 16 | 32);
    return 1;
}

// Rows selected at once by the window: the anchor goes and the request is marked done.
int S_RowCommand(void* grid, int event) {
    if (event == 10009) CLBOX_SelectAllRows(grid);
    else if (event == 10010) CLBOX_UnselectAllRows(grid);
    else CLBOX_SelectChangedRows(grid);
    Rec(grid)->shiftSelRow = -1;
    if (auto* request = static_cast<FieldValueMsg*>(RES_GetNfyData(grid))) request->count = 0;
    return 1;
}

int S_GoToFirstSelectedRow(void* grid) {
    if (VOBJ_IsHidden(grid)) return 1;
    bool editing = LBOX_IsEditorOpen(grid);
    S_CloseEditor(grid);
    GoTo(grid, 1, 1);
    for (int r = 1; r <= Rec(grid)->numRow; ++r)
        if (clbox::SelectStatus(grid, r) == 'S') {
            GoTo(grid, 1, r);
            break;
        }
    if (editing) {
        LBOX_BeginEdit(grid);
        CLBOX_ResetCursor(grid);
    }
    return 1;
}

// Cut, copy and paste go to the in-place editor while it is open (the grid's focused child);
// otherwise the panel default passes them on.
int S_EditCommand(void* grid, int event) {
    void* editor = LBOX_GetEditor(grid);
    if (editor && LBOX_IsEditorOpen(grid)) return RES_Notify(editor, event);
    return NPANL_DefNfy(grid, event);
}

// Cut of the selected rows: they go to the multi-field clipboard, then each editable cell of
// theirs is cut through the editor; the cursor returns to where it was.
int S_CutRows(void* grid) {
    LBOX_Cell kept = Cur(grid);
    // The text being typed is the cell's before the rows are copied and cut.
    S_ClosePendingEdit(grid);
    clbox::CopyRows(grid);
    CLBoxRec* g = Rec(grid);
    for (int r = 1; r <= g->numRow; ++r) {
        if (clbox::SelectStatus(grid, r) != 'S') continue;
        for (int c = 1; c <= g->numCol; ++c) {
            if (!S_ColEditable(grid, c)) continue;
            GoTo(grid, c, r);
            if (!LBOX_BeginEdit(grid)) continue;
            S_EditCommand(grid, 10006);
            if (!RES_IsLive(grid)) return 1;
            S_CloseEditor(grid);
        }
    }
    LBOX_GoToCell(grid, kept);
    if (kept.row >= 1 && kept.row <= g->numRow && kept.col >= 1 && !LBOX_IsEditorOpen(grid)) S_OpenEditor(grid);
    return 1;
}

}  // namespace

namespace clbox {

void AcceptPendingEdit(void* grid) {
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    if (row > 0) CLBOX_AcceptTableEditStr(grid);
}

void SetWinCursorFromCurRow(void* grid) { TWIN_SetCursorPos(VOBJ_GetWindow(grid), Cur(grid).row + 3); }

void SetWinCursorFromEditCell(void* grid) {
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    if (!LBOX_IsEditorOpen(grid) || row <= 0) {
        LBOX_GoFocus(grid);
        row = Cur(grid).row;
    }
    TWIN_SetCursorPos(VOBJ_GetWindow(grid), row + 3);
}

}  // namespace clbox

int CLBOX_DefNfy(void* grid, int event) {
    switch (event) {
        case KEV_CREATE: return S_GridCreate(grid);
        case KEV_DESTROY: return S_Destroy(grid);
        case KEV_MOUSE_DOWN: return S_GridMousePress(grid);
        case KEV_KEY: return S_Key(grid);
        case KEV_REDRAW: {
            int result = LBOX_DefNfy(grid, event);
            if (S_GetColSavedWidth(grid, 1) <= 0) clbox::SaveColumnWidths(grid);
            return result;
        }
        case KEV_RESIZE: {
            int result = LBOX_DefNfy(grid, event);
            CLBOX_HideGrayArea(grid);
            LBOX_Update(grid);
            return result;
        }
        case KEV_FOCUS_IN: return S_FocusIn(grid);
        case KEV_FOCUS_OUT: return S_FocusOut(grid);
        case KEV_FIELD_FOCUS: return S_FieldFocus(grid);
        case KEV_ACTIVATE: return S_Activate(grid);
        case 139: {
            clbox::SaveBoxWidth(grid);
            SPNL_ViewRec view{};
            SPNL_GetViewRect(grid, &view);
            CLBoxRec* g = Rec(grid);
            if (!g->maxDisplayRect) g->maxDisplayRect = static_cast<CLBoxRect*>(std::calloc(1, sizeof(CLBoxRect)));
            if (g->maxDisplayRect) *g->maxDisplayRect = CLBoxRect{view.roomWidth, view.roomHeight};
            return LBOX_DefNfy(grid, event);
        }
        case KEV_CELL_DRAW: return S_CellDraw(grid);
        case KEV_CELL_CLICK: return S_Click(grid);
        case 219: {
            int result = LBOX_DefNfy(grid, event);
            LBOX_InvalCur(grid);
            return result;
        }
        case KEV_EDIT_BEGIN: return S_EditorOpens(grid);
        case KEV_EDIT_END:
            clbox::AcceptPendingEdit(grid);
            LBOX_CommitEdit(grid);
            return 1;
        case KEV_DOUBLE_CLICK:
            // The click before it left the cursor on the clicked row (a protected cell included).
            if (Cur(grid).row > 0 && Cur(grid).col > 0 && !S_ColEditable(grid, Cur(grid).col))
                S_ProtectedDoubleClick(grid, Cur(grid));
            else S_OpenRecordView(grid);
            return 1;
        case 10000: case 10001: case 10003: return clbox::DataNfy(grid, event);
        case 10006: case 10007: case 10008: return S_EditCommand(grid, event);
        case 10009: case 10010: case 10011: return S_RowCommand(grid, event);
        case 10052: return S_GoToFirstSelectedRow(grid);
        case 10016: case 10017: case 10018: case 10058:
            CLBOX_PerformLookup(grid, event);
            return 1;
        case 10034: return clbox::FindCodeAnswer(grid);
        case 10037: return clbox::ChartRequestNfy(grid);
        case 10053: return S_CutRows(grid);
        case 10054: return clbox::CopyRows(grid);
        case 10055: return clbox::PasteRows(grid);
        case 10056: return clbox::ClipboardMenu(grid);
        default: return LBOX_DefNfy(grid, event);
    }
}
