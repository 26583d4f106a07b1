// Opening free-form windows from the desktop: a GoTo item's free-form table by name, and a table
// view's data handed to a free-form window of its table (a new one, or the last one open).
#include <cstdlib>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/goto.h"
#include "utilbox/elog.h"
#include "wkres/appwin/fwin.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::TryInDkl;

// The window initialised, refreshed, its opening action run under the wait cursor, then shown.
void S_InitAndShowView(void* mainWin, void* window) {
    WIN_Init(window);
    RES_NotifyData(window, 10001, nullptr);
    WMGR_SetWaitState(mainWin, 1);
    FWIN_Execute(window, FWIN_ACTION_OPENED);
    WMGR_SetWaitState(mainWin, 0);
    WIN_Show(window);
}

// The last open free-form window whose view has the table name (letter case counts).
void* S_LastFFWinOf(const char* table) {
    void* panel = WMGR_GetMainPanel();   // the desktop's windows are children of its main panel
    for (int i = panel ? RES_GetChildCount(panel) - 1 : -1; i >= 0; --i) {
        void* w = RES_GetChild(panel, i);
        FFTIVIEW view = FWIN_IsFWin(w) ? FWIN_GetFFView(w) : nullptr;
        if (view && std::strcmp(FftiGetTableName(view), table) == 0) return w;
    }
    return nullptr;
}

}  // namespace

int ACTN_OpenFFViewWin(void* mainWin, const GotoItem* item, const char* appName) {
    if (!item || !appName) return 0;
    void* window = nullptr;
    bool ok = TryInDkl([&] {
        window = FWIN_Open(item->code, mainWin, appName, nullptr, 0);
        if (window) S_InitAndShowView(mainWin, window);
    });
    if (!ok) {
        WMGR_SetWaitState(mainWin, 0);
        if (window) WIN_Close(window);
        return 0;
    }
    return window ? 1 : 0;
}

void* ACTN_OpenFFViewFromBuffer(void* mainWin, const char* table, const char* appName, GTIVIEW view, int newWindow) {
    if (!table) return nullptr;
    void* window = newWindow ? nullptr : S_LastFFWinOf(table);
    bool reused = window != nullptr;
    if (!window) window = FWIN_TranslateTableData(table, mainWin, appName, 0);
    if (!window) return nullptr;
    bool ok = TryInDkl([&] {
        char* data = GtiExtractTableData(view, nullptr);
        if (!data) ERR_Fatal("The table's data could not be read for its free-form window.");
        int rc = FftiPopulateFFormData(FWIN_GetFFView(window), data, nullptr);
        std::free(data);
        if (rc != 0) ERR_Fatal("The table's data could not be put into its free-form window.");
        if (reused) {
            RES_NotifyData(window, 10001, nullptr);
            WMGR_SetWaitState(mainWin, 1);
            FWIN_Execute(window, FWIN_ACTION_OPENED);
            WMGR_SetWaitState(mainWin, 0);
            WIN_Show(window);
        } else {
            S_InitAndShowView(mainWin, window);
        }
    });
    if (!ok) {
        WMGR_SetWaitState(mainWin, 0);
        if (!reused) WIN_Close(window);
        ERR_FailSilent();   // the error was reported; it passes on to the caller
    }
    return window;
}
