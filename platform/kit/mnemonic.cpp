// Mnemonics: the letter after an "&" in a push button's, check box's, radio button's or label's
// caption ("E&xit") is drawn underlined, and Alt with that letter, when the focused widget did not
// take the key, works the control as a person's click does: a push button is pressed, a check box
// toggled, a radio button chosen, each taking the focus first; a label's letter gives the focus to
// the control that follows it in reading order (its field). The controls of the window holding
// the focus answer (a child window's own, not its frame's). The arrow keys move between the radio
// buttons of a group, choosing the one they reach.
#include "platform/kit/person.h"
#include "platform/kit/render.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using kitcore::IsA;
using kitcore::K;

namespace {

// The window a widget lies in (itself for a window).
KitObject* S_MnemonicWindowOf(KitObject* k) {
    KitObject* up = k;
    while (up && !IsA(up->self, WIN_Class())) up = up->parent;
    return up;
}

// Whether the placed object is a control of the window whose caption may carry a mnemonic.
bool S_HasCaption(KitObject* k) { return IsA(k->self, BUT_ClassB()) || IsA(k->self, LABEL_Class()); }

// The reading position of a box: before `b` when on an earlier row, or on the same row to its left.
bool S_ReadsBefore(const kitdraw::Box& a, const kitdraw::Box& b) {
    int row = std::max(1, a.h / 2);
    if (b.y >= a.y + row) return true;
    return b.y > a.y - row && b.x > a.x;
}

// The tab stop a label's letter focuses: the first stop after the label in reading order.
KitObject* S_LabelledControl(KitObject* window, const kitdraw::WindowLayout& layout, const kitdraw::Box& label) {
    for (KitObject* stop : kitcore::TabStops(window))
        for (const kitdraw::Placed& p : layout.objects)
            if (p.object == stop && S_ReadsBefore(label, p.box)) return stop;
    return nullptr;
}

KitObject** g_mnemonicProbe = nullptr;   // set by the crawl's check: what a key would work

}  // namespace

namespace kitcore {

void SetMnemonicProbe(KitObject** hit) { g_mnemonicProbe = hit; }

char MnemonicLetter(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        unsigned char letter = static_cast<unsigned char>(caption[i + 1]);
        return std::isalnum(letter) ? static_cast<char>(std::tolower(letter)) : 0;
    }
    return 0;
}

std::vector<MnemonicControl> Mnemonics(KitObject* window) {
    std::vector<MnemonicControl> out;
    if (!window || window->destroyed || window->hidden) return out;
    KitObject* top = window;
    while (top->parent) top = top->parent;
    kitdraw::WindowLayout layout = kitdraw::Layout(top);
    for (const kitdraw::Placed& p : layout.objects) {
        KitObject* k = p.object;
        if (k == window || k->destroyed || !S_HasCaption(k) || S_MnemonicWindowOf(k) != window || OnHiddenPage(k)) continue;
        char letter = MnemonicLetter(k->text);
        if (!letter) continue;
        KitObject* target = IsA(k->self, LABEL_Class()) ? S_LabelledControl(window, layout, p.box) : k;
        out.push_back({k, target, letter});
    }
    return out;
}

bool PressMnemonic(KitObject* focus, int code, const std::string& character, unsigned mods) {
    if (code != KEY_CODE_CTRL_CHAR || (mods & (EVT_MOD_ALT | EVT_MOD_CTRL)) != EVT_MOD_ALT || character.size() != 1) return false;
    KitObject* window = S_MnemonicWindowOf(focus);
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(character[0])));
    if (!window) return false;
    for (const MnemonicControl& m : Mnemonics(window)) {
        if (m.letter != letter) continue;
        if (g_mnemonicProbe) {
            *g_mnemonicProbe = m.control;
            return true;
        }
        KitObject* target = m.target;
        if (!target || !ReachesInput(target)) return true;   // a disabled control takes nothing
        if (IsA(target->self, BUT_ClassB()) && target == m.control) {
            // As a click: the focus moves to the button (the field left reports its change), then
            // the press.
            Kept kept{target};
            VOBJ_SetFocus(target->self);
            if (KitObject* still = kept.get(); still && ReachesInput(still) && still->editable) BUT_Press(still->self);
            return true;
        }
        VOBJ_SetFocus(target->self);
        if (K(FocusObject()) == target) SelectOnEntry(target);
        return true;
    }
    return false;
}

bool RadioArrow(KitObject* button, int code) {
    int step = code == KEY_CODE_DOWN || code == KEY_CODE_RIGHT ? 1 : code == KEY_CODE_UP || code == KEY_CODE_LEFT ? -1 : 0;
    if (!step || BUT_GetKind(button->self) != BUT_KIND_RADIO || !button->parent) return false;
    std::string group = RES_GetAttr(button->self, "group");
    std::vector<KitObject*> radios;
    for (KitObject* sibling : button->parent->children)
        if (!sibling->destroyed && IsA(sibling->self, BUT_ClassB()) && BUT_GetKind(sibling->self) == BUT_KIND_RADIO &&
            EqualNoCase(RES_GetAttr(sibling->self, "group"), group))
            radios.push_back(sibling);
    size_t at = 0;
    while (at < radios.size() && radios[at] != button) ++at;
    if (radios.size() < 2 || at == radios.size()) return false;
    // The next one round the group that a person can choose.
    const long count = static_cast<long>(radios.size());
    for (long n = 1; n < count; ++n) {
        KitObject* next = radios[static_cast<size_t>(((static_cast<long>(at) + step * n) % count + count) % count)];
        if (!ReachesInput(next) || !next->editable) continue;
        Kept kept{next};
        VOBJ_SetFocus(next->self);
        if (KitObject* still = kept.get(); still && ReachesInput(still)) BUT_Press(still->self);
        return true;
    }
    return true;
}

}  // namespace kitcore
