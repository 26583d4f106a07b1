// The hit test: what lies under a point of a window as the renderer draws it (menu titles, tool
// buttons, child window frames, list cells and scroll bars, tree nodes, notebook tabs, widgets),
// and the reverse, the point at which a click on such a thing is made.
#include "platform/kit/render.h"
#include "platform/kit/tview_detail.h"

#include <map>

using kitcore::IsA;

namespace kitdraw {

namespace {

constexpr int kCornerSize = 12;      // the part of a child window's frame that sizes it
constexpr int kScrollBarWidth = 17;  // a list's scroll bar, drawn when rows overflow

// A child window (a document of a window panel), as opposed to the top-level window drawn.
bool S_ChildWindow(KitObject* k, KitObject* window) { return k != window && IsA(k->self, WIN_Class()); }

// Whether every child window the object lies in holds the point: what lies outside a child
// window's frame is cut off when it is drawn.
bool S_InsideFrames(KitObject* k, KitObject* /*window*/, const std::map<KitObject*, Box>& frames, int x, int y) {
    for (KitObject* up = k->parent; up; up = up->parent)
        if (auto frame = frames.find(up); frame != frames.end() && !frame->second.Contains(x, y)) return false;
    return true;
}

// A scroller's bar under a point (its box, outside the part that shows its contents): the thumb,
// or the track before or after it.
bool S_OnPanelBar(const WindowLayout::Scroller& sc, int x, int y, Hit* hit) {
    if (!sc.box.Contains(x, y) || sc.view.Contains(x, y)) return false;
    hit->kind = Hit::PanelScroll;
    hit->object = sc.object;
    hit->box = sc.box;
    if (sc.vertical && x >= sc.view.x + sc.view.w && y < sc.view.y + sc.view.h) {
        Thumb t = ThumbOf(sc.view.h, sc.object->scrollY, sc.view.h, sc.contentH);
        hit->part = 0;
        hit->index = y < sc.box.y + t.at ? -1 : y < sc.box.y + t.at + t.length ? 0 : 1;
        return true;
    }
    if (sc.horizontal && y >= sc.view.y + sc.view.h && x < sc.view.x + sc.view.w) {
        Thumb t = ThumbOf(sc.view.w, sc.object->scrollX, sc.view.w, sc.contentW);
        hit->part = 1;
        hit->index = x < sc.box.x + t.at ? -1 : x < sc.box.x + t.at + t.length ? 0 : 1;
        return true;
    }
    hit->kind = Hit::None;   // the corner between two bars
    return true;
}

// The part of a child window's frame under a point (None inside its client area).
Hit::Kind S_FramePart(KitObject* child, const Box& b, int x, int y) {
    if (child->showState == WIN_SHOW_MINIMIZED) return Hit::FrameIcon;
    if (x >= b.x + b.w - kCornerSize && y >= b.y + b.h - kCornerSize) return Hit::FrameCorner;
    if (y < b.y + kRowHeight) return x >= b.x + b.w - kRowHeight ? Hit::FrameClose : Hit::FrameCaption;
    return Hit::None;
}

// The nearest child window holding the object (the object itself when it is one), or null.
const Placed* S_OwnFrame(KitObject* k, KitObject* window, const WindowLayout& layout) {
    for (KitObject* up = k; up && up != window; up = up->parent) {
        if (!S_ChildWindow(up, window)) continue;
        for (const Placed& p : layout.objects)
            if (p.object == up) return &p;
    }
    return nullptr;
}

Hit S_InWidget(const Placed& p, int x, int y) {
    Hit hit;
    hit.kind = Hit::Object;
    hit.object = p.object;
    hit.box = p.box;
    void* o = p.object->self;
    if (IsA(o, LBOX_Class())) {
        if (x >= p.box.x + p.box.w - kScrollBarWidth && LBOX_GetNRows(o) > ListRowsShown(p.object, p.box)) {
            hit.kind = Hit::ListScroll;
            hit.index = y < p.box.y + p.box.h / 2 ? -1 : 1;
        } else if (CellAt(p.object, p.box, x, y, &hit.row, &hit.col)) {
            hit.kind = Hit::Cell;
        }
    } else if (IsA(o, TVIEW_Class())) {
        hit.part = TVIEW_HIT_NONE;
        hit.node = NodeAt(p.object, p.box, x, y, &hit.part);
        if (hit.part == TVIEW_HIT_HEADING) hit.col = HeadingColumnAt(p.object, p.box, x);
        if (hit.part == TVIEW_HIT_DIVIDER) hit.col = DividerColumnAt(p.object, p.box, x);
        hit.kind = hit.node ? Hit::Node : Hit::TreeArea;
    } else if (IsA(o, NBOOK_Class())) {
        hit.index = TabAt(p.object, p.box, x, y);
        if (hit.index >= 0) hit.kind = Hit::Tab;
    } else if (IsA(o, TBAR_Class())) {
        hit.kind = Hit::None;
        std::vector<Box> buttons = ToolButtons(o, p.box);
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].w > 0 && buttons[i].Contains(x, y)) {
                hit.kind = Hit::ToolButton;
                hit.index = static_cast<int>(i);
            }
    }
    return hit;
}

}  // namespace

void* PanelListBar(KitObject* k) {
    if (!k || !IsA(k->self, PLIST_Class())) return nullptr;
    void* bar = SPNL_GetVScroll(k->self);
    return bar && !VOBJ_IsHidden(bar) ? bar : nullptr;
}

Box PanelListBarBox(const Box& list) { return Box{list.x + list.w - kScrollBarWidth, list.y + 1, kScrollBarWidth - 1, list.h - 2}; }

namespace {

// The scroll bar of a panel list the object lies in (or is), drawn over the list's rows, when it
// holds the point.
bool S_OnPanelListBar(KitObject* k, const WindowLayout& layout, int x, int y, Hit* hit) {
    for (KitObject* up = k; up; up = up->parent) {
        if (!PanelListBar(up)) continue;
        for (const Placed& p : layout.objects)
            if (p.object == up && PanelListBarBox(p.box).Contains(x, y)) {
                hit->kind = Hit::ListScroll;
                hit->object = up;
                hit->box = p.box;
                hit->index = y < p.box.y + p.box.h / 2 ? -1 : 1;
                void* bar = PanelListBar(up);
                Box track = PanelListBarBox(p.box);
                Thumb t = ThumbOf(track.h, SBAR_GetValue(bar), SBAR_GetPage(bar), SBAR_GetMax(bar));
                if (y >= track.y + t.at && y < track.y + t.at + t.length) hit->index = 0;   // its thumb
                return true;
            }
    }
    return false;
}

}  // namespace

Hit HitAt(KitObject* window, const WindowLayout& layout, int x, int y) {
    Hit hit;
    for (const MenuTitle& title : layout.menuTitles)
        if (title.box.Contains(x, y)) {
            hit.kind = Hit::MenuTitle;
            hit.object = window;
            hit.box = title.box;
            hit.index = title.position;
            return hit;
        }
    if (layout.toolBar.Contains(x, y)) {
        for (size_t i = 0; i < layout.toolButtons.size(); ++i)
            if (layout.toolButtons[i].w > 0 && layout.toolButtons[i].Contains(x, y)) {
                hit.kind = Hit::ToolButton;
                hit.object = kitcore::K(kitcore::ToolBarOf(window));
                hit.box = layout.toolBar;
                hit.index = static_cast<int>(i);
            }
        return hit;
    }
    std::map<KitObject*, Box> frames;
    for (const Placed& p : layout.objects)
        if (S_ChildWindow(p.object, window)) frames[p.object] = p.box;
    // What a scroll panel holds lies only in the part of it that shows its contents; its bars
    // lie over what is beside that part.
    for (const WindowLayout::Scroller& sc : layout.scrollers) frames[sc.object] = sc.view;
    for (auto it = layout.scrollers.rbegin(); it != layout.scrollers.rend(); ++it) {
        Hit bar;
        if (S_InsideFrames(it->object, window, frames, x, y) && S_OnPanelBar(*it, x, y, &bar)) return bar;
    }
    // Later entries lie on top of earlier ones (children after their parents, the active child
    // window last); what a child window's frame cuts off is not there.
    const Placed* top = nullptr;
    for (auto it = layout.objects.rbegin(); it != layout.objects.rend() && !top; ++it)
        if (it->box.Contains(x, y) && S_InsideFrames(it->object, window, frames, x, y)) top = &*it;
    if (!top) return hit;
    // A child window's caption, close box and sizing corner lie over what it holds.
    if (const Placed* frame = S_OwnFrame(top->object, window, layout)) {
        Hit::Kind part = S_FramePart(frame->object, frame->box, x, y);
        if (part != Hit::None) {
            hit.kind = part;
            hit.object = frame->object;
            hit.box = frame->box;
            return hit;
        }
    }
    if (S_OnPanelListBar(top->object, layout, x, y, &hit)) return hit;
    return S_InWidget(*top, x, y);
}

bool DrawnPoint(KitObject* window, const WindowLayout& layout, const Hit& hit, int* x, int* y) {
    if (hit.kind == Hit::ToolButton && hit.object && kitcore::ToolBarOf(window) == hit.object->self) {
        if (hit.index < 0 || hit.index >= static_cast<int>(layout.toolButtons.size())) return false;
        const Box& b = layout.toolButtons[static_cast<size_t>(hit.index)];
        *x = b.x + b.w / 2;
        *y = b.y + b.h / 2;
        return b.w > 0;
    }
    const Placed* placed = nullptr;
    for (const Placed& p : layout.objects)
        if (p.object == hit.object) placed = &p;
    if (!placed) return false;
    const Box& box = placed->box;
    *x = box.x + box.w / 2;
    *y = box.y + box.h / 2;
    switch (hit.kind) {
    case Hit::Cell: {
        Box cell;
        if (!CellBox(hit.object, box, hit.row, hit.col, &cell)) return false;
        *x = cell.x + cell.w / 2;
        *y = cell.y + cell.h / 2;
        return true;
    }
    case Hit::ToolButton: {
        std::vector<Box> buttons = ToolButtons(hit.object->self, box);
        if (hit.index < 0 || hit.index >= static_cast<int>(buttons.size()) || buttons[static_cast<size_t>(hit.index)].w <= 0)
            return false;
        const Box& b = buttons[static_cast<size_t>(hit.index)];
        *x = b.x + b.w / 2;
        *y = b.y + b.h / 2;
        return true;
    }
    case Hit::Tab:
        for (int px = box.x; px < box.x + box.w; px += 4)
            if (TabAt(hit.object, box, px, box.y + kTabHeight / 2) == hit.index) {
                int end = px;
                while (end + 1 < box.x + box.w && TabAt(hit.object, box, end + 1, box.y + kTabHeight / 2) == hit.index) ++end;
                *x = (px + end) / 2;
                *y = box.y + kTabHeight / 2;
                return true;
            }
        return false;
    case Hit::Node:
        // The node's row, at the first point of it that is the part asked for.
        for (int py = box.y + kRowHeight / 2; py < box.y + box.h; py += kRowHeight)
            for (int px = box.x + 2; px < box.x + box.w; px += 2) {
                int part = TVIEW_HIT_NONE;
                TVIEW_Node* node = NodeAt(hit.object, box, px, py, &part);
                if (!node) break;
                if (node != hit.node) break;
                if (part == hit.part || (hit.part == TVIEW_HIT_LABEL && part == TVIEW_HIT_LABEL)) {
                    *x = px + (part == TVIEW_HIT_LABEL ? 6 : 2);
                    *y = py;
                    return true;
                }
            }
        return false;
    default: return true;
    }
}

}  // namespace kitdraw
