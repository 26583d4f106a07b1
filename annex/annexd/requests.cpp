// One request: the checks and the echo, an Insert's data phase, the Insert, Delete and Get Next
// Server handlers, and the final reply. The listener's event loop admits requests, takes Insert
// data and answers what needs no store; a worker thread does the rest.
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

constexpr const char* kRequestFailed = "Unable to process a request.";
// Most bytes of an Insert's data taken from the socket, and written to its file, per turn of the loop
// (as a plain receiver reads a stream: 1 MB blocks, one write of what came).
constexpr size_t kReceiveBlock = 1 << 20;

using annexd::RequestError;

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

// The block the listener's loop receives every Insert's data into: one per loop thread, touched
// once, so a connection holds no buffer while its data comes.
std::vector<char>& S_LoopBlock() {
    static thread_local std::vector<char> block(kReceiveBlock);
    return block;
}

// All data is in: the file is complete, or the status says why not.
void S_FinishData(Request& r) {
    if (r.status == 0 && !r.temp->FinishWriting()) {
        RequestError("Error writing to the temporary file:", r.temp->Path());
        r.status = ATS_FILE_NOT_WRITTEN;
    }
}

void S_StoreFile(Request& r) {
    auto* record = static_cast<NsfAttachmentRecord*>(std::calloc(1, sizeof(NsfAttachmentRecord)));
    if (!record) {
        RequestError("Memory allocation error.");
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
        r.SetStatus(annexd::StoreStatus(rc));
    }
    std::free(record);
}

void S_Insert(Request& r) {
    if (r.status != 0) {
        r.SetStatus(r.status);
    } else {
        S_StoreFile(r);
    }
    annexd::LogTransfer(r, "Insert", "into");
}

void S_Delete(Request& r) {
    annexd::LogTransfer(r, "Delete", "from");
    int rc = NSFSTORE_DeleteAttachment(r.Field(ARB_DATABASE_ID).c_str(), r.Field(ARB_NOTE_ID).c_str(),
                                       r.connection->dbList);
    if (rc == 0) {
        r.SetField(ARB_DATABASE_ID, "");
        r.SetField(ARB_NOTE_ID, "");
    } else {
        r.SetStatus(annexd::StoreStatus(rc));
    }
}

// Sends all of the bytes at once, or none that matter: a client that does not take a few hundred
// bytes into its buffers loses its connection rather than holding up the loop.
bool S_SendAtOnce(int socket, const char* bytes, size_t length) {
    for (size_t sent = 0; sent < length;) {
        ssize_t n = ::send(socket, bytes + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
    return true;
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
    if (!S_SendAtOnce(r.connection->socket, entry.bytes, kServerEntrySize)) {
        RequestError("Error sending a buffer to the client.");
        r.SetStatus(ATS_SEND_FAILED);
    }
}

// The handler of an admitted request a worker serves; the buffer then holds the final reply.
void S_Handle(Request& r) {
    if (r.answerOnly) return;
    switch (r.code) {
    case ARB_INSERT: S_Insert(r); break;
    case ARB_DELETE: S_Delete(r); break;
    default: break;   // the loop's own: refusals, Get Next Server and a Retrieve's sending
    }
}

// A Retrieve served on the calling thread: the extraction, then the sending, waiting for the
// socket (at most the step's time-out each time) where the loop would go on with others.
void S_RetrieveHere(Request& r) {
    annexd::Extraction job;
    if (!annexd::PrepareRetrieve(r, job)) {
        annexd::SendFinalAtOnce(r);
        return;
    }
    if (NSFSTORE_InitThread()) {
        annexd::Extract(job);
        NSFSTORE_TermThread();
    } else {
        ATDBCOM_FreeDbList(job.dbList);
        r.sender.reset();
        return;
    }
    for (;;) {
        annexd::Sender::Step step = r.sender->Pump(r);
        if (step == annexd::Sender::Step::Done || step == annexd::Sender::Step::Dropped) return;
        pollfd p{r.connection->socket, POLLOUT, 0};
        int waitMs = r.connection->timeoutMs > 0 ? r.connection->timeoutMs : -1;
        if (::poll(&p, 1, waitMs) == 0 || Clock::now() > r.sender->Deadline()) {
            RequestError("Error sending a buffer to the client.");
            return;
        }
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

void RequestError(const char* detail, const std::string& path) {
    if (path.empty()) {
        ErrorLog(0, kServiceLogSource, "%s %s", kRequestFailed, detail);
    } else {
        ErrorLog(0, kServiceLogSource, "%s %s %s", kRequestFailed, detail, path.c_str());
    }
}

int StoreStatus(int code) { return code >= 1 && code <= 13 ? ATS_STORE_BASE + code : ATS_STORE_OTHER; }

void LogTransfer(Request& r, const char* what, const char* preposition) {
    std::string server, file;
    S_LookUp(r, r.Field(ARB_DATABASE_ID), server, file);
    MSLogMessage(MS_INFO, r.connection->appName, "Client:%16s - Port: %d - %s %s %s %s %s", r.connection->clientAddress,
                 r.connection->port, what, S_Printable(r.Field(ARB_FILE_NAME)).c_str(), preposition, server.c_str(),
                 file.c_str());
}

void SendFinalAtOnce(Request& r) { S_SendAtOnce(r.connection->socket, r.buffer, kRequestSize); }

bool AnswerAtOnce(Request& r) {
    if (!r.answerOnly && r.code != ARB_GET_NEXT_SERVER) return false;
    if (!r.answerOnly) S_GetNextServer(r);
    SendFinalAtOnce(r);
    return true;
}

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
        RequestError("Error creating the temporary file:", r.temp->Path());
        r.status = ATS_TEMP_NOT_CREATED;   // no data is read
        return Admission::Serve;
    }
    if (r.size == 0) {
        S_FinishData(r);
        return Admission::Serve;
    }
    return Admission::ReceiveData;
}

bool ReceiveData(Request& r) {
    std::vector<char>& block = S_LoopBlock();
    int ask = static_cast<int>(std::min<long long>(static_cast<long long>(block.size()), r.size - r.received));
    int have = 0;
    int rc = netport::ReceivePart(r.connection->socket, block.data(), ask, &have);
    if (rc < 0) {
        FailData(r, kReceiveFailed);
        return true;
    }
    // What came is written at once: the block is the next connection's in the loop's next turn.
    if (have > 0) r.temp->Write(block.data(), static_cast<size_t>(have));
    r.received += have;
    if (r.received < r.size) return false;   // one block per call: other connections get their turn
    S_FinishData(r);
    return true;
}

void FailData(Request& r, const char* why) {
    RequestError(why ? why : kReceiveFailed);
    r.status = ATS_RECEIVE_FAILED;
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
    if (AnswerAtOnce(r)) r.dropConnection = true;   // already answered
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
        RequestError(kReceiveFailed);
        request.reset();
        EndConnection(connection);
        return;
    }
    try {
        Admission admission = AdmitRequest(r);
        if (admission == Admission::Serve && !r.answerOnly && r.code == ARB_RETRIEVE) {
            S_RetrieveHere(r);
            request.reset();
            EndConnection(connection);
            return;
        }
        if (admission == Admission::ReceiveData) {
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
