// A person's key: which object it goes to (the focused widget; the window's remembered widget or
// its first tab stop when nothing in it has the focus, and the key then starts from there), the stroke every key makes (106, then 107 or 108, Enter's 210), and
// what a window does with a key nobody consumed: Enter presses the focused push button or the
// default button, Escape closes a modal window and presses another window's cancel button, F10
// and Alt with a mnemonic drop a menu, Shift+F10 and the Menu key open the widget's pop-up menu;
// Ctrl+Tab and Ctrl+Page Down/Up turn the notebook holding the focus before the widget sees them.
#include "platform/kit/person.h"

#include "platform/kit/kittest.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

using kitcore::IsA;
using kitcore::K;

namespace {

// The active child window inside a window (a window panel's), deepest first; the window itself
// when it holds none.
KitObject* S_ActiveInside(KitObject* window) {
    for (KitObject* child : window->children) {
        if (child->destroyed || child->hidden) continue;
        if (child->activeChild && !child->activeChild->destroyed && child->activeChild->showState != WIN_SHOW_MINIMIZED)
            return S_ActiveInside(child->activeChild);
        if (!IsA(child->self, WIN_Class()))
            if (KitObject* inner = S_ActiveInside(child); inner != child) return inner;
    }
    return window;
}

// The script's `key` line for the stroke: "key W.F <code>[ "<character>"[ <mods>]]"; a character
// typed into a password field is shown as "*".
std::string S_KeyLine(const std::string& path, const KitObject* target, int code, const std::string& character,
                      unsigned mods) {
    std::string line = "key " + path + " " + std::to_string(code);
    bool typed = code == KEY_CODE_CHAR || code == KEY_CODE_CTRL_CHAR;
    if (!character.empty() || mods) line += " " + kitcore::Quote(typed && kitcore::IsSecretField(target) && !character.empty() ? "*" : character);
    if (mods) line += " " + std::to_string(mods);
    return line;
}

// A push button (plain, default or picture) that takes input.
bool S_IsPushButton(KitObject* k) {
    return IsA(k->self, BUT_ClassB()) && BUT_GetKind(k->self) == 0 && kitcore::ReachesInput(k) && k->editable;
}

// The window still waits for the person: live, not closing, its modal loop (if any) not ended.
bool S_StillOpen(KitObject* window) {
    return !window->destroyed && !window->closing && !window->dying && !(window->modalRunning && window->modalEnded);
}

// A modal window's OK button, where it marks no default: its push button labelled "OK"
// (mnemonic aside), searched through its panels.
KitObject* S_OkButton(KitObject* k, int depth = 0) {
    if (depth > 16) return nullptr;
    for (KitObject* child : k->children) {
        if (child->destroyed || IsA(child->self, WIN_Class())) continue;
        if (S_IsPushButton(child)) {
            std::string label;
            for (char c : child->text)
                if (c != '&') label += c;
            if (kitcore::EqualNoCase(label, "OK")) return child;
        }
        if (KitObject* inner = S_OkButton(child, depth + 1)) return inner;
    }
    return nullptr;
}

// Enter nobody consumed (a focused push button takes it itself): the window's default button is
// pressed when it is enabled and shown, as a dialog does; a modal window that marks no default
// button has its OK button pressed.
void S_EnterUnconsumed(KitObject* window, KitObject* target) {
    if (!S_StillOpen(window) || target->destroyed) return;
    void* button = BUT_GetDefault(window->self);
    if (button && !S_IsPushButton(K(button))) button = nullptr;
    else if (KitObject* ok = !button && window->modalRunning ? S_OkButton(window) : nullptr) button = ok->self;
    if (!button) return;
    // The crawl's check of Enter in a field notes the press without making it.
    if (kitcore::EnterChecked()) kitcore::NoteEnterPress(K(button));
    else BUT_Press(button);
}

// A push button of the cancel role: labelled "Cancel" or "Close" (mnemonic aside), or marked with
// the resource attribute "cancel" where its label says it otherwise ("Quit").
bool S_IsCancelRole(KitObject* k) {
    if (!S_IsPushButton(k)) return false;
    if (const char* marked = RES_GetAttr(k->self, "cancel"); *marked) return std::atoi(marked) != 0;
    std::string label;
    for (char c : k->text)
        if (c != '&') label += c;
    return kitcore::EqualNoCase(label, "Cancel") || kitcore::EqualNoCase(label, "Close");
}

// The window's cancel button that takes input, searched through its panels but not into the
// child windows it holds (they have their own).
KitObject* S_CancelButton(KitObject* k, int depth = 0) {
    if (depth > 16) return nullptr;
    for (KitObject* child : k->children) {
        if (child->destroyed || IsA(child->self, WIN_Class())) continue;
        if (S_IsCancelRole(child)) return child;
        if (KitObject* inner = S_CancelButton(child, depth + 1)) return inner;
    }
    return nullptr;
}

// Escape nobody consumed cancels: a modal dialog is closed as its close box closes it (its loop
// answers the close as a cancel); any other window, a program's main window run modally among
// them (it has a menu bar; Escape never ends a program), has its cancel button pressed, which
// asks whatever that button asks.
void S_EscapeUnconsumed(KitObject* window) {
    if (!S_StillOpen(window)) return;
    if (window->modalRunning && !window->menuBar) kitcore::UserClose(window->self);
    else if (KitObject* cancel = S_CancelButton(window)) BUT_Press(cancel->self);
    else if (std::atoi(RES_GetAttr(window->self, "escape")) != 0) kitcore::UserClose(window->self);   // a viewer: nothing to cancel
    else kitcore::PressToolbarCancel(window, true);   // a toolbar's Close, where the window has only that
}

// Alt+F4 closes the window the key is in as its close box does (the top-level window; a window
// manager, where there is one, takes the key itself and closes it the same way); Ctrl+F4 closes
// the active child window inside it. True when the key was one of those.
bool S_CloseKey(KitObject* window, int code, unsigned mods) {
    unsigned held = mods & (EVT_MOD_SHIFT | EVT_MOD_CTRL | EVT_MOD_ALT);
    if (code != KEY_CODE_F1 + 3 || (held != EVT_MOD_ALT && held != EVT_MOD_CTRL)) return false;
    kit::JournalLine("> key " + window->name + " " + std::to_string(code) + " \"\" " + std::to_string(mods));
    KitObject* closing = window;
    if (held == EVT_MOD_CTRL) {
        closing = S_ActiveInside(window);
        while (closing && closing != window && !IsA(closing->self, WIN_Class())) closing = closing->parent;
        if (closing == window) return true;   // no child window to close
    }
    if (closing) kitcore::UserClose(closing->self);
    return true;
}

// Whether the menu or one of its cascades holds an item of that id.
bool S_MenuHolds(void* menu, int id, int depth = 0) {
    if (!menu || depth > 8) return false;
    for (int i = 0; i < MENU_GetCount(menu); ++i) {
        if (MENU_GetItemTextAt(menu, i) && !MENU_IsSeparatorAt(menu, i) && MENU_GetItemId(menu, i) == id) return true;
        if (S_MenuHolds(MENU_GetSubMenuAt(menu, i), id, depth + 1)) return true;
    }
    return false;
}

// A menu dropped by a key without a display: it is prepared (158) as a person would see it, and
// its choice is the script's next `popup` answer, chosen as the script's `choose` chooses.
void S_DropMenuHere(KitObject* window, int title) {
    kitcore::ReportPendingChange(window->self);
    if (window->destroyed || !kitcore::IsLive(window->menuBar)) return;
    void* bar = window->menuBar;
    RES_Notify(bar, KEV_MENU_DROP);
    if (window->destroyed || !kitcore::IsLive(bar) || title >= MENU_GetCount(bar)) return;
    void* sub = MENU_GetSubMenuAt(bar, title);
    if (sub) RES_Notify(sub, KEV_MENU_DROP);
    const char* text = kitcore::IsLive(bar) && title < MENU_GetCount(bar) ? MENU_GetItemTextAt(bar, title) : nullptr;
    bool had = false;
    int id = 0;
    if (!sub) id = MENU_GetItemId(bar, title);   // a title that is an item itself is chosen
    else if (id = kitcore::TakeQueuedPopup(&had); !kitcore::IsLive(sub) || !S_MenuHolds(sub, id)) id = 0;   // its own items only
    kit::JournalLine("menu " + window->name + " " + kitcore::Quote(text ? text : "") + " -> " + std::to_string(id));
    if (id && !window->destroyed && kitcore::IsLive(bar)) kitcore::ChooseMenuItem(bar, id, 1);
}

// A key a window acts on rather than the field: Ctrl or Alt with a character other than the text
// edit's own Ctrl+A, C, X and V, and the function keys but F1.
bool S_ActsOnWindow(int code, const std::string& character, unsigned mods) {
    if (code > KEY_CODE_F1 && code <= KEY_CODE_F1 + 11) return true;   // F1 asks for the field's help
    if (code != KEY_CODE_CTRL_CHAR) return false;
    if (mods & EVT_MOD_ALT) return true;
    return character.size() != 1 || std::strchr("ACXV", std::toupper(static_cast<unsigned char>(character[0]))) == nullptr;
}

// The notebook whose page holds the widget, or null.
KitObject* S_EnclosingNotebook(KitObject* k) {
    for (KitObject* up = k; up && up->parent; up = up->parent) {
        if (IsA(up->self, WIN_Class())) return nullptr;
        if (IsA(up->parent->self, NBOOK_Class())) return up->parent;
    }
    return nullptr;
}

// Ctrl+Page Down and Ctrl+Tab turn the notebook holding the focus to its next page, Ctrl+Page Up
// and Ctrl+Shift+Tab to its previous one (round the ends); the focus goes to the new page's first
// tab stop. True when the key turned a page (the widget then never sees it).
bool S_TurnPageKey(KitObject* k, int code, unsigned mods) {
    if ((mods & (EVT_MOD_CTRL | EVT_MOD_ALT)) != EVT_MOD_CTRL) return false;
    int step = 0;
    if (code == KEY_CODE_TAB) step = (mods & EVT_MOD_SHIFT) ? -1 : 1;
    else if (code == KEY_CODE_PAGE_DOWN && !(mods & EVT_MOD_SHIFT)) step = 1;
    else if (code == KEY_CODE_PAGE_UP && !(mods & EVT_MOD_SHIFT)) step = -1;
    KitObject* notebook = step ? S_EnclosingNotebook(k) : nullptr;
    int count = notebook ? NBOOK_GetPageCount(notebook->self) : 0;
    if (count < 2) return false;
    // The field left reports its change before the page turns.
    if (kitcore::ReportFieldChange(k->self) && (k->destroyed || notebook->destroyed)) return true;
    int page = ((NBOOK_GetCurPage(notebook->self) + step) % count + count) % count;
    kitcore::TurnPage(notebook, page);
    if (notebook->destroyed || NBOOK_GetCurPage(notebook->self) != page) return true;
    KitObject* shown = K(NBOOK_GetPage(notebook->self, page));
    for (KitObject* stop : kitcore::TabStops(K(VOBJ_GetWindow(notebook->self))))
        if (kitcore::IsWithin(stop, shown)) {
            VOBJ_SetFocus(stop->self);
            if (K(kitcore::FocusObject()) == stop) kitcore::SelectOnEntry(stop);
            break;
        }
    return true;
}

// The window last made active and the focus of that moment: while the focus stays there, the
// window is owed the focus.
kitcore::Kept g_owed;
RES_ObjHandle g_owedFrom = 0;   // the focus then, by handle (0: none)

}  // namespace

namespace kitcore {

bool IsEnterKey(int code) { return code == KEY_CODE_ENTER || code == KEY_CODE_ENTER_PAD; }

bool IsSecretField(const KitObject* k) {
    auto found = k->attrs.find("secret");
    return found != k->attrs.end() && std::atoi(found->second.c_str()) != 0;
}

void FocusOwed(KitObject* window) {
    g_owed = window;
    g_owedFrom = RES_GetObjHandle(FocusObject());
}

bool Stroke(KitObject* k, int code, const std::string& character, unsigned mods, bool* consumed) {
    void* o = k->self;
    if (consumed) *consumed = false;
    // A key the window acts on (a command's accelerator) finds the field's change reported.
    if (S_ActsOnWindow(code, character, mods) && ReportFieldChange(o) && k->destroyed) return false;
    const std::string before = k->text;
    // The person's strokes that changed the field's text mark it changed, whoever edited it.
    auto marked = [&] {
        if (!k->destroyed && k->text != before) MarkFieldChanged(o);
        return !k->destroyed;
    };
    EVT_SetCurrent(code, 0, mods, 0, 0);
    SetCurrentText(character);
    RES_Notify(o, KEV_KEY);
    if (!marked()) return false;
    if (VOBJ_IsConsumed()) {
        if (consumed) *consumed = true;
        return true;
    }
    if (code == KEY_CODE_TAB) {
        // Tab leaves the field: its change is reported before the window moves the focus.
        if (ReportFieldChange(o) && k->destroyed) return false;
        VOBJ_AutoTab tab{code, (mods & EVT_MOD_SHIFT) ? 1 : 0};
        RES_NotifyData(o, KEV_AUTO_TAB, &tab);
        return !k->destroyed;
    }
    RES_Notify(o, KEV_CHAR);
    if (!marked()) return false;
    if (VOBJ_IsConsumed()) {
        if (consumed) *consumed = true;
        return true;
    }
    if (code == KEY_CODE_ENTER) {
        ForgetFieldChange(o);   // 210 reports the value
        RES_Notify(o, KEV_TEXT_CHANGED);
    }
    if (consumed) *consumed = VOBJ_IsConsumed() != 0;
    return !k->destroyed;
}

void FocusInto(KitObject* window) {
    Pin pin;
    if (!window || window->destroyed || window->hidden) return;
    if (KitObject* focus = K(FocusObject()); focus && !focus->destroyed && kitcore::IsWithin(focus, window)) return;
    KitObject* inside = S_ActiveInside(window);
    void* last = LastFocusOf(inside);
    if (!last && inside != window && (last = LastFocusOf(window)) && !kitcore::IsWithin(K(last), inside)) last = nullptr;
    if (last && kitcore::ReachesInput(K(last))) {
        VOBJ_SetFocus(last);   // a window made active again gets its focus back
        return;
    }
    if (!VOBJ_FocusNext(inside->self, 0) && inside != window && !window->destroyed) VOBJ_FocusNext(window->self, 0);
}

KitObject* KeyTarget(KitObject* window, bool* landed) {
    if (landed) *landed = false;
    if (!window || window->destroyed) return nullptr;
    SettleFocus();
    if (window->destroyed) return nullptr;
    KitObject* before = K(FocusObject());
    bool hadFocus = before && !before->destroyed && IsWithin(before, window);
    KitObject* owed = g_owed;
    bool owedHere = owed && g_owedFrom == RES_GetObjHandle(FocusObject()) && kitcore::IsWithin(owed, window) && !owed->hidden &&
                    owed->showState != WIN_SHOW_MINIMIZED;
    if (owedHere) FocusInto(owed);
    g_owed = {};
    if (landed && !hadFocus && !owedHere) {
        KitObject* inside = S_ActiveInside(window);
        *landed = !LastFocusOf(inside) && !LastFocusOf(window);
    }
    if (window->destroyed) return nullptr;
    FocusInto(window);
    if (window->destroyed) return nullptr;
    KitObject* focus = K(FocusObject());
    return focus && !focus->destroyed && kitcore::IsWithin(focus, window) ? focus : window;
}

int MenuKeyTitle(KitObject* window, int code, const std::string& character, unsigned mods) {
    void* bar = window && !window->destroyed ? window->menuBar : nullptr;
    if (!bar || !IsLive(bar) || MENU_GetCount(bar) == 0) return -1;
    if (code == KEY_CODE_F10 && !(mods & (EVT_MOD_CTRL | EVT_MOD_ALT | EVT_MOD_SHIFT))) return 0;   // Shift+F10 is the widget's
    if (!(mods & EVT_MOD_ALT) || (mods & EVT_MOD_CTRL) || character.size() != 1) return -1;
    int letter = std::tolower(static_cast<unsigned char>(character[0]));
    for (int i = 0; i < MENU_GetCount(bar); ++i) {
        const char* text = MENU_GetItemTextAt(bar, i);
        const char* amp = text ? std::strchr(text, '&') : nullptr;
        while (amp && amp[1] == '&') amp = std::strchr(amp + 2, '&');
        if (amp && amp[1] && std::tolower(static_cast<unsigned char>(amp[1])) == letter) return i;
    }
    return -1;
}

void PersonKey(KitObject* window, int code, const std::string& character, unsigned mods) {
    Pin pin;
    if (!window || window->destroyed) return;
    if (int title = MenuKeyTitle(window, code, character, mods); title >= 0) {
        S_DropMenuHere(window, title);
        return;
    }
    if (S_CloseKey(window, code, mods)) return;
    bool landed = false;
    KitObject* target = KeyTarget(window, &landed);
    if (!target) return;
    std::string path = ScriptPath(window, target);
    if (!path.empty()) kit::JournalLine("> " + S_KeyLine(path, target, code, character, mods));
    // The focus a window was owed (its remembered widget: the control that opened the dialog just
    // closed; else, in a window just opened, its first tab stop) is where the key starts, so the
    // first Tab moves on from it. Only the Tab that brings the focus into a window that had none
    // and remembers none lands on its first tab stop (Shift+Tab on its last).
    if (landed && target != window && code == KEY_CODE_TAB && !(mods & (EVT_MOD_CTRL | EVT_MOD_ALT))) {
        KitObject* inside = K(VOBJ_GetWindow(target->self));
        std::vector<KitObject*> stops = TabStops(inside);
        if ((mods & EVT_MOD_SHIFT) && !stops.empty() && stops.front() == target) VOBJ_FocusNext(inside->self, 1);
        return;
    }
    KeyTo(target, code, character, mods);
}

void KeyTo(KitObject* k, int code, const std::string& character, unsigned mods) {
    Pin pin;
    KitObject* window = K(VOBJ_GetWindow(k->self));
    if (S_TurnPageKey(k, code, mods)) return;
    bool consumed = false;
    if (!Stroke(k, code, character, mods, &consumed) || consumed || !window) return;
    if (PressMnemonic(k, code, character, mods)) return;
    if (kitcore::IsEnterKey(code) && !(mods & EVT_MOD_MASK)) S_EnterUnconsumed(window, k);
    if (code == KEY_CODE_ESCAPE) S_EscapeUnconsumed(window);
    bool popupKey = (code == KEY_CODE_F10 && (mods & EVT_MOD_MASK) == EVT_MOD_SHIFT) || (code == KEY_CODE_MENU && !(mods & EVT_MOD_MASK));
    if (popupKey && k != window && !k->destroyed && ReachesInput(k)) ContextClickAsPerson(k);
}

}  // namespace kitcore
