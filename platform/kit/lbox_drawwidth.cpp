// The width at which a list box draws a column: the width the program gave it, or the kit's
// default column width when it has none. Cell procedures fit their texts to it.
#include "platform/kit/lbox_state.h"

using kitcore::Lbox;

int LBOX_GetDrawnColWidth(const void* lbox, int col) {
    const LboxState& s = Lbox(lbox, "LBOX_GetDrawnColWidth");
    if (col < 0 || col > s.cols) return 0;
    int width = s.colWidths[static_cast<size_t>(col)];
    return width > 0 ? width : LBOX_DEFAULT_COL_WIDTH;
}
