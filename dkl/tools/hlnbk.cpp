// Notebook panels: a kit notebook that behaves as one panel of its application window. The
// user's tab position is applied on creation, the suite's codes reach the pages (the current page
// only, or every page with the current one last), a table window's grid rows stay selected across
// a page turn, and a document window's current line follows the user from page to page.
#include <cstring>
#include <vector>

#include "dkl/shell/dkl.h"
#include "wkres/widgets/clbox.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/twin.h"
#include "wkres/appwin/useropts.h"
#include "wkres/wkres_access.h"

namespace {

// What a table window's notebook keeps across a page turn.
struct NBookSelSave {
    // Empty means nothing is saved: S_RestoreSelection returns at once on an empty vector and
    // clears it after use, so one save serves one page turn.
    std::vector<int16_t> flags;   // by row from 1 (index 0 unused); 1 selected
    void* lbox = nullptr;
};

// Sent as the notification data when the sender has none of its own, so that an object can write
// its answer back through the pointer.
struct Handled {
    int32_t word0;
    int32_t open;   // 1 while no object has answered
};

// Set on a document notebook at 175 once its creation is over; until then 120 sends no 10061 to
// the pages.
constexpr unsigned kCreatedFlag = 32;
// True from a document notebook's event 0 until the end of its next 174. It is one flag for the
// whole process, not one per notebook.
bool g_docCreating = false;

bool S_InTableWindow(void* notebook) { return TWIN_IsTWin(VOBJ_GetWindow(notebook)) != 0; }

void* S_CurrentPage(void* notebook) {
    return NBOOK_GetPageCount(notebook) > 0 ? NBOOK_GetPage(notebook, NBOOK_GetCurPage(notebook)) : nullptr;
}

// Notifies the direct children of the current page in order. Without data, the first child that
// changes handled.open from 1 ends the loop; with the caller's data there is no such test and
// every child is told.
void S_ToCurrentPage(void* notebook, int event, void* data) {
    void* page = S_CurrentPage(notebook);
    if (!page) return;
    Handled handled{0, 1};
    void* send = data ? data : &handled;
    for (int i = 0; i < RES_GetChildCount(page); ++i) {
        RES_NotifyData(RES_GetChild(page, i), event, send);
        if (!data && handled.open != 1) break;
    }
}

void S_ToPage(void* page, int event, void* data) {
    if (!page) return;
    if (data) PANEL_PropagateNfyArg(page, event, data);
    else PANEL_PropagateNfy(page, event);
}

void S_ToAllPages(void* notebook, int event, void* data) {
    for (int i = NBOOK_GetPageCount(notebook) - 1; i >= 0; --i) S_ToPage(NBOOK_GetPage(notebook, i), event, data);
}

// Every page, the current one last (it takes the focus on 10061).
void S_CurrentPageLast(void* notebook, int event, void* data) {
    int n = NBOOK_GetPageCount(notebook), c = NBOOK_GetCurPage(notebook);
    if (n <= 0) return;
    std::vector<int> order;
    if (c == n - 1) {
        for (int i = 0; i < n; ++i) order.push_back(i);
    } else if (c == 0) {
        // With 4 pages and page 0 current the order is 3, 2, 1, 0.
        for (int i = n - 1; i >= 0; --i) order.push_back(i);
    } else {
        // A current page in the middle is told twice, first and last: with 4 pages and page 1
        // current the order is 1, 2, 3, 0, 1.
        for (int i = c; i < n; ++i) order.push_back(i);
        for (int i = 0; i <= c; ++i) order.push_back(i);
    }
    for (int i : order) S_ToPage(NBOOK_GetPage(notebook, i), event, data);
}

// Null means that the focus is on none of the pages; the callers then fall back to the kit's
// handling, to 10061 or to a plain return of 1.
void* S_FocusedPagePanel(void* notebook) {
    for (int i = 0; i < NBOOK_GetPageCount(notebook); ++i)
        if (void* page = NBOOK_GetPage(notebook, i); page && VOBJ_HasFocus(page, 1)) return page;
    return nullptr;
}

void S_Create(void* notebook) {
    // Only a notebook in a table window gets a save record, so the client pointer may be read as
    // NBookSelSave only after the same window test.
    if (S_InTableWindow(notebook)) RES_SetClient(notebook, new NBookSelSave);
    int orient = CWIN_OptionsGetNBookTabOrient();
    if (orient == 0) return;
    NBOOK_SetTabOrient(notebook, orient);
    // Orientation 3 also moves the notebook up and keeps its size: in a table window a top of 100
    // becomes 78, elsewhere 85.
    if (orient != 3) return;
    VOBJ_Rect r{};
    VOBJ_GetRect(notebook, &r);
    int up = S_InTableWindow(notebook) ? 22 : 15;
    VOBJ_SetBounds(notebook, r.left, r.top - up, r.right - r.left, r.bottom - r.top);
}

void S_Destroy(void* notebook) {
    if (!S_InTableWindow(notebook)) return;
    delete static_cast<NBookSelSave*>(RES_GetClient(notebook));
    RES_SetClient(notebook, nullptr);
}

bool S_IsGrid(void* object) { return object && CLASS_IsSubclass(RES_GetClass(object), CLBOX_Class()); }

// Reads the selection from the table view, not from the grid. With several grids on the page, each
// one overwrites the record, so the last grid's rows and pointer remain.
void S_SaveSelection(void* notebook) {
    auto* save = static_cast<NBookSelSave*>(RES_GetClient(notebook));
    void* page = S_CurrentPage(notebook);
    GTIVIEW view = TWIN_GetTableView(VOBJ_GetWindow(notebook));
    if (!save || !page || !view) return;
    for (int i = 0; i < RES_GetChildCount(page); ++i) {
        void* grid = RES_GetChild(page, i);
        if (!S_IsGrid(grid)) continue;
        int rows = CLBOX_GetNumRow(grid);
        save->flags.assign(static_cast<size_t>(rows) + 1, 0);
        for (int row = 1; row <= rows; ++row) save->flags[row] = GtiGetLineSelectStatus(view, row - 1) == 'S' ? 1 : 0;
        save->lbox = grid;
    }
}

void S_RestoreSelection(void* notebook) {
    auto* save = static_cast<NBookSelSave*>(RES_GetClient(notebook));
    if (!save || save->flags.empty()) return;
    // The grid of the page being left must finish its edit before the new page is notified and its
    // rows are selected.
    if (save->lbox && LBOX_IsEditing(save->lbox)) LBOX_EndEditing(save->lbox);
    void* page = S_CurrentPage(notebook);
    if (page) PANEL_PropagateNfy(page, 10001);
    for (int i = 0; page && i < RES_GetChildCount(page); ++i) {
        void* grid = RES_GetChild(page, i);
        if (!S_IsGrid(grid)) continue;
        int editRow = 0, editCol = 0;
        LBOX_GetEditCell(grid, &editRow, &editCol);
        for (int row = 1; row <= CLBOX_GetNumRow(grid); ++row) {
            // The new page's grid may have more rows than the saved one; the size test keeps the
            // index in range and leaves the extra rows unselected.
            bool on = row < static_cast<int>(save->flags.size()) && save->flags[row] == 1;
            CLBOX_SetRowSelection(grid, row, on ? 1 : 0);
            // The edit cell moves to each selected row in turn, so with rows 2 and 5 selected
            // editing ends up on row 5. A column of 0 means there is no edit cell to move.
            if (on && editCol > 0) {
                if (LBOX_IsEditing(grid)) LBOX_EndEditing(grid);
                LBOX_SetCurCell(grid, row, editCol);
                LBOX_BeginEdit(grid);
            }
        }
    }
    save->flags.clear();
    save->lbox = nullptr;
}

int S_CommonNfy(void* notebook, int event) {
    void* data = RES_GetNfyData(notebook);
    switch (event) {
    case 0: {
        // The kit creates the notebook first; S_Create then reads its bounds and changes the tabs
        // and position.
        int r = NBOOK_DefNfy(notebook, event);
        S_Create(notebook);
        return r;
    }
    case 1:
        S_Destroy(notebook);
        return NBOOK_DefNfy(notebook, event);
    case 107:
        if (data && CWIN_IsAutoTabInProgress(WMGR_GetMainWin()))
            if (void* panel = S_FocusedPagePanel(notebook)) return NPANL_DefNfy(panel, event);
        return NBOOK_DefNfy(notebook, event);
    case 116: {
        int r = NBOOK_DefNfy(notebook, event);
        // Runs after the kit's handling, so pages are sent 10061 only if that left none of them
        // with the focus.
        if (!S_FocusedPagePanel(notebook)) S_CurrentPageLast(notebook, 10061, nullptr);
        return r;
    }
    case 174:
        // Saved before the kit handles the turn, while the page being left is still the current
        // one.
        if (S_InTableWindow(notebook)) S_SaveSelection(notebook);
        return NBOOK_DefNfy(notebook, event);
    case 175:   // the kit's "page turned"
    case 178:
        if (S_InTableWindow(notebook)) S_RestoreSelection(notebook);
        return NBOOK_DefNfy(notebook, event);
    case 10000: case 10001: case 10029: case 10030: case 10038: case 10043: case 10044:
        // Data limits the event to the current page's children; without data it goes through all
        // pages, from the last to the first.
        if (data) S_ToCurrentPage(notebook, event, data);
        else S_ToAllPages(notebook, event, nullptr);
        return 1;
    case 10009: case 10010: case 10011: case 10012: case 10013: case 10014: case 10015:
    case 10025: case 10026: case 10031: case 10032: case 10033:
        S_ToCurrentPage(notebook, event, data);
        return 1;
    case 10003: case 10006: case 10007: case 10008: case 10016: case 10017: case 10018: case 10058:
        if (void* panel = S_FocusedPagePanel(notebook)) return NPANL_DefNfy(panel, event);
        return 1;
    case 10035:
        // The focus is moved first because the next line looks for the page that holds it.
        if (void* page = S_CurrentPage(notebook)) VOBJ_SetFocus(page);
        if (void* panel = S_FocusedPagePanel(notebook)) return NPANL_DefNfy(panel, event);
        return 1;
    case 10050: case 10051: case 10052: case 10053: case 10054: case 10055: case 10056:
        if (void* page = S_CurrentPage(notebook)) S_ToPage(page, event, data);
        return 1;
    default:
        return NBOOK_DefNfy(notebook, event);
    }
}

}  // namespace

int HLNBK_TableDefNfy(void* notebook, int event) { return S_CommonNfy(notebook, event); }

// Handles the codes that differ for a document window and hands the rest to S_CommonNfy. Event 1
// goes straight to the kit, without S_Destroy.
int HLNBK_DocDefNfy(void* notebook, int event) {
    void* data = RES_GetNfyData(notebook);
    switch (event) {
    case 0:
        g_docCreating = true;
        return S_CommonNfy(notebook, event);
    case 1:
        return NBOOK_DefNfy(notebook, event);
    case 120:
        if (VOBJ_GetFlags(notebook) & kCreatedFlag) S_CurrentPageLast(notebook, 10061, nullptr);
        return NBOOK_DefNfy(notebook, event);
    case 174: {
        // The kit gives the new page; the old one is still current.
        int oldPage = NBOOK_GetCurPage(notebook);
        int newPage = data ? static_cast<int>(reinterpret_cast<intptr_t>(data)) : oldPage;
        // One record serves both calls: whatever the old page writes on 10032 is still there when
        // the new page gets 10033.
        Handled handled{0, 1};
        if (void* page = NBOOK_GetPage(notebook, oldPage)) {
            RES_NotifyData(page, 10032, &handled);
            PANEL_PropagateNfy(page, 10003);
        }
        // The order matters: the old page is told that it is being left, then all pages get 10001,
        // and only then is the new page told that it is entered.
        S_ToAllPages(notebook, 10001, nullptr);
        if (void* page = NBOOK_GetPage(notebook, newPage)) RES_NotifyData(page, 10033, &handled);
        g_docCreating = false;
        return NBOOK_DefNfy(notebook, event);
    }
    case 175: {
        int r = NBOOK_DefNfy(notebook, event);
        // A 175 that comes before the first 174 has finished belongs to creation and must not set
        // the flag.
        if (!g_docCreating) {
            VOBJ_SetFlags(notebook, VOBJ_GetFlags(notebook) | kCreatedFlag);
            VOBJ_ApplyFlags(notebook);
        }
        return r;
    }
    case 10000: case 10001:
        if (data) S_ToCurrentPage(notebook, event, data);
        else S_ToAllPages(notebook, event, nullptr);
        return 1;
    case 10019: case 10020: case 10021: case 10022:
        S_ToCurrentPage(notebook, event, data);
        return 1;
    case 10023: case 10024:
        S_ToAllPages(notebook, event, nullptr);
        return 1;
    case 10027: case 10028:
        S_ToAllPages(notebook, event, data);
        return 1;
    default:
        return S_CommonNfy(notebook, event);
    }
}
