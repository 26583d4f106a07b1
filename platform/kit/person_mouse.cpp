// A person's mouse in the kit: a press, release, move or wheel turn at a point of a top-level
// window is hit-tested on the window as drawn and delivered to the widget there as the kit's own
// mouse events (104, 105 with position, button, modifiers and click count); the widget's family
// then does what it does with a click (a detail tree's heading divider dragged sizes its column).
// The script's clicks are delivered the same way.
#include "platform/kit/person.h"

#include "platform/kit/display.h"
#include "platform/kit/kittest.h"
#include "platform/kit/later.h"
#include "platform/kit/render.h"
#include "platform/kit/scriptcmd.h"
#include "platform/kit/tview_detail.h"
#include "platform/kit/tview_input.h"

#include <algorithm>
#include <cctype>
#include <deque>

using kitcore::IsA;
using kitcore::K;
using kitdraw::Hit;

namespace kitcore {

namespace {

// The press a release belongs to: the widget that took it and what the press did.
struct Pressed {
    Kept window;             // the window and widget by handle: either may be gone by the release
    Hit hit;
    int button = 0;
    int clickCount = 0;
    bool consumed = false;   // a procedure consumed the press: no button press, no family action
    bool active = false;
    bool named = false;      // the script named the spot: the release keeps the press's position
    Kept object;             // the pressed widget (hit.object while it lives)
    int caret = -1;          // a one-line field's caret placed by the press: a drag selects from there
    // A press on a detail tree's heading divider: the column it sizes, the press's x and the
    // column's width then; moves with the button held size it, the release ends the change.
    int sizingCol = 0, sizingX = 0, sizingWidth = 0;
    // A press on a scroll bar's thumb: the bar's axis (0 down, 1 across), the press's point along
    // it, the value then and the bar's measures; moves with the button held drag the thumb.
    int thumbAxis = -1, thumbFrom = 0, thumbValue = 0, thumbTrack = 0, thumbPage = 0, thumbMax = 0;
};
Pressed g_pressed;
// A person's moves with the button held that the script's sweep gives, for a press that follows
// the mouse itself (EVT_TrackMouse) where no display gives them; in the pressed window.
struct Move {
    int x, y;
};
std::deque<Move> g_sweepMoves;
KitObject* g_pressing = nullptr;   // the window of a person's press being delivered (it may track)

bool S_StillThere(KitObject* k) { return k && IsLive(k->self); }

bool S_OneLineField(void* o);

// A left Shift press on a one-line field is the field's before the field takes the focus: its
// procedure may take it for itself (a data-bound field marks itself for the window's Cut and
// Copy fields then, and the focus stays where it was); one it leaves takes the focus, and the
// selection runs to the point.
bool S_TakesFocusFirst(KitObject* k, int button, unsigned mods) {
    return !(button == 1 && (mods & EVT_MOD_SHIFT) && S_OneLineField(k->self));
}

// Widgets a click gives the focus to; a click on a window's face, a label, a panel or a read-only
// (greyed) button leaves the focus where it is.
bool S_TakesFocus(KitObject* k) {
    if (!ReachesInput(k)) return false;
    void* o = k->self;
    if (IsA(o, BUT_ClassB()) && !k->editable) return false;
    return IsA(o, TED_Class()) || IsA(o, CBOX_Class()) || IsA(o, LBOX_Class()) || IsA(o, TVIEW_Class()) ||
           IsA(o, BUT_ClassB()) || IsA(o, PBUT_Class()) || IsA(o, IBUT_Class()) || IsA(o, BUT_ClassD()) ||
           IsA(o, CBUT_Class()) || IsA(o, RBUT_Class()) || IsA(o, CHART_Class());
}

// A list whose resource says `select = rows` selects whole rows (a list of records); others
// select the cells clicked (a grid).
bool S_RowSelect(KitObject* list) {
    auto it = list->attrs.find("select");
    return it != list->attrs.end() && EqualNoCase(it->second, "rows");
}

void S_SelectCells(void* o, int row, int firstCol, int lastCol, bool on) {
    for (int c = firstCol; c <= lastCol; ++c) LBOX_SelectCell(o, row, c, on ? 1 : 0);
}

// Whether the node is still one of the tree's (a click may have rebuilt the tree).
bool S_InTree(void* tview, TVIEW_Node* node, TVIEW_Node* under = nullptr, int depth = 0) {
    if (!node || depth > 64) return false;
    if (!under) under = TVIEW_GetRoot(tview);
    for (TVIEW_Node* n = TVIEW_GetRelative(tview, under, TVIEW_FIRST_CHILD, 0); n; n = TVIEW_GetRelative(tview, n, TVIEW_NEXT, 0))
        if (n == node || S_InTree(tview, node, n, depth + 1)) return true;
    return false;
}

void S_SetPosition(const Hit& hit, int x, int y) {
    if (S_StillThere(hit.object)) EVT_SetMousePos(hit.object->self, x - hit.box.x, y - hit.box.y);
}

bool S_OneLineField(void* o) { return IsA(o, TED_Class()) && !IsA(o, TED_MTEdClass()) && !IsA(o, CBOX_Class()); }

// A person's left press in a one-line field puts the caret at the character drawn nearest the
// point; with Shift the selection runs from where it was anchored to there. (The script's clicks
// name no point in the text and leave the caret to its `type` and `key`.)
void S_PlaceCaret(KitObject* k, const kitdraw::Box& box, int x, unsigned mods) {
    void* o = k->self;
    int to = kitdraw::FieldCaretAt(k, box, x);
    if (!(mods & EVT_MOD_SHIFT)) {
        TED_SetCursor(o, to);
        return;
    }
    int start = 0, end = 0, cursor = TED_GetCursor(o);
    TED_GetSel(o, &start, &end);
    int anchor = end <= start ? cursor : (cursor == start ? end : start);
    TED_SetSel(o, anchor, to);
}

// The class of a byte for a double click's word: a word's (letters, digits, "_" and every byte of
// a character beyond ASCII), a blank, or another mark.
int S_WordClass(unsigned char c) {
    if (c >= 0x80 || std::isalnum(c) || c == '_') return 0;
    return std::isspace(c) ? 1 : 2;
}

// A double click selects the word at the caret the press placed (or the run of blanks or marks
// there); a secret field shows no words, so the whole of it. A triple click selects the field's
// whole text, which is its one line.
void S_SelectByClicks(KitObject* k, int clickCount) {
    void* o = k->self;
    const std::string& text = k->text;
    auto secret = k->attrs.find("secret");
    bool hidden = secret != k->attrs.end() && !secret->second.empty() && secret->second != "0";
    if (clickCount >= 3 || hidden || text.empty()) {
        TED_SelectAll(o);
        return;
    }
    int size = static_cast<int>(text.size());
    int at = std::clamp(TED_GetCursor(o), 0, size);
    // The character the caret stands before, or the last one at the end; a word touching the
    // caret on its left wins over a blank on its right.
    int pick = at < size ? at : size - 1;
    if (at > 0 && S_WordClass(static_cast<unsigned char>(text[at - 1])) == 0 &&
        (at == size || S_WordClass(static_cast<unsigned char>(text[at])) != 0))
        pick = at - 1;
    int kind = S_WordClass(static_cast<unsigned char>(text[pick]));
    int start = pick, end = pick + 1;
    while (start > 0 && S_WordClass(static_cast<unsigned char>(text[start - 1])) == kind) --start;
    while (end < size && S_WordClass(static_cast<unsigned char>(text[end])) == kind) ++end;
    TED_SetSel(o, start, end);
}

// A press on a tool button: the pointer enters it (223) and it is pressed (104); the release
// lets the pointer leave (224). Disabled buttons and separators take no press.
void S_PressTool(const Hit& hit, int button, unsigned mods) {
    void* tb = hit.object->self;
    if (!ToolButtonEnabled(tb, hit.index)) return;
    // A tool button acts on its window as it is: the focused field's change is reported first.
    ReportPendingChange(nullptr);
    if (!IsLive(tb) || !ToolButtonEnabled(tb, hit.index)) return;
    TBAR_GoTo(tb, hit.index);
    RES_Notify(tb, TBAR_EV_ENTER);
    if (!IsLive(tb)) return;
    TBAR_GoTo(tb, hit.index);
    EVT_SetCurrent(0, 0, mods, button, 0);
    EVT_SetMousePos(tb, TBAR_GetButX(tb) + 1, TBAR_GetButY(tb) + 1);
    RES_Notify(tb, KEV_MOUSE_DOWN);
    g_pressed.active = IsLive(tb);
}

// A press on a widget: it takes the focus when it is one that takes it; 104 (a tree's node as data); unless a
// procedure consumed it, a tree reports the click on the node or area (216, 234), a list's left
// click selects and reports the cell (215); a second click of a double click then reports 226.
void S_PressWidget(KitObject* window, const Hit& hit, int button, unsigned mods, int clickCount, int x, int y, bool named) {
    KitObject* k = hit.object;
    void* o = k->self;
    bool list = IsA(o, LBOX_Class()), tree = IsA(o, TVIEW_Class());
    // The second press of a double click; a third (a field's triple click) is a click again.
    bool twice = clickCount == 2;
    if (S_TakesFocus(k) && S_TakesFocusFirst(k, button, mods)) {
        VOBJ_SetFocus(o);
        if (!S_StillThere(k)) return;
    }
    // The position first: a tree takes the node under it as its hit, which a spot the script
    // names (perhaps not drawn) then replaces.
    S_SetPosition(hit, x, y);
    if (list && hit.kind == Hit::Cell) SetLboxEventCell(o, hit.row, hit.col);
    // A tree's default takes a person's press itself: the node under the point is clicked (216 or
    // 234, then 226 for a second press), so a tree's press carries the double click. The spot
    // the script names is the press's hit, and its click follows from here.
    if (tree && named) {
        SetTviewHit(o, hit.node, hit.part);
        TviewScriptPress(o);
    }
    // A right press on a list's row not selected selects it alone first, so its pop-up menu acts on
    // what the pointer is on. (A tree's right click on a node reaches its procedure as the node's
    // click, which selects it as the tree's owner says.)
    if (button == 3 && list && hit.kind == Hit::Cell && hit.row >= 1 && hit.col >= 1 && hit.row <= LBOX_GetNRows(o) &&
        hit.col <= LBOX_GetNCols(o) && !LBOX_IsSelected(o, hit.row, hit.col)) {
        ListSelect(k, hit.row, hit.col, 0);
        if (!S_StillThere(k)) return;
    }
    EVT_SetCurrent(0, 0, mods, button, tree && twice ? 1 : 0);
    RES_NotifyData(o, KEV_MOUSE_DOWN, hit.node);
    if (!S_StillThere(k)) return;
    g_pressed.active = true;
    g_pressed.consumed = VOBJ_IsConsumed() != 0;
    if (tree && !g_pressed.consumed && button == 1 && hit.kind == Hit::TreeArea && hit.part == TVIEW_HIT_HEADING) {
        PressTreeHeading(o, hit.col);
        if (!S_StillThere(k)) return;
    }
    if (tree && !g_pressed.consumed && button == 1 && hit.kind == Hit::TreeArea && hit.part == TVIEW_HIT_DIVIDER && hit.col >= 1) {
        g_pressed.sizingCol = hit.col;
        g_pressed.sizingX = x;
        g_pressed.sizingWidth = TVIEW_GetColWidth(o, hit.col);
    }
    if (tree && !named) return;
    if (!g_pressed.consumed && tree) {
        EVT_SetCurrent(0, 0, mods, button, twice ? 1 : 0);
        RES_NotifyData(o, hit.node ? KEV_TVIEW_NODE_CLICK : KEV_TVIEW_CLIENT_CLICK, hit.node);
    } else if (!g_pressed.consumed && list && button == 1 && hit.kind == Hit::Cell) {
        ListSelect(k, hit.row, hit.col, mods);
        EVT_SetCurrent(0, 0, mods, button, 0);
        RES_Notify(o, KEV_CELL_CLICK);
    } else if (!g_pressed.consumed && !named && button == 1 && S_OneLineField(o) && ReachesInput(k)) {
        if (!S_TakesFocusFirst(k, button, mods)) {
            VOBJ_SetFocus(o);
            if (!S_StillThere(k)) return;
        }
        S_PlaceCaret(k, hit.box, x, mods);
        bool extends = (mods & EVT_MOD_SHIFT) != 0;
        if (!extends && clickCount >= 2)
            S_SelectByClicks(k, clickCount);
        else if (!extends)
            g_pressed.caret = TED_GetCursor(o);
    } else if (!g_pressed.consumed && IsA(o, CBOX_Class()) && button == 1 && ReachesInput(k)) {
        // The drop-down opens while the button is down; the person's choice is the item chosen.
        int index = -1;
        if (DisplayChoice(window, o, hit.box.x, hit.box.y, hit.box.w, hit.box.h, &index) && index >= 0 && S_StillThere(k))
            PickChoice(k, index);
    }
    if (!S_StillThere(k)) return;
    if (twice) {
        EVT_SetCurrent(0, 0, mods, button, 1);
        RES_NotifyData(o, KEV_DOUBLE_CLICK, hit.node);
    }
}

// A child window's frame: its close box closes it as the script's `close` does; an icon opens
// where it was. Moving and sizing by the caption and corner are the display's drags (the outline
// follows the pointer there), ending in the script's `place`.
void S_PressFrameButton(const Hit& hit) {
    KitObject* child = hit.object;
    if (hit.kind == Hit::FrameClose) {
        ReportPendingChange(child->self);   // its changed field reports before it closes
        if (S_StillThere(child)) UserClose(child->self);
    } else if (hit.kind == Hit::FrameIcon) {
        WIN_Restore(child->self);
        if (S_StillThere(child)) WIN_Activate(child->self);
    }
}

std::string S_TreeSpot(const Hit& hit) {
    if (!hit.node) {
        switch (hit.part) {
        case TVIEW_HIT_HEADING: return "@heading";
        case TVIEW_HIT_DIVIDER: return "@divider";
        case TVIEW_HIT_BEYOND: return "@beyond";
        default: return "@empty";
        }
    }
    std::string spot = Quote(TVIEW_GetNodeText(hit.node));
    if (hit.part == TVIEW_HIT_EXPANDER) spot += " expander";
    if (hit.part == TVIEW_HIT_ICON) spot += " icon";
    return spot;
}

}  // namespace

// A list's left click on a cell: it becomes current; without a modifier it is selected alone and
// is the anchor; Ctrl toggles it (a row in a list of records) and makes it the anchor; Shift
// selects from the anchor to it (the rows between, or the cells of the rectangle), keeping the
// anchor.
void ListSelect(KitObject* k, int row, int col, unsigned mods) {
    void* o = k->self;
    bool rows = S_RowSelect(k);
    int first = rows ? 1 : col, last = rows ? std::max(1, LBOX_GetNCols(o)) : col;
    LBOX_Cell anchor = LBOX_GetAnchor(o);
    LBOX_SetCurCell(o, row, col);
    if ((mods & EVT_MOD_SHIFT) && anchor.row >= 1 && anchor.row <= LBOX_GetNRows(o)) {
        LBOX_UnselectAll(o);
        int fromCol = rows ? first : std::min<int>(anchor.col, col), toCol = rows ? last : std::max<int>(anchor.col, col);
        for (int r = std::min<int>(anchor.row, row); r <= std::max<int>(anchor.row, row); ++r) S_SelectCells(o, r, fromCol, toCol, true);
    } else if (mods & EVT_MOD_CTRL) {
        S_SelectCells(o, row, first, last, LBOX_IsSelected(o, row, col) == 0);
        LBOX_SetAnchor(o);
    } else {
        LBOX_UnselectAll(o);
        S_SelectCells(o, row, first, last, true);
        LBOX_SetAnchor(o);
    }
    LBOX_SetFocusCur(o);
}

void PickChoice(KitObject* cbox, int index) {
    CBOX_GoToIndex(cbox->self, index);
    if (!CBOX_IsValid(cbox->self)) return;
    CBOX_SelectCur(cbox->self);
    RES_Notify(cbox->self, KEV_CHOICE_MADE);
}

void TurnPage(KitObject* notebook, int page) {
    void* o = notebook->self;
    if (page == NBOOK_GetCurPage(o)) return;
    // The turn sends 174 before (a procedure that consumes it keeps the page) and 175 after.
    NBOOK_SetCurPage(o, page);
    if (S_StillThere(notebook) && NBOOK_GetCurPage(o) != page)
        kit::JournalLine("page " + ScriptPath(kitcore::K(VOBJ_GetWindow(o)), notebook) + " stays " + std::to_string(NBOOK_GetCurPage(o)));
}

// A press into a child window that is not its panel's active one (its body, a widget in it, its
// caption) makes it active first, outermost first: it comes to the front, and its main window
// takes its menu bar and toolbar state (event 117), as a click on its caption does. Its close box
// closes it without that.
void S_ActivateChildWindowsOf(const Hit& hit) {
    if (hit.kind == Hit::None || hit.kind == Hit::MenuTitle || hit.kind == Hit::FrameClose || hit.kind == Hit::ToolButton) return;
    std::vector<KitObject*> children;
    for (KitObject* k = hit.object; k && k->parent; k = k->parent)
        if (IsA(k->self, WIN_Class())) children.push_back(k);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        KitObject* child = *it;
        if (!S_StillThere(child) || !child->parent || child->parent->activeChild == child) continue;
        Guarded("person", [&] { WIN_Activate(child->self); });
    }
}

void S_StartThumb(int axis, int from, int value, int track, int page, int max) {
    g_pressed.active = true;
    g_pressed.thumbAxis = axis;
    g_pressed.thumbFrom = from;
    g_pressed.thumbValue = value;
    g_pressed.thumbTrack = track;
    g_pressed.thumbPage = page;
    g_pressed.thumbMax = max;
}

// A press on a scroll panel's bar (or a window's, larger than the screen): before or after the
// thumb a page back or on, the thumb itself dragged.
void S_PressPanelBar(KitObject* window, const Hit& hit, int button, int x, int y) {
    if (button != 1) return;
    KitObject* k = hit.object;
    kitdraw::WindowLayout layout = kitdraw::Layout(window);
    for (const kitdraw::WindowLayout::Scroller& sc : layout.scrollers) {
        if (sc.object != k) continue;
        bool across = hit.part == 1;
        int page = std::max(kitdraw::kRowHeight, (across ? sc.view.w : sc.view.h) - kitdraw::kRowHeight);
        if (hit.index != 0) {
            kitdraw::ScrollBy(k, across ? hit.index * page : 0, across ? 0 : hit.index * page);
            return;
        }
        if (across) S_StartThumb(1, x, k->scrollX, sc.view.w, sc.view.w, sc.contentW);
        else S_StartThumb(0, y, k->scrollY, sc.view.h, sc.view.h, sc.contentH);
        return;
    }
}

// The thumb being dragged follows the pointer: the value its new place gives.
void S_DragThumb(const Pressed& p, int x, int y) {
    int at = kitdraw::ThumbOf(p.thumbTrack, p.thumbValue, p.thumbPage, p.thumbMax).at + (p.thumbAxis == 1 ? x : y) - p.thumbFrom;
    int value = kitdraw::ValueAtThumb(p.thumbTrack, p.thumbPage, p.thumbMax, at);
    KitObject* k = p.object;
    if (p.hit.kind == Hit::PanelScroll) {
        if (p.thumbAxis == 1) kitdraw::ScrollBy(k, value - k->scrollX, 0);
        else kitdraw::ScrollBy(k, 0, value - k->scrollY);
        return;
    }
    void* bar = kitdraw::PanelListBar(k);
    if (!bar || value == SBAR_GetValue(bar)) return;
    Guarded("person", [&] {   // as the bar's actions tell it: 151 with action 7 (the thumb), then 150
        SBAR_SetValue(bar, value);
        RES_NotifyData(bar, 151, reinterpret_cast<void*>(static_cast<intptr_t>(7)));
        if (RES_IsLive(bar)) RES_Notify(bar, 150);
    });
}

void DeliverPress(KitObject* window, const Hit& hit, int button, unsigned mods, int clickCount, int x, int y, bool named) {
    Pin pin;
    g_pressed = Pressed{window, hit, button, clickCount, false, false, named, hit.object};
    if (!S_StillThere(hit.object)) return;
    S_ActivateChildWindowsOf(hit);
    if (!S_StillThere(hit.object)) return;
    switch (hit.kind) {
    case Hit::None:
    case Hit::MenuTitle: return;   // a menu bar's menus are the display's to drop down
    case Hit::ToolButton: S_PressTool(hit, button, mods); return;
    case Hit::FrameClose:
    case Hit::FrameIcon:
    case Hit::FrameCaption:
    case Hit::FrameCorner:
        if (button == 1) S_PressFrameButton(hit);
        return;
    case Hit::ListScroll: {
        if (void* bar = kitdraw::PanelListBar(hit.object)) {   // a panel list's bar: its procedure moves the rows
            if (hit.index == 0) {   // its thumb, dragged
                if (button == 1)
                    S_StartThumb(0, y, SBAR_GetValue(bar), kitdraw::PanelListBarBox(hit.box).h, SBAR_GetPage(bar), SBAR_GetMax(bar));
                return;
            }
            SBAR_Action(bar, hit.index < 0 ? 3 : 4);
            return;
        }
        int& first = kitdraw::FirstRow(hit.object);
        first = hit.index < 0 ? std::max(1, first - 10) : std::min(LBOX_GetNRows(hit.object->self), first + 10);
        return;
    }
    case Hit::PanelScroll: S_PressPanelBar(window, hit, button, x, y); return;
    case Hit::Tab:
        if (button == 1) TurnPage(hit.object, hit.index);
        return;
    case Hit::Cell:
    case Hit::Node:
    case Hit::TreeArea:
    case Hit::Object: S_PressWidget(window, hit, button, mods, clickCount, x, y, named); return;
    }
}

// The width a heading divider dragged to x gives its column (at least a few units, so its
// divider can still be taken).
int S_DraggedWidth(const Pressed& p, int x) { return std::max(8, p.sizingWidth + x - p.sizingX); }

// The end of a person's drag of a heading divider: the column takes its width, then 218 with the
// column and the heading's press (150 with the column) that ends the drag, as a list hears a
// width change; a drag that changed nothing is no change.
void S_EndColumnSizing(const Pressed& p, int x) {
    void* o = p.object->self;
    int width = S_DraggedWidth(p, x);
    TVIEW_SetColWidth(o, p.sizingCol, width);
    if (width == p.sizingWidth) return;
    void* data = reinterpret_cast<void*>(static_cast<intptr_t>(p.sizingCol));
    RES_NotifyData(o, KEV_COLUMN_SIZED, data);
    if (S_StillThere(p.object)) RES_NotifyData(o, KEV_PRESS, data);
}

void DeliverRelease(int x, int y, unsigned mods) {
    Pin pin;
    struct ForgetOver {   // where the display saw the button let go serves this release only
        ~ForgetOver() { SetReleaseOver(nullptr, 0, 0); }
    } forget;
    Pressed pressed = g_pressed;
    g_pressed = Pressed{};
    KitObject* k = pressed.object;
    if (!pressed.active || !k) return;
    void* o = k->self;
    if (pressed.hit.kind == Hit::ToolButton) {
        if (TBAR_GoTo(o, pressed.hit.index)) RES_Notify(o, TBAR_EV_LEAVE);
        return;
    }
    // A push button pressed and released over itself is pressed (150), as its default does for
    // the script's `press`; a read-only one is not. One that is not drawn (a script's click on a
    // widget of a page not shown) counts as released over itself.
    const kitdraw::Box& box = pressed.hit.box;
    bool inside = box.w <= 0 || box.h <= 0 || box.Contains(x, y);
    if (IsA(o, BUT_ClassB()) && pressed.button == 1 && !pressed.consumed && inside && ReachesInput(k) && k->editable) {
        BUT_Press(o);
        if (!S_StillThere(k)) return;
    }
    if (pressed.sizingCol && IsA(o, TVIEW_Class())) {
        S_EndColumnSizing(pressed, x);
        if (!S_StillThere(k)) return;
    }
    if (!pressed.named) S_SetPosition(pressed.hit, x, y);
    EVT_SetCurrent(0, 0, mods, pressed.button, pressed.clickCount == 2 ? 1 : 0);
    RES_NotifyData(o, KEV_MOUSE_UP, IsA(o, TVIEW_Class()) && S_InTree(o, pressed.hit.node) ? pressed.hit.node : nullptr);
    // A drag the person's press started and nothing dropped yet ends here: on what is drawn under
    // the pointer, or nowhere.
    if (!pressed.named && DND_GetDrag()) DropAtRelease(pressed.window, x, y);
}

// A person's move with the button held over a one-line field the press put the caret in: the
// selection runs from that caret to the character under the pointer.
void DeliverMotion(int x, int y) {
    const Pressed& p = g_pressed;
    KitObject* k = p.object;
    // A heading divider being dragged: the column follows the pointer as it is drawn.
    if (p.active && p.sizingCol && S_StillThere(k) && IsA(k->self, TVIEW_Class())) {
        TVIEW_SetColWidth(k->self, p.sizingCol, S_DraggedWidth(p, x));
        return;
    }
    if (p.active && p.thumbAxis >= 0 && S_StillThere(k)) {
        S_DragThumb(p, x, y);
        return;
    }
    if (!p.active || p.consumed || p.named || p.button != 1 || p.caret < 0 || !k) return;
    if (!S_OneLineField(k->self) || !ReachesInput(k)) return;
    TED_SetSel(k->self, p.caret, kitdraw::FieldCaretAt(k, p.hit.box, x));
    S_SetPosition(p.hit, x, y);
}

bool PersonTrack(VOBJ_Point* point) {
    if (!g_pressing || !g_pressed.object) return false;
    int x = 0, y = 0;
    bool held = false;
    if (!g_sweepMoves.empty()) {
        x = g_sweepMoves.front().x;
        y = g_sweepMoves.front().y;
        g_sweepMoves.pop_front();
        held = true;
    } else if (!DisplayTrackMouse(g_pressing, &x, &y, &held)) {
        return false;
    }
    S_SetPosition(g_pressed.hit, x, y);
    if (point) VOBJ_GetMousePos(g_pressed.hit.object->self, point);
    return held;
}

std::string VerbOf(KitObject* window, const Hit& hit, int button, int clickCount) {
    if (!hit.object) return "";
    std::string path = ScriptPath(window, hit.object);
    if (path.empty()) return "";
    std::string click = button == 3 ? "rclick" : clickCount == 2 ? "dclick" : "click";
    switch (hit.kind) {
    case Hit::ToolButton: return "toolbar " + path + " " + std::to_string(hit.index);
    case Hit::Tab: return "page " + path + " " + std::to_string(hit.index);
    case Hit::FrameClose: return "close " + path;
    case Hit::Cell: return click + " " + path + " " + std::to_string(hit.row) + " " + std::to_string(hit.col);
    case Hit::Node:
    case Hit::TreeArea: return click + " " + path + " " + S_TreeSpot(hit);
    case Hit::Object: return click + " " + path;
    default: return "";
    }
}

void PersonMouse(KitObject* window, MouseKind kind, int button, int x, int y, unsigned mods, int clickCount) {
    if (!S_StillThere(window)) return;
    if (kind == MouseKind::Release) {
        DeliverRelease(x, y, mods);
        return;
    }
    if (kind == MouseKind::Motion) {
        if (window == g_pressed.window) DeliverMotion(x, y);
        return;
    }
    kitdraw::WindowLayout layout = kitdraw::Layout(window);
    Hit hit = kitdraw::HitAt(window, layout, x, y);
    if (kind == MouseKind::Scroll) {
        // The wheel scrolls the list, tree or multi-line field under the pointer by three rows.
        if (hit.object && IsA(hit.object->self, TED_MTEdClass())) {   // a multi-line field's lines
            kitdraw::ScrollField(hit.object, button == 4 ? -3 : 3);
            return;
        }
        for (KitObject* up = hit.object; up; up = up->parent)   // a panel list's rows, under any of its fields
            if (void* bar = kitdraw::PanelListBar(up)) {
                Guarded("person", [&] {
                    for (int i = 0; i < 3 && RES_IsLive(bar); ++i) SBAR_Action(bar, button == 4 ? 1 : 2);
                });
                return;
            }
        if (!hit.object || !(IsA(hit.object->self, LBOX_Class()) || IsA(hit.object->self, TVIEW_Class()))) {
            // A scroll panel (or a window larger than the screen) holding the point: three rows,
            // across with Shift.
            for (KitObject* up = hit.object; up; up = up->parent)
                for (const kitdraw::WindowLayout::Scroller& sc : layout.scrollers)
                    if (sc.object == up && ((mods & EVT_MOD_SHIFT) ? sc.horizontal : sc.vertical)) {
                        int step = (button == 4 ? -3 : 3) * kitdraw::kRowHeight;
                        kitdraw::ScrollBy(up, (mods & EVT_MOD_SHIFT) ? step : 0, (mods & EVT_MOD_SHIFT) ? 0 : step);
                        return;
                    }
            return;
        }
        int& first = kitdraw::FirstRow(hit.object);
        first = button == 4 ? std::max(1, first - 3) : first + 3;
        return;
    }
    if (kind != MouseKind::Press) return;
    // A press into a window that is not the active one makes it active first.
    if (ActiveWindow() != window && !window->modalRunning) {
        Guarded("person", [&] { WIN_Show(window->self); });
        if (!S_StillThere(window)) return;
        layout = kitdraw::Layout(window);
        hit = kitdraw::HitAt(window, layout, x, y);
    }
    std::string verb = VerbOf(window, hit, button, clickCount);
    if (!verb.empty()) kit::JournalLine("person " + verb);
    // A disabled widget, or one in a disabled panel, takes no click.
    if (hit.object && hit.kind != Hit::MenuTitle && !ReachesInput(hit.object)) return;
    KitObject* outer = g_pressing;
    g_pressing = window;
    DeliverPress(window, hit, button, mods, clickCount, x, y, false);
    g_pressing = outer;
}

}  // namespace kitcore

namespace {

// "hit W x y [button [mods [count]]]": a person's click at (x, y) of top-level window W as drawn
// (its client area, below no title bar), pressed and released through the road a real window's
// mouse takes; button 1 unless given, mods the kit's modifier bits, count 2 for the second click
// of a double click and 3 for the third of a triple click.
KitObject* S_TopWindowNamed(const std::string& name);

bool C_Hit(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    // A child window of the same name does not count: the click is on the top-level window.
    if (k->parent || !CLASS_IsSubclass(k->cls, WIN_Class())) k = S_TopWindowNamed(c.words[1]);
    if (!k) return c.Fail(c.words[1] + " is not a top-level window");
    for (size_t i = 2; i < c.words.size() && i < 7; ++i)
        if (!c.IsNumber(i)) return c.Fail("hit needs numbers: " + c.line);
    if (!c.Need(4)) return c.Fail("hit needs x and y: " + c.line);
    int button = c.Need(5) ? c.Int(4) : 1;
    unsigned mods = c.Need(6) ? static_cast<unsigned>(c.Int(5)) : 0;
    int count = c.Need(7) ? c.Int(6) : 1;
    kitcore::PersonMouse(k, kitcore::MouseKind::Press, button, c.Int(2), c.Int(3), mods, count);
    kitcore::PersonMouse(k, kitcore::MouseKind::Release, button, c.Int(2), c.Int(3), mods, count);
    return true;
}

const kitcore::ScriptCommandRegistrar kHit("hit", &C_Hit, "hit W x y [button [mods [count]]]");

// "wheel W x y up|down": a person's turn of the mouse wheel by one notch over (x, y) of top-level
// window W as drawn.
bool C_Wheel(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, WIN_Class()) || k->parent) return c.Fail(c.words[1] + " is not a top-level window");
    if (c.words.size() != 5 || !c.IsNumber(2) || !c.IsNumber(3) || (c.words[4] != "up" && c.words[4] != "down"))
        return c.Fail("wheel needs W x y up|down: " + c.line);
    kitcore::PersonMouse(k, kitcore::MouseKind::Scroll, c.words[4] == "up" ? 4 : 5, c.Int(2), c.Int(3), 0, 0);
    return true;
}

const kitcore::ScriptCommandRegistrar kWheel("wheel", &C_Wheel, "wheel W x y up|down");

// "sweep W x y W2 x2 y2 [mods]": a person's left press at (x, y) of top-level window W, moved with
// the button held to (x2, y2) of top-level window W2 (W again, or another window on the screen),
// and released there: a drag, a lasso, a selection in a field.
// The top-level window of that name (a child window of the same name does not count).
KitObject* S_TopWindowNamed(const std::string& name) {
    for (KitObject* k : kitcore::LiveObjects())
        if (!k->parent && !k->destroyed && CLASS_IsSubclass(k->cls, WIN_Class()) && k->name == name) return k;
    return nullptr;
}

bool C_Sweep(const kitcore::ScriptCall& c) {
    KitObject* from = c.Object();
    if (!from) return false;
    if (c.words.size() < 7) return c.Fail("sweep needs W x y W2 x2 y2: " + c.line);
    if (!CLASS_IsSubclass(from->cls, WIN_Class()) || from->parent) return c.Fail(c.words[1] + " is not a top-level window");
    KitObject* to = S_TopWindowNamed(c.words[4]);
    if (!to) return c.Fail("no top-level window " + c.words[4] + " for: " + c.line);
    for (size_t i : {2u, 3u, 5u, 6u})
        if (!c.IsNumber(i)) return c.Fail("sweep needs numbers: " + c.line);
    unsigned mods = c.Need(8) ? static_cast<unsigned>(c.Int(7)) : 0;
    int x = c.Int(2), y = c.Int(3), x2 = c.Int(5), y2 = c.Int(6);
    // The end point as the pressed window sees it: another window lies where the kit placed it.
    int ex = x2 + (to->rect.left - from->rect.left), ey = y2 + (to->rect.top - from->rect.top);
    kitcore::g_sweepMoves.clear();
    for (int step = 1; step <= 4; ++step) kitcore::g_sweepMoves.push_back({x + (ex - x) * step / 4, y + (ey - y) * step / 4});
    kitcore::PersonMouse(from, kitcore::MouseKind::Press, 1, x, y, mods, 1);
    // Moves the press did not follow itself reach the pressed widget one by one.
    while (!kitcore::g_sweepMoves.empty()) {
        kitcore::Move m = kitcore::g_sweepMoves.front();
        kitcore::g_sweepMoves.pop_front();
        kitcore::PersonMouse(from, kitcore::MouseKind::Motion, 1, m.x, m.y, mods, 0);
    }
    if (to != from) kitcore::SetReleaseOver(to, x2, y2);
    kitcore::PersonMouse(from, kitcore::MouseKind::Release, 1, ex, ey, mods, 1);
    return true;
}

const kitcore::ScriptCommandRegistrar kSweep("sweep", &C_Sweep, "sweep W x y W2 x2 y2 [mods]");

}  // namespace
