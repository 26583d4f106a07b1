// A window worked with the keyboard alone, checked as the crawl meets it: Tab from the first
// control visits every shown, enabled control once and comes back round, Shift+Tab the same way
// back; lists and trees move their selection with Home, Down, End, Up, Page Up and Page Down;
// choice boxes choose with Down, Up and a typed letter and show the chosen item; notebooks turn
// with Ctrl+Page Down and Ctrl+Page Up (each page, turned to by its tab first, has its layout
// checked, so that every control of every page lies inside the window); a
// control whose right click opens a pop-up menu opens it on Shift+F10; and Escape cancels or does
// nothing, never presses OK. Every key is a person's (PersonKey). Each finding is journaled once
// per process as "keys <window> <control>: <check> <detail>".
#include "platform/kit/layout_check.h"
#include "platform/kit/person.h"
#include "platform/kit/kittest.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <vector>

using kitcore::IsA;
using kitcore::K;

namespace {

std::set<std::string> g_crawlKeyFindings;
int g_crawlPopups = 0;                       // MENU_Popup calls so far
bool g_crawlWatchPresses = false;
std::vector<std::string> g_crawlPressed;     // buttons pressed while watched: "<label>|<name>|<default>"

// A control of the window as a person meets it: drawn (its notebook page the current one), taking
// the focus, enabled, and not inside a child window of its own.
bool S_KeysFocusable(KitObject* k) {
    void* o = k->self;
    if (IsA(o, TED_Class())) return (k->editable || IsA(o, TED_MTEdClass())) && !(k->parent && IsA(k->parent->self, TVIEW_Class()));
    if (IsA(o, BUT_ClassB())) return k->editable;   // a read-only (greyed) button is no stop
    return IsA(o, CBOX_Class()) || IsA(o, LBOX_Class()) || IsA(o, TVIEW_Class()) || kitcore::ToolbarTakesTab(k);
}

KitObject* S_KeysOwnWindow(KitObject* k) {
    KitObject* up = k->parent;
    while (up && !IsA(up->self, WIN_Class())) up = up->parent;
    return up;
}

// A choice box's text field or a list's cell editor is its owner's part, not a control of its own.
bool S_KeysPart(KitObject* k) {
    for (KitObject* up = k->parent; up && !IsA(up->self, WIN_Class()); up = up->parent)
        if (IsA(up->self, CBOX_Class()) || IsA(up->self, LBOX_Class()) || IsA(up->self, TVIEW_Class())) return true;
    return false;
}

std::vector<KitObject*> S_KeysControls(KitObject* window, const kitdraw::WindowLayout& layout) {
    std::vector<KitObject*> out;
    for (const kitdraw::Placed& p : layout.objects) {
        KitObject* k = p.object;
        if (k == window || S_KeysOwnWindow(k) != window || S_KeysPart(k)) continue;
        if (S_KeysFocusable(k) && kitcore::ReachesInput(k)) out.push_back(k);
    }
    return out;
}

std::string S_KeysControlName(KitObject* window, KitObject* k) {
    std::string path = kitcore::ScriptPath(window, k);
    if (path.size() > window->name.size() && path.compare(0, window->name.size(), window->name) == 0)
        path = path.substr(window->name.size() + 1);
    if (path.empty()) path = !k->name.empty() ? k->name : (k->cls && k->cls->name ? k->cls->name : "?");
    return path.find(' ') == std::string::npos ? path : kitcore::Quote(path);
}

void S_KeysFinding(KitObject* window, KitObject* control, const std::string& check, const std::string& detail) {
    std::string line = "keys " + kitdraw::LayoutWindowName(window) + " " +
                       (control ? S_KeysControlName(window, control) : std::string("-")) + ": " + check +
                       (detail.empty() ? "" : " " + detail);
    if (g_crawlKeyFindings.insert(line).second) kit::JournalLine(line);
}

bool S_KeysGone(KitObject* window, const std::set<KitObject*>& tops) {
    if (window->destroyed) return true;
    for (KitObject* w : kitcore::TopWindows())
        if (kitcore::IsLive(w->self) && !tops.count(w)) return true;   // a key opened a window
    return false;
}

std::set<KitObject*> S_KeysTops() {
    std::set<KitObject*> tops;
    for (KitObject* w : kitcore::TopWindows())
        if (kitcore::IsLive(w->self)) tops.insert(w);
    return tops;
}

KitObject* S_KeysFocus() {
    KitObject* f = K(kitcore::FocusObject());
    return f && !f->destroyed ? f : nullptr;
}

// A key goes to the top-level window, whose focus (inside the child window checked) takes it.
void S_KeysPress(KitObject* window, int code, unsigned mods, const std::string& character = "") {
    KitObject* top = window;
    while (top->parent) top = top->parent;
    kitcore::PersonKey(top, code, character, mods);
}

// Why the focus may not be where it landed.
std::string S_KeysWhyNot(KitObject* window, KitObject* f, const std::vector<KitObject*>& controls) {
    if (!f || !kitcore::IsWithin(f, window)) return "leaves the window";
    if (std::find(controls.begin(), controls.end(), f) != controls.end()) return "";
    if (S_KeysPart(f)) return "";
    if (!kitcore::ReachesInput(f)) return "lands on a disabled or hidden control";
    return "lands on a control not drawn (a hidden page or panel)";
}

// Tab (or Shift+Tab) pressed as often as the window has controls, from the first; the controls
// visited in turn. A control that takes Tab itself (a grid, a multi-line field) is left with Ctrl+Tab.
bool S_KeysTabRound(KitObject* window, const std::vector<KitObject*>& controls, bool back, const std::set<KitObject*>& tops,
                std::vector<KitObject*>* visits) {
    const char* what = back ? "shift+tab" : "tab";
    unsigned shift = back ? EVT_MOD_SHIFT : 0;
    for (size_t i = 0; i < controls.size(); ++i) {
        KitObject* from = S_KeysFocus();
        S_KeysPress(window, KEY_CODE_TAB, shift);
        if (S_KeysGone(window, tops)) return false;
        KitObject* f = S_KeysFocus();
        // A grid walks its cells with Tab and a multi-line field types Tab as blanks: Ctrl+Tab leaves them.
        if (f == from && from && (IsA(from->self, LBOX_Class()) || IsA(from->self, TED_MTEdClass()))) {
            S_KeysPress(window, KEY_CODE_TAB, shift | EVT_MOD_CTRL);
            if (S_KeysGone(window, tops)) return false;
            f = S_KeysFocus();
        }
        if (f == from) {
            S_KeysFinding(window, from, what + std::string(" stays"), "on it: the control keeps the key");
            return false;
        }
        if (std::string why = S_KeysWhyNot(window, f, controls); !why.empty()) {
            S_KeysFinding(window, f && kitcore::IsWithin(f, window) ? f : from, what, why + " after " + (from ? S_KeysControlName(window, from) : "-"));
            return false;
        }
        while (f && S_KeysPart(f) && f->parent) f = f->parent;   // a part stands for its owner
        visits->push_back(f);
    }
    return true;
}

void S_KeysCheckTab(KitObject* window, const std::vector<KitObject*>& controls, const std::set<KitObject*>& tops) {
    if (controls.size() < 2) return;
    KitObject* first = controls.front();
    VOBJ_SetFocus(first->self);
    if (S_KeysGone(window, tops) || S_KeysFocus() != first) return;
    std::vector<KitObject*> forth;
    if (!S_KeysTabRound(window, controls, false, tops, &forth)) return;
    std::set<KitObject*> seen(forth.begin(), forth.end());
    for (KitObject* c : controls)
        if (!seen.count(c)) S_KeysFinding(window, c, "tab", "never reaches it");
    if (forth.back() != first) {
        std::string way;
        for (KitObject* v : forth) way += (way.empty() ? "" : ", ") + S_KeysControlName(window, v);
        S_KeysFinding(window, first, "tab", "does not come back round to it (" + way + ")");
        return;
    }
    std::vector<KitObject*> backward;
    if (!S_KeysTabRound(window, controls, true, tops, &backward)) return;
    // Back from the first: the controls before it in the forward round, last first.
    std::vector<KitObject*> want(forth.rbegin() + 1, forth.rend());
    want.push_back(first);
    for (size_t i = 0; i < want.size() && i < backward.size(); ++i)
        if (backward[i] != want[i]) {
            S_KeysFinding(window, backward[i], "shift+tab", "is not the way Tab came (" + S_KeysControlName(window, want[i]) + " expected)");
            return;
        }
}

// ---- Lists and trees -----------------------------------------------------------------------------

bool S_KeysRowSelected(KitObject* list, int row) {
    int cols = std::max(1, LBOX_GetNCols(list->self));
    for (int c = 1; c <= cols; ++c)
        if (LBOX_IsSelected(list->self, row, c)) return true;
    return false;
}

void S_KeysCheckList(KitObject* window, KitObject* list, const std::set<KitObject*>& tops) {
    void* o = list->self;
    int rows = LBOX_GetNRows(o);
    if (rows < 2) return;
    bool grid = LBOX_GetEditor(o) != nullptr;   // cells a person edits; Home and End stay in the row
    VOBJ_SetFocus(o);
    if (S_KeysGone(window, tops) || S_KeysFocus() != list) return;
    int row = 0;   // where the selection is now, once a key put it somewhere
    auto press = [&](const char* name, int code, int want, bool exact) {
        int before = row;
        S_KeysPress(window, code, 0);
        if (S_KeysGone(window, tops) || list->destroyed || S_KeysFocus() != list) return false;
        rows = LBOX_GetNRows(o);
        int now = LBOX_GetCurRow(o);
        // A grid's keys move its current cell; a list's move the selection with it.
        if (now < 1 || now > rows || (!grid && !S_KeysRowSelected(list, now))) {
            S_KeysFinding(window, list, name, "does not move the selection (row " + std::to_string(now) + " is not selected)");
            return false;
        }
        if (!grid && before && before != now && S_KeysRowSelected(list, before)) {
            S_KeysFinding(window, list, name, "leaves row " + std::to_string(before) + " selected");
            return false;
        }
        bool right = exact ? now == want : (want < 0 ? now < before : now > before);
        if (!right) {
            S_KeysFinding(window, list, name, "selects row " + std::to_string(now) + (exact ? ", not " + std::to_string(want) : ""));
            return false;
        }
        row = now;
        return true;
    };
    if (grid) {   // from its current row (none: Down goes to the first), Down and back Up
        int start = LBOX_GetCurRow(o);
        row = start;
        if (start >= rows) press("up", KEY_CODE_UP, start - 1, true) && press("down", KEY_CODE_DOWN, start, true);
        else press("down", KEY_CODE_DOWN, start < 1 ? 1 : start + 1, true) && press("up", KEY_CODE_UP, std::max(1, start), true);
        return;
    }
    press("home", KEY_CODE_HOME, 1, true) && press("down", KEY_CODE_DOWN, 2, true) &&
        press("end", KEY_CODE_END, rows, true) && press("up", KEY_CODE_UP, rows - 1, true) &&
        (rows < 3 || press("page up", KEY_CODE_PAGE_UP, -1, false)) && press("page down", KEY_CODE_PAGE_DOWN, 1, false);
}

// The nodes a tree shows, in order.
void S_KeysShown(void* tree, TVIEW_Node* node, std::vector<TVIEW_Node*>& out) {
    for (TVIEW_Node* c = TVIEW_GetRelative(tree, node, TVIEW_FIRST_CHILD, 0); c && out.size() < 100000;
         c = TVIEW_GetRelative(tree, c, TVIEW_NEXT, 0)) {
        out.push_back(c);
        if (TVIEW_IsExpanded(c)) S_KeysShown(tree, c, out);
    }
}

void S_KeysCheckTree(KitObject* window, KitObject* tree, const std::set<KitObject*>& tops) {
    void* o = tree->self;
    VOBJ_SetFocus(o);
    if (S_KeysGone(window, tops) || S_KeysFocus() != tree) return;
    TVIEW_Node* at = nullptr;
    auto press = [&](const char* name, int code, int wantIndex) {
        S_KeysPress(window, code, 0);
        if (S_KeysGone(window, tops) || tree->destroyed || S_KeysFocus() != tree) return false;
        std::vector<TVIEW_Node*> shown;
        S_KeysShown(o, TVIEW_GetRoot(o), shown);
        if (shown.size() < 2) return false;
        TVIEW_Node* want = wantIndex >= 0 ? shown[static_cast<size_t>(wantIndex)] : nullptr;
        if (wantIndex == -1) {   // the one after `at`
            auto it = std::find(shown.begin(), shown.end(), at);
            want = it != shown.end() && it + 1 != shown.end() ? *(it + 1) : nullptr;
        } else if (wantIndex == -2) {   // the one before `at`
            auto it = std::find(shown.begin(), shown.end(), at);
            want = it != shown.end() && it != shown.begin() ? *(it - 1) : nullptr;
        } else if (wantIndex == -3) {
            want = shown.back();
        }
        if (!want) return false;
        if (!TVIEW_IsSelected(want) || (at && at != want && TVIEW_IsSelected(at))) {
            S_KeysFinding(window, tree, name, std::string("does not move the selection to ") + kitcore::Quote(TVIEW_GetNodeText(want)));
            return false;
        }
        at = want;
        return true;
    };
    press("home", KEY_CODE_HOME, 0) && press("down", KEY_CODE_DOWN, -1) && press("end", KEY_CODE_END, -3) &&
        press("up", KEY_CODE_UP, -2);
}

// ---- Choice boxes ---------------------------------------------------------------------------------

void S_KeysCheckChoice(KitObject* window, KitObject* box, const std::set<KitObject*>& tops) {
    void* o = box->self;
    int count = static_cast<int>(box->items.size());
    if (count < 2) return;
    VOBJ_SetFocus(o);
    if (S_KeysGone(window, tops) || !kitcore::IsWithin(S_KeysFocus(), box)) return;
    auto shows = [&](const char* name) {
        int sel = CBOX_GetSelIndex(o);
        std::string text = CBOX_GetText(o);
        if (sel < 0 || sel >= static_cast<int>(box->items.size()) || box->items[static_cast<size_t>(sel)].text != text) {
            S_KeysFinding(window, box, name, "shows " + kitcore::Quote(text) + ", which is not the chosen item");
            return false;
        }
        return true;
    };
    auto press = [&](const char* name, int code, const std::string& character, int want) {
        S_KeysPress(window, code, 0, character);
        if (S_KeysGone(window, tops) || box->destroyed) return false;
        if (CBOX_GetSelIndex(o) != want) {
            S_KeysFinding(window, box, name, "chooses item " + std::to_string(CBOX_GetSelIndex(o)) + ", not " + std::to_string(want));
            return false;
        }
        return shows(name);
    };
    int sel = CBOX_GetSelIndex(o);
    int down = sel < 0 ? 0 : std::min(sel + 1, count - 1);
    if (down == sel) down = sel - 1;   // at the last item: Up first
    bool fine = down > sel ? press("down", KEY_CODE_DOWN, "", down) && press("up", KEY_CODE_UP, "", sel < 0 ? 0 : sel)
                           : press("up", KEY_CODE_UP, "", down) && press("down", KEY_CODE_DOWN, "", sel);
    if (!fine) return;
    // In a box that takes no typing (it has items and no `edit`), a letter another item starts with
    // chooses the next item after the chosen one (round the end) that starts with it.
    auto edit = box->attrs.find("edit");
    if (edit != box->attrs.end() && std::atoi(edit->second.c_str()) != 0) return;
    sel = CBOX_GetSelIndex(o);
    auto first = [&](int i) {
        const std::string& text = box->items[static_cast<size_t>(i)].text;
        return text.empty() ? 0 : std::tolower(static_cast<unsigned char>(text[0]));
    };
    for (int step = 1; step < count; ++step) {
        int i = (sel + step) % count;
        int letter = first(i);
        if (!std::isalnum(letter) || letter == first(sel)) continue;
        press("typed letter", KEY_CODE_CHAR, std::string(1, static_cast<char>(letter)), i);
        return;
    }
}

// ---- Notebooks --------------------------------------------------------------------------------------

void S_KeysCheckNotebook(KitObject* window, KitObject* book, const std::vector<KitObject*>& controls,
                     const std::set<KitObject*>& tops) {
    void* o = book->self;
    int pages = NBOOK_GetPageCount(o);
    if (pages < 2) return;
    int start = NBOOK_GetCurPage(o);
    KitObject* inside = nullptr;
    for (KitObject* c : controls)
        if (kitcore::IsWithin(c, book)) {
            inside = c;
            break;
        }
    if (!inside) return;
    VOBJ_SetFocus(inside->self);
    if (S_KeysGone(window, tops) || S_KeysFocus() != inside) return;
    // Every page lies inside the window: each is turned to as a click on its tab turns it, and its
    // layout checked.
    for (int i = 1; i <= pages && !S_KeysGone(window, tops) && !book->destroyed; ++i) {
        kitcore::TurnPage(book, (start + i) % pages);
        if (!S_KeysGone(window, tops)) kitcore::JournalLayoutOnce(window);
    }
    if (S_KeysGone(window, tops) || book->destroyed || NBOOK_GetCurPage(o) != start) return;
    auto turn = [&](const char* name, int code, int want) {
        S_KeysPress(window, code, EVT_MOD_CTRL);
        if (S_KeysGone(window, tops) || book->destroyed) return false;
        if (NBOOK_GetCurPage(o) != want) {
            S_KeysFinding(window, book, name, "turns to page " + std::to_string(NBOOK_GetCurPage(o)) + ", not " + std::to_string(want));
            return false;
        }
        return true;
    };
    for (int i = 1; i < pages; ++i)
        if (!turn("ctrl+page down", KEY_CODE_PAGE_DOWN, (start + i) % pages)) return;
    for (int i = pages - 2; i >= 0; --i)
        if (!turn("ctrl+page up", KEY_CODE_PAGE_UP, (start + i) % pages)) return;
}

// ---- Pop-up menus -------------------------------------------------------------------------------

void S_KeysCheckPopup(KitObject* window, KitObject* k, const std::set<KitObject*>& tops) {
    int before = g_crawlPopups;
    kitcore::RightClickAsPerson(k);
    if (S_KeysGone(window, tops) || k->destroyed || g_crawlPopups == before) return;   // no pop-up menu
    VOBJ_SetFocus(k->self);
    if (S_KeysGone(window, tops) || !kitcore::IsWithin(S_KeysFocus(), k)) return;
    before = g_crawlPopups;
    S_KeysPress(window, KEY_CODE_F10, EVT_MOD_SHIFT);
    if (S_KeysGone(window, tops)) return;
    if (g_crawlPopups == before) S_KeysFinding(window, k, "shift+f10", "opens no pop-up menu (a right click does)");
}

// A button a person takes for the window's way out without OK: labelled Cancel or Close, or
// marked "cancel" in its resource.
bool S_KeysCancelRole(KitObject* k) {
    if (!kitcore::IsA(k->self, BUT_ClassB()) || BUT_GetKind(k->self) != 0) return false;
    if (const char* marked = RES_GetAttr(k->self, "cancel"); marked && *marked) return std::atoi(marked) != 0;
    std::string label;
    for (char c : k->text)
        if (c != '&') label += c;
    return kitcore::EqualNoCase(label, "Cancel") || kitcore::EqualNoCase(label, "Close");
}

bool S_KeysHasCancel(KitObject* k, int depth = 0) {
    if (depth > 16) return false;
    for (KitObject* child : k->children) {
        if (child->destroyed || IsA(child->self, WIN_Class())) continue;
        if (S_KeysCancelRole(child) || S_KeysHasCancel(child, depth + 1)) return true;
    }
    return false;
}

}  // namespace

namespace kitcore {

void NotePopup() { ++g_crawlPopups; }

void NoteButtonPress(KitObject* button) {
    NoteEnterPress(button);
    if (!g_crawlWatchPresses || !button) return;
    std::string label;
    for (char c : button->text)
        if (c != '&') label += c;
    KitObject* window = S_KeysOwnWindow(button);
    bool isDefault = window && BUT_GetDefault(window->self) == button->self;
    g_crawlPressed.push_back(label + "|" + button->name + "|" + (isDefault ? "1" : "0"));
}

void CheckKeys(KitObject* window) {
    Pin pin;
    if (!window || window->destroyed || window->hidden) return;
    CurrentEventKeeper keeper;
    std::set<KitObject*> tops = S_KeysTops();
    Guarded("keys", [&] {
        kitdraw::WindowLayout layout = kitdraw::Layout(window);
        std::vector<KitObject*> controls = S_KeysControls(window, layout);
        std::vector<Kept> kept(controls.begin(), controls.end());
        S_KeysCheckTab(window, controls, tops);
        std::vector<KitObject*> books;
        for (const kitdraw::Placed& p : layout.objects)
            if (IsA(p.object->self, NBOOK_Class()) && S_KeysOwnWindow(p.object) == window) books.push_back(p.object);
        std::vector<Kept> keptBooks(books.begin(), books.end());
        for (size_t i = 0; i < kept.size() && !S_KeysGone(window, tops); ++i) {
            KitObject* k = kept[i];
            if (!k || !ReachesInput(k)) continue;
            if (IsA(k->self, LBOX_Class())) S_KeysCheckList(window, k, tops);
            if (IsA(k->self, LBOX_Class()) && !S_KeysGone(window, tops) && (k = kept[i]) && ReachesInput(k))
                CheckListByKeysAndClicks(window, k);
            else if (IsA(k->self, TVIEW_Class())) S_KeysCheckTree(window, k, tops);
            else if (IsA(k->self, CBOX_Class())) S_KeysCheckChoice(window, k, tops);
            if (S_KeysGone(window, tops)) break;
            if ((k = kept[i]) && ReachesInput(k) && (IsA(k->self, LBOX_Class()) || IsA(k->self, TVIEW_Class()) || IsA(k->self, TED_Class())))
                S_KeysCheckPopup(window, k, tops);
        }
        for (KitObject* book : keptBooks)
            if (!S_KeysGone(window, tops) && book && ReachesInput(book)) S_KeysCheckNotebook(window, book, S_KeysControls(window, kitdraw::Layout(window)), tops);
    });
}

void CheckEscape(KitObject* window) {
    Pin pin;
    if (!window || window->destroyed || window->hidden) return;
    CurrentEventKeeper keeper;
    bool hasCancel = window->modalRunning || S_KeysHasCancel(window) || std::atoi(RES_GetAttr(window->self, "escape")) != 0 ||
                     PressToolbarCancel(window, false);
    g_crawlPressed.clear();
    g_crawlWatchPresses = true;
    Guarded("keys", [&] { PersonKey(window, KEY_CODE_ESCAPE, "", 0); });
    g_crawlWatchPresses = false;
    for (const std::string& pressed : g_crawlPressed) {
        std::string label = pressed.substr(0, pressed.find('|'));
        bool isDefault = pressed.back() == '1';
        bool cancel = EqualNoCase(label, "Cancel") || EqualNoCase(label, "Close") || Lower(pressed).find("cancel") != std::string::npos;
        if (!cancel && (isDefault || EqualNoCase(label, "OK") || EqualNoCase(label, "Save") || EqualNoCase(label, "Apply")))
            S_KeysFinding(window, nullptr, "escape", "presses " + Quote(label) + ", not Cancel");
    }
    if (!hasCancel && window->destroyed) S_KeysFinding(window, nullptr, "escape", "closes a window that has no Cancel");
}

}  // namespace kitcore
