// The service control manager, event log, events and threads the message service calls, under
// their Win32 names. On Linux the service runs in the foreground (under systemd as Type=simple):
// the dispatcher takes its controls from signals (SIGTERM and SIGINT stop, SIGUSR1 pauses,
// SIGUSR2 continues, SIGHUP interrogates, SIGPWR is the system's shutdown) or, for tests, from
// svcctl::SendControl. Status reports are kept for tests and appended to the file HL_SVCCTL_STATUS
// when set; event-log entries go to syslog, or to the file HL_SVCCTL_EVENTLOG when set.
// A thread is suspended cooperatively: SuspendThread marks it, and the thread stops at its next
// SvcPausePoint until ResumeThread releases it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {

typedef void* HANDLE;
typedef void* SERVICE_STATUS_HANDLE;

enum : uint32_t {
    SERVICE_WIN32_OWN_PROCESS = 0x10,
    SERVICE_STOPPED = 1,
    SERVICE_START_PENDING = 2,
    SERVICE_STOP_PENDING = 3,
    SERVICE_RUNNING = 4,
    SERVICE_CONTINUE_PENDING = 5,
    SERVICE_PAUSE_PENDING = 6,
    SERVICE_PAUSED = 7,
    SERVICE_CONTROL_STOP = 1,
    SERVICE_CONTROL_PAUSE = 2,
    SERVICE_CONTROL_CONTINUE = 3,
    SERVICE_CONTROL_INTERROGATE = 4,
    SERVICE_CONTROL_SHUTDOWN = 5,
    SERVICE_ACCEPT_STOP = 1,
    SERVICE_ACCEPT_PAUSE_CONTINUE = 2,
    SERVICE_ACCEPT_SHUTDOWN = 4,
    ERROR_SERVICE_SPECIFIC_ERROR = 1066,
    EVENTLOG_ERROR_TYPE = 1,
    EVENTLOG_INFORMATION_TYPE = 4,
    WAIT_OBJECT_0 = 0,
    WAIT_TIMEOUT = 258,
    WAIT_FAILED = 0xFFFFFFFFu,
    INFINITE = 0xFFFFFFFFu,
};

struct SERVICE_STATUS {
    uint32_t dwServiceType;
    uint32_t dwCurrentState;
    uint32_t dwControlsAccepted;
    uint32_t dwWin32ExitCode;
    uint32_t dwServiceSpecificExitCode;
    uint32_t dwCheckPoint;
    uint32_t dwWaitHint;
};

typedef void (*LPSERVICE_MAIN_FUNCTIONA)(uint32_t argc, char** argv);
typedef void (*LPHANDLER_FUNCTION)(uint32_t control);
typedef uint32_t (*LPTHREAD_START_ROUTINE)(void* argument);

struct SERVICE_TABLE_ENTRYA {
    const char* lpServiceName;
    LPSERVICE_MAIN_FUNCTIONA lpServiceProc;
};

HANDLE RegisterEventSourceA(const char* server, const char* source);
int DeregisterEventSource(HANDLE source);
int ReportEventA(HANDLE source, uint16_t type, uint16_t category, uint32_t eventId, void* sid, uint16_t numStrings,
                 uint32_t dataSize, const char** strings, void* data);
// Runs the first entry's service main on a thread of its own and hands every control to the
// handler it registers, until that service main returns. 0 when it cannot start.
int StartServiceCtrlDispatcherA(const SERVICE_TABLE_ENTRYA* table);
SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerA(const char* serviceName, LPHANDLER_FUNCTION handler);
int SetServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status);
HANDLE CreateEventA(void* attributes, int manualReset, int initialState, const char* name);
int SetEvent(HANDLE event);
HANDLE CreateThread(void* attributes, size_t stackSize, LPTHREAD_START_ROUTINE start, void* argument, uint32_t flags,
                    uint32_t* threadId);
// Events: signalled or not; threads: ended or not. ms 0 tests, INFINITE waits.
uint32_t WaitForSingleObject(HANDLE handle, uint32_t ms);
// The thread's previous suspend count, or 0xFFFFFFFF for a bad handle.
uint32_t SuspendThread(HANDLE thread);
uint32_t ResumeThread(HANDLE thread);
int CloseHandle(HANDLE handle);
uint32_t GetLastError();
[[noreturn]] void ExitProcess(uint32_t code);
void Beep(uint32_t frequency, uint32_t duration);

// Where a thread made by CreateThread stops while it is suspended; elsewhere it returns at once.
void SvcPausePoint();

}  // extern "C"

namespace svcctl {

// Controls for the dispatcher from inside the process (tests); signals are then not taken.
void UseSignals(bool signals);
void SendControl(uint32_t control);
// Status reports and event-log entries so far ("<state> <win32> <service> <checkpoint> <hint>
// <accepted>"; "<type> <category> 0x<id> <strings...>"), and forgetting them.
std::vector<std::string> StatusReports();
std::vector<std::string> Events();
void Reset();
// The next SetServiceStatus fails (tests).
void FailNextStatus();

}  // namespace svcctl
