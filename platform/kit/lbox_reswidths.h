// A list box's column widths given by its resource (the attribute "widths").
#pragma once

#include "platform/kit/resformat.h"

namespace kitcore {

// Sets the widths of a list box's columns from a resource list of pixel widths, the first item
// for column 1. A width of 0 keeps the kit's default; an item that is not a whole number from 0
// to 32767 is reported and leaves its column as it was. The list box gets as
// many columns as the list names (as "headings" does), unless that many cells is more than a
// resource may make. Anything but a list box is left alone.
void ApplyResourceColWidths(void* object, const kitres::Value& widths);

}  // namespace kitcore
