// The service host: dispatcher, control handler, status reports, event log, events and
// cooperatively suspended threads (see svcctl.h).
#include "platform/svcctl/svcctl.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Implements a small set of Win32 service calls over eventfd, signalfd and standard threads. The
// dispatcher runs the service main on a second thread while its own thread turns signals and
// queued controls into calls of the registered handler. The host state shared by these calls sits
// behind one mutex, and each event or thread handle points to an object with its own mutex and
// condition variable. A handler must be registered before controls arrive, since a control that
// finds none is dropped.
enum class Kind { Event, Thread, Source, Status };

// One struct serves every handle kind, so a HANDLE can be cast first and its kind checked
// afterwards. The mutex guards signalled and suspendCount.
struct Object {
    explicit Object(Kind k) : kind(k) {}
    Kind kind;
    std::mutex mutex;
    // Shared by waiters for signalled and by a thread paused on suspendCount, so each waiter
    // rechecks its own condition after a wake.
    std::condition_variable changed;
    bool signalled = false;      // event set, thread ended
    bool manualReset = true;
    int suspendCount = 0;        // threads
    std::thread thread;
    std::string name;            // event source
};

struct Host {
    std::mutex mutex;
    std::vector<std::string> reports;
    std::vector<std::string> events;
    std::deque<uint32_t> controls;
    // Read once as the dispatcher starts; a later change affects only the next run.
    bool signals = true;
    bool failNextStatus = false;
    LPHANDLER_FUNCTION handler = nullptr;
    // An eventfd while the dispatcher runs, otherwise -1.
    int wakeFd = -1;
};

Host& S_Host() {
    static Host host;
    return host;
}

// Stays null on threads not made by CreateThread, which is how SvcPausePoint knows to return at
// once.
thread_local Object* t_self = nullptr;
// Kept per thread and written only on failure, so a successful call leaves the earlier code in
// place.
thread_local uint32_t t_lastError = 0;

// Opens and closes the file for each line, so a reader polling it sees every report as soon as it
// is written. An unset or empty variable, or a file that cannot be opened, drops the line
// silently.
void S_AppendLine(const char* envVar, const std::string& line) {
    const char* path = std::getenv(envVar);
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// Reads kind through the pointer, so a handle must be null or point to a live Object. A wrong kind
// gives null, which callers treat as a bad handle.
Object* S_Obj(HANDLE h, Kind kind) {
    auto* o = static_cast<Object*>(h);
    return o && o->kind == kind ? o : nullptr;
}

void S_Wake() {
    int fd = S_Host().wakeFd;
    if (fd >= 0) {
        uint64_t one = 1;
        ssize_t n = write(fd, &one, sizeof one);
        (void)n;
    }
}

uint32_t S_SignalControl(int sig) {
    switch (sig) {
    case SIGTERM: case SIGINT: return SERVICE_CONTROL_STOP;
    case SIGUSR1: return SERVICE_CONTROL_PAUSE;
    case SIGUSR2: return SERVICE_CONTROL_CONTINUE;
    case SIGHUP: return SERVICE_CONTROL_INTERROGATE;
    // Of the signals the dispatcher blocks, only SIGPWR gets here.
    default: return SERVICE_CONTROL_SHUTDOWN;
    }
}

void S_Deliver(uint32_t control) {
    LPHANDLER_FUNCTION handler;
    {
        // The handler is copied under the lock and called after its release, because a handler
        // that calls SetServiceStatus takes the same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> lock(S_Host().mutex);
        handler = S_Host().handler;
    }
    if (handler) handler(control);
}

}  // namespace

HANDLE RegisterEventSourceA(const char*, const char* source) {
    auto* o = new Object(Kind::Source);
    o->name = source ? source : "";
    if (!std::getenv("HL_SVCCTL_EVENTLOG")) openlog(o->name.c_str(), LOG_PID, LOG_DAEMON);
    return o;
}

int DeregisterEventSource(HANDLE source) {
    Object* o = S_Obj(source, Kind::Source);
    if (!o) return 0;
    delete o;
    return 1;
}

int ReportEventA(HANDLE source, uint16_t type, uint16_t category, uint32_t eventId, void*, uint16_t numStrings,
                 uint32_t, const char** strings, void*) {
    if (!S_Obj(source, Kind::Source)) {
        t_lastError = 6;
        return 0;
    }
    char head[64];
    std::snprintf(head, sizeof head, "%u %u 0x%08X", type, category, eventId);
    std::string line = head;
    // A null array adds nothing, while a null entry still adds its separating space. Type 1,
    // category 1, id 0xC0000101 and the string "CreateEvent" give "1 1 0xC0000101 CreateEvent".
    for (uint16_t i = 0; strings && i < numStrings; ++i) line += std::string(" ") + (strings[i] ? strings[i] : "");
    {
        std::lock_guard<std::mutex> lock(S_Host().mutex);
        S_Host().events.push_back(line);
    }
    if (std::getenv("HL_SVCCTL_EVENTLOG"))
        S_AppendLine("HL_SVCCTL_EVENTLOG", line);
    else
        syslog(type == EVENTLOG_ERROR_TYPE ? LOG_ERR : LOG_INFO, "%s", line.c_str());
    return 1;
}

int StartServiceCtrlDispatcherA(const SERVICE_TABLE_ENTRYA* table) {
    if (!table || !table->lpServiceProc) {
        t_lastError = 87;
        return 0;
    }
    Host& host = S_Host();
    int sigFd = -1;
    sigset_t set;
    sigemptyset(&set);
    bool signals;
    {
        std::lock_guard<std::mutex> lock(host.mutex);
        signals = host.signals;
        // Created before the service thread starts, so that thread's final S_Wake has a descriptor
        // to write to.
        host.wakeFd = eventfd(0, EFD_CLOEXEC);
    }
    if (signals) {
        for (int sig : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGHUP, SIGPWR}) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);   // before the service thread, which inherits it
        // A signalfd yields only signals that are blocked; unblocked ones would take their default
        // action instead.
        sigFd = signalfd(-1, &set, SFD_CLOEXEC);
    }
    bool done = false;
    std::mutex doneMutex;
    // The lambda captures locals by reference, so the join below must come before this function
    // returns.
    std::thread service([&] {
        char* argv[] = {const_cast<char*>(table->lpServiceName), nullptr};
        table->lpServiceProc(1, argv);
        std::lock_guard<std::mutex> lock(doneMutex);
        // Set before the wake. In the other order the loop could consume the wake, still see done
        // as false and sleep in poll with nothing left to rouse it.
        done = true;
        S_Wake();
    });
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(doneMutex);
            if (done) break;
        }
        pollfd fds[2] = {{host.wakeFd, POLLIN, 0}, {sigFd, POLLIN, 0}};
        // With no signalfd only the first entry is polled. After EINTR both revents are still 0,
        // so the reads below are skipped.
        if (poll(fds, sigFd >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            // Reading resets the eventfd counter to 0; otherwise poll would return at once on
            // every pass.
            ssize_t n = read(host.wakeFd, &count, sizeof count);
            (void)n;
        }
        if (sigFd >= 0 && (fds[1].revents & POLLIN)) {
            signalfd_siginfo info;
            if (read(sigFd, &info, sizeof info) == sizeof info) S_Deliver(S_SignalControl(static_cast<int>(info.ssi_signo)));
        }
        // Several wakes can merge into one eventfd count, so the queue is emptied rather than
        // taking one control per wake. The lock is dropped before each delivery, which lets the
        // handler report its status.
        for (;;) {
            uint32_t control;
            {
                std::lock_guard<std::mutex> lock(host.mutex);
                if (host.controls.empty()) break;
                control = host.controls.front();
                host.controls.pop_front();
            }
            S_Deliver(control);
        }
    }
    service.join();
    if (sigFd >= 0) close(sigFd);
    // The service thread has been joined by now, so its last S_Wake is over before the descriptor
    // is closed.
    std::lock_guard<std::mutex> lock(host.mutex);
    close(host.wakeFd);
    host.wakeFd = -1;
    host.handler = nullptr;
    return 1;
}

// Every successful call returns the same static handle, and the latest handler replaces the
// earlier one.
SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerA(const char*, LPHANDLER_FUNCTION handler) {
    if (!handler) {
        t_lastError = 87;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(S_Host().mutex);
    S_Host().handler = handler;
    static Object statusHandle(Kind::Status);
    return &statusHandle;
}

int SetServiceStatus(SERVICE_STATUS_HANDLE handle, SERVICE_STATUS* status) {
    if (!S_Obj(handle, Kind::Status) || !status) {
        t_lastError = 6;
        return 0;
    }
    char line[160];
    std::snprintf(line, sizeof line, "%u %u %u %u %u %u", status->dwCurrentState, status->dwWin32ExitCode,
                  status->dwServiceSpecificExitCode, status->dwCheckPoint, status->dwWaitHint,
                  status->dwControlsAccepted);
    {
        std::lock_guard<std::mutex> lock(S_Host().mutex);
        // The flag is used up by the first call with valid arguments. That call records nothing,
        // neither in memory nor in the file.
        if (S_Host().failNextStatus) {
            S_Host().failNextStatus = false;
            t_lastError = 6;
            return 0;
        }
        S_Host().reports.push_back(line);
    }
    S_AppendLine("HL_SVCCTL_STATUS", line);
    return 1;
}

HANDLE CreateEventA(void*, int manualReset, int initialState, const char*) {
    auto* o = new Object(Kind::Event);
    o->manualReset = manualReset != 0;
    o->signalled = initialState != 0;
    return o;
}

int SetEvent(HANDLE event) {
    Object* o = S_Obj(event, Kind::Event);
    if (!o) {
        t_lastError = 6;
        return 0;
    }
    std::lock_guard<std::mutex> lock(o->mutex);
    o->signalled = true;
    o->changed.notify_all();
    return 1;
}

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, void* argument, uint32_t, uint32_t* threadId) {
    if (!start) {
        t_lastError = 87;
        return nullptr;
    }
    auto* o = new Object(Kind::Thread);
    o->thread = std::thread([o, start, argument] {
        // Set before the start routine runs, so SvcPausePoint works from its first line.
        t_self = o;
        start(argument);
        std::lock_guard<std::mutex> lock(o->mutex);
        // Reached only once the start routine has returned. Nothing clears it for a thread, so
        // later waits succeed at once.
        o->signalled = true;
        o->changed.notify_all();
    });
    if (threadId) *threadId = 1;
    return o;
}

uint32_t WaitForSingleObject(HANDLE handle, uint32_t ms) {
    auto* o = static_cast<Object*>(handle);
    if (!o || (o->kind != Kind::Event && o->kind != Kind::Thread)) {
        t_lastError = 6;
        return WAIT_FAILED;
    }
    std::unique_lock<std::mutex> lock(o->mutex);
    auto ready = [o] { return o->signalled; };
    // Both waits test the condition before sleeping, so 0 ms is a plain test and an event set
    // earlier is not missed.
    if (ms == INFINITE)
        o->changed.wait(lock, ready);
    else if (!o->changed.wait_for(lock, std::chrono::milliseconds(ms), ready))
        return WAIT_TIMEOUT;
    // An auto-reset event is consumed under the lock, so one SetEvent lets a single waiter
    // through.
    if (o->kind == Kind::Event && !o->manualReset) o->signalled = false;
    return WAIT_OBJECT_0;
}

// Only raises the count and returns its old value, without waiting for the thread to stop. Two
// calls return 0 and 1, and two resumes then return 2 and 1, the second releasing the thread.
uint32_t SuspendThread(HANDLE thread) {
    Object* o = S_Obj(thread, Kind::Thread);
    if (!o) return 0xFFFFFFFFu;
    std::lock_guard<std::mutex> lock(o->mutex);
    return static_cast<uint32_t>(o->suspendCount++);
}

uint32_t ResumeThread(HANDLE thread) {
    Object* o = S_Obj(thread, Kind::Thread);
    if (!o) return 0xFFFFFFFFu;
    std::lock_guard<std::mutex> lock(o->mutex);
    int previous = o->suspendCount;
    // A count of 0 stays 0, so an extra resume cannot cancel a later suspend.
    if (o->suspendCount > 0 && --o->suspendCount == 0) o->changed.notify_all();
    return static_cast<uint32_t>(previous);
}

void SvcPausePoint() {
    Object* o = t_self;
    if (!o) return;
    std::unique_lock<std::mutex> lock(o->mutex);
    o->changed.wait(lock, [o] { return o->suspendCount == 0; });
}

// Closing a thread from another thread blocks until it ends, so one still suspended must be
// resumed first. Source and status handles are refused; the status object is static and must not
// be deleted.
int CloseHandle(HANDLE handle) {
    auto* o = static_cast<Object*>(handle);
    if (!o || o->kind == Kind::Source || o->kind == Kind::Status) return 0;
    if (o->kind == Kind::Thread) {
        if (o->thread.joinable()) {
            if (o->thread.get_id() == std::this_thread::get_id())
                o->thread.detach();
            else
                o->thread.join();
        }
    }
    delete o;
    return 1;
}

uint32_t GetLastError() { return t_lastError; }

void ExitProcess(uint32_t code) {
    // Flushed explicitly because _Exit runs no atexit handlers or static destructors.
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(code));
}

void Beep(uint32_t, uint32_t) {}

void svcctl::UseSignals(bool signals) {
    std::lock_guard<std::mutex> lock(S_Host().mutex);
    S_Host().signals = signals;
}

void svcctl::SendControl(uint32_t control) {
    {
        std::lock_guard<std::mutex> lock(S_Host().mutex);
        S_Host().controls.push_back(control);
    }
    // Called after the lock is released, with the control already queued, so the woken dispatcher
    // finds it.
    S_Wake();
}

std::vector<std::string> svcctl::StatusReports() {
    std::lock_guard<std::mutex> lock(S_Host().mutex);
    return S_Host().reports;
}

std::vector<std::string> svcctl::Events() {
    std::lock_guard<std::mutex> lock(S_Host().mutex);
    return S_Host().events;
}

// Clears the records, queued controls and pending failure, but keeps the handler and the signals
// setting.
void svcctl::Reset() {
    std::lock_guard<std::mutex> lock(S_Host().mutex);
    S_Host().reports.clear();
    S_Host().events.clear();
    S_Host().controls.clear();
    S_Host().failNextStatus = false;
}

void svcctl::FailNextStatus() {
    std::lock_guard<std::mutex> lock(S_Host().mutex);
    S_Host().failNextStatus = true;
}
