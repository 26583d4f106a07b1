// The script's "place" command: a person moves or sizes a child window (a document of a window
// panel) by its caption or its corner; it takes the new place and comes to the front (active).
#include "platform/kit/internal.h"
#include "platform/kit/scriptcmd.h"

namespace {

// "place W.C x y width height": x and y from the top left of the area the window lies in.
bool C_Place(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, WIN_Class()) || !k->parent) return c.Fail(c.words[1] + " is not a child window");
    for (size_t i = 2; i < 6; ++i)
        if (!c.IsNumber(i)) return c.Fail("place needs x, y, width and height: " + c.line);
    if (c.Int(4) < 1 || c.Int(5) < 1) return c.Fail("place needs a width and a height above 0: " + c.line);
    if (k->showState == WIN_SHOW_MAXIMIZED) k->showState = WIN_SHOW_NORMAL;
    VOBJ_SetBounds(k->self, c.Int(2), c.Int(3), c.Int(4), c.Int(5));
    WIN_Activate(k->self);
    return true;
}

const kitcore::ScriptCommandRegistrar kPlace("place", &C_Place, "place W.C x y width height");

}  // namespace
