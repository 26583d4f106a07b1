// A person's press on a column heading of a tree view in the detail mode: the tree's procedure
// hears it as a press (150) whose data word is the column, as at the end of a column's drag.
#include "platform/kit/internal.h"
#include "platform/kit/tview_input.h"

#include <cstdint>

namespace kitcore {

void PressTreeHeading(void* tview, int col) {
    if (col < 1 || !IsLive(tview)) return;
    RES_NotifyData(tview, KEV_PRESS, reinterpret_cast<void*>(static_cast<intptr_t>(col)));
}

}  // namespace kitcore
