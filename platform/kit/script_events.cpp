// Script commands that act as the user: typing (106/108 per character, a spin field's number 151,
// then 210), keys, Tab
// (106, then 107 to the field and on to its window), Enter (210), focus, clicks (104/105, the
// list's cell click 215; a button's press and a cell's select are clicks too), double clicks
// (226) and right clicks on cells and nodes, notebook pages
// (174 before, 175 after), drops on targets (133, then 134 unless refused) and the drawing pass.
#include "platform/kit/display.h"
#include "platform/kit/draw.h"
#include "platform/kit/internal.h"
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"
#include "platform/kit/scriptcmd.h"
#include "platform/kit/tview_detail.h"
#include "platform/kit/tview_input.h"
#include "platform/kit/utf8.h"
#include "platform/os/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using kitcore::K;
using kitcore::ScriptCall;

namespace {

bool S_ReachesInput(const KitObject* k) { return kitcore::ReachesInput(k); }

bool S_ScriptStroke(KitObject* k, int code, const std::string& character, unsigned mods) {
    return kitcore::Stroke(k, code, character, mods);
}

// Focus to the object as a user's click or typing gives it; false when the object went.
bool S_Focus(KitObject* k) {
    VOBJ_SetFocus(k->self);
    return !k->destroyed;
}

// "type W.F \"text\"": a person's click into the field (the focus moves there, the field left
// reports its change), Ctrl+A, and each grapheme one key stroke (a letter with its accents, a flag,
// an emoji with its modifiers come whole, as a keyboard's input method gives them; a stray byte is
// typed as U+FFFD), as a person's typing over the selected text is. An empty text deletes the selection.
// The field commits only what it commits for a person: at Enter (the script's `enter`) or as the
// focus leaves it (128). In a list box the cell editor (opened on the current cell when it is not
// open) takes the same keys, and its cell commits as a person's typing does: at Enter or Tab, or
// as the person leaves the cell.
bool C_Type(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    void* o = k->self;
    if (!c.Need(3)) return c.Fail("type needs a text: " + c.line);
    if (!S_ReachesInput(k) || !k->editable) return c.Fail(c.words[1] + " does not take input");
    const std::string& text = c.words[2];
    if (CLASS_IsSubclass(k->cls, LBOX_Class())) {
        if (!S_Focus(k)) return true;
        if (!LBOX_IsEditorOpen(o) && !LBOX_BeginEdit(o)) return c.Fail(c.words[1] + " has no cell to edit");
        if (k->destroyed || !S_ScriptStroke(k, KEY_CODE_CTRL_CHAR, "A", EVT_MOD_CTRL)) return true;
        if (text.empty() && !S_ScriptStroke(k, KEY_CODE_BACKSPACE, "", 0)) return true;
        for (const std::string& ch : os::Utf8Graphemes(kitcore::Utf8Clean(text)))
            if (!S_ScriptStroke(k, KEY_CODE_CHAR, ch, 0)) return true;
        return true;
    }
    if (kitcore::FocusObject() != o) {
        kitcore::ClickAsPerson(k);
        if (k->destroyed) return true;
        if (kitcore::FocusObject() != o) return c.Fail(c.words[1] + " did not take the focus");
    }
    if (!kitcore::Stroke(k, KEY_CODE_CTRL_CHAR, "A", EVT_MOD_CTRL)) return true;
    if (text.empty() && !kitcore::Stroke(k, KEY_CODE_DELETE, "", 0)) return true;
    for (const std::string& ch : os::Utf8Graphemes(kitcore::Utf8Clean(text)))
        if (!S_ScriptStroke(k, KEY_CODE_CHAR, ch, 0)) return true;
    return true;
}

// key, tab and enter: the object takes the focus, then the key goes to it as a person's key does.
bool C_Key(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!c.IsNumber(2)) return c.Fail("key needs a code: " + c.line);
    if (!kitcore::KeyboardMakes(c.Int(2))) return c.Fail("no key of a keyboard has code " + c.words[2] + ": " + c.line);
    std::string character;
    if (c.Need(4) && !c.words[3].empty()) character = kitcore::Utf8Chars(c.words[3]).front();
    unsigned mods = c.Need(5) ? static_cast<unsigned>(std::atoi(c.words[4].c_str())) : 0;
    if (!S_Focus(k)) return true;
    kitcore::KeyTo(k, c.Int(2), character, mods);
    return true;
}

bool C_Tab(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    bool back = c.Need(3) && STR_CompareNoCase(c.words[2].c_str(), "back") == 0;
    if (!S_Focus(k)) return true;
    kitcore::KeyTo(k, KEY_CODE_TAB, "", back ? EVT_MOD_SHIFT : 0);
    return true;
}

bool C_Enter(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!S_Focus(k)) return true;
    kitcore::KeyTo(k, KEY_CODE_ENTER, "\n", 0);
    return true;
}

bool C_Focus(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!S_ReachesInput(k)) return c.Fail(c.words[1] + " cannot take the focus (disabled or hidden)");
    S_Focus(k);
    return true;
}

// What a click lands on: a list-box cell (row, col), or a tree node (its text) and its part, or a
// part of a tree view's client area.
struct S_Spot {
    int row = 0, col = 0;
    TVIEW_Node* node = nullptr;
    int part = TVIEW_HIT_LABEL;
    bool whole = false;   // the widget itself, not a cell of it
};

// The part a tree click names: "expander", "icon" or "label" of a node; "@empty", "@heading",
// "@divider" or "@beyond" of the client area. -1 for any other word.
int S_TreePart(const std::string& word) {
    static const std::pair<const char*, int> parts[] = {
        {"expander", TVIEW_HIT_EXPANDER}, {"icon", TVIEW_HIT_ICON}, {"label", TVIEW_HIT_LABEL},
        {"@empty", TVIEW_HIT_CLIENT}, {"@heading", TVIEW_HIT_HEADING}, {"@divider", TVIEW_HIT_DIVIDER},
        {"@beyond", TVIEW_HIT_BEYOND}};
    for (const auto& [name, part] : parts)
        if (word == name) return part;
    return -1;
}

bool S_ParseSpot(const ScriptCall& c, KitObject* k, size_t at, S_Spot* spot) {
    if (CLASS_IsSubclass(k->cls, LBOX_Class())) {
        if (!c.IsNumber(at) || !c.IsNumber(at + 1)) return c.Fail(c.words[0] + " on a list box needs a row and a column: " + c.line);
        spot->row = c.Int(at);
        spot->col = c.Int(at + 1);
        if (spot->row < 0 || spot->col < 0 || spot->row > LBOX_GetNRows(k->self) || spot->col > LBOX_GetNCols(k->self))
            return c.Fail("no cell " + c.words[at] + "," + c.words[at + 1] + " in " + c.words[1]);
    } else if (CLASS_IsSubclass(k->cls, TVIEW_Class())) {
        if (!c.Need(at + 1)) return c.Fail(c.words[0] + " on a tree view needs a node text or a part: " + c.line);
        if (c.words[at].rfind('@', 0) == 0) {
            spot->part = S_TreePart(c.words[at]);
            if (spot->part < 0) return c.Fail("no part " + c.words[at] + " of a tree view's client area");
            return true;
        }
        spot->node = kitcore::NodeByText(TVIEW_GetRoot(k->self), c.words[at]);
        if (!spot->node) return c.Fail("no node " + kitcore::Quote(c.words[at]) + " in " + c.words[1]);
        if (c.Need(at + 2) && !c.IsNumber(at + 1)) {
            spot->part = S_TreePart(c.words[at + 1]);
            if (spot->part < 0 || c.words[at + 1][0] == '@') return c.Fail("no part " + c.words[at + 1] + " of a node");
        }
    }
    return true;
}

// A mouse press and release on the spot, delivered as a person's click there is (person.h): on a
// left click a list's cell becomes current, is selected alone (the anchor too) and reports 215; a
// tree gets the click on the node (216, whose default selects it) or in the client area (234),
// with either button; a button is pressed (150); a double click follows with 226. The click is
// made at the spot's drawn point. A script may click what is not drawn (a row scrolled away, a
// node under a closed one, a widget of a window not shown): it gets the same events, made at the
// widget's corner, so existing scripts keep their meaning.
void S_Click(KitObject* k, const S_Spot& spot, int button, bool twice, unsigned mods, bool byKeys = false) {
    KitObject* window = k;
    while (window->parent) window = window->parent;
    kitdraw::Hit hit;
    hit.object = k;
    hit.kind = kitdraw::Hit::Object;
    if (CLASS_IsSubclass(k->cls, LBOX_Class()) && !spot.whole) {
        hit.kind = kitdraw::Hit::Cell;
        hit.row = spot.row;
        hit.col = spot.col;
    } else if (CLASS_IsSubclass(k->cls, TVIEW_Class())) {
        hit.kind = spot.node ? kitdraw::Hit::Node : kitdraw::Hit::TreeArea;
        hit.node = spot.node;
        hit.part = spot.part;
    }
    int x = 0, y = 0;
    if (CLASS_IsSubclass(window->cls, WIN_Class())) {
        kitdraw::WindowLayout layout = kitdraw::Layout(window);
        for (const kitdraw::Placed& p : layout.objects)
            if (p.object == k) hit.box = p.box;
        if (!kitdraw::DrawnPoint(window, layout, hit, &x, &y)) {
            x = hit.box.x + 1;
            y = hit.box.y + 1;
        }
    }
    // A pop-up opened by keys opens at the item it was opened for, not where the pointer was.
    if (byKeys) kitcore::DisplayNotePopupSpot(window, x, y);
    kitcore::DeliverPress(window, hit, button, mods, twice ? 2 : 1, x, y, true);
    kitcore::DeliverRelease(x, y, mods);
}

}  // namespace

namespace kitcore {

void ClickAsPerson(KitObject* k) { S_Click(k, S_Spot{}, 1, false, 0); }

void RightClickAsPerson(KitObject* k) {
    S_Spot spot;
    if (CLASS_IsSubclass(k->cls, LBOX_Class()) && LBOX_GetNRows(k->self) > 0) {
        spot.row = std::max(1, std::min(LBOX_GetCurRow(k->self), LBOX_GetNRows(k->self)));
        spot.col = 1;
    } else if (CLASS_IsSubclass(k->cls, TVIEW_Class())) {
        spot.node = TVIEW_GetFocusNode(k->self);
        if (!spot.node) spot.node = TVIEW_GetRelative(k->self, TVIEW_GetRoot(k->self), TVIEW_FIRST_CHILD, 0);
    }
    S_Click(k, spot, 3, false, 0);
}

void ClickNodeAsPerson(KitObject* tree, TVIEW_Node* node) {
    S_Spot spot;
    spot.node = node;
    S_Click(tree, spot, 1, false, 0);
}

void ContextClickAsPerson(KitObject* k) {
    void* o = k->self;
    S_Spot spot;
    if (CLASS_IsSubclass(k->cls, TVIEW_Class())) {
        spot.node = TVIEW_GetFocusNode(o);
        if (!spot.node || !TVIEW_IsSelected(spot.node)) {
            spot.node = nullptr;
            if (DynArray* selected = TVIEW_GetSelNodes(o)) {
                if (selected->count > 0) spot.node = static_cast<TVIEW_Node*>(selected->items[0]);
                ARR_Dispose(selected);
            }
        }
        if (!spot.node) spot.part = TVIEW_HIT_CLIENT;
    } else if (CLASS_IsSubclass(k->cls, LBOX_Class())) {
        int rows = LBOX_GetNRows(o), cols = std::max(1, LBOX_GetNCols(o));
        spot.row = LBOX_GetCurRow(o);
        spot.col = std::clamp(LBOX_GetCurCol(o), 1, cols);
        for (int r = 1; r <= rows && (spot.row < 1 || spot.row > rows); ++r)
            for (int c = 1; c <= cols; ++c)
                if (LBOX_IsSelected(o, r, c)) {
                    spot.row = r;
                    spot.col = c;
                    break;
                }
        if (spot.row < 1 || spot.row > rows) spot.whole = true;   // no row in hand: the list itself
    }
    S_Click(k, spot, 3, false, 0, true);
}

}  // namespace kitcore

namespace {

// The words a spot takes after the object: a list's row and column, a tree's node and its part
// (or a part of the client area), none for other objects.
size_t S_SpotWords(const ScriptCall& c, KitObject* k) {
    if (CLASS_IsSubclass(k->cls, LBOX_Class())) return 2;
    if (!CLASS_IsSubclass(k->cls, TVIEW_Class())) return 0;
    if (c.Need(3) && c.words[2].rfind('@', 0) == 0) return 1;
    return c.Need(4) && S_TreePart(c.words[3]) >= 0 ? 2 : 1;
}

// "click W.X [spot] [mods]": the modifier bits held (8 Shift, 16 Ctrl) follow the spot.
bool S_ClickCommand(const ScriptCall& c, int button, bool twice) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (k->hidden) return c.Fail(c.words[1] + " is hidden");
    S_Spot spot;
    if (!S_ParseSpot(c, k, 2, &spot)) return false;
    size_t modsAt = 2 + S_SpotWords(c, k);
    if (c.Need(modsAt + 1) && !c.IsNumber(modsAt)) return c.Fail(c.words[0] + " modifiers must be a number: " + c.line);
    unsigned mods = c.Need(modsAt + 1) ? static_cast<unsigned>(c.Int(modsAt)) : 0;
    S_Click(k, spot, button, twice, mods);
    return true;
}

bool C_Click(const ScriptCall& c) { return S_ClickCommand(c, 1, false); }

// "press W.B": a person's click at the button's drawn centre. The focus moves to the button (the
// field left reports its change first) and the release over it presses it; a button that cannot
// be pressed is an error of the script's.
bool C_Press(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, BUT_ClassB())) return c.Fail(c.words[1] + " is not a button");
    if (!S_ReachesInput(k) || !k->editable) return c.Fail(c.words[1] + " cannot be pressed (disabled, read-only or hidden)");
    S_Click(k, S_Spot{}, 1, false, 0);
    return true;
}

// "select W.L row col": a person's click on the cell, as `click W.L row col` is.
bool C_Select(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, LBOX_Class())) return c.Fail(c.words[1] + " is not a list box");
    if (!S_ReachesInput(k)) return c.Fail(c.words[1] + " does not take input (disabled or hidden)");
    S_Spot spot;
    if (!S_ParseSpot(c, k, 2, &spot)) return false;
    S_Click(k, spot, 1, false, 0);
    return true;
}
bool C_DoubleClick(const ScriptCall& c) { return S_ClickCommand(c, 1, true); }
bool C_RightClick(const ScriptCall& c) { return S_ClickCommand(c, 3, false); }

bool C_Page(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    void* o = k->self;
    if (!CLASS_IsSubclass(k->cls, NBOOK_Class())) return c.Fail(c.words[1] + " is not a notebook");
    if (!c.IsNumber(2) || c.Int(2) < 0 || c.Int(2) >= NBOOK_GetPageCount(o)) return c.Fail("no page " + (c.Need(3) ? c.words[2] : "") + " in " + c.words[1]);
    // A click on the page's tab, delivered as a person's is.
    KitObject* window = k;
    while (window->parent) window = window->parent;
    kitdraw::Hit hit;
    hit.kind = kitdraw::Hit::Tab;
    hit.object = k;
    hit.index = c.Int(2);
    kitcore::DeliverPress(window, hit, 1, 0, 1, 0, 0, true);
    kitcore::DeliverRelease(0, 0, 0);
    return true;
}

// drag W.S [row col] W.T [row col]: a drop handed over whole, for the kit's own tests (a person
// drags with a press, moves and a release: `sweep`).
bool C_Drag(const ScriptCall& c) {
    KitObject* source = c.Object(1);
    if (!source) return false;
    size_t at = 2;
    DND_Drop drop{source->self, 0, 0, nullptr, 0, 0};
    if (c.IsNumber(at) && c.IsNumber(at + 1)) {
        drop.sourceRow = c.Int(at);
        drop.sourceCol = c.Int(at + 1);
        at += 2;
    }
    KitObject* target = c.Object(at);
    if (!target) return false;
    const std::string& targetName = c.words[at];
    if (c.IsNumber(at + 1) && c.IsNumber(at + 2)) {
        drop.targetRow = c.Int(at + 1);
        drop.targetCol = c.Int(at + 2);
    }
    drop.target = target->self;
    std::string what = "drop " + c.words[1] + " on " + targetName;
    if (!DND_IsDropEnabled(target->self)) {
        kit::JournalLine(what + " refused (not a drop target)");
        return true;
    }
    if (CLASS_IsSubclass(target->cls, LBOX_Class())) kitcore::SetLboxEventCell(target->self, drop.targetRow, drop.targetCol);
    DND_Accept(target->self, 1);
    EVT_SetCurrent(0, 0, 0, 1, 0);
    RES_NotifyData(target->self, KEV_DRAG_OVER, &drop);
    if (target->destroyed) return true;
    if (!DND_IsAccepted(target->self)) {
        kit::JournalLine(what + " refused");
        return true;
    }
    RES_NotifyData(target->self, KEV_DROP, &drop);
    kit::JournalLine(what);
    return true;
}

bool C_Draw(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    kitcore::DrawPass(k->self, c.words[1]);
    return true;
}

const kitcore::ScriptCommandRegistrar kType("type", &C_Type, "type W.F \"text\"");
const kitcore::ScriptCommandRegistrar kKey("key", &C_Key, "key W.F code [char [mods]]");
const kitcore::ScriptCommandRegistrar kTab("tab", &C_Tab, "tab W.F [back]");
const kitcore::ScriptCommandRegistrar kEnter("enter", &C_Enter, "enter W.F");
const kitcore::ScriptCommandRegistrar kFocus("focus", &C_Focus, "focus W.F", kitcore::VerbUse::KitTests);
const kitcore::ScriptCommandRegistrar kPress("press", &C_Press, "press W.B");
const kitcore::ScriptCommandRegistrar kSelect("select", &C_Select, "select W.L row col");
const kitcore::ScriptCommandRegistrar kClick("click", &C_Click, "click W.X [row col | \"node\"] [mods]");
const kitcore::ScriptCommandRegistrar kDoubleClick("dclick", &C_DoubleClick, "dclick W.X [row col | \"node\"] [mods]");
const kitcore::ScriptCommandRegistrar kRightClick("rclick", &C_RightClick, "rclick W.X [row col | \"node\"] [mods]");
const kitcore::ScriptCommandRegistrar kPage("page", &C_Page, "page W.N index");
const kitcore::ScriptCommandRegistrar kDrag("drag", &C_Drag, "drag W.S [row col] W.T [row col]",
                                           kitcore::VerbUse::KitTests);
const kitcore::ScriptCommandRegistrar kDraw("draw", &C_Draw, "draw W.X");

}  // namespace
