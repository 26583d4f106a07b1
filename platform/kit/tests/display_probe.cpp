// A small program for the display tests: one window holding a button. Each size event (111) the
// window gets is journaled with the size the window then has ("note sized W H"); the button
// moves the window by the program's own call (WIN_SetOrigin to 200,150), as programs place their
// windows.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <string>

namespace {

int ProbeNfy(void* window, int event) {
    if (event == KEV_RESIZE) {
        VOBJ_Rect r{};
        VOBJ_GetRect(window, &r);
        kit::JournalLine("note sized " + std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
    }
    return WIN_DefNfy(window, event);
}

int MoveNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        WIN_SetOrigin(VOBJ_GetWindow(button), 200, 150);
        kit::JournalLine("note moved");
        return 1;
    }
    return BUT_DefNfy(button, event);
}

}  // namespace

int main() {
    void* window = CLASS_NewObject(WIN_Class());
    RES_SetName(window, "Probe");
    WIN_SetTitle(window, "Display probe");
    VOBJ_SetBounds(window, 0, 0, 320, 200);
    RES_SetNfy(window, ProbeNfy);
    void* button = CLASS_NewObject(BUT_ClassB());
    RES_SetName(button, "Move");
    BUT_SetText(button, "Move");
    VOBJ_Rect r{20, 20, 120, 44};
    VOBJ_SetRect(button, &r);
    RES_SetNfy(button, MoveNfy);
    RES_AddChild(window, button);
    WIN_Init(window);
    WIN_Show(window);
    EVT_MainLoop();
    return 0;
}
