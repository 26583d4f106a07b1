// Scroll bars of panel lists, list boxes and tree views: a bar is shown when the content does not
// fit on its axis, hidden when it fits, and a bar that fits only without the other bar follows
// the other one.
#include "dkl/datawin/nsrea.h"

#include "platform/kit/kit.h"

namespace {

enum S_Decision { S_HIDE = 0, S_SHOW = 1, S_UNDECIDED = 2 };

// One axis: the bar that scrolls along it, the area and the visible part on it, and the room the
// other bar takes from it while shown.
struct S_Axis {
    void* bar;
    int thickness;
    int areaStart, areaEnd;
    int visibleStart, visibleEnd;
};

bool S_Shown(void* bar) { return bar && !VOBJ_IsHidden(bar); }

S_Decision S_Decide(const S_Axis& axis, const S_Axis& other) {
    int otherRoom = S_Shown(other.bar) ? other.thickness + 1 : 0;
    if (axis.areaStart < axis.visibleStart || axis.areaEnd > axis.visibleEnd + 1 + otherRoom) return S_SHOW;
    if (axis.areaEnd <= axis.visibleEnd + 1) return S_HIDE;
    return S_UNDECIDED;
}

// Settles the bars of both axes: an undecided bar follows the other's decision; two undecided
// bars are both hidden.
void S_Settle(S_Decision& a, S_Decision& b) {
    if (a == S_UNDECIDED && b == S_UNDECIDED) a = b = S_HIDE;
    else if (a == S_UNDECIDED) a = b;
    else if (b == S_UNDECIDED) b = a;
}

void S_Apply(void* bar, S_Decision decision) {
    if (!bar) return;
    if (decision == S_SHOW) VOBJ_Show(bar);
    else VOBJ_Hide(bar);
}

}  // namespace

void NSREA_ResizeScrollArea(void* widget, int flag) {
    if (!widget) return;
    void* h = SPNL_GetHScroll(widget);
    void* v = SPNL_GetVScroll(widget);
    if (!h && !v) return;
    SPNL_ViewRec view{};
    SPNL_GetViewRect(widget, &view);
    S_Axis x{h, view.hBarHeight, view.areaX, view.areaX + view.areaWidth, view.visibleX,
             view.visibleX + view.visibleWidth};
    S_Axis y{v, view.vBarWidth, view.areaY, view.areaY + view.areaHeight, view.visibleY,
             view.visibleY + view.visibleHeight};
    // The horizontal bar's need is measured along x, where the vertical bar takes room, and so on.
    S_Axis xOther{v, view.vBarWidth, 0, 0, 0, 0};
    S_Axis yOther{h, view.hBarHeight, 0, 0, 0, 0};
    S_Decision dh = h ? S_Decide(x, xOther) : S_HIDE;
    S_Decision dv = v ? S_Decide(y, yOther) : S_HIDE;
    if (h && v) S_Settle(dh, dv);
    else if (dh == S_UNDECIDED || dv == S_UNDECIDED) dh = dv = S_HIDE;
    bool hWas = S_Shown(h), vWas = S_Shown(v);
    S_Apply(h, dh);
    S_Apply(v, dv);
    if (flag != 1) return;
    VOBJ_Rect before{}, after{};
    VOBJ_GetRect(widget, &before);
    after = before;
    if (h && hWas != S_Shown(h)) after.bottom += S_Shown(h) ? -(view.hBarHeight + 1) : view.hBarHeight + 1;
    if (v && vWas != S_Shown(v)) after.right += S_Shown(v) ? -view.vBarWidth : view.vBarWidth;
    if (after.left != before.left || after.top != before.top || after.right != before.right ||
        after.bottom != before.bottom)
        VOBJ_SetBounds(widget, after.left, after.top, after.right - after.left, after.bottom - after.top);
}

int NSPNL_ResizeNfy(void* list) {
    PLIST_DefNfy(list, 111);
    SPNL_ViewRec view{};
    SPNL_GetViewRect(list, &view);
    void* h = SPNL_GetHScroll(list);
    void* v = SPNL_GetVScroll(list);
    int hBar = h ? view.hBarHeight : 0;
    int vBar = v ? view.vBarWidth : 0;
    int width = view.areaWidth, height = view.areaHeight;
    // An area that overflows only by the bars' own room shrinks to the visible part.
    if (view.visibleWidth == width - vBar && view.visibleHeight == height - hBar) {
        width = view.visibleWidth;
        height = view.visibleHeight;
        SPNL_SetArea(list, width, height);
    }
    if (width < view.roomWidth - 24) width = view.roomWidth;
    if (height < view.roomHeight - 24) height = view.roomHeight;
    SPNL_SetArea(list, width, height);
    if (h) S_Apply(h, width > view.visibleWidth ? S_SHOW : S_HIDE);
    if (v) S_Apply(v, height > view.visibleHeight ? S_SHOW : S_HIDE);
    return SPNL_DefNfy(list, 111);
}
