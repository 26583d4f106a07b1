// The GoTo panel (activity object 0 of the navigator): the GoTo list over the file's lists and
// entries, the tree nodes of the lists and entries, the type-ahead search by code or by
// description, switching the order, and the panel's commands.
#include <cstring>
#include <map>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/os/utf8.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/hlnav.h"
#include "dkl/tools/mbox.h"
#include "wkres/wkres_access.h"

namespace {

constexpr const char* kTitle = " HALCYON - GoTo ";
constexpr const char* kMenuBoxTitle = " HALCYON - Menu Box ";
constexpr const char* kStatus = " Double click on item to open ";
constexpr int kMaxSearch = 70;

// Hung on the list box as its client data by GOTO_FillTreeFromFile and deleted, with the tree and
// the pop-up menu, when the list box gets KEV_DESTROY. The two field pointers are borrowed, and
// either may be null.
struct GotoListState {
    int32_t order;           // 1 code order, 0 description order
    std::string path;
    GotoTree* tree;
    // Indexes from 0 into tree->lists and into that list's entries. GOTO_FillTreeFromFile starts
    // currentList at -1, which S_Entry turns into a null entry.
    int32_t currentList;
    int32_t currentEntry;
    void* codeField;
    void* popupMenu;
    void* descField;
    int16_t minWidth;
};

// One per search field, hung on that field as client data and deleted on the field's KEV_DESTROY.
// The two fields keep separate tables, because each searches a different column.
struct GotoSearchState {
    // prefix row n: 1-based row of the first item matching the first n bytes typed (up to 71
    // characters of up to 4 bytes each)
    int32_t prefix[4 * (kMaxSearch + 1) + 1];
    // Nonzero once S_FullSearch has filled prefix for the text in the field. While it is 0 the
    // rows in prefix mean nothing, and the next edit has to search the list from its start.
    int32_t valid;
    void* lbox;
};

struct GotoActObj {
    void* navWin;
    void* container;
    void* activityNode;
    const char* title;
    bool menuBox;            // the menu-box variant: items open through the menu box's table view
};
// Filled by S_InitPanel; a second start on the same container overwrites its entry. S_IsMenuBox
// reads it to choose between the two ways of opening an item.
std::map<void*, GotoActObj> g_panels;   // by detail container

// The client pointer is untyped and the cast is unchecked, so lbox has to be the GoTo list and not
// another control of the panel.
GotoListState* S_State(void* lbox) { return lbox ? static_cast<GotoListState*>(RES_GetClient(lbox)) : nullptr; }
GotoSearchState* S_SearchState(void* ted) { return ted ? static_cast<GotoSearchState*>(RES_GetClient(ted)) : nullptr; }

// Every step from the state to the entry is checked here: no state, no tree, or an index that is
// negative or past the end gives null. Callers take null to mean that nothing is shown.
const GotoEntry* S_Entry(const GotoListState* s) {
    if (!s || !s->tree) return nullptr;
    const auto& lists = s->tree->lists;
    if (s->currentList < 0 || static_cast<size_t>(s->currentList) >= lists.size()) return nullptr;
    const auto& entries = lists[s->currentList].entries;
    if (s->currentEntry < 0 || static_cast<size_t>(s->currentEntry) >= entries.size()) return nullptr;
    return &entries[s->currentEntry];
}
// The file holds the items of an entry twice, once sorted by code and once by description. The
// same index therefore names different items in the two orders, and a row number is good only for
// the order it was found in.
int64_t S_ArrayPos(const GotoListState* s, const GotoEntry* e) { return s->order ? e->codePos : e->descPos; }
// The search compares the column the current order sorts by. Its scans stop at the first item past
// the typed text, which is right only while this column ascends.
const char* S_ItemColumn(const GotoListState* s, const GotoItem& item) { return s->order ? item.code : item.description; }

// One item of the shown entry (0-based index) read from the file, which is opened, read and closed.
bool S_ReadRow(GotoListState* s, int64_t index, GotoItem* item) {
    const GotoEntry* e = S_Entry(s);
    // An index past the end fails without a message. The scan in S_FullSearch relies on this to
    // stop after the last item; only a missing file or a failed read is reported.
    if (!e || index < 0 || index >= e->count) return false;
    FILE* f = fopen(s->path.c_str(), "rb");
    if (!f) {
        STR_Printf("Could not find %s Goto file\n", s->path.c_str());
        return false;
    }
    bool ok = GOTO_ReadItem(f, S_ArrayPos(s, e), index, item) != 0;
    fclose(f);
    if (!ok) STR_Printf("Error reading from %s file\n", s->path.c_str());
    return ok;
}

// Rows count from 1, so 0 can stand for no selection. Testing column 1 is enough, because
// S_SelectRow marks both columns of a row together.
int S_SelectedRow(void* lbox) {
    for (int row = 1; row <= LBOX_GetNRows(lbox); ++row)
        if (LBOX_IsSelected(lbox, row, 1)) return row;
    return 0;
}

// Row 0 or less only clears the selection. With select false the row becomes current and is
// scrolled into view but is not highlighted, which is how a search shows the nearest place without
// claiming a match.
void S_SelectRow(void* lbox, int row, bool select) {
    LBOX_UnselectAll(lbox);
    if (row < 1) return;
    LBOX_SetCurCell(lbox, row, 1);
    if (select) {
        LBOX_SelectCell(lbox, row, 1, 1);
        LBOX_SelectCell(lbox, row, 2, 1);
    }
    LBOX_SetFocusCur(lbox);
    LBOX_ShowCur(lbox);
}

// The left button held on an item and moved: the item is taken as a window for the Business
// Functions tree and dragged there. A press without a move is an ordinary click.
bool S_DragRow(void* lbox) {
    LBOX_Cell cell{};
    LBOX_GetEventCell(lbox, &cell);
    if (cell.row <= 0) return false;
    // Tracking runs until EVT_TrackMouse reports no more movement, and one reported move is enough
    // to make this a drag. Returning false leaves the press to the list's ordinary handling.
    EVT_BeginTrack(lbox);
    bool moved = false;
    VOBJ_Point point{};
    while (EVT_TrackMouse(&point)) moved = true;
    EVT_EndTrack();
    if (!moved) return false;
    // The row has to be selected before GOTO_CopyItemToPaste, which takes the selected item and is
    // not told the row.
    S_SelectRow(lbox, cell.row, true);
    VOBJ_ConsumeMouse(lbox);
    GOTO_CopyItemToPaste(lbox, 1);
    return true;
}

// The empty prefix matches row 1, so prefix[0] is 1 and not 0. That gives S_FullSearch a place to
// fall back to and sends Backspace on the last character to the top of the list.
void S_ResetSearch(GotoSearchState* ss) {
    if (!ss) return;
    memset(ss->prefix, 0, sizeof ss->prefix);
    ss->prefix[0] = 1;
    ss->valid = 0;
}

// The code field counts only while it has the focus. In all other cases, such as typing on the
// list itself, the description field is the answer, and it may be null.
void* S_FieldInUse(GotoListState* s) {
    return s && s->codeField && VOBJ_HasFocus(s->codeField) ? s->codeField : (s ? s->descField : nullptr);
}

// Only the field that is not being typed in is written, so the typed text and its caret stay as
// they are. Typing in the code field puts the found item's description in the other one.
void S_FillOther(GotoListState* s, void* ted, const GotoItem& item) {
    void* other = ted == s->codeField ? s->descField : s->codeField;
    if (other) TED_SetText(other, ted == s->codeField ? item.description : item.code);
}

void S_FullSearch(void* ted);

// Up, Down, Page Up or Page Down in a search field: the list moves without the field losing the
// focus, the new row is selected and both fields show its item; the typed prefix no longer holds.
void S_MoveFromField(void* ted, GotoSearchState* ss, GotoListState* s, int key) {
    void* lbox = ss->lbox;
    int rows = LBOX_GetNRows(lbox);
    if (rows < 1) return;
    int first = 0, last = 0;
    LBOX_GetVisibleRange(lbox, &first, &last);
    // A page is the number of rows in view: rows 11 to 30 give 20. If the visible range is
    // unusable the page is 1, so the key still moves the list.
    int page = last >= first && first > 0 ? last - first + 1 : 1;
    int row = LBOX_GetCurRow(lbox);
    // With no current row yet, whichever key was pressed goes to row 1 and is not applied on top
    // of that.
    if (row < 1) row = 1;
    else if (key == kKitUp) row = row > 1 ? row - 1 : 1;
    else if (key == kKitDown) row = row < rows ? row + 1 : rows;
    else if (key == kKitPageUp) row -= page;
    else row += page;
    // The page steps are not limited where they are made: row 7 less a page of 20 is -13, which
    // becomes 1, and a step past the end becomes the last row.
    if (row < 1) row = 1;
    if (row > rows) row = rows;
    S_SelectRow(lbox, row, true);
    GotoItem item{};
    if (GOTO_GetSelectedTable(lbox, &item)) {
        if (s->codeField) TED_SetText(s->codeField, item.code);
        if (s->descField) TED_SetText(s->descField, item.description);
    }
    // The fields now hold the text of the new row, which was not searched for. With valid at 0 the
    // next character typed starts a full search and does not narrow stale rows.
    if (GotoSearchState* focused = S_SearchState(S_FieldInUse(s))) focused->valid = 0;
    // Comes last, after S_SelectRow has worked on the list's own focus cell, so that the following
    // keys arrive at the field again.
    VOBJ_SetFocus(ted);
}

// The commands of the panel and of the GoTo menu recomputed.
void S_UpdateCommands(void* container, void* menu);

// Compares the first n typed characters with an item's search column.
int S_CompareColumn(const std::string& text, size_t n, const char* column) {
    // The callers count n in bytes of the UTF-8 text. A positive result means the typed text sorts
    // after the item, so a scan goes on; a negative one means the item is already past it.
    return GOTO_CompareNoCaseN(text.c_str(), column, n);
}

// The field takes 70 characters; one more is the most a search runs on.
bool S_SearchTooLong(const std::string& typed) {
    // The second test protects the table, which is indexed by byte length. It has 4 * 71 + 1 = 285
    // places, so 284 bytes is the longest text that still has an index.
    return os::Utf8Count(typed) > kMaxSearch + 1 || typed.size() >= sizeof(GotoSearchState::prefix) / sizeof(int32_t);
}

// Fills prefix for every length of the typed text in one forward pass. The row never goes back
// between lengths, since the first match of a longer prefix cannot lie above that of a shorter
// one. With rows AA, AB, B and "AB" typed, length 1 matches row 1, length 2 passes AA and matches
// row 2, and prefix begins 1, 1, 2.
void S_FullSearch(void* ted) {
    GotoSearchState* ss = S_SearchState(ted);
    GotoListState* s = ss ? S_State(ss->lbox) : nullptr;
    const GotoEntry* e = S_Entry(s);
    if (!e) return;
    std::string t = TED_GetText(ted);
    const size_t L = t.size();
    if (S_SearchTooLong(t)) {
        STBAR_SetHighlightText("String exceeded allowable length...");
        return;
    }
    S_ResetSearch(ss);
    ss->valid = 1;
    // c is the 1-based row of the item held, and so also the 0-based index of the one after it.
    // That is why the next read passes c as it is and raises it only when the read succeeds.
    int64_t c = 1;
    GotoItem item{};
    // Once have turns false, at the end of the entry or on a failed read, the remaining lengths
    // keep the 0 that S_ResetSearch gave them.
    bool have = S_ReadRow(s, 0, &item);
    for (size_t n = 1; n <= L; ++n) {
        while (have) {
            int cmp = S_CompareColumn(t, n, S_ItemColumn(s, item));
            if (cmp > 0) {
                have = S_ReadRow(s, c, &item);
                if (have) ++c;
                continue;
            }
            // A negative comparison means the held item is already past the prefix, so no item
            // matches and the length gets 0. The item is kept for the next length.
            ss->prefix[n] = cmp == 0 ? static_cast<int32_t>(c) : 0;
            break;
        }
    }
    int target = L ? ss->prefix[L] : 0;
    // Without a match for the whole text, the longest run of matching lengths decides. For "ABX"
    // with rows AA and AB the table is 1, 1, 2, 0, so k stops at 3 and row 2 is shown. Empty text
    // ends at prefix[0], which is row 1.
    if (!target) {
        size_t k = 1;
        while (k <= L && ss->prefix[k]) ++k;
        target = k >= 1 && ss->prefix[k - 1] ? ss->prefix[k - 1] : 1;
    }
    // The row is highlighted only when the whole text matched. Otherwise it is merely brought into
    // view, and the commands that need a selected item find none.
    S_SelectRow(ss->lbox, target, L && ss->prefix[L] != 0);
    if (GotoItem shown{}; L && ss->prefix[L] && S_ReadRow(s, target - 1, &shown)) S_FillOther(s, ted, shown);
}

// Extends a valid table by one length after a character was added at the end. The text must not be
// empty, since the row of the text one byte shorter is read from prefix[L - 1].
void S_Narrow(void* ted) {
    GotoSearchState* ss = S_SearchState(ted);
    GotoListState* s = ss ? S_State(ss->lbox) : nullptr;
    const GotoEntry* e = S_Entry(s);
    if (!e) return;
    std::string t = TED_GetText(ted);
    const size_t L = t.size();
    if (S_SearchTooLong(t)) {
        STBAR_SetHighlightText("String exceeded allowable length...");
        return;
    }
    // If the shorter text had no match the longer one cannot have one, so the file is not read and
    // the list stays as it is.
    if (ss->prefix[L - 1] == 0) {
        ss->prefix[L] = 0;
        return;
    }
    // Starts at the shorter text's row, because no row above it can match. If "B" was found at row
    // 5, "BE" is looked for from index 4.
    for (int64_t i = ss->prefix[L - 1] - 1; i < e->count; ++i) {
        GotoItem item{};
        if (!S_ReadRow(s, i, &item)) break;
        int cmp = S_CompareColumn(t, L, S_ItemColumn(s, item));
        if (cmp > 0) continue;
        // The column ascends, so the first item past the text proves there is no match further
        // down.
        if (cmp < 0) break;
        ss->prefix[L] = static_cast<int32_t>(i + 1);
        S_SelectRow(ss->lbox, static_cast<int>(i + 1), true);
        S_FillOther(s, ted, item);
        return;
    }
    // The 0 is recorded and the selection dropped, but valid stays set. Backspace can then go
    // straight back to the shorter text's row.
    ss->prefix[L] = 0;
    LBOX_UnselectAll(ss->lbox);
}

// Asking for the entry already shown does nothing, which keeps its selection, the typed text and
// the scroll position.
void S_ShowEntry(void* lbox, int list, int entry) {
    GotoListState* s = S_State(lbox);
    if (!s || !s->tree) return;
    if (s->currentList == list && s->currentEntry == entry) return;
    s->currentList = list;
    s->currentEntry = entry;
    const GotoEntry* e = S_Entry(s);
    LBOX_Reset(lbox);
    // Only the row count is handed to the list box. The texts are read from the file when
    // KEV_CELL_DRAW asks for a cell, so a long entry costs nothing until it is scrolled through.
    LBOX_SetSize(lbox, e ? e->count : 0, 2);
    LBOX_GoHome(lbox);
    LBOX_Update(lbox);
    if (s->codeField) TED_SetText(s->codeField, "");
    if (s->descField) TED_SetText(s->descField, "");
    // The rows found so far belong to the previous entry and would point at unrelated items in
    // this one.
    S_ResetSearch(S_SearchState(S_FieldInUse(s)));
}

// Child 4 is Open and child 5 is Open with data. One is switched on and the other off together, so
// the pair shows a single default; if either is missing both are left alone.
void S_MarkDefault(void* container, uint16_t options) {
    void* open = RES_GetChild(container, 4);
    void* leaf = RES_GetChild(container, 5);
    if (!open || !leaf) return;
    if (options & GOTO_OPT_LEAF) {
        BUT_SetOn(leaf);
        BUT_SetOff(open);
    } else {
        BUT_SetOn(open);
        BUT_SetOff(leaf);
    }
}

// The options are read again at each call, so a change made in the Setup dialog applies to the
// next Enter or double click.
int S_DefaultLeaf() { return (CWIN_GetGotoOpts(WMGR_GetMainWin()) & GOTO_OPT_LEAF) ? 1 : 0; }

// Looks up with find and not with the index operator, so asking about an unknown container adds no
// entry. Such a container counts as the ordinary variant.
bool S_IsMenuBox(void* container) {
    auto it = g_panels.find(container);
    return it != g_panels.end() && it->second.menuBox;
}

// The menu-box variant's open: the selected item through the menu box's view, then the
// navigator is minimised.
void S_MenuBoxOpen(void* lbox) {
    GOTO_MenuBoxOpenSelected(lbox);
    if (void* navWin = VOBJ_GetWindow(lbox); navWin && !WIN_IsMinimized(navWin)) WIN_Minimize(navWin);
}

// The list's default action: the menu box's open, or the GoTo request with the default action.
void S_OpenDefault(void* lbox) {
    if (S_IsMenuBox(RES_GetParent(lbox))) S_MenuBoxOpen(lbox);
    else GOTO_OpenSelectedItem(lbox, S_DefaultLeaf());
}

// Serves both open buttons. In the ordinary variant the button pressed decides whether the item is
// opened with data; in the menu-box variant that makes no difference.
int S_OpenButtonNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        void* container = RES_GetParent(button);
        void* lbox = RES_GetChild(container, 2);
        if (S_IsMenuBox(container)) S_MenuBoxOpen(lbox);
        else GOTO_OpenSelectedItem(lbox, RES_GetChild(container, 5) == button ? 1 : 0);
        return 1;
    }
    return BUT_DefNfy(button, event);
}

// Child 0 of the group stands for code order and the other button for description order. The group
// sits between button and container, so the list is reached through the parent's parent.
int S_OrderButtonNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        void* group = RES_GetParent(button);
        void* container = RES_GetParent(group);
        void* lbox = RES_GetChild(container, 2);
        GotoListState* s = S_State(lbox);
        int byCode = RES_GetChild(group, 0) == button ? 1 : 0;
        if (s) GOTO_SyncLBoxes(lbox, byCode, byCode ? s->codeField : s->descField);
        // The focus goes to the list, and its current row is scrolled into view because the item
        // may stand at quite another row in the new order.
        VOBJ_SetFocus(lbox);
        LBOX_ShowCur(lbox);
        return 1;
    }
    return BUT_DefNfy(button, event);
}

int S_PanelNfy(void* panel, int event) {
    // 10045 is the request to recompute the commands. GOTO_SearchTEdNfy posts it after typing and
    // GOTO_UpdateAllGotoActObj sends it to the navigators' panels.
    if (event == 10045 || event == KEV_FOCUS_IN) {
        S_UpdateCommands(panel, nullptr);
        return 1;
    }
    if (event == KEV_FOCUS_OUT) {
        // Leaving the panel drops the selection, so the next S_UpdateCommands finds no item and
        // turns the open buttons off until a row is picked again.
        if (void* lbox = RES_GetChild(panel, 2)) LBOX_UnselectAll(lbox);
        return 1;
    }
    return PANEL_DefNfy(panel, event);
}

// A null menu or an item the menu does not have is passed over. S_UpdateCommands can therefore be
// called with a null menu when only the buttons need refreshing.
void S_SetCommand(void* menu, int id, int on) {
    if (!menu || MENU_FindItem(menu, id) < 0) return;
    MENU_SetItemEnabled(menu, id, on);
}

void S_UpdateCommands(void* container, void* menu) {
    void* lbox = container ? RES_GetChild(container, 2) : nullptr;
    void* open = container ? RES_GetChild(container, 4) : nullptr;
    void* leaf = container ? RES_GetChild(container, 5) : nullptr;
    if (!lbox) return;
    // Setup needs no item, so it is enabled before the selection is looked at.
    S_SetCommand(menu, GOTO_MENU_SETUP, 1);
    GotoItem item{};
    // Reading the selected item opens the file, so each call costs one file read while a row is
    // selected.
    bool selected = S_SelectedRow(lbox) != 0 && GOTO_GetSelectedTable(lbox, &item);
    if (!selected) {
        for (int id : {GOTO_MENU_OPEN, GOTO_MENU_OPEN_LEAF, GOTO_MENU_COPY}) S_SetCommand(menu, id, 0);
        if (open) VOBJ_SetEditable(open, 0);
        if (leaf) VOBJ_SetEditable(leaf, 0);
        return;
    }
    S_SetCommand(menu, GOTO_MENU_OPEN, 1);
    S_SetCommand(menu, GOTO_MENU_COPY, 1);
    if (open) VOBJ_SetEditable(open, 1);
    void* last = CWIN_GetLastActiveWin(WMGR_GetMainWin());
    // Opening with data needs a source window: the last active window must be of class TWin and
    // belong to the item's application, and the item must be of type T, L or F. A T item of
    // another application can still be opened plainly, but not with data.
    bool leafOk = false;
    if (last) {
        CLASS_Rec* cls = RES_GetClass(last);
        const char* app = CWIN_GetLogicalAppName(last);
        leafOk = cls == CLASS_Find("TWin") && (item.type == 'T' || item.type == 'L' || item.type == 'F') && app &&
                 strcmp(app, item.appName) == 0;
    }
    S_SetCommand(menu, GOTO_MENU_OPEN_LEAF, leafOk);
    if (leaf) VOBJ_SetEditable(leaf, leafOk ? 1 : 0);
}

}  // namespace

namespace {

// The panel's start, shared by both variants: fileName null is the desktop's GoTo file.
void S_InitPanel(void* navWin, void* container, void* activityNode, const char* fileName, bool menuBox) {
    const char* title = menuBox ? kMenuBoxTitle : kTitle;
    // Recorded before the notify procedures are set, so that S_IsMenuBox already answers correctly
    // when the first event reaches them.
    g_panels[container] = GotoActObj{navWin, container, activityNode, title, menuBox};
    HLNAV_RegisterActObjHandler(0, GOTO_ActObjHandler);
    HLNAV_RegisterActObjMenuHandler(0, GOTO_ActObjMenuHandler);
    HLNAV_RegisterActObjMenuUpdateHandler(0, GOTO_ActObjMenuUpdate);
    RES_SetNfy(container, S_PanelNfy);
    HLNAV_SetActObjShortName(navWin, 0, title);
    HLNAV_SetActObjStatusName(navWin, 0, kStatus);
    HLNAV_ActObjChangeIcon(navWin, 0, nullptr, RES_Get("goto", "GoToIcon"));
    void* code = RES_GetChild(container, 0);
    void* desc = RES_GetChild(container, 1);
    void* lbox = RES_GetChild(container, 2);
    void* group = RES_GetChild(container, 3);
    // A panel without these four children keeps its names and handlers but gets no list, no tree
    // nodes and no pop-up menu.
    if (!code || !desc || !lbox || !group) return;
    RES_SetNfy(code, GOTO_SearchTEdNfy);
    RES_SetNfy(desc, GOTO_SearchTEdNfy);
    TED_SetMaxChars(code, kMaxSearch);
    TED_SetMaxChars(desc, kMaxSearch);
    // Has to be in place before the fill, because this procedure draws the cells and releases the
    // state that GOTO_FillTreeFromFile hangs on the list.
    RES_SetNfy(lbox, GOTO_LBoxNfy);
    for (int i = 0; i < 2; ++i)
        if (void* b = RES_GetChild(group, i)) RES_SetNfy(b, S_OrderButtonNfy);
    for (int i = 4; i <= 5; ++i)
        if (void* b = RES_GetChild(container, i)) RES_SetNfy(b, S_OpenButtonNfy);
    GOTO_FillTreeFromFile(fileName, lbox, desc, code, activityNode, RES_GetChild(group, 0), RES_GetChild(group, 1));
    // The pop-up menu is the list's own (loaded with its state, released with it).
    if (GotoListState* s = S_State(lbox)) HLNAV_RegisterActObjPopupMenu(0, s->popupMenu);
    S_MarkDefault(container, CWIN_GetGotoOpts(WMGR_GetMainWin()));
    STBAR_SetMessage1("");
    STBAR_UnHighLightMsg();
}

// The menu-box variant opens no leaf: Open with data is hidden and disabled, and Open takes its
// place and size.
void S_OpenTakesLeafPlace(void* container) {
    void* open = RES_GetChild(container, 4);
    void* leaf = RES_GetChild(container, 5);
    if (!open || !leaf) return;
    // The place is copied before the button is hidden, and Open is moved there only after that.
    VOBJ_Rect place{};
    VOBJ_GetRect(leaf, &place);
    VOBJ_Hide(leaf);
    VOBJ_Disable(leaf);
    VOBJ_SetRect(open, &place);
    // Needed after S_MarkDefault in S_InitPanel, which may have left the default on the button
    // that is now hidden.
    BUT_SetOn(open);
}

}  // namespace

void GOTO_NAV_Init(void* navWin, void* container, void* activityNode) {
    if (!container) return;
    S_InitPanel(navWin, container, activityNode, nullptr, false);
}

void GOTO_NAV_InitMenuBox(void* navWin, void* container, void* activityNode, void* menuBoxRec) {
    auto* rec = static_cast<MBoxNavRec*>(menuBoxRec);
    if (!container || !rec) return;
    // From here the record can be reached through the window: GOTO_MenuBoxOpenSelected takes its
    // view from there and GOTO_FreeMenuBoxRec releases it. The checks above return before this,
    // leaving the record unattached.
    HLNAV_SetMenuBoxRec(navWin, rec);
    // caller[0] is the file name, and null or empty text falls back to mbox.bin. caller[1] is the
    // employee shown in the window title, where null becomes empty text.
    const char* file = static_cast<const char*>(rec->caller[0]);
    S_InitPanel(navWin, container, activityNode, file && *file ? file : "mbox.bin", true);
    const char* employee = static_cast<const char*>(rec->caller[1]);
    std::string title = std::string("Employee :") + " " + (employee ? employee : "");
    WIN_SetTitle(navWin, title.c_str());
    MBOX_NavJump(rec, WMGR_GetMainWin());
    // Must follow S_InitPanel, which sets the default mark that this call overrides.
    S_OpenTakesLeafPlace(container);
}

// Reads the tree, hangs the state on the list and on both fields, shows the first entry and adds
// the tree nodes. A file that cannot be found, opened or read ends it before any state is
// attached. The last two parameters are not used.
void GOTO_FillTreeFromFile(const char* fileName, void* lbox, void* descTed, void* codeTed, void* activityNode,
                           void*, void*) {
    std::string name = fileName ? fileName : "";
    // Only a null name asks for the desktop's file, with hl-goto.bin when the desktop names none.
    // An empty name that is not null is looked up as it stands.
    if (!fileName) {
        const char* desk = CWIN_GetGotoFileName(WMGR_GetMainWin());
        name = desk && *desk ? desk : "hl-goto.bin";
    }
    std::string path = GOTO_FindGotoFile(name.c_str());
    if (path.empty()) {
        STR_Printf("Could not find %s file\n", name.c_str());
        return;
    }
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        STR_Printf("Could not open %s file\n", path.c_str());
        return;
    }
    GotoTree* tree = nullptr;
    {
        // Reading may fail by a jump. One that belongs to this frame leaves tree null, so the file
        // is still closed below and the panel stays empty; a jump meant for another frame is
        // passed on.
        TryFrame frame("dkl");
        try {
            tree = GOTO_ReadTree(file);
        } catch (const os::NonLocalJump& jump) {
            if (!ERR_Catched(&frame, jump)) throw;
            tree = nullptr;
        }
    }
    fclose(file);
    if (!tree) return;
    auto* s = new GotoListState{};
    s->path = path;
    s->tree = tree;
    s->order = (CWIN_GetGotoOpts(WMGR_GetMainWin()) & GOTO_OPT_CODE_ORDER) ? 1 : 0;
    s->codeField = codeTed;
    s->descField = descTed;
    s->popupMenu = MENU_Load("goto", "GotoMenu");
    // The rest of the state starts at zero, so without this the S_ShowEntry call for list 0 and
    // entry 0 would look like a repeat and return without filling the list.
    s->currentList = -1;
    // Has to come before S_ShowEntry, which finds the state through the list box.
    RES_SetClient(lbox, s);
    for (void* ted : {codeTed, descTed}) {
        if (!ted) continue;
        auto* ss = new GotoSearchState{};
        ss->lbox = lbox;
        S_ResetSearch(ss);
        RES_SetClient(ted, ss);
    }
    S_ShowEntry(lbox, 0, 0);
    // The tree nodes: one per list from 1, and one per entry from 1 of a list with more than 2.
    void* navWin = VOBJ_GetWindow(lbox);
    auto* parent = static_cast<TVIEW_Node*>(activityNode);
    TVIEW_Node* lastList = nullptr;
    // List 0 gets no node of its own, since the handler shows it for the activity node itself, the
    // one without private data.
    for (size_t i = 1; i < tree->lists.size(); ++i) {
        const GotoList& list = tree->lists[i];
        // Allocated with PTR_New because GOTO_DestroyNodeData gives it back with PTR_Dispose.
        auto* data = static_cast<GotoNodeData*>(PTR_New(sizeof(GotoNodeData)));
        *data = GotoNodeData{1, 0, static_cast<int32_t>(i), lbox};
        lastList = HLNAV_AddActObjChildNode(0, navWin, parent, lastList, nullptr, list.name, kTitle, kStatus, data);
        // Without a node nobody else holds the data, so it is released here. The nodes already
        // added stay, and the building stops.
        if (!lastList) {
            PTR_Dispose(data);
            return;
        }
        // Entry 0 is shown by the list's own node. A list of 3 entries therefore gets child nodes
        // for entries 1 and 2, while a list of 2 gets none and only its entry 0 has a node.
        if (list.entries.size() <= 2) continue;
        TVIEW_Node* lastEntry = nullptr;
        for (size_t j = 1; j < list.entries.size(); ++j) {
            auto* ed = static_cast<GotoNodeData*>(PTR_New(sizeof(GotoNodeData)));
            *ed = GotoNodeData{2, static_cast<int32_t>(j), static_cast<int32_t>(i), lbox};
            lastEntry = HLNAV_AddActObjChildNode(0, navWin, lastList, lastEntry, nullptr, list.entries[j].name, kTitle,
                                                 kStatus, ed);
            if (!lastEntry) PTR_Dispose(ed);
        }
    }
}

// Returns 0 when no row is selected or the read fails. A selected row past the entry's count gives
// 1 with a blank item, so callers have to cope with an item that has no type letter.
int GOTO_GetSelectedTable(void* lbox, GotoItem* item) {
    GotoListState* s = S_State(lbox);
    int row = lbox ? S_SelectedRow(lbox) : 0;
    if (!s || !item || !row) return 0;
    const GotoEntry* e = S_Entry(s);
    if (!e) return 0;
    if (row > e->count) {
        *item = GotoItem{};
        return 1;
    }
    return S_ReadRow(s, row - 1, item) ? 1 : 0;
}

int GOTO_LBoxNfy(void* lbox, int event) {
    GotoListState* s = S_State(lbox);
    switch (event) {
    case KEV_DESTROY:
        if (s) {
            GOTO_FreeTree(s->tree);
            if (s->popupMenu) {
                // The navigator must let go of the menu before it is disposed, and this is done
                // only while the common navigator data still exists.
                if (CWIN_GetCommonNavigatorData(WMGR_GetMainWin())) HLNAV_RegisterActObjPopupMenu(0, nullptr);
                MENU_Dispose(s->popupMenu);
            }
            delete s;
            // Cleared before the default handling runs, so an event that arrives during it finds
            // no state and not a deleted one.
            RES_SetClient(lbox, nullptr);
        }
        return LBOX_DefNfy(lbox, event);
    case KEV_CELL_DRAW: {
        LBOX_Cell cell{};
        LBOX_GetEventCell(lbox, &cell);
        if (cell.row < 1 || cell.col < 1 || cell.col > 2 || !s) return 1;
        GotoItem item{};
        // Each cell reads its item from the file afresh, so a visible row costs two reads. If the
        // read fails the cell stays blank.
        if (S_ReadRow(s, cell.row - 1, &item)) LBOX_DrawText(lbox, cell.col == 1 ? item.code : item.description);
        return 1;
    }
    case KEV_DOUBLE_CLICK: {
        // The default handling runs first so that the current row is the one clicked. The
        // selection is added only if that left none.
        int r = LBOX_DefNfy(lbox, event);
        int row = LBOX_GetCurRow(lbox);
        if (row > 0 && !S_SelectedRow(lbox)) S_SelectRow(lbox, row, true);
        S_OpenDefault(lbox);
        return r;
    }
    case KEV_KEY: {
        // A key with any modifier outside EVT_MOD_MASK is swallowed, so neither the list nor the
        // shortcuts below see it.
        if (EVT_GetModifiers() & ~static_cast<unsigned>(EVT_MOD_MASK)) {
            VOBJ_ConsumeKey(lbox);
            return 1;
        }
        if (EVT_GetKey() == KEY_CODE_ENTER) {
            VOBJ_ConsumeKey(lbox);
            S_OpenDefault(lbox);
            return 1;
        }
        if (EVT_GetKey() == kKitCtrlChar && (EVT_GetModifiers() & EVT_MOD_CTRL) &&
            (EVT_GetChar() == 'C' || EVT_GetChar() == 'c')) {
            // Ctrl+C: the current item becomes the pending paste item for the business functions.
            VOBJ_ConsumeKey(lbox);
            int row = LBOX_GetCurRow(lbox);
            if (row > 0 && !S_SelectedRow(lbox)) S_SelectRow(lbox, row, true);
            GOTO_CopyItemToPaste(lbox, 0);
            return 1;
        }
        return LBOX_DefNfy(lbox, event);
    }
    case KEV_CHAR:
        // Blanks and control characters do not start a search and go to the list's default
        // handling.
        if (EVT_GetKey() == KEY_CODE_CHAR && EVT_GetChar() > ' ' && s) {
            void* ted = S_FieldInUse(s);
            if (ted) {
                // The character replaces the field's text and is not added to it, so each one
                // typed on the list starts a new search. M and then A looks for A, not for MA.
                TED_SetText(ted, EVT_GetText());   // the character whole, as typed
                S_FullSearch(ted);
            }
            return 1;
        }
        return LBOX_DefNfy(lbox, event);
    case KEV_MOUSE_DOWN: {
        STBAR_SetMessage1("");
        // The drag is tried first; it returns false for a press without a move, which then goes on
        // as an ordinary click.
        if (EVT_GetButton() == 1 && S_DragRow(lbox)) return 1;
        if (EVT_GetButton() != 3) return LBOX_DefNfy(lbox, event);
        // The right button selects the row under the mouse and pops the GoTo menu up.
        LBOX_Cell cell{};
        LBOX_GetEventCell(lbox, &cell);
        if (cell.row > 0) S_SelectRow(lbox, cell.row, true);
        VOBJ_ConsumeMouse(lbox);
        HLNAV_PopupMenuProcess(0, VOBJ_GetWindow(lbox), nullptr);
        return 1;
    }
    case KEV_CELL_CLICK: {
        // The default handling moves the current row to the one clicked. S_SelectRow then marks
        // both of its columns, and the commands are refreshed for the new item.
        int r = LBOX_DefNfy(lbox, event);
        STBAR_SetMessage1("");
        S_SelectRow(lbox, LBOX_GetCurRow(lbox), true);
        S_UpdateCommands(RES_GetParent(lbox), nullptr);
        return r;
    }
    default:
        return LBOX_DefNfy(lbox, event);
    }
}

namespace {
int S_SearchTEdEvent(void* ted, int event);
}  // namespace

// The panel's buttons follow the entry the search found once the keys typed are taken, as the
// person sees it before clicking one of them (posted: the typing itself reads no more items).
int GOTO_SearchTEdNfy(void* ted, int event) {
    // Enter is left out because it opens the item and changes no text. The key is read before the
    // event is handled.
    bool typing = event == KEV_CHAR || (event == KEV_KEY && EVT_GetKey() != KEY_CODE_ENTER);
    int result = S_SearchTEdEvent(ted, event);
    // Handling the event may have destroyed the field or the list, so both are checked to be live
    // before the request is posted.
    if (typing && RES_IsLive(ted))
        if (GotoSearchState* ss = S_SearchState(ted); ss && RES_IsLive(ss->lbox)) WIN_PostNfy(RES_GetParent(ss->lbox), 10045);
    return result;
}

namespace {
int S_SearchTEdEvent(void* ted, int event) {
    GotoSearchState* ss = S_SearchState(ted);
    GotoListState* s = ss ? S_State(ss->lbox) : nullptr;
    switch (event) {
    case KEV_DESTROY:
        delete ss;
        // Cleared before the default handling, for the same reason as in GOTO_LBoxNfy.
        RES_SetClient(ted, nullptr);
        return TED_DefNfy(ted, event);
    case KEV_KEY:
        if (EVT_GetKey() == KEY_CODE_ENTER && s) {
            VOBJ_ConsumeKey(ted);
            GOTO_OpenSelectedItem(ss->lbox, S_DefaultLeaf());
            return 1;
        }
        if (s && (EVT_GetKey() == kKitUp || EVT_GetKey() == kKitDown || EVT_GetKey() == kKitPageUp ||
                  EVT_GetKey() == kKitPageDown)) {
            VOBJ_ConsumeKey(ted);
            S_MoveFromField(ted, ss, s, EVT_GetKey());
            return 1;
        }
        return TED_DefNfy(ted, event);
    case KEV_CHAR: {
        if (!s) return TED_DefNfy(ted, event);
        int key = EVT_GetKey();
        if (key != KEY_CODE_CHAR && key != kKitBackspace && key != KEY_CODE_DELETE) return TED_DefNfy(ted, event);
        // Typing into a field first switches to its order.
        int wanted = ted == s->codeField ? 1 : 0;
        // Only a character switches the order; Backspace and Delete leave it alone. The switch
        // also resets this field's table, so the character is followed by a full search.
        if (key == KEY_CODE_CHAR && s->order != wanted) GOTO_SyncLBoxes(ss->lbox, wanted, ted);
        int start = 0, end = 0;
        // The caret, the selection and the length have to be taken before TED_DefNfy edits the
        // text, since they decide afterwards which kind of search is enough.
        TED_GetSel(ted, &start, &end);
        bool atEnd = start == end && TED_GetCursor(ted) == TED_GetLen(ted);
        // The first character in an empty field goes to S_FullSearch even if valid is set, because
        // the table may date from text that has since been cleared.
        bool wasEmpty = TED_GetLen(ted) == 0;
        // The field's own editing (at the caret, over the selection), then the search follows it:
        // a character added at the end narrows the last search, Backspace at the end widens it
        // back to the shorter prefix's row, anything else searches the whole list again.
        int r = TED_DefNfy(ted, event);
        // If the field was destroyed while it handled the key, its search state is gone too and
        // must not be touched.
        if (!RES_IsLive(ted)) return r;
        if (key == KEY_CODE_CHAR && atEnd && ss->valid && !wasEmpty) {
            S_Narrow(ted);
        } else if (key == kKitBackspace && atEnd && ss->valid) {
            size_t length = std::strlen(TED_GetText(ted));
            // Going from "ABC" to "AB" takes prefix[2] without reading the file. Emptying the
            // field gives prefix[0], row 1, shown without a highlight. A length beyond the table
            // counts as no match.
            int row = length < sizeof ss->prefix / sizeof ss->prefix[0] ? ss->prefix[length] : 0;
            if (row != LBOX_GetCurRow(ss->lbox)) LBOX_UnselectAll(ss->lbox);
            if (row) S_SelectRow(ss->lbox, row, length > 0);
        } else {
            S_FullSearch(ted);
        }
        return r;
    }
    case KEV_TEXT_CHANGED:
    case KEV_VALUE_ENTERED:
        // The typing ends: the panel's buttons follow the entry the search found.
        if (ss) S_UpdateCommands(RES_GetParent(ss->lbox), nullptr);
        return 1;
    case KEV_FOCUS_OUT:
        if (ss) S_UpdateCommands(RES_GetParent(ss->lbox), nullptr);
        return TED_DefNfy(ted, event);
    default:
        return TED_DefNfy(ted, event);
    }
}
}  // namespace

// Switches the order and keeps the same item selected by looking for it again in the other array.
// The column heads play no part, as only the rows change their contents.
void GOTO_SyncLBoxes(void* lbox, int order, void* ted) {
    GotoListState* s = S_State(lbox);
    if (!s) return;
    GotoItem selected{};
    // Read before the order changes, because afterwards the same row number would give a different
    // item.
    bool had = S_SelectedRow(lbox) && GOTO_GetSelectedTable(lbox, &selected);
    s->order = order ? 1 : 0;
    if (had) {
        const GotoEntry* e = S_Entry(s);
        for (int64_t i = 0; e && i < e->count; ++i) {
            GotoItem item{};
            if (!S_ReadRow(s, i, &item)) break;
            // Code and application together identify the item. If it stood at row 3 and is now met
            // at index 7, row 8 is selected. Without a match the selection stays where it was.
            if (strcmp(item.code, selected.code) == 0 && strcmp(item.appName, selected.appName) == 0) {
                if (LBOX_GetCurRow(lbox) != i + 1) S_SelectRow(lbox, static_cast<int>(i + 1), true);
                break;
            }
        }
    }
    // The rows in the table were counted in the other order. When no field is given, the one in
    // use is reset.
    S_ResetSearch(S_SearchState(ted ? ted : S_FieldInUse(s)));
    // The row count is the same but the texts are not, so the whole list is drawn again.
    LBOX_Update(lbox);
}

void* GOTO_GetGotoLBox(void* navWin) {
    void* container = HLNAV_GetActObjDetailContainer(navWin, 0);
    return container ? RES_GetChild(container, 2) : nullptr;
}

void GOTO_UpdateAllGotoActObj() {
    void* mainWin = WMGR_GetMainWin();
    DynArray* list = mainWin ? CWIN_GetListOfNavigators(mainWin) : nullptr;
    for (int i = 0; i < ARR_Count(list); ++i) {
        void* nav = ARR_Get(list, i);
        int type = HLNAV_GetInstanceType(nav);
        void* container = HLNAV_GetActObjDetailContainer(nav, 0);
        // The containers answer 10045 in S_PanelNfy by recomputing their commands. Navigators of
        // other instance types, or without a detail container, are skipped.
        if ((type == 0 || type == 5) && container) RES_Notify(container, 10045);
    }
}

void GOTO_ActObjHandler(void* tview, int event, void* node) {
    if (event != KEV_NODE_SELECTED) return;
    void* navWin = VOBJ_GetWindow(tview);
    auto* tnode = static_cast<TVIEW_Node*>(node);
    auto* data = static_cast<GotoNodeData*>(HLNAV_GetActObjNodePrivateData(tview, tnode));
    // A node without private data is the activity node itself and stands for list 0, entry 0, so a
    // local record takes the place of the missing one.
    GotoNodeData top{0, 0, 0, GOTO_GetGotoLBox(navWin)};
    if (!data) data = &top;
    void* lbox = data->lbox ? data->lbox : GOTO_GetGotoLBox(navWin);
    GotoListState* s = S_State(lbox);
    if (!s || !s->tree) return;
    const auto& lists = s->tree->lists;
    if (data->list < 0 || static_cast<size_t>(data->list) >= lists.size()) return;
    const auto& entries = lists[data->list].entries;
    if (data->entry < 0 || static_cast<size_t>(data->entry) >= entries.size()) return;
    char text[256];
    // An entry of 12 items under a node named Tables gives "12 item(s) in 'Tables'". A long node
    // name is cut off at the buffer's end.
    snprintf(text, sizeof text, "%d item(s) in '%s'", entries[data->entry].count, tnode ? TVIEW_GetNodeText(tnode) : "");
    HLNAV_SetActObjShortName(navWin, 0, text);
    HLNAV_SetActObjChildShortName(navWin, 0, tnode, text);
    HLNAV_DisplayNodeTEds(navWin, 0);
    S_ShowEntry(lbox, data->list, data->entry);
    // Runs after the entry is shown. If that replaced the list, no row is selected and the open
    // commands go off.
    S_UpdateCommands(RES_GetParent(lbox), nullptr);
}

void GOTO_ActObjMenuHandler(void* navWin, int id, void*) {
    void* lbox = GOTO_GetGotoLBox(navWin);
    switch (id) {
    case GOTO_MENU_OPEN: GOTO_OpenSelectedItem(lbox, 0); break;
    case GOTO_MENU_OPEN_LEAF: GOTO_OpenSelectedItem(lbox, 1); break;
    case GOTO_MENU_SETUP: GOTO_GotoSetup(CWIN_GetGotoOpts(WMGR_GetMainWin()), navWin); break;
    case GOTO_MENU_COPY: GOTO_CopyItemToPaste(lbox, 0); break;
    default: break;
    }
}

void GOTO_ActObjMenuUpdate(void* navWin, void* menu) {
    S_UpdateCommands(HLNAV_GetActObjDetailContainer(navWin, 0), menu);
}

// Returns what the dialog ended with: 1 for OK, 0 for Cancel, and 0 as well when the dialog cannot
// be loaded.
intptr_t GOTO_GotoSetup(uint16_t options, void* navWin) {
    void* mainWin = WMGR_GetMainWin();
    void* dialog = WIN_Load("goto", "Setup");
    if (!dialog) return 0;
    void* order = PANEL_FindObject(dialog, "Order");
    void* action = PANEL_FindObject(dialog, "Action");
    auto radio = [](void* group, int n) { return group ? RES_GetChild(group, n) : nullptr; };
    // In both groups the second button stands for the option bit being set: code order in Order,
    // opening with data in Action. Both buttons are written so that the pair cannot disagree.
    auto preset = [&](void* group, bool second) {
        if (void* r = radio(group, second ? 1 : 0)) BUT_SetOn(r);
        if (void* r = radio(group, second ? 0 : 1)) BUT_SetOff(r);
    };
    WIN_AddNfyHandler(dialog, "OK", KEV_PRESS, [](void* b, int) { WIN_EndModal(VOBJ_GetWindow(b), 1); return 1; });
    WIN_AddNfyHandler(dialog, "Cancel", KEV_PRESS, [](void* b, int) { WIN_EndModal(VOBJ_GetWindow(b), 0); return 1; });
    WIN_Init(dialog);
    preset(order, options & GOTO_OPT_CODE_ORDER);
    preset(action, options & GOTO_OPT_LEAF);
    intptr_t result = WIN_RunModal(dialog);
    if (result) {
        uint16_t value = 0;
        if (void* r = radio(order, 1); r && BUT_IsOn(r)) value |= GOTO_OPT_CODE_ORDER;
        if (void* r = radio(action, 1); r && BUT_IsOn(r)) value |= GOTO_OPT_LEAF;
        CWIN_SetGotoOpts(mainWin, value);
        // The button marks follow at once. A list already shown keeps its order, since the order
        // option is read when GOTO_FillTreeFromFile builds the state.
        if (navWin)
            if (void* container = HLNAV_GetActObjDetailContainer(navWin, 0)) S_MarkDefault(container, value);
    }
    WIN_Close(dialog);
    return result;
}

// The list box is only referred to and is not released here.
void GOTO_DestroyNodeData(void* data) {
    auto* d = static_cast<GotoNodeData*>(data);
    if (!d) return;
    d->type = d->entry = d->list = -1;
    d->lbox = nullptr;
    PTR_Dispose(d);
}

void GOTO_FreeMenuBoxRec(void* navWin) {
    auto* rec = static_cast<MBoxNavRec*>(HLNAV_GetMenuBoxRec(navWin));
    // The window lets go of the record before its parts are released, so nothing can fetch a
    // half-released record through the window.
    HLNAV_SetMenuBoxRec(navWin, nullptr);
    if (!rec) return;
    for (void*& text : rec->caller) {
        STR_Dispose(static_cast<char*>(text));
        text = nullptr;
    }
    STR_Dispose(rec->app);
    rec->app = nullptr;
    rec->tableWin = nullptr;
    if (rec->view) GtiCloseTableView(&rec->view, nullptr);
    PTR_Dispose(rec);
}
