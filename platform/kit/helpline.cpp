// A window's help line, a text edit's caption, the reset of a window's transient input state, and
// the script's "point" command, which moves the pointer onto an object (103 to the object it
// leaves, 102 to the one it enters).
#include <string>

#include "platform/kit/internal.h"
#include "platform/kit/kittest.h"
#include "platform/kit/scriptcmd.h"

namespace {

constexpr int kPointerEnters = 102, kPointerLeaves = 103;

// The object the pointer is over, by handle: it may be destroyed, its address taken again, before
// the pointer leaves it.
RES_ObjHandle g_under = 0;

std::string S_HelpName(void* object) {
    const char* name = RES_GetName(object);
    return name && *name ? name : "?";
}

bool C_Point(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    void* target = k->self;
    void* left = RES_FromObjHandle(g_under);
    g_under = RES_GetObjHandle(target);
    if (left && left != target) RES_Notify(left, kPointerLeaves);
    if (kitcore::IsLive(target)) RES_Notify(target, kPointerEnters);
    return true;
}

const kitcore::ScriptCommandRegistrar kPoint("point", &C_Point, "point W.X");

}  // namespace

void WIN_SetHelpLine(void* window, const char* text) {
    if (!window) return;
    std::string line = text ? text : "";
    RES_SetAttr(window, "helpline", line.c_str());
    kit::JournalLine("help line " + S_HelpName(window) + " " + kitcore::Quote(line));
}

const char* WIN_GetHelpLine(const void* window) {
    const char* line = window ? RES_GetAttr(window, "helpline") : nullptr;
    return line ? line : "";
}

void WIN_ResetState(void* window) {
    if (!window) return;
    void* capture = MSW_GetCapture();
    if (capture && (capture == window || VOBJ_GetWindow(capture) == window)) MSW_SetCapture(nullptr);
    void* under = RES_FromObjHandle(g_under);
    if (!under || VOBJ_GetWindow(under) == window) g_under = 0;
    VOBJ_SetStockPointer(window, 0);
}

void TED_SetCaption(void* ted, const char* caption) {
    if (ted) RES_SetAttr(ted, "caption", caption ? caption : "");
}

const char* TED_GetCaption(const void* ted) {
    const char* caption = ted ? RES_GetAttr(ted, "caption") : nullptr;
    return caption ? caption : "";
}
