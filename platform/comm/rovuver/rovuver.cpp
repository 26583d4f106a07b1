// The socket monitor: a thread on epoll with the sockets handed to it and the timers of its
// window, a registry of windows by title, and the start and close of the monitor.
#include "platform/comm/rovuver/rovuver.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rovuver {

namespace {

using Clock = std::chrono::steady_clock;
using Dispatch = void (*)(uint32_t socket, uint32_t event);

// Per-socket state. SelectSocket stores a fresh one at each handover, so a socket handed over
// again can have its write event delivered again.
struct Watched {
    bool announced = false;  // the "can be written" event has been delivered
};

// period is in milliseconds and at least 1, because SetTimer turns 0 into 1. due is the next tick
// on the steady clock, so changes to the wall clock do not shift it.
struct Timer {
    uint32_t period = 0;
    Clock::time_point due;
};

// One running monitor; its address serves as the Window handle. The registry and the monitor's own
// thread each hold a shared_ptr, so the descriptors are closed when the last holder lets go, not
// while Run still polls them.
struct Monitor {
    std::string title;
    int epoll = -1;
    int wake = -1;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::mutex mutex;  // sockets and timers
    std::map<int, Watched> sockets;
    std::map<uintptr_t, Timer> timers;

    ~Monitor() {
        if (epoll >= 0) ::close(epoll);
        if (wake >= 0) ::close(wake);
    }
};

// The windows by handle, plus the counters for tests; mutex guards all of it. Code that joins a
// monitor thread must not hold this mutex, because a callback on that thread may need it for a
// call such as SetTimer.
struct Registry {
    std::mutex mutex;
    std::map<Window, std::shared_ptr<Monitor>> windows;
    uint32_t starts = 0;
    uint32_t startResult = 0;

    ~Registry() {
        // Monitors still running when the process ends are stopped and waited for.
        std::map<Window, std::shared_ptr<Monitor>> left;
        {
            // The map is emptied under the lock but walked without it, so a callback still running
            // can finish its window calls while join waits for its thread.
            std::lock_guard<std::mutex> lock(mutex);
            left.swap(windows);
        }
        for (auto& [window, monitor] : left) {
            monitor->stop = true;
            uint64_t one = 1;
            (void)!::write(monitor->wake, &one, sizeof one);
            if (monitor->thread.joinable()) {
                // A thread cannot join itself, so if the process ends from within a callback the
                // monitor thread is detached.
                if (monitor->thread.get_id() == std::this_thread::get_id()) monitor->thread.detach();
                else monitor->thread.join();
            }
        }
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Answers a shared_ptr rather than a bare pointer: the caller's monitor stays alive even if
// SendMessage removes it from the registry meanwhile.
std::shared_ptr<Monitor> Find(Window window) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.windows.find(window);
    return it == r.windows.end() ? nullptr : it->second;
}

// Runs on the monitor thread with no lock held, so the dispatcher may call SetTimer, SelectSocket
// or SendMessage. The lookup is made once, at the first event, so the dispatcher must be loaded by
// then; without one, events are dropped.
void Deliver(uint32_t socket, uint32_t event) {
    // The pipes library's dispatcher, looked up in the process by its name.
    static Dispatch dispatch = reinterpret_cast<Dispatch>(::dlsym(RTLD_DEFAULT, "ZMXSocketEvent"));
    if (dispatch) dispatch(socket, event);
}

// Bytes ready to be read. A failing ioctl counts as 0, which ends the read loop in Report, for
// example after a callback has closed the socket.
int Waiting(int fd) {
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

// Turns one epoll report into the monitor's events, in order: write, read, close.
void Report(Monitor& m, int fd, uint32_t bits) {
    bool announce = false;
    {
        // The decisions are made under the lock and the events delivered after it: the mutex is
        // not recursive, and a callback that calls SelectSocket would otherwise block on its own
        // thread.
        std::lock_guard<std::mutex> lock(m.mutex);
        auto it = m.sockets.find(fd);
        if (it == m.sockets.end()) return;
        // An error, or a hang-up before the connection was announced, is a failure and leads to
        // the close event alone. A hang-up after the announcement is an ordinary end, so data
        // still waiting is delivered before the close.
        bool failed = (bits & EPOLLERR) || ((bits & EPOLLHUP) && !it->second.announced);
        if (!failed && (bits & EPOLLOUT) && !it->second.announced) {
            it->second.announced = true;
            announce = true;
            // EPOLLOUT is dropped from the watch, so room in the send buffer causes no further
            // reports once the connection is announced.
            epoll_event e{};
            e.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
            e.data.fd = fd;
            ::epoll_ctl(m.epoll, EPOLL_CTL_MOD, fd, &e);
        }
        if (failed) bits = EPOLLHUP;
    }
    if (announce) Deliver(static_cast<uint32_t>(fd), EVENT_WRITE);
    if (bits & EPOLLIN) {
        // Data left unread after a read event is announced again, as long as the reader takes
        // some; a reader that takes nothing is not pestered.
        int before = Waiting(fd);
        // The watch is edge-triggered, so unread data alone would cause no new report. With 100
        // bytes waiting and a reader that takes 60, 40 are left and a second event follows; if
        // that one takes nothing, 40 is not below 40 and the loop ends.
        for (int round = 0; round < 1000 && before > 0; ++round) {
            Deliver(static_cast<uint32_t>(fd), EVENT_READ);
            int after = Waiting(fd);
            if (after <= 0 || after >= before) break;
            before = after;
        }
    }
    if (bits & (EPOLLRDHUP | EPOLLHUP)) {
        {
            std::lock_guard<std::mutex> lock(m.mutex);
            // A read callback may have taken the socket back through SelectSocket; then nothing is
            // erased and no close event follows. Erasing before the delivery also keeps a later
            // report from announcing the same close twice.
            if (m.sockets.erase(fd) == 0) return;
            ::epoll_ctl(m.epoll, EPOLL_CTL_DEL, fd, nullptr);
        }
        Deliver(static_cast<uint32_t>(fd), EVENT_CLOSE);
    }
}

// The thread's body: each pass works out how long to sleep, delivers socket events, then the ticks
// that are due. The shared_ptr parameter keeps the monitor alive after SendMessage has removed it
// from the registry.
void Run(std::shared_ptr<Monitor> m) {
    epoll_event events[16];
    while (!m->stop) {
        int wait = 1000;
        Clock::time_point now = Clock::now();
        {
            std::lock_guard<std::mutex> lock(m->mutex);
            for (auto& [id, timer] : m->timers) {
                // Sleeps until the nearest timer, at most 1000 ms. The rest is cut to whole
                // milliseconds, so 250.7 ms gives a wait of 250, and an overdue timer gives 0.
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timer.due - now).count();
                if (left < wait) wait = left < 0 ? 0 : static_cast<int>(left);
            }
        }
        int n = ::epoll_wait(m->epoll, events, 16, wait);
        // A failed or interrupted wait gives n = -1 and skips the loop. stop is checked before
        // each report because a callback may have closed the monitor.
        for (int i = 0; i < n && !m->stop; ++i) {
            if (events[i].data.fd == m->wake) {
                // Reading resets the eventfd's counter; left unread, it would make every later
                // epoll_wait return at once.
                uint64_t drained = 0;
                (void)!::read(m->wake, &drained, sizeof drained);
                continue;
            }
            Report(*m, events[i].data.fd, events[i].events);
        }
        // Ids are collected under the lock and delivered after it, so a tick's callback can change
        // the timers without upsetting the walk.
        std::vector<uintptr_t> ticks;
        now = Clock::now();
        {
            std::lock_guard<std::mutex> lock(m->mutex);
            for (auto& [id, timer] : m->timers) {
                if (timer.due > now) continue;
                ticks.push_back(id);
                // Counted from now, not from the old due time, so missed periods shrink to one
                // tick: with a period of 100, due at 100 and seen at 350, it ticks once and is
                // next due at 450.
                timer.due = now + std::chrono::milliseconds(timer.period);
            }
        }
        for (uintptr_t id : ticks)
            if (!m->stop) Deliver(static_cast<uint32_t>(id), EVENT_TIMER);
    }
}

// Answers 33, above WinExec's limit of 31 for success. On failure the Monitor's destructor closes
// whichever descriptor was opened.
uint32_t StartMonitor() {
    auto m = std::make_shared<Monitor>();
    m->title = kMonitorTitle;
    m->epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m->epoll < 0 || m->wake < 0) return 8;  // out of resources
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = m->wake;
    ::epoll_ctl(m->epoll, EPOLL_CTL_ADD, m->wake, &e);
    Registry& r = TheRegistry();
    // Held until the thread member is assigned, so SendMessage cannot find the monitor and try to
    // join it before its thread exists.
    std::lock_guard<std::mutex> lock(r.mutex);
    r.windows[m.get()] = m;
    ++r.starts;
    m->thread = std::thread(Run, m);
    return 33;
}

}  // namespace

// Passes over monitors that are already stopping. If several run under the same title, the first
// in the map's handle order is returned.
Window FindWindow(const char* title) {
    if (!title) return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& [window, monitor] : r.windows)
        if (!monitor->stop && monitor->title == title) return window;
    return nullptr;
}

// Cuts the line at the first space, then drops the directory: "C:\BIN\rovuver.exe /x" gives
// "rovuver.exe", which matches without regard to case. A null line gives an empty name and the
// answer 2.
uint32_t WinExec(const char* commandLine, uint32_t) {
    std::string line = commandLine ? commandLine : "";
    std::string program = line.substr(0, line.find(' '));
    size_t slash = program.find_last_of("\\/");
    if (slash != std::string::npos) program = program.substr(slash + 1);
    {
        // The lock ends with this block because StartMonitor takes the same mutex. A result set
        // for tests comes before the name check, so it answers for any program.
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.startResult) return r.startResult;
    }
    if (::strcasecmp(program.c_str(), kMonitorProgram) != 0) return 2;
    return StartMonitor();
}

// Setting an id that already exists replaces its period and starts it afresh.
uintptr_t SetTimer(Window window, uintptr_t id, uint32_t period) {
    std::shared_ptr<Monitor> m = Find(window);
    if (!m || id == 0) return 0;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        Timer& t = m->timers[id];
        t.period = period ? period : 1;
        t.due = Clock::now() + std::chrono::milliseconds(t.period);
    }
    // Wakes epoll_wait so that it recomputes its sleep; otherwise a 50 ms timer could wait out a
    // sleep of up to 1000 ms first.
    uint64_t one = 1;
    (void)!::write(m->wake, &one, sizeof one);
    return id;
}

// True when the timer existed. The thread needs no wake-up: at worst it wakes early and finds
// nothing due.
bool KillTimer(Window window, uintptr_t id) {
    std::shared_ptr<Monitor> m = Find(window);
    if (!m) return false;
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->timers.erase(id) > 0;
}

// The entry leaves the registry under the lock, so of two closes just one stops the thread and the
// other answers 0. When called from another thread, it returns after the monitor thread has ended.
intptr_t SendMessage(Window window, uint32_t message, uintptr_t, intptr_t) {
    if (message != kWmClose) return 0;
    std::shared_ptr<Monitor> m;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.windows.find(window);
        if (it == r.windows.end()) return 0;
        m = it->second;
        r.windows.erase(it);
    }
    // Set before the wake-up is written, so the woken thread finds it and leaves its loop.
    m->stop = true;
    uint64_t one = 1;
    (void)!::write(m->wake, &one, sizeof one);
    // A callback that closes the last socket runs on the monitor thread itself: it cannot wait
    // for its own end, so the thread finishes on its own once the callback returns.
    if (m->thread.get_id() == std::this_thread::get_id()) m->thread.detach();
    else if (m->thread.joinable()) m->thread.join();
    return 0;
}

int SelectSocket(Window window, int socket, uint32_t message, long events) {
    std::shared_ptr<Monitor> m = Find(window);
    if (!m) return 10022;
    int type = 0;
    socklen_t length = sizeof type;
    // Any descriptor that is not a socket fails here, before the monitor's tables are touched.
    if (::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) != 0) return 10038;
    // Held from the epoll call to the map entry. A report that comes in between waits in Report
    // for the entry; without the lock it would find none, be dropped, and as an edge not come
    // again.
    std::lock_guard<std::mutex> lock(m->mutex);
    if (message == 0 && events == 0) {
        if (m->sockets.erase(socket)) ::epoll_ctl(m->epoll, EPOLL_CTL_DEL, socket, nullptr);
        m->timers.erase(static_cast<uintptr_t>(socket));
        return 0;
    }
    epoll_event e{};
    e.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    e.data.fd = socket;
    bool known = m->sockets.count(socket) > 0;
    if (::epoll_ctl(m->epoll, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &e) != 0) return 10038;
    // Starts with announced false, matching the watch above, which asks for EPOLLOUT again.
    m->sockets[socket] = Watched{};
    return 0;
}

uint32_t StartCount() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.starts;
}

// Answers the period in force, so a timer set with period 0 reads 1.
uint32_t TimerPeriod(Window window, uintptr_t id) {
    std::shared_ptr<Monitor> m = Find(window);
    if (!m) return 0;
    std::lock_guard<std::mutex> lock(m->mutex);
    auto it = m->timers.find(id);
    return it == m->timers.end() ? 0 : it->second.period;
}

// Stays in force for every later WinExec until set back to 0; monitors already running are not
// affected.
void SetStartResult(uint32_t result) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.startResult = result;
}

}  // namespace rovuver
