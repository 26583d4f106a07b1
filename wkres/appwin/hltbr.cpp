// The desktop toolbar class HlTbr: creation and placement in a window's main panel, its buttons
// kept in step with the kit toolbar, enabling from the menu bar, the menu-id map, clicks that run
// the button's command through the window's toolbar action procedure, capture mode and set-up.
#include "wkres/appwin/hltbr.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/os/os.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres_access.h"

namespace {

// A toolbar is held twice: as buttons of the kit toolbar and as TBarButton records in the
// HlTbrRec, and a record's index ties the two together. Adding, inserting and deleting change both
// sides and then renumber. Enabling compares the buttons' command ids, translated by the menu-id
// map, with the main window's menu bar, and a click hands the id to the window's action procedure.
// HLTBR_LoadAndShow replaces the current toolbar from a file, and HLTBR_Terminate frees what the
// record holds.
CLASS_Rec g_hltbrClass = {"HlTbr", nullptr, sizeof(HlTbrRec), 0, nullptr, 0, nullptr, nullptr, nullptr};

constexpr int kDefaultHeight = 30;
constexpr int kButtonSize = 22;


// Restores the rule that a record's index equals its place in the array, on which TBAR_GoTo calls
// with b->index depend. After an insertion at 1, for example, the old buttons 1 and 2 become 2 and
// 3.
void S_Renumber(void* toolbar) {
    DynArray* buttons = AsHlTbr(toolbar)->buttons;
    for (int i = 0; i < ARR_Count(buttons); ++i)
        static_cast<TBarButton*>(ARR_Get(buttons, i))->index = static_cast<int16_t>(i);
}

// Entries that do not parse are skipped. An empty list gives an empty map, with which ids pass
// through untranslated.
void S_ReadMenuMap(void* toolbar) {
    auto* map = new std::vector<MenuIdMapEntry>();
    int count = RES_GetListCount("MapMenuID", "MappedMenuIDStr");
    for (int i = 0; i < count; ++i) {
        MenuIdMapEntry entry;
        if (HLTBR_ParseMapEntry(RES_GetListString("MapMenuID", "MappedMenuIDStr", i), entry)) map->push_back(entry);
    }
    delete AsHlTbr(toolbar)->menuMap;
    AsHlTbr(toolbar)->menuMap = map;
}

// Falls back to the toolbar's own window when there is no main window, and gives null when the
// toolbar has no window at all.
void* S_MainWin(void* toolbar) {
    void* window = VOBJ_GetWindow(toolbar);
    void* main = window ? CWIN_GetMainWin(window) : nullptr;
    return main ? main : window;
}

// The enabled command ids of the main window's menu bar.
std::vector<TBarMenuEntry> S_MenuEntries(void* toolbar) {
    std::vector<TBarMenuEntry> entries;
    void* main = S_MainWin(toolbar);
    if (main) TBARNB_GetMenuEntries(WIN_GetMenuBar(main), entries);
    return entries;
}

bool S_InMenu(const std::vector<TBarMenuEntry>& entries, uint16_t id) {
    // An entry without an id is passed over, so whatever its id field holds cannot match.
    for (const TBarMenuEntry& e : entries)
        if (e.hasId && e.id == id) return true;
    return false;
}

// The panel is the window's first child; a window without children serves as its own panel.
void* S_MainPanel(void* window) {
    void* panel = RES_GetChild(window, 0);
    return panel ? panel : window;
}

// The pop-up menu of a button (right mouse button): its item 1 opens the button's attributes.
void S_ButtonPopUp(void* toolbar) {
    void* menu = MENU_Load("TBarNB", "HlTBarPopupMenu");
    if (!menu) return;
    int choice = MENU_Popup(menu, toolbar);
    // The menu is disposed before the choice is acted on, so it is gone by the time the attributes
    // window opens.
    MENU_Dispose(menu);
    if (choice == 1) BATTRIB_WinLoadShow(VOBJ_GetWindow(toolbar));
}

}  // namespace

// Reads "canonical=alternative;alternative". From "3007=3014;12x;40" come the canonical id 3007
// and the alternatives 3014 and 40; "12x" is dropped because strtol stops at the x. A bad
// canonical id refuses the whole line, while a bad alternative costs just itself. "5=" is accepted
// with no alternatives.
bool HLTBR_ParseMapEntry(const char* text, MenuIdMapEntry& entry) {
    if (!text) return false;
    std::string s = text;
    size_t eq = s.find('=');
    if (eq == std::string::npos) return false;
    char* end = nullptr;
    std::string head = s.substr(0, eq);
    long id = std::strtol(head.c_str(), &end, 10);
    // The number must fill all of the text before '=' and fit 16 bits, so 70000 is refused. An
    // empty head reads as 0 and fails too. The entry is not written before this point.
    if (!end || *end != '\0' || id <= 0 || id > 0xFFFF) return false;
    entry.canonical = static_cast<uint16_t>(id);
    entry.alternatives.clear();
    size_t start = eq + 1;
    // The <= allows start to equal the size after a trailing ';'. The piece is then empty and is
    // dropped below.
    while (start <= s.size()) {
        size_t semi = s.find(';', start);
        std::string piece = s.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        long alt = std::strtol(piece.c_str(), &end, 10);
        if (!piece.empty() && end && *end == '\0' && alt > 0 && alt <= 0xFFFF) entry.alternatives.push_back(static_cast<uint16_t>(alt));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return true;
}

int HLTBR_RegisterClass() {
    // The base class is filled in on the first call, before registration. Later calls find the
    // class registered and return 1.
    if (!g_hltbrClass.base) g_hltbrClass.base = TBAR_Class();
    if (CLASS_Find(g_hltbrClass.name) == &g_hltbrClass) return 1;
    // The class default is the kit's procedure; HLTBR_CreateAndInit puts HLTBR_DefNfy on toolbars
    // of placement 1.
    CLASS_SetDefNfy(&g_hltbrClass, TBAR_DefNfy);
    return CLASS_Register(&g_hltbrClass);
}
CLASS_Rec* HLTBR_Class() { return &g_hltbrClass; }
void* HLTBR_Create() { return CLASS_NewObject(&g_hltbrClass); }

// Works out the strip inside the container, with 0 as the height meaning 30. For a container from
// 0,0 to 800,600, placement 3 gives 0,570 to 800,600 and the top placement gives 0,0 to 800,30.
void HLTBR_TBarCalcRect(void* toolbar, const VOBJ_Rect* container, int height, VOBJ_Rect* out) {
    int h = height ? height : kDefaultHeight;
    int y = container->top, w = container->right - container->left, fullH = container->bottom - container->top;
    switch (AsHlTbr(toolbar)->placement) {
        case 3: *out = VOBJ_Rect{0, y + fullH - h, w, y + fullH}; break;
        // Here the strip is vertical and h is its width. It starts below the window's current
        // toolbar, or at 0 when there is none or this toolbar is the current one.
        case 0: {
            void* current = CWIN_GetCurTBar(S_MainWin(toolbar));
            int top = current && current != toolbar ? AsHlTbr(current)->height : 0;
            *out = VOBJ_Rect{0, top, h, top + fullH};
            break;
        }
        default: *out = VOBJ_Rect{0, 0, w, h}; break;   // top, and placements files may carry
    }
}

// Builds a hidden toolbar in the window's main panel and fills its record. The caller shows it
// with HLTBR_Show.
void* HLTBR_CreateAndInit(void* window, int placement, int height, int nonScrollArea, const int16_t* butRect) {
    HLTBR_RegisterClass();
    void* toolbar = HLTBR_Create();
    HlTbrRec* t = AsHlTbr(toolbar);
    t->buttons = ARR_New();
    t->menuMap = new std::vector<MenuIdMapEntry>();
    t->placement = static_cast<int16_t>(placement);
    t->height = static_cast<int16_t>(height ? height : kDefaultHeight);
    if (placement == 1) RES_SetNfy(toolbar, HLTBR_DefNfy);
    DND_EnableDrop(toolbar);
    void* panel = S_MainPanel(window);
    RES_AddChild(panel, toolbar);
    // It must start hidden: HLTBR_Show does nothing for a toolbar already visible, so the work
    // area would not be moved to make room.
    VOBJ_Hide(toolbar);
    VOBJ_Rect container{};
    VOBJ_GetRect(panel, &container);
    VOBJ_Rect rect{};
    HLTBR_TBarCalcRect(toolbar, &container, height, &rect);
    VOBJ_SetRect(toolbar, &rect);
    if (placement == 1) {
        CWIN_SetCurTBar(window, toolbar);
        // Replaces the empty map made above. Toolbars of other placements keep the empty one.
        S_ReadMenuMap(toolbar);
    } else if (placement == 3) {
        S_SetBFTBar(window, toolbar);
    }
    // Placement 4 is left uninitialised here; for the others the test avoids a second RES_Init.
    if (placement != 4 && !RES_IsInitialized(toolbar)) RES_Init(toolbar);
    TBAR_Info info{};
    TBAR_GetInfo(toolbar, &info);
    t->butRect = static_cast<int16_t*>(std::calloc(4, sizeof(int16_t)));
    // The four values are copied, so the caller keeps its own array. Without one the origin comes
    // from the kit toolbar and the last two values are 22.
    if (butRect) std::memcpy(t->butRect, butRect, 4 * sizeof(int16_t));
    else {
        t->butRect[0] = info.originX;
        t->butRect[1] = info.originY;
        t->butRect[2] = t->butRect[3] = kButtonSize;
    }
    t->nonScrollArea = static_cast<int16_t>(nonScrollArea);
    t->filePath = STR_Dup("", -1);
    // KEV_CREATE in HLTBR_DefNfy also gives a default name, so a name already present is kept and
    // not overwritten.
    if (!t->name) t->name = STR_Dup("untitled.tba", -1);
    t->changed = 0;
    return toolbar;
}

// Shows or hides the toolbar and resizes the work area by the same amount, so that the two moves
// cancel out.
void HLTBR_Show(void* toolbar, int flag) {
    if (!toolbar) return;
    bool hidden = VOBJ_IsHidden(toolbar) != 0;
    // Without this test a repeated call would take the toolbar's room from the work area twice, or
    // give it back twice.
    if ((flag && !hidden) || (!flag && hidden)) return;
    void* panel = RES_GetParent(toolbar);
    void* work = panel ? RES_GetChild(panel, 0) : nullptr;
    VOBJ_Rect bar{}, area{};
    VOBJ_GetRect(toolbar, &bar);
    // The work area gives the toolbar its room; another toolbar first in the panel keeps its own.
    if (work && work != toolbar && !CLASS_IsSubclass(RES_GetClass(work), TBAR_Class())) {
        VOBJ_GetRect(work, &area);
        // Showing a top toolbar 30 high moves the area's top from 0 to 30, and hiding it moves it
        // back to 0. Placement 3 moves the bottom edge and placement 0 the left one.
        int sign = flag ? 1 : -1;
        switch (AsHlTbr(toolbar)->placement) {
            case 3: area.bottom -= sign * (bar.bottom - bar.top); break;
            case 0: area.left += sign * (bar.right - bar.left); break;
            default: area.top += sign * (bar.bottom - bar.top); break;
        }
        VOBJ_SetRect(work, &area);
    }
    if (flag) VOBJ_Show(toolbar);
    else VOBJ_Hide(toolbar);
}

void HLTBR_SetButtonInfo(void* toolbar, TBarButton* button) {
    // TBAR_SetButInfo works on the current button, so the toolbar must first go to the right one;
    // if it cannot, nothing is changed.
    if (TBAR_GoTo(toolbar, button->index)) TBAR_SetButInfo(toolbar, button->info);
}

// Appends to the kit toolbar and to the record array together. The toolbar then owns the record,
// which ends when the button is deleted or the toolbar is terminated.
void HLTBR_AddButton(void* toolbar, TBarButton* button) {
    int at = TBAR_AddButton(toolbar, button->info);
    ARR_Set(AsHlTbr(toolbar)->buttons, ARR_Append(AsHlTbr(toolbar)->buttons, sizeof(void*)), button);
    button->index = static_cast<int16_t>(at);
    S_Renumber(toolbar);
}

TBarButton* HLTBR_CreateAndAddButton(void* toolbar) {
    TBarButton* button = BBUT_Create();
    HLTBR_AddButton(toolbar, button);
    return button;
}

TBarButton* HLTBR_CreateAndAddNthButton(void* toolbar, int index) {
    DynArray* buttons = AsHlTbr(toolbar)->buttons;
    // An index outside the present buttons means appending: with three buttons, 3 and -1 both add
    // at the end.
    if (index < 0 || index >= ARR_Count(buttons)) return HLTBR_CreateAndAddButton(toolbar);
    TBarButton* button = BBUT_Create();
    TBAR_GoTo(toolbar, index);
    TBAR_InsertButton(toolbar, button->info);
    // Inserted at the same place as in the kit toolbar, so that both sides keep the same order.
    ARR_Set(buttons, ARR_Insert(buttons, index), button);
    S_Renumber(toolbar);
    return button;
}

// Gives null for any index outside the array, including the negative one a toolbar can report when
// no button is current, so callers need to test just the result.
TBarButton* HLTBR_GetFocusButton(DynArray* buttons, int index) {
    if (!buttons || index < 0 || index >= ARR_Count(buttons)) return nullptr;
    return static_cast<TBarButton*>(ARR_Get(buttons, index));
}

int HLTBR_DeleteNthButton(void* toolbar, int index) {
    DynArray* buttons = AsHlTbr(toolbar)->buttons;
    TBarButton* button = HLTBR_GetFocusButton(buttons, index);
    if (!button) return 0;
    ARR_Delete(buttons, index);
    if (TBAR_GoTo(toolbar, index)) TBAR_DeleteButton(toolbar);
    // The record is ended after the array and the kit toolbar have both let go of the button.
    BBUT_Terminate(button);
    RES_Notify(toolbar, KEV_REDRAW);
    S_Renumber(toolbar);
    return 1;
}

// The button passed in should be the current one: the deletion goes by the toolbar's current
// index, and the argument is tested for null alone.
void HLTBR_DeleteFocusButton(void* toolbar, TBarButton* button) {
    if (!button) return;
    HLTBR_DeleteNthButton(toolbar, TBAR_GetCurIndex(toolbar));
    AsHlTbr(toolbar)->changed = 1;
}

// Deletes from the end, so the remaining buttons do not shift. The second loop removes kit buttons
// that have no record. The result is the number of records at the start.
int HLTBR_DeleteAllButtons(void* toolbar) {
    DynArray* buttons = AsHlTbr(toolbar)->buttons;
    int count = ARR_Count(buttons);
    while (ARR_Count(buttons) > 0) HLTBR_DeleteNthButton(toolbar, ARR_Count(buttons) - 1);
    while (TBAR_GetNButtons(toolbar) > 0 && TBAR_GoTo(toolbar, 0)) TBAR_DeleteButton(toolbar);
    return count;
}

// Frees what the record holds but not the toolbar object itself. The null buttons pointer marks a
// toolbar as ended, so a later KEV_DESTROY after HLTBR_LoadAndShow has ended it does nothing more.
void HLTBR_Terminate(void* window, void* toolbar) {
    (void)window;
    if (!toolbar) return;
    HlTbrRec* t = AsHlTbr(toolbar);
    if (!t->buttons) return;   // already ended
    for (int i = 0; i < ARR_Count(t->buttons); ++i) BBUT_Terminate(static_cast<TBarButton*>(ARR_Get(t->buttons, i)));
    ARR_Dispose(t->buttons);
    t->buttons = nullptr;
    delete t->menuMap;
    t->menuMap = nullptr;
    PTR_Dispose(t->filePath);
    t->filePath = nullptr;
    PTR_Dispose(t->name);
    t->name = nullptr;
    // Allocated with calloc, so it goes back through free, unlike the strings from STR_Dup, which
    // go through PTR_Dispose.
    std::free(t->butRect);
    t->butRect = nullptr;
    for (int i = 0; i < ARR_Count(t->pictures); ++i) RES_Release(ARR_Get(t->pictures, i));
    ARR_Dispose(t->pictures);
    t->pictures = nullptr;
}

// Picks the first alternative of a canonical id that the menu bar has enabled. With 3007=3014;40
// and just 40 in the menu, 3007 becomes 40; with neither, or without a map, the id comes back
// unchanged.
uint16_t HLTBR_ToMenu(void* toolbar, uint16_t id) {
    if (!AsHlTbr(toolbar)->menuMap) return id;
    std::vector<TBarMenuEntry> entries = S_MenuEntries(toolbar);
    for (const MenuIdMapEntry& e : *AsHlTbr(toolbar)->menuMap)
        if (e.canonical == id)
            for (uint16_t alt : e.alternatives)
                if (S_InMenu(entries, alt)) return alt;
    return id;
}

// The reverse way, without looking at the menu: with 3007=3014;40 both 3014 and 40 become 3007. If
// an alternative stands in several entries, the first entry wins.
uint16_t HLTBR_ToCanonical(void* toolbar, uint16_t id) {
    if (!AsHlTbr(toolbar)->menuMap) return id;
    for (const MenuIdMapEntry& e : *AsHlTbr(toolbar)->menuMap)
        for (uint16_t alt : e.alternatives)
            if (alt == id) return e.canonical;
    return id;
}

void HLTBR_RefreshEnabling(void* toolbar) {
    if (!toolbar || !AsHlTbr(toolbar)->buttons) return;
    std::vector<TBarMenuEntry> entries = S_MenuEntries(toolbar);
    void* dynEd = CWIN_GetDynED(S_MainWin(toolbar));
    DynArray* buttons = AsHlTbr(toolbar)->buttons;
    for (int i = 0; i < ARR_Count(buttons); ++i) {
        auto* b = static_cast<TBarButton*>(ARR_Get(buttons, i));
        // Items of other kinds are left out of the enabling, just as HLTBR_ClickButton ignores
        // them.
        if (b->info->kind != TBAR_KIND_BUTTON) continue;
        // A button holding an alternative is looked up by its canonical id. One whose id does not
        // change is looked up by the alternative the menu currently has, if there is one.
        uint16_t id = HLTBR_ToCanonical(toolbar, b->actionId);
        if (id == b->actionId) id = HLTBR_ToMenu(toolbar, b->actionId);
        // Ids 1712 to 1727 count as enabled whether or not the menu bar lists them; the event
        // check below can still disable them.
        bool enabled = (id >= 1712 && id <= 1727) || S_InMenu(entries, id);
        if (enabled && dynEd) enabled = DYNED_IsMenuEventSet(dynEd, id) != 1;
        b->enabled = enabled ? 1 : 0;
        // Enabling works on the current button, so the toolbar visits each one in turn and is then
        // sent a leave event. An enter event here would call this method again through
        // HLTBR_ItemInTBar.
        if (TBAR_GoTo(toolbar, b->index)) {
            TBAR_EnableButton(toolbar, b->enabled);
            RES_Notify(toolbar, TBAR_EV_LEAVE);
        }
    }
}

// Runs the command of the button at the index. A bad index, or an item that is not a button, is
// ignored, and a window without an action procedure does nothing.
void HLTBR_ClickButton(void* toolbar, int index) {
    TBarButton* b = HLTBR_GetFocusButton(AsHlTbr(toolbar)->buttons, index);
    if (!b || b->info->kind != TBAR_KIND_BUTTON) return;
    void* main = S_MainWin(toolbar);
    if (void* actionWin = CWIN_GetMenuActionWin(main)) WIN_Activate(actionWin);
    // A disabled button explains itself in the status bar. The text is cut to the 512-character
    // buffer if the label is long.
    if (!b->enabled) {
        char text[512];
        std::snprintf(text, sizeof text, "'%s' %s", b->info->label ? b->info->label : "", "action is invalid on active window");
        STBAR_SetHighlightText(text);
        return;
    }
    int id = HLTBR_ToMenu(toolbar, b->actionId);
    {
        if (void* bf = BHWGT_GetBFTBar()) BHWGT_SetIgnoreHideFlagInTBar(bf, 0);
    }
    void* window = VOBJ_GetWindow(toolbar);
    CWIN_TBarActionProc action = CWIN_GetTBarButActionProc(window);
    // The id sent is the one the menu uses, except that 3007 goes out as 3014.
    if (action) action(window, id == 3007 ? 3014 : id, b->nfyData);
}

void HLTBR_ItemInTBar(void* toolbar) {
    // Just the main window's current toolbar follows the menu bar; for others the enabling is left
    // alone.
    if (toolbar != CWIN_GetCurTBar(S_MainWin(toolbar))) return;
    // The events are checked first because HLTBR_RefreshEnabling reads their state through
    // DYNED_IsMenuEventSet.
    if (void* dynEd = CWIN_GetDynED(S_MainWin(toolbar)))
        DYNED_CheckForEvents(dynEd, DYNED_GetMenuAllEvents(dynEd));
    HLTBR_RefreshEnabling(toolbar);
    TBarButton* b = HLTBR_GetFocusButton(AsHlTbr(toolbar)->buttons, TBAR_GetCurIndex(toolbar));
    // Calls the kit's procedure directly. Sending the event to the toolbar would come back through
    // HLTBR_DefNfy into this method without end.
    if (b && b->enabled && TBAR_GoTo(toolbar, b->index)) TBAR_DefNfy(toolbar, TBAR_EV_ENTER);
}

void HLTBR_ItemOutTBar(void* toolbar) {
    if (TBAR_GetCurIndex(toolbar) >= 0) TBAR_DefNfy(toolbar, TBAR_EV_LEAVE);
}

int HLTBR_DefNfy(void* toolbar, int event) {
    switch (event) {
        case KEV_CREATE: {
            int result = TBAR_DefNfy(toolbar, event);
            if (!AsHlTbr(toolbar)->name) AsHlTbr(toolbar)->name = STR_Dup("untitled.tba", -1);
            return result;
        }
        case KEV_DESTROY:
            // The record's contents are freed while the toolbar still exists, before the kit
            // handles the destruction.
            HLTBR_Terminate(VOBJ_GetWindow(toolbar), toolbar);
            return TBAR_DefNfy(toolbar, event);
        case KEV_MOUSE_DOWN: {
            int index = TBAR_GetCurIndex(toolbar);
            if (EVT_GetButton() == 3) {
                if (index >= 0) S_ButtonPopUp(toolbar);
                return 1;
            }
            // Capture mode is asked first; a press it takes does not run the command. The kit's
            // own press handling is skipped in every case.
            if (!HLTBR_CaptureTakesButton(toolbar, index)) HLTBR_ClickButton(toolbar, index);
            return 1;
        }
        case KEV_DRAG_OVER:
        case KEV_DROP: return HLTBR_DragNfy(toolbar, event);
        case TBAR_EV_ENTER: {
            void* main = S_MainWin(toolbar);
            // S_MainWin may return a plain window, so the class is tested before the tool-tip flag
            // is set; the leave event clears it again.
            if (CWIN_IsCWin(main)) CWIN_SetToolTipFlag(main, 1);
            TBAR_DefNfy(toolbar, event);
            HLTBR_ItemInTBar(toolbar);
            return 1;
        }
        case TBAR_EV_LEAVE: {
            TBAR_DefNfy(toolbar, event);
            HLTBR_ItemOutTBar(toolbar);
            if (CWIN_IsCWin(S_MainWin(toolbar))) CWIN_SetToolTipFlag(S_MainWin(toolbar), 0);
            return 1;
        }
        default: return TBAR_DefNfy(toolbar, event);
    }
}

// The structure comes from calloc and belongs to the caller, who releases it with free.
TBAR_Info* HLTBR_GetTBarInfo(void* toolbar) {
    auto* info = static_cast<TBAR_Info*>(std::calloc(1, sizeof(TBAR_Info)));
    TBAR_GetInfo(toolbar, info);
    return info;
}

void HLTBR_SetPlacement(void* toolbar, int value) { AsHlTbr(toolbar)->placement = static_cast<int16_t>(value); }
int HLTBR_GetPlacement(void* toolbar) { return AsHlTbr(toolbar)->placement; }
// The text is copied and null gives the default name. The old name is disposed first, so the
// argument must not be the pointer HLTBR_GetName returned.
void HLTBR_SetName(void* toolbar, const char* name) {
    PTR_Dispose(AsHlTbr(toolbar)->name);
    AsHlTbr(toolbar)->name = STR_Dup(name ? name : "untitled.tba", -1);
}
const char* HLTBR_GetName(void* toolbar) { return AsHlTbr(toolbar)->name ? AsHlTbr(toolbar)->name : "untitled.tba"; }
// Takes the array as it is and leaves the old one alone, unlike HLTBR_SetMenuArray, which deletes
// the map it replaces.
void HLTBR_SetButArray(void* toolbar, DynArray* buttons) { AsHlTbr(toolbar)->buttons = buttons; }
DynArray* HLTBR_GetButArray(void* toolbar) { return AsHlTbr(toolbar)->buttons; }
// The toolbar takes over the map and later deletes it, so it must come from new and must not be
// the one already held.
void HLTBR_SetMenuArray(void* toolbar, std::vector<MenuIdMapEntry>* map) {
    delete AsHlTbr(toolbar)->menuMap;
    AsHlTbr(toolbar)->menuMap = map;
}
void HLTBR_SetChanged(void* toolbar, int flag) { AsHlTbr(toolbar)->changed = static_cast<int16_t>(flag); }
int HLTBR_IsChanged(void* toolbar) { return toolbar ? AsHlTbr(toolbar)->changed : 0; }
void HLTBR_SetBButRect(void* toolbar, const int16_t* rect) {
    // HLTBR_Terminate sets the pointer to null, so the array is made on demand. The caller must
    // supply four values.
    if (!AsHlTbr(toolbar)->butRect) AsHlTbr(toolbar)->butRect = static_cast<int16_t*>(std::calloc(4, sizeof(int16_t)));
    std::memcpy(AsHlTbr(toolbar)->butRect, rect, 4 * sizeof(int16_t));
}
const int16_t* HLTBR_GetBButRect(void* toolbar) { return AsHlTbr(toolbar)->butRect; }
void HLTBR_SetNonScrollArea(void* toolbar, int value) { AsHlTbr(toolbar)->nonScrollArea = static_cast<int16_t>(value); }
int HLTBR_GetBFToolbarMaxBut(void* toolbar) { return AsHlTbr(toolbar)->bfMaxBut; }
void HLTBR_SetBFToolbarMaxBut(void* toolbar, int value) { AsHlTbr(toolbar)->bfMaxBut = static_cast<int16_t>(value); }
void HLTBR_SetRArrowButIndex(void* toolbar, int value) { AsHlTbr(toolbar)->rArrowIndex = static_cast<int16_t>(value); }
int HLTBR_GetRArrowButIndex(void* toolbar) { return AsHlTbr(toolbar)->rArrowIndex; }
const char* HLTBR_GetFilePath(void* toolbar) { return AsHlTbr(toolbar)->filePath ? AsHlTbr(toolbar)->filePath : ""; }
void HLTBR_SetFilePath(void* toolbar, const char* path) {
    PTR_Dispose(AsHlTbr(toolbar)->filePath);
    AsHlTbr(toolbar)->filePath = STR_Dup(path ? path : "", 256);
}

void HLTBR_Setup(void* window) {
    void* main = CWIN_GetMainWin(window);
    TBarInfo* info = CWIN_GetTBarInfo(main);
    // Capture starts just once, however often set-up is called; an existing selection window is
    // shown again and no second one is loaded.
    if (info && !info->captureFlag) HLTBR_StartCapture(main);
    if (info && info->selectionWin) {
        WIN_Show(info->selectionWin);
        return;
    }
    void* custom = TBARNB_WinLoadShow(main);
    if (info) info->selectionWin = custom;
}

void HLTBR_LoadAndShow(void* window, const char* fileName) {
    if (!fileName || !*fileName) {
        const char* text = RES_GetListString("TBApi", "Errors", 0);
        wkres::Alert(ALRTW_INFO, text ? text : "No toolbar file name was given.");
        return;
    }
    std::string name = fileName;
    // A name without a dot gets the extension, so "main" becomes "main.tba". If the search path
    // does not have the file, the name is tried as it stands.
    if (name.find('.') == std::string::npos) name += ".tba";
    std::string found = os::FindFile(name, os::SearchPath("HL_PATH"));
    std::string path = found.empty() ? name : found;
    // Opened before the old toolbar is touched, so a file that cannot be opened leaves the present
    // toolbar in place.
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        const char* text = RES_GetListString("TBApi", "Warnings", 4);
        wkres::Alert(ALRTW_INFO, text ? text : "Unable to open the toolbar file.");
        return;
    }
    void* old = CWIN_GetCurTBar(window);
    // The old toolbar's contents are freed and the window forgets it before loading, because
    // HLTBR_CreateAndInit sets the current toolbar anew for placement 1.
    if (old) {
        HLTBR_Terminate(window, old);
        VOBJ_Hide(old);
        CWIN_SetCurTBar(window, nullptr);
    }
    void* toolbar = nullptr;
    int ok = TBAPI_LoadFromFlatFile(file, window, &toolbar);
    std::fclose(file);
    if (!ok) {
        // A load that fails may leave a half-built toolbar, already current for the window. Its
        // contents are freed and the window ends up with no current toolbar.
        if (toolbar) HLTBR_Terminate(window, toolbar);
        CWIN_SetCurTBar(window, nullptr);
        return;
    }
    HLTBR_RefreshEnabling(toolbar);
    HLTBR_Show(toolbar, 1);
    HLTBR_SetChanged(toolbar, 0);
    size_t slash = path.find_last_of('/');
    // The name is the last part of the path: "/a/b/main.tba" gives "main.tba". The stored file
    // path is the name as the caller gave it, not the place where it was found.
    HLTBR_SetName(toolbar, slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
    HLTBR_SetFilePath(toolbar, fileName);
}
