// The grid's edit pop-up menu of the right mouse button: cut, copy and paste of the cell, the
// window's multi-field clipboard, the scratch pad and its entries, the code lookups of the column
// (offered only when the column has a lookup specification) and field help.
#include <cstdio>
#include <string>

#include "dkl/shell/dkl.h"
#include "wkres/widgets/widgets.h"
#include "platform/kit/kit.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/clbox_internal.h"
#include "wkres/widgets/clbox_services.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/appwin/twin.h"

using clbox::Cur;
using clbox::Rec;

namespace {

// Item ids of the menu "PopUp"."TEdMenu" (signed 16-bit in the menu resource).
enum {
    kCut = -128, kCopy = -127, kPaste = -126, kScratchMenu = -125, kScratchSetup = -124, kScratchEntry = -123,
    kMultiCut = -122, kMultiCopy = -121, kMultiPaste = -120, kFieldHelp = -31, kDescribe = -28, kFindCode = -27,
    kDetails = -26, kSpecialFind = -21, kScratchWindow = 7006,
};
constexpr int kMaxScratchEntries = 5;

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

// The clipboard items follow the desktop's enabling table: an item and its multi-field twin.
void S_ApplyDynamicEnabling(void* grid, void* menu) {
    void* dynEd = CWIN_GetDynED(CWIN_GetMainWin(VOBJ_GetWindow(grid)));
    if (!dynEd) return;
    DYNED_CheckForEvents(dynEd, DYNED_GetMenuAllEvents(dynEd));
    void* sub = MENU_GetSubMenu(menu, kScratchMenu);
    const int pairs[3][2] = {{kCut, kMultiCut}, {kCopy, kMultiCopy}, {kPaste, kMultiPaste}};
    for (const auto& pair : pairs) {
        int enabled = DYNED_IsMenuEventSet(dynEd, pair[0]) == 1 ? 0 : 1;
        MENU_SetItemEnabled(menu, pair[0], enabled);
        if (pair[1] == kMultiPaste) {
            if (sub) MENU_SetItemEnabled(sub, pair[1], enabled);
        } else {
            MENU_SetItemEnabled(menu, pair[1], enabled);
        }
    }
}

void S_AddScratchEntries(void* menu) {
    void* sub = MENU_GetSubMenu(menu, kScratchMenu);
    if (!sub) return;
    DynArray* names = SPAD_GetSectionVarArray("SPAD.INI", "ENTRIES");
    for (int i = 0; i < ARR_Count(names) && i < kMaxScratchEntries; ++i)
        CNCTM_SpadAddItem(sub, VSTR_GetStr(static_cast<VStr*>(ARR_Get(names, i))), kScratchEntry);
    if (names) VSTR_ArrayDispose(names);
}

bool S_IsFindCodeWindow(void* grid) {
    int result = 0;
    result = LKUP_IsWinFindCode(VOBJ_GetWindow(grid));
    return result != 0;
}

void S_Dispatch(void* grid, int choice, const char* chosenText) {
    void* window = VOBJ_GetWindow(grid);
    void* main = CWIN_GetMainWin(window);
    switch (choice) {
        case kCut: RES_Notify(grid, 10006); break;
        case kCopy: RES_Notify(grid, 10007); break;
        case kPaste: RES_Notify(grid, 10008); break;
        // The scratch pad pastes into the window of the field it is given: the grid itself, as
        // its cell editor belongs to no window.
        case kScratchSetup:
            CWIN_SetDataSelectTed(main, grid);
            SPAD_Win2LoadInit();
            break;
        case kScratchEntry:
            CWIN_SetDataSelectTed(main, grid);
            SPAD_NameSelectProc(grid, chosenText);
            break;
        case kMultiCut: CMPLX_Cut(window); break;
        case kMultiCopy: CMPLX_Copy(window); break;
        case kMultiPaste: CMPLX_Paste(window); break;
        case kFieldHelp: CHELP_QueryFieldHelp(grid); break;
        case kDescribe: RES_Notify(grid, 10017); break;
        case kFindCode: RES_Notify(grid, 10016); break;
        case kDetails: RES_Notify(grid, 10018); break;
        case kSpecialFind: RES_Notify(grid, 10058); break;
        case kScratchWindow: SPAD_Win2LoadInit(); break;
        default: break;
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
    if (!ColumnResourceExists(grid, cell.col, "_lkup"))
        for (int id : {kFindCode, kDetails, kDescribe}) MENU_SetItemEnabled(menu, id, 0);
    S_ApplyDynamicEnabling(grid, menu);
    if (!LBOX_IsEditorOpen(grid)) S_DisableSubmenu(menu);
    if (!ColumnResourceExists(grid, cell.col, "_MULTLKUP")) MENU_SetItemEnabled(menu, kSpecialFind, 0);
    S_AddScratchEntries(menu);
    if (S_IsFindCodeWindow(grid)) MENU_SetItemEnabled(menu, kFindCode, 0);
    int choice = MENU_Popup(menu, grid);
    VOBJ_ConsumeMouse(grid);
    std::string text;
    if (choice == kScratchEntry) {
        const char* t = MBAR_GetChoiceText(menu);   // the chosen entry among those of one id
        text = t ? t : "";
    }
    MENU_Dispose(menu);
    if (choice) S_Dispatch(grid, choice, text.c_str());
}

}  // namespace clbox
