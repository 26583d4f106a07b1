// What the crawl checks of a window's keys around its dialogs and lists: after a dialog a command
// opened is closed, the focus is back on the control that had it (the dialog's opener) and the
// next Tab moves it; a row of a list selected with the keys leaves the window's buttons enabled
// or disabled exactly as a click on that row does; Escape on a question that a closing window
// asks keeps the window and its data; Enter in a field that acts on it (its own procedure changes
// what the window shows) presses no button as well. Findings are journaled as the other key checks' are,
// "keys <window> <control>: <check> <detail>", once per process.
#include "platform/kit/layout_check.h"
#include "platform/kit/person.h"
#include "platform/kit/kittest.h"
#include "platform/kit/render.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using kitcore::IsA;
using kitcore::K;

namespace {

std::set<std::string> g_dialogKeyFindings;

void S_DialogKeysFinding(KitObject* window, KitObject* control, const std::string& check, const std::string& detail) {
    std::string name = control ? kitcore::ScriptPath(window, control) : "-";
    if (control && name.size() > window->name.size() && name.compare(0, window->name.size() + 1, window->name + ".") == 0)
        name = name.substr(window->name.size() + 1);
    if (name.empty()) name = control && !control->name.empty() ? control->name : "?";
    std::string line = "keys " + kitdraw::LayoutWindowName(window) + " " + name + ": " + check + " " + detail;
    if (g_dialogKeyFindings.insert(line).second) kit::JournalLine(line);
}

KitObject* S_DialogFocused() {
    KitObject* f = K(kitcore::FocusObject());
    return f && !f->destroyed ? f : nullptr;
}

KitObject* S_TopOf(KitObject* k) {
    while (k && k->parent) k = k->parent;
    return k;
}

// The window's push buttons (not those of child windows inside it), each as "name=on|off".
void S_ButtonStates(KitObject* k, std::vector<std::string>& out, int depth = 0) {
    if (depth > 16) return;
    for (KitObject* child : k->children) {
        if (child->destroyed || IsA(child->self, WIN_Class())) continue;
        if (IsA(child->self, BUT_ClassB()) && BUT_GetKind(child->self) == 0 && !child->hidden)
            out.push_back((child->name.empty() ? child->text : child->name) + "=" +
                          (kitcore::ReachesInput(child) && child->editable ? "on" : "off"));
        S_ButtonStates(child, out, depth + 1);
    }
}

// A person's left click on the list's cell, at its drawn place.
void S_ClickCell(KitObject* list, int row, int col) {
    KitObject* top = S_TopOf(list);
    kitdraw::Hit hit;
    hit.object = list;
    hit.kind = kitdraw::Hit::Cell;
    hit.row = row;
    hit.col = col;
    int x = 0, y = 0;
    kitdraw::WindowLayout layout = kitdraw::Layout(top);
    for (const kitdraw::Placed& p : layout.objects)
        if (p.object == list) hit.box = p.box;
    if (!kitdraw::DrawnPoint(top, layout, hit, &x, &y)) {
        x = hit.box.x + 1;
        y = hit.box.y + 1;
    }
    kitcore::DeliverPress(top, hit, 1, 0, 1, x, y, true);
    kitcore::DeliverRelease(x, y, 0);
}

// What a person sees of the window's data: its text fields' texts and its lists' rows.
void S_Data(KitObject* k, std::string& out, int depth = 0) {
    if (depth > 16) return;
    for (KitObject* child : k->children) {
        if (child->destroyed || IsA(child->self, WIN_Class())) continue;
        if (IsA(child->self, TED_Class())) out += child->name + "=" + child->text + "\n";
        else if (IsA(child->self, LBOX_Class())) out += child->name + "#" + std::to_string(LBOX_GetNRows(child->self)) + "\n";
        S_Data(child, out, depth + 1);
    }
}

// While Enter is checked in a field: the window's data before the key, and what a button press
// during the key found.
struct S_EnterWatch {
    bool on = false;
    KitObject* window = nullptr;
    std::string before, atPress, pressed;
};
S_EnterWatch g_enter;

// The questions a closing window asked while Escape answered them.
int g_escapedQuestions = 0;
std::string g_escapedText;
bool g_escapeQuestions = false;

}  // namespace

namespace kitcore {

void CheckListByKeysAndClicks(KitObject* window, KitObject* list) {
    Pin pin;
    void* o = list->self;
    if (LBOX_GetEditor(o) || LBOX_GetNRows(o) < 2 || !ReachesInput(list)) return;
    std::vector<Kept> tops;
    for (KitObject* w : TopWindows())
        if (IsLive(w->self)) tops.push_back(w);
    auto gone = [&] {
        if (window->destroyed || list->destroyed || !ReachesInput(list)) return true;
        size_t live = 0;
        for (KitObject* w : TopWindows()) live += IsLive(w->self) ? 1 : 0;
        return live != tops.size();   // a click or a key opened (or closed) a window
    };
    int col = std::max(1, std::min(LBOX_GetCurCol(o), LBOX_GetNCols(o)));
    // From row 2 to row 1, once with Up, once with a click.
    S_ClickCell(list, 2, col);
    if (gone() || S_DialogFocused() != list) return;
    PersonKey(S_TopOf(list), KEY_CODE_UP, "", 0);
    if (gone() || LBOX_GetCurRow(o) != 1) return;
    std::vector<std::string> byKeys;
    S_ButtonStates(window, byKeys);
    S_ClickCell(list, 2, col);
    if (gone()) return;
    S_ClickCell(list, 1, col);
    if (gone()) return;
    std::vector<std::string> byClicks;
    S_ButtonStates(window, byClicks);
    for (size_t i = 0; i < byKeys.size() && i < byClicks.size(); ++i)
        if (byKeys[i] != byClicks[i]) {
            S_DialogKeysFinding(window, list, "row by keys",
                                "leaves " + byKeys[i] + " where a click on the row leaves " + byClicks[i]);
            return;
        }
}

FocusWatch WatchFocus(KitObject* window) {
    FocusWatch watch;
    watch.window = window;
    KitObject* f = S_DialogFocused();
    if (f && IsWithin(f, window)) watch.focus = f;
    watch.shown = TopWindowsShown();
    return watch;
}

void CheckFocusAfterDialogs(const FocusWatch& watch) {
    Pin pin;
    KitObject* window = watch.window;
    KitObject* opener = watch.focus;
    if (!window || !opener || TopWindowsShown() == watch.shown || ActiveWindow() != S_TopOf(window)) return;
    if (!ReachesInput(opener) || (IsA(opener->self, BUT_ClassB()) && !opener->editable)) return;
    KitObject* top = S_TopOf(window);
    KitObject* target = KeyTarget(top);
    if (target != opener) {
        S_DialogKeysFinding(window, opener, "after a dialog",
                            "the focus is on " + (target ? ScriptPath(top, target) : std::string("nothing")) + ", not on the control that had it");
        return;
    }
    // A grid or a multi-line field takes Tab itself: Ctrl+Tab leaves it.
    bool ownsTab = (IsA(opener->self, LBOX_Class()) && LBOX_GetEditor(opener->self)) || IsA(opener->self, TED_MTEdClass());
    PersonKey(top, KEY_CODE_TAB, "", ownsTab ? EVT_MOD_CTRL : 0);
    if (!window->destroyed && S_DialogFocused() == opener && TabStops(window).size() > 1)
        S_DialogKeysFinding(window, opener, "after a dialog", "the first tab does not move the focus");
}

void NoteEnterPress(KitObject* button) {
    if (!g_enter.on || !g_enter.pressed.empty() || !button) return;
    for (char c : button->text)
        if (c != '&') g_enter.pressed += c;
    if (g_enter.pressed.empty()) g_enter.pressed = button->name;
    S_Data(g_enter.window, g_enter.atPress);
}

void CheckEnterInFields(KitObject* window) {
    Pin pin;
    if (!window || window->destroyed) return;
    std::vector<Kept> fields;
    for (KitObject* stop : TabStops(window))
        if (IsA(stop->self, TED_Class()) && !IsA(stop->self, TED_MTEdClass()) && stop->editable && RES_GetNfy(stop->self) &&
            !(stop->parent && (IsA(stop->parent->self, CBOX_Class()) || IsA(stop->parent->self, LBOX_Class()))))
            fields.push_back(stop);
    KitObject* top = S_TopOf(window);
    for (KitObject* field : fields) {
        if (window->destroyed || !field || !ReachesInput(field)) return;
        std::string kept = field->text;
        VOBJ_SetFocus(field->self);
        if (S_DialogFocused() != field) continue;
        PersonKey(top, KEY_CODE_CHAR, "Q", 0);   // a value to act on
        if (window->destroyed || field->destroyed) return;
        g_enter = S_EnterWatch{};
        g_enter.on = true;
        g_enter.window = window;
        S_Data(window, g_enter.before);
        PersonKey(top, KEY_CODE_ENTER, "\n", 0);
        S_EnterWatch seen = g_enter;
        g_enter = S_EnterWatch{};
        if (!seen.pressed.empty() && seen.atPress != seen.before) {
            S_DialogKeysFinding(window, field, "enter", "acts in the field and presses " + Quote(seen.pressed) + " too");
            return;
        }
        if (window->destroyed || field->destroyed) return;
        TED_SetText(field->self, kept.c_str());   // the field keeps its text
    }
}

bool EnterChecked() { return g_enter.on; }

bool EscapingQuestions() { return g_escapeQuestions; }

void NoteEscapedQuestion(const std::string& text) {
    ++g_escapedQuestions;
    if (g_escapedText.empty()) g_escapedText = text;
}

void CloseByEscapingQuestions(KitObject* window) {
    Pin pin;
    std::string name = kitdraw::LayoutWindowName(window);
    RES_ObjHandle handle = RES_GetObjHandle(window->self);
    g_escapedQuestions = 0;
    g_escapedText.clear();
    g_escapeQuestions = true;
    Guarded("crawl", [&] { UserClose(window->self); });
    g_escapeQuestions = false;
    if (!g_escapedQuestions || RES_FromObjHandle(handle)) return;
    std::string line = "keys " + name + " -: escape on the question " + Quote(g_escapedText) + " closes the window: its data is lost";
    if (g_dialogKeyFindings.insert(line).second) kit::JournalLine(line);
}

}  // namespace kitcore
