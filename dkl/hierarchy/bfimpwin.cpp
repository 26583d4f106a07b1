// The import window: the chosen file's business areas, the business functions of the selected
// area and the list of copies chosen so far, with the add and remove buttons; OK answers the
// chosen copies, Cancel nothing.
#include <cstdio>
#include <string>

#include "dkl/hierarchy/bfimport.h"
#include "dkl/shell/dkl.h"
#include "utilbox/elog.h"

namespace {

enum { kRefill = 10082 };
enum { kStyleOpen = 1, kStyleClosed = 2 };

// What a row of the area and business-function lists carries.
struct ImportRow {
    char* label;
    int32_t position;       // in the import tree's list (rows skip records left out)
    int32_t style;
};

// Handlers are given only a control, so they reach the shared import data through the client
// pointer S_LoadWindow puts on the window. BFIMP_Run clears it before closing, which is why the
// fill and pick functions test for null.
BFImportData* S_Import(void* object) { return static_cast<BFImportData*>(RES_GetClient(VOBJ_GetWindow(object))); }
void* S_List(void* object, const char* name) { return PANEL_FindObject(VOBJ_GetWindow(object), name); }

// Frees the label and the record behind each row, then empties the list. The cells hold the
// records as plain integers, so this has to run before LBOX_Reset drops them. A null list is
// accepted.
void S_FreeRows(void* list) {
    for (int row = 1; list && row <= LBOX_GetNRows(list); ++row) {
        auto* r = reinterpret_cast<ImportRow*>(LBOX_GetCellValue(list, row, 1));
        if (!r) continue;
        PTR_Dispose(r->label);
        PTR_Dispose(r);
        // With the cell cleared, a draw or lookup that comes before the reset finds no record
        // instead of a freed one.
        LBOX_SetCellValue(list, row, 1, 0);
    }
    if (list) LBOX_Reset(list);
}

// Appends a row with a new ImportRow and its own copy of the label, to be released by S_FreeRows.
// Rows count from 1, so a list of 3 rows gets row 4.
void S_AddRow(void* list, const char* label, int position, int openCount) {
    auto* r = static_cast<ImportRow*>(PTR_New(sizeof(ImportRow)));
    r->label = STR_Dup(label ? label : "", -1);
    r->position = position;
    // An open count of 1 or more gives kStyleOpen, 0 or less kStyleClosed.
    r->style = openCount >= 1 ? kStyleOpen : kStyleClosed;
    int row = LBOX_GetNRows(list) + 1;
    LBOX_InsertRow(list, row);
    LBOX_SetCellValue(list, row, 1, reinterpret_cast<intptr_t>(r));
}

// Turns a list row into a position in the import tree, or -1 for a row out of range or without a
// record. The two differ once a record is skipped: with positions 0 and 2 listed and 1 left out,
// row 2 answers 2.
int S_RowPosition(void* list, int row) {
    auto* r = row >= 1 && row <= LBOX_GetNRows(list) ? reinterpret_cast<ImportRow*>(LBOX_GetCellValue(list, row, 1)) : nullptr;
    return r ? r->position : -1;
}

// Makes the row holding the record at position current, shown and selected.
void S_ShowSelected(void* list, int position) {
    // The row has to be searched for, as it can't be computed from the position when records are
    // left out. If none matches, the current selection stays as it is.
    for (int row = 1; row <= LBOX_GetNRows(list); ++row) {
        if (S_RowPosition(list, row) != position) continue;
        LBOX_SetCurCell(list, row, 1);
        LBOX_ShowCur(list);
        LBOX_UnselectAll(list);
        LBOX_SelectCur(list);
        return;
    }
}

// Rebuilds the function list for the area in data->area; without an area the list is only emptied.
void S_FillFunctions(void* list) {
    BFImportData* data = S_Import(list);
    S_FreeRows(list);
    BARec* area = data && data->area >= 0 ? BHIR_GetBA(data->tree, static_cast<int16_t>(data->area)) : nullptr;
    for (int16_t f = 0; area && f < BHIR_GetBFCount(area); ++f) {
        BFRec* function = BHIR_GetBF(area, f);
        if (BHIR_GetBFState(function) == BHIR_STATE_LEFT_OUT) continue;
        S_AddRow(list, BHIR_GetBFLabel(function), f, BHIR_GetBFOpenCount(function));
        // The value -1 means that no function is picked yet, so the first one listed becomes the
        // pick. A position already set is kept through a refill.
        if (data->function < 0) data->function = f;
    }
    if (area) S_ShowSelected(list, data->function);
    VOBJ_Redraw(list, 0);
}

// Rebuilds the area list, picking the first listed area if there is none yet, and then has the
// function list follow.
void S_FillAreas(void* list) {
    BFImportData* data = S_Import(list);
    S_FreeRows(list);
    for (int16_t a = 0; data && a < BHIR_GetBACount(data->tree); ++a) {
        BARec* area = BHIR_GetBA(data->tree, a);
        if (BHIR_GetBAState(area) == BHIR_STATE_LEFT_OUT) continue;
        S_AddRow(list, BHIR_GetBALabel(area), a, BHIR_GetBAOpenCount(area));
        if (data->area < 0) data->area = a;
    }
    if (data && data->area >= 0) S_ShowSelected(list, data->area);
    // A function position counts within one area. It is dropped before FuncList is told to refill,
    // so that the refill starts on the first listed function.
    if (data) data->function = -1;
    VOBJ_Redraw(list, 0);
    RES_Notify(S_List(list, "FuncList"), kRefill);
}

// The cells here hold pointers borrowed from data->chosen, not ImportRow records. The list is
// therefore reset without S_FreeRows, and BFIMP_Run leaves it out when it frees rows.
void S_FillChosen(void* list) {
    BFImportData* data = S_Import(list);
    LBOX_Reset(list);
    for (int i = 0; data && i < ARR_Count(data->chosen); ++i) {
        LBOX_InsertRow(list, i + 1);
        LBOX_SetCellValue(list, i + 1, 1, reinterpret_cast<intptr_t>(ARR_Get(data->chosen, i)));
    }
    if (LBOX_GetNRows(list) > 0) {
        LBOX_SetCurCell(list, 1, 1);
        LBOX_ShowCur(list);
        LBOX_SelectCur(list);
    }
    VOBJ_Redraw(list, 0);
}

// Answers 1 even when there is nothing to draw, so the event counts as handled. A row whose cell
// is empty is drawn with blank text.
int S_DrawImportRow(void* list, int) {
    LBOX_DrawInfo info{};
    if (!LBOX_GetCurDrawInfo(list, &info)) return 1;
    auto* r = reinterpret_cast<ImportRow*>(LBOX_GetCellValue(list, info.row, 1));
    LBOX_DrawText(list, r && r->label ? r->label : "");
    return 1;
}

// Reads the cell as a BFRec, unlike S_DrawImportRow, so the two draw functions can't be exchanged
// between the lists.
int S_DrawChosen(void* list, int) {
    LBOX_DrawInfo info{};
    if (!LBOX_GetCurDrawInfo(list, &info)) return 1;
    auto* f = reinterpret_cast<BFRec*>(LBOX_GetCellValue(list, info.row, 1));
    LBOX_DrawText(list, f && f->label ? f->label : "");
    return 1;
}

void S_PickArea(void* list) {
    BFImportData* data = S_Import(list);
    int position = S_RowPosition(list, LBOX_GetCurRow(list));
    // Without a valid current row the former area and function stay picked.
    if (!data || position < 0) return;
    data->area = position;
    data->function = -1;
    RES_Notify(S_List(list, "FuncList"), kRefill);
}

void S_PickFunction(void* list) {
    BFImportData* data = S_Import(list);
    int position = S_RowPosition(list, LBOX_GetCurRow(list));
    if (data && position >= 0) data->function = position;
}

// Keys 21 and 22 move the selection as a click would; Ctrl+E and Ctrl+M are left alone.
int S_ListKey(void* list, bool areas) {
    int key = EVT_GetKey();
    if ((EVT_GetModifiers() & EVT_MOD_CTRL) && (key == 'E' || key == 'e' || key == 'M' || key == 'm')) return 1;
    // The default handler moves the current cell first; the pick below reads the current row and
    // would otherwise take the old one.
    int result = LBOX_DefNfy(list, KEV_KEY);
    if (key == 21 || key == 22) {
        LBOX_UnselectAll(list);
        LBOX_SelectCur(list);
        areas ? S_PickArea(list) : S_PickFunction(list);
    }
    return result;
}

int S_AreaList(void* list, int event) {
    switch (event) {
    case kRefill: S_FillAreas(list); return 1;
    case KEV_CELL_CLICK: S_PickArea(list); return 1;
    case KEV_KEY: return S_ListKey(list, true);
    case KEV_CELL_DRAW: return S_DrawImportRow(list, event);
    case KEV_MOUSE_DOWN:
        if (EVT_GetButton() != 1) VOBJ_ConsumeMouse(list);
        return 1;
    default: return LBOX_DefNfy(list, event);
    }
}

void S_RefillChosen(void* object) { RES_Notify(S_List(object, "ChosenList"), kRefill); }

int S_FunctionList(void* list, int event) {
    switch (event) {
    case kRefill: S_FillFunctions(list); return 1;
    case KEV_CELL_CLICK: S_PickFunction(list); return 1;
    case KEV_DOUBLE_CLICK:
        // data->function is brought up to date with the current row before BFIMP_AddOne is handed
        // the data.
        S_PickFunction(list);
        BFIMP_AddOne(S_Import(list));
        S_RefillChosen(list);
        return 1;
    case KEV_KEY: return S_ListKey(list, false);
    case KEV_CELL_DRAW: return S_DrawImportRow(list, event);
    case KEV_MOUSE_DOWN:
        if (EVT_GetButton() != 1) VOBJ_ConsumeMouse(list);
        return 1;
    default: return LBOX_DefNfy(list, event);
    }
}

int S_ChosenList(void* list, int event) {
    switch (event) {
    case kRefill: S_FillChosen(list); return 1;
    case KEV_CELL_DRAW: return S_DrawChosen(list, event);
    default: return LBOX_DefNfy(list, event);
    }
}

// One handler serves the four add and remove buttons and tells them apart by resource name. A name
// it doesn't know changes nothing, but the chosen list is still refilled.
int S_ImportButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    BFImportData* data = S_Import(button);
    std::string name = RES_GetName(button) ? RES_GetName(button) : "";
    if (name == "ADD") {
        BFIMP_AddOne(data);
    } else if (name == "ADDALL") {
        BFIMP_AddAll(data);
    } else if (name == "REMOVE") {
        // The row is passed in the list's own numbering, which starts at 1.
        BFIMP_Remove(data, LBOX_GetCurRow(S_List(button, "ChosenList")));
    } else if (name == "REMOVEALL") {
        BFIMP_ClearMessage();
        BFIMP_RemoveAll(data);
    }
    // The list's cells point at entries of data->chosen, so they are rebuilt after each action on
    // that array.
    S_RefillChosen(button);
    return 1;
}

int S_EndButton(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    BFIMP_ClearMessage();
    std::string name = RES_GetName(button) ? RES_GetName(button) : "";
    // This number is what WIN_RunModal gives back to BFIMP_Run: 1 takes the chosen copies, 0 drops
    // them.
    WIN_EndModal(VOBJ_GetWindow(button), name == "OK" ? 1 : 0);
    return 1;
}

// Loads the window and ties it to data, which stays the caller's to release even when null is
// returned.
void* S_LoadWindow(BFImportData* data, const char* path) {
    if (!RES_LoadModule("BHNAV", "BHNAV.DAT")) {
        ErrorLog(1, "BFIMP", "Could not load resource library %s", "BHNAV.DAT");
        return nullptr;
    }
    void* window = WIN_Load("BHNAV", "bfimport");
    if (!window) return nullptr;
    // The client is set before the handlers and WIN_Init, because each list handler looks up its
    // data through it.
    RES_SetClient(window, data);
    for (const char* list : {"AreaList", "FuncList", "ChosenList"}) VOBJ_SetResizeMode(PANEL_FindObject(window, list), 51);
    RES_SetNfy(PANEL_FindObject(window, "AreaList"), S_AreaList);
    RES_SetNfy(PANEL_FindObject(window, "FuncList"), S_FunctionList);
    RES_SetNfy(PANEL_FindObject(window, "ChosenList"), S_ChosenList);
    for (const char* button : {"ADD", "ADDALL", "REMOVE", "REMOVEALL"}) RES_SetNfy(PANEL_FindObject(window, button), S_ImportButtonNfy);
    for (const char* button : {"OK", "Cancel"}) RES_SetNfy(PANEL_FindObject(window, button), S_EndButton);
    WIN_Init(window);
    std::string title = std::string("Import Business Functions From ") + path;
    WIN_SetTitle(window, title.c_str());
    return window;
}

}  // namespace

// Runs the import from file choice to result. Null comes back for no data read, a window that
// can't be loaded, or any ending but OK.
DynArray* BFIMP_Run() {
    char path[1024] = "";
    BFImportData* data = BFIMP_SelectAndRead(path, sizeof path);
    if (!data) return nullptr;
    MSW_SetWaitCursor(1);
    // Both start at -1, nothing picked; the first refill replaces them with the first listed
    // positions.
    data->area = -1;
    data->function = -1;
    void* window = S_LoadWindow(data, path);
    MSW_SetWaitCursor(0);
    if (!window) {
        BFIMP_Release(data);
        return nullptr;
    }
    // The lists hold no rows until they get kRefill. FuncList needs no notice of its own here,
    // since S_FillAreas sends it one.
    RES_Notify(PANEL_FindObject(window, "AreaList"), kRefill);
    RES_Notify(PANEL_FindObject(window, "ChosenList"), kRefill);
    intptr_t result = WIN_RunModal(window);
    // The row records have to be freed while the lists still exist, as only their cells point to
    // them.
    S_FreeRows(PANEL_FindObject(window, "AreaList"));
    S_FreeRows(PANEL_FindObject(window, "FuncList"));
    // An event that arrives during the close now finds null instead of data that is about to be
    // released.
    RES_SetClient(window, nullptr);
    WIN_Close(window);
    // The chosen array is taken out before the release, because it is handed to the caller after
    // data is gone.
    DynArray* chosen = result == 1 ? BFIMP_TakeChosen(data) : nullptr;
    BFIMP_Release(data);
    return chosen;
}
