// The navigator's splitter between the tree panel and the detail panel: pressed and moved with the
// button held, it moves by the distance the mouse went (keeping 40 pixels from either side of the
// window); the tree panel and its name field grow by as much as the detail panel and its status
// field shrink, and the window lays itself out again.
#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"

namespace {

constexpr int kMargin = 40;

void S_Widen(void* object, int dx) {
    if (!object) return;
    VOBJ_Rect r{};
    VOBJ_GetRect(object, &r);
    r.right += dx;
    VOBJ_SetRect(object, &r);
}

void S_ShiftLeftEdge(void* object, int dx) {
    if (!object) return;
    VOBJ_Rect r{};
    VOBJ_GetRect(object, &r);
    r.left += dx;
    VOBJ_SetRect(object, &r);
}

void S_Shift(void* object, int dx) {
    if (!object) return;
    VOBJ_Rect r{};
    VOBJ_GetRect(object, &r);
    r.left += dx;
    r.right += dx;
    VOBJ_SetRect(object, &r);
}

// How far the splitter may move: it stays kMargin pixels inside the window on both sides.
int S_ClampSplit(void* window, void* splitter, int dx) {
    VOBJ_Rect w{}, s{};
    VOBJ_GetRect(window, &w);
    VOBJ_GetRect(splitter, &s);
    int width = w.right - w.left;
    if (width <= 2 * kMargin) return 0;
    int lowest = kMargin - s.left, highest = width - kMargin - s.right;
    if (dx < lowest) dx = lowest;
    if (dx > highest) dx = highest;
    return dx;
}

// A label being edited ends before the splitter moves.
void S_EndLabelEdit() {
    void* tview = HLNAV_GetLastFocusWgt();
    if (!tview || TVIEW_GetEditState(tview) != TVIEW_EDIT_LABEL) return;
    VOBJ_SetFocus(tview);
    TVIEW_EndLabelEdit(tview, 1);
    HLNAV_SetLastFocusWgt(nullptr);
}

}  // namespace

int HLNAV_SplitterNfy(void* splitter, int event) {
    if (event != KEV_MOUSE_DOWN) return PANEL_DefNfy(splitter, event);
    S_EndLabelEdit();
    void* window = VOBJ_GetWindow(splitter);
    VOBJ_Point start{}, point{};
    VOBJ_GetEventPos(splitter, &start);
    point = start;
    bool moved = false;
    EVT_BeginTrack(splitter);
    VOBJ_Point step{};
    while (EVT_TrackMouse(&step)) {
        point = step;
        moved = true;
    }
    EVT_EndTrack();
    int dx = moved && window ? S_ClampSplit(window, splitter, point.x - start.x) : 0;
    if (dx != 0) {
        S_Shift(splitter, dx);
        S_Widen(PANEL_FindObject(window, "TreePanel"), dx);
        S_Widen(PANEL_FindObject(window, "ShortName"), dx);
        S_ShiftLeftEdge(PANEL_FindObject(window, "DetailPanel"), dx);
        S_ShiftLeftEdge(PANEL_FindObject(window, "StatusName"), dx);
        RES_Notify(window, KEV_RESIZE);
        RES_Notify(window, 109);
    }
    return PANEL_DefNfy(splitter, event);
}
