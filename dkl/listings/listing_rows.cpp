// The listings' rows are what a person selects: a click on any cell of a row selects the whole
// row (Ctrl toggles it, Shift selects the rows from the anchor), as the listings read a row as
// selected by its first cell.
#include "dkl/listings/listing.h"
#include "platform/kit/kit.h"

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

}  // namespace listing
