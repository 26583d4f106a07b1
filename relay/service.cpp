// The service build's control: the service entry registers the event source and runs the
// dispatcher; the service main reports the start, makes the stop event and the GUI thread (which
// runs the whole program), and waits for it; the control handler pauses, continues, stops.
#include <cstdint>

#include "platform/svcctl/svcctl.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "relay/service.h"

namespace {

// Runs the message server as a service with the program itself on a worker thread. The entry saves
// the arguments and hands control to the dispatcher, whose service main creates the stop event,
// starts the worker and waits for it to end. Control requests arrive in the handler, which
// suspends or resumes the worker, or signals the event that the program reads through
// relay::TestStopEvent. The worker's result is passed back in a global and becomes both the
// reported service error and the exit status.
constexpr const char* kServiceName = "HALCYON Message Server Service";
constexpr uint32_t kEventStarted = 0x40000100;
constexpr uint32_t kEventFailed = 0xC0000101;
constexpr uint32_t kEventStopped = 0x40000102;

HANDLE g_eventSource = nullptr;
SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stopEvent = nullptr;
HANDLE g_worker = nullptr;
volatile int g_workerStarted = 0;
volatile int g_workerSuspended = 0;
// The state last handed to SendStatusToSCM, repeated as the answer to a control that changes
// nothing.
volatile uint32_t g_lastState = 0;
volatile int g_workerResult = 0;   // the GUI thread's run: the service's exit status
int g_argc = 0;
char** g_argv = nullptr;

// An event-log entry; a failure to write it is ignored (the service goes on).
void S_Event(uint16_t type, uint32_t id, const char* step) {
    const char* strings[] = {step};
    ReportEventA(g_eventSource, type, 1, id, nullptr, step ? 1 : 0, 0, step ? strings : nullptr, nullptr);
}

void S_StopReport() {
    // Once cleared, later pause and continue requests only repeat the last state. The worker is
    // not ended here: it must notice the event and return by itself.
    g_workerStarted = 0;
    S_Event(EVENTLOG_INFORMATION_TYPE, kEventStopped, nullptr);
    if (g_stopEvent) SetEvent(g_stopEvent);
}

void S_Report(uint32_t state) { SendStatusToSCM(static_cast<int>(state), 0, 0, 0, 0); }

void S_End(uint32_t error, const char* step, int serviceError = 0) {
    if (error != 0 || serviceError != 0) S_Event(EVENTLOG_ERROR_TYPE, kEventFailed, step);
    // Also reached from early start-up failures, so each handle is tested first. Clearing the
    // event makes a later relay::TestStopEvent answer -1.
    if (g_stopEvent) {
        CloseHandle(g_stopEvent);
        g_stopEvent = nullptr;
    }
    if (g_status) SendStatusToSCM(SERVICE_STOPPED, static_cast<int>(error), serviceError, 0, 0);
    if (g_worker) {
        CloseHandle(g_worker);
        g_worker = nullptr;
    }
}

uint32_t S_GuiThread(void*) {
    // The thread's own return value stays 0; the outcome travels in g_workerResult, which the
    // service main reads after its wait.
    g_workerResult = RELAY_StartRoutine(RELAY_BUILD_SERVICE, g_argc, g_argv);
    return 0;
}

}  // namespace

int relay::TestStopEvent() {
    if (!g_stopEvent) return -1;
    // A zero timeout tests without blocking. The event is manual-reset, so once signalled it keeps
    // answering 1.
    uint32_t rc = WaitForSingleObject(g_stopEvent, 0);
    if (rc == WAIT_OBJECT_0) return 1;
    return rc == WAIT_TIMEOUT ? 0 : -1;
}

int SendStatusToSCM(int state, int win32ExitCode, int serviceExitCode, int checkPoint, int waitHint) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = static_cast<uint32_t>(state);
    // No control is accepted while the start is pending, so a stop or pause cannot arrive before
    // the event and the worker exist.
    status.dwControlsAccepted = state == SERVICE_START_PENDING
                                    ? 0
                                    : SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE | SERVICE_ACCEPT_SHUTDOWN;
    // A service error takes precedence: a result of RELAY_EXIT_REFUSED is reported as
    // ERROR_SERVICE_SPECIFIC_ERROR with 2 in the specific field.
    status.dwWin32ExitCode = serviceExitCode != 0 ? ERROR_SERVICE_SPECIFIC_ERROR : static_cast<uint32_t>(win32ExitCode);
    status.dwServiceSpecificExitCode = static_cast<uint32_t>(serviceExitCode);
    status.dwCheckPoint = static_cast<uint32_t>(checkPoint);
    status.dwWaitHint = static_cast<uint32_t>(waitHint);
    g_lastState = static_cast<uint32_t>(state);
    int done = SetServiceStatus(g_status, &status);
    // When the state cannot be reported, the service asks itself to stop; before the event exists
    // this only clears the flag and writes the entry.
    if (!done) S_StopReport();
    return done;
}

int InitService() {
    g_worker = CreateThread(nullptr, 0, S_GuiThread, nullptr, 0, nullptr);
    if (!g_worker) return 0;
    g_workerStarted = 1;
    return 1;
}

void RELAY_ServiceCtrlHandler(uint32_t control) {
    switch (control) {
    case SERVICE_CONTROL_STOP:
        // Announces up to 100 seconds for stopping, since the worker has to come round to testing
        // the event.
        SendStatusToSCM(SERVICE_STOP_PENDING, 0, 0, 1, 100000);
        // A paused GUI thread is released first, so that it sees the stop.
        if (g_workerSuspended) {
            g_workerSuspended = 0;
            ResumeThread(g_worker);
        }
        S_StopReport();
        break;
    case SERVICE_CONTROL_PAUSE:
        if (g_workerStarted && !g_workerSuspended) {
            SendStatusToSCM(SERVICE_PAUSE_PENDING, 0, 0, 1, 1000);
            // The flag keeps suspends and resumes paired: a second pause would raise the thread's
            // suspend count, and one continue would then not wake it.
            g_workerSuspended = 1;
            SuspendThread(g_worker);
            S_Report(SERVICE_PAUSED);
        } else {
            S_Report(g_lastState);
        }
        break;
    case SERVICE_CONTROL_CONTINUE:
        if (g_workerStarted && g_workerSuspended) {
            SendStatusToSCM(SERVICE_CONTINUE_PENDING, 0, 0, 1, 1000);
            g_workerSuspended = 0;
            ResumeThread(g_worker);
            S_Report(SERVICE_RUNNING);
        } else {
            S_Report(g_lastState);
        }
        break;
    case SERVICE_CONTROL_SHUTDOWN:
        break;
    default:
        S_Report(g_lastState);
        break;
    }
}

void RELAY_ServiceMain(uint32_t, char**) {
    g_status = RegisterServiceCtrlHandlerA(kServiceName, RELAY_ServiceCtrlHandler);
    if (!g_status) return S_End(GetLastError(), "RegisterServiceCtrlHandler");
    // The checkpoint rises 1, 2, 3 over the pending reports, which is how the service manager sees
    // progress; each hint is the time allowed until the next report.
    if (!SendStatusToSCM(SERVICE_START_PENDING, 0, 0, 1, 5000)) return S_End(GetLastError(), "SendStatusToSCM");
    // Made before InitService because the worker tests it; manual-reset and initially unsignalled.
    g_stopEvent = CreateEventA(nullptr, 1, 0, nullptr);
    if (!g_stopEvent) return S_End(GetLastError(), "CreateEvent");
    if (!SendStatusToSCM(SERVICE_START_PENDING, 0, 0, 2, 1000)) return S_End(GetLastError(), "SendStatusToSCM");
    if (!SendStatusToSCM(SERVICE_START_PENDING, 0, 0, 3, 5000)) return S_End(GetLastError(), "SendStatusToSCM");
    if (!InitService()) return S_End(GetLastError(), "InitService");
    if (!SendStatusToSCM(SERVICE_RUNNING, 0, 0, 0, 0)) return S_End(GetLastError(), "SendStatusToSCM");
    S_Event(EVENTLOG_INFORMATION_TYPE, kEventStarted, nullptr);
    WaitForSingleObject(g_worker, INFINITE);
    // A run that could not go on (no sign-on, a start-up failure) stops the service as failed.
    if (g_workerResult != 0) return S_End(0, "RELAY_Main", g_workerResult);
    S_End(0, "Success");
}

int RELAY_ServiceEntry(int argc, char** argv) {
    // Stored before the dispatcher starts, because the worker reads them when it calls
    // RELAY_StartRoutine.
    g_argc = argc;
    g_argv = argv;
    SERVICE_TABLE_ENTRYA table[] = {{kServiceName, RELAY_ServiceMain}, {nullptr, nullptr}};
    g_eventSource = RegisterEventSourceA(nullptr, "hlrelaysv");
    if (!g_eventSource) return -1;
    if (!StartServiceCtrlDispatcherA(table)) ExitProcess(GetLastError());
    DeregisterEventSource(g_eventSource);
    g_eventSource = nullptr;
    return g_workerResult;
}
