// The window manager's go-to-line command: a small modal dialog asks for a line number, and the
// document window's panel list that last had the focus moves to that line.
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "wkres/appwin/dwin.h"
#include "wkres/internal.h"

namespace {

using dkl_bits::CancelModalNfy;

int S_GotoOkNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* dialog = VOBJ_GetWindow(button);
    void* field = PANEL_FindObject(dialog, "LineNum");
    long number = 0;
    if (field && STR_ScanLong(TED_GetText(field), &number) && number != 0 && number > -32768 && number < 32768) {
        WIN_EndModal(dialog, number);
        return 1;
    }
    wkres::Alert(ALRTW_INFO, "Invalid Line Number");
    return 1;
}

int S_LineNumNfy(void* field, int event) {
    if (event == KEV_CHAR || (event >= 10006 && event <= 10008)) return CTED_DefNfy(field, event);
    return TED_DefNfy(field, event);
}

}  // namespace

int WMGR_GotoLineNumber(void* window) {
    if (!DWIN_IsDWin(window)) return 0;
    void* dialog = CWIN_WinLoad(WMGR_GetMainWin(), nullptr, "GotoLine", "Win1");
    if (!dialog) {
        STBAR_SetMessage1("Window could not be loaded");
        return 0;
    }
    if (void* ok = PANEL_FindObject(dialog, "OK")) RES_SetNfy(ok, S_GotoOkNfy);
    if (void* cancel = PANEL_FindObject(dialog, "Cancel")) RES_SetNfy(cancel, CancelModalNfy);
    if (void* field = PANEL_FindObject(dialog, "LineNum")) RES_SetNfy(field, S_LineNumNfy);
    WIN_SetModalStyle(dialog, 1);
    WIN_Init(dialog);
    int number = static_cast<int16_t>(WIN_RunModal(dialog));
    if (number != 0) {
        if (void* list = DWIN_GetFocusPnlst(window)) {
            if (!PNLST_GotoLineNumber(list, number)) wkres::Alert(ALRTW_INFO, "Line Out of Range");
        }
    }
    // The dialog became the desktop's focus field while it was active: the document window takes
    // it back before the dialog goes.
    void* focus = WMGR_GetFocusField();
    if (focus && (focus == dialog || VOBJ_GetWindow(focus) == dialog)) WMGR_SetFocusField(window);
    WIN_Close(dialog);
    return number;
}
