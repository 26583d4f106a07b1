// Which windows take the mouse capture for themselves: a top-level window does; a window that
// lives inside another window's panel is clipped to it and leaves the capture to its top-level
// window. A program that swaps the procedures of every open window keeps the two kinds apart.
#include "platform/kit/internal.h"

using kitcore::K;

int WIN_IsCaptureTarget(const void* window) {
    KitObject* k = K(window);
    if (!k || k->destroyed || !CLASS_IsSubclass(k->cls, WIN_Class())) return 0;
    return k->topLevel ? 1 : 0;
}
