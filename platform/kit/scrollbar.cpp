// Scroll bars of scrollable widgets and their view record: each widget may own a horizontal and
// a vertical bar, kept in its family record (not among its children, so walks over a panel's
// objects never meet them) and destroyed with it.
#include "platform/kit/family.h"
#include "platform/kit/internal.h"
#include "platform/kit/later.h"

#include <algorithm>
#include <cstring>

namespace {

// Gives widgets scroll bars that are made on demand and reached through handles, and computes how
// much of a widget's content fits on screen. Calls on a widget go through S_Of, whose first visit
// reads the "scrollbars" attribute, so even a getter may create bars. Each bar holds its own
// value, maximum and page, clamped after every change. SPNL_GetViewRect joins the widget's bounds,
// the bars' thickness and the content area of its family into one record.
struct S_Bars : FamilyState {
    RES_ObjHandle horizontal = 0;   // by handle: a bar destroyed by anyone is made again
    RES_ObjHandle vertical = 0;
    bool fromResource = false;   // the "scrollbars" attribute was looked at
};

// Name, bounds and hidden state are set before RES_Init, so the bar already has them when it is
// initialised. One side is passed as 0, and only the thickness is known here.
void* S_NewBar(const char* name, int width, int height) {
    void* bar = CLASS_NewObject(SBAR_Class());
    RES_SetName(bar, name);
    VOBJ_SetBounds(bar, 0, 0, width, height);
    VOBJ_Hide(bar);
    RES_Init(bar);
    return bar;
}

// A live bar is kept, so repeated calls make no duplicates. A zero argument only means "do not
// add"; it never removes a bar.
void S_AddBars(S_Bars& bars, int horizontal, int vertical) {
    if (horizontal && !RES_IsLiveHandle(bars.horizontal)) bars.horizontal = RES_GetObjHandle(S_NewBar("hscroll", 0, SBAR_THICKNESS));
    if (vertical && !RES_IsLiveHandle(bars.vertical)) bars.vertical = RES_GetObjHandle(S_NewBar("vscroll", SBAR_THICKNESS, 0));
}

// The widget's bars, made first from its "scrollbars" attribute; null for a non-visual object.
S_Bars* S_Of(const void* widget) {
    S_Bars* bars = kitcore::StateIf<S_Bars>(widget, VOBJ_Class());
    if (!bars || bars->fromResource) return bars;
    // Set before the attribute is read, so the attribute counts once. A bar destroyed later comes
    // back only through SPNL_AddScrollBars.
    bars->fromResource = true;
    const char* which = RES_GetAttr(widget, "scrollbars");
    S_AddBars(*bars, std::strpbrk(which, "hH") != nullptr, std::strpbrk(which, "vV") != nullptr);
    return bars;
}

void* S_BarObject(RES_ObjHandle bar) { return RES_FromObjHandle(bar); }

// A horizontal bar is measured by its height, a vertical one by its width. No bar gives 0, and a
// bar with no positive size gives SBAR_THICKNESS.
int S_Thickness(void* bar, bool horizontal) {
    if (!bar) return 0;
    VOBJ_Rect r{};
    VOBJ_GetRect(bar, &r);
    int t = horizontal ? r.bottom - r.top : r.right - r.left;
    return t > 0 ? t : SBAR_THICKNESS;
}

// Counts the rows below node, not node itself; the children of a collapsed node are skipped. Two
// children, the first expanded with three leaves, give 2 + 3 = 5.
int S_ShownRows(const void* tview, TVIEW_Node* node) {
    int rows = 0;
    for (TVIEW_Node* c = TVIEW_GetRelative(tview, node, TVIEW_FIRST_CHILD, 0); c;
         c = TVIEW_GetRelative(tview, c, TVIEW_NEXT, 0)) {
        ++rows;
        if (TVIEW_IsExpanded(c)) rows += S_ShownRows(tview, c);
    }
    return rows;
}

// The scrollable area of the widget, by its family.
VOBJ_Rect S_Area(const void* widget, const VOBJ_Rect& bounds) {
    CLASS_Rec* cls = RES_GetClass(widget);
    if (CLASS_IsSubclass(cls, TVIEW_Class()))
        return {0, 0, bounds.right - bounds.left, S_ShownRows(widget, TVIEW_GetRoot(widget)) * SBAR_ROW_HEIGHT};
    if (CLASS_IsSubclass(cls, LBOX_Class())) {
        int width = 0;
        // Columns are numbered from 1, hence the inclusive end.
        for (int c = 1; c <= LBOX_GetNCols(widget); ++c) width += LBOX_GetColWidth(widget, c);
        return {0, 0, width, LBOX_GetNRows(widget) * SBAR_ROW_HEIGHT};
    }
    VOBJ_Rect area{};
    PLIST_GetArea(widget, &area);
    return area;
}

}  // namespace

namespace {

struct S_BarValue : FamilyState {
    int value = 0, max = 0, page = 0;
};

S_BarValue& S_ValueOf(const void* bar, const char* call) { return kitcore::State<S_BarValue>(bar, SBAR_Class(), call); }

// The highest value is max - page, where the last page is in full view: max 100 and page 20 stop
// at 80. A page larger than max leaves only 0.
void S_KeepInRange(S_BarValue& v) { v.value = std::max(0, std::min(v.value, std::max(0, v.max - v.page))); }

}  // namespace

void SBAR_SetRange(void* bar, int max, int page) {
    S_BarValue& v = S_ValueOf(bar, "SBAR_SetRange");
    v.max = std::max(0, max);
    v.page = std::max(0, page);
    S_KeepInRange(v);
}

// Sends no event, unlike SBAR_Action.
void SBAR_SetValue(void* bar, int value) {
    S_BarValue& v = S_ValueOf(bar, "SBAR_SetValue");
    v.value = value;
    S_KeepInRange(v);
}

int SBAR_GetValue(const void* bar) { return S_ValueOf(bar, "SBAR_GetValue").value; }
int SBAR_GetMax(const void* bar) { return S_ValueOf(bar, "SBAR_GetMax").max; }
int SBAR_GetPage(const void* bar) { return S_ValueOf(bar, "SBAR_GetPage").page; }

void SBAR_Action(void* bar, int action) {
    S_BarValue& v = S_ValueOf(bar, "SBAR_Action");
    int page = std::max(1, v.page - 1);   // a page less one unit: the rows of a page move whole
    // 1 and 2 move one unit back or on, 3 and 4 a page. With max 100, page 10 and value 85, action
    // 4 adds 9 to reach 94, which is then clamped to 90. Other actions move nothing but still
    // notify.
    int step = action == 1 ? -1 : action == 2 ? 1 : action == 3 ? -page : action == 4 ? page : 0;
    v.value += step;
    S_KeepInRange(v);
    RES_NotifyData(bar, 151, reinterpret_cast<void*>(static_cast<intptr_t>(action)));
    // The handler of 151 may destroy the bar, so it is checked before 150 goes out.
    if (RES_IsLive(bar)) RES_Notify(bar, 150);
}

CLASS_Rec* SBAR_Class() {
    static CLASS_Rec rec = kitcore::MakeKitClass("ScrollBar", VOBJ_Class(), VOBJ_DefNfy);
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

void SPNL_AddScrollBars(void* widget, int horizontal, int vertical) {
    if (S_Bars* bars = S_Of(widget)) S_AddBars(*bars, horizontal, vertical);
}

void* SPNL_GetHScroll(const void* widget) {
    S_Bars* bars = S_Of(widget);
    return bars ? S_BarObject(bars->horizontal) : nullptr;
}

void* SPNL_GetVScroll(const void* widget) {
    S_Bars* bars = S_Of(widget);
    return bars ? S_BarObject(bars->vertical) : nullptr;
}

void SPNL_GetViewRect(const void* widget, SPNL_ViewRec* view) {
    if (!view) return;
    *view = SPNL_ViewRec{};
    if (!widget) return;
    VOBJ_Rect bounds{};
    VOBJ_GetRect(widget, &bounds);
    void* h = SPNL_GetHScroll(widget);
    void* v = SPNL_GetVScroll(widget);
    view->hBarHeight = S_Thickness(h, true);
    view->vBarWidth = S_Thickness(v, false);
    view->roomWidth = bounds.right - bounds.left;
    view->roomHeight = bounds.bottom - bounds.top;
    VOBJ_Rect area = S_Area(widget, bounds);
    view->areaX = area.left;
    view->areaY = area.top;
    view->areaWidth = area.right - area.left;
    view->areaHeight = area.bottom - area.top;
    // Only a shown bar takes room, though its thickness is reported either way. A room of 200 with
    // a bar of 16 leaves 184, or 200 while the bar is hidden.
    view->visibleWidth = std::max(0, view->roomWidth - (v && !VOBJ_IsHidden(v) ? view->vBarWidth : 0));
    view->visibleHeight = std::max(0, view->roomHeight - (h && !VOBJ_IsHidden(h) ? view->hBarHeight : 0));
}

namespace kitcore {

void DestroyScrollBars(void* widget) {
    // S_Of would not do here: its first visit could make new bars while the widget is being taken
    // down.
    S_Bars* bars = Existing<S_Bars>(K(widget));
    if (!bars) return;
    void* h = RES_FromObjHandle(bars->horizontal);
    void* v = RES_FromObjHandle(bars->vertical);
    // Cleared before the destroys, so code run by their notifications does not find the old bars
    // through this record.
    bars->horizontal = bars->vertical = 0;
    if (h) RES_Destroy(h);
    if (v && RES_IsLive(v)) RES_Destroy(v);   // the first destroy's notifications may have taken it
}

}  // namespace kitcore
