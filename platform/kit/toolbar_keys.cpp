// A toolbar worked from the keys. A toolbar inside a window whose resource marks it `tabstop = 1`
// (one whose commands no menu item or key repeats) is a tab stop while it has a button a person
// can press: Left and Right (Up, Down, Home, End) move its key cursor between those buttons, drawn
// with a focus ring, and Space or Enter press the button there as a click does. Escape nobody
// consumed in such a window presses its toolbar's Close (or Cancel) button, as the window's own
// Close button would be pressed.
#include "platform/kit/later.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

using kitcore::IsA;
using kitcore::K;

namespace {

// The key cursor of each toolbar that has had one, by handle.
std::unordered_map<RES_ObjHandle, int> g_toolbarKeyAt;

bool S_MarkedTabStop(const KitObject* k) {
    auto found = k->attrs.find("tabstop");
    return found != k->attrs.end() && std::atoi(found->second.c_str()) != 0;
}

// The next button a person can press from `from` by `step` (round the ends), or -1.
int S_NextPressable(void* toolbar, int from, int step) {
    int count = TBAR_GetNButtons(toolbar);
    for (int n = 1; n <= count; ++n) {
        int i = ((from + step * n) % count + count) % count;
        if (kitcore::ToolButtonEnabled(toolbar, i)) return i;
    }
    return -1;
}

std::string S_ToolLabel(void* toolbar, int index) {
    int cursor = TBAR_GetCurIndex(toolbar);
    TBAR_ButInfo info{};
    std::string label;
    if (TBAR_GoTo(toolbar, index) && TBAR_GetButInfo(toolbar, &info))
        label = info.label && *info.label ? info.label : (info.textA ? info.textA : "");
    TBAR_GoTo(toolbar, cursor);
    std::string plain;
    for (char c : label)
        if (c != '&') plain += c;
    return plain;
}

}  // namespace

namespace kitcore {

void ClickToolButton(KitObject* toolbar, int index) {
    KitObject* window = toolbar;
    while (window->parent) window = window->parent;
    kitdraw::Hit hit;
    hit.kind = kitdraw::Hit::ToolButton;
    hit.object = toolbar;
    hit.index = index;
    DeliverPress(window, hit, 1, 0, 1, 0, 0, true);
    DeliverRelease(0, 0, 0);
}

bool ToolbarTakesTab(const KitObject* k) {
    if (!IsA(k->self, TBAR_Class()) || !S_MarkedTabStop(k)) return false;
    return S_NextPressable(k->self, -1, 1) >= 0;
}

int ToolbarKeyIndex(void* toolbar) {
    auto found = g_toolbarKeyAt.find(RES_GetObjHandle(toolbar));
    int at = found == g_toolbarKeyAt.end() ? -1 : found->second;
    if (at >= 0 && ToolButtonEnabled(toolbar, at)) return at;
    return S_NextPressable(toolbar, -1, 1);
}

bool ToolbarKey(void* toolbar, int code, const std::string& character, unsigned mods) {
    KitObject* k = K(toolbar);
    if (!k || !ToolbarTakesTab(k) || (mods & (EVT_MOD_CTRL | EVT_MOD_ALT))) return false;
    int at = ToolbarKeyIndex(toolbar);
    int count = TBAR_GetNButtons(toolbar);
    int next = -2;
    switch (code) {
        case KEY_CODE_LEFT:
        case KEY_CODE_UP: next = S_NextPressable(toolbar, at, -1); break;
        case KEY_CODE_RIGHT:
        case KEY_CODE_DOWN: next = S_NextPressable(toolbar, at, 1); break;
        case KEY_CODE_HOME: next = S_NextPressable(toolbar, -1, 1); break;
        case KEY_CODE_END: next = S_NextPressable(toolbar, count, -1); break;
        default: break;
    }
    if (next != -2) {
        if (next >= 0) g_toolbarKeyAt[RES_GetObjHandle(toolbar)] = next;
        return true;
    }
    bool space = code == KEY_CODE_CHAR && character == " ";
    if ((space || IsEnterKey(code)) && at >= 0) {
        kitcore::ClickToolButton(k, at);
        return true;
    }
    return false;
}

bool PressToolbarCancel(KitObject* window, bool press, int depth) {
    if (!window || depth > 16) return false;
    for (KitObject* child : window->children) {
        if (child->destroyed || child->hidden || IsA(child->self, WIN_Class())) continue;
        if (ToolbarTakesTab(child) && ReachesInput(child))
            for (int i = 0; i < TBAR_GetNButtons(child->self); ++i) {
                std::string label = S_ToolLabel(child->self, i);
                if (!ToolButtonEnabled(child->self, i) || (!EqualNoCase(label, "Close") && !EqualNoCase(label, "Cancel"))) continue;
                if (press) kitcore::ClickToolButton(child, i);
                return true;
            }
        if (PressToolbarCancel(child, press, depth + 1)) return true;
    }
    return false;
}

void ForgetToolbarKeys(void* toolbar) { g_toolbarKeyAt.erase(RES_GetObjHandle(toolbar)); }

}  // namespace kitcore
