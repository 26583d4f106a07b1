// Spin fields: a text editor that shows a number within bounds, changed by its arrows or typed,
// with a committed number beside the shown one.
#include "platform/kit/family.h"
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/kit/scriptcmd.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct S_Spin : FamilyState {
    long value = 0;
    long committed = 0;
    long entered = 0;
    bool boundsRead = false;
    long low = 0;
    long high = 32767;
};

S_Spin& S_SpinState(const void* spin, const char* call) {
    S_Spin& s = kitcore::State<S_Spin>(spin, SPIN_Class(), call);
    if (!s.boundsRead) {
        s.boundsRead = true;
        if (const char* low = RES_GetAttr(spin, "low"); *low) s.low = std::atol(low);
        if (const char* high = RES_GetAttr(spin, "high"); *high) s.high = std::atol(high);
        if (s.high < s.low) std::swap(s.low, s.high);
        s.value = s.committed = std::clamp(s.value, s.low, s.high);
    }
    return s;
}

void S_Show(void* spin, S_Spin& s) { TED_SetText(spin, std::to_string(s.value).c_str()); }

}  // namespace

CLASS_Rec* SPIN_Class() {
    static CLASS_Rec rec = kitcore::MakeKitClass("SpinField", TED_Class(), SPIN_DefNfy);
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

namespace {

// A number typed into the field is entered (151) when the person is done with it: Enter, or the
// field losing the focus. A text that is no number, or the number shown already, enters nothing.
void S_EnterTyped(void* spin, S_Spin& s) {
    for (KitObject* k = kitcore::K(spin); k; k = k->parent)
        if (k->destroyed || k->dying || k->closing) return;   // its window is going
    std::string shown = TED_GetText(spin);
    char* end = nullptr;
    long number = std::strtol(shown.c_str(), &end, 10);
    if (shown.empty() || !end || *end || (number == s.value && number == s.committed)) return;
    s.entered = number;
    RES_Notify(spin, KEV_SCROLL);
}

}  // namespace

int SPIN_DefNfy(void* spin, int event) {
    if (S_Spin* s = kitcore::StateIf<S_Spin>(spin, SPIN_Class())) {
        if (event == KEV_CREATE) {
            S_SpinState(spin, "SPIN_DefNfy");
            S_Show(spin, *s);
        }
        if (event == KEV_SCROLL) s->value = std::clamp(s->entered, s->low, s->high);
        if (event == KEV_PRESS || event == KEV_SCROLL) s->committed = s->value;
        bool enter = event == KEV_KEY && (EVT_GetKey() == KEY_CODE_ENTER || EVT_GetKey() == KEY_CODE_ENTER_PAD);
        // Up and Down step the value as the arrows do (150).
        bool step = event == KEV_KEY && (EVT_GetKey() == KEY_CODE_UP || EVT_GetKey() == KEY_CODE_DOWN) &&
                    !(EVT_GetModifiers() & EVT_MOD_MASK);
        if (step) {
            KitObject* k = kitcore::K(spin);
            VOBJ_ConsumeKey(spin);
            if (!kitcore::ReachesInput(k) || !k->editable) return 1;
            SPIN_SetValue(spin, s->value + (EVT_GetKey() == KEY_CODE_UP ? 1 : -1));
            RES_Notify(spin, KEV_PRESS);
            return 1;
        }
        // A typed number is entered at Enter, as the field is left, and before a command acts (128).
        if (enter || event == KEV_FOCUS_OUT || event == KEV_VALUE_ENTERED) S_EnterTyped(spin, S_SpinState(spin, "SPIN_DefNfy"));
    }
    return TED_DefNfy(spin, event);
}

void SPIN_SetValue(void* spin, long value) {
    S_Spin& s = S_SpinState(spin, "SPIN_SetValue");
    s.value = std::clamp(value, s.low, s.high);
    S_Show(spin, s);
}

long SPIN_GetValue(const void* spin) { return S_SpinState(spin, "SPIN_GetValue").value; }

long SPIN_GetValue2(const void* spin) { return S_SpinState(spin, "SPIN_GetValue2").committed; }

void SPIN_SetLimit(void* spin, long value) {
    S_Spin& s = S_SpinState(spin, "SPIN_SetLimit");
    s.committed = std::clamp(value, s.low, s.high);
}

void SPIN_SetBounds(void* spin, long low, long high) {
    S_Spin& s = S_SpinState(spin, "SPIN_SetBounds");
    s.low = std::min(low, high);
    s.high = std::max(low, high);
    s.value = std::clamp(s.value, s.low, s.high);
    s.committed = std::clamp(s.committed, s.low, s.high);
    S_Show(spin, s);
}

long SPIN_GetEntered(const void* spin) { return S_SpinState(spin, "SPIN_GetEntered").entered; }

namespace kitcore {
void SetSpinEntered(void* spin, long number) { S_SpinState(spin, "spin").entered = number; }
}  // namespace kitcore

namespace {

// "spin W.S up|down": an arrow (150); "spin W.S n": n typed (151).
bool C_Spin(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, SPIN_Class())) return c.Fail(c.words[1] + " is not a spin field");
    if (!c.Need(3)) return c.Fail("spin needs up, down or a number: " + c.line);
    if (!k->enabled || !k->editable || k->hidden) return c.Fail(c.words[1] + " does not take input");
    void* spin = k->self;
    S_Spin& s = S_SpinState(spin, "spin");
    if (STR_CompareNoCase(c.words[2].c_str(), "up") == 0 || STR_CompareNoCase(c.words[2].c_str(), "down") == 0) {
        SPIN_SetValue(spin, s.value + (STR_CompareNoCase(c.words[2].c_str(), "up") == 0 ? 1 : -1));
        RES_Notify(spin, KEV_PRESS);
        return true;
    }
    if (!c.IsNumber(2)) return c.Fail("spin needs up, down or a number: " + c.line);
    kitcore::SetSpinEntered(spin, std::atol(c.words[2].c_str()));
    TED_SetText(spin, c.words[2].c_str());
    RES_Notify(spin, KEV_SCROLL);
    return true;
}

const kitcore::ScriptCommandRegistrar kSpin("spin", &C_Spin, "spin W.S up|down|number");

}  // namespace
