// The script's "keys" command: a person's keys pressed in a window, taking the road the display
// gives a person's keys (kitcore::PersonKey): the window's focused widget gets them. Words are
// texts, typed a character a key, or named keys in braces with modifiers before them:
//     keys Win1 {Ctrl+A} "V200" {Enter} {Shift+F10}
// While an alert is up, `keys alert {Tab} {Space}` gives the alert its keys (alert_keys.cpp).
#include "platform/kit/display.h"
#include "platform/kit/person.h"
#include "platform/kit/scriptcmd.h"
#include "platform/kit/utf8.h"

#include <cctype>

namespace {

struct NamedKey {
    const char* name;
    int code;
    const char* character;
};

const NamedKey kNamed[] = {
    {"Enter", KEY_CODE_ENTER, "\n"}, {"Tab", KEY_CODE_TAB, ""},          {"Escape", KEY_CODE_ESCAPE, ""},
    {"Backspace", KEY_CODE_BACKSPACE, ""}, {"Delete", KEY_CODE_DELETE, ""}, {"Home", KEY_CODE_HOME, ""},
    {"End", KEY_CODE_END, ""},      {"Left", KEY_CODE_LEFT, ""},        {"Right", KEY_CODE_RIGHT, ""},
    {"Up", KEY_CODE_UP, ""},        {"Down", KEY_CODE_DOWN, ""},        {"PageUp", KEY_CODE_PAGE_UP, ""},
    {"PageDown", KEY_CODE_PAGE_DOWN, ""}, {"Space", KEY_CODE_CHAR, " "}, {"Menu", KEY_CODE_MENU, ""}};

struct Press {
    int code = 0;
    std::string character;
    unsigned mods = 0;
};

// "{Shift+Ctrl+Home}", "{Ctrl+A}", "{Alt+F}": false when the word names no key.
bool S_ParseNamed(const std::string& word, Press* out) {
    std::string rest = word.substr(1, word.size() - 2);
    static const std::pair<const char*, unsigned> kMods[] = {
        {"Shift+", EVT_MOD_SHIFT}, {"Ctrl+", EVT_MOD_CTRL}, {"Alt+", EVT_MOD_ALT}};
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, bit] : kMods)
            if (rest.rfind(prefix, 0) == 0 && rest.size() > std::string(prefix).size()) {
                out->mods |= bit;
                rest = rest.substr(std::string(prefix).size());
                found = true;
            }
    }
    for (const NamedKey& k : kNamed)
        if (kitcore::EqualNoCase(rest, k.name)) {
            out->code = k.code;
            out->character = k.character;
            return true;
        }
    // The function keys F1 to F12 are the kit's codes 51 to 62.
    if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() <= 3 && rest.find_first_not_of("0123456789", 1) == std::string::npos &&
        rest.size() > 1) {
        int n = std::stoi(rest.substr(1));
        if (n >= 1 && n <= 12) {
            out->code = KEY_CODE_F1 + n - 1;
            return true;
        }
    }
    // A letter or digit with Ctrl or Alt: the kit's code 2 with the character in upper case.
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0])) && (out->mods & (EVT_MOD_CTRL | EVT_MOD_ALT))) {
        out->code = KEY_CODE_CTRL_CHAR;
        out->character = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0]))));
        return true;
    }
    return false;
}

bool C_Keys(const kitcore::ScriptCall& c) {
    bool alert = c.Need(2) && kitcore::EqualNoCase(c.words[1], "alert");
    if (alert && !kitcore::AlertTakesKeys()) return c.Fail("no alert is up for: " + c.line);
    KitObject* window = alert ? nullptr : c.Object();
    if (!alert && !window) return false;
    if (window && !CLASS_IsSubclass(window->cls, WIN_Class())) return c.Fail(c.words[1] + " is not a window");
    std::vector<Press> presses;
    for (size_t i = 2; i < c.words.size(); ++i) {
        const std::string& word = c.words[i];
        if (word.size() > 2 && word.front() == '{' && word.back() == '}') {
            Press p;
            if (!S_ParseNamed(word, &p)) return c.Fail("no key " + word + " for: " + c.line);
            presses.push_back(p);
            continue;
        }
        for (const std::string& ch : kitcore::Utf8Chars(word)) presses.push_back(Press{KEY_CODE_CHAR, ch, 0});
    }
    if (alert) {
        for (const Press& p : presses) kitcore::AlertScriptKey(p.code, p.character, p.mods);
        return true;
    }
    kitcore::Pin pin;
    for (const Press& p : presses) {
        if (window->destroyed) break;
        kitcore::PersonKey(window, p.code, p.character, p.mods);
    }
    return true;
}

const kitcore::ScriptCommandRegistrar kKeys("keys", &C_Keys, "keys W|alert \"text\"|{[Shift+][Ctrl+][Alt+]key}...");

}  // namespace
