// The mouse: the position of the current event and the object under it, tracking a held button
// through scripted moves, the part of a window at a point, and window print areas and mapping.
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/kit/person.h"
#include "platform/kit/scriptcmd.h"
#include "platform/kit/tview_input.h"

#include <deque>

using kitcore::K;

namespace {

struct S_MouseMove {
    int x, y;
    bool held;
};

RES_ObjHandle g_over = 0;      // the object the current event's position is over (0: none)
VOBJ_Point g_pos{0, 0};        // in that object's coordinates
std::deque<S_MouseMove> g_moves;    // scripted moves for the next tracking
void* g_tracking = nullptr;
int g_mouseMode = 0;

// The object's origin in its window: the sum of the left/top of it and its parents below the
// top-level window.
VOBJ_Point S_ScreenOrigin(const void* object) {
    VOBJ_Point p{0, 0};
    for (KitObject* k = K(object); k && k->parent; k = k->parent) {
        p.x += k->rect.left;
        p.y += k->rect.top;
    }
    return p;
}

bool S_InRect(const VOBJ_Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The deepest shown child of k that holds (x, y) given in k's coordinates.
KitObject* S_PartAt(KitObject* k, int x, int y) {
    for (auto it = k->children.rbegin(); it != k->children.rend(); ++it) {
        KitObject* child = *it;
        if (child->destroyed || child->hidden || !S_InRect(child->rect, x, y)) continue;
        KitObject* inner = S_PartAt(child, x - child->rect.left, y - child->rect.top);
        return inner ? inner : child;
    }
    return nullptr;
}

}  // namespace

void EVT_SetMousePos(void* object, int x, int y) {
    g_over = RES_GetObjHandle(object);
    g_pos = {x, y};
    // A tree knows the node and part under the pointer before its procedure hears the event.
    if (object && kitcore::IsLive(object) && CLASS_IsSubclass(K(object)->cls, TVIEW_Class())) kitcore::TviewHitAtMouse(object);
}

void EVT_BeginTrack(void* object) { g_tracking = object; }

int EVT_TrackMouse(VOBJ_Point* point) {
    // Without scripted moves, a person's press takes the pointer's moves from the display.
    if (g_moves.empty()) return kitcore::PersonTrack(point) ? 1 : 0;
    S_MouseMove move = g_moves.front();
    g_moves.pop_front();
    g_pos = {move.x, move.y};
    if (point) *point = g_pos;
    return move.held ? 1 : 0;
}

void EVT_EndTrack() {
    g_tracking = nullptr;
    g_mouseMode = 0;
}

void EVT_SetMouseMode(int mode) { g_mouseMode = mode; }

int EVT_GetMouseMode() { return g_mouseMode; }

void EVT_QueueTrack(int x, int y, int held) { g_moves.push_back({x, y, held != 0}); }

void* MOUSE_GetObject() { return RES_FromObjHandle(g_over); }

// The position in the object's coordinates.
void VOBJ_GetMousePos(const void* object, VOBJ_Point* point) {
    if (!point) return;
    void* over = RES_FromObjHandle(g_over);
    VOBJ_Point from = over ? S_ScreenOrigin(over) : VOBJ_Point{0, 0};
    VOBJ_Point to = S_ScreenOrigin(object);
    *point = {g_pos.x + from.x - to.x, g_pos.y + from.y - to.y};
}

void VOBJ_GetEventPos(const void* object, VOBJ_Point* point) { VOBJ_GetMousePos(object, point); }

void* WIN_GetPartAt(void* window, const VOBJ_Point* point) {
    KitObject* k = K(window);
    if (!k || !point) return nullptr;
    KitObject* part = S_PartAt(k, point->x, point->y);
    return part ? part->self : nullptr;
}

void WIN_GetPrintArea(void* window, VOBJ_Rect* area) {
    if (!area) return;
    VOBJ_Rect r{0, 0, 0, 0};
    if (K(window)) VOBJ_GetRect(window, &r);
    *area = {0, 0, r.right - r.left, r.bottom - r.top};
}

void WIN_MapRect(void* from, void* to, VOBJ_Rect* rect) {
    if (!rect) return;
    VOBJ_Point a = from ? S_ScreenOrigin(from) : VOBJ_Point{0, 0};
    VOBJ_Point b = to ? S_ScreenOrigin(to) : VOBJ_Point{0, 0};
    int dx = a.x - b.x, dy = a.y - b.y;
    *rect = {rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
}

namespace kitcore {

void ResetTracking() {
    g_over = 0;
    g_pos = {0, 0};
    g_moves.clear();
    g_tracking = nullptr;
    g_mouseMode = 0;
}

}  // namespace kitcore

namespace {

// "track x y" queues a move with the button held; "release x y" queues the release.
bool C_Track(const kitcore::ScriptCall& c) {
    if (!c.Need(3) || !c.IsNumber(1) || !c.IsNumber(2)) return c.Fail("track needs x and y: " + c.line);
    EVT_QueueTrack(c.Int(1), c.Int(2), 1);
    return true;
}

bool C_Release(const kitcore::ScriptCall& c) {
    if (!c.Need(3) || !c.IsNumber(1) || !c.IsNumber(2)) return c.Fail("release needs x and y: " + c.line);
    EVT_QueueTrack(c.Int(1), c.Int(2), 0);
    return true;
}

const kitcore::ScriptCommandRegistrar kTrack("track", &C_Track, "track x y", kitcore::VerbUse::KitTests);
const kitcore::ScriptCommandRegistrar kRelease("release", &C_Release, "release x y", kitcore::VerbUse::KitTests);

}  // namespace
