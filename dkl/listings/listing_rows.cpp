// The listings' rows are what a person selects: a click on any cell of a row selects the whole
// row (Ctrl toggles it, Shift selects the rows from the anchor), as the listings read a row as
// selected by its first cell; the navigation keys select as the clicks do.
#include "dkl/listings/listing.h"
#include "dkl/shell/dkl_bits.h"
#include "platform/kit/kit.h"
#include "wkres/widgets/clbox.h"

#include <algorithm>
#include <cstring>

namespace listing {

void SelectWholeRows(void* lbox) {
    LBOX_Cell clicked{};
    LBOX_GetEventCell(lbox, &clicked);
    int rows = LBOX_GetNRows(lbox), cols = LBOX_GetNCols(lbox);
    for (int r = 1; r <= rows; ++r) {
        bool selected = false;
        if (r == clicked.row) {
            selected = LBOX_IsSelected(lbox, r, clicked.col) != 0;
        } else {
            for (int c = 1; c <= cols && !selected; ++c) selected = LBOX_IsSelected(lbox, r, c) != 0;
        }
        for (int c = 1; c <= cols; ++c) LBOX_SelectCell(lbox, r, c, selected ? 1 : 0);
    }
    LBOX_Update(lbox);
}

namespace {

// Every cell of the rows from first to last selected (or unselected).
void S_ListingMarkRows(void* lbox, int first, int last, bool on) {
    int cols = LBOX_GetNCols(lbox);
    for (int r = std::min(first, last); r <= std::max(first, last); ++r)
        for (int c = 1; c <= cols; ++c) LBOX_SelectCell(lbox, r, c, on ? 1 : 0);
}

}  // namespace

bool SelectRowsByKey(void* lbox) {
    int key = EVT_GetKey();
    unsigned mods = EVT_GetModifiers() & (EVT_MOD_SHIFT | EVT_MOD_CTRL | EVT_MOD_ALT);
    if (mods & EVT_MOD_ALT) return false;
    int rows = std::min(CLBOX_GetNumRow(lbox), LBOX_GetNRows(lbox));
    if (rows < 1) return false;
    int cur = std::clamp(LBOX_GetCurRow(lbox), 1, rows), col = std::max(1, LBOX_GetCurCol(lbox));
    const char* text = EVT_GetText();
    if ((key == KEY_CODE_CHAR || key == kKitCtrlChar) && mods == EVT_MOD_CTRL && text && std::strcmp(text, " ") == 0) {
        VOBJ_ConsumeKey(lbox);
        S_ListingMarkRows(lbox, cur, cur, LBOX_IsSelected(lbox, cur, 1) == 0);
        LBOX_SetCurCell(lbox, cur, col);
        LBOX_SetAnchor(lbox);
        LBOX_Update(lbox);
        return true;
    }
    bool plainOrShift = !(mods & EVT_MOD_CTRL);
    int row = cur;
    switch (key) {
    case kKitUp: row = cur - 1; break;
    case kKitDown: row = LBOX_GetCurRow(lbox) < 1 ? 1 : cur + 1; break;
    case kKitPageUp: row = cur - 10; break;
    case kKitPageDown: row = cur + 10; break;
    case kKitHome: if (!plainOrShift) return false; row = 1; break;
    case kKitEnd: if (!plainOrShift) return false; row = rows; break;
    default: return false;
    }
    VOBJ_ConsumeKey(lbox);
    row = std::clamp(row, 1, rows);
    LBOX_Cell anchor = LBOX_GetAnchor(lbox);
    LBOX_SetCurCell(lbox, row, col);
    LBOX_SetFocusCur(lbox);
    if (mods == EVT_MOD_SHIFT && anchor.row >= 1 && anchor.row <= rows) {
        LBOX_UnselectAll(lbox);
        S_ListingMarkRows(lbox, anchor.row, row, true);
    } else if (plainOrShift) {
        LBOX_UnselectAll(lbox);
        S_ListingMarkRows(lbox, row, row, true);
        LBOX_SetAnchor(lbox);
    }
    LBOX_Update(lbox);
    return true;
}

}  // namespace listing
