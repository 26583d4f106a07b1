// A person's typing checked in every text field of a window: the field takes the focus as a
// click gives it, holds "45", and gets a person's keys through kitcore::PersonKey (the display's
// own road): Home, "1", End, Backspace, Shift+Home, "2", Ctrl+A, "3". After each key its text
// must be what the kit's text edit makes of the same keys; a field whose program moves the focus
// away (a full field tabbing on) is left there. The crawl checks every window it opens; the
// script's `typing W` checks one. A mismatch is an error line naming the window, the field, the
// key and both texts; the fields keep their texts.
#include "platform/kit/person.h"
#include "platform/kit/scriptcmd.h"
#include "platform/kit/kittest.h"

#include <vector>

namespace {

struct TypedKey {
    const char* name;
    int code;
    const char* character;
    unsigned mods;
};

const TypedKey kTypedKeys[] = {{"Home", KEY_CODE_HOME, "", 0},           {"1", KEY_CODE_CHAR, "1", 0},
                          {"End", KEY_CODE_END, "", 0},             {"Backspace", KEY_CODE_BACKSPACE, "", 0},
                          {"Shift+Home", KEY_CODE_HOME, "", EVT_MOD_SHIFT}, {"2", KEY_CODE_CHAR, "2", 0},
                          {"Ctrl+A", KEY_CODE_CTRL_CHAR, "A", EVT_MOD_CTRL}, {"3", KEY_CODE_CHAR, "3", 0}};

void S_Fields(KitObject* k, std::vector<KitObject*>& out) {
    for (KitObject* child : k->children) {
        if (child->destroyed || child->hidden) continue;
        if (kitcore::IsA(child->self, TED_Class()) && kitcore::ReachesInput(child) && child->editable) out.push_back(child);
        S_Fields(child, out);
    }
}

// The kit's text edit given the same keys, in the scratch editor.
void S_Reference(void* scratch, const TypedKey& key) {
    EVT_SetCurrent(key.code, 0, key.mods, 0, 0);
    kitcore::SetCurrentText(key.character);
    if (!kitcore::TedKey(scratch, KEV_KEY, true)) kitcore::TedKey(scratch, KEV_CHAR, true);
}

// Checks one field; false when the window went meanwhile.
bool S_CheckField(KitObject* window, KitObject* field, const std::string& where) {
    std::string original = TED_GetText(field->self);
    VOBJ_SetFocus(field->self);
    if (window->destroyed) return false;
    if (field->destroyed || VOBJ_GetFocus() != field->self) return true;
    TED_SetText(field->self, "45");
    void* scratch = TED_GetScratch();
    TED_SetMaxChars(scratch, TED_GetMaxLen(field->self));
    TED_SetText(scratch, "45");
    for (const TypedKey& key : kTypedKeys) {
        kitcore::PersonKey(window, key.code, key.character, key.mods);
        if (window->destroyed) return false;
        if (field->destroyed || VOBJ_GetFocus() != field->self) return true;
        S_Reference(scratch, key);
        std::string got = TED_GetText(field->self), want = TED_GetText(scratch);
        if (got != want) {
            std::string path = kitcore::ScriptPath(window, field);
            std::string name = path.size() > window->name.size() ? path.substr(window->name.size() + 1) : field->name;
            kit::JournalLine("error typing " + where + "." + name + " after " + key.name + ": " + kitcore::Quote(got) +
                             ", the text edit gives " + kitcore::Quote(want));
            break;
        }
    }
    TED_SetText(field->self, original.c_str());
    return true;
}

}  // namespace

namespace kitcore {

int CheckTyping(KitObject* window) {
    Pin pin;
    if (!window || window->destroyed) return 0;
    std::vector<KitObject*> fields;
    S_Fields(window, fields);
    std::string where = window->module + "." + window->name;
    int checked = 0;
    CurrentEventKeeper keeper;
    for (KitObject* field : fields) {
        if (window->destroyed) break;
        if (field->destroyed || !ReachesInput(field) || !field->editable) continue;
        Guarded("typing", [&] {
            if (S_CheckField(window, field, where)) ++checked;
        });
    }
    if (!fields.empty()) kit::JournalLine("typing " + where + ": " + std::to_string(checked) + " field(s)");
    return checked;
}

}  // namespace kitcore

namespace {

bool C_Typing(const kitcore::ScriptCall& c) {
    KitObject* window = c.Object();
    if (!window) return false;
    if (!CLASS_IsSubclass(window->cls, WIN_Class())) return c.Fail(c.words[1] + " is not a window");
    kitcore::CheckTyping(window);
    return true;
}

const kitcore::ScriptCommandRegistrar kTyping("typing", &C_Typing, "typing W");

}  // namespace
