// Buttons: push, picture, default, check and radio buttons with their text and checked state.
#include "platform/kit/internal.h"
#include "platform/kit/person.h"

#include <cstdlib>
#include <string>

using kitcore::K;

// The button family's record.
struct ButState : FamilyState {
    bool checked = false;
    bool isDefault = false;   // the "default" attribute (default-button classes are default anyway)
};

namespace {

ButState& S_ButState(const void* button, const char* call) { return kitcore::State<ButState>(button, BUT_ClassB(), call); }

bool S_Checked(KitObject* k) {
    const ButState* s = kitcore::Existing<ButState>(k);
    return s && s->checked;
}

// The button's kind: 0 push, 1 check, 2 radio. A "kind" attribute of the resource names it;
// otherwise the class does (default and picture buttons are push buttons).
int S_Kind(const KitObject* k) {
    if (const char* kind = RES_GetAttr(k->self, "kind"); *kind) return static_cast<int>(std::strtol(kind, nullptr, 0));
    if (CLASS_IsSubclass(k->cls, RBUT_Class())) return BUT_KIND_RADIO;
    if (CLASS_IsSubclass(k->cls, CBUT_Class())) return BUT_KIND_CHECK;
    return BUT_KIND_PUSH;
}

}  // namespace

int BUT_DefNfy(void* button, int event) {
    // The space bar presses a focused button, Enter a focused push button, when it takes input.
    // Enter on a push button that cannot be pressed is left to its window (the default button).
    // The arrow keys move between the radio buttons of a group.
    if (event == KEV_KEY && !(EVT_GetModifiers() & EVT_MOD_MASK) && K(button) && kitcore::RadioArrow(K(button), EVT_GetKey())) {
        VOBJ_ConsumeKey(button);
        return 1;
    }
    int key = event == KEV_CHAR ? EVT_GetKey() : 0;
    bool space = key == KEY_CODE_CHAR && std::string(EVT_GetText()) == " ";
    bool enter = (key == KEY_CODE_ENTER || key == KEY_CODE_ENTER_PAD) && BUT_GetKind(button) == 0;
    KitObject* k = K(button);
    bool pressable = k && kitcore::ReachesInput(k) && k->editable;
    if (space || (enter && pressable)) {
        VOBJ_ConsumeKey(button);
        if (pressable) BUT_Press(button);
        return 1;
    }
    return VOBJ_DefNfy(button, event);
}

int IBUT_DefNfy(void* button, int event) { return BUT_DefNfy(button, event); }

void BUT_SetLook(void* button, int look) {
    RES_SetAttr(kitcore::CheckClass(button, BUT_ClassB(), "BUT_SetLook")->self, "look", std::to_string(look).c_str());
}

int BUT_GetLook(const void* button) {
    kitcore::CheckClass(button, BUT_ClassB(), "BUT_GetLook");
    const char* look = RES_GetAttr(button, "look");
    return look ? std::atoi(look) : 0;
}

int BUT_IsOn(const void* button) { return S_ButState(button, "BUT_IsOn").checked ? 1 : 0; }

void BUT_SetChecked(void* button, int flag) {
    ButState& s = S_ButState(button, "BUT_SetChecked");
    KitObject* k = K(button);
    s.checked = flag != 0;
    // A radio button that goes on turns its siblings of the same group off; the group is the
    // resource's "group" attribute (siblings without one form one group).
    if (s.checked && S_Kind(k) == BUT_KIND_RADIO && k->parent) {
        std::string group = RES_GetAttr(button, "group");
        for (KitObject* sibling : k->parent->children)
            if (sibling != k && CLASS_IsSubclass(sibling->cls, BUT_ClassB()) && S_Kind(sibling) == BUT_KIND_RADIO &&
                kitcore::EqualNoCase(RES_GetAttr(sibling->self, "group"), group))
                S_ButState(sibling->self, "BUT_SetChecked").checked = false;
    }
}

void BUT_SetOn(void* button) { BUT_SetChecked(button, 1); }

void BUT_SetOff(void* button) { BUT_SetChecked(button, 0); }

void BUT_SetText(void* button, const char* text) {
    if (KitObject* k = K(button)) k->text = text ? text : "";
}

const char* BUT_GetText(const void* button) {
    KitObject* k = K(button);
    return k ? k->text.c_str() : "";
}

int BUT_GetKind(const void* button) {
    KitObject* k = K(button);
    return k ? S_Kind(k) : BUT_KIND_PUSH;
}

namespace {

KitObject* S_FindDefault(KitObject* k) {
    for (KitObject* child : k->children) {
        if (!child->destroyed && CLASS_IsSubclass(child->cls, BUT_ClassB()) &&
            (CLASS_IsSubclass(child->cls, BUT_ClassD()) || (kitcore::Existing<ButState>(child) &&
                                                             kitcore::Existing<ButState>(child)->isDefault)))
            return child;
        if (KitObject* inner = S_FindDefault(child)) return inner;
    }
    return nullptr;
}

}  // namespace

void* BUT_GetDefault(const void* window) {
    KitObject* k = K(window);
    if (!k) return nullptr;
    KitObject* found = S_FindDefault(k);
    return found ? found->self : nullptr;
}

void BUT_Press(void* button) {
    KitObject* k = K(button);
    if (!k || k->destroyed) return;
    int kind = S_Kind(k);
    // A protected check or radio button keeps its state and reports no press.
    if ((kind == BUT_KIND_RADIO || kind == BUT_KIND_CHECK) && !k->editable) return;
    if (kind == BUT_KIND_RADIO)
        BUT_SetChecked(button, 1);
    else if (kind == BUT_KIND_CHECK)
        BUT_SetChecked(button, !S_Checked(k));
    kitcore::NoteButtonPress(k);
    RES_Notify(button, KEV_PRESS);
}

namespace kitcore {
// The "checked" and "default" resource attributes of a button.
void SetButtonChecked(void* button, bool checked) { S_ButState(button, "checked").checked = checked; }
void SetButtonDefault(void* button, bool isDefault) { S_ButState(button, "default").isDefault = isDefault; }
}  // namespace kitcore
