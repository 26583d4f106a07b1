// The Document Listing window: a page of the host's suspense file in a grid, an inquiry line of
// key fields above it and action buttons below; opened filled and hidden by
// SUSF_OpenSuspenseFileWin, closed by the user, a new selection or the desktop's quit.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/datawin/bind.h"
#include "dkl/shell/hlnav.h"
#include "dkl/datawin/push.h"
#include "dkl/listings/listing.h"
#include "dkl/shell/wmgr_doc.h"
#include "dkl/datawin/oicom.h"
#include "utilbox/elog.h"
#include "wkres/widgets/clbox.h"
#include "wkres/crosscalls.h"
#include "wkres/widgets/specs.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace listing {

namespace {
// One map serves both the document and transaction listings, told apart by st->tran. It owns the
// states but not their views, so a view must be freed before its entry is erased.
std::map<void*, std::unique_ptr<ListingState>> g_states;
}

// The pointer is borrowed and dies with DropState, so code that may have closed the window must
// look it up again. A null or unknown window gives null.
ListingState* State(void* window) {
    auto it = window ? g_states.find(window) : g_states.end();
    return it == g_states.end() ? nullptr : it->second.get();
}

// A state left under the same address is destroyed and replaced, so a new window never inherits an
// old one's values.
ListingState* NewState(void* window) { return (g_states[window] = std::make_unique<ListingState>()).get(); }
void DropState(void* window) { g_states.erase(window); }

// The climb starts at the object itself, so a listing window finds itself. An object under no
// window with a state falls back to the window the toolkit reports.
void* WindowOf(void* object) {
    for (void* o = object; o; o = RES_GetParent(o))
        if (State(o)) return o;
    return object ? VOBJ_GetWindow(object) : nullptr;
}

// These three accessors fix the order of children in the window resource: the main panel is child
// 0 of the window, the grid child 0 of the panel and the inquiry line child 1.
void* MainPanel(void* window) { return window ? RES_GetChild(window, 0) : nullptr; }
void* ListBox(void* window) { return MainPanel(window) ? RES_GetChild(MainPanel(window), 0) : nullptr; }
void* InquiryLine(void* window) { return MainPanel(window) ? RES_GetChild(MainPanel(window), 1) : nullptr; }

// Searches depth first and returns the first match, comparing case and leaving out the parent
// itself. A null parent gives null, so callers can pass an absent panel or inquiry line straight
// in.
void* NamedObject(void* parent, const char* name) {
    for (int i = 0; parent && i < RES_GetChildCount(parent); ++i) {
        void* child = RES_GetChild(parent, i);
        if (std::strcmp(RES_GetName(child), name) == 0) return child;
        if (void* deeper = NamedObject(child, name)) return deeper;
    }
    return nullptr;
}

}  // namespace listing

namespace listing {
namespace {

// A 16 by 16 icon centred in the cell being drawn: columns are their width wide (80 when
// unset), rows one line high, as the list box lays them out.
VOBJ_Rect S_IconRect(void* lbox, const LBOX_DrawInfo& info) {
    constexpr int kIcon = 16;
    auto width = [lbox](int col) { return LBOX_GetColWidth(lbox, col) > 0 ? LBOX_GetColWidth(lbox, col) : 80; };
    // With column 1 unset (80 wide), row 3 and a line height of 20, y is 40, left is (80 - 16) / 2
    // = 32 and top is 40 + 2 = 42, giving the rectangle 32, 42, 48, 58.
    int x = 0;
    for (int c = 1; c < info.col; ++c) x += width(c);
    int height = FONT_LineHeight(0);
    int y = (info.row - 1) * height;
    int left = x + (width(info.col) - kIcon) / 2, top = y + (height - kIcon) / 2;
    return VOBJ_Rect{left, top, left + kIcon, top + kIcon};
}

// The icon of a row whose key opens a document; blank for any other row.
void S_DrawDocIconCell(void* lbox, const LBOX_DrawInfo& info) {
    void* window = WindowOf(lbox);
    ListingState* st = State(window);
    if (info.row == 0) {
        void* sp = CLBOX_GetColColSp(lbox, 1);
        LBOX_DrawText(lbox, sp && COLSP_GetHeader(sp) ? COLSP_GetHeader(sp) : "");
        return;
    }
    // Without a state the record count is 0, so each data row takes the blank path below.
    SUSTIHANDLE h = st ? SustiGetSustiHandle(st->view) : nullptr;
    int n = h ? SustiGetNumRecs(h) : 0;
    char key[kDocKeySize];
    // A row past the last record passes a null record, and its kind is forced to 0 whatever the
    // key buffer then holds.
    GetRowDocKey(lbox, info.row <= n ? RowRecord(lbox, info.row) : nullptr, key);
    int kind = info.row <= n ? DtiVerifyDocKey(key) : 0;
    // Kinds 1, 2 and 5 are the ones S_OpenRowDocument accepts, so the two tests must change
    // together. The resource is looked up first, so a missing icon gives a blank cell.
    void* icon = (kind == 1 || kind == 2 || kind == 5) && CWIN_ResExists(window, nullptr, "APPLICON", "SUSF_Doc", nullptr)
                     ? CWIN_ResLoadInit(window, nullptr, "APPLICON", "SUSF_Doc")
                     : nullptr;
    if (icon && DRAW_Begin(lbox)) {
        VOBJ_Rect rect = S_IconRect(lbox, info);
        DRAW_Image(lbox, icon, &rect);
        DRAW_End(lbox);
    } else {
        LBOX_DrawText(lbox, "");
    }
    if (info.focus) LBOX_DrawFocus(lbox);
    // The icon is loaded anew for each cell drawn, so it is released here whether it was painted
    // or DRAW_Begin failed.
    if (icon) RES_Release(icon);
}

void S_DrawSusfTextCell(void* lbox, const LBOX_DrawInfo& info) {
    void* sp = CLBOX_GetColColSp(lbox, info.col);
    if (info.row == 0) {
        LBOX_DrawText(lbox, sp && COLSP_GetHeader(sp) ? COLSP_GetHeader(sp) : "");
        return;
    }
    ListingState* st = State(WindowOf(lbox));
    int n = st ? SustiGetNumRecs(SustiGetSustiHandle(st->view)) : 0;
    std::string text;
    // The row test comes first, so no record is asked for past the page's end. A nonzero result
    // from GetCellFromRecord counts as failure and draws an empty cell.
    if (info.row > n || GetCellFromRecord(lbox, info.row, info.col, text) != 0) text.clear();
    LBOX_DrawText(lbox, text.c_str());
    if (info.focus) LBOX_DrawFocus(lbox);
}

// The page after a re-query: row values of the old page go, the end marker is set at the last
// record, and the first row is the selected, current one.
void S_Refill(void* lbox) {
    // Runs on event 10001, after the view holds its new records. Windows tied to the old rows are
    // closed before the row values they belong to are reset.
    void* window = WindowOf(lbox);
    ListingState* st = State(window);
    if (!st) return;
    CloseRowWindows(lbox);
    LBOX_SetCurCell(lbox, 1, 1);
    LBOX_SetAnchor(lbox);
    // Value 3 marks a row changed by S_EndCellEdit. Left standing, it would make event 10011
    // select rows of the new page that nobody edited.
    for (int r = 1; r <= LBOX_GetNRows(lbox); ++r) LBOX_SetCellValue(lbox, r, 3, 0);
    if (void* main = CWIN_GetMainWin(window)) RES_NotifyData(main, 10046, window);
    int n = SustiGetNumRecs(SustiGetSustiHandle(st->view));
    // With 7 records in a grid of 20 rows, row 7 gets the marker and rows 8 to 20 are cleared. An
    // empty page sets no marker.
    if (n > 0) LBOX_SetCellValue(lbox, n, 2, 1);
    for (int r = n + 1; r <= LBOX_GetNRows(lbox); ++r) LBOX_SetCellValue(lbox, r, 2, 0);
    LBOX_UnselectAll(lbox);
    LBOX_SetCurCell(lbox, 1, 1);
    LBOX_SelectCell(lbox, 1, 1, 1);
    LBOX_SetFocusCur(lbox);
    LBOX_Update(lbox);
}

// Drops spaces and demands exactly six digits before asking OICOM_CheckValidDateStr, whose answer
// is the result. "01 02 30" is passed on as "010230"; "1/2/30" also has six characters but fails
// on the slashes.
int S_IsValidFutureDate(const std::string& typed) {
    std::string digits;
    for (char c : typed)
        if (c != ' ') digits += c;
    if (digits.size() != 6) return 0;
    for (char c : digits)
        if (c < '0' || c > '9') return 0;
    return OICOM_CheckValidDateStr(digits.c_str());
}

void S_EndCellEdit(void* lbox) {
    int row = 0, col = 0;
    LBOX_GetEditCell(lbox, &row, &col);
    std::string text = LBOX_GetEditText(lbox) ? LBOX_GetEditText(lbox) : "";
    int width = CLBOX_GetColEditWidth(lbox, col);
    // The cut comes before the comparison with the record, so characters beyond the column cannot
    // count as a change. A width of 0 or less leaves the text whole.
    if (width > 0) text = os::Utf8Cut(text, static_cast<size_t>(width));   // the column's characters
    // Blank text ends the edit before the date check and the record update, so the record keeps
    // its value.
    if (text.find_first_not_of(' ') == std::string::npos) {
        LBOX_CommitEdit(lbox);
        return;
    }
    const char* field = CLBOX_GetColFieldName(lbox, col);
    // Only the FProcDate column is checked as a date. A refused date cancels the edit, so neither
    // the record nor the row's changed mark is touched.
    if (field && std::strcmp(field, "FProcDate") == 0 && !S_IsValidFutureDate(text)) {
        ShowHighlighted("INVALID FUTURE DATE ENTERED");
        LBOX_CancelEdit(lbox);
        return;
    }
    std::string old;
    // Retyping the same text leaves the row unmarked. Value 3 is set only when the text differs
    // from what the record gave.
    if (GetCellFromRecord(lbox, row, col, old) == 0 && old != text) {
        PutCellInRecord(lbox, row, col, text);
        LBOX_SetCellValue(lbox, row, 3, 1);
    }
    LBOX_CommitEdit(lbox);
}

// The cell editor of each listing grid, with the grid it edits for, both by handle: either may
// go, and its address serve a new object, while the other stays.
std::map<RES_ObjHandle, RES_ObjHandle> g_editorGrids;

// A character typed into the cell editor is refused once the text fills the column.
int S_SusfCellEditorNfy(void* editor, int event) {
    // The grid is found through the handle map because the editor's own event does not name it.
    // With no entry, a grid that is gone or another kind of event, the default editor procedure
    // runs.
    auto it = g_editorGrids.find(RES_GetObjHandle(editor));
    void* grid = it == g_editorGrids.end() ? nullptr : RES_FromObjHandle(it->second);
    if (event != KEV_CHAR || !grid) return LBOX_EditorDefNfy(editor, event);
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    return CellEditorEndKey(editor, CLBOX_GetColEditWidth(grid, col));
}

// Editing begins: on an editable column the editor takes the cell's text from its record and
// checks the keys typed into it.
void S_BeginCellEdit(void* lbox) {
    int row = 0, col = 0;
    LBOX_GetEditCell(lbox, &row, &col);
    void* editor = LBOX_GetEditor(lbox);
    std::string text;
    if (CLBOX_GetColProtected(lbox, col)) {
        LBOX_CancelEdit(lbox);   // a protected column is never edited in place
        return;
    }
    // If the editor is missing or closed, or the record yields no text, the editor's procedure and
    // text are left as they are.
    if (!editor || GetCellFromRecord(lbox, row, col, text) != 0 ||
        !LBOX_IsEditorOpen(lbox))
        return;
    // The pair is stored before the procedure is installed, so the procedure can find its grid
    // from the first character on.
    g_editorGrids[RES_GetObjHandle(editor)] = RES_GetObjHandle(lbox);
    RES_SetNfy(editor, S_SusfCellEditorNfy);
    TED_SetText(editor, text.c_str());
    // S_EndCellEdit reads the grid's edit text and not the editor's, so both must start from the
    // record's text.
    LBOX_SetEditText(lbox, text.c_str());
}

// A row whose key is not of these kinds shows no icon and opens nothing. SUSF_OpenOpenFileWindow
// reads the key again, from the selection.
void S_OpenRowDocument(void* lbox) {
    char key[kDocKeySize];
    GetRowDocKey(lbox, RowRecord(lbox, LBOX_GetCurRow(lbox)), key);
    int kind = DtiVerifyDocKey(key);
    if (kind == 1 || kind == 2 || kind == 5) SUSF_OpenOpenFileWindow(WindowOf(lbox));
}

// Handles the grid's events: cell drawing and editing, whole-row selection, keys and the refill
// after a query. Cases that return 1 replace the toolkit's handling; the others run it as well or
// fall through to it.
int S_SusfLBoxNfy(void* lbox, int event) {
    switch (event) {
    case KEV_CELL_CLICK: {
        // The default runs first because SelectWholeRows spreads the selection it leaves in the
        // clicked cell. It may also destroy the grid, hence the live test.
        int result = CLBOX_DefNfy(lbox, event);
        if (RES_IsLive(lbox) && EVT_GetButton() == 1) SelectWholeRows(lbox);
        return result;
    }
    case 0: {
        int result = CLBOX_DefNfy(lbox, 0);
        // A column without its ColSp stops the setup with a message, before the row count is set.
        for (int col = 1; col <= CLBOX_GetNumCol(lbox); ++col) {
            if (!CLBOX_GetColColSp(lbox, col)) {
                Info("A ColSp resource must be defined for each column of the suspense file list box before it can be opened");
                return result;
            }
        }
        // The page has 20 rows unless the string resource matching the window's name gives a
        // positive number: "35" makes 35 rows, while "0" keeps 20.
        int rows = 20;
        void* window = VOBJ_GetWindow(lbox);
        const char* res = RES_GetName(window);
        const char* linesRes = std::strcmp(res, "Win1") == 0 ? "SUSTILINES" : std::strcmp(res, "DetailWin") == 0 ? "DETAILSUSTILINES" : nullptr;
        const char* module = RES_GetModule(window);
        if (linesRes && module && CWIN_ResExists(window, nullptr, module, linesRes, nullptr)) {
            long value = 0;
            const char* text = CWIN_StrLoad(window, nullptr, module, linesRes);
            if (text && STR_ScanLong(text, &value) && value > 0) rows = static_cast<int>(value);
        }
        CLBOX_SetNumRow(lbox, rows);
        return result;
    }
    case 212: {
        LBOX_DrawInfo info{};
        if (!LBOX_GetCurDrawInfo(lbox, &info)) return CLBOX_DefNfy(lbox, event);
        if (info.col == 1) S_DrawDocIconCell(lbox, info);
        else if (info.col >= 2 && info.col <= CLBOX_GetNumCol(lbox)) S_DrawSusfTextCell(lbox, info);
        else return CLBOX_DefNfy(lbox, event);
        return 1;
    }
    case KEV_DESTROY:
        // The grid's entries go with it, and those of editors gone meanwhile.
        for (auto it = g_editorGrids.begin(); it != g_editorGrids.end();)
            it = RES_FromObjHandle(it->second) == lbox || !RES_IsLiveHandle(it->first) ? g_editorGrids.erase(it) : std::next(it);
        // The default destroy comes after the sweep, which still has to match this grid through
        // its handle.
        return CLBOX_DefNfy(lbox, event);
    case KEV_KEY: {
        int result = ListFocusKeyProc(lbox);
        void* window = WindowOf(lbox);
        // A key may have closed the window, so messages are fetched only while it is live.
        if (RES_IsLive(window)) EBOX_RetrieveMessages(CWIN_GetEBoxWin(window), window);
        return result;
    }
    case KEV_EDIT_BEGIN:
        S_BeginCellEdit(lbox);
        return 1;
    case 222:
        S_EndCellEdit(lbox);
        return 1;
    case 226:
        // Acts only when the current row is selected, judged by its first cell. A protected column
        // opens the row's document; an editable one starts the cell editor.
        if (LBOX_IsSelected(lbox, LBOX_GetCurRow(lbox), 1)) {
            if (CLBOX_GetColProtected(lbox, LBOX_GetCurCol(lbox))) S_OpenRowDocument(lbox);
            else LBOX_EditCur(lbox);
        }
        return 1;
    case 10001:
        S_Refill(lbox);
        return 1;
    case 10009:
    case 10010:
    case 10011:
        // The three events share this clearing: 10009 then selects each row, 10011 the rows marked
        // as changed, and 10010 leaves none. Selecting cell 1 is enough, as that is the cell
        // selection is read from.
        LBOX_UnselectAll(lbox);
        for (int r = 1; r <= LBOX_GetNRows(lbox); ++r)
            if (event == 10009 || (event == 10011 && LBOX_GetCellValue(lbox, r, 3))) LBOX_SelectCell(lbox, r, 1, 1);
        return 1;
    default:
        return CLBOX_DefNfy(lbox, event);
    }
}

// Dispatches on the button's resource name, so renaming a button in the resource breaks its
// action. Events other than 150 go to the default button procedure.
int S_SusfActionButNfy(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    void* window = WindowOf(button);
    void* lbox = ListBox(window);
    std::string name = RES_GetName(button);
    auto focus = [&] { if (lbox) VOBJ_SetFocus(lbox); };
    if (name == "ACTION_NEW") {
        SUSF_OpenNewFileWindow(window);
        focus();
    } else if (name == "ACTION_OPEN") {
        focus();
        SUSF_OpenOpenFileWindow(window);
    } else if (name == "ACTION_REFRESH") {
        RerunSelection(window);
        focus();
    } else if (name == "ACTION_SCAN" || name == "ACTION_REFILL") {
        SUSF_MenuAction(window, name == "ACTION_SCAN" ? 1281 : 1282, nullptr);
        // The action may have closed the window and its grid with it, so the focus is moved only
        // if the window survived.
        if (RES_IsLive(window)) focus();
    } else if (name == "ACTION_CLEARSEL") {
        ClearDocSelection(window);
        SetRefillState(window);
        focus();
    } else if (name == "ACTION_NEWSEL") {
        ListingState* st = State(window);
        // The name is copied because the state goes with the window, which may close while the
        // selection setup opens.
        std::string app = st ? st->app : "";
        CloseRowWindows(lbox);
        void* fresh = DPREF_OpenDocSelPrefSetup(app.c_str());
        if (fresh) {
            // The setup window is opened before the listing is closed, so a refused close, such as
            // one over changed dates, can still be undone by closing the setup and keeping the
            // listing.
            if (WIN_Close(window)) {
                if (void* nav = HLNAV_GetMainNavWin()) WIN_Show(nav);
                WIN_Show(fresh);
            } else {
                WIN_Close(fresh);
                RES_NotifyData(WMGR_GetMainWin(), 10046, window);
            }
        } else if (RES_IsLive(window)) {
            focus();
            RES_NotifyData(WMGR_GetMainWin(), 10046, window);
        }
    } else {
        Info("Unrecognized button name");
    }
    // Even an unrecognized name counts as handled, so the default button procedure does not see
    // event 150.
    return 1;
}

// Remembers the list box's rectangle and its margins in the main panel when the window is made.
void S_SaveListBoxMargins(void* window, ListingState* st) {
    void* panel = MainPanel(window);
    void* lbox = ListBox(window);
    if (!panel || !lbox || !st) return;
    VOBJ_Rect p{}, l{};
    VOBJ_GetRect(panel, &p);
    VOBJ_GetRect(lbox, &l);
    // The rectangle is kept as left, top, width and height, the margins as the gaps at the right
    // and bottom. A list from 10 to 620 in a panel ending at 640 stores left 10, width 610 and
    // right margin 20. Values must fit 16 bits.
    st->lboxRect[0] = static_cast<int16_t>(l.left), st->lboxRect[1] = static_cast<int16_t>(l.top);
    st->lboxRect[2] = static_cast<int16_t>(l.right - l.left), st->lboxRect[3] = static_cast<int16_t>(l.bottom - l.top);
    st->margins[0] = static_cast<int16_t>(p.right - l.right);
    st->margins[1] = static_cast<int16_t>(p.bottom - l.bottom);
    // Set only once both rectangles are known; without it S_ResizeSusfListBox leaves the grid's
    // size alone.
    st->haveRect = true;
}

// The list box fits the panel again, and the buttons after it sit 5 units below it.
void S_ResizeSusfListBox(void* window) {
    ListingState* st = State(window);
    void* panel = MainPanel(window);
    if (!st || !panel) return;
    // The grid is resized first because the loop below places the buttons from its new bottom
    // edge.
    if (st->haveRect) NPANL_ResizeLBoxInSPanl(window, st->margins, st->lboxRect);
    void* lbox = nullptr;
    // Child order matters: a button listed before the grid is not moved. With the grid's bottom at
    // 300, each later button gets top 305 and keeps its left edge and size.
    for (int i = 0; i < RES_GetChildCount(panel); ++i) {
        void* obj = RES_GetChild(panel, i);
        if (CLASS_IsSubclass(RES_GetClass(obj), CLBOX_Class())) {
            lbox = obj;
        } else if (lbox && CLASS_IsSubclass(RES_GetClass(obj), BUT_ClassB())) {
            VOBJ_Rect l{}, b{};
            VOBJ_GetRect(lbox, &l);
            VOBJ_GetRect(obj, &b);
            VOBJ_SetBounds(obj, b.left, l.bottom + 5, b.right - b.left, b.bottom - b.top);
        }
    }
}

// Ties the state's life to the window's: opening records the layout and registers the quit client,
// and closing or destruction frees the view and drops the state. st may be null, as events can
// arrive with no state stored.
int S_SusfWinNfy(void* window, int event) {
    ListingState* st = State(window);
    switch (event) {
    case 0: {
        S_SaveListBoxMargins(window, st);
        return OpenListingWin(window, st);
    }
    case 114:
    case 117: {
        int result = CWIN_DefNfy(window, event);
        if (ActivateListingWin(window, st) && st->refreshNeeded) ShowHighlighted("Press \"Refresh\" for updated data");
        return result;
    }
    case 171: {
        void* lbox = ListBox(window);
        // This question comes before any teardown, so a refused close leaves the view, quit client
        // and row marks intact.
        if (st && lbox && ConfirmDateLoss(lbox)) return 1;
        if (st) {
            // The quit client goes while the main window can still be reached through this one;
            // left registered, it would outlive the listing.
            DetachQuitClient(window, st);
            if (lbox)
                for (int r = 1; r <= LBOX_GetNRows(lbox); ++r) LBOX_SetCellValue(lbox, r, 1, 0);
            if (st->view) {
                // The two kinds of view have their own free routines, and st->tran is what tells
                // which one made the view.
                if (st->tran) StiFreeTableView(&st->view, nullptr);
                else SustiFreeTableView(&st->view, nullptr);
            }
            // The source grid is held by handle, so one destroyed meanwhile is skipped. Otherwise
            // its row's value 1 is cleared and its current cell redrawn.
            if (void* source = RES_FromObjHandle(st->sourceLBox)) {
                LBOX_SetCellValue(source, st->sourceRow, 1, 0);
                LBOX_InvalCur(source);
            }
        }
        // CloseListingWin drops the state, so st must not be used after this call.
        return CloseListingWin(window, event);
    }
    case 1:
        // Destroyed without being closed (the desktop ending): the view goes with the window.
        if (st && st->view) {
            if (st->tran) StiFreeTableView(&st->view, nullptr);
            else SustiFreeTableView(&st->view, nullptr);
        }
        // After a normal close the state is already gone and this does nothing. Otherwise the
        // default destroy below finds no state to act on.
        DropState(window);
        return CWIN_DefNfy(window, event);
    case 111: {
        int result = CWIN_DefNfy(window, event);
        // Runs after the default handling, so the panel's rectangle is the new one when the grid
        // is fitted to it.
        S_ResizeSusfListBox(window);
        return result;
    }
    case 195:
        if (ListBox(window)) CloseRowWindows(ListBox(window));
        return CWIN_DefNfy(window, event);
    case 10001:
        // The work is done only for a notification sent without data and while a view exists.
        if (!RES_GetNfyData(window) && st && st->view) {
            if (st->tran) EBOX_RetrieveStiMessages(CWIN_GetEBoxWin(window), window);
            else EBOX_RetrieveSustiTableMessages(CWIN_GetEBoxWin(window), window);
            SetRefillState(window);
        }
        return 1;
    default:
        return CWIN_DefNfy(window, event);
    }
}

// Copies kDocKeySize bytes whatever zeros lie among them, so a non-null key must be a full key
// buffer and not just a short string.
std::string S_Key(const char* key) { return key ? std::string(key, kDocKeySize) : std::string(); }

}  // namespace
}  // namespace listing

// Installs the listing's procedures on a loaded window; shared with the transaction listing.
namespace listing {
// Store the state with NewState before calling this, since the procedures look it up on their
// events. A window without a grid gets just its own procedure.
void InstallListingProcs(void* window, NfyProc winProc, NfyProc lboxProc) {
    RES_SetNfy(window, winProc);
    void* lbox = ListBox(window);
    if (lbox) RES_SetNfy(lbox, lboxProc);
}
}  // namespace listing

// The view field holds either kind of view, so a transaction listing's is not handed out as a
// SUSTIVIEW; the caller gets null.
SUSTIVIEW SUSF_GetSustiView(void* window) {
    using namespace listing;
    ListingState* st = listing::State(window);
    return st && !st->tran ? st->view : nullptr;
}

int SUSF_IsListingWin(void* window) { using namespace listing; return listing::State(window) && !listing::State(window)->tran ? 1 : 0; }

// Loads the window, ties it to its state and procedures, builds the host request, runs it and then
// notifies grid and window to show the page. Returns null if the resource is missing, a step fails
// or a detail listing is empty; the wait state set on the owner must be cleared on each way out.
void* SUSF_OpenSuspenseFileWin(const char* module, const char* appName, void* owner, const char* key,
                               SUSTISELTRAN selTran, int numSelections, const char* startKey, int useSeekLimit,
                               int detail) {
    using namespace listing;
    EnsureModule(module);
    EnsureModule("APPLICON");   // the rows' document icon
    if (!CWIN_ResExists(owner, appName, module, "Win1", nullptr)) return nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "susf", "SUSF_OpenSuspenseFileWin", "dkl", "opening a window with a view of SUSF");
    WMGR_SetWaitState(owner, 1);
    NfyProc kept = CLASS_GetDefNfy(BUT_ClassB());
    // Buttons take their procedure from the class default as they are created, so it is swapped
    // for the load alone. Left in place, it would also reach buttons of other windows.
    CLASS_SetDefNfy(BUT_ClassB(), S_SusfActionButNfy);
    // A detail listing falls back to the ordinary window when the module has no DetailWin.
    const char* res = detail && CWIN_ResExists(owner, appName, module, "DetailWin", nullptr) ? "DetailWin" : "Win1";
    void* window = nullptr;
    TryFrame frame("dkl");
    try {
        window = CWIN_CWinLoad(owner, appName, module, res);
        CLASS_SetDefNfy(BUT_ClassB(), kept);
        if (!window) {
            WMGR_SetWaitState(owner, 0);
            return nullptr;
        }
        // The state must exist before the procedures are installed, because they find it by
        // window.
        ListingState* st = NewState(window);
        st->module = module, st->app = appName ? appName : "";
        CWIN_SetEBoxWin(window, CWIN_GetEBoxWin(owner));
        void* mainWin = CWIN_GetMainWin(owner) ? CWIN_GetMainWin(owner) : owner;
        WMGR_SetParentWin(window, mainWin, CWIN_GetMainPanel(mainWin), CWIN_GetMDIStyle(mainWin));
        InstallListingProcs(window, S_SusfWinNfy, S_SusfLBoxNfy);
        // SUSF_GetInquiryLineKey and SUSF_GetDocumentKey take key part 6 from this field, so a
        // window without it is turned away here.
        if (!NamedObject(MainPanel(window), "SUSF_ORGANIZATION")) {
            char text[160];
            std::snprintf(text, sizeof text, "The Document Listing window must have a TEd named %s to be opened",
                          "SUSF_ORGANIZATION");
            Info(text);
            DropState(window);
            RES_Destroy(window);
            WMGR_SetWaitState(owner, 0);
            return nullptr;
        }
        QUORSESSION session = nullptr, own = nullptr;
        // On failure StartListingWin has already closed the window and cleared the wait state, so
        // nothing is left to undo.
        if (!StartListingWin(window, owner, appName, session, own)) return nullptr;
        bool failed = false;
        std::string type, code;
        bool batched = false;
        ElogCatch(&rec, [&] {
            // The view is made in two stages: the first uses the application's session and is
            // opened on the window's own, and the second needs the request text, which is built in
            // between.
            st->view = SustiCreateTableViewSub1(session, module, 0, nullptr, &rec);
            SustiOpenTableViewSub1(st->view, own, &rec);
            batched = RequestCodes(key, startKey, selTran != nullptr, type, code);
            void* lbox = ListBox(window);
            std::string request;
            // Types "1" and "2" build the request from a document selection, which can be cleared,
            // so the button StartListingWin disabled is enabled again. Other types build it from
            // the key.
            if (type == "1" || type == "2") {
                request = CreateFindDocumentStr(code.c_str(), false, false, selTran, numSelections, startKey, lbox);
                SustiAllocDocSelStr(st->view, request.c_str(), startKey, &rec);
                if (void* clear = NamedObject(MainPanel(window), "ACTION_CLEARSEL")) VOBJ_Enable(clear);
            } else {
                request = CreateSusfTranStr(lbox, type.c_str(), code.c_str(), RowsPerPage(lbox), 0, key, startKey);
            }
            // Overwrites characters 6 to 17 without changing the length: "ABCDEF123456789012XY"
            // becomes "ABCDEF000000000000XY". It must precede SustiCreateTableViewSub2, which
            // takes the request, and a request shorter than 6 characters would throw.
            if (!useSeekLimit) request.replace(6, 12, std::string(12, '0'));
            SustiCreateTableViewSub2(st->view, request.c_str(), &rec);
            SustiSaveTranStr(st->view, request.c_str());
            SustiSetBatchListing(st->view, batched ? 1 : 0);
            SustiSetNumSelections(st->view, numSelections);
            CWIN_SetEBoxContent(window, EBOX_CreateContent());
            EBOX_SetSourceWin(window, 1);
            SustiOpenTableViewSub2(st->view, own, &rec);
            return 0;
        }, [&] { failed = true; });
        if (failed) {
            WMGR_SetWaitState(owner, 0);
            Info(rec.text);
            ERR_FailSilent();
        }
        int n = SustiGetNumRecs(SustiGetSustiHandle(st->view));
        // Only a detail listing is given up when empty; an ordinary one stays open with no
        // records. WIN_Close frees the view through the window's close event.
        if (n == 0 && detail) {
            if (!selTran) ShowHighlighted("No Entries");
            WIN_Close(window);
            WMGR_SetWaitState(owner, 0);
            return nullptr;
        }
        // The grid is refilled first; the window's turn then fetches the messages and sets the
        // refill state.
        RES_Notify(ListBox(window), 10001);
        RES_Notify(window, 10001);
        if (batched) {
            std::string k = S_Key(key);
            char title[160];
            std::snprintf(title, sizeof title, "Batched Document Listing - %s %s %s", KeyPart(k.c_str(), 0).c_str(),
                          KeyPart(k.c_str(), 1).c_str(), KeyPart(k.c_str(), 2).c_str());
            WIN_SetTitle(window, title);
            // Key columns count from 1 and key parts from 0, so column 2 shows part 1. The fields
            // are disabled because they state which batch is listed.
            for (int i = 1; i <= 3; ++i) {
                void* ted = NamedObject(InquiryLine(window), KeyColumnName(ListBox(window), i).c_str());
                if (!ted) continue;
                TED_SetText(ted, KeyPart(k.c_str(), i - 1).c_str());
                VOBJ_Disable(ted);
            }
        }
        WMGR_SetWaitState(owner, 0);
        return window;
    } catch (const os::NonLocalJump& jump) {
        // The jump may come from the load itself, before the default was put back; restoring it
        // twice does no harm.
        CLASS_SetDefNfy(BUT_ClassB(), kept);
        if (window && RES_IsLive(window)) {
            // This function makes only suspense views, so st->tran need not be asked. The free
            // routine is given the field's address and runs before the close.
            if (ListingState* st = State(window); st && st->view) SustiFreeTableView(&st->view, nullptr);
            WIN_Close(window);
        }
        if (window) DropState(window);
        WMGR_SetWaitState(owner, 0);
        // A jump this frame does not claim is passed on, after the cleanup above.
        if (!ERR_Catched(&frame, jump)) throw;
        return nullptr;
    }
}

int SUSF_SetSeekLimitMessage(void* window) {
    using namespace listing;
    ListingState* st = State(window);
    if (!st || !st->view) return 0;
    int flags = st->tran ? StiGetReturnFlags(StiGetStiHandle(st->view)) : SustiGetReturnFlags(SustiGetSustiHandle(st->view));
    // Tests one bit of the flags: 6 (4 + 2) shows the warning, 3 (2 + 1) does not. The result
    // tells the caller whether it was shown.
    if (!(flags & 4)) return 0;
    STBAR_SetHoldMessage(1);
    const char* text = CWIN_StrLoadNthStr(window, nullptr, "msgs", "Warnings", 12);
    ShowHighlighted(text ? text : "");
    return 1;
}

char* SUSF_GetInquiryLineKey(void* window, char* key) {
    using namespace listing;
    std::memset(key, 0, kDocKeySize);
    void* lbox = ListBox(window);
    void* line = InquiryLine(window);
    int part = 0;
    for (int col = 1; lbox && col <= CLBOX_GetNumCol(lbox); ++col) {
        void* sp = CLBOX_GetColColSp(lbox, col);
        if (!sp || !COLSP_GetKey(sp)) continue;
        // Counted before the field is looked up, so a key column without a field still holds its
        // place: with keys in columns 2, 3 and 5, column 5 fills part 2 even if column 3 has no
        // field.
        ++part;
        void* ted = COLSP_GetFieldName(sp) ? NamedObject(line, COLSP_GetFieldName(sp)) : nullptr;
        // The columns may fill parts 0 to 5 only; part 6 belongs to the organization field below.
        if (ted && part <= 6) SetKeyPart(key, part - 1, TED_GetText(ted));
    }
    if (void* org = NamedObject(MainPanel(window), "SUSF_ORGANIZATION")) SetKeyPart(key, 6, TED_GetText(org));
    // Ends the key text at 44 characters, so the caller's buffer must hold at least 45 bytes.
    key[44] = 0;
    return key;
}

// Takes the first selected row and ignores later ones. With none selected the key stays zeroed, a
// message is shown and the result is 0.
int SUSF_GetDocumentKey(void* window, char* key) {
    using namespace listing;
    void* lbox = ListBox(window);
    std::memset(key, 0, kDocKeySize);
    for (int r = 1; lbox && r <= LBOX_GetNRows(lbox); ++r) {
        if (!LBOX_IsSelected(lbox, r, 1)) continue;
        SUSTIREC record = RowRecord(lbox, r);
        // Reading the key also flags the row's record, so this call is more than a query.
        if (record) SustiSetRecordFlags(record, 1);
        GetRowDocKey(lbox, record, key);
        // Comes after GetRowDocKey so that the window's organization replaces whatever the row put
        // in part 6.
        if (void* org = NamedObject(MainPanel(window), "SUSF_ORGANIZATION")) SetKeyPart(key, 6, TED_GetText(org));
        return 1;
    }
    ShowHighlighted("No document selected");
    return 0;
}

int SUSF_OpenNewFileWindow(void* window) {
    using namespace listing;
    char key[kDocKeySize];
    SUSF_GetInquiryLineKey(window, key);
    // A key typed in the inquiry line wins. Otherwise the selected row supplies it, and with
    // nothing selected row 1 is selected first, which the user sees in the grid.
    if (IsDocKeyBlank(key)) {
        void* lbox = ListBox(window);
        bool any = false;
        for (int r = 1; lbox && r <= LBOX_GetNRows(lbox) && !any; ++r) any = LBOX_IsSelected(lbox, r, 1);
        if (!any && lbox) LBOX_SelectCell(lbox, 1, 1, 1);
        SUSF_GetDocumentKey(window, key);
    }
    ListingState* st = State(window);
    return WMGR_OpenDocumentEntryWin("New Document/Batch", key, 0, 0, 1, window, st ? st->app.c_str() : "") ? 1 : 0;
}

void SUSF_OpenOpenFileWindow(void* window) {
    using namespace listing;
    char key[kDocKeySize];
    // SUSF_GetDocumentKey has already told the user that nothing is selected, so this returns
    // quietly.
    if (!SUSF_GetDocumentKey(window, key)) return;
    ListingState* st = State(window);
    ACTN_OpenDocumentWin(key, st ? st->app.c_str() : "", 'W', nullptr);
}

// Reads the panel's fields by child position, so the resource order is fixed: 0 the type choice, 1
// and 2 for parts 1 and 2, 3 and 4 for parts 4 and 5, 10 for part 6. With no type chosen it
// returns 0 and a zeroed key.
int SUSF_GetOpenDocDocKey(char* key, void* panel) {
    using namespace listing;
    std::memset(key, 0, kDocKeySize);
    void* choice = RES_GetChild(panel, 0);
    if (!choice || CBOX_GetSelIndex(choice) < 0) return 0;
    auto text = [&](int child) {
        void* o = RES_GetChild(panel, child);
        return o ? std::string(TED_GetText(o)) : std::string();
    };
    const char* data = reinterpret_cast<const char*>(CBOX_GetCurData(choice));
    std::string type = data ? std::string(data).substr(0, 4) : "";
    auto blank = [&](int part) { return KeyPart(key, part).find_first_not_of(' ') == std::string::npos; };
    SetKeyPart(key, 4, text(3));
    SetKeyPart(key, 5, text(4));
    SetKeyPart(key, 6, text(10));
    // The type goes beside whichever number pair is filled: parts 4 and 5 put it in part 3, parts
    // 1 and 2 in part 0, and both pairs put it in both. The numbers must therefore be set before
    // each test.
    if (!blank(4) || !blank(5)) SetKeyPart(key, 3, type);
    SetKeyPart(key, 1, text(1));
    SetKeyPart(key, 2, text(2));
    if (!blank(1) || !blank(2)) SetKeyPart(key, 0, type);
    // With neither pair filled the type still has to go somewhere, and part 3 takes it.
    if (blank(3) && blank(0)) SetKeyPart(key, 3, type);
    return 1;
}
