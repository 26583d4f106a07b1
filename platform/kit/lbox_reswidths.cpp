// Column widths of a list box from its resource: "widths = (120, 0, 60)" gives column 1 120
// pixels, column 2 the kit's default and column 3 60, so a resource can make room for every
// heading without code.
#include "platform/kit/lbox_reswidths.h"

#include "platform/kit/internal.h"

#include <algorithm>

namespace kitcore {
namespace {

constexpr long long kMostCells = 1LL << 20;   // as many cells as "rows" and "cols" may make
constexpr int kMostWidth = 32767;             // pixels; wider than any screen

// The list box holds at least `cols` columns when that is a size a resource may make.
bool S_HoldColumns(void* lbox, int cols) {
    int rows = LBOX_GetNRows(lbox);
    if (cols <= LBOX_GetNCols(lbox)) return true;
    if (static_cast<long long>(rows) * cols > kMostCells) return false;
    LBOX_SetSize(lbox, rows, cols);
    return true;
}

}  // namespace

void ApplyResourceColWidths(void* object, const kitres::Value& widths) {
    if (widths.kind != kitres::Value::List || !IsA(object, LBOX_Class())) return;
    const std::string& name = K(object)->name;
    int count = static_cast<int>(std::min<size_t>(widths.items.size(), LBOX_MAX_COLS));
    if (!S_HoldColumns(object, count)) {
        STR_Printf("List box %s: %d columns of widths are too many for its %d rows\n", name.c_str(), count,
                   LBOX_GetNRows(object));
        count = LBOX_GetNCols(object);
    }
    for (int col = 1; col <= count; ++col) {
        const kitres::Value& item = widths.items[static_cast<size_t>(col - 1)];
        if (item.kind != kitres::Value::Number || item.number < 0 || item.number > kMostWidth) {
            STR_Printf("List box %s: the width of column %d is not a number of pixels from 0 to %d\n", name.c_str(), col,
                       kMostWidth);
            continue;
        }
        LBOX_SetColWidth(object, col, static_cast<int>(item.number));
    }
}

}  // namespace kitcore
