// Row commands of the menu: select, insert, duplicate and delete rows of the window's lists.
#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"

void ACTN_ManipulateRow(void* window, int rowEvent) {
    if (!window || rowEvent < 10009 || rowEvent > 10015) return;
    // The request's count is its continue flag: the list that carries the command out clears it,
    // and the panels pass the command to no further child.
    FieldValueMsg request{nullptr, 1};
    RES_NotifyData(window, rowEvent, &request);
}
