// A field a person changed reports its value (128) as the focus leaves it, or before a command
// acts on its window: a menu command, a tool button, a key the window acts on, the window's close.
// Only the focused field can be changed by a person's keys, so one mark is enough: the field
// whose text the person's last strokes changed and that has not reported it yet (Enter's 210
// reports it too).
#include "platform/kit/person.h"

namespace {

RES_ObjHandle g_changed = 0;   // the field by handle: a new field at a gone one's address is not it

bool S_IsField(void* o) { return kitcore::IsA(o, TED_Class()) || kitcore::IsA(o, CBOX_Class()); }

}  // namespace

namespace kitcore {

void MarkFieldChanged(void* field) {
    if (field && S_IsField(field)) g_changed = RES_GetObjHandle(field);
}

void ForgetFieldChange(void* field) {
    if (!field || RES_FromObjHandle(g_changed) == field) g_changed = 0;
}

bool FieldChanged(const void* field) { return field && RES_FromObjHandle(g_changed) == field; }

bool ReportFieldChange(void* field) {
    if (!FieldChanged(field)) return false;
    g_changed = 0;
    KitObject* k = K(field);
    if (!k || k->destroyed) return false;
    RES_Notify(field, KEV_VALUE_ENTERED);
    return true;
}

void ReportPendingChange(const void* window) {
    void* focus = FocusObject();
    if (!FieldChanged(focus)) return;
    if (window && !VOBJ_HasFocus(window, 1)) return;   // a field of another window keeps its change
    ReportFieldChange(focus);
}

}  // namespace kitcore
