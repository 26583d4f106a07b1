// The interaction script's "mouse" command, for the kit's own unit tests: a left press at a point
// of an object, delivered to the object itself without the hit test (a person's click at a point
// is "hit"). Moves queued before it with "track" and "release" are what the object follows while
// the button is held (a lasso, a drag of a splitter).
#include <string>

#include "platform/kit/internal.h"
#include "platform/kit/kitext.h"
#include "platform/kit/scriptcmd.h"

namespace {

// "mouse W.X x y [mods]": x and y in the object's coordinates; mods as the kit's modifier bits
// (8 Shift, 16 Ctrl). The press (104) and then the release (105) reach the object.
bool C_Mouse(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!c.IsNumber(2) || !c.IsNumber(3)) return c.Fail("mouse needs x and y: " + c.line);
    if (c.Need(5) && !c.IsNumber(4)) return c.Fail("mouse modifiers must be a number: " + c.line);
    if (k->hidden) return c.Fail(c.words[1] + " is hidden");
    void* o = k->self;
    unsigned mods = c.Need(5) ? static_cast<unsigned>(c.Int(4)) : 0;
    EVT_SetMousePos(o, c.Int(2), c.Int(3));
    EVT_SetCurrent(0, 0, mods, 1, 0);
    RES_Notify(o, KEV_MOUSE_DOWN);
    if (k->destroyed) return true;
    EVT_SetCurrent(0, 0, mods, 1, 0);
    RES_Notify(o, KEV_MOUSE_UP);
    return true;
}

const kitcore::ScriptCommandRegistrar kMouse("mouse", &C_Mouse, "mouse W.X x y [mods]", kitcore::VerbUse::KitTests);

}  // namespace
