// A table window opened over a table view's saved data text: loaded from the table's window
// resource, the data put back into its view, the view's action run when asked, then shown.
// Weak, so that a fuller definition of the tool windows' open request takes its place.
#include "dkl/shell/dkl.h"
#include "dkl/shell/hlbm.h"
#include "dkl/datawin/nfy.h"
#include "utilbox/elog.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres_access.h"

namespace {
constexpr int kRunAction = 1004;
}

__attribute__((weak)) void* ACTN_OpenTableWithData(void* mainWin, const char* tableName, const char* appName,
                                                   const char* data, int runAction) {
    if (!mainWin || !tableName || !appName) return nullptr;
    void* window = nullptr;
    TryFrame frame("dkl");
    try {
        NFY_InstallTableDefNfyProcsDS(static_cast<DefNfyProcs*>(CWIN_AppGetDefNfyProcs(mainWin, appName)), 0);
        window = TWIN_OpenFromFile(tableName, mainWin, appName, "", 0);
        NFY_RestoreOIDefNfyProcs();
        if (!window) return nullptr;
        WIN_Init(window);
        GTIVIEW view = TWIN_GetTableView(window);
        if (view && data && *data) GtiPopulateTableData(view, data, nullptr);
        if (view && runAction) GtiSetActionRequest(view, kRunAction);
        RES_NotifyData(window, 10001, nullptr);
        WIN_Show(window);
        return window;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        NFY_RestoreOIDefNfyProcs();
        if (window) WIN_Close(window);
        return nullptr;
    }
}
