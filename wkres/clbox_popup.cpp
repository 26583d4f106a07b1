// The grid's edit pop-up menu of the right mouse button: cut, copy and paste of the cell, the
// code lookups of its column (offered only when the column has a lookup specification) and
// field help.
#include <cstdio>
#include <string>

#include "dkl/dkl.h"
#include "platform/kit/kit.h"
#include "wkres/clbox.h"
#include "wkres/clbox_internal.h"
#include "wkres/internal.h"
#include "wkres/twin.h"

using clbox::Cur;
using clbox::Rec;

namespace {

// Item ids of the menu "PopUp"."TEdMenu" (signed 16-bit in the menu resource).
enum {
    kCut = -128, kCopy = -127, kPaste = -126, kScratchMenu = -125, kMultiCut = -122, kMultiCopy = -121,
    kMultiPaste = -120, kFieldHelp = -31, kDescribe = -28, kFindCode = -27, kDetails = -26, kSpecialFind = -21,
};

// The module that holds the grid's lookup resources: its table view's name, translated.
std::string S_LookupModule(void* grid) {
    GTIVIEW view = clbox::View(grid);
    if (!view) return std::string();
    const char* table = GtiGetTableName(view);
    const char* module = table ? WMGR_TranslateModuleName(table) : nullptr;
    return module ? module : (table ? table : "");
}

// 1 when the column has the resource "<FieldName><suffix>" (the field name cut to 122).
bool S_ColumnHasResource(void* grid, int col, const char* suffix) {
    const char* field = CLBOX_GetColFieldName(grid, col);
    std::string module = S_LookupModule(grid);
    if (!field || module.empty()) return false;
    char name[160];
    std::snprintf(name, sizeof name, "%.122s%s", field, suffix);
    void* window = VOBJ_GetWindow(grid);
    const char* app = CWIN_GetLogicalAppName(window);
    return CWIN_ResExists(CWIN_GetMainWin(window), app ? app : "", module.c_str(), name, nullptr) != 0;
}

// The cell the menu works on: the edit cell while the editor is open, else the current cell.
LBOX_Cell S_MenuCell(void* grid) {
    int row = 0, col = 0;
    LBOX_GetEditCell(grid, &row, &col);
    if (LBOX_IsEditorOpen(grid) && row > 0) return LBOX_Cell{static_cast<int16_t>(col), static_cast<int16_t>(row)};
    return Cur(grid);
}

void S_DisableSubmenu(void* menu) {
    void* sub = MENU_GetSubMenu(menu, kScratchMenu);
    for (int i = 0; sub && i < MENU_GetCount(sub); ++i) MENU_SetItemEnabled(sub, MENU_GetItemId(sub, i), 0);
}

void S_Dispatch(void* grid, int choice) {
    switch (choice) {
        case kCut: RES_Notify(grid, 10006); break;
        case kCopy: RES_Notify(grid, 10007); break;
        case kPaste: RES_Notify(grid, 10008); break;
        case kDescribe: RES_Notify(grid, 10017); break;
        case kFindCode: RES_Notify(grid, 10016); break;
        case kDetails: RES_Notify(grid, 10018); break;
        case kSpecialFind: RES_Notify(grid, 10058); break;
        case kFieldHelp: wkres::LaterLayer("field help", [&] { CHELP_QueryFieldHelp(grid); }); break;
        default: break;   // the scratch pad and the multi-field clipboard come with the tool windows
    }
}

}  // namespace

namespace clbox {

void RunEditPopUp(void* grid) {
    LBOX_Cell cell = S_MenuCell(grid);
    if (!AnyRowSelected(grid)) {
        wkres::Alert(ALRTW_INFO, "Select a row to perform this action.");
        return;
    }
    void* menu = MENU_Load("PopUp", "TEdMenu");
    if (!menu) return;
    if (!S_ColumnHasResource(grid, cell.col, "_lkup"))
        for (int id : {kFindCode, kDetails, kDescribe}) MENU_SetItemEnabled(menu, id, 0);
    if (!LBOX_IsEditorOpen(grid)) S_DisableSubmenu(menu);
    if (!S_ColumnHasResource(grid, cell.col, "_MULTLKUP")) MENU_SetItemEnabled(menu, kSpecialFind, 0);
    int choice = MENU_Popup(menu, grid);
    VOBJ_ConsumeMouse(grid);
    MENU_Dispose(menu);
    if (choice && choice != kMultiCut && choice != kMultiCopy && choice != kMultiPaste) S_Dispatch(grid, choice);
}

}  // namespace clbox
