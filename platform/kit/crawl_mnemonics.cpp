// The crawl's check of a window's mnemonics, as a person's Alt keys meet them: no two controls of
// the window, nor a control and a title of the menu bar shown with it, share a letter (Alt would
// work only one of them); a label's letter has a control after it to focus; and Alt with each
// letter, pressed where the focus lands as the window opens, reaches the control it marks. The
// keys go the whole road a person's key goes (the menu bar, the focused widget, then the
// window), but the control is only noted, never pressed. Each finding is journaled once per
// process as "keys <window> <control>: mnemonic ...".
#include "platform/kit/layout_check.h"
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using kitcore::IsA;
using kitcore::K;

namespace {

std::set<std::string> g_mnemonicFindings;

std::string S_MnemonicName(KitObject* window, KitObject* k) {
    std::string path = kitcore::ScriptPath(window, k);
    if (path.size() > window->name.size() && path.compare(0, window->name.size(), window->name) == 0)
        path = path.substr(window->name.size() + 1);
    if (path.empty()) path = !k->name.empty() ? k->name : std::string("?");
    return path.find(' ') == std::string::npos ? path : kitcore::Quote(path);
}

void S_MnemonicFinding(KitObject* window, const std::string& where, const std::string& detail) {
    std::string line = "keys " + kitdraw::LayoutWindowName(window) + " " + where + ": mnemonic " + detail;
    if (g_mnemonicFindings.insert(line).second) kit::JournalLine(line);
}

void S_MnemonicFinding(KitObject* window, KitObject* control, const std::string& detail) {
    S_MnemonicFinding(window, S_MnemonicName(window, control), detail);
}

// The menu bar shown with the window: its own, else that of the window it lies in.
void* S_MnemonicMenuBar(KitObject* window) {
    for (KitObject* up = window; up; up = up->parent)
        if (IsA(up->self, WIN_Class()) && up->menuBar && kitcore::IsLive(up->menuBar)) return up->menuBar;
    return nullptr;
}

std::string S_Letter(char letter) { return kitcore::Quote(std::string(1, letter)); }

std::string S_MenuText(const char* text) {
    std::string plain;
    for (const char* c = text; *c; ++c)
        if (*c != '&' || c[1] == '&') plain += *c == '&' ? *++c : *c;
    return plain;
}

// Within the bar and each of its drop-down menus (and their cascades), no two items share a
// letter: the letter would choose only the first.
void S_CheckMenuLetters(KitObject* window, void* menu, const std::string& path, int depth) {
    if (!menu || depth > 8) return;
    std::map<char, std::string> items;
    for (int i = 0; i < MENU_GetCount(menu); ++i) {
        const char* text = MENU_GetItemTextAt(menu, i);
        if (!text || MENU_IsSeparatorAt(menu, i)) continue;
        std::string item = S_MenuText(text);
        if (char letter = kitcore::MnemonicLetter(text); letter && !items.emplace(letter, item).second)
            S_MnemonicFinding(window, "menu " + kitcore::Quote(path.empty() ? "bar" : path),
                              S_Letter(letter) + " is both " + kitcore::Quote(items[letter]) + "'s and " + kitcore::Quote(item) + "'s");
        S_CheckMenuLetters(window, MENU_GetSubMenuAt(menu, i), path.empty() ? item : path + ">" + item, depth + 1);
    }
}
}  // namespace

namespace kitcore {

void CheckMnemonics(KitObject* window) {
    Pin pin;
    if (!window || window->destroyed || window->hidden) return;
    CurrentEventKeeper keeper;
    Guarded("keys", [&] {
        std::vector<MnemonicControl> marked = Mnemonics(window);
        std::map<char, std::string> titles;   // the menu bar's letters
        void* bar = S_MnemonicMenuBar(window);
        if (bar) {
            for (int i = 0; i < MENU_GetCount(bar); ++i)
                if (const char* text = MENU_GetItemTextAt(bar, i); text && MnemonicLetter(text))
                    titles.emplace(MnemonicLetter(text), S_MenuText(text));
            S_CheckMenuLetters(window, bar, "", 0);
        }
        std::map<char, KitObject*> first;
        std::set<char> clashing;
        for (const MnemonicControl& m : marked) {
            if (auto title = titles.find(m.letter); title != titles.end()) {
                S_MnemonicFinding(window, m.control, S_Letter(m.letter) + " is also the menu " + Quote(title->second) + "'s");
                clashing.insert(m.letter);
            } else if (auto other = first.find(m.letter); other != first.end()) {
                S_MnemonicFinding(window, m.control, S_Letter(m.letter) + " is also " + S_MnemonicName(window, other->second) + "'s");
                clashing.insert(m.letter);
            } else {
                first.emplace(m.letter, m.control);
            }
            if (!m.target) S_MnemonicFinding(window, m.control, S_Letter(m.letter) + " has no control after it to focus");
        }
        // Each letter of its own, from where the focus lands as the window opens.
        std::vector<Kept> kept;
        for (const MnemonicControl& m : marked) kept.push_back(m.control);
        for (size_t i = 0; i < marked.size() && !window->destroyed; ++i) {
            KitObject* control = kept[i];
            char letter = marked[i].letter;
            if (!control || clashing.count(letter) || !ReachesInput(control)) continue;
            std::vector<KitObject*> stops = TabStops(window);
            if (!stops.empty()) VOBJ_SetFocus(stops.front()->self);
            if (window->destroyed) break;
            KitObject* top = window;
            while (top->parent) top = top->parent;
            KitObject* hit = nullptr;
            SetMnemonicProbe(&hit);
            PersonKey(top, KEY_CODE_CTRL_CHAR, std::string(1, letter), EVT_MOD_ALT);
            SetMnemonicProbe(nullptr);
            if (window->destroyed || !(control = kept[i])) break;
            if (hit != control) S_MnemonicFinding(window, control, S_Letter(letter) + " does not reach it (Alt+" + std::string(1, letter) + ")");
        }
    });
    SetMnemonicProbe(nullptr);
}

}  // namespace kitcore
