// The click map: for a window as drawn, a person's click at the centre of every widget a click
// acts on (buttons, fields, choice boxes, lists, trees), of every enabled tool button and of every
// notebook tab is resolved by the hit test a person's mouse is delivered through, and must name
// that widget (the tool button, the tab) with the event the script's verb for it gives. Nothing
// is delivered: the probe resolves the target and stops there, so a program's actions never run.
// Pictures journal each miss once per process.
#include "platform/kit/layout_check.h"
#include "platform/kit/kittest.h"
#include "platform/kit/later.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"

#include <set>

using kitcore::IsA;
using kitdraw::Hit;

namespace kitcore {

namespace {

// The child window (a document of a window panel) the object lies in, null for none.
KitObject* S_FrameWindow(KitObject* k, KitObject* window) {
    for (KitObject* up = k; up && up != window; up = up->parent)
        if (IsA(up->self, WIN_Class())) return up;
    return nullptr;
}

bool S_Within(KitObject* k, KitObject* ancestor) {
    for (KitObject* up = k; up; up = up->parent)
        if (up == ancestor) return true;
    return false;
}

bool S_Clickable(KitObject* k) {
    void* o = k->self;
    return IsA(o, BUT_ClassB()) || IsA(o, PBUT_Class()) || IsA(o, IBUT_Class()) || IsA(o, BUT_ClassD()) ||
           IsA(o, CBUT_Class()) || IsA(o, RBUT_Class()) || IsA(o, TED_Class()) || IsA(o, CBOX_Class()) ||
           IsA(o, LBOX_Class()) || IsA(o, TVIEW_Class());
}

// What a click should reach in the object: its tool buttons, its tabs, or itself.
std::vector<Hit> S_Targets(KitObject* k, const kitdraw::Box& box) {
    std::vector<Hit> targets;
    void* o = k->self;
    Hit hit;
    hit.object = k;
    hit.box = box;
    if (IsA(o, TBAR_Class())) {
        hit.kind = Hit::ToolButton;
        for (int i = 0; i < TBAR_GetNButtons(o); ++i)
            if (ToolButtonEnabled(o, i)) {
                hit.index = i;
                targets.push_back(hit);
            }
    } else if (IsA(o, NBOOK_Class())) {
        hit.kind = Hit::Tab;
        for (int i = 0; i < NBOOK_GetPageCount(o); ++i) {
            hit.index = i;
            targets.push_back(hit);
        }
    } else if (S_Clickable(k)) {
        hit.kind = Hit::Object;
        targets.push_back(hit);
    }
    return targets;
}

bool S_Reaches(const Hit& want, const Hit& got) {
    if (got.object != want.object) return false;
    if (want.kind == Hit::ToolButton || want.kind == Hit::Tab) return got.kind == want.kind && got.index == want.index;
    return got.kind == Hit::Object || got.kind == Hit::Cell || got.kind == Hit::Node || got.kind == Hit::TreeArea;
}

}  // namespace

void JournalClickMapOnce(KitObject* window) {
    static std::set<std::string> journaled;
    if (!window || !IsLive(window->self)) return;
    Pin pin;
    kitdraw::WindowLayout layout = kitdraw::Layout(window);
    std::vector<Hit> targets;
    if (void* toolBar = ToolBarOf(window); toolBar && layout.toolBar.w > 0)
        for (Hit& hit : S_Targets(K(toolBar), layout.toolBar)) targets.push_back(hit);
    for (const kitdraw::Placed& p : layout.objects) {
        if (p.object == window || IsA(p.object->self, WIN_Class()) || !ReachesInput(p.object)) continue;
        for (Hit& hit : S_Targets(p.object, p.box)) targets.push_back(hit);
    }
    std::string windowName = kitdraw::LayoutWindowName(window);
    for (const Hit& want : targets) {
        int x = 0, y = 0;
        if (!kitdraw::DrawnPoint(window, layout, want, &x, &y)) continue;
        // Only what a person sees: not what a child window's frame cuts off, nor what another
        // child window lies over.
        KitObject* frame = S_FrameWindow(want.object, window);
        if (frame) {
            bool inside = false;
            for (const kitdraw::Placed& p : layout.objects)
                if (p.object == frame) inside = p.box.Contains(x, y);
            if (!inside) continue;
        }
        // Nor what a scroll panel holds out of its view (scrolled to, it is drawn and checked then).
        bool hidden = false;
        for (const kitdraw::WindowLayout::Scroller& sc : layout.scrollers)
            if (S_Within(want.object, sc.object) && want.object != sc.object && !sc.view.Contains(x, y)) hidden = true;
        if (hidden) continue;
        Hit got = kitdraw::HitAt(window, layout, x, y);
        KitObject* over = got.object ? S_FrameWindow(got.object, window) : nullptr;
        if (over && over != frame && !S_Within(want.object, over)) continue;
        if (S_Reaches(want, got)) continue;
        std::string verb = VerbOf(window, want, 1, 1);
        std::string landed = VerbOf(window, got, 1, 1);
        if (verb.empty()) verb = "(unnamed)";
        if (!journaled.insert(windowName + " " + verb).second) continue;
        kit::JournalLine("clickmap " + windowName + " " + verb + ": lands on " + (landed.empty() ? "nothing" : landed) + " at " +
                         std::to_string(x) + "," + std::to_string(y));
    }
}

}  // namespace kitcore
