// Removable cell attributes of list boxes: each one a range with a handle, so a program that
// colours rows and columns can take a colour off again.
#include <algorithm>

#include "platform/kit/lbox_state.h"

using kitcore::Lbox;

intptr_t LBOX_NewCellAttr(void* lbox, int firstRow, int firstCol, int lastRow, int lastCol, unsigned mask,
                          const LBOX_CellAttr* attr) {
    LboxState& s = Lbox(lbox, "LBOX_NewCellAttr");
    LboxAttrRange range{firstRow, firstCol, lastRow, lastCol, attr ? mask : 0u,
                        attr ? *attr : LBOX_CellAttr{nullptr, nullptr, nullptr, nullptr}};
    range.id = ++s.lastAttrId;
    s.attrs.push_back(range);
    return range.id;
}

void LBOX_RemoveCellAttr(void* lbox, intptr_t handle) {
    LboxState& s = Lbox(lbox, "LBOX_RemoveCellAttr");
    if (!handle) return;
    s.attrs.erase(std::remove_if(s.attrs.begin(), s.attrs.end(), [&](const LboxAttrRange& r) { return r.id == handle; }),
                  s.attrs.end());
}
