// The text edit's pop-up menu after a right-button press: the "PopUp"."TEdMenu" menu with its items
// enabled by the field's state (read-only document, lookup resources, menu enabling, the scratch
// pad's entries), run at the mouse, and the chosen item's action on the field.
#include <cstdint>
#include <cstdio>
#include <string>

#include "dkl/shell/dkl.h"
#include "wkres/widgets/widgets.h"
#include "wkres/appwin/dwin.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres_access.h"

namespace {

enum {
    ITEM_CUT = 65408, ITEM_COPY = 65409, ITEM_PASTE = 65410, ITEM_SCRATCH = 65412, ITEM_SPAD_ENTRY = 65413,
    ITEM_WIN_CUT = 65414, ITEM_WIN_COPY = 65415, ITEM_WIN_PASTE = 65416, ITEM_HELP = 65505, ITEM_DESCRIBE = 65508,
    ITEM_FIND = 65509, ITEM_DETAILS = 65510, ITEM_ACCOUNT = 65515,
};

// The menu resource holds its item ids as signed 16-bit numbers (65408 is -128 there): the menu
// calls take the resource's form, a chosen id is read back as the unsigned one.
int S_MenuId(int id) { return static_cast<int16_t>(static_cast<uint16_t>(id)); }
int S_Chosen(int id) { return static_cast<uint16_t>(id); }

void S_EnableItem(void* menu, int id, bool enabled) { MENU_SetItemEnabled(menu, S_MenuId(id), enabled ? 1 : 0); }

// The item's state wherever it sits: in the menu or in one of its submenus.
void S_EnableDeep(void* menu, int id, bool enabled) {
    S_EnableItem(menu, id, enabled);
    for (int i = 0; i < MENU_GetCount(menu); ++i)
        if (void* sub = MENU_GetSubMenuAt(menu, i)) S_EnableDeep(sub, id, enabled);
}

bool S_DocReadOnly(void* edit) {
    void* window = VOBJ_GetWindow(edit);
    DTIDOC doc = DWIN_IsDWin(window) ? DWIN_GetDoc(window) : nullptr;
    return doc && DtiGetAccessMode(doc) == 'R';
}

bool S_ResourceExists(const std::string& fullName) {
    void* found = RES_LoadByFullName(fullName.c_str());
    if (found) RES_Release(found);
    return found != nullptr;
}

// Enables the items by the field's state; false when the field has no full resource name.
bool S_PrepareMenu(void* menu, void* edit) {
    bool readOnlyDoc = S_DocReadOnly(edit);
    if (readOnlyDoc) {
        S_EnableItem(menu, ITEM_PASTE, false);
        MENU_SetItemEnabled(menu, MENU_Last(menu), 0);
    }
    char full[256];
    RES_GetFullName(edit, full, sizeof full);
    std::string name = full;
    size_t dot = name.find('.');
    if (dot == std::string::npos) return false;
    std::string module = name.substr(0, dot);
    std::string field = RES_GetName(edit);
    if (!S_ResourceExists(module + "." + field + "_lkup"))
        for (int id : {ITEM_FIND, ITEM_DETAILS, ITEM_DESCRIBE}) S_EnableItem(menu, id, false);
    if (void* dyned = CWIN_GetDynED(WMGR_GetMainWin())) {
        DYNED_CheckForEvents(dyned, DYNED_GetMenuAllEvents(dyned));
        bool cut = DYNED_IsMenuEventSet(dyned, S_MenuId(ITEM_CUT)) == 1;
        bool copy = DYNED_IsMenuEventSet(dyned, S_MenuId(ITEM_COPY)) == 1;
        S_EnableItem(menu, ITEM_CUT, !cut);
        if (cut) S_EnableDeep(menu, ITEM_WIN_CUT, false);
        S_EnableItem(menu, ITEM_COPY, !copy);
        if (copy) S_EnableDeep(menu, ITEM_WIN_COPY, false);
        S_EnableItem(menu, ITEM_PASTE, DYNED_IsMenuEventSet(dyned, S_MenuId(ITEM_PASTE)) != 1);
    }
    if (!S_ResourceExists(module + "." + field + "_MULTLKUP") && !S_ResourceExists(module + "." + field + "_MULTLKUPSTRR"))
        S_EnableItem(menu, ITEM_ACCOUNT, false);
    if (void* pad = MENU_GetSubMenu(menu, MENU_Last(menu))) {
        {
            DynArray* names = SPAD_GetSectionVarArray("SPAD.INI", "ENTRIES");
            for (int i = 0; i < ARR_Count(names) && i < 5; ++i) {
                const char* entry = VSTR_GetStr(static_cast<VStr*>(ARR_Get(names, i)));
                CNCTM_SpadAddItem(pad, entry, S_MenuId(ITEM_SPAD_ENTRY));
                if (readOnlyDoc) S_EnableItem(pad, ITEM_SPAD_ENTRY, false);
            }
            VSTR_ArrayDispose(names);
        }
    }
    return true;
}

void S_Act(void* edit, int id) {
    void* window = VOBJ_GetWindow(edit);
    bool readOnly = CTED_IsReadOnly(edit) != 0;
    switch (id) {
    case ITEM_CUT:
        if (readOnly) EVT_Beep();
        else RES_Notify(edit, 10006);
        break;
    case ITEM_COPY:
        if (readOnly) TED_SelectAll(edit);
        RES_Notify(edit, 10007);
        if (readOnly) TED_Unselect(edit);
        break;
    case ITEM_PASTE:
        VOBJ_SetFocus(edit);
        if (readOnly) EVT_Beep();
        else RES_Notify(edit, 10008);
        break;
    case ITEM_SCRATCH:
        VOBJ_SetFocus(edit);
        CWIN_SetDataSelectTed(WMGR_GetMainWin(), edit);
        SPAD_Win2LoadInit();
        break;
    case ITEM_WIN_CUT: CMPLX_Cut(window); break;
    case ITEM_WIN_COPY: CMPLX_Copy(window); break;
    case ITEM_WIN_PASTE:
        VOBJ_SetFocus(edit);
        CMPLX_Paste(window);
        break;
    case ITEM_HELP: CHELP_QueryFieldHelp(edit); break;
    case ITEM_DESCRIBE: RES_Notify(edit, 10017); break;
    case ITEM_FIND: RES_Notify(edit, 10016); break;
    case ITEM_DETAILS: RES_Notify(edit, 10018); break;
    case ITEM_ACCOUNT: RES_Notify(edit, 10058); break;
    default: break;
    }
}

}  // namespace

// The pop-up menu of a field; a kit error while it is built or run only ends the press.
void CTED_PopUpMenu(void* edit) {
    void* menu = nullptr;
    TryFrame frame("CTEd");
    try {
        menu = MENU_Load("PopUp", "TEdMenu");
        if (!menu) ERR_Fatal("no pop-up menu");
        if (S_PrepareMenu(menu, edit)) {
            int id = MENU_Popup(menu, edit);
            if (MENU_HasChoice(menu) && id) {
                if (S_Chosen(id) == ITEM_SPAD_ENTRY) {
                    VOBJ_SetFocus(edit);
                    CWIN_SetDataSelectTed(WMGR_GetMainWin(), edit);
                    SPAD_NameSelectProc(edit, MBAR_GetChoiceText(menu));
                } else {
                    S_Act(edit, S_Chosen(id));
                }
            }
        }
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        STR_Printf("Popup Menu crashed, do lookup ID's exist in DEMO->Popup.TEdMenu?\n");
    }
    if (menu) MENU_Dispose(menu);
}
