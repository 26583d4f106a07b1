// Drag sources: a drag with a type, a source and a data word, dropped on a target that accepts
// it while handling 133 (drag over) and then gets 134 (drop); the script's "drag" and "drop".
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

}  // namespace

DND_Drag* DND_BeginDrag(void* source, const char* type, void* data) {
    g_drag = std::make_unique<S_Drag>();
    g_drag->type = type ? type : "";
    g_drag->record = {g_drag->type.c_str(), source, data, nullptr, 0, 0};
    kit::JournalLine("drag " + std::string(source ? RES_GetName(source) : "?") + " " + kitcore::Quote(g_drag->type));
    return &g_drag->record;
}

DND_Drag* DND_GetDrag() { return g_drag ? &g_drag->record : nullptr; }

int DND_IsAccepted(const void* target) {
    const char* accepted = target ? RES_GetAttr(target, "dropAccepted") : "";
    return accepted && accepted[0] == '1' ? 1 : 0;
}

int DND_DropOn(void* target, int x, int y) {
    if (!g_drag || !K(target)) return 0;
    kitcore::Pin pin;
    std::unique_ptr<S_Drag> drag = std::move(g_drag);   // the drag ends whatever happens
    drag->record.target = target;
    drag->record.x = x;
    drag->record.y = y;
    std::string name = RES_GetName(target);
    int dropped = 0;
    if (DND_IsDropEnabled(target)) {
        DND_Accept(target, 0);
        EVT_SetMousePos(target, x, y);
        RES_NotifyData(target, KEV_DRAG_OVER, &drag->record);
        if (kitcore::IsLive(target) && DND_IsAccepted(target)) {
            RES_NotifyData(target, KEV_DROP, &drag->record);
            dropped = 1;
        }
    }
    kit::JournalLine("drop " + (name.empty() ? std::string("?") : name) + " " + (dropped ? "accepted" : "refused"));
    return dropped;
}

void DND_CancelDrag() { g_drag.reset(); }

namespace {

// "drag W.S type": a drag of that type starts from S (data: none).
bool C_Drag(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    DND_BeginDrag(k->self, c.Need(3) ? c.words[2].c_str() : "", nullptr);
    return true;
}

// "drop W.T [x y]": the drag under way is dropped on T.
bool C_Drop(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!DND_GetDrag()) return c.Fail("no drag under way for: " + c.line);
    DND_DropOn(k->self, c.Int(2), c.Int(3));
    return true;
}

const kitcore::ScriptCommandRegistrar kDrag("drag", &C_Drag, "drag W.S type");
const kitcore::ScriptCommandRegistrar kDrop("drop", &C_Drop, "drop W.T [x y]");

}  // namespace

namespace kitcore {

void ResetDrag() { g_drag.reset(); }

}  // namespace kitcore
