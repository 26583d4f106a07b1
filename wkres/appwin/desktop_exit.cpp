// Desktop exit: the in-box timers stop, every application is disconnected and freed, the
// transaction interface ends, and the desktop record is released.
#include "dkl/shell/dkl.h"
#include "utilbox/elog.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"

namespace {

void S_StopInboxTimers(void* mainWin) {
    {
        if (void* button = STBAR_GetInboxTBut()) VOBJ_KillTimer(button);
    }
    if (void* inbox = ROUTEVIEW_GetInboxWindow(mainWin)) VOBJ_KillTimer(inbox);
}

void S_FreeApplications(DesktopRec* d) {
    while (HlLstElt* e = d->applications ? d->applications->head : nullptr) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        if (app->quorSession) S_AppDisconnect(d->rlx, app);
        if (app->quorSession) {
            // Without the disconnect of the connection layer the session still ends here.
            RlxCloseQUORSession(d->rlx, &app->quorSession, nullptr);
        }
        HlLstRemoveElt(d->applications, e);
        S_FreeAppRec(app);
    }
}

}  // namespace

void CWIN_DesktopExit(void* mainWin) {
    DesktopRec* d = wkres::DesktopOf(mainWin);
    if (!d) return;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "desktop_exit", "CWIN_DesktopExit", "wkres", "terminating the desktop");
    TryFrame frame("wkres");
    try {
        S_StopInboxTimers(mainWin);
        S_FreeApplications(d);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        ErrorLog(0, "CWIN_DesktopExit", "terminating the desktop: %s", ERR_GetMessage());
        ERR_Recover(&frame);
    }
    RlxTerminate(&d->rlx, nullptr);
    wkres::FreeDesktopRec(d, mainWin);
    static_cast<CWinRec*>(mainWin)->desktop = nullptr;
    CLBOX_TerminateModule();
}
