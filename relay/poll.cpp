// The start/stop state machine of each logical application and the notification poll that its
// one-shot timer fires: connect, open the desktop's one mail session (the outermost poll), fetch
// the notifications, close the session and disconnect unless the connection is kept, trim the log.
#include <chrono>
#include <cstdint>
#include <thread>

#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "platform/routeview/routeview.h"
#include "platform/svcctl/svcctl.h"
#include "relay/outside.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "utilbox/hllst.h"
#include "utilbox/mslog.h"
#include "wkres/appwin/connect.h"
#include "wkres/wkres.h"

namespace {

// Drives each application's polling from one-shot timers: a start arms a timer at once, and its
// procedure polls and arms the next one while the application still runs. A stop either completes
// directly or waits in state 2 and tries again. Polls can nest when a callee runs the event loop,
// so the depth kept here decides which poll opens the shared mail session and, when the server is
// not continuous, closes it. For the same reason the settings record is looked up again after a
// fetch, and calls out of the server go through the replaceable g_outside table.
int g_pollDepth = 0;

// Heap-allocated argument of the stop retry timer, which frees it when it fires. It carries an
// index, not a pointer to the application, so the record is looked up afresh two seconds later.
struct StopRetry {
    int index;
    int mode;
};

// The poll's pause: real time on the wall clock, passing the service's pause point; on the
// virtual clock time stands still during it.
void S_DefaultSleep(long ms) {
    if (!relay::UsesWallClock()) return;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Sleeping in slices of at most 100 ms lets a 5000 ms pause reach the pause point about fifty
    // times instead of once.
    while (std::chrono::steady_clock::now() < end) {
        SvcPausePoint();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            end - std::chrono::steady_clock::now(), std::chrono::milliseconds(100)));
    }
}

// The initialisers are positional and must follow the field order of RelayOutside. isConnected and
// disconnect share one signature, so swapping them would still compile.
RelayOutside S_Defaults() {
    return {CWIN_ProvideLogicalAppNameList, CWIN_AppIsConnected,        CWIN_AppConnectWithNoMsgs,  CWIN_AppDisconnectWithNoMsgs,
            PSTTI_InitializeMailSession, PSTTI_GetNotifications,    PSTTI_TerminateMailSession,
            ROUTEVIEW_SetEmailProtocolInfo, S_DefaultSleep};
}

RelayOutside g_outside = S_Defaults();

// Gives null for a missing record or an index out of range, so the -1 of RELAY_AppIndex can be
// passed in unchecked.
RelayAppSettings* S_App(RelayServerSettings* s, int index) {
    if (!s || index < 0 || static_cast<size_t>(index) >= s->applications.size()) return nullptr;
    return s->applications[index].get();
}

std::string S_Stamp(const char* prefix) {
    char when[64];
    MSGetDateTime(when);
    return std::string(prefix) + when;
}

void S_NotifyLogChanged(void* window) {
    if (window) RES_Notify(window, RELAY_LOG_CHANGED);
}

void S_CloseMailSession(void* window, RelayServerSettings* s) {
    g_outside.terminateMailSession(window);
    g_outside.setEmailProtocolInfo(window, 0);
    s->mailSession = 0;
}

void S_PollTimer(void* argument);

// Stopping a pending timer first keeps an application to one poll timer, so a repeated start
// cannot double its polls. The index travels inside the pointer argument; nothing is allocated.
void S_ArmPoll(RelayAppSettings* a, int index, long ms) {
    if (a->pollTimer) EVT_StopTimerId(a->pollTimer);
    a->pollTimer = EVT_StartTimer(S_PollTimer, reinterpret_cast<void*>(static_cast<intptr_t>(index)), ms);
}

void S_PollTimer(void* argument) {
    SvcPausePoint();
    int index = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    void* window = relay::MainWindow();
    RelayServerSettings* s = RELAY_GetSettings(window);
    // The one-shot timer has fired, so its id is cleared before the poll; a stop made during the
    // poll then does not try to cancel a spent timer.
    if (RelayAppSettings* a = S_App(s, index)) a->pollTimer = 0;
    RELAY_PollApplication(window, index);
    s = RELAY_GetSettings(window);
    // The next poll is armed only if no stop arrived meanwhile. The interval counts from the end
    // of this poll: a checkTime of 60 gives 60000 ms after it returned.
    if (RelayAppSettings* a = S_App(s, index); a && a->state == 0) S_ArmPoll(a, index, a->checkTime * 1000L);
}

void S_StopRetryTimer(void* argument) {
    SvcPausePoint();
    std::unique_ptr<StopRetry> retry(static_cast<StopRetry*>(argument));
    void* window = relay::MainWindow();
    if (const char* name = RELAY_AppNameAt(window, retry->index)) {
        // The name is copied because RELAY_AppNameAt returns a pointer into the record. If work is
        // still under way, RELAY_SetAppMode ends in S_Stop again, which queues another retry.
        std::string app = name;
        RELAY_SetAppMode(window, app.c_str(), retry->mode);
    }
}

void S_Start(void* window, RelayServerSettings* s, RelayAppSettings* a, int index) {
    a->state = 0;
    S_ArmPoll(a, index, 0);
    // An application restarted while waiting in state 2 is still counted, so the guard keeps it
    // from being added twice.
    if (!a->counted) s->runningCount += 1;
    a->counted = true;
    a->status = S_Stamp("Started: ");
    MSLogMessage(MS_INFO, a->name.c_str(), "Message Server started for specified application");
    S_NotifyLogChanged(window);
}

// Without continuous mode a connection lasts only for a poll, so being connected means work is
// going on. In continuous mode connections stay open, and the server-wide busy flag decides
// instead, so another application's poll also delays a stop.
bool S_WorkUnderWay(void* window, RelayServerSettings* s, RelayAppSettings* a) {
    if (s->continuous == 0) return g_outside.isConnected(window, a->name.c_str()) != 0;
    return s->busy == 1;
}

void S_Stop(void* window, RelayServerSettings* s, RelayAppSettings* a, int index, int mode) {
    // Cancelled before the test for work, so that no new poll starts while the stop is waiting.
    if (a->pollTimer) EVT_StopTimerId(a->pollTimer);
    a->pollTimer = 0;
    if (S_WorkUnderWay(window, s, a)) {
        a->state = 2;
        MSLogMessage(MS_WARN, a->name.c_str(), "Wait for current processing to complete");
        S_NotifyLogChanged(window);
        // Mode 2 is retried as 1: the state is now 2, and RELAY_SetAppMode returns early when mode
        // and state are equal. Mode 3 is kept so that the final retry can still close the main
        // window.
        EVT_StartTimer(S_StopRetryTimer, new StopRetry{index, mode == 3 ? 3 : 1}, 2000);
        return;
    }
    // Only an application counted by its start leaves the count (a stopped one may have waited
    // in state 2 for another application's poll).
    bool wasRunning = a->counted;
    a->counted = false;
    a->state = 1;
    a->status = S_Stamp("Stopped: ");
    if (s->continuous == 1) {
        S_CloseMailSession(window, s);
        if (g_outside.isConnected(window, a->name.c_str()) == 1) g_outside.disconnect(window, a->name.c_str());
    }
    if (wasRunning) {
        a->status.clear();
        s->runningCount -= 1;
        MSLogMessage(MS_INFO, a->name.c_str(), "Message Server stopped for specified application");
        S_NotifyLogChanged(window);
    }
}

// Connects the application. Only the window program's first connect of it may ask a person for its
// sign-on; an unattended run, and every later connect, signs on with the credentials the profile
// already holds and shows nothing. The quiet connect writes no log line, so its answer is logged
// here.
int S_Connect(void* window, RelayAppSettings* a) {
    const char* app = a->name.c_str();
    bool quiet = relay::Unattended() || a->signedOn;
    int rc = g_outside.connect(window, app, quiet ? 1 : 0);
    if (quiet) {
        if (rc == 0)
            MSLogMessage(MS_INFO, app, "Connection with application server successful");
        else
            MSLogMessage(MS_ERROR, app, "Failed to connect to application server");
    }
    // Set only on success, so after a failed first connect the window build may ask for the
    // sign-on again.
    if (rc == 0) a->signedOn = true;
    return rc;
}

// The poll's own steps; a failure raises the frame's error after its log line.
void S_Poll(void* window, RelayServerSettings* s, RelayAppSettings* a, int index, bool* counted) {
    const char* app = a->name.c_str();
    if (s->dayTrimEnabled)
        RELAY_TrimLogByAge(s->dayTrimAfter);
    else
        RELAY_TrimLogBySize(s->logFileSize);
    if (g_outside.isConnected(window, app) == 0 && S_Connect(window, a) != 0) {
        MSLogMessage(MS_ERROR, app, "Attempting to disconnect without retrieving messages.");
        // Cleared before the stop, since in continuous mode S_WorkUnderWay would otherwise take
        // this failing poll for work and put the stop off. ERR_FailSilent then leaves for the
        // catch in RELAY_PollApplication.
        s->busy = 0;
        std::string name = app;
        RELAY_SetAppMode(window, name.c_str(), 1);
        ERR_FailSilent();
    }
    g_outside.sleep(5000);
    int before = g_pollDepth;
    // Worked case: the outer poll finds depth 0, opens the session and raises the depth to 1; a
    // nested poll finds 1, uses the same session and raises it to 2. In continuous mode the
    // session outlives the poll, so the next outer poll finds it non-zero and reuses it.
    if (before <= 0) {
        if (s->mailSession == 0) s->mailSession = g_outside.initializeMailSession(window);
        if (s->mailSession == 0) {
            MSLogMessage(MS_ERROR, nullptr,
                         "Failed to initialize mail session. Attempting to disconnect without retrieving messages");
            s->busy = 0;
            ERR_FailSilent();
        }
        g_outside.setEmailProtocolInfo(window, s->mailSession);
    }
    // Raised together with *counted, which tells the catch in RELAY_PollApplication whether a
    // failure still has a level to take back.
    g_pollDepth += 1;
    *counted = true;
    if (a->configForWorker)
        g_outside.getNotifications(window, index, 22, a->worker.c_str(), a->numNotifications, 0);
    else
        g_outside.getNotifications(window, index, 21, nullptr, a->numNotifications, 0);
    // The record may have gone while a nested event loop ran: look it up again.
    s = RELAY_GetSettings(window);
    // The level before the decrement: a nested poll sees 2 and leaves the session open, the
    // outermost sees 1 and may close it.
    int last = g_pollDepth;
    g_pollDepth -= 1;
    *counted = false;
    if (!s) return;
    if (last <= 1 && s->continuous == 0) S_CloseMailSession(window, s);
    if (s->continuous == 0 && g_outside.disconnect(window, app) != 0) ERR_FailSilent();
}

}  // namespace

RelayOutside& RELAY_Outside() { return g_outside; }
void RELAY_ResetOutside() { g_outside = S_Defaults(); }

int RELAY_PollDepth() { return g_pollDepth; }

void RELAY_SetAppMode(void* window, const char* app, int mode) {
    RelayServerSettings* s = RELAY_GetSettings(window);
    int index = RELAY_AppIndex(window, app);
    RelayAppSettings* a = S_App(s, index);
    if (!a || s->closed) return;
    // Mode 3 passes even for a stopped application, because the check at the end must still run to
    // close the window when nothing is counted any more.
    if (a->state == mode && mode != 3) return;
    if (mode == 0)
        S_Start(window, s, a, index);
    else
        S_Stop(window, s, a, index, mode);
    RELAY_RefreshMainWin(window);
    // A stop put off in state 2 does not get through here; its retry comes back with mode 3 and
    // closes the window once the count reaches 0.
    if (a->state == 1 && s->runningCount == 0 && mode == 3 && window) relay::CloseMainWindow(window);
}

void RELAY_StartStopAll(void* window, int start) {
    HlLst* names = HlLstCreate();
    if (!names) return;
    g_outside.appNames(window, names);
    std::vector<std::string> list;
    for (HlLstElt* e = names->head; e; e = e->next) list.emplace_back(static_cast<const char*>(e->data));
    HlLstDestroy(names);
    // Stopping all uses the shutdown mode 3, not 1, so the main window closes after the last
    // application has stopped.
    for (const std::string& name : list) RELAY_SetAppMode(window, name.c_str(), start ? 0 : 3);
}

void RELAY_PollApplication(void* window, int index) {
    RelayServerSettings* s = RELAY_GetSettings(window);
    RelayAppSettings* a = S_App(s, index);
    if (!a) return;
    std::string app = a->name;
    s->busy = 1;
    WMGR_SetWaitState(nullptr, 1);
    bool counted = false;
    TryFrame frame("relayd");
    try {
        S_Poll(window, s, a, index, &counted);
        WMGR_SetWaitState(nullptr, 0);
        if ((s = RELAY_GetSettings(window))) s->busy = 0;
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is passed on up; only this frame's own error is handled
        // below.
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(nullptr, 0);
        s = RELAY_GetSettings(window);
        if (!s) return;
        s->busy = 0;
        // Still true only when the error came out of the fetch, after the depth was raised. The
        // outermost poll then closes the session even in continuous mode, so the next one opens a
        // new session.
        if (counted) {
            int last = g_pollDepth;
            g_pollDepth -= 1;
            if (last <= 1 && s->mailSession != 0) S_CloseMailSession(window, s);
        }
        if (s->continuous == 0 && g_outside.isConnected(window, app.c_str()) != 0)
            g_outside.disconnect(window, app.c_str());
    }
}

void RELAY_PollAllOnce(void* window) {
    HlLst* names = HlLstCreate();
    if (!names) return;
    g_outside.appNames(window, names);
    // Only the number of names is used: the indexes rely on the records standing in the desktop's
    // list order. Each application is polled whatever its state, and no timer is armed.
    int count = HlLstGetCount(names);
    HlLstDestroy(names);
    for (int i = 0; i < count; ++i) RELAY_PollApplication(window, i);
}
