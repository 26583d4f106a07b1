// Inside the grid list box: the module's shared resources and the helpers its files share.
#pragma once

#include "platform/rlx/rlx.h"
#include "wkres/widgets/clbox.h"

namespace clbox {

// The list box's option that allows every column to be hidden (0: the last visible one stays).
constexpr int kHideAllOption = 600;

struct Module {
    void* notEditableBg = nullptr;    // ("APPLCOLR", "NotEditableBg")
    void* selectedRowBg = nullptr;    // ("APPLCOLR", "LBoxSelectedRowBg")
    void* keyData = nullptr;          // ("APPLCOLR", "KeyData")
    void* tabNext = nullptr;          // ("DklKeys", "LBoxKeysTabNext")
    void* tabPrev = nullptr;          // ("DklKeys", "LBoxKeysTabPrev")
    void* popUpKeys = nullptr;        // ("LBoxPopUpMod", "LBoxPopUpKeys")
};
const Module& Res();
CLBoxRec* Rec(void* grid);

// The view of the grid's table window, null when it has none.
GTIVIEW View(void* grid);
// The current cell as a position {column, row}.
LBOX_Cell Cur(void* grid);
// Makes cell (col, row) current.
void GoTo(void* grid, int col, int row);
// Line statuses of grid row r (line r - 1 of the view); 'U' without a view.
char SelectStatus(void* grid, int row);
void SetSelectStatus(void* grid, int row, char status);
char ChangeStatus(void* grid, int row);
bool AnyRowSelected(void* grid);
// Marks columns 0 to NumCol of the row for redrawing, keeping the current cell.
void InvalidateRow(void* grid, int row);
// Row colours of the current cell's row, and of every row (current cell kept).
void UpdateRowState(void* grid);
void RefreshRowStates(void* grid);
// Row selection by the key or click modifiers, for the current row.
void SelectRowsByModifiers(void* grid, unsigned modifiers);
// A pending edit of the in-place editor taken into its cell and the view.
void AcceptPendingEdit(void* grid);
// The window's cursor line from the current row / the edit cell.
void SetWinCursorFromCurRow(void* grid);
void SetWinCursorFromEditCell(void* grid);
// Data codes of the grid: 10000, 10001, 10003 and the clear-and-execute key.
int DataNfy(void* grid, int event);
void ExecuteClearAction(void* grid);
// Column menu, widths, list styles.
void RunColumnMenu(void* grid);
void SaveColumnWidths(void* grid);
void SaveBoxWidth(void* grid);
void ApplyListStyle(void* grid);
// Takes the grid's list-style colours off (before a new style, and when the grid goes).
void DropListStyle(void* grid);
void StripeColumn(void* grid, int col);
// The edit pop-up menu of the right mouse button.
void RunEditPopUp(void* grid);

}  // namespace clbox
