// Toolbars: the "TBar" class, its buttons with their information records, looks, sizes, flags,
// data words and enabled states, the cursor, the layout and the events 221, 223 and 224.
#include "platform/kit/family.h"
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"
#include "platform/kit/scriptcmd.h"

#include <algorithm>

using kitcore::K;

namespace {

using kitcore::ToolbarRole;

// One entry of the bar. A width or height of 0 means no size of its own, so S_Layout uses the
// toolbar's default. rect is derived: only S_Layout writes it, so it is as old as the last layout.
// The struct has no destructor that frees ownFonts, so whoever removes an entry must release them
// first.
struct S_Button {
    int kind = TBAR_KIND_BUTTON;
    ToolbarRole role = ToolbarRole::Button;
    // Once this is set, S_CopyInfo still replaces the kind but leaves the role alone.
    bool roleFromResource = false;   // the resource's word decides, not the kind
    intptr_t word = 0;
    std::string textA, label, textB, textC;
    void* images[3] = {nullptr, nullptr, nullptr};
    TBAR_LookState look[3] = {};
    // One font per look state, owned by the button; TBAR_GetButLook and TBAR_SetButLook keep
    // look[i].font pointing at the same font.
    void* ownFonts[3] = {nullptr, nullptr, nullptr};
    void* data = nullptr;
    int width = 0;
    int height = 0;
    int flag = 0;
    bool enabled = true;
    int lookState = 0;
    VOBJ_Rect rect{0, 0, 0, 0};
};

// Releases a font the toolbar owns (it may already be gone when the kit is reset).
void S_ReleaseFont(void*& font) {
    if (font && kitcore::IsLive(font)) RES_Release(font);
    font = nullptr;
}

// The state behind a toolbar object. Most calls work on the button at the cursor, so callers move
// the cursor first and then ask or change.
struct S_Toolbar : FamilyState {
    std::vector<S_Button> buttons;
    // It is -1 exactly while there are no buttons: adding puts it on the new button, deleting
    // pulls it back into range, and TBAR_GoTo refuses an index outside the list.
    int cursor = -1;
    TBAR_Info info{4, 2, 0, 4, 4, 10, 1, 2, 22, 22, 0, 30};
    ~S_Toolbar() override {
        for (S_Button& b : buttons)
            for (void*& font : b.ownFonts) S_ReleaseFont(font);
    }
};

S_Toolbar& S_Bar(const void* toolbar, const char* call) { return kitcore::State<S_Toolbar>(toolbar, TBAR_Class(), call); }

// The button at the cursor; raises when there is none.
S_Button& S_CurButton(S_Toolbar& bar, const char* call) {
    // The returned reference points into the vector, so it must not be used after a button is
    // added or deleted.
    if (bar.cursor < 0 || bar.cursor >= static_cast<int>(bar.buttons.size()))
        kitcore::Raise(ERR_CODE_RANGE, std::string(call) + ": the toolbar's cursor stands on no button");
    return bar.buttons[static_cast<size_t>(bar.cursor)];
}

// A button made or changed through the calls takes its role from its kind.
ToolbarRole S_RoleOfKind(int kind) {
    return kind == TBAR_KIND_SEPARATOR ? ToolbarRole::Separator
         : kind == TBAR_KIND_ROWBREAK  ? ToolbarRole::RowBreak
                                       : ToolbarRole::Button;
}

bool S_IsButton(const S_Button& b) { return b.role == ToolbarRole::Button; }

}  // namespace

namespace kitcore {

// An index outside the list answers Separator, so a caller sees something that cannot be pressed
// instead of an error.
ToolbarRole ToolButtonRole(const void* toolbar, int index) {
    S_Toolbar& bar = S_Bar(toolbar, "toolbar");
    return index >= 0 && index < static_cast<int>(bar.buttons.size()) ? bar.buttons[static_cast<size_t>(index)].role
                                                                      : ToolbarRole::Separator;
}

// Borrows the cursor to ask about another button and puts it back; TBAR_GoTo sends no event, so
// handlers notice nothing. The order of the && matters: when TBAR_GoTo refuses the index, the
// cursor still stands on the old button, whose state must not be read as the answer.
bool ToolButtonEnabled(void* toolbar, int index) {
    int cursor = TBAR_GetCurIndex(toolbar);
    bool enabled = TBAR_GoTo(toolbar, index) && TBAR_IsButtonEnabled(toolbar) && ToolButtonRole(toolbar, index) == ToolbarRole::Button;
    TBAR_GoTo(toolbar, cursor);
    return enabled;
}

}  // namespace kitcore

namespace {

// Takes over only what the record holds; size, flag, data, look and enabled state stay. A null
// record changes nothing, so a new button added with one keeps the defaults, and a null text
// becomes "".
void S_CopyInfo(S_Button& b, const TBAR_ButInfo* info) {
    if (!info) return;
    b.kind = info->kind;
    if (!b.roleFromResource) b.role = S_RoleOfKind(info->kind);
    b.word = info->word;
    b.textA = info->textA ? info->textA : "";
    b.label = info->label ? info->label : "";
    b.textB = info->textB ? info->textB : "";
    b.textC = info->textC ? info->textC : "";
    // The picture pointers are only stored; nothing here copies or releases them.
    b.images[0] = info->image1;
    b.images[1] = info->image2;
    b.images[2] = info->image3;
}

// Places the buttons from left to right and starts a new row only at a row break; the frame's
// width never wraps them. With a left margin of 4, a spacing of 2 and buttons 22 wide, the first
// three start at x 4, 28 and 52. It must run after any change to the order, roles or sizes, or the
// rects go stale.
void S_Layout(void* toolbar, S_Toolbar& bar) {
    VOBJ_Rect frame{0, 0, 0, 0};
    VOBJ_GetRect(toolbar, &frame);
    int x = bar.info.leftMargin;
    int y = bar.info.originY;
    int rowHeight = 0;
    int rows = 1;
    for (S_Button& b : bar.buttons) {
        // A button's own width wins even for a separator; the role only chooses between the two
        // defaults.
        int w = b.width > 0 ? b.width : (b.role == ToolbarRole::Separator ? bar.info.separatorWidth : bar.info.buttonWidth);
        int h = b.height > 0 ? b.height : bar.info.buttonHeight;
        if (b.role == ToolbarRole::RowBreak) {
            // The row is as high as its tallest entry: heights 22 and 30 with a spacing of 2 move
            // y down by 32. A row with nothing in it still takes the default button height, so two
            // breaks in a row leave a gap.
            y += (rowHeight ? rowHeight : bar.info.buttonHeight) + bar.info.spacing;
            x = bar.info.leftMargin;
            rowHeight = 0;
            ++rows;
            // A break gets an empty rect at the start of the row it opens.
            b.rect = {x, y, x, y};
            continue;
        }
        b.rect = {x, y, x + w, y + h};
        x += w + bar.info.spacing;
        rowHeight = std::max(rowHeight, h);
    }
    // The results go back into the same record the defaults came from; originY, the margin, the
    // spacing and the default sizes are read but not changed.
    bar.info.originX = bar.info.leftMargin;
    bar.info.buttonCount = static_cast<int16_t>(bar.buttons.size());
    bar.info.rows = static_cast<int16_t>(rows);
    // This is the size of the toolbar's frame, not the extent of the buttons, which is why a
    // resize needs a new layout too.
    bar.info.width = static_cast<int16_t>(frame.right - frame.left);
    bar.info.height = static_cast<int16_t>(frame.bottom - frame.top);
}

// Shared by adding and inserting. With three buttons and the cursor on 1, inserting gives the new
// one index 1 and pushes the old one to 2, while adding gives it index 3. Inserting into an empty
// toolbar appends.
int S_AddButton(void* toolbar, const TBAR_ButInfo* info, bool insert, const char* call) {
    S_Toolbar& bar = S_Bar(toolbar, call);
    S_Button b;
    S_CopyInfo(b, info);
    int at = insert && bar.cursor >= 0 ? bar.cursor : static_cast<int>(bar.buttons.size());
    bar.buttons.insert(bar.buttons.begin() + at, std::move(b));
    bar.cursor = at;
    S_Layout(toolbar, bar);
    // A toolbar that is not initialized yet gets its buttons without any event. The cursor has to
    // be on the new button before this, because the default handler marks the button at the
    // cursor.
    if (RES_IsInitialized(toolbar)) RES_Notify(toolbar, TBAR_EV_ENTER);
    return at;
}

}  // namespace

CLASS_Rec* TBAR_Class() {
    static CLASS_Rec rec = kitcore::MakeKitClass("TBar", VOBJ_Class(), TBAR_DefNfy);
    // A static initializer runs once, so the class is registered on the first call and not again.
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

// Does the toolbar's own part of an event and then passes every event on to the base class,
// including those handled here. An object without toolbar state goes straight to the base.
int TBAR_DefNfy(void* toolbar, int event) {
    S_Toolbar* bar = kitcore::StateIf<S_Toolbar>(toolbar, TBAR_Class());
    if (bar) {
        bool onButton = bar->cursor >= 0 && bar->cursor < static_cast<int>(bar->buttons.size());
        switch (event) {
            case KEV_KEY:
                // The key is consumed only when the toolbar used it; otherwise it stays available
                // to others.
                if (kitcore::ToolbarKey(toolbar, EVT_GetKey(), EVT_GetText(), EVT_GetModifiers())) VOBJ_ConsumeKey(toolbar);
                break;
            // The key cursors are kept in a map by handle outside this state, so the entry has to
            // be removed separately.
            case KEV_DESTROY: kitcore::ForgetToolbarKeys(toolbar); break;
            case KEV_CREATE:
            case KEV_REDRAW:
            case KEV_RESIZE: S_Layout(toolbar, *bar); break;
            // The press goes to the button at the cursor; the mouse position is not looked at, so
            // the cursor must have been moved there before the event. A separator, a row break or
            // a disabled button gives no pressed event.
            case KEV_MOUSE_DOWN:
                if (onButton) {
                    S_Button& b = bar->buttons[static_cast<size_t>(bar->cursor)];
                    if (b.enabled && S_IsButton(b))
                        RES_Notify(toolbar, TBAR_EV_PRESSED);
                }
                break;
            case TBAR_EV_ENABLE_ALL:
            case TBAR_EV_DISABLE_ALL:
                // This covers separators and row breaks as well; they stay unpressable because of
                // their role.
                for (S_Button& b : bar->buttons) b.enabled = event == TBAR_EV_ENABLE_ALL;
                break;
            case TBAR_EV_ENTER:
            case TBAR_EV_LEAVE:
                if (onButton) bar->buttons[static_cast<size_t>(bar->cursor)].lookState = event == TBAR_EV_ENTER ? 1 : 0;
                break;
            default: break;
        }
    }
    return VOBJ_DefNfy(toolbar, event);
}

int TBAR_GetNButtons(const void* toolbar) { return static_cast<int>(S_Bar(toolbar, "TBAR_GetNButtons").buttons.size()); }

int TBAR_AddButton(void* toolbar, const TBAR_ButInfo* info) { return S_AddButton(toolbar, info, false, "TBAR_AddButton"); }

int TBAR_InsertButton(void* toolbar, const TBAR_ButInfo* info) { return S_AddButton(toolbar, info, true, "TBAR_InsertButton"); }

// Answers 0 when the cursor stands on no button, where most calls on the current button raise.
int TBAR_DeleteButton(void* toolbar) {
    S_Toolbar& bar = S_Bar(toolbar, "TBAR_DeleteButton");
    if (bar.cursor < 0 || bar.cursor >= static_cast<int>(bar.buttons.size())) return 0;
    // Erasing the entry would only drop the pointers, so the fonts are released first.
    for (void*& font : bar.buttons[static_cast<size_t>(bar.cursor)].ownFonts) S_ReleaseFont(font);
    bar.buttons.erase(bar.buttons.begin() + bar.cursor);
    // The cursor moves only when the last button went: deleting index 2 of three leaves it on 1,
    // and deleting the only button leaves it on -1. Otherwise it now stands on the button that
    // followed.
    if (bar.cursor >= static_cast<int>(bar.buttons.size())) bar.cursor = static_cast<int>(bar.buttons.size()) - 1;
    S_Layout(toolbar, bar);
    return 1;
}

int TBAR_GetCurIndex(const void* toolbar) { return S_Bar(toolbar, "TBAR_GetCurIndex").cursor; }

// A refused index leaves the cursor where it was.
int TBAR_GoTo(void* toolbar, int index) {
    S_Toolbar& bar = S_Bar(toolbar, "TBAR_GoTo");
    if (index < 0 || index >= static_cast<int>(bar.buttons.size())) return 0;
    bar.cursor = index;
    return 1;
}

int TBAR_GoLast(void* toolbar) {
    S_Toolbar& bar = S_Bar(toolbar, "TBAR_GoLast");
    bar.cursor = static_cast<int>(bar.buttons.size()) - 1;
    return bar.cursor >= 0 ? 1 : 0;
}

// Finds the first button of that kind, from the start of the list and not from the cursor. It
// compares the kind, which can differ from the role of a button from a resource; without a match
// the cursor stays.
int TBAR_SetCursorToKind(void* toolbar, int kind) {
    S_Toolbar& bar = S_Bar(toolbar, "TBAR_SetCursorToKind");
    for (size_t i = 0; i < bar.buttons.size(); ++i)
        if (bar.buttons[i].kind == kind) {
            bar.cursor = static_cast<int>(i);
            return 1;
        }
    return 0;
}

// The texts handed out point into the button's own strings, so they hold only until the button
// changes or buttons are added or deleted.
int TBAR_GetButInfo(const void* toolbar, TBAR_ButInfo* info) {
    S_Button& b = S_CurButton(S_Bar(toolbar, "TBAR_GetButInfo"), "TBAR_GetButInfo");
    if (!info) return 0;
    *info = {b.kind, b.word, b.textA.c_str(), b.images[0], b.label.c_str(), b.textB.c_str(), b.images[1],
             b.textC.c_str(), b.images[2]};
    return 1;
}

int TBAR_SetButInfo(void* toolbar, const TBAR_ButInfo* info) {
    S_Toolbar& bar = S_Bar(toolbar, "TBAR_SetButInfo");
    S_Button& b = S_CurButton(bar, "TBAR_SetButInfo");
    if (!info) return 0;
    TBAR_ButInfo copy = *info;   // the texts may be the kit's own: copy before replacing
    std::string a = copy.textA ? copy.textA : "", l = copy.label ? copy.label : "", tb = copy.textB ? copy.textB : "",
                tc = copy.textC ? copy.textC : "";
    copy.textA = a.c_str();
    copy.label = l.c_str();
    copy.textB = tb.c_str();
    copy.textC = tc.c_str();
    S_CopyInfo(b, &copy);
    // A new kind can change the role and with it the default width, which moves the buttons after
    // it.
    S_Layout(toolbar, bar);
    return 1;
}

void* TBAR_GetButData(const void* toolbar) { return S_CurButton(S_Bar(toolbar, "TBAR_GetButData"), "TBAR_GetButData").data; }

// The pointer is kept as given; the toolbar does not release it.
void TBAR_SetButData(void* toolbar, void* data) { S_CurButton(S_Bar(toolbar, "TBAR_SetButData"), "TBAR_SetButData").data = data; }

// Asking can change the button: a state whose font is missing or gone gets a new default font
// first, so the caller receives a font for each of the three states. The fonts stay the toolbar's.
int TBAR_GetButLook(const void* toolbar, TBAR_ButLook* look) {
    S_Button& b = S_CurButton(S_Bar(toolbar, "TBAR_GetButLook"), "TBAR_GetButLook");
    if (!look) return 0;
    for (int i = 0; i < 3; ++i) {
        if (!b.ownFonts[i] || !kitcore::IsLive(b.ownFonts[i])) b.ownFonts[i] = FONT_New(FONT_DEFAULT_SIZE);
        b.look[i].font = b.ownFonts[i];
        look->state[i] = b.look[i];
    }
    return 1;
}

int TBAR_SetButLook(void* toolbar, const TBAR_ButLook* look) {
    S_Button& b = S_CurButton(S_Bar(toolbar, "TBAR_SetButLook"), "TBAR_SetButLook");
    if (!look) return 0;
    for (int i = 0; i < 3; ++i) {
        TBAR_LookState state = look->state[i];
        // A font that came from TBAR_GetButLook and is handed back is already the button's own and
        // stays. Any other is copied, so the caller's font is not taken over, and the old one is
        // released; a null font leaves the state without one until the next TBAR_GetButLook.
        if (state.font != b.ownFonts[i]) {
            void* copy = state.font ? kitcore::CopyFont(state.font) : nullptr;
            S_ReleaseFont(b.ownFonts[i]);
            b.ownFonts[i] = copy;
        }
        state.font = b.ownFonts[i];
        b.look[i] = state;
    }
    return 1;
}

int TBAR_GetButLookState(const void* toolbar) {
    return S_CurButton(S_Bar(toolbar, "TBAR_GetButLookState"), "TBAR_GetButLookState").lookState;
}

void TBAR_GetButRect(const void* toolbar, VOBJ_Rect* rect) {
    S_Button& b = S_CurButton(S_Bar(toolbar, "TBAR_GetButRect"), "TBAR_GetButRect");
    if (rect) *rect = b.rect;
}

// Asks the renderer where it draws the button instead of using the rect from S_Layout. A box at x
// 28 that is 40 wide answers 68; without a box for the button it is 0.
int TBAR_GetButDrawnRight(const void* toolbar) {
    S_Toolbar& bar = S_Bar(toolbar, "TBAR_GetButDrawnRight");
    // Called only for its check: it raises when the cursor stands on no button, which makes the
    // conversion of the cursor to an unsigned index valid.
    S_CurButton(bar, "TBAR_GetButDrawnRight");
    size_t index = static_cast<size_t>(bar.cursor);
    std::vector<kitdraw::Box> boxes = kitdraw::ToolButtons(const_cast<void*>(toolbar), kitdraw::Box{0, 0, 0, 0});
    return index < boxes.size() ? boxes[index].x + boxes[index].w : 0;
}

int TBAR_GetButX(const void* toolbar) { return S_CurButton(S_Bar(toolbar, "TBAR_GetButX"), "TBAR_GetButX").rect.left; }

int TBAR_GetButY(const void* toolbar) { return S_CurButton(S_Bar(toolbar, "TBAR_GetButY"), "TBAR_GetButY").rect.top; }

void TBAR_SetButSize(void* toolbar, int width, int height) {
    S_Toolbar& bar = S_Bar(toolbar, "TBAR_SetButSize");
    S_Button& b = S_CurButton(bar, "TBAR_SetButSize");
    // Zero or a negative size returns the button to the toolbar's default.
    b.width = std::max(0, width);
    b.height = std::max(0, height);
    S_Layout(toolbar, bar);
}

void TBAR_SetButFlag(void* toolbar, int flag) { S_CurButton(S_Bar(toolbar, "TBAR_SetButFlag"), "TBAR_SetButFlag").flag = flag; }

int TBAR_GetButFlag(const void* toolbar) { return S_CurButton(S_Bar(toolbar, "TBAR_GetButFlag"), "TBAR_GetButFlag").flag; }

void TBAR_EnableButton(void* toolbar, int on) {
    S_CurButton(S_Bar(toolbar, "TBAR_EnableButton"), "TBAR_EnableButton").enabled = on != 0;
}

int TBAR_IsButtonEnabled(const void* toolbar) {
    return S_CurButton(S_Bar(toolbar, "TBAR_IsButtonEnabled"), "TBAR_IsButtonEnabled").enabled ? 1 : 0;
}

// Hands out a copy, with the count, rows and frame size as they were at the last layout.
void TBAR_GetInfo(const void* toolbar, TBAR_Info* info) {
    S_Toolbar& bar = S_Bar(toolbar, "TBAR_GetInfo");
    if (info) *info = bar.info;
}

void TBAR_Relayout(void* toolbar) { S_Layout(toolbar, S_Bar(toolbar, "TBAR_Relayout")); }

namespace kitcore {

// The buttons of a toolbar resource ("button", "separator" and "break" entries).
void BuildToolbarButtons(void* toolbar, const std::vector<ToolbarEntry>& entries) {
    // Each entry first goes in as an ordinary button and then gets what a TBAR_ButInfo cannot
    // carry: role, data, size, flag and enabled state.
    for (const ToolbarEntry& e : entries) {
        // The entry's one picture serves as all three images.
        TBAR_ButInfo info{e.kind, 0, e.textA.c_str(), e.picture, e.label.c_str(), e.textB.c_str(), e.picture,
                          e.textC.c_str(), e.picture};
        TBAR_AddButton(toolbar, &info);
        S_Toolbar& bar = S_Bar(toolbar, "toolbar resource");
        // TBAR_AddButton appends, so the new button is the last one. The reference is fetched anew
        // for each entry because adding can move the vector's contents.
        S_Button& b = bar.buttons.back();
        b.role = e.role;
        // From here on TBAR_SetButInfo can change the kind without changing the role the resource
        // gave.
        b.roleFromResource = true;
        b.data = reinterpret_cast<void*>(e.data);
        b.width = e.width;
        b.height = e.height;
        b.flag = e.flag;
        b.enabled = !e.disabled;
        // The layout made while adding did not know the role and size set just above.
        S_Layout(toolbar, bar);
    }
    // Adding left the cursor on the last button; it goes to the first.
    if (TBAR_GetNButtons(toolbar) > 0) TBAR_GoTo(toolbar, 0);
}

// One line per button for window dumps: "n buttons cur=i [label|...]".
std::string ToolbarValue(const void* toolbar) {
    S_Toolbar& bar = S_Bar(toolbar, "dump");
    // Three buttons, a separator in the middle and the last one disabled, give "3 buttons cur=0
    // [Open|-|Save (disabled)]"; a row break shows as "/".
    std::string out = std::to_string(bar.buttons.size()) + " buttons cur=" + std::to_string(bar.cursor) + " [";
    for (size_t i = 0; i < bar.buttons.size(); ++i) {
        const S_Button& b = bar.buttons[i];
        if (i) out += '|';
        out += b.role == ToolbarRole::Separator ? std::string("-") : b.role == ToolbarRole::RowBreak ? std::string("/") : b.label;
        if (!b.enabled) out += " (disabled)";
    }
    return out + "]";
}

}  // namespace kitcore

namespace {

// "toolbar W.T n": the pointer enters button n (223), it is pressed (104, so 221 from the default)
// and the pointer leaves (224). A disabled button or a separator is refused.
int S_ScriptButton(const kitcore::ScriptCall& c, KitObject* k) {
    // Turns the command's third word into a button index, or answers -1. It checks only that the
    // button exists; whether it can be pressed is for the caller to decide.
    if (!k) return -1;
    if (!CLASS_IsSubclass(k->cls, TBAR_Class())) return c.Fail(c.words[1] + " is not a toolbar"), -1;
    if (!c.Need(3)) return c.Fail("toolbar needs a button index or label: " + c.line), -1;
    S_Toolbar& bar = S_Bar(k->self, "toolbar");
    int index = -1;
    // A number is always taken as an index, so a button whose label is a number cannot be named by
    // that label.
    if (c.IsNumber(2)) {
        index = c.Int(2);
    } else {
        // The first button whose label or textA matches wins, in any mix of capitals, so a later
        // one with the same label needs its index.
        for (size_t i = 0; i < bar.buttons.size() && index < 0; ++i)
            if (kitcore::EqualNoCase(bar.buttons[i].label, c.words[2]) || kitcore::EqualNoCase(bar.buttons[i].textA, c.words[2]))
                index = static_cast<int>(i);
    }
    if (index < 0 || index >= static_cast<int>(bar.buttons.size()))
        return c.Fail("no button " + c.words[2] + " in " + c.words[1]), -1;
    return index;
}

bool C_Toolbar(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    int index = S_ScriptButton(c, k);
    if (index < 0) return false;
    void* tb = k->self;
    S_Button& b = S_Bar(tb, "toolbar").buttons[static_cast<size_t>(index)];
    // A hidden or disabled toolbar refuses as well, even when the button itself is enabled.
    if (!b.enabled || !S_IsButton(b) || k->hidden || !k->enabled)
        return c.Fail(c.words[1] + " button " + c.words[2] + " cannot be pressed (disabled or not a button)");
    // Sends the press and release through the window as a mouse click does, instead of sending the
    // pressed event directly.
    kitcore::ClickToolButton(k, index);
    return true;
}

// "hover W.T n": the pointer enters button n (223) and stays.
bool C_Hover(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    int index = S_ScriptButton(c, k);
    if (index < 0) return false;
    S_Toolbar& bar = S_Bar(k->self, "hover");
    // The old button is left only if it is marked as entered. This has to come before the cursor
    // moves, because the default handler clears the mark of the button at the cursor.
    if (bar.cursor >= 0 && bar.cursor < static_cast<int>(bar.buttons.size()) && bar.buttons[static_cast<size_t>(bar.cursor)].lookState)
        RES_Notify(k->self, TBAR_EV_LEAVE);
    // A handler of the leave event may have destroyed the toolbar; the command then ends as done,
    // and bar must not be used any more.
    if (!kitcore::IsLive(k->self)) return true;
    // The index was checked before the leave event; if a handler has since deleted buttons,
    // TBAR_GoTo refuses it and the cursor stays.
    TBAR_GoTo(k->self, index);
    RES_Notify(k->self, TBAR_EV_ENTER);
    return true;
}

// Both commands accept an index or a label because both find their button through S_ScriptButton.
const kitcore::ScriptCommandRegistrar kToolbar("toolbar", &C_Toolbar, "toolbar W.T index|label");
const kitcore::ScriptCommandRegistrar kHover("hover", &C_Hover, "hover W.T index|label");

}  // namespace
