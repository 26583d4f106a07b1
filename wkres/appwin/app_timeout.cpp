// Idle logical applications: the status bar's clock tick disconnects applications idle longer than
// their time-out, or, when the first application's time-out flag is "N", keeps its session alive
// with a dummy transaction shortly before the host would drop it. Idle times are read on the
// transaction interface's clock, the one its communication times are stamped with.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "dkl/shell/dkl.h"
#include "platform/routeview/routeview.h"
#include "utilbox/elog.h"
#include "wkres/appwin/connect.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"

namespace {

constexpr long kKeepAliveMargin = 40;   // seconds before the time-out that the dummy is sent

LogicalAppRec* S_FirstDesktopApp(DesktopRec* d) {
    HlLstElt* first = d && d->applications ? HlLstGetFirstElt(d->applications) : nullptr;
    return first ? static_cast<LogicalAppRec*>(HlLstGetElementData(first)) : nullptr;
}

bool S_FlagIsN(const LogicalAppRec* app) { return std::strcmp(app->appTimeoutFlag, "N") == 0; }

long S_IdleSeconds(const LogicalAppRec* app, long now) { return now - RlxGetLastCommTime(app->quorSession); }

void S_TimeOut(DesktopRec* d, void* mainWin, LogicalAppRec* app) {
    const char* name = app->logicalName ? app->logicalName : "";
    if (!CWIN_AppCloseOpenWindows(mainWin, name, 1)) return;   // a window refused: stays connected
    char text[320];
    std::snprintf(text, sizeof text, "Application %s Timeout, Disconnecting", name);
    STBAR_SetMessage1(text);
    if (d->programType == CWIN_TYPE_MAIN) WORKLIST_NAV_TerminateCommonData();
    S_AppDisconnect(d->rlx, app);
    std::snprintf(text, sizeof text, "Application %s Timeout, Disconnected", name);
    STBAR_SetMessage1(text);
}

}  // namespace

void CWIN_CheckLogicalAppTimeout(void* clockField) {
    long now = RlxGetClock();
    void* mainWin = clockField ? WIN_GetRoot(clockField) : nullptr;
    if (!wkres::AsCWin(mainWin)) mainWin = WMGR_GetMainWin();
    DesktopRec* d = wkres::DesktopOf(mainWin);
    LogicalAppRec* first = S_FirstDesktopApp(d);
    if (!first || S_FlagIsN(first)) return;
    for (HlLstElt* e = HlLstGetFirstElt(d->applications); e; e = e->next) {
        auto* app = static_cast<LogicalAppRec*>(HlLstGetElementData(e));
        if (!app || !app->quorSession || app->appTimeoutSeconds == 0) continue;
        if (S_IdleSeconds(app, now) > app->appTimeoutSeconds) S_TimeOut(d, mainWin, app);
    }
}

void CWIN_SendDummyTran(void* mainWin) {
    DesktopRec* d = wkres::DesktopOf(mainWin);
    LogicalAppRec* app = S_FirstDesktopApp(d);
    if (!app || !app->quorSession || app->appTimeoutSeconds <= 0 || !S_FlagIsN(app)) return;
    long now = RlxGetClock();
    if (S_IdleSeconds(app, now) < app->appTimeoutSeconds - kKeepAliveMargin) return;
    RlxSendDummyTran(d->rlx, &app->quorSession, nullptr);
    RlxSetLastCommTime(app->quorSession, now);
}
