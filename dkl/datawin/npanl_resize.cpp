// Fitting the grid list boxes of a panel's first child to that child when the window is resized,
// never below a minimum size.
#include <algorithm>

#include "dkl/datawin/bind.h"
#include "platform/kit/kit.h"
#include "wkres/widgets/clbox.h"

void NPANL_ResizeLBoxInSPanl(void* panel, const int16_t margin[2], const int16_t minimum[4]) {
    void* container = panel ? RES_GetChild(panel, 0) : nullptr;
    if (!container) return;
    VOBJ_Rect box{};
    VOBJ_GetRect(container, &box);
    int count = RES_GetChildCount(container);
    for (int i = 0; i < count; ++i) {
        void* child = RES_GetChild(container, i);
        if (!child || !CLASS_IsSubclass(RES_GetClass(child), CLBOX_Class())) continue;
        VOBJ_Rect list{};
        VOBJ_GetRect(child, &list);
        int width = box.left + (box.right - box.left) - list.left - margin[0] - 12;
        int height = box.top + (box.bottom - box.top) - list.top - margin[1];
        width = std::max(width, static_cast<int>(minimum[2]));
        height = std::max(height, static_cast<int>(minimum[3]));
        VOBJ_SetBounds(child, list.left, list.top, width, height);
    }
}
