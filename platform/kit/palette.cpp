// Palettes: a grid of cells, each a picture or a colour object, with one chosen cell; drawn as
// one 210 per cell and 211 for the chosen one.
#include "platform/kit/family.h"
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/kit/scriptcmd.h"

namespace {

// Keeps a palette's cell list, cell size and chosen index in a state record fetched from the
// object, and turns a redraw into one notification per cell. The drawing itself is left to whoever
// handles those notifications, who asks PAL_GetDrawCell which cell is meant. Indexes count from 0,
// and -1 stands for no cell. The list is held by pointer, so its count is read afresh at each use
// and a chosen index is checked against it when read back.
struct S_Palette : FamilyState {
    DynArray* cells = nullptr;
    int width = 36;
    int height = 36;
    int chosen = -1;
    int drawing = -1;
};

S_Palette& S_PaletteState(const void* palette, const char* call) { return kitcore::State<S_Palette>(palette, PAL_Class(), call); }

int S_Count(const S_Palette& s) { return s.cells ? static_cast<int>(s.cells->count) : 0; }

}  // namespace

CLASS_Rec* PAL_Class() {
    // Function statics build and register the class once, at the first call.
    static CLASS_Rec rec = kitcore::MakeKitClass("Palette", VOBJ_Class(), PAL_DefNfy);
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

int PAL_DefNfy(void* palette, int event) {
    S_Palette* s = kitcore::StateIf<S_Palette>(palette, PAL_Class());
    if (s && event == KEV_REDRAW) {
        kitcore::Pin pin;
        for (int i = 0; i < S_Count(*s) && kitcore::IsLive(palette); ++i) {
            // Set before the notification, since the event carries no index. The handler may
            // destroy the palette, hence the IsLive test on each round.
            s->drawing = i;
            RES_Notify(palette, PAL_EV_DRAW_CELL);
        }
        if (kitcore::IsLive(palette)) {
            s->drawing = -1;
            if (s->chosen >= 0) RES_Notify(palette, PAL_EV_MARK);
        }
    }
    return VOBJ_DefNfy(palette, event);
}

void PAL_SetCellList(void* palette, DynArray* cells) {
    S_Palette& s = S_PaletteState(palette, "PAL_SetCellList");
    s.cells = cells;
    // An index into the previous list means nothing in the new one.
    s.chosen = -1;
}

DynArray* PAL_GetCellList(const void* palette) { return S_PaletteState(palette, "PAL_GetCellList").cells; }

void PAL_SetCellSize(void* palette, int width, int height) {
    S_Palette& s = S_PaletteState(palette, "PAL_SetCellSize");
    if (width > 0) s.width = width;
    if (height > 0) s.height = height;
}

void PAL_GetCellSize(const void* palette, int* width, int* height) {
    S_Palette& s = S_PaletteState(palette, "PAL_GetCellSize");
    if (width) *width = s.width;
    if (height) *height = s.height;
}

int PAL_GetChosen(const void* palette) {
    S_Palette& s = S_PaletteState(palette, "PAL_GetChosen");
    // The list can shrink after the choice: with chosen 5 and 4 cells left this answers -1, though
    // the stored 5 stays.
    return s.chosen < S_Count(s) ? s.chosen : -1;
}

void PAL_SetChosen(void* palette, int index) {
    S_Palette& s = S_PaletteState(palette, "PAL_SetChosen");
    // An index outside the list clears the choice; no event is sent either way.
    s.chosen = index >= 0 && index < S_Count(s) ? index : -1;
}

void* PAL_GetChosenObject(const void* palette) {
    S_Palette& s = S_PaletteState(palette, "PAL_GetChosenObject");
    int chosen = PAL_GetChosen(palette);
    // A non-negative index implies a non-null list, because a null list counts as 0 cells.
    return chosen >= 0 ? s.cells->items[chosen] : nullptr;
}

int PAL_GetDrawCell(const void* palette) { return S_PaletteState(palette, "PAL_GetDrawCell").drawing; }

namespace {

// "palette W.P index [double]": the user chooses a cell (and double-clicks it: 213).
bool C_Palette(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, PAL_Class())) return c.Fail(c.words[1] + " is not a palette");
    if (!c.IsNumber(2)) return c.Fail("palette needs a cell index: " + c.line);
    S_Palette& s = S_PaletteState(k->self, "palette");
    int index = c.Int(2);
    if (index < 0 || index >= S_Count(s)) return c.Fail("no cell " + c.words[2] + " in " + c.words[1]);
    // Stored before the press is reported, so a handler that asks for the chosen cell gets the new
    // one.
    s.chosen = index;
    EVT_SetCurrent(0, 0, 0, 1, 0);
    RES_Notify(k->self, KEV_MOUSE_DOWN);
    // The press handler may have destroyed the palette, so it is checked again before the second
    // event.
    if (c.Need(4) && STR_CompareNoCase(c.words[3].c_str(), "double") == 0 && kitcore::IsLive(k->self)) {
        EVT_SetCurrent(0, 0, 0, 1, 1);
        RES_Notify(k->self, PAL_EV_DOUBLE_CLICK);
    }
    return true;
}

const kitcore::ScriptCommandRegistrar kPalette("palette", &C_Palette, "palette W.P index [double]");

}  // namespace
