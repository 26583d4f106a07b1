// Temporary: the editing commands of the Business Functions object's pop-up menu, until the
// navigator object's own pop-up handling lands from the branch that builds it (drop this file,
// its menu in res/bhnav.rc and its one call in bhnav.cpp then).
#include "dkl/bhedit.h"
#include "dkl/bhnav.h"
#include "dkl/hlnav.h"

namespace {

void S_Update(void*, void* menu) {
    for (int id = 1575; id <= 1585; ++id) MENU_SetItemEnabled(menu, id, 1);
}

void S_Command(void* navWin, int id, void*) {
    void* view = HLNAV_GetActObjTView(navWin);
    TVIEW_Node* node = view ? HLNAV_GetNodeSelected(view) : nullptr;
    BFCommonData* common = BHNAV_GetCommonData();
    if (!node || !common) return;
    switch (id) {
    case 1576: BHEDT_CopyNode(view, node); break;
    case 1577: BHEDT_PasteNode(view, node); break;
    case 1579: BHEDT_SaveAs(BHWGT_GetHierIR(BHWGT_GetNavState(common))); break;
    case 1580: BHEDT_LoadShowProperties(view, node, nullptr); break;
    case BHEDT_NEW_BFUNC:
    case BHEDT_NEW_BAREA: BHEDT_NewNode(view, node, id); break;
    case 1583: BHEDT_ImportBFuncs(view, node); break;
    default: break;
    }
}

}  // namespace

void BHEDT_RegisterCommands() {
    HLNAV_RegisterActObjMenuHandler(BHNAV_OBJECT, S_Command);
    HLNAV_RegisterActObjMenuUpdateHandler(BHNAV_OBJECT, S_Update);
    // The kit keeps the menu with its module.
    void* menu = RES_LoadModule("BHNAV", "BHNAV.DAT") ? RES_Get("BHNAV", "BFuncActObjNodePopup") : nullptr;
    HLNAV_RegisterActObjPopupMenu(BHNAV_OBJECT, menu);
}
