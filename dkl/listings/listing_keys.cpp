// The Document Listing's keys: the focus-change and tab keys of its grid (Tab walks the editable
// cells without opening the editor; the focus-change keys leave the grid for the next or previous
// field; every other key is the grid's, so its help, column menu and row selection keys stay) and
// the key check of its in-place cell editor, which refuses a character once the text fills the
// column.
#include <cstring>

#include "dkl/shell/dkl.h"
#include "dkl/listings/listing.h"
#include "platform/os/utf8.h"
#include "wkres/widgets/clbox.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace listing {

namespace {

// Ends any editing, then asks the window to move the focus on (107) while the main window knows
// that an automatic tab is in progress; the request carries the record the desktop's windows read
// while that flag is set: {key description, 0 next / 1 previous}.
void S_LeaveGrid(void* lbox, void* key, int backwards) {
    if (LBOX_IsEditorOpen(lbox)) LBOX_EndEditing(lbox);
    void* main = WMGR_GetMainWin();
    if (main) CWIN_SetAutoTabInProgressFlag(main, 1);
    intptr_t record[2] = {reinterpret_cast<intptr_t>(key), backwards};
    RES_NotifyData(VOBJ_GetWindow(lbox), KEV_AUTO_TAB, record);
    if (main) CWIN_SetAutoTabInProgressFlag(main, 0);
}

}  // namespace

int ListFocusKeyProc(void* lbox) {
    if (!lbox || !VOBJ_HasFocus(lbox)) return CLBOX_DefNfy(lbox, KEV_KEY);
    if (!LBOX_IsEditorOpen(lbox) && SelectRowsByKey(lbox)) return 1;
    void* next = CLBOX_GetFocusChangeNextKey();
    void* prev = CLBOX_GetFocusChangePrevKey();
    // The key is consumed: the window has moved the focus, and must not move it again for the Tab.
    if (next && KEY_Match(next)) {
        S_LeaveGrid(lbox, next, 0);
        VOBJ_ConsumeKey(lbox);
        return 1;
    }
    if (prev && KEY_Match(prev)) {
        S_LeaveGrid(lbox, prev, 1);
        VOBJ_ConsumeKey(lbox);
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
    // The column holds so many characters, whatever bytes each takes.
    if (text && static_cast<int>(os::Utf8Count(text)) >= length && start == end && EVT_GetKey() == KEY_CODE_CHAR) {
        EVT_Beep();
        VOBJ_ConsumeKey(editor);
        return 1;
    }
    return LBOX_EditorDefNfy(editor, KEV_CHAR);
}

}  // namespace listing
