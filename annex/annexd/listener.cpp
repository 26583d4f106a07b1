// A started server's event loop: one thread waits on the listening socket and on every connection
// that has not yet sent its whole request or its Insert data (epoll), so waiting costs no thread.
// A request header has a short deadline, an Insert's data one for the whole transfer; a complete
// request goes to a worker thread, at most maxConnectionsPerServer at once, the rest in turn.
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "annex/annexd/atdbcom.h"
#include "annex/annexd/request.h"
#include "annex/annexd/service.h"
#include "utilbox/elog.h"

namespace annexd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSource = "ATDBCOM";
constexpr const char* kReceiveFailed = "Error receiving a buffer from the client.";
constexpr int kAcceptBatch = 64;      // connections accepted per wake-up
constexpr int kPauseMs = 50;          // listening pauses this long when descriptors run out

// A connection the loop holds: waiting for its request, or (an admitted Insert) for its data.
struct Held {
    std::unique_ptr<Request> request;
    Clock::time_point since;          // accepted
    Clock::time_point stepDeadline;   // the request's deadline, or the data's next byte
    bool data = false;
};

ConnectionRec* S_NewConnection(ListenerArgs* args, int socket, const char* clientAddress, ServerState* state) {
    auto* connection = static_cast<ConnectionRec*>(std::calloc(1, sizeof(ConnectionRec)));
    if (!connection) {
        ErrorLog(0, kSource, "%s %s", "Memory allocation error.", "Unable to process a request.");
        return nullptr;
    }
    const ListenRec* rec = args->listenRec;
    connection->socket = socket;
    connection->serverList = args->serverList;
    connection->port = rec->port;
    connection->timeoutMs = rec->timeoutMs;
    connection->dbList = ATMAIN_CopyDBList(args->dbList);
    if (args->dbList && !connection->dbList) {
        std::free(connection);
        return nullptr;
    }
    std::snprintf(connection->appName, sizeof connection->appName, "%.*s",
                  static_cast<int>(strnlen(rec->appName, sizeof rec->appName)), rec->appName);
    std::snprintf(connection->clientAddress, sizeof connection->clientAddress, "%s", clientAddress);
    AcquireServer(state);
    connection->server = state;
    return connection;
}

void S_WorkerThread(Request* request) {
    try {
        ServeRequest(std::unique_ptr<Request>(request));
    } catch (...) {
        // Nothing may leave a thread's start routine; ServeRequest itself does not throw.
    }
    ThreadEnded();
}

class Loop {
public:
    Loop(ListenerArgs* args, ServerState* state) : args_(args), state_(state), limits_(GetServiceLimits()) {}
    ~Loop() {
        if (epoll_ >= 0) ::close(epoll_);
    }

    void Run() {
        if (!Open()) {
            ErrorLog(0, kSource, "%s %s", "Unable to process a request.", "The connection wait could not be set up.");
            NETPORT_CloseSocket(args_->listenRec->socket);
            int error = 0;
            char ignored[32];
            netport::AcceptPending(args_->listenRec, ignored, &error);   // releases the listening socket
            return;
        }
        while (!stopping_) Turn();
        Stop();
    }

private:
    ListenerArgs* args_;
    ServerState* state_;
    ServiceLimits limits_;
    int epoll_ = -1;
    int wake_ = -1;
    bool listening_ = true;
    bool stopping_ = false;
    bool released_ = false;   // the listening socket was released by its last accept
    Clock::time_point resumeListening_{};
    std::map<int, Held> held_;
    std::deque<std::unique_ptr<Request>> ready_;

    int Listener() const { return args_->listenRec->socket; }

    bool Open() {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (epoll_ < 0 || wake_ < 0) {
            if (wake_ >= 0) ::close(wake_);
            return false;
        }
        {
            std::lock_guard<std::mutex> guard(state_->lock);
            state_->wakeFd = wake_;   // closed with the state, which workers may outlive the loop in
        }
        return Watch(Listener(), EPOLL_CTL_ADD, EPOLLIN) && Watch(wake_, EPOLL_CTL_ADD, EPOLLIN);
    }

    bool Watch(int fd, int op, uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        return ::epoll_ctl(epoll_, op, fd, &event) == 0;
    }

    int RequestTimeoutMs() const {
        int step = args_->listenRec->timeoutMs;
        int own = limits_.requestTimeoutMs > 0 ? limits_.requestTimeoutMs : step;
        return step > 0 && own > 0 ? std::min(own, step) : std::max(own, step);
    }

    // One wait and what came of it.
    void Turn() {
        epoll_event events[64];
        int n = ::epoll_wait(epoll_, events, 64, WaitMs());
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == Listener() && listening_) {
                Accept();
            } else if (fd == wake_) {
                uint64_t count = 0;
                ssize_t got = ::read(wake_, &count, sizeof count);
                (void)got;
            } else {
                Progress(fd);
            }
        }
        if (!listening_ && !stopping_ && Clock::now() >= resumeListening_) {
            listening_ = Watch(Listener(), EPOLL_CTL_MOD, EPOLLIN);
        }
        Expire();
        Dispatch();
        std::lock_guard<std::mutex> guard(state_->lock);
        if (state_->stopped) stopping_ = true;
    }

    // Until the nearest deadline of a held connection (or the listening pause), at most a second.
    int WaitMs() const {
        Clock::time_point now = Clock::now();
        Clock::time_point next = now + std::chrono::seconds(1);
        if (!listening_) next = std::min(next, resumeListening_);
        for (const auto& [fd, h] : held_) {
            next = std::min(next, h.stepDeadline);
            if (h.data && h.request->connection->timeoutMs > 0) next = std::min(next, h.request->deadline);
        }
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        return static_cast<int>(std::clamp<long long>(ms + 1, 0, 1000));
    }

    void Accept() {
        for (int i = 0; i < kAcceptBatch; ++i) {
            char clientAddress[32] = {};
            int error = 0;
            int socket = netport::AcceptPending(args_->listenRec, clientAddress, &error);
            if (socket < 0) {
                if (error == EAGAIN) return;
                if (error == ECANCELED) {
                    listening_ = false;
                    released_ = true;
                    stopping_ = true;   // the listening socket was closed: the server stops
                    return;
                }
                // Out of descriptors or memory: make room by ending the longest wait, else pause.
                if (!DropOldestWaiting()) {
                    listening_ = false;
                    resumeListening_ = Clock::now() + std::chrono::milliseconds(kPauseMs);
                    Watch(Listener(), EPOLL_CTL_MOD, 0);
                    return;
                }
                continue;
            }
            // The loop holds at most maxWaitingConnections: room goes first to the newcomer at the
            // cost of the longest wait for a request, else of the oldest Insert still receiving.
            if (limits_.maxWaitingConnections > 0 && static_cast<int>(held_.size()) >= limits_.maxWaitingConnections &&
                !DropOldestWaiting())
                DropOldest();
            Hold(socket, clientAddress);
        }
    }

    void Hold(int socket, const char* clientAddress) {
        ConnectionRec* connection = S_NewConnection(args_, socket, clientAddress, state_);
        if (!connection) {
            NETPORT_CloseSocket(socket);
            return;
        }
        std::unique_ptr<Request> request(new (std::nothrow) Request());
        if (!request || !Watch(socket, EPOLL_CTL_ADD, EPOLLIN)) {
            EndConnection(connection);
            return;
        }
        request->connection = connection;
        Clock::time_point now = Clock::now();
        Held h;
        h.request = std::move(request);
        h.since = now;
        int timeoutMs = RequestTimeoutMs();
        h.stepDeadline = timeoutMs > 0 ? now + std::chrono::milliseconds(timeoutMs) : Clock::time_point::max();
        held_[socket] = std::move(h);
    }

    // Ends the connection that has waited longest for its request; false when there is none.
    bool DropOldestWaiting() {
        auto oldest = held_.end();
        for (auto it = held_.begin(); it != held_.end(); ++it)
            if (!it->second.data && (oldest == held_.end() || it->second.since < oldest->second.since)) oldest = it;
        if (oldest == held_.end()) return false;
        Close(oldest);
        return true;
    }

    void DropOldest() {
        auto oldest = held_.begin();
        for (auto it = held_.begin(); it != held_.end(); ++it)
            if (it->second.since < oldest->second.since) oldest = it;
        if (oldest != held_.end()) Close(oldest);
    }

    void Close(std::map<int, Held>::iterator it) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
        std::unique_ptr<Request> request = std::move(it->second.request);
        held_.erase(it);
        ConnectionRec* connection = request->connection;
        request.reset();
        EndConnection(connection);
    }

    // A complete request (or Insert data) leaves the loop for the queue of the workers.
    void HandOff(std::map<int, Held>::iterator it) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
        ready_.push_back(std::move(it->second.request));
        held_.erase(it);
    }

    void Progress(int fd) {
        auto it = held_.find(fd);
        if (it == held_.end()) return;
        Held& h = it->second;
        Request& r = *h.request;
        if (h.data) {
            bool over = ReceiveData(r);
            if (r.connection->timeoutMs > 0)
                h.stepDeadline = Clock::now() + std::chrono::milliseconds(r.connection->timeoutMs);
            if (over) HandOff(it);
            return;
        }
        int rc = netport::ReceivePart(fd, r.buffer, kRequestSize, &r.have);
        if (rc < 0) {
            ErrorLog(0, kSource, "%s %s", "Unable to process a request.", kReceiveFailed);
            Close(it);
            return;
        }
        if (rc == 0) return;
        if (AdmitRequest(r) != Admission::ReceiveData) {
            HandOff(it);
            return;
        }
        int stepMs = r.connection->timeoutMs;
        Clock::time_point now = Clock::now();
        h.data = true;
        r.deadline = now + DataPhaseTimeout(stepMs, r.size);
        h.stepDeadline = stepMs > 0 ? now + std::chrono::milliseconds(stepMs) : Clock::time_point::max();
    }

    // Connections past a deadline: a request not complete is dropped; Insert data that stopped
    // coming, or comes too slowly, ends the Insert with status 8.
    void Expire() {
        Clock::time_point now = Clock::now();
        for (auto it = held_.begin(); it != held_.end();) {
            auto next = std::next(it);
            Held& h = it->second;
            bool late = now >= h.stepDeadline || (h.data && h.request->connection->timeoutMs > 0 && now >= h.request->deadline);
            if (late && h.data) {
                FailData(*h.request, kReceiveFailed);
                HandOff(it);
            } else if (late) {
                ErrorLog(0, kSource, "%s %s", "Unable to process a request.", kReceiveFailed);
                Close(it);
            }
            it = next;
        }
    }

    // Starts workers for the queued requests while the bound allows.
    void Dispatch() {
        int limit = limits_.maxConnectionsPerServer;
        while (!ready_.empty()) {
            Request* request = ready_.front().get();
            int socket = request->connection->socket;
            {
                std::lock_guard<std::mutex> guard(state_->lock);
                if (limit > 0 && state_->active >= limit) return;
                ++state_->active;
                state_->open.insert(socket);
                state_->busy.insert(socket);   // a stop lets it finish (bounded)
            }
            ready_.front().release();
            ready_.pop_front();
            ThreadStarted();
            try {
                std::thread(S_WorkerThread, request).detach();
            } catch (...) {
                ErrorLog(0, kSource, "%s %s", "Unable to process a request.", "Unable to create a new thread.");
                ThreadEnded();
                ConnectionRec* connection = request->connection;
                delete request;
                EndConnection(connection);
            }
        }
    }

    // The stop: connections waiting for their request end at once; received requests (with the
    // Insert data still coming) may finish within stopWaitMs; whatever is open then is ended.
    void Stop() {
        if (!released_) {
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, Listener(), nullptr);
            NETPORT_CloseSocket(Listener());   // marks it stopped: the next accept releases it
            Drain();
        }
        listening_ = false;
        for (auto it = held_.begin(); it != held_.end();) {
            auto next = std::next(it);
            if (!it->second.data) Close(it);
            it = next;
        }
        Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(limits_.stopWaitMs, 0));
        while (Clock::now() < until && (!held_.empty() || !ready_.empty())) Turn();
        while (!held_.empty()) Close(held_.begin());
        while (!ready_.empty()) {
            std::unique_ptr<Request> request = std::move(ready_.front());
            ready_.pop_front();
            ConnectionRec* connection = request->connection;
            request.reset();
            EndConnection(connection);
        }
        std::unique_lock<std::mutex> guard(state_->lock);
        state_->stopped = true;
        state_->changed.wait_until(guard, std::max(until, Clock::now()), [&] { return state_->busy.empty(); });
        for (int socket : state_->open) NETPORT_ShutdownSocket(socket);
    }

    // Accepts until the listening socket reports its end, which releases it.
    void Drain() {
        for (;;) {
            char clientAddress[32] = {};
            int error = 0;
            int socket = netport::AcceptPending(args_->listenRec, clientAddress, &error);
            if (socket >= 0) {
                NETPORT_CloseSocket(socket);
                continue;
            }
            if (error == ECANCELED) {
                released_ = true;
                return;
            }
            if (error != EAGAIN) continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

}  // namespace

void RunListener(ListenerArgs* args, ServerState* state) {
    Loop loop(args, state);
    loop.Run();
}

}  // namespace annexd
