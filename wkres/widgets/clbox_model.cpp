// The grid list box's class, its module-wide colours and keys, and its model: cell texts, row and
// column colours, column states, set-up and tear-down, and the accessor families.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/hlwgt.h"
#include "utilbox/elog.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/clbox_internal.h"
#include "wkres/internal.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/appwin/useropts.h"
#include "platform/kit/utf8.h"

namespace {

// Ties the resource attribute ColSpecs to the colSpecs field by its byte offset, so the field can
// move within CLBoxRec without a change here. Its entries are column specifications in column
// order: CLBOX_GetColColSp reads entry 0 for column 1.
const CLASS_Attr kCLBoxAttrs[] = {
    {"ColSpecs", CLASS_ATTR_RESLIST, offsetof(CLBoxRec, colSpecs)},
};
// The base class stays null until CLBOX_Install fills it from LBOX_Class(). The object size is
// that of CLBoxRec, which is what lets clbox::Rec cast a grid pointer straight to its record.
CLASS_Rec g_clboxClass = {"CLBox", nullptr, sizeof(CLBoxRec), 0, kCLBoxAttrs, 1, nullptr, nullptr, nullptr};

// One set for all grids. CLBOX_InitModule fills it and S_ReleaseModule empties it; other files
// read it through clbox::Res() as const, and see null pointers before start-up or after a failed
// one.
clbox::Module g_module;

// Can be called at any point, even twice in a row, because every pointer is null afterwards.
// Start-up, failed start-up and termination all rely on that.
void S_ReleaseModule() {
    // The loop runs over the addresses of the fields, not their values, so that the fields
    // themselves can be set to null.
    for (void** res : {&g_module.keyData, &g_module.tabNext, &g_module.tabPrev, &g_module.popUpKeys}) {
        if (*res) RES_Release(*res);
        *res = nullptr;
    }
    // The two backgrounds are the kit's shared colours: the kit keeps them.
    g_module.notEditableBg = g_module.selectedRowBg = nullptr;
}

// A resource that is not found comes back as null and is not initialised. What this loads belongs
// to the module and is released in S_ReleaseModule, unlike the backgrounds taken with RES_Get.
void* S_LoadInitialised(const char* module, const char* name) {
    void* res = RES_Load(module, name);
    if (res) RES_Init(res);
    return res;
}

// Works on a half-built model too: missing arrays are skipped or passed to free as null, and
// unfilled cells are null from calloc. The cell loop uses numRow and numCol, so both must still
// have the values the array was allocated with.
void S_FreeModel(CLBoxRec* g) {
    if (g->cellInfo) {
        for (int i = 0; i < (g->numRow + 1) * g->numCol; ++i) std::free(g->cellInfo[i]);
        std::free(g->cellInfo);
    }
    std::free(g->rowInfo);
    std::free(g->colInfo);
    g->cellInfo = nullptr;
    g->rowInfo = nullptr;
    g->colInfo = nullptr;
}

// The kit holds every cell of the grid: each data cell gets a placeholder value.
void S_HoldEveryCell(void* grid, int rows, int cols) {
    // Without a data cell there is nothing to hold, and the current cell must not be set to row 0
    // or column 0 as if it were one.
    if (rows < 1 || cols < 1) return;
    LBOX_SetCurCell(grid, rows, cols);
    LBOX_SetValue(grid, 1);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) LBOX_SetCellValue(grid, r, c, 1);
}

// The width a column is drawn at for its width in characters (the edit width or the widest line
// of the heading), in the grid's font with a margin.
int S_ColumnPixels(int chars) {
    constexpr int kCharPixels = 8, kMargin = 10, kLeast = 40;   // a digit or capital as drawn
    // For example, 10 characters give 10 * 8 + 10 = 90 pixels, while 3 characters give 34 and are
    // raised to the least width of 40.
    return std::max(kLeast, chars * kCharPixels + kMargin);
}

// The set-up of one column from its specification; false when the column has none.
bool S_SetUpColumn(CLBoxRec* g, int c) {
    CLBoxColInfo* info = &g->colInfo[c - 1];
    info->flags = 0;
    // The handle must be 0 before the CLBOX_SetColors calls below, since that function first
    // removes whatever attribute the column already holds.
    info->attr = 0;
    void* colSp = CLBOX_GetColColSp(g, c);
    if (!colSp) return false;
    // A specification may have been initialised before this grid came up, so the create event goes
    // only to one that has not had it.
    if (!RES_IsInitialized(colSp)) RES_Notify(colSp, KEV_CREATE);
    const char* header = COLSP_GetHeader(colSp);
    // Headings live in row 0 of the cell array, so column c is entry c - 1. The text is duplicated
    // because S_FreeModel frees every cell, and the specification keeps its own string.
    g->cellInfo[c - 1] = header ? strdup(header) : nullptr;
    if (header) LBOX_SetText(g, 0, c, header);
    if (COLSP_GetKey(colSp) == 1)
        CLBOX_SetColors(g, c, 1, 2, CWIN_OptionsGetBlueDataBg() ? CLR_GetStock87() : g_module.keyData, nullptr);
    // One editable column is enough to make the whole grid editable. The flag is cleared once
    // before the column loop and is not cleared here, so a later read-only column does not undo
    // it.
    if (COLSP_IsEditable(colSp)) g->lboxEditable = 1;
    else CLBOX_SetColors(g, c, 1, 2, nullptr, g_module.notEditableBg);
    int width = COLSP_GetEditWidth(colSp);
    if (width < 0) width = 0;
    // The drawn width comes from the column width, while the storage below comes from the edit
    // width. The two can differ, so a cell may hold more text than it shows.
    LBOX_SetColWidth(g, c, S_ColumnPixels(COLSP_GetColWidth(colSp)));
    // Each data cell starts as an empty string with room for the full edit width. With 3 columns,
    // row 2 of column 1 is entry 2 * 3 + 1 - 1 = 6; an edit width of 10 takes 41 bytes.
    for (int r = 1; r <= g->numRow; ++r) g->cellInfo[r * g->numCol + c - 1] = static_cast<char*>(std::calloc(CLBOX_CellBytes(width), 1));
    return true;
}

// Hands the window's table view the number of grid rows and the first field of column 1, or an
// empty name when there is none. A window without a table view is left alone, so the grid also
// works outside table windows.
void S_BindTableView(CLBoxRec* g) {
    GTIVIEW view = TWIN_GetTableView(VOBJ_GetWindow(g));
    if (!view) return;
    const char* first = nullptr;
    if (void* colSp = CLBOX_GetColColSp(g, 1)) first = COLSP_GetField(colSp, 0);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "clbox", "CLBOX_InitDKLData", "wkres", "initializing the table view");
    // An error raised by the call is caught here and turned into a nonzero result, so the user
    // gets the alert before the failure is passed on.
    int rc = ElogCatch(&rec, [&] { return GtiInitTableView(view, LBOX_GetNRows(g), first ? first : "", &rec); }, [] {});
    if (rc != 0) {
        wkres::Alert(ALRTW_INFO, "initializing the table view");
        ERR_FailSilent();
    }
}

// Looks each object up again by its full name instead of copying the source's pointer. The result
// is a new array that the caller must dispose of through S_EmptyResList.
DynArray* S_CopyResList(const DynArray* source) {
    DynArray* list = ARR_New();
    for (int i = 0; i < ARR_Count(source); ++i) {
        void* object = ARR_Get(source, i);
        void* found = nullptr;
        if (object) {
            char name[258] = "";
            RES_GetFullName(object, name, sizeof name);
            found = RES_FindByFullName(name);
        }
        // The entry is added even when it is null. Leaving it out would shift the later entries,
        // and with them the column numbers that CLBOX_GetColColSp derives from the position.
        ARR_Set(list, ARR_Append(list, 4), found);
    }
    return list;
}

// Takes the address of the list pointer so that the caller's own pointer becomes null and cannot
// refer to the disposed array.
void S_EmptyResList(DynArray** list) {
    // The entries are the kit's kept instances (releasing them does nothing); the array is ours.
    for (int i = 0; i < ARR_Count(*list); ++i)
        if (void* object = ARR_Get(*list, i)) RES_Release(object);
    ARR_Dispose(*list);
    *list = nullptr;
}

// Replaces the target list with a copy of the source. The target is emptied first, so the two must
// not be the same array. A null source gives a new empty list, not a null one.
void S_CopyResListGuarded(DynArray** target, const DynArray* source) {
    TryFrame frame("CLBox");
    try {
        S_EmptyResList(target);
        *target = source ? S_CopyResList(source) : ARR_New();
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame goes on untouched; only one that belongs to this frame is
        // cleaned up after and then propagated.
        if (!ERR_Catched(&frame, jump)) throw;
        S_EmptyResList(target);
        ERR_Propagate();
    }
}

}  // namespace

namespace clbox {
const Module& Res() { return g_module; }
// The cast is unchecked, so the pointer must be a grid of this class or of one built on it.
CLBoxRec* Rec(void* grid) { return static_cast<CLBoxRec*>(grid); }
}  // namespace clbox

using clbox::Rec;

// ---- Class and module ------------------------------------------------------------------------------
int CLBOX_Install() {
    // The base is fetched at run time, before registration. If the class found under this name is
    // already this record, a repeated call returns 1 without registering it again.
    if (!g_clboxClass.base) g_clboxClass.base = LBOX_Class();
    if (CLASS_Find(g_clboxClass.name) == &g_clboxClass) return 1;
    CLASS_SetDefNfy(&g_clboxClass, CLBOX_DefNfy);
    return CLASS_Register(&g_clboxClass);
}
CLASS_Rec* CLBOX_Class() { return &g_clboxClass; }
void* CLBOX_Create() { return CLASS_NewObject(&g_clboxClass); }
int CLBOX_LoadInit() { return RES_LoadModule("WKRES", "wkres.dat"); }
// Goes straight to the plain list box's handler and so bypasses CLBOX_DefNfy.
int CLBOX_EdDefNfy(void* grid, int event) { return LBOX_DefNfy(grid, event); }

// Returns 1 even when loading fails: the resources already loaded are released, the error ends
// here, and the grids run with null colours and keys.
int CLBOX_InitModule() {
    S_ReleaseModule();   // a second start-up loads them afresh
    TryFrame frame("CLBox");
    try {
        // The shared colours the user's options recolour (read-only and selected-row colours).
        g_module.notEditableBg = RES_Get("APPLCOLR", "NotEditableBg");
        g_module.selectedRowBg = RES_Get("APPLCOLR", "LBoxSelectedRowBg");
        g_module.keyData = S_LoadInitialised("APPLCOLR", "KeyData");
        g_module.tabNext = S_LoadInitialised("DklKeys", "LBoxKeysTabNext");
        g_module.tabPrev = S_LoadInitialised("DklKeys", "LBoxKeysTabPrev");
        g_module.popUpKeys = S_LoadInitialised("LBoxPopUpMod", "LBoxPopUpKeys");
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        S_ReleaseModule();
        ERR_Recover(&frame);
    }
    return 1;
}

void CLBOX_TerminateModule() { S_ReleaseModule(); }
void* CLBOX_GetFocusChangeNextKey() { return g_module.tabNext; }
void* CLBOX_GetFocusChangePrevKey() { return g_module.tabPrev; }

// ---- Set-up and tear-down ------------------------------------------------------------------------
void CLBOX_InitDKLData(void* grid) {
    CLBoxRec* g = Rec(grid);
    TryFrame frame("CLBox");
    try {
        int rows = LBOX_GetNRows(grid), cols = LBOX_GetNCols(grid);
        S_HoldEveryCell(grid, rows, cols);
        // The counts are stored before the arrays are allocated, because S_FreeModel and the range
        // checks of the accessors depend on them.
        g->numRow = rows;
        g->numCol = cols;
        g->firstTime = 1;
        g->popUpMenu = nullptr;
        // At least one element is requested, since calloc may return null for a size of zero and
        // that would be taken for a lack of memory below.
        g->rowInfo = static_cast<intptr_t*>(std::calloc(rows > 0 ? rows : 1, sizeof(intptr_t)));
        // The extra row holds the headings: 5 rows and 3 columns need 6 * 3 = 18 entries. All
        // start null, so a set-up that stops early can still be torn down.
        g->cellInfo = static_cast<char**>(std::calloc(static_cast<size_t>(rows + 1) * (cols > 0 ? cols : 1), sizeof(char*)));
        g->colInfo = static_cast<CLBoxColInfo*>(std::calloc(cols > 0 ? cols : 1, sizeof(CLBoxColInfo)));
        // The arrays that were allocated are freed by the catch block below, so a partial failure
        // needs no clean-up here.
        if (!g->rowInfo || !g->cellInfo || !g->colInfo) ERR_Fail(ERR_CODE_MEMORY);
        g->lboxEditable = 0;
        g->maxDisplayRect = nullptr;
        for (int c = 1; c <= cols; ++c)
            if (!S_SetUpColumn(g, c)) return;   // a column without specification: no cells beyond, no binding
        // The view is bound last, once each column has its specification and its cells.
        S_BindTableView(g);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        S_FreeModel(g);
        ERR_Propagate();
    }
}

// The order matters: attributes are removed while their handles can still be read from the arrays,
// then the model is freed, and the base tear-down comes last because the steps before it still use
// the grid's record.
void CLBOX_TerminateDKLData(void* grid) {
    CLBoxRec* g = Rec(grid);
    // The null test covers a grid whose set-up failed and whose arrays are already gone.
    for (int c = 1; g->colInfo && c <= g->numCol; ++c) LBOX_RemoveCellAttr(grid, g->colInfo[c - 1].attr);
    for (int r = 1; g->rowInfo && r <= g->numRow; ++r) LBOX_RemoveCellAttr(grid, g->rowInfo[r - 1]);
    S_FreeModel(g);
    // The user may have closed the record view before the grid went.
    if (void* view = RES_FromObjHandle(g->singleRecordView)) WIN_Close(view);
    g->singleRecordView = 0;
    std::free(g->maxDisplayRect);
    g->maxDisplayRect = nullptr;
    if (g->stripeShade) RES_Release(g->stripeShade);
    g->stripeShade = nullptr;
    HLWGT_TerminateDKLData(grid);
}

// Colours count rows (kind 1) or columns (kind 2) from index on; index 2 with count 3 covers 2, 3
// and 4. Each row or column holds one attribute, so a new call replaces the earlier colours and
// does not merge with them.
void CLBOX_SetColors(void* grid, int index, int count, int kind, void* fg, void* bg) {
    if (kind != 1 && kind != 2) return;
    CLBoxRec* g = Rec(grid);
    LBOX_CellAttr attr{fg, bg, nullptr, nullptr};
    // A null colour is left out of the mask, so the attribute does not set that side at all.
    unsigned mask = (fg ? unsigned{LBOX_ATTR_FG} : 0u) | (bg ? unsigned{LBOX_ATTR_BG} : 0u);
    for (int i = index; i < index + count; ++i) {
        if (kind == 1) {
            // A number outside the grid is skipped without ending the loop, so the valid part of a
            // range still gets its colours.
            if (!g->rowInfo || i < 1 || i > g->numRow) continue;
            // The old attribute goes first, because its handle is overwritten on the next line and
            // could not be removed afterwards.
            LBOX_RemoveCellAttr(grid, g->rowInfo[i - 1]);
            g->rowInfo[i - 1] = LBOX_NewCellAttr(grid, i, 0, i, LBOX_MAX_COLS, mask, &attr);
        } else {
            if (!g->colInfo || i < 1 || i > g->numCol) continue;
            LBOX_RemoveCellAttr(grid, g->colInfo[i - 1].attr);
            // Starts at row 1, so the heading in row 0 keeps its own colours. The row attribute
            // above starts at column 0 and takes in the row's leading column.
            g->colInfo[i - 1].attr = LBOX_NewCellAttr(grid, 1, i, LBOX_MAX_ROWS, i, mask, &attr);
        }
    }
}

// ---- Accessors ---------------------------------------------------------------------------------------
DynArray* CLBOX_GetColSpecs(void* grid) { return Rec(grid)->colSpecs; }
int CLBOX_GetNumRow(void* grid) { return Rec(grid)->numRow; }
// Changes the count alone and resizes nothing. The accessors and S_FreeModel trust it, so it must
// match the allocated arrays.
void* CLBOX_SetNumRow(void* grid, int value) { Rec(grid)->numRow = value; return grid; }
int CLBOX_GetNumCol(void* grid) { return Rec(grid)->numCol; }
// This count is also the row stride of cellInfo: with 3 columns, row 2 of column 1 is entry 6,
// with 4 it is entry 8. It must therefore change together with the array.
void* CLBOX_SetNumCol(void* grid, int value) { Rec(grid)->numCol = value; return grid; }
intptr_t* CLBOX_GetRowInfoPtr(void* grid) { return Rec(grid)->rowInfo; }
void* CLBOX_SetRowInfoPtr(void* grid, intptr_t* value) { Rec(grid)->rowInfo = value; return grid; }
CLBoxColInfo* CLBOX_GetColInfoPtr(void* grid) { return Rec(grid)->colInfo; }
void* CLBOX_SetColInfoPtr(void* grid, CLBoxColInfo* value) { Rec(grid)->colInfo = value; return grid; }
char** CLBOX_GetCellInfoPtr(void* grid) { return Rec(grid)->cellInfo; }
// The array and each text in it are later freed with std::free, so they must come from the malloc
// family. The same holds for the row and column arrays.
void* CLBOX_SetCellInfoPtr(void* grid, char** value) { Rec(grid)->cellInfo = value; return grid; }
// The view is kept as a handle, not a pointer, so a view closed in the meantime reads as null.
void* CLBOX_GetSingleRecordView(void* grid) { return RES_FromObjHandle(Rec(grid)->singleRecordView); }
void* CLBOX_SetSingleRecordView(void* grid, void* value) {
    Rec(grid)->singleRecordView = RES_GetObjHandle(value);
    return grid;
}
LBOX_Cell CLBOX_GetLboxCell(void* grid) { return Rec(grid)->lboxCell; }
void* CLBOX_SetLboxCell(void* grid, LBOX_Cell value) { Rec(grid)->lboxCell = value; return grid; }
int CLBOX_GetWasInEditMode(void* grid) { return Rec(grid)->wasInEditMode; }
void* CLBOX_SetWasInEditMode(void* grid, int value) { Rec(grid)->wasInEditMode = value; return grid; }
int CLBOX_IsFirstTime(void* grid) { return Rec(grid)->firstTime; }
void* CLBOX_SetFirstTime(void* grid, int value) { Rec(grid)->firstTime = value; return grid; }
void* CLBOX_GetLkup(void* grid) { return Rec(grid)->lkup; }
void* CLBOX_SetLkup(void* grid, void* value) { Rec(grid)->lkup = value; return grid; }
int CLBOX_GetShiftSelRow(void* grid) { return Rec(grid)->shiftSelRow; }
void* CLBOX_SetShiftSelRow(void* grid, int value) { Rec(grid)->shiftSelRow = static_cast<int16_t>(value); return grid; }
int CLBOX_IsLBoxEditable(void* grid) { return Rec(grid)->lboxEditable; }
void* CLBOX_SetLBoxEditableFlag(void* grid, int value) { Rec(grid)->lboxEditable = value; return grid; }
LBOX_Cell CLBOX_GetPrevCurCell(void* grid) { return Rec(grid)->prevCurCell; }
void* CLBOX_SetPrevCurCell(void* grid, LBOX_Cell value) { Rec(grid)->prevCurCell = value; return grid; }
void CLBOX_EditTakenBack(void* grid) { Rec(grid)->editTakenBack = 1; }
void* CLBOX_GetPopUpMenu(void* grid) { return Rec(grid)->popUpMenu; }
void* CLBOX_SetPopUpMenu(void* grid, void* value) { Rec(grid)->popUpMenu = value; return grid; }
int CLBOX_GetLBoxWidth(void* grid) { return Rec(grid)->lboxWidth; }
void* CLBOX_SetLBoxWidth(void* grid, int value) { Rec(grid)->lboxWidth = value; return grid; }
CLBoxRect* CLBOX_GetMaxDisplayRect(void* grid) { return Rec(grid)->maxDisplayRect; }
void* CLBOX_SetMaxDisplayRect(void* grid, CLBoxRect* value) { Rec(grid)->maxDisplayRect = value; return grid; }

// Rows count from 1. A row outside the model, or a model not yet built, gives null, which the
// context functions below turn into 0 or no action.
intptr_t* CLBOX_GetRowInfo(void* grid, int row) {
    CLBoxRec* g = Rec(grid);
    return g->rowInfo && row >= 1 && row <= g->numRow ? &g->rowInfo[row - 1] : nullptr;
}
intptr_t CLBOX_GetRowCellContext(void* grid, int row) {
    intptr_t* slot = CLBOX_GetRowInfo(grid, row);
    return slot ? *slot : 0;
}
// Only stores the handle; unlike CLBOX_SetColors it does not remove the attribute held before.
// Tear-down removes whichever handle is stored last.
void CLBOX_SetRowCellContext(void* grid, int row, intptr_t handle) {
    if (intptr_t* slot = CLBOX_GetRowInfo(grid, row)) *slot = handle;
}
CLBoxColInfo* CLBOX_GetColInfo(void* grid, int col) {
    CLBoxRec* g = Rec(grid);
    return g->colInfo && col >= 1 && col <= g->numCol ? &g->colInfo[col - 1] : nullptr;
}
intptr_t CLBOX_GetColCellContext(void* grid, int col) {
    CLBoxColInfo* info = CLBOX_GetColInfo(grid, col);
    return info ? info->attr : 0;
}
void CLBOX_SetColCellContext(void* grid, int col, intptr_t handle) {
    if (CLBoxColInfo* info = CLBOX_GetColInfo(grid, col)) info->attr = handle;
}
int CLBOX_GetColReset(void* grid, int col) {
    CLBoxColInfo* info = CLBOX_GetColInfo(grid, col);
    return info ? static_cast<int>(info->flags & 1u) : 0;
}
// Bit 0 of flags is this state and bit 1 the minimised one, so the other bit is masked through.
// Only the lowest bit of value counts.
void CLBOX_SetColReset(void* grid, int col, int value) {
    if (CLBoxColInfo* info = CLBOX_GetColInfo(grid, col)) info->flags = (info->flags & ~1u) | (value & 1u);
}
void CLBOX_ToggleColReset(void* grid, int col) {
    if (CLBoxColInfo* info = CLBOX_GetColInfo(grid, col)) info->flags ^= 1u;
}
int CLBOX_GetColMinimized(void* grid, int col) {
    CLBoxColInfo* info = CLBOX_GetColInfo(grid, col);
    return info ? static_cast<int>((info->flags >> 1) & 1u) : 0;
}
void CLBOX_SetColMinimized(void* grid, int col, int value) {
    // With flags 3 and value 0, 3 & ~2 leaves 1: the column is no longer minimised and its reset
    // bit survives.
    if (CLBoxColInfo* info = CLBOX_GetColInfo(grid, col)) info->flags = (info->flags & ~2u) | ((value & 1u) << 1);
}
void CLBOX_ToggleColMinimized(void* grid, int col) {
    if (CLBoxColInfo* info = CLBOX_GetColInfo(grid, col)) info->flags ^= 2u;
}
int S_GetColSavedWidth(void* grid, int col) {
    CLBoxColInfo* info = CLBOX_GetColInfo(grid, col);
    // Here -1 means there is no such column, since 0 can be a stored width.
    return info ? info->savedWidth : -1;
}
void S_SetColSavedWidth(void* grid, int col, int width) {
    if (CLBoxColInfo* info = CLBOX_GetColInfo(grid, col)) info->savedWidth = static_cast<int16_t>(width);
}

// A UTF-8 character takes up to four bytes, and one more is needed for the terminator: width 10
// gives 41 bytes, and a zero or negative width gives 1, enough for an empty string.
size_t CLBOX_CellBytes(int width) { return static_cast<size_t>(std::max(width, 0)) * 4 + 1; }

// Text too long for the width is cut. The buffer must have been sized by CLBOX_CellBytes for at
// least this width, as S_SetUpColumn does with the column's edit width.
void CLBOX_FillCell(char* cell, int width, const std::string& text) {
    size_t n = kitcore::Utf8Prefix(text, static_cast<size_t>(std::max(width, 0)));
    std::memcpy(cell, text.data(), n);
    cell[n] = '\0';
}

// Row 0 is valid here and gives the heading, while columns start at 1. The slot is returned by
// address so that callers can replace the text as well as read it.
char** CLBOX_GetCellInfo(void* grid, int row, int col) {
    CLBoxRec* g = Rec(grid);
    if (!g->cellInfo || row < 0 || row > g->numRow || col < 1 || col > g->numCol) return nullptr;
    return &g->cellInfo[row * g->numCol + col - 1];
}
const char* CLBOX_GetCellContents(void* grid, int row, int col) {
    // The cell must lie within the list box's present size as well as within the model's counts,
    // which are checked separately in CLBOX_GetCellInfo.
    if (col < 1 || col > LBOX_GetNCols(grid) || row < 0 || row > LBOX_GetNRows(grid)) return nullptr;
    char** slot = CLBOX_GetCellInfo(grid, row, col);
    return slot ? *slot : nullptr;
}
// Stores the pointer itself, and S_FreeModel later frees it, so the text must come from the malloc
// family. Later fills write up to the edit width, so a data cell's buffer needs CLBOX_CellBytes of
// that width.
void CLBOX_SetCellContents(void* grid, int row, int col, char* text) {
    if (col < 1 || col > LBOX_GetNCols(grid) || row < 0 || row > LBOX_GetNRows(grid)) return;
    if (char** slot = CLBOX_GetCellInfo(grid, row, col)) *slot = text;
}
void CLBOX_RetrieveColSpecs(void* grid, DynArray** list) { S_CopyResListGuarded(list, Rec(grid)->colSpecs); }
void CLBOX_FillColSpecs(void* grid, DynArray* list) {
    // The copy empties its target first, so passing the grid its own list would destroy the source
    // before it is read.
    if (list == Rec(grid)->colSpecs) return;
    S_CopyResListGuarded(&Rec(grid)->colSpecs, list);
}

// Null means either a column outside the list or an entry whose specification was not found;
// callers treat both as a column without specification.
void* CLBOX_GetColColSp(void* grid, int col) {
    DynArray* specs = Rec(grid)->colSpecs;
    if (!specs || col < 1 || col > ARR_Count(specs)) return nullptr;
    return ARR_Get(specs, col - 1);
}

// Generates a getter that answers the fallback for a column without specification. Widths fall
// back to -1 because 0 may be a real width; flags and counts fall back to 0 and pointers to null.
#define CLBOX_COL_GET(name, type, member, fallback) \
    type CLBOX_GetCol##name(void* grid, int col) {  \
        void* c = CLBOX_GetColColSp(grid, col);     \
        return c ? member(c) : fallback;            \
    }
// The matching setter silently does nothing for such a column, so callers need no check of their
// own.
#define CLBOX_COL_SET(name, type, member)                          \
    void CLBOX_SetCol##name(void* grid, int col, type value) {     \
        if (void* c = CLBOX_GetColColSp(grid, col)) member(c, value); \
    }
CLBOX_COL_GET(FieldName, const char*, COLSP_GetFieldName, nullptr)
CLBOX_COL_SET(FieldName, const char*, COLSP_SetFieldName)
CLBOX_COL_GET(Header, const char*, COLSP_GetHeader, nullptr)
CLBOX_COL_SET(Header, const char*, COLSP_SetHeader)
CLBOX_COL_GET(Key, int, COLSP_GetKey, 0)
CLBOX_COL_SET(Key, int, COLSP_SetKey)
CLBOX_COL_GET(Protected, int, COLSP_GetProtected, 0)
CLBOX_COL_SET(Protected, int, COLSP_SetProtected)
CLBOX_COL_GET(TypeStr, const char*, COLSP_GetTypeStr, nullptr)
CLBOX_COL_SET(TypeStr, const char*, COLSP_SetTypeStr)
CLBOX_COL_GET(TERMPRESSFields, DynArray*, COLSP_GetTERMPRESSFields, nullptr)
CLBOX_COL_GET(MaskString, const char*, COLSP_GetMaskString, nullptr)
CLBOX_COL_SET(MaskString, const char*, COLSP_SetMaskString)
CLBOX_COL_GET(EditWidth, int, COLSP_GetEditWidth, -1)
CLBOX_COL_SET(EditWidth, int, COLSP_SetEditWidth)
CLBOX_COL_GET(ColWidth, int, COLSP_GetColWidth, -1)
CLBOX_COL_SET(ColWidth, int, COLSP_SetColWidth)
CLBOX_COL_GET(NumComplexFields, int, COLSP_GetNumComplexFields, 0)
CLBOX_COL_SET(NumComplexFields, int, COLSP_SetNumComplexFields)
int CLBOX_IsColEditable(void* grid, int col) {
    void* c = CLBOX_GetColColSp(grid, col);
    return c ? COLSP_IsEditable(c) : 0;
}
void CLBOX_SetColEditableFlag(void* grid, int col, int value) {
    if (void* c = CLBOX_GetColColSp(grid, col)) COLSP_SetEditableFlag(c, value);
}

#undef CLBOX_COL_GET
#undef CLBOX_COL_SET
