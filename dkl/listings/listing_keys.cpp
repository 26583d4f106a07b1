// The Document Listing's keys: the focus-change and tab keys of its grid (Tab walks the editable
// cells without opening the editor; the focus-change keys leave the grid for the next or previous
// field; every other key is the grid's, so its help, column menu and row selection keys stay) and
// the key check of its in-place cell editor, which refuses a character once the text fills the
// column.
#include <cstring>

#include "dkl/shell/dkl.h"
#include "dkl/listings/listing.h"
#include "wkres/widgets/clbox.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace listing {

namespace {

// Ends any editing, then asks the window to move the focus on (107) while the main window knows
// that an automatic tab is in progress.
void S_LeaveGrid(void* lbox, int backwards) {
    if (LBOX_IsEditorOpen(lbox)) LBOX_EndEditing(lbox);
    void* main = WMGR_GetMainWin();
    if (main) CWIN_SetAutoTabInProgressFlag(main, 1);
    VOBJ_AutoTab tab{EVT_GetKey(), backwards};
    RES_NotifyData(VOBJ_GetWindow(lbox), KEV_AUTO_TAB, &tab);
    if (main) CWIN_SetAutoTabInProgressFlag(main, 0);
}

}  // namespace

int ListFocusKeyProc(void* lbox) {
    if (!lbox || !VOBJ_HasFocus(lbox)) return CLBOX_DefNfy(lbox, KEV_KEY);
    if (!LBOX_IsEditorOpen(lbox) && SelectRowsByKey(lbox)) return 1;
    void* next = CLBOX_GetFocusChangeNextKey();
    void* prev = CLBOX_GetFocusChangePrevKey();
    if (next && KEY_Match(next)) {
        S_LeaveGrid(lbox, 0);
        return 1;
    }
    if (prev && KEY_Match(prev)) {
        S_LeaveGrid(lbox, 1);
        return 1;
    }
    if (!LBOX_IsEditorOpen(lbox) && EVT_GetKey() == KEY_CODE_TAB) {
        VOBJ_ConsumeKey(lbox);
        unsigned mods = EVT_GetModifiers() & EVT_MOD_MASK;
        if (mods == EVT_MOD_SHIFT) CLBOX_PrevEditableCell(lbox, LBOX_GetCur(lbox));
        else CLBOX_NextEditableCell(lbox, LBOX_GetCur(lbox));
        return 1;
    }
    return CLBOX_DefNfy(lbox, KEV_KEY);
}

int CellEditorEndKey(void* editor, int length) {
    const char* text = TED_GetText(editor);
    int start = 0, end = 0;
    TED_GetSel(editor, &start, &end);
    if (text && static_cast<int>(std::strlen(text)) == length && start == end && EVT_GetKey() == KEY_CODE_CHAR) {
        EVT_Beep();
        VOBJ_ConsumeKey(editor);
        return 1;
    }
    return LBOX_EditorDefNfy(editor, KEV_CHAR);
}

}  // namespace listing
