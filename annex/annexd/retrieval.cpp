// A Retrieve's file on its way out: the extraction into the spool on a worker, and the sender the
// event loop drives. The sender uses the socket without blocking, so the loop never waits for a
// client: the file goes as borrowed pages (sendfile) until the client has taken a first part of it,
// then through one buffer of the loop's thread.
#include "annex/annexd/retrieval.h"

#include <fcntl.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "annex/annexd/request.h"
#include "annex/annexd/service.h"
#include "platform/nsfstore/nsfstore.h"

namespace annexd {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long long kWakeEvery = 256 * 1024;      // bytes extracted between two wake-ups of the loop
constexpr long long kTurnBytes = 1024 * 1024;      // bytes one connection sends per turn of the loop
constexpr size_t kChunk = 256 * 1024;              // bytes read and sent at a time, at most
constexpr size_t kLeastChunk = 16 * 1024;          // and at least, the file lasting
constexpr long long kTakenToCopy = 1024 * 1024;    // bytes a client takes before its file is copied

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

// The loop's buffer for file bytes on their way to a socket. Bytes a socket did not take are read
// again from the file on the next try (the sender's file does not change under it), so a
// connection whose client does not read holds no buffer. For a client that reads, a read and a
// send cost less than sendfile: the socket gets its bytes as the kernel's own copy of a buffer, not
// as borrowed pages of the file, which cost the receiving side more than the copy saves. Filling
// the socket of a client that has not read yet (and may never) is left to sendfile, which copies
// nothing: 200 such clients cost the loop next to no time.
char* S_ChunkBuffer() {
    thread_local std::vector<char> buffer(kChunk);
    return buffer.data();
}

// The bytes the socket's send buffer has room for now (at least kLeastChunk): no more are read
// for it, so a client that takes a little at a time does not have the loop read a chunk for each.
size_t S_Room(int socket) {
    uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof memory;
    if (::getsockopt(socket, SOL_SOCKET, SO_MEMINFO, memory, &length) != 0 || length < sizeof memory) return kChunk;
    const long long room = static_cast<long long>(memory[SK_MEMINFO_SNDBUF]) - memory[SK_MEMINFO_WMEM_QUEUED];
    return static_cast<size_t>(std::clamp<long long>(room, kLeastChunk, kChunk));
}

// Bytes the client has taken: sent, less what its socket still holds.
long long S_Taken(int socket, long long sent) {
    int held = 0;
    return ::ioctl(socket, SIOCOUTQ, &held) == 0 ? sent - held : 0;
}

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
    Queue(r, Phase::Data);
}

// Why a Retrieve ends after its header: the store could not put the file whole into the temporary
// file (a full or failing disk under TEMP, a damaged store), or the file is shorter than announced.
constexpr const char* kNotExtracted = "Error writing the file into the temporary file:";
constexpr const char* kShort = "Error reading the temporary file:";

Sender::Step Sender::Broken(const Request&, const char* detail) {
    // The client was promised the whole size: a file the store could not give whole must not end
    // in a reply that the client would read as file data, so the connection ends without one.
    RequestError(detail, spool_->temp.Path());
    return Step::Dropped;
}

int Sender::Source() const {
    std::lock_guard<std::mutex> guard(spool_->lock);
    return spool_->Source();
}

// Sends up to `length` bytes of the file from sent_, as borrowed pages of the file.
Sender::Step Sender::SendBorrowed(const Request& r, size_t length, long long* budget) {
    PipeGuard guard;
    off_t offset = static_cast<off_t>(sent_);
    for (;;) {
        ssize_t n = ::sendfile(r.connection->socket, Source(), &offset, length);
        if (n > 0) {
            sent_ += n;
            moved_ += n;
            *budget -= n;
            return static_cast<size_t>(n) < length ? Step::Blocked : Step::Idle;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Step::Blocked;
        if (n == 0) return Broken(r, kShort);   // the file is shorter than the store wrote it
        RequestError("Error sending a buffer to the client.");
        return Step::Dropped;
    }
}

// Sends up to `length` bytes of the file from sent_, through the loop's buffer.
Sender::Step Sender::SendChunk(const Request& r, size_t length, long long* budget) {
    char* buffer = S_ChunkBuffer();
    length = std::min(length, S_Room(r.connection->socket));
    ssize_t got;
    do got = ::pread(Source(), buffer, length, static_cast<off_t>(sent_));
    while (got < 0 && errno == EINTR);
    if (got <= 0) return Broken(r, kShort);   // the file is shorter than the store wrote it, or unreadable
    for (;;) {
        ssize_t n = ::send(r.connection->socket, buffer, static_cast<size_t>(got), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent_ += n;
            moved_ += n;
            *budget -= n;
            return n < got ? Step::Blocked : Step::Idle;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Step::Blocked;
        RequestError("Error sending a buffer to the client.");
        return Step::Dropped;
    }
}

Sender::Step Sender::Pump(Request& r) {
    const int socket = r.connection->socket;
    spool_->news = false;
    for (long long budget = kTurnBytes;;) {
        if (pendingAt_ < pending_.size()) {
            Step step = SendPending(socket);
            if (step != Step::Idle) return step;
            if (phase_ == Phase::Final) return Step::Done;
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
            if (rc != 0) return Broken(r, kNotExtracted);
            Queue(r, Phase::Final);
            continue;
        }
        if (written <= sent_) return finished ? Broken(r, rc != 0 ? kNotExtracted : kShort) : Step::Idle;
        if (budget <= 0) return Step::Blocked;   // other connections get their turn
        const size_t want = static_cast<size_t>(std::min<long long>(written - sent_, kChunk));
        Step step = S_Taken(socket, moved_) < kTakenToCopy ? SendBorrowed(r, want, &budget)
                                                          : SendChunk(r, want, &budget);
        if (step != Step::Idle) return step;   // Idle: the chunk went whole, the next may follow
    }
}

}  // namespace annexd
