// Per-row text colours of list boxes: a list that marks some rows (entries that cannot be chosen,
// say) gives those rows a colour; the colour stays with its row when rows are inserted or deleted.
#include "platform/kit/draw.h"
#include "platform/kit/lbox_state.h"

#include <string>

using kitcore::Lbox;

void LBOX_SetRowColor(void* lbox, int row, void* colour) {
    LboxState& s = Lbox(lbox, "LBOX_SetRowColor");
    if (row < 1 || row > s.rows) return;
    s.cells[static_cast<size_t>(row)][0].rowColour = colour;
}

void* LBOX_GetRowColor(const void* lbox, int row) {
    const LboxState& s = Lbox(lbox, "LBOX_GetRowColor");
    if (row < 1 || row > s.rows) return nullptr;
    return s.cells[static_cast<size_t>(row)][0].rowColour;
}

namespace kitcore {

std::string ColourItem(const void* colour) {
    CLR_RGB rgb{0, 0, 0};
    if (colour) CLR_GetRGB(colour, &rgb);
    return "colour(" + std::to_string(rgb.red) + "," + std::to_string(rgb.green) + "," + std::to_string(rgb.blue) + ")";
}

}  // namespace kitcore
