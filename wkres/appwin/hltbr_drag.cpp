// Buttons dragged onto the desktop toolbar: a drag of the type "Drag to Toolbar" carries one
// button (new from the customisation window, or taken off the toolbar while capturing); dropped
// on the toolbar it goes in before the button under the pointer, dropped anywhere else it is gone.
#include <cstring>

#include "wkres/appwin/hltbr.h"
#include "wkres/crosscalls.h"

namespace {

constexpr const char* kDragType = "Drag to Toolbar";
constexpr int kRowHeight = 30;

// The button of the drag under way until a toolbar takes it; freed when it is not taken.
TBarButton* g_pending = nullptr;


// The button under the pointer: the drop's column counts buttons from 1 (0: none).
int S_IndexUnder(void* toolbar, const DND_Drop* drop) {
    int index = drop ? drop->targetCol - 1 : -1;
    return index >= 0 && index < ARR_Count(AsHlTbr(toolbar)->buttons) ? index : -1;
}

bool S_IsOurDrag(const DND_Drag* drag) { return drag && drag->type && std::strcmp(drag->type, kDragType) == 0; }

int S_DragOver(void* toolbar) {
    const DND_Drag* drag = DND_GetDrag();
    if (!S_IsOurDrag(drag)) {
        DND_Accept(toolbar, 0);
        return 1;
    }
    DND_Accept(toolbar, 1);
    HlTbrRec* t = AsHlTbr(toolbar);
    int index = S_IndexUnder(toolbar, static_cast<const DND_Drop*>(RES_GetNfyData(toolbar)));
    if (t->dragOverIndex >= 0 && t->dragOverIndex != index && TBAR_GoTo(toolbar, t->dragOverIndex))
        TBAR_DefNfy(toolbar, TBAR_EV_LEAVE);
    if (index >= 0 && TBAR_GoTo(toolbar, index)) TBAR_DefNfy(toolbar, TBAR_EV_ENTER);
    t->dragOverIndex = static_cast<int16_t>(index);
    return 1;
}

void S_Insert(void* toolbar, TBarButton* b, int index) {
    HlTbrRec* t = AsHlTbr(toolbar);
    if (index < 0 || ARR_Count(t->buttons) == 0 || t->newButtonFlag == 2) {
        HLTBR_AddButton(toolbar, b);
    } else {
        TBAR_GoTo(toolbar, index);
        TBAR_InsertButton(toolbar, b->info);
        ARR_Set(t->buttons, ARR_Insert(t->buttons, index), b);
        for (int i = 0; i < ARR_Count(t->buttons); ++i)
            static_cast<TBarButton*>(ARR_Get(t->buttons, i))->index = static_cast<int16_t>(i);
    }
    HLTBR_SetButtonInfo(toolbar, b);
}

int S_Drop(void* toolbar) {
    const DND_Drag* drag = DND_GetDrag();
    auto* b = S_IsOurDrag(drag) ? static_cast<TBarButton*>(drag->data) : nullptr;
    if (!b || b != g_pending) return 1;
    g_pending = nullptr;
    HlTbrRec* t = AsHlTbr(toolbar);
    S_Insert(toolbar, b, S_IndexUnder(toolbar, static_cast<const DND_Drop*>(RES_GetNfyData(toolbar))));
    if (t->newButtonFlag == 1) {
        if (b->info->kind == TBAR_KIND_ROWBREAK) {
            int breaks = 0;
            for (int i = 0; i < ARR_Count(t->buttons); ++i)
                breaks += static_cast<TBarButton*>(ARR_Get(t->buttons, i))->info->kind == TBAR_KIND_ROWBREAK;
            t->height = static_cast<int16_t>(kRowHeight + kRowHeight * breaks);
            t->changed = 1;
        } else if (b->info->kind == TBAR_KIND_SEPARATOR) {
            if (TBAR_GoTo(toolbar, b->index)) TBAR_SetButSize(toolbar, 10, 22);
            t->changed = 1;
        } else {
            int wasChanged = t->changed;
            if (TBAR_GoTo(toolbar, b->index) && BATTRIB_WinLoadShow(VOBJ_GetWindow(toolbar)) == 0) {
                HLTBR_DeleteNthButton(toolbar, b->index);
                t->changed = static_cast<int16_t>(wasChanged);
            } else {
                t->changed = 1;
            }
        }
    } else {
        t->changed = 1;
    }
    t->newButtonFlag = 0;
    HLTBR_RefreshEnabling(toolbar);
    t->dragOverIndex = 0;
    return 1;
}

}  // namespace

void HLTBR_BeginButtonDrag(void* source, TBarButton* button) {
    HLTBR_DropPendingButton();
    g_pending = button;
    DND_BeginDrag(source, kDragType, button);
}

void HLTBR_DropPendingButton() {
    if (g_pending) BBUT_Terminate(g_pending);
    g_pending = nullptr;
}

int HLTBR_DragNfy(void* toolbar, int event) {
    return event == KEV_DRAG_OVER ? S_DragOver(toolbar) : S_Drop(toolbar);
}

TBarButton* HLTBR_DetachButton(void* toolbar, int index) {
    HlTbrRec* t = AsHlTbr(toolbar);
    TBarButton* b = HLTBR_GetFocusButton(t->buttons, index);
    if (!b) return nullptr;
    TBarButton* kept = BBUT_Clone(b);
    HLTBR_DeleteNthButton(toolbar, index);
    return kept;
}
