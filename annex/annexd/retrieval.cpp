// A Retrieve's file on its way out: the extraction into the spool on a worker, and the sender the
// event loop drives. The sender uses the socket without blocking and sends the file straight from
// the temporary file (sendfile), so the loop never waits for a client.
#include "annex/annexd/retrieval.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "annex/annexd/request.h"
#include "annex/annexd/service.h"
#include "platform/nsfstore/nsfstore.h"

namespace annexd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long long kWakeEvery = 256 * 1024;      // bytes extracted between two wake-ups of the loop
constexpr long long kTurnBytes = 1024 * 1024;      // bytes one connection sends per turn of the loop
constexpr size_t kMostPerCall = 1024 * 1024;       // bytes asked of one sendfile

// The extraction reports the file's size, then the bytes written; the loop hears of it every
// kWakeEvery bytes (and at once of the size).
int S_HearExtraction(void* context, long long size, long long written) {
    auto* spool = static_cast<Spool*>(context);
    bool tell, stop;
    {
        std::lock_guard<std::mutex> guard(spool->lock);
        spool->size = size;
        spool->written = written;
        tell = spool->told < 0 || written - spool->told >= kWakeEvery || written >= size;
        if (tell) spool->told = written;
        stop = spool->stop;
    }
    if (tell) {
        spool->news = true;
        WakeLoop(spool->server);
    }
    return stop ? 1 : 0;
}

// A send to a client that has gone raises SIGPIPE, which sendfile cannot be told to hold back:
// the signal is blocked for the calling thread while it sends, and one that came is taken back.
class PipeGuard {
public:
    PipeGuard() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &old_);
    }
    ~PipeGuard() {
        sigset_t pending;
        if (!sigismember(&old_, SIGPIPE) && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec now{0, 0};
            sigtimedwait(&pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t old_;
};

void S_Cork(int socket, int on) { ::setsockopt(socket, IPPROTO_TCP, TCP_CORK, &on, sizeof on); }

}  // namespace

void Extract(Extraction& job) {
    Spool& spool = *job.spool;
    // The store sets `own` before it reports the size, which the sender waits for under the lock.
    int rc = NSFSTORE_RetrieveAttachmentOrOwnFile(job.dbmsId.c_str(), job.noteId.c_str(), spool.temp.Fd(), job.dbList,
                                                  S_HearExtraction, &spool, &spool.own);
    {
        std::lock_guard<std::mutex> guard(spool.lock);
        spool.finished = true;
        spool.rc = rc;
    }
    spool.news = true;
    WakeLoop(spool.server);
    ATDBCOM_FreeDbList(job.dbList);
    job.dbList = nullptr;
}

bool PrepareRetrieve(Request& r, Extraction& job) {
    auto spool = std::make_shared<Spool>();
    LogTransfer(r, "Retrieve", "from");
    if (!spool->temp.Reserve(std::time(nullptr))) {
        RequestError("Error creating the temporary file:", spool->temp.Path());
        r.SetStatus(ATS_FILE_NOT_WRITTEN);
        return false;
    }
    r.sender = std::make_unique<Sender>(spool);
    AcquireServer(r.connection->server);
    spool->server = r.connection->server;
    job.spool = std::move(spool);
    job.dbmsId = r.Field(ARB_DATABASE_ID);
    job.noteId = r.Field(ARB_NOTE_ID);
    job.dbList = r.connection->dbList;   // the request needs it no more
    r.connection->dbList = nullptr;
    int socket = r.connection->socket;
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
    return true;
}

Spool::~Spool() {
    if (own >= 0) ::close(own);
    ReleaseServer(server);
}

Sender::~Sender() {
    std::lock_guard<std::mutex> guard(spool_->lock);
    spool_->stop = true;
}

Sender::Step Sender::Queue(Request& r, Phase next) {
    pending_.assign(r.buffer, kRequestSize);
    pendingAt_ = 0;
    phase_ = next;
    return Step::Blocked;
}

// Sends the reply bytes still due; Idle once all of them are out.
Sender::Step Sender::SendPending(int socket) {
    while (pendingAt_ < pending_.size()) {
        ssize_t n = ::send(socket, pending_.data() + pendingAt_, pending_.size() - pendingAt_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            pendingAt_ += static_cast<size_t>(n);
            moved_ += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Step::Blocked;
        RequestError("Error sending a buffer to the client.");
        return Step::Dropped;
    }
    pending_.clear();
    pendingAt_ = 0;
    return Step::Idle;
}

// The store has answered the first question: the file's size (the header reply goes), or a
// failure (the final reply alone).
void Sender::Begin(Request& r, long long size, int rc) {
    if (size < 0) {
        r.SetStatus(rc != 0 ? StoreStatus(rc) : ATS_FILE_NOT_WRITTEN);
        Queue(r, Phase::Final);
        return;
    }
    if (size > INT32_MAX) {
        RequestError("Error creating the temporary file:", spool_->temp.Path());
        r.SetStatus(ATS_FILE_NOT_WRITTEN);
        Queue(r, Phase::Final);
        return;
    }
    char sizeText[16];
    std::snprintf(sizeText, sizeof sizeText, "%d", static_cast<int>(size));
    r.SetField(ARB_FILE_SIZE, sizeText);
    ::posix_fadvise(Source(), 0, 0, POSIX_FADV_SEQUENTIAL);
    deadline_ = Clock::now() + DataPhaseTimeout(r.connection->timeoutMs, size);
    S_Cork(r.connection->socket, 1);   // the file leaves as full segments; the final reply flushes them
    Queue(r, Phase::Data);
}

Sender::Step Sender::Broken(const Request&) {
    // The client was promised the whole size: a file the store could not give whole must not end
    // in a reply that the client would read as file data, so the connection ends without one.
    RequestError("Error reading the temporary file:", spool_->temp.Path());
    return Step::Dropped;
}

int Sender::Source() const {
    std::lock_guard<std::mutex> guard(spool_->lock);
    return spool_->Source();
}

Sender::Step Sender::Pump(Request& r) {
    const int socket = r.connection->socket;
    spool_->news = false;
    std::optional<PipeGuard> guard;   // taken before the first sendfile
    for (long long budget = kTurnBytes;;) {
        if (pendingAt_ < pending_.size()) {
            Step step = SendPending(socket);
            if (step != Step::Idle) return step;
            if (phase_ == Phase::Final) {
                S_Cork(socket, 0);
                return Step::Done;
            }
        }
        long long size, written;
        bool finished;
        int rc;
        {
            std::lock_guard<std::mutex> hold(spool_->lock);
            size = spool_->size;
            written = spool_->written;
            finished = spool_->finished;
            rc = spool_->rc;
        }
        if (phase_ == Phase::Start) {
            if (size < 0 && !finished) return Step::Idle;
            Begin(r, size, rc);
            continue;
        }
        if (sent_ >= size) {
            if (!finished) return Step::Idle;
            if (rc != 0) return Broken(r);
            Queue(r, Phase::Final);
            continue;
        }
        if (written <= sent_) return finished ? Broken(r) : Step::Idle;
        if (budget <= 0) return Step::Blocked;   // other connections get their turn
        off_t offset = static_cast<off_t>(sent_);
        size_t want = static_cast<size_t>(std::min<long long>(written - sent_, static_cast<long long>(kMostPerCall)));
        if (!guard) guard.emplace();
        ssize_t n = ::sendfile(socket, Source(), &offset, want);
        if (n > 0) {
            sent_ += n;
            moved_ += n;
            budget -= n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Step::Blocked;
        if (n == 0) return Broken(r);   // the file is shorter than the store wrote it
        RequestError("Error sending a buffer to the client.");
        return Step::Dropped;
    }
}

}  // namespace annexd
