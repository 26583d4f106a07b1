// The layout check: what a person would find wrong in a drawn window (a widget outside its
// parent, an input widget on top of a sibling, a text cut by its box, a field nobody can tell the
// meaning of), found on the window's layout as the renderer places it.
#pragma once

#include "platform/kit/render.h"

#include <string>
#include <vector>

namespace kitdraw {

struct LayoutFinding {
    KitObject* window;    // the widget's own window: a child window shown inside another is its own
    std::string widget;   // dotted path below that window; an unnamed object shows its class
    std::string kind;     // "outside", "overlaps", "cut", "unlabelled"
    std::string detail;   // what and by how much
};

std::vector<LayoutFinding> CheckLayout(KitObject* window, const WindowLayout& layout);

// The window as layout lines name it: "<module>.<name>" (just the name without a module); a
// name holding a blank is quoted, in the window and the widget alike.
std::string LayoutWindowName(const KitObject* window);

// "layout <window> <widget>: <kind> <detail>"
std::string LayoutLine(const LayoutFinding& finding);

}  // namespace kitdraw

namespace kitcore {

// Journals the window's findings, each (window, widget, kind) once per process: pictures call it
// for every window they draw.
void JournalLayoutOnce(KitObject* window);

}  // namespace kitcore
