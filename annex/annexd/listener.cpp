// A started server's event loop: one thread waits on the listening socket, on every connection
// that has not yet sent its whole request or its Insert data, and on every Retrieve being sent
// (epoll), so waiting for a client costs no thread. A request header has a short deadline, an
// Insert's data and a Retrieve's file one for the whole transfer. What needs the store goes to a
// worker thread, at most maxConnectionsPerServer at once, the rest in turn; refusals and Get Next
// Server are answered by the loop itself, so they never wait behind other requests.
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
#include "annex/annexd/retrieval.h"
#include "annex/annexd/service.h"
#include "platform/nsfstore/nsfstore.h"
#include "utilbox/elog.h"
#include "platform/os/utf8.h"

namespace annexd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAcceptBatch = 64;      // connections accepted per wake-up
constexpr int kPauseMs = 50;          // listening pauses this long when descriptors run out
// Descriptors kept free for the work of received requests: the store's databases and files of each
// worker, and a few for the process.
constexpr long kSpareDescriptors = 32;
constexpr long kDescriptorsPerWorker = 6;
// Descriptors a held connection takes: its socket, and with a temporary file that file and its
// folder.
constexpr long kWaitingWeight = 1;
constexpr long kTransferWeight = 3;

// Descriptors the loops of every started server hold between them.
std::atomic<long> g_loopDescriptors{0};

long S_DescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1L << 20;
    return static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1UL << 30));
}

// What a connection the loop holds waits for.
enum class Phase {
    Request,   // its 360-byte request
    Data,      // an admitted Insert's data
    Sending,   // a Retrieve: the client taking the file, or the extraction giving more of it
};

// A connection the loop holds.
struct Held {
    std::unique_ptr<Request> request;
    Clock::time_point since;          // accepted
    Clock::time_point stepDeadline;   // the request's deadline, the data's next byte, or the next send
    Phase phase = Phase::Request;
    bool blocked = false;             // Sending: the socket is full (the loop waits until writable)
};

ConnectionRec* S_NewConnection(ListenerArgs* args, int socket, const char* clientAddress, ServerState* state) {
    auto* connection = static_cast<ConnectionRec*>(std::calloc(1, sizeof(ConnectionRec)));
    if (!connection) {
        ErrorLog(0, kServiceLogSource, "%s %s", "Memory allocation error.", "Unable to process a request.");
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
    os::Utf8CopyTo(connection->appName, sizeof connection->appName,
                   std::string_view(rec->appName, strnlen(rec->appName, sizeof rec->appName)));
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

// A Retrieve's extraction on a worker; the loop sends what it writes.
void S_ExtractionThread(Extraction* job, ServerState* state) {
    std::unique_ptr<Extraction> owned(job);
    if (NSFSTORE_InitThread()) {
        Extract(*owned);
        NSFSTORE_TermThread();
    } else {
        {
            std::lock_guard<std::mutex> guard(owned->spool->lock);
            owned->spool->finished = true;
            owned->spool->rc = NSF_ERR_THREAD;
        }
        ATDBCOM_FreeDbList(owned->dbList);
    }
    owned.reset();
    EndExtraction(state);
    ReleaseServer(state);
    ThreadEnded();
}

class Loop {
public:
    Loop(ListenerArgs* args, ServerState* state) : args_(args), state_(state), limits_(GetServiceLimits()) {
        long reserve = kSpareDescriptors + kDescriptorsPerWorker * std::max(limits_.maxConnectionsPerServer, 1);
        descriptorBudget_ = std::max(S_DescriptorLimit() - reserve, 16L);
    }
    ~Loop() {
        g_loopDescriptors -= published_;
        if (epoll_ >= 0) ::close(epoll_);
    }

    void Run() {
        if (!Open()) {
            ErrorLog(0, kServiceLogSource, "%s %s", "Unable to process a request.", "The connection wait could not be set up.");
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
    long descriptorBudget_ = 0;   // descriptors the loops may hold; the rest is kept for the workers
    long published_ = 0;          // this loop's share of g_loopDescriptors

    // The descriptors this loop holds (its connections, those queued for a worker included).
    long Weight() const {
        long weight = static_cast<long>(ready_.size()) * kTransferWeight;
        for (const auto& [fd, h] : held_) weight += h.phase == Phase::Request ? kWaitingWeight : kTransferWeight;
        return weight;
    }

    // Whether `more` descriptors would eat into the workers' reserve.
    bool Crowded(long more) {
        long weight = Weight();
        g_loopDescriptors += weight - published_;
        published_ = weight;
        return g_loopDescriptors.load() + more > descriptorBudget_;
    }

    // Ends connections still waiting for their request until `more` descriptors fit; false when
    // they do not even so.
    bool MakeRoom(long more) {
        while (Crowded(more))
            if (!DropOldestWaiting()) return false;
        return true;
    }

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
        PumpWaitingSenders();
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
            if (h.request->connection->timeoutMs > 0) next = std::min(next, TransferDeadline(h));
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
            // Nor may waiting connections take the descriptors received requests need for their
            // files: the longest wait goes, else the newcomer is refused.
            if (!MakeRoom(kWaitingWeight)) {
                NETPORT_CloseSocket(socket);
                continue;
            }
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

    // The deadline of a whole transfer (Insert data, a Retrieve's file); none while a request comes.
    static Clock::time_point TransferDeadline(const Held& h) {
        if (h.phase == Phase::Data) return h.request->deadline;
        if (h.phase == Phase::Sending) return h.request->sender->Deadline();
        return Clock::time_point::max();
    }

    // Ends the connection that has waited longest for its request; false when there is none.
    bool DropOldestWaiting() {
        auto oldest = held_.end();
        for (auto it = held_.begin(); it != held_.end(); ++it)
            if (it->second.phase == Phase::Request && (oldest == held_.end() || it->second.since < oldest->second.since))
                oldest = it;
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
        if (h.phase == Phase::Sending) {
            Pump(it);
            return;
        }
        if (h.phase == Phase::Data) {
            bool over = ReceiveData(r);
            if (r.connection->timeoutMs > 0)
                h.stepDeadline = Clock::now() + std::chrono::milliseconds(r.connection->timeoutMs);
            if (over) HandOff(it);
            return;
        }
        int rc = netport::ReceivePart(fd, r.buffer, kRequestSize, &r.have);
        if (rc < 0) {
            ErrorLog(0, kServiceLogSource, "%s %s", "Unable to process a request.", kReceiveFailed);
            Close(it);
            return;
        }
        if (rc == 0) return;
        MakeRoom(kTransferWeight);   // an Insert's temporary file
        if (AdmitRequest(r) != Admission::ReceiveData) {
            if (AnswerAtOnce(r)) {
                Close(it);
            } else {
                HandOff(it);
            }
            return;
        }
        int stepMs = r.connection->timeoutMs;
        Clock::time_point now = Clock::now();
        h.phase = Phase::Data;
        r.deadline = now + DataPhaseTimeout(stepMs, r.size);
        h.stepDeadline = stepMs > 0 ? now + std::chrono::milliseconds(stepMs) : Clock::time_point::max();
    }

    // Sends what a Retrieve's client takes; the connection ends when all is out or it failed.
    void Pump(std::map<int, Held>::iterator it) {
        Held& h = it->second;
        Sender& sender = *h.request->sender;
        const long long before = sender.Moved();
        Sender::Step step = sender.Pump(*h.request);
        if (step == Sender::Step::Done || step == Sender::Step::Dropped) {
            Close(it);
            return;
        }
        const bool blocked = step == Sender::Step::Blocked;
        const int stepMs = h.request->connection->timeoutMs;
        if (!blocked) {
            h.stepDeadline = Clock::time_point::max();   // the store is slower than the client
        } else if (!h.blocked || sender.Moved() != before) {
            h.stepDeadline = stepMs > 0 ? Clock::now() + std::chrono::milliseconds(stepMs) : Clock::time_point::max();
        }
        if (blocked != h.blocked) Watch(it->first, EPOLL_CTL_MOD, blocked ? EPOLLOUT : 0);
        h.blocked = blocked;
    }

    // Retrieves waiting for their extraction get what it has written since.
    void PumpWaitingSenders() {
        for (auto it = held_.begin(); it != held_.end();) {
            auto next = std::next(it);
            if (it->second.phase == Phase::Sending && !it->second.blocked && it->second.request->sender->News()) Pump(it);
            it = next;
        }
    }

    // Connections past a deadline: a request not complete is dropped; Insert data that stopped
    // coming, or comes too slowly, ends the Insert with status 8; a Retrieve's client that stopped
    // taking the file, or takes it too slowly, loses its connection.
    void Expire() {
        Clock::time_point now = Clock::now();
        for (auto it = held_.begin(); it != held_.end();) {
            auto next = std::next(it);
            Held& h = it->second;
            bool late = now >= h.stepDeadline || (h.request->connection->timeoutMs > 0 && now >= TransferDeadline(h));
            if (late && h.phase == Phase::Data) {
                FailData(*h.request, kReceiveFailed);
                HandOff(it);
            } else if (late && h.phase == Phase::Sending) {
                ErrorLog(0, kServiceLogSource, "%s %s", "Unable to process a request.", "Error sending a buffer to the client.");
                Close(it);
            } else if (late) {
                ErrorLog(0, kServiceLogSource, "%s %s", "Unable to process a request.", kReceiveFailed);
                Close(it);
            }
            it = next;
        }
    }

    // Starts workers for the queued requests, in turn, while the bound allows. Extractions take at
    // most three quarters of the workers, so Inserts and Deletes never wait behind Retrieves.
    void Dispatch() {
        const int limit = limits_.maxConnectionsPerServer;
        const int extractLimit = limit > 0 ? std::max(1, limit - std::max(1, limit / 4)) : 0;
        for (auto it = ready_.begin(); it != ready_.end();) {
            Request* request = it->get();
            const int socket = request->connection->socket;
            const bool retrieve = request->code == ARB_RETRIEVE && !request->answerOnly;
            {
                std::lock_guard<std::mutex> guard(state_->lock);
                if (limit > 0 && state_->active >= limit) return;
                if (retrieve && limit > 0 && state_->extracting >= extractLimit) {
                    ++it;   // a later request of another kind may go first
                    continue;
                }
                ++state_->active;
                if (retrieve) {
                    ++state_->extracting;
                } else {
                    state_->open.insert(socket);
                    state_->busy.insert(socket);   // a stop lets it finish (bounded)
                }
            }
            std::unique_ptr<Request> owned = std::move(*it);
            it = ready_.erase(it);
            if (retrieve) {
                StartRetrieve(std::move(owned));
            } else {
                StartWorker(owned.release());
            }
        }
    }

    void StartWorker(Request* request) {
        ThreadStarted();
        try {
            std::thread(S_WorkerThread, request).detach();
        } catch (...) {
            ErrorLog(0, kServiceLogSource, "%s %s", "Unable to process a request.", "Unable to create a new thread.");
            ThreadEnded();
            ConnectionRec* connection = request->connection;
            delete request;
            EndConnection(connection);
        }
    }

    // A Retrieve: its extraction goes to a worker (counted already), its sending to the loop.
    void StartRetrieve(std::unique_ptr<Request> request) {
        Request& r = *request;
        std::unique_ptr<Extraction> job;
        bool prepared = false;
        MakeRoom(kTransferWeight);   // the temporary file
        try {
            job = std::make_unique<Extraction>();
            prepared = PrepareRetrieve(r, *job);
        } catch (...) {
            r.SetStatus(ATS_NO_MEMORY);
        }
        const int socket = r.connection->socket;
        if (prepared && Watch(socket, EPOLL_CTL_ADD, 0)) {
            AcquireServer(state_);
            ThreadStarted();
            try {
                std::thread(S_ExtractionThread, job.get(), state_).detach();
                job.release();
                Held h;
                h.request = std::move(request);
                h.since = Clock::now();
                h.stepDeadline = Clock::time_point::max();
                h.phase = Phase::Sending;
                held_[socket] = std::move(h);
                return;
            } catch (...) {
                ErrorLog(0, kServiceLogSource, "%s %s", "Unable to process a request.", "Unable to create a new thread.");
                ThreadEnded();
                ReleaseServer(state_);
                ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
            }
        } else if (!prepared) {
            SendFinalAtOnce(r);
        }
        if (job) ATDBCOM_FreeDbList(job->dbList);
        EndExtraction(state_);
        ConnectionRec* connection = r.connection;
        request.reset();
        EndConnection(connection);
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
            if (it->second.phase == Phase::Request) Close(it);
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
