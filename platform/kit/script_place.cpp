// The script's "place" command: a person moves or sizes a window. A child window (a document of a
// window panel) is moved by its caption or sized by its corner, and comes to the front (active); a
// top-level window is sized by its frame; a minimised child window (an icon) opens at its place. A window whose size changed gets the size event (111).
#include "platform/kit/follow_size.h"
#include "platform/kit/internal.h"
#include "platform/kit/scriptcmd.h"

namespace {

// "place W[.C] x y width height": for a child window, x and y from the top left of the area it
// lies in; for a top-level window, on the screen.
bool C_Place(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, WIN_Class())) return c.Fail(c.words[1] + " is not a window");
    for (size_t i = 2; i < 6; ++i)
        if (!c.IsNumber(i)) return c.Fail("place needs x, y, width and height: " + c.line);
    if (c.Int(4) < 1 || c.Int(5) < 1) return c.Fail("place needs a width and a height above 0: " + c.line);
    if (k->showState == WIN_SHOW_MINIMIZED) WIN_Restore(k->self);   // an icon given a place opens there
    if (k->showState == WIN_SHOW_MAXIMIZED) k->showState = WIN_SHOW_NORMAL;
    int width = k->rect.right - k->rect.left, height = k->rect.bottom - k->rect.top;
    bool sized = width != c.Int(4) || height != c.Int(5);
    if (sized && width > 0 && height > 0) kitcore::NoteSizeBefore(k, width, height);
    VOBJ_SetBounds(k->self, c.Int(2), c.Int(3), c.Int(4), c.Int(5));
    if (k->parent) WIN_Activate(k->self);
    if (sized && kitcore::IsLive(k->self)) RES_Notify(k->self, KEV_RESIZE);
    return true;
}

const kitcore::ScriptCommandRegistrar kPlace("place", &C_Place, "place W[.C] x y width height");

}  // namespace
