// A Retrieve's file on its way out (internal). A worker extracts the file from the store into the
// request's temporary file (the spool), or finds it kept in a file of its own; the sender, driven by the listener's event loop, sends the
// header reply, the bytes the spool holds and the final reply without ever waiting for the client,
// so a client that does not read costs no thread, and the worker is free once the file is out of
// the store.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "annex/annexd/atdbcom.h"
#include "annex/annexd/tempfile.h"

struct ServerState;

namespace annexd {

struct Request;

// The temporary file of a Retrieve as the store fills it, shared by the extraction and the sender:
// whichever ends last deletes the file. An attachment the store keeps in a file of its own is sent
// from that file (opened for reading: nothing is copied), the temporary file staying empty.
struct Spool {
    TempFile temp;
    int own = -1;             // the store's own file of the attachment, or -1
    int Source() const { return own >= 0 ? own : temp.Fd(); }
    std::mutex lock;
    long long size = -1;      // the file's size, once the store has found it
    long long written = 0;    // bytes of the temporary file written so far
    bool finished = false;    // the extraction has returned
    int rc = 0;               // and its result
    bool stop = false;        // the sender has given up: the extraction may stop
    long long told = -1;      // `written` when the loop was last woken
    std::atomic<bool> news{false};   // the extraction has moved on since the sender last looked
    ServerState* server = nullptr;   // whose loop is woken as the file grows (a reference is held)

    Spool() = default;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    ~Spool();
};

// What a worker needs to extract a Retrieve's file; it owns `dbList` (a copy) and a reference to
// `server`.
struct Extraction {
    std::shared_ptr<Spool> spool;
    std::string dbmsId;
    std::string noteId;
    AttachmentDbList* dbList = nullptr;
};

// Runs the extraction on the calling thread (which has started the store's thread layer), then
// frees what the job owned.
void Extract(Extraction& job);

// Sends a Retrieve's replies and file from its spool through a non-blocking socket.
class Sender {
public:
    enum class Step {
        Done,      // all sent (or refused with its final reply): the connection ends
        Blocked,   // the socket takes no more now: wait until it is writable
        Idle,      // everything the spool holds is out: wait for the extraction
        Dropped,   // the connection ends without a final reply (ERROR.LOG says why)
    };

    explicit Sender(std::shared_ptr<Spool> spool) : spool_(std::move(spool)) {}
    ~Sender();   // tells a running extraction to stop

    // Sends as much as the socket takes and the spool holds (a share of it per call).
    Step Pump(Request& r);
    // The deadline of the whole transfer, set when the header reply is due (the file's size at the
    // service's minimum rate plus one step's time-out); none before.
    std::chrono::steady_clock::time_point Deadline() const { return deadline_; }
    // Bytes sent so far (replies and file).
    long long Moved() const { return moved_; }
    // Whether the extraction has moved on since the last Pump (which clears it).
    bool News() const { return spool_->news.load(); }

private:
    enum class Phase { Start, Data, Final };
    std::shared_ptr<Spool> spool_;
    Phase phase_ = Phase::Start;
    std::string pending_;        // reply bytes not yet sent
    size_t pendingAt_ = 0;
    long long sent_ = 0;         // file bytes sent
    long long moved_ = 0;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();

    void Begin(Request& r, long long size, int rc);
    Step Queue(Request& r, Phase next);
    Step SendPending(int socket);
    Step SendBorrowed(const Request& r, size_t length, long long* budget);
    Step SendChunk(const Request& r, size_t length, long long* budget);
    Step Broken(const Request& r, const char* detail);
    int Source() const;   // the file the bytes come from
};

// A Retrieve's start, on the loop: the log line, the temporary file, and the job for a worker.
// False when the file could not be created: the buffer then holds the final reply (status 4).
bool PrepareRetrieve(Request& r, Extraction& job);

}  // namespace annexd
