// The service host: controls reach the registered handler in order, status reports are kept,
// a suspended thread stops at its pause point until resumed, events and thread ends can be waited for.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <chrono>
#include <thread>

#include "platform/svcctl/svcctl.h"

namespace {

// Exercises the service host through a minimal service whose main registers a handler, reports
// running and waits for a stop event. The handler records each control, then sets that event on a
// stop or reports running again for the others. The same service is driven once by queued controls
// inside the process and once by real signals to a forked child. Separate tests cover suspension,
// events and the event log without a dispatcher.
std::vector<uint32_t> g_seen;
SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stop = nullptr;

void Report(uint32_t state) {
    // The 7 is stop, pause-continue and shutdown accepted together (1 + 2 + 4), so a running
    // report reads "4 0 0 0 0 7".
    SERVICE_STATUS st{SERVICE_WIN32_OWN_PROCESS, state, 7, 0, 0, 0, 0};
    SetServiceStatus(g_status, &st);
}

// Runs on the dispatcher's thread, not the service's. A stop makes no report here; ServiceMain
// writes the stopped one after it wakes.
void Handler(uint32_t control) {
    g_seen.push_back(control);
    if (control == SERVICE_CONTROL_STOP) SetEvent(g_stop);
    else Report(SERVICE_RUNNING);
}

void ServiceMain(uint32_t, char**) {
    g_status = RegisterServiceCtrlHandlerA("test", Handler);
    g_stop = CreateEventA(nullptr, 1, 0, nullptr);
    Report(SERVICE_RUNNING);
    WaitForSingleObject(g_stop, INFINITE);
    Report(SERVICE_STOPPED);
    CloseHandle(g_stop);
}

}  // namespace

TEST(SvcCtl, DispatcherDeliversControlsUntilTheServiceMainReturns) {
    svcctl::Reset();
    svcctl::UseSignals(false);
    SERVICE_TABLE_ENTRYA table[] = {{"test", ServiceMain}, {nullptr, nullptr}};
    std::thread sender([] {
        for (uint32_t c : {SERVICE_CONTROL_INTERROGATE, SERVICE_CONTROL_PAUSE, SERVICE_CONTROL_STOP}) {
            // The first pause gives ServiceMain time to register its handler and create the event.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            svcctl::SendControl(c);
        }
    });
    EXPECT_EQ(StartServiceCtrlDispatcherA(table), 1);
    sender.join();
    // The dispatcher has returned and joined the service thread, so g_seen is no longer being
    // written.
    EXPECT_EQ(g_seen, (std::vector<uint32_t>{4, 2, 1}));
    auto reports = svcctl::StatusReports();
    // One report at the start, one each for interrogate and pause, and one on stopping.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports.front(), "4 0 0 0 0 7");
    EXPECT_EQ(reports.back(), "1 0 0 0 0 7");
}

TEST(SvcCtl, SuspendedThreadWaitsAtItsPausePoint) {
    std::atomic<int> passes{0};
    std::atomic<bool> quit{false};
    std::pair<std::atomic<int>*, std::atomic<bool>*> state(&passes, &quit);
    HANDLE thread = CreateThread(nullptr, 0, [](void* arg) -> uint32_t {
        auto* state = static_cast<std::pair<std::atomic<int>*, std::atomic<bool>*>*>(arg);
        while (!*state->second) {
            SvcPausePoint();
            ++*state->first;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }, &state, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(SuspendThread(thread), 0u);
    EXPECT_EQ(SuspendThread(thread), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Sampled after 30 ms, by when the thread should have reached its pause point.
    int frozen = passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The extra 1 allows for a pass that had already left the pause point when the count was
    // sampled.
    EXPECT_LE(passes.load(), frozen + 1);
    EXPECT_EQ(ResumeThread(thread), 2u);
    // The first resume only lowers the count from 2 to 1; this one brings it to 0 and releases the
    // thread.
    EXPECT_EQ(ResumeThread(thread), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GT(passes.load(), frozen + 1);
    // Must follow the resumes, since a thread held at its pause point never gets to test quit.
    quit = true;
    // The thread uses passes, quit and state on this stack frame, so it must end before the test
    // returns.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<uint32_t>(WAIT_OBJECT_0));
    EXPECT_EQ(CloseHandle(thread), 1);
    EXPECT_EQ(SuspendThread(nullptr), 0xFFFFFFFFu);
}

TEST(SvcCtl, EventsAndEventLog) {
    HANDLE event = CreateEventA(nullptr, 1, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<uint32_t>(WAIT_TIMEOUT));
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<uint32_t>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<uint32_t>(WAIT_OBJECT_0));   // manual reset
    CloseHandle(event);
    // Set before the source is registered, so neither openlog nor syslog is called. The file
    // output is discarded, while Events() still keeps the entry in memory.
    setenv("HL_SVCCTL_EVENTLOG", "/dev/null", 1);
    svcctl::Reset();
    HANDLE source = RegisterEventSourceA(nullptr, "test");
    const char* strings[] = {"CreateEvent"};
    EXPECT_EQ(ReportEventA(source, EVENTLOG_ERROR_TYPE, 1, 0xC0000101, nullptr, 1, 0, strings, nullptr), 1);
    EXPECT_EQ(svcctl::Events(), (std::vector<std::string>{"1 1 0xC0000101 CreateEvent"}));
    DeregisterEventSource(source);
    EXPECT_EQ(ReportEventA(nullptr, 4, 1, 1, nullptr, 0, 0, nullptr, nullptr), 0);
}

// In a process of its own: signals are the controls, and the status reports reach the file.
TEST(SvcCtl, SignalsAreTheControlsOfAForegroundService) {
    char path[] = "/tmp/svcctl-statusXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // Rereads the whole file on each call, because the child appends to it from another process.
    auto lines = [&] {
        std::vector<std::string> out;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    auto waitLines = [&](size_t n) {
        // Polls up to 500 times at 10 ms, so it gives up after about five seconds.
        for (int i = 0; i < 500 && lines().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return lines().size() >= n;
    };
    pid_t child = fork();
    if (child == 0) {
        // Set in the child only, so the parent's environment is untouched.
        setenv("HL_SVCCTL_STATUS", path, 1);
        svcctl::UseSignals(true);
        SERVICE_TABLE_ENTRYA table[] = {{"test", ServiceMain}, {nullptr, nullptr}};
        // _exit ends the child here, without returning into the test runner or running the
        // parent's exit handlers a second time.
        _exit(StartServiceCtrlDispatcherA(table) == 1 ? 0 : 1);
    }
    // The first report shows that the signals are blocked and the handler is registered. A SIGHUP
    // sent earlier could kill the child by its default action.
    ASSERT_TRUE(waitLines(1));
    kill(child, SIGHUP);    // interrogate
    ASSERT_TRUE(waitLines(2));
    kill(child, SIGPWR);    // the system's shutdown: the handler gets 5
    kill(child, SIGUSR1);   // pause
    // Two different signals can be pending together without merging, and both lead to a running
    // report, so their order does not matter here.
    ASSERT_TRUE(waitLines(4));
    kill(child, SIGTERM);   // stop
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(lines().back(), "1 0 0 0 0 7");
    // Start, SIGHUP, SIGPWR and SIGUSR1 give four running reports, and SIGTERM adds the stopped
    // one.
    EXPECT_EQ(lines().size(), 5u);
    unlink(path);
}
