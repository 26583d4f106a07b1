// The business-function toolbar: created once at navigator start along the bottom of the main
// panel, laid out for the open instance the user works in, with the navigator, minimise-all and
// close-all buttons, one button per window entry and arrows to scroll through them.
#include "dkl/hierarchy/bftbr.h"
#include "dkl/hierarchy/hier_bits.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/hlnav.h"
#include "dkl/shell/nmbar.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/wkres_access.h"

namespace {

using hier_bits::ItemAt;

using dkl_bits::AllSpaces;

// Has to match the place of the left arrow in kLeadButtons, counted from 0.
constexpr int kLeftArrow = 4;
constexpr int kLookFontSize = 80;

struct FixedButton {
    int width;
    int kind;
    int listEntry;           // entry of "DefButsLabels" / "DefButsInfo"; -1: none
    const char* picture;     // arrows
};
// The order here fixes the toolbar indexes: 0 to 2 are the labelled buttons that S_ButtonPressed
// acts on, 3 and 5 are separators, 4 is the left arrow. Adding or moving an entry means changing
// those numbers and the count of 8 fixed buttons in S_MarkBFTBarButtons.
constexpr FixedButton kLeadButtons[] = {
    {100, TBAR_KIND_BUTTON, 0, nullptr}, {38, TBAR_KIND_BUTTON, 1, nullptr}, {38, TBAR_KIND_BUTTON, 2, nullptr},
    {10, TBAR_KIND_SEPARATOR, -1, nullptr}, {15, TBAR_KIND_BUTTON, 3, "LeftArrow"}, {10, TBAR_KIND_SEPARATOR, -1, nullptr}};
// These two stay behind the window buttons, so the right arrow is always the last button and loops
// over window buttons stop two short of the end.
constexpr FixedButton kTailButtons[] = {{10, TBAR_KIND_SEPARATOR, -1, nullptr}, {15, TBAR_KIND_BUTTON, 4, "RightArrow"}};

// Gives null for a null toolbar, and also before BFTBR_CreateBFTBar has attached the record and
// after S_FreeInfo has removed it.
BFTBarInfo* S_ToolbarInfo(void* toolbar) { return toolbar ? static_cast<BFTBarInfo*>(RES_GetClient(toolbar)) : nullptr; }

// Copies the loaded text into a string and releases the original, so callers have nothing to free.
// A missing entry becomes an empty string.
std::string S_ListEntry(const char* list, int n) {
    char* text = RES_LoadListString("BHNAV", list, n);
    std::string out = text ? text : "";
    PTR_Dispose(text);
    return out;
}

// Fonts of the three states at the small size (the button's own fonts).
void S_SetLookFonts(void* toolbar) {
    TBAR_ButLook look{};
    if (!TBAR_GetButLook(toolbar, &look)) return;
    for (int s = 0; s < 3; ++s)
        if (look.state[s].font) FONT_SetSize(look.state[s].font, kLookFontSize);
    TBAR_SetButLook(toolbar, &look);
}

// The text is set for the first state and then carried over to the other two, so all three read
// alike whatever the button's state.
void S_SetButtonLabels(TBarButton* button, const std::string& label, const std::string& info) {
    BBUT_SetTextA(button, label.c_str());
    button->info->textB = button->info->textA;
    button->info->textC = button->info->textA;
    BBUT_SetLabel(button, info.c_str());
}

// One button of the fixed part, added after the last.
void S_AddFixedButton(void* toolbar, const FixedButton& fixed) {
    TBarButton* button = HLTBR_CreateAndAddButton(toolbar);
    button->info->kind = fixed.kind;
    // List entries 0 to 2 are buttons with text, 3 and 4 the arrows, and -1 marks a separator,
    // which gets neither text nor picture.
    bool labelled = fixed.listEntry >= 0 && fixed.listEntry <= 2;
    if (labelled) {
        std::string label = S_ListEntry("DefButsLabels", fixed.listEntry);
        std::string info;
        // A blank label in the resource gives a button without text, and its info text isn't
        // loaded at all.
        if (!AllSpaces(label)) {
            info = S_ListEntry("DefButsInfo", fixed.listEntry);
            if (AllSpaces(info)) info.clear();
        } else {
            label.clear();
        }
        S_SetButtonLabels(button, label, info);
    } else if (fixed.picture) {
        std::string info = S_ListEntry("DefButsInfo", fixed.listEntry);
        BBUT_SetLabel(button, AllSpaces(info) ? "" : info.c_str());
        button->info->image1 = RES_Get("BHNAV", fixed.picture);
        // The second picture has the same name with a D added, so LeftArrow is paired with
        // LeftArrowD; the first and third states share one picture.
        button->info->image2 = RES_Get("BHNAV", (std::string(fixed.picture) + "D").c_str());
        button->info->image3 = button->info->image1;
    }
    HLTBR_SetButtonInfo(toolbar, button);
    // Size, flag, fonts and enabling all apply to the button at the cursor, so the new button has
    // to be made current first.
    TBAR_GoTo(toolbar, button->index);
    TBAR_SetButSize(toolbar, fixed.width, 18);
    if (labelled) {
        TBAR_SetButFlag(toolbar, 1);
        S_SetLookFonts(toolbar);
    }
    // The arrows start disabled; S_MarkBFTBarButtons enables them once there is something to
    // scroll to.
    if (fixed.picture) TBAR_EnableButton(toolbar, 0);
}

int S_WindowCount(const BFuncInfo* info) { return info && info->function ? BHIR_GetWinCount(info->function) : 0; }

// Inserts the button for one window entry at position, which pushes the tail buttons one place to
// the right.
void S_AddWindowButton(void* toolbar, int position, BFWindowRec* window) {
    TBarButton* button = HLTBR_CreateAndAddNthButton(toolbar, position);
    const char* label = BHIR_GetWinLabel(window);
    const char* resName = BHIR_GetWinResName(window);
    S_SetButtonLabels(button, label ? label : "", resName ? resName : "");
    HLTBR_SetButtonInfo(toolbar, button);
    TBAR_GoTo(toolbar, button->index);
    TBAR_SetButSize(toolbar, BFTBR_BUTTON_WIDTH, 18);
    // The button keeps a pointer to the entry, which S_WindowButtonPressed reads back to know what
    // to open. The entry must therefore outlive the button.
    TBAR_SetButData(toolbar, window);
    TBAR_SetButFlag(toolbar, 1);
    S_SetLookFonts(toolbar);
}

// The buttons of open windows get their look renewed, the active one its mark; then the arrows.
void S_MarkBFTBarButtons(void* toolbar) {
    BFTBarInfo* info = S_ToolbarInfo(toolbar);
    if (!info || !info->instance) return;
    DynArray* slots = info->instance->windows;
    void* window = BHWGT_GetWinFromTBar(toolbar);
    // The active window is asked of the panel that holds the toolbar's window; the main panel
    // serves when the toolbar has no window.
    void* mainPanel = window ? CWIN_GetMainPanel(window) : WMGR_GetMainPanel();
    void* active = mainPanel ? WPNL_GetActive(mainPanel) : nullptr;
    int first = info->instance->firstButton;
    DynArray* buttons = HLTBR_GetButArray(toolbar);
    int count = ARR_Count(buttons);
    for (int j = BFTBR_FIRST_WINDOW_BUTTON; j < count - 2; ++j) {
        // Buttons show a stretch of the slots that starts at firstButton. With firstButton 3, the
        // first window button stands for slot 3 and the second for slot 4.
        int i = first + (j - BFTBR_FIRST_WINDOW_BUTTON);
        if (i >= ARR_Count(slots)) break;
        void* w = BHWGT_SlotWindow(slots, i);
        if (!w) continue;
        auto* button = ItemAt<TBarButton>(buttons, j);
        bool shown = WIN_IsVisible(w) != 0;
        BBUT_SetActiveWinFlag(button, w == active ? 1 : 0);
        if (shown || w == active) {
            TBAR_GoTo(toolbar, j);
            S_SetLookFonts(toolbar);
        }
    }
    int n = ARR_Count(slots);
    int capacity = HLTBR_GetBFToolbarMaxBut(toolbar);
    // Eight buttons are fixed: six leading and two at the end. With 12 buttons, 4 are window
    // buttons, so 7 slots count as scrolled. At first 3 and capacity 4 the left arrow is on and
    // the right one off, since 3 + 4 is not below 7.
    bool scrolled = count - 8 < n;
    if (TBAR_GoTo(toolbar, kLeftArrow)) TBAR_EnableButton(toolbar, scrolled && first > 0 ? 1 : 0);
    if (TBAR_GoTo(toolbar, count - 1)) TBAR_EnableButton(toolbar, scrolled && first + capacity < n ? 1 : 0);
}

// Brings up the navigator tied to the toolbar, or the main one if none is tied. A navigator that
// is neither visible nor minimised is left alone.
void S_ShowNavigator(void* toolbar) {
    void* nav = BHWGT_GetNavWinFromTBar(toolbar);
    if (!nav) {
        void* main = HLNAV_GetMainNavWin();
        if (!main) return;
        if (WIN_IsVisible(main)) WIN_Show(main);
        if (WIN_GetShowState(main) == WIN_SHOW_MINIMIZED) WIN_Raise(main);
        return;
    }
    if (WIN_IsVisible(nav) || WIN_GetShowState(nav) == WIN_SHOW_MINIMIZED) WIN_Show(nav);
}

void S_MinimizeInstanceWindows(BFuncInstanceInfo* instance) {
    if (!instance) return;
    for (int i = 0; i < ARR_Count(instance->windows); ++i)
        if (void* w = BHWGT_SlotWindow(instance->windows, i); w && WIN_IsVisible(w)) WIN_Minimize(w);
}

// Closes one window for the close-all button. Document windows go through their own confirming
// close instead of the direct one.
void S_CloseOne(void* toolbar, void* window) {
    if (!window) return;
    if (CLASS_IsSubclass(RES_GetClass(window), DWIN_Class())) {
        DWIN_ConfirmCloseUnsavedDoc(window);
        return;
    }
    CWIN_BroadcastToAll(window);
    if (DynArray* list = BHWGT_GetBFuncTBarBFWindowsArr(toolbar)) {
        int at = BHWGT_FindSlotWindow(list, window);
        if (at >= 0) {
            int last = ARR_Count(list) - 1;
            // The last element takes the freed place and the end is cut off, so the order isn't
            // kept: removing B from A B C D leaves A D C. This happens before WIN_Close, so the
            // list doesn't keep a closed window.
            ARR_Set(list, at, ARR_Get(list, last));
            ARR_Delete(list, last);
        }
    }
    WIN_Close(window);
}

// The window button at the cursor: opens or brings up its window for the toolbar's instance.
void S_WindowButtonPressed(void* toolbar) {
    // The default handling of the press runs first; after that the entry is read from the button
    // at the cursor.
    HLTBR_DefNfy(toolbar, TBAR_EV_PRESSED);
    auto* window = static_cast<BFWindowRec*>(TBAR_GetButData(toolbar));
    BFTBarInfo* info = S_ToolbarInfo(toolbar);
    void* opened = nullptr;
    if (window && info && info->info && info->instance) {
        if (EVT_GetModifiers() & 8)
            BFTBR_ReopenBFWindow(window, info->info, info->instance, &opened);
        else
            BFTBR_OpenBFWindow(window, info->info, info->instance, &opened);
        // A window that was only brought up is passed on as well, since both calls report it
        // through opened.
        if (opened) BHWGT_KeepOpenWindow(info->windows, opened);
    }
    if (info) info->ignoreHide = 0;
    if (opened) return;
    // If nothing came up, activation goes back to the toolbar's window; without one, the main
    // window is notified instead.
    if (void* last = BHWGT_GetWinFromTBar(toolbar))
        WIN_Activate(last);
    else if (void* main = WMGR_GetMainWin())
        RES_NotifyData(main, 10040, nullptr);
}

// Sorts a press by button index: the fixed buttons have known places at both ends, and whatever
// lies between belongs to a window entry.
void S_ButtonPressed(void* toolbar) {
    STBAR_SetMessage1("");
    BFTBarInfo* info = S_ToolbarInfo(toolbar);
    int p = TBAR_GetCurIndex(toolbar);
    int right = TBAR_GetNButtons(toolbar) - 1;
    if (p == 0) {
        S_ShowNavigator(toolbar);
    } else if (p == 1) {
        S_MinimizeInstanceWindows(info ? info->instance : nullptr);
        BFTBR_UpdateBFTBar();
    } else if (p == 2) {
        BFTBR_CloseInstanceWindows(toolbar, info ? info->instance : nullptr);
        BFTBR_UpdateBFTBar();
        if ((info = S_ToolbarInfo(toolbar))) {
            info->info = nullptr;
            info->instance = nullptr;
        }
    } else if (p == kLeftArrow || p == right) {
        // An arrow moves the start by one entry, from 2 to 3 for the right one, and the update
        // that follows lays the buttons out from there. The start is kept in the instance, so each
        // instance has its own scroll position.
        if (info && info->instance) info->instance->firstButton = static_cast<int16_t>(info->instance->firstButton + (p == right ? 1 : -1));
        BFTBR_UpdateBFTBar();
    } else {
        S_WindowButtonPressed(toolbar);
    }
}

// Releases the record and its window array but not the windows listed in it. The client is cleared
// so that later events find no record.
void S_FreeInfo(void* toolbar) {
    BFTBarInfo* info = S_ToolbarInfo(toolbar);
    if (!info) return;
    ARR_Dispose(info->windows);
    PTR_Dispose(info);
    RES_SetClient(toolbar, nullptr);
}

}  // namespace

// Builds the toolbar with its fixed buttons only; window buttons come with the first layout.
// Returns null without a main window or after an error.
void* BFTBR_CreateBFTBar() {
    void* main = WMGR_GetMainWin();
    if (!main) return nullptr;
    void* toolbar = nullptr;
    TryFrame frame("BFTBR");
    try {
        const int16_t rect[4] = {0, 2, 43, 18};
        toolbar = HLTBR_CreateAndInit(main, 3, 25, 270, rect);
        RES_SetName(toolbar, "BFTBar");
        // Lead buttons go in before tail buttons because each is added after the last; the window
        // buttons are later inserted between the two groups.
        for (const FixedButton& b : kLeadButtons) S_AddFixedButton(toolbar, b);
        for (const FixedButton& b : kTailButtons) S_AddFixedButton(toolbar, b);
        BFTBarInfo* info = BHWGT_NewTBarInfo();
        info->windows = ARR_New();
        RES_SetClient(toolbar, info);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Recover(&frame);
        // A toolbar that was only partly built is destroyed, so no unfinished one stays in the
        // main window.
        if (toolbar) RES_Destroy(toolbar);
        return nullptr;
    }
    return toolbar;
}

namespace {
// The width of the toolbar's strip: a toolbar given no width of its own is a strip across its
// window, which the kit lays out when it draws, as wide as the nearest container with a width.
int S_StripWidth(void* toolbar) {
    VOBJ_Rect rect{};
    VOBJ_GetRect(toolbar, &rect);
    int width = rect.right - rect.left;
    // Climbs from parent to parent until one has a width above 0. If none has, the result is 0 or
    // less, and the capacity computed from it falls back to 1.
    for (void* owner = RES_GetParent(toolbar); width <= 0 && owner; owner = RES_GetParent(owner)) {
        VOBJ_Rect around{};
        VOBJ_GetRect(owner, &around);
        width = around.right - around.left;
    }
    return width;
}

// Where the n-th button's right edge is drawn (the toolbar's cursor is kept).
int S_DrawnRight(void* toolbar, int n) {
    int cursor = TBAR_GetCurIndex(toolbar);
    // A button that doesn't exist counts as ending at 0, and so as inside the strip.
    int right = TBAR_GoTo(toolbar, n) ? TBAR_GetButDrawnRight(toolbar) : 0;
    TBAR_GoTo(toolbar, cursor);
    return right;
}

// Whether the last button (the right arrow) is drawn inside the strip.
bool S_AllDrawnInside(void* toolbar) {
    int count = TBAR_GetNButtons(toolbar);
    return count == 0 || S_DrawnRight(toolbar, count - 1) <= S_StripWidth(toolbar);
}
}  // namespace

// Estimates how many window buttons fit and stores it on the toolbar. It measures drawn buttons,
// so the fixed ones must be in place.
void BFTBR_CalculateBFToolbarMaxBut(void* toolbar) {
    if (!toolbar) return;
    // The fixed buttons as the kit draws them: the lead buttons up to the left arrow and its
    // separator, and the right arrow (drawn as wide as the left one) with its separator; a window
    // button is drawn at least 30 pixels wide with its gap. The window buttons actually shown are
    // fitted to the strip when the toolbar is laid out.
    int leftArrow = S_DrawnRight(toolbar, 4);
    // From the end of button 2 to the end of the left arrow lie a separator of 10 and the arrow.
    // With ends at 175 and 200 the arrow is 15 wide, the fixed part 200 + 10 + 15 + 10 = 235, and
    // a strip of 600 holds 365 / 30 = 12 window buttons.
    int arrowWidth = leftArrow - S_DrawnRight(toolbar, 2) - 10;
    int fixed = leftArrow + 10 + arrowWidth + 10;
    int capacity = (S_StripWidth(toolbar) - fixed) / 30;
    // The capacity is kept at 1 or more, so even a strip too narrow for the fixed part shows one
    // window button.
    HLTBR_SetBFToolbarMaxBut(toolbar, capacity > 0 ? capacity : 1);
}

namespace {
// Steps 1 to 3 of a layout: the window buttons of the previous layout go and the instance's
// shown window entries get theirs; the right arrow is noted again.
void S_RebuildWindowButtons(void* toolbar, BFuncInfo* function, BFuncInstanceInfo* instance) {
    int count = ARR_Count(HLTBR_GetButArray(toolbar));
    // The same index is deleted each time because the following buttons move up by one. The bound
    // leaves the last two, the separator and the right arrow, in place.
    for (int i = BFTBR_FIRST_WINDOW_BUTTON; i <= count - 3; ++i) HLTBR_DeleteNthButton(toolbar, BFTBR_FIRST_WINDOW_BUTTON);
    int n = S_WindowCount(function);
    int m = HLTBR_GetBFToolbarMaxBut(toolbar);
    int s = instance->firstButton;
    int shown;
    if (n > m) {
        if (n - s < m) s = s - (n - m) > 0 ? s - (n - m) : 0;
        shown = m;
    } else {
        // When all entries fit there is nothing to scroll, so an earlier start position is reset
        // to 0.
        s = 0;
        shown = n;
    }
    instance->firstButton = static_cast<int16_t>(s);
    // Entry s + i goes on window button i, the same mapping that S_MarkBFTBarButtons uses to find
    // a button's slot.
    for (int i = 0; i < shown && s + i < n; ++i)
        S_AddWindowButton(toolbar, BFTBR_FIRST_WINDOW_BUTTON + i, BHIR_GetWin(function->function, static_cast<int16_t>(s + i)));
    // Window buttons drawn past the strip's end go, and with them the capacity, so that the
    // arrows page through the windows not shown.
    int added = std::min(shown, n - s);
    // Buttons are taken off the end one at a time until the right arrow fits, but one window
    // button always stays. If 6 were added and 2 don't fit, the capacity becomes 4, and the right
    // arrow's test then counts the hidden ones.
    while (added > 1 && !S_AllDrawnInside(toolbar)) {
        HLTBR_DeleteNthButton(toolbar, BFTBR_FIRST_WINDOW_BUTTON + added - 1);
        --added;
        HLTBR_SetBFToolbarMaxBut(toolbar, added);
    }
    // The right arrow's index changes with the number of window buttons, so it is noted after the
    // last insertion or removal.
    HLTBR_SetRArrowButIndex(toolbar, TBAR_GetNButtons(toolbar) - 1);
}
}  // namespace

// Switches the toolbar to the given function and instance. Does nothing if either is missing, so
// the former layout stays.
void BFTBR_LayoutBFTBar(void* toolbar, void* window, BFuncInfo* function, BFuncInstanceInfo* instance) {
    if (!toolbar || !function || !instance) return;
    S_RebuildWindowButtons(toolbar, function, instance);
    BFTBarInfo* info = S_ToolbarInfo(toolbar);
    // A null window keeps the one the toolbar already had.
    if (window) BHWGT_SetWinInTBar(toolbar, window);
    info->info = function;
    info->instance = instance;
    if (VOBJ_IsHidden(toolbar))
        HLTBR_Show(toolbar, 1);
    else
        RES_Notify(toolbar, 109);
    // Marking comes after the record is updated, because it takes the instance and its slots from
    // there and not from the arguments.
    S_MarkBFTBarButtons(toolbar);
}

// Rebuilds the window buttons when the toolbar is showing this function; for another function
// nothing is done. The toolbar's window, function and instance stay the same.
void BFTBR_RenewWindowButtons(void* toolbar, const BFuncInfo* function) {
    BFTBarInfo* info = S_ToolbarInfo(toolbar);
    if (!info || !function || info->info != function || !info->instance) return;
    S_RebuildWindowButtons(toolbar, info->info, info->instance);
    S_MarkBFTBarButtons(toolbar);
}

// Lets the last active window decide: if it is visible and tied to a business function and
// instance, the toolbar is laid out for it, otherwise the toolbar is hidden.
void BFTBR_UpdateBFTBar() {
    void* toolbar = BHWGT_GetBFTBar();
    BFTBarInfo* info = S_ToolbarInfo(toolbar);
    if (!info) return;
    void* main = WMGR_GetMainWin();
    void* last = main ? CWIN_GetLastActiveWin(main) : nullptr;
    auto* function = last ? static_cast<BFuncInfo*>(CWIN_GetBFuncInfo(last)) : nullptr;
    auto* instance = last ? static_cast<BFuncInstanceInfo*>(CWIN_GetBFuncInstanceInfo(last)) : nullptr;
    if (function && instance && WIN_IsVisible(last)) {
        BFTBR_LayoutBFTBar(toolbar, last, function, instance);
        return;
    }
    info->ignoreHide = 0;
    HLTBR_Show(toolbar, 0);
}

void BFTBR_CloseInstanceWindows(void* toolbar, BFuncInstanceInfo* instance) {
    if (!instance) return;
    DynArray* copy = ARR_Copy(instance->windows);   // handles: closing one may close others
    void* mainPanel = WMGR_GetMainPanel();
    void* active = mainPanel ? WPNL_GetActive(mainPanel) : nullptr;
    std::string activeTitle = active ? WIN_GetTitle(active) : "";
    // Windows titled like the active one wait here and are closed last. The comparison is by
    // title, so another window with the same title waits too. They are kept as handles because
    // closing the others may affect them.
    std::vector<RES_ObjHandle> last;
    TryFrame frame("BFTBR");
    try {
        for (int i = ARR_Count(copy) - 1; i >= 0; --i) {
            void* w = BHWGT_SlotWindow(copy, i);
            if (!w) continue;
            if (WIN_IsVisible(w)) {
                if (activeTitle == WIN_GetTitle(w))
                    last.push_back(RES_GetObjHandle(w));
                else
                    S_CloseOne(toolbar, w);
            } else if (WIN_GetShowState(w) == WIN_SHOW_MINIMIZED) {
                S_CloseOne(toolbar, w);
            }
        }
        // Each handle is turned back into a window just before its turn, and S_CloseOne skips a
        // null.
        for (RES_ObjHandle w : last) S_CloseOne(toolbar, RES_FromObjHandle(w));
    } catch (const os::NonLocalJump& jump) {
        // The copy is released before the possible rethrow, so it isn't lost when an outer frame
        // takes the error.
        ARR_Dispose(copy);
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Recover(&frame);
        return;
    }
    ARR_Dispose(copy);
}

int BFTBR_BFTBarNfy(void* toolbar, int event) {
    switch (event) {
    case KEV_DESTROY:
        // The record is freed while the toolbar still exists, since it is reached through the
        // toolbar's client pointer.
        S_FreeInfo(toolbar);
        return HLTBR_DefNfy(toolbar, event);
    case KEV_MOUSE_DOWN: return TBAR_DefNfy(toolbar, event);
    case KEV_RESIZE: {
        BFTBarInfo* info = S_ToolbarInfo(toolbar);
        void* panel = WMGR_GetMainPanel();
        void* window = BHWGT_GetWinFromTBar(toolbar);
        // A resize counts only while the toolbar's window is the active one; otherwise it is
        // answered with 1 and the layout stays.
        if (!info || !window || !panel || WPNL_GetActive(panel) != window) return 1;
        // The default handler runs before the capacity is worked out, so the measuring that
        // follows comes after the kit's own resize work. The layout then uses the new capacity.
        int r = HLTBR_DefNfy(toolbar, event);
        BFTBR_CalculateBFToolbarMaxBut(toolbar);
        void* main = WMGR_GetMainWin();
        BFTBR_LayoutBFTBar(toolbar, main ? CWIN_GetLastActiveWin(main) : nullptr, info->info, info->instance);
        return r;
    }
    case TBAR_EV_PRESSED: S_ButtonPressed(toolbar); return 1;
    case TBAR_EV_ENTER:
    case TBAR_EV_LEAVE: {
        TBarButton* button = HLTBR_GetFocusButton(HLTBR_GetButArray(toolbar), TBAR_GetCurIndex(toolbar));
        // The active window's button is kept out of the default enter and leave handling, so the
        // pointer passing over it doesn't go through that change of look.
        if (button && BBUT_GetActiveWinFlag(button) == 0) return HLTBR_DefNfy(toolbar, event);
        return 1;
    }
    default: return HLTBR_DefNfy(toolbar, event);
    }
}

// Shows entry n of the "Messages" list in the status bar. A missing or empty entry leaves the bar
// as it was.
void BHNAV_ShowMessage(int n) {
    std::string text = S_ListEntry("Messages", n);
    if (text.empty()) return;
    STBAR_SetHoldMessage(1);
    STBAR_SetHighlightText(text.c_str());
}

// Collects a business-function window with its function and instance, and sends them to the detail
// container of a navigator. It stops quietly if any part of that chain is missing.
void BHNAV_ShowHideBFuncTBar(void* window) {
    void* toolbar = BHWGT_GetBFTBar();
    if (!toolbar || !window) return;
    void* data[3] = {nullptr, nullptr, nullptr};
    void* nav = nullptr;
    if (CWIN_GetBFuncInfo(window) && CWIN_GetBFuncInstanceInfo(window)) {
        data[0] = window;
        nav = BHWGT_GetNavWinFromTBar(toolbar);
    } else if (void* root = WIN_GetRoot(window); root && CWIN_GetBFuncInfo(root) && CWIN_GetBFuncInstanceInfo(root)) {
        data[0] = root;
        nav = window;
    } else {
        return;
    }
    // The receiver gets window, function and instance in this order. The array is local, so its
    // address is good only until this function returns.
    data[1] = CWIN_GetBFuncInfo(data[0]);
    data[2] = CWIN_GetBFuncInstanceInfo(data[0]);
    if (!nav) nav = HLNAV_GetMainNavWin();
    if (!nav || !HLNAV_IsWinNavigator(nav)) return;
    void* container = HLNAV_GetActObjDetailContainer(nav, 1);
    if (!container) return;
    // The capacity is refreshed before the container is notified, so a layout made in answer works
    // with the current width.
    BFTBR_CalculateBFToolbarMaxBut(toolbar);
    RES_NotifyData(container, 10039, data);
}
