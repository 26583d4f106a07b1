// Drag sources: a drag a program starts with a type, a source and a data word, dropped on a
// target that may refuse it while handling 133 (drag over) and otherwise gets 134 (drop); the
// script's "drop".
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/kit/scriptcmd.h"

#include <memory>

using kitcore::K;

namespace {

struct S_Drag {
    DND_Drag record{};
    std::string type;
};

std::unique_ptr<S_Drag> g_drag;

std::string S_Name(const void* object) {
    const char* name = object && kitcore::IsLive(object) ? RES_GetName(object) : "";
    return *name ? name : "?";
}

}  // namespace

DND_Drag* DND_BeginDrag(void* source, const char* type, void* data) {
    g_drag = std::make_unique<S_Drag>();
    g_drag->type = type ? type : "";
    g_drag->record = {g_drag->type.c_str(), source, data};
    kit::JournalLine("drag " + S_Name(source) + " " + kitcore::Quote(g_drag->type));
    return &g_drag->record;
}

DND_Drag* DND_GetDrag() { return g_drag ? &g_drag->record : nullptr; }

int DND_DropOn(void* target, int row, int col) {
    if (!g_drag || !kitcore::IsLive(target)) return 0;
    kitcore::Pin pin;
    // The drag stays readable (DND_GetDrag) while the target handles 133 and 134, then ends.
    struct End {
        ~End() { g_drag.reset(); }
    } end;
    std::string what = "drop " + S_Name(g_drag->record.source) + " on " + S_Name(target);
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

// "drop W.T [row col]": the drag the program started is dropped on T.
bool C_Drop(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!DND_GetDrag()) return c.Fail("no drag under way for: " + c.line);
    DND_DropOn(k->self, c.Int(2), c.Int(3));
    return true;
}

const kitcore::ScriptCommandRegistrar kDrop("drop", &C_Drop, "drop W.T [row col]");

}  // namespace

namespace kitcore {

void ResetDrag() { g_drag.reset(); }

}  // namespace kitcore
