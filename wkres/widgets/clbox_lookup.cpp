// Code lookups of a grid column (find code, describe code, code details, special find code) with
// the answer of the Find Code window, and the single-record view of the current row.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "wkres/widgets/widgets.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/clbox_internal.h"
#include "wkres/widgets/clbox_services.h"
#include "wkres/appwin/dwin.h"
#include "wkres/internal.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"

using clbox::Cur;
using clbox::Rec;

namespace {

constexpr const char* kRowMessage = "The current row must be selected to perform this action.";

// The cell a command works on: the edit cell while the editor is open (the current cell when the
// kit names none), else the current cell.
LBOX_Cell S_CommandCell(void* grid, bool& editing) {
    editing = LBOX_IsEditorOpen(grid);
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    if (editing && row > 0) return LBOX_Cell{static_cast<int16_t>(col), static_cast<int16_t>(row)};
    return Cur(grid);
}

const char* S_NotAvailable(int code) {
    switch (code) {
        case 10016: return "Find code not available for this field.";
        case 10017: return "Describe code not available for this field.";
        case 10018: return "Show code details not available for this field.";
        default: return "Special find code not available for this field.";
    }
}

// The only selected row must be the cell's row; otherwise the alert and false.
bool S_CellRowIsTheSelection(void* grid, int row) {
    int first = 0;
    for (int r = 1; r <= Rec(grid)->numRow; ++r) {
        if (clbox::SelectStatus(grid, r) != 'S') continue;
        if (first) {
            wkres::Alert(ALRTW_INFO, "Too many lines selected to perform this action.");
            return false;
        }
        first = r;
    }
    if (first == 0 || first != row) {
        wkres::Alert(ALRTW_INFO, kRowMessage);
        return false;
    }
    return true;
}

std::string S_DocumentType(void* window) {
    if (!DWIN_IsDWin(window) || !DWIN_GetDoc(window)) return std::string();
    const char* key = DtiGetDocumentKey(DWIN_GetDoc(window));
    std::string type = key && std::strlen(key) > 17 ? key + 17 : "";
    while (!type.empty() && type.back() == ' ') type.pop_back();
    return type;
}

}  // namespace

namespace clbox {

ColumnResource ColumnResourceOf(void* grid, int col, const char* suffix) {
    ColumnResource out;
    const char* field = CLBOX_GetColFieldName(grid, col);
    if (!field) return out;
    char name[160];
    std::snprintf(name, sizeof name, "%.122s%s", field, suffix);
    out.name = name;
    std::string module;
    if (GTIVIEW view = View(grid)) {
        const char* table = GtiGetTableName(view);
        module = table ? table : "";
    } else {
        module = S_DocumentType(VOBJ_GetWindow(grid));
    }
    if (!module.empty()) {
        const char* translated = WMGR_TranslateModuleName(module.c_str());
        out.module = translated ? translated : module;
    }
    return out;
}

bool ColumnResourceExists(void* grid, int col, const char* suffix) {
    ColumnResource res = ColumnResourceOf(grid, col, suffix);
    if (res.module.empty() || res.name.empty()) return false;
    void* window = VOBJ_GetWindow(grid);
    const char* app = CWIN_GetLogicalAppName(window);
    return CWIN_ResExists(CWIN_GetMainWin(window), app ? app : "", res.module.c_str(), res.name.c_str(), nullptr) != 0;
}

int FindCodeAnswer(void* grid) {
    auto* answer = static_cast<LookupChoice*>(RES_GetNfyData(grid));
    if (!answer) return 1;
    CLBoxRec* g = Rec(grid);
    LBOX_Cell cell = g->lboxCell;
    int wasEditing = g->wasInEditMode;
    void* lookup = g->lkup;
    if (answer->row != Cur(grid).row) {
        wkres::Alert(ALRTW_INFO, kRowMessage);
    } else {
        if (answer->value) {
            char** slot = CLBOX_GetCellInfo(grid, cell.row, cell.col);
            if (slot && *slot) CLBOX_FillCell(*slot, CLBOX_GetColEditWidth(grid, cell.col), answer->value);
            CLBOX_SetTableFieldData(grid, cell.row, cell.col);
            LBOX_GoToCell(grid, cell);
            LBOX_InvalCur(grid);
            CLBOX_SetRowChanged(grid, cell.row, 'C');
        }
        if (lookup) LKUP_InferredDataLookup(lookup, VOBJ_GetWindow(grid));
        if (wasEditing && LBOX_IsEditorOpen(grid)) {
            const char* text = CLBOX_GetCellContents(grid, cell.row, cell.col);
            LBOX_SetEditText(grid, text ? text : "");
        }
    }
    std::free(answer->value);
    std::free(answer);
    return 1;
}

}  // namespace clbox

void CLBOX_PerformLookup(void* grid, int code) {
    bool editing = false;
    LBOX_Cell cell = S_CommandCell(grid, editing);
    if (!S_CellRowIsTheSelection(grid, cell.row)) return;
    if (!clbox::ColumnResourceExists(grid, cell.col, "_lkup")) {
        wkres::Alert(ALRTW_INFO, S_NotAvailable(code));
        return;
    }
    void* window = VOBJ_GetWindow(grid);
    clbox::ColumnResource res = clbox::ColumnResourceOf(grid, cell.col, "_lkup");
    const char* app = CWIN_GetLogicalAppName(window);
    void* lookup = LKUPR_ResLoadInit(CWIN_GetMainWin(window), app ? app : "", res.module.c_str(), res.name.c_str());
    if (!lookup) return;
    if (editing) {
        clbox::AcceptPendingEdit(grid);
        LBOX_EndEditing(grid);
        LBOX_GoToCell(grid, cell);
        LBOX_BeginEdit(grid);
    }
    CLBoxRec* g = Rec(grid);
    switch (code) {
        case 10016:
        case 10058:
            g->wasInEditMode = editing ? 1 : 0;
            g->lboxCell = cell;
            g->lkup = lookup;
            LKUP_ChooseCode(lookup, grid, Cur(grid).row);
            break;
        case 10017: LKUP_ReferenceCodeLookup(lookup, window); break;
        case 10018: LKUP_ShowFieldDetails(lookup, window); break;
        default: break;
    }
}

void CLBOX_ShowSingleRecordView(void* grid) {
    bool editing = false;
    LBOX_Cell cell = S_CommandCell(grid, editing);
    // The pending edit is taken and the editor closed before the view opens: what the user
    // changes in the view is then not overwritten by the editor's older text.
    if (editing) {
        clbox::AcceptPendingEdit(grid);
        LBOX_EndEditing(grid);
    }
    // The grid by handle: the view's run may close the grid's window.
    RES_ObjHandle self = RES_GetObjHandle(grid);
    // The user may have closed the view since: a closed view is loaded again.
    void* view = CLBOX_GetSingleRecordView(grid);
    if (!view) CLBOX_SetSingleRecordView(grid, view = RECV_LoadInit(grid));
    if (view) {
        RES_ObjHandle shown = RES_GetObjHandle(view);
        LBOX_GoToCell(grid, cell);
        RES_Notify(view, 186);
        // A view minimised while it was not running is shown whole again; once its run ends it
        // leaves the screen until the next open, so no click can reach a view that waits for none.
        if (RES_IsLiveHandle(shown) && WIN_IsMinimized(view)) WIN_Restore(view);
        if (RES_IsLiveHandle(shown)) WIN_RunModal(view);
        if (RES_IsLiveHandle(shown)) WIN_Hide(view);
    }
    if (!RES_IsLiveHandle(self)) return;
    if (LBOX_IsEditorOpen(grid)) {
        clbox::AcceptPendingEdit(grid);
        LBOX_EndEditing(grid);
    }
    LBOX_GoToCell(grid, cell);
    // The editor opens again on the cell's text as the view left it.
    if (editing) LBOX_BeginEdit(grid);
}
