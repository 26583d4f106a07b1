// Drag sources: a drag a program starts with a type, a source and a data word, dropped on a
// target that may refuse it while handling 133 (drag over) and otherwise gets 134 (drop); a
// person's release drops it on what is drawn under the pointer, in the pressed window or another
// one, and a release over nothing cancels it; the script's "drop".
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"
#include "platform/kit/scriptcmd.h"

#include <memory>
#include <utility>

using kitcore::K;

namespace {

struct S_Drag {
    DND_Drag record{};
    std::string type;
    RES_ObjHandle source = 0;   // the source across the drag's events: null in the record once gone
};

std::unique_ptr<S_Drag> g_drag;

std::string S_DragName(const void* object) {
    const char* name = object && kitcore::IsLive(object) ? RES_GetName(object) : "";
    return *name ? name : "?";
}

// The drag's source as it is now: a source destroyed since the drag began is no longer named,
// even when a new object took its address.
void* S_Source() {
    if (!g_drag) return nullptr;
    if (g_drag->record.source) g_drag->record.source = RES_FromObjHandle(g_drag->source);
    return g_drag->record.source;
}

}  // namespace

DND_Drag* DND_BeginDrag(void* source, const char* type, void* data) {
    g_drag = std::make_unique<S_Drag>();
    g_drag->type = type ? type : "";
    g_drag->record = {g_drag->type.c_str(), source, data};
    g_drag->source = RES_GetObjHandle(source);
    kit::JournalLine("drag " + S_DragName(source) + " " + kitcore::Quote(g_drag->type));
    return &g_drag->record;
}

DND_Drag* DND_GetDrag() {
    S_Source();
    return g_drag ? &g_drag->record : nullptr;
}

int DND_DropOn(void* target, int row, int col) {
    if (!g_drag || !kitcore::IsLive(target)) return 0;
    kitcore::Pin pin;
    // The drag stays readable (DND_GetDrag) while the target handles 133 and 134, then ends.
    struct End {
        ~End() { g_drag.reset(); }
    } end;
    std::string what = "drop " + S_DragName(S_Source()) + " on " + S_DragName(target);
    if (!DND_IsDropEnabled(target)) {
        kit::JournalLine(what + " refused (not a drop target)");
        return 0;
    }
    DND_Drop drop{g_drag->record.source, 0, 0, target, row, col};
    if (kitcore::IsA(target, LBOX_Class())) kitcore::SetLboxEventCell(target, row, col);
    DND_Accept(target, 1);
    RES_NotifyData(target, KEV_DRAG_OVER, &drop);
    if (!kitcore::IsLive(target) || !DND_IsAccepted(target)) {
        kit::JournalLine(what + " refused");
        return 0;
    }
    RES_NotifyData(target, KEV_DROP, &drop);
    kit::JournalLine(what);
    return 1;
}

void DND_CancelDrag() { g_drag.reset(); }

namespace {

// "drop W.T [row col]": the drag the program started is dropped on T, for the kit's own tests (a
// person lets go of a drag where the pointer is: `sweep`).
bool C_Drop(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!DND_GetDrag()) return c.Fail("no drag under way for: " + c.line);
    DND_DropOn(k->self, c.Int(2), c.Int(3));
    return true;
}

const kitcore::ScriptCommandRegistrar kDrop("drop", &C_Drop, "drop W.T [row col]", kitcore::VerbUse::KitTests);

}  // namespace

namespace {

// Where a person let the button go when that was over another window than the pressed one.
struct S_ReleaseOver {
    kitcore::Kept window;
    int x = 0, y = 0;
};
S_ReleaseOver g_releaseOver;

}  // namespace

namespace kitcore {

void ResetDrag() {
    g_drag.reset();
    g_releaseOver = {};
}

void SetReleaseOver(KitObject* window, int x, int y) { g_releaseOver = {window, x, y}; }

void DropAtRelease(KitObject* pressed, int x, int y) {
    S_ReleaseOver over = std::exchange(g_releaseOver, S_ReleaseOver{});
    if (!g_drag) return;
    KitObject* top = over.window ? over.window.get() : pressed;
    if (over.window) x = over.x, y = over.y;
    kitdraw::Hit hit;
    if (top && IsLive(top->self)) hit = kitdraw::HitAt(top, kitdraw::Layout(top), x, y);
    kitdraw::Box box;
    if (!hit.object || !IsLive(hit.object->self) || !DND_IsDropEnabled(hit.object->self) || !kitdraw::DrawnBox(hit.object, &box)) {
        kit::JournalLine("drop " + S_DragName(S_Source()) + " cancelled");
        g_drag.reset();
        return;
    }
    void* target = hit.object->self;
    // A list takes the drop on its cell there, a toolbar before its button there (column from 1).
    int row = hit.kind == kitdraw::Hit::Cell ? hit.row : 0;
    int col = hit.kind == kitdraw::Hit::Cell ? hit.col : hit.kind == kitdraw::Hit::ToolButton ? hit.index + 1 : 0;
    EVT_SetMousePos(target, x - box.x, y - box.y);
    DND_DropOn(target, row, col);
}

}  // namespace kitcore
