// One request: the checks and the echo, an Insert's data phase, the Insert, Retrieve, Delete and
// Get Next Server handlers, and the final reply. The listener's event loop admits requests and
// takes Insert data; a worker thread does the rest.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "annex/annexd/atdbcom.h"
#include "annex/annexd/request.h"
#include "annex/annexd/service.h"
#include "annex/annexd/tempfile.h"
#include "platform/nsfstore/nsfstore.h"
#include "utilbox/elog.h"
#include "utilbox/mslog.h"

namespace {

using annexd::Request;
using Clock = std::chrono::steady_clock;

constexpr const char* kSource = "ATDBCOM";
constexpr const char* kRequestFailed = "Unable to process a request.";
constexpr const char* kReceiveFailed = "Error receiving a buffer from the client.";
constexpr int kChunk = 16384;                 // bytes of one send of file data at least
constexpr size_t kMaxPiece = 16 * kChunk;     // bytes of one send of file data at most
constexpr size_t kReceiveBlock = 4 * kChunk;  // bytes of one receive, and of one write, of a file being received

void S_RequestError(const char* detail) { ErrorLog(0, kSource, "%s %s", kRequestFailed, detail); }

void S_RequestError(const char* detail, const std::string& path) {
    ErrorLog(0, kSource, "%s %s %s", kRequestFailed, detail, path.c_str());
}

int S_StoreStatus(int code) { return code >= 1 && code <= 13 ? ATS_STORE_BASE + code : ATS_STORE_OTHER; }

// Server and file names of the catalog entry the database id names; empty when none matches.
void S_LookUp(Request& r, const std::string& dbmsId, std::string& server, std::string& file) {
    AttachmentDbEntry* entry = ATDBCOM_FindDb(r.connection->dbList, dbmsId.c_str());
    server = entry ? entry->serverName : "";
    file = entry ? entry->fileName : "";
}

// A client's text as it goes into a log line: line breaks, other control bytes and the field
// separator "|" are written as "\xHH", so that no request can end the line, add lines of its own
// or give its line more fields (which would end the log window's list there).
std::string S_Printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '|') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

void S_LogTransfer(Request& r, const char* what, const char* preposition) {
    std::string server, file;
    S_LookUp(r, r.Field(ARB_DATABASE_ID), server, file);
    MSLogMessage(MS_INFO, r.connection->appName, "Client:%16s - Port: %d - %s %s %s %s %s", r.connection->clientAddress,
                 r.connection->port, what, S_Printable(r.Field(ARB_FILE_NAME)).c_str(), preposition, server.c_str(),
                 file.c_str());
}

// Writes the gathered chunks to the file (a failed write shows when the data phase ends).
void S_Flush(Request& r) {
    if (r.filled > 0) r.temp->Write(r.block.data(), r.filled);
    r.filled = 0;
}

// All data is in: the file is complete, or the status says why not.
void S_FinishData(Request& r) {
    S_Flush(r);
    if (r.status == 0 && !r.temp->FinishWriting()) {
        S_RequestError("Error writing to the temporary file:", r.temp->Path());
        r.status = ATS_FILE_NOT_WRITTEN;
    }
    r.block = std::vector<char>();
}

void S_StoreFile(Request& r) {
    auto* record = static_cast<NsfAttachmentRecord*>(std::calloc(1, sizeof(NsfAttachmentRecord)));
    if (!record) {
        S_RequestError("Memory allocation error.");
        r.SetStatus(ATS_NO_MEMORY);
        return;
    }
    std::snprintf(record->attachmentKey, sizeof record->attachmentKey, "%s", r.Field(ARB_ATTACHMENT_KEY).c_str());
    std::snprintf(record->fileName, sizeof record->fileName, "%s", r.Field(ARB_FILE_NAME).c_str());
    std::snprintf(record->filePath, sizeof record->filePath, "%s", r.temp->Path().c_str());
    record->fileSize = static_cast<int32_t>(r.size);
    std::snprintf(record->fileSizeText, sizeof record->fileSizeText, "%s", r.Field(ARB_FILE_SIZE).c_str());
    std::snprintf(record->workCategory, sizeof record->workCategory, "%s", r.Field(ARB_WORK_CATEGORY).c_str());
    // The store takes the file through the descriptor this request created it with; the request
    // never writes to it again, so the store may keep the file itself rather than a copy.
    int rc = NSFSTORE_AddAttachmentHandedFd(record, r.temp->Fd(), r.connection->dbList);
    if (rc == 0) {
        char noteId[16];
        std::snprintf(noteId, sizeof noteId, "%ld", static_cast<long>(record->noteId));
        r.SetField(ARB_DATABASE_ID, record->dbmsId);
        r.SetField(ARB_NOTE_ID, noteId);
    } else {
        r.SetStatus(S_StoreStatus(rc));
    }
    std::free(record);
}

void S_Insert(Request& r) {
    if (r.status != 0) {
        r.SetStatus(r.status);
    } else {
        S_StoreFile(r);
    }
    S_LogTransfer(r, "Insert", "into");
}

// The temporary file of a Retrieve as the store fills it: the extraction runs on a thread of its
// own and reports the file's size, then the bytes written; the send follows behind them, so the
// file goes out while it is being extracted.
struct Spool {
    std::mutex lock;
    std::condition_variable changed;
    long long size = -1;      // the file's size, once the store has found it
    long long written = 0;    // bytes of the temporary file written so far
    bool finished = false;    // the extraction has returned
    int rc = 0;               // and its result
    bool stop = false;        // the send has given up: the extraction may stop
};

int S_HearExtraction(void* context, long long size, long long written) {
    auto* spool = static_cast<Spool*>(context);
    std::lock_guard<std::mutex> guard(spool->lock);
    spool->size = size;
    spool->written = written;
    spool->changed.notify_all();
    return spool->stop ? 1 : 0;
}

// The store writes the file through the descriptor this request created it with.
void S_Extract(const std::string& dbmsId, const std::string& noteId, int fd, AttachmentDbList* list, Spool& spool,
               bool ownThread) {
    int rc = NSF_ERR_THREAD;
    if (!ownThread || NSFSTORE_InitThread()) {
        rc = NSFSTORE_RetrieveAttachmentFdProgress(dbmsId.c_str(), noteId.c_str(), fd, list, S_HearExtraction, &spool);
        if (ownThread) NSFSTORE_TermThread();
    }
    std::lock_guard<std::mutex> guard(spool.lock);
    spool.finished = true;
    spool.rc = rc;
    spool.changed.notify_all();
}

// Reads up to length bytes of the file at an offset; fewer only at its end or on a failed read.
size_t S_ReadBlock(int fd, char* bytes, size_t length, long long offset) {
    size_t got = 0;
    while (got < length) {
        ssize_t n = ::pread(fd, bytes + got, length - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

// Bytes of one send of file data: what a client reading at the service's minimum rate takes within
// one step's time-out (the time one send may take), from 16384 bytes to 256 KB. The client reads
// the same stream whatever the size; fewer, larger sends cost the server far less.
size_t S_SendPiece(int stepTimeoutMs) {
    if (stepTimeoutMs <= 0) return kMaxPiece;
    long long piece = annexd::GetServiceLimits().minTransferBytesPerSecond * stepTimeoutMs / 1000;
    return static_cast<size_t>(std::clamp<long long>(piece, kChunk, static_cast<long long>(kMaxPiece)));
}

// How a Retrieve's send ended.
enum class Sent { Whole, NotFound, Refused, SendFailed, Broken };

// Sends what the extraction has written: the header reply with the file's size as soon as the
// store knows it, then the bytes a piece at a time, each as soon as the file holds it.
// The whole send has one deadline, so a client that reads slowly cannot hold its worker for
// longer than the file takes at the service's minimum rate.
Sent S_SendFollowing(Request& r, const annexd::TempFile& temp, Spool& spool) {
    long long size;
    {
        std::unique_lock<std::mutex> hold(spool.lock);
        spool.changed.wait(hold, [&] { return spool.size >= 0 || spool.finished; });
        size = spool.size;
    }
    if (size < 0) return Sent::NotFound;
    if (size > INT32_MAX) {
        S_RequestError("Error creating the temporary file:", temp.Path());
        r.SetStatus(ATS_FILE_NOT_WRITTEN);
        return Sent::Refused;
    }
    ::posix_fadvise(temp.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    char sizeText[16];
    std::snprintf(sizeText, sizeof sizeText, "%d", static_cast<int>(size));
    r.SetField(ARB_FILE_SIZE, sizeText);
    int socket = r.connection->socket;
    const Clock::time_point deadline = Clock::now() + annexd::DataPhaseTimeout(r.connection->timeoutMs, size);
    const bool bounded = r.connection->timeoutMs > 0;
    const size_t piece = S_SendPiece(r.connection->timeoutMs);
    std::vector<char> transfer(static_cast<size_t>(std::min(static_cast<long long>(piece), std::max(size, 1LL))));
    if (NETPORT_SendBuffer(socket, r.buffer, kRequestSize) == -1) return Sent::SendFailed;
    // The pieces go out as full segments while the file lasts; the last one is flushed at once.
    struct Cork {
        int socket;
        explicit Cork(int s) : socket(s) { Set(1); }
        ~Cork() { Set(0); }
        void Set(int on) { ::setsockopt(socket, IPPROTO_TCP, TCP_CORK, &on, sizeof on); }
    } cork(socket);
    for (long long sent = 0; sent < size;) {
        const size_t want = static_cast<size_t>(std::min(static_cast<long long>(piece), size - sent));
        long long ready;
        {
            std::unique_lock<std::mutex> hold(spool.lock);
            spool.changed.wait(hold, [&] { return spool.written >= sent + static_cast<long long>(want) || spool.finished; });
            ready = spool.written;
        }
        // The extraction ended short of the size, or the file is shorter than the store wrote it.
        if (ready < sent + static_cast<long long>(want)) return Sent::Broken;
        if (S_ReadBlock(temp.Fd(), transfer.data(), want, sent) != want) return Sent::Broken;
        if (NETPORT_SendBuffer(socket, transfer.data(), static_cast<int>(want)) == -1 || (bounded && Clock::now() > deadline))
            return Sent::SendFailed;
        sent += static_cast<long long>(want);
    }
    return Sent::Whole;
}

void S_Retrieve(Request& r) {
    // The file lives as long as the request, so its deletion follows the final reply.
    r.temp = std::make_unique<annexd::TempFile>();
    annexd::TempFile& temp = *r.temp;
    bool reserved = temp.Reserve(std::time(nullptr));
    S_LogTransfer(r, "Retrieve", "from");
    if (!reserved) {
        S_RequestError("Error creating the temporary file:", temp.Path());
        r.SetStatus(ATS_FILE_NOT_WRITTEN);
        return;
    }
    Spool spool;
    const std::string dbmsId = r.Field(ARB_DATABASE_ID), noteId = r.Field(ARB_NOTE_ID);
    AttachmentDbList* list = r.connection->dbList;
    // The extraction's thread ends before the request does, however the send ends.
    struct Extraction {
        Spool& spool;
        std::thread thread;
        void End(bool stop) {
            {
                std::lock_guard<std::mutex> guard(spool.lock);
                spool.stop = stop;
            }
            if (thread.joinable()) thread.join();
        }
        ~Extraction() { End(true); }
    } extraction{spool, {}};
    try {
        extraction.thread = std::thread([&] { S_Extract(dbmsId, noteId, temp.Fd(), list, spool, true); });
    } catch (...) {
        S_Extract(dbmsId, noteId, temp.Fd(), list, spool, false);   // no thread: extract first, then send
    }
    Sent sent = S_SendFollowing(r, temp, spool);
    extraction.End(sent != Sent::Whole);
    switch (sent) {
    case Sent::NotFound:
        r.SetStatus(spool.rc != 0 ? S_StoreStatus(spool.rc) : ATS_FILE_NOT_WRITTEN);
        break;
    case Sent::Refused:
        break;
    case Sent::SendFailed:
        S_RequestError("Error sending a buffer to the client.");
        r.SetStatus(ATS_SEND_FAILED);
        break;
    case Sent::Whole:
        if (spool.rc == 0) break;
        [[fallthrough]];
    case Sent::Broken:
        // The client was promised the whole size: a file the store could not give whole must not
        // end in a reply that the client would read as file data, so the connection ends without one.
        S_RequestError("Error reading the temporary file:", temp.Path());
        r.dropConnection = true;
        break;
    }
}

void S_Delete(Request& r) {
    S_LogTransfer(r, "Delete", "from");
    int rc = NSFSTORE_DeleteAttachment(r.Field(ARB_DATABASE_ID).c_str(), r.Field(ARB_NOTE_ID).c_str(),
                                       r.connection->dbList);
    if (rc == 0) {
        r.SetField(ARB_DATABASE_ID, "");
        r.SetField(ARB_NOTE_ID, "");
    } else {
        r.SetStatus(S_StoreStatus(rc));
    }
}

void S_GetNextServer(Request& r) {
    AttachmentServerEntry entry{};
    AttachmentServerList* list = r.connection->serverList;
    if (list) {
        if (AttachmentServerAddress* address = LDBAL_GetNextServer(list)) {
            std::strncpy(entry.bytes, address->hostText, 256);       // no terminator when it fills the field
            std::strncpy(entry.bytes + 256, address->portText, 10);
        }
        char count[16];
        std::snprintf(count, sizeof count, "%2d", std::min(list->count, 99));   // the field holds two digits
        std::memcpy(entry.bytes + 266, count, 2);
    }
    std::string host(entry.bytes, strnlen(entry.bytes, 256));
    std::string port(entry.bytes + 256, strnlen(entry.bytes + 256, 10));
    MSLogMessage(MS_INFO, r.connection->appName, "Client:%16s - Port: %d - Get Next Server - Server: %s Port: %s",
                 r.connection->clientAddress, r.connection->port, host.c_str(), port.c_str());
    if (NETPORT_SendBuffer(r.connection->socket, entry.bytes, kServerEntrySize) == -1) {
        S_RequestError("Error sending a buffer to the client.");
        r.SetStatus(ATS_SEND_FAILED);
    }
}

// The handler of an admitted request; the buffer then holds the final reply.
void S_Handle(Request& r) {
    if (r.answerOnly) return;
    switch (r.code) {
    case ARB_INSERT: S_Insert(r); break;
    case ARB_RETRIEVE: S_Retrieve(r); break;
    case ARB_DELETE: S_Delete(r); break;
    default: S_GetNextServer(r); break;
    }
}

// Waits until the socket has data, the step's time-out or the deadline passes; false on time-out.
bool S_WaitForData(const Request& r) {
    for (;;) {
        int waitMs = -1;
        if (r.connection->timeoutMs > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(r.deadline - Clock::now()).count();
            if (left <= 0) return false;
            waitMs = static_cast<int>(std::min<long long>(left + 1, r.connection->timeoutMs));
        }
        pollfd p{r.connection->socket, POLLIN, 0};
        int n = ::poll(&p, 1, waitMs);
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return true;   // the next receive reports it
    }
}

}  // namespace

namespace annexd {

std::string Request::Field(int field) const {
    char text[257] = {};
    ATDBCOM_GetField(field, buffer, text);
    return text;
}

void Request::SetField(int field, const std::string& text) { ATDBCOM_SetField(field, buffer, text.c_str()); }

void Request::SetStatus(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d", value);
    SetField(ARB_STATUS, text);
}

std::chrono::milliseconds DataPhaseTimeout(int stepTimeoutMs, long long bytes) {
    long long rate = std::max<long long>(GetServiceLimits().minTransferBytesPerSecond, 1);
    long long ms = std::max(stepTimeoutMs, 0) + std::max(bytes, 0LL) / rate * 1000 + std::max(bytes, 0LL) % rate * 1000 / rate;
    return std::chrono::milliseconds(ms);
}

Admission AdmitRequest(Request& r) {
    char app[16] = {};
    ATDBCOM_GetField(ARB_APPLICATION, r.buffer, app);
    if (std::strncmp(app, r.connection->appName, 10) != 0) {
        r.SetStatus(ATS_WRONG_APPLICATION);
        r.answerOnly = true;
        return Admission::Serve;
    }
    r.code = FieldNumber(r.buffer, ARB_REQUEST_CODE);
    if (r.code < ARB_INSERT || r.code > ARB_GET_NEXT_SERVER) {
        MSLogMessage(MS_WARN, r.connection->appName, "Client:%16s - Port: %d - Unknown Request (%d)",
                     r.connection->clientAddress, r.connection->port, static_cast<int>(r.code));
        r.SetStatus(ATS_UNKNOWN_REQUEST);
        r.answerOnly = true;
        return Admission::Serve;
    }
    NETPORT_SendBuffer(r.connection->socket, r.buffer, kRequestSize);   // the echo; its result is not used
    if (r.code != ARB_INSERT) return Admission::Serve;
    r.size = FieldNumber(r.buffer, ARB_FILE_SIZE);
    long long maxBytes = std::min<long long>(GetServiceLimits().maxInsertBytes, INT32_MAX);
    r.temp = std::make_unique<TempFile>();
    if (r.size < 0 || r.size > maxBytes) {
        r.status = ATS_BAD_SIZE;   // no data is read
        return Admission::Serve;
    }
    if (!r.temp->Reserve(std::time(nullptr)) || r.temp->Path().size() >= sizeof(NsfAttachmentRecord::filePath)) {
        S_RequestError("Error creating the temporary file:", r.temp->Path());
        r.status = ATS_TEMP_NOT_CREATED;   // no data is read
        return Admission::Serve;
    }
    r.block.resize(static_cast<size_t>(std::min<long long>(static_cast<long long>(kReceiveBlock), std::max(r.size, 1LL))));
    if (r.size == 0) {
        S_FinishData(r);
        return Admission::Serve;
    }
    return Admission::ReceiveData;
}

bool ReceiveData(Request& r) {
    while (r.received < r.size) {
        int ask = static_cast<int>(std::min<long long>(static_cast<long long>(kReceiveBlock), r.size - r.received));
        if (r.filled + static_cast<size_t>(ask) > r.block.size()) {
            S_Flush(r);
            return false;   // one block per call: other connections of the loop get their turn
        }
        int rc = netport::ReceivePart(r.connection->socket, r.block.data() + r.filled, ask, &r.chunkHave);
        if (rc == 0) return false;
        if (rc < 0) {
            FailData(r, kReceiveFailed);
            return true;
        }
        r.filled += static_cast<size_t>(ask);
        r.received += ask;
        r.chunkHave = 0;
    }
    S_FinishData(r);
    return true;
}

void FailData(Request& r, const char* why) {
    S_RequestError(why ? why : kReceiveFailed);
    r.status = ATS_RECEIVE_FAILED;
    r.filled = 0;
    S_FinishData(r);
}

void ServeRequest(std::unique_ptr<Request> request) {
    if (!request) return;
    Request& r = *request;
    ConnectionRec* connection = r.connection;
    if (!NSFSTORE_InitThread()) {
        request.reset();
        EndConnection(connection);
        return;
    }
    try {
        S_Handle(r);
    } catch (...) {
        r.dropConnection = true;   // out of memory inside a handler: end without a reply
    }
    NSFSTORE_TermThread();
    if (!r.dropConnection) NETPORT_SendBuffer(connection->socket, r.buffer, kRequestSize);
    request.reset();   // the temporary file goes before the connection's end is known to the listener
    EndConnection(connection);
}

void ServeConnection(ConnectionRec* connection) {
    if (!connection) return;
    std::unique_ptr<Request> request;
    try {
        request = std::make_unique<Request>();
    } catch (...) {
        EndConnection(connection);
        return;
    }
    Request& r = *request;
    r.connection = connection;
    if (NETPORT_ReceiveBuffer(connection->socket, r.buffer, kRequestSize) == -1) {
        S_RequestError(kReceiveFailed);
        request.reset();
        EndConnection(connection);
        return;
    }
    try {
        if (AdmitRequest(r) == Admission::ReceiveData) {
            r.deadline = Clock::now() + DataPhaseTimeout(connection->timeoutMs, r.size);
            while (!ReceiveData(r)) {
                if (!S_WaitForData(r)) {
                    FailData(r, kReceiveFailed);
                    break;
                }
            }
        }
    } catch (...) {
        r.dropConnection = true;
    }
    ServeRequest(std::move(request));
}

}  // namespace annexd
