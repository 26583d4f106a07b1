// One connection, one request: receiving the 360-byte request, the application check, the echo,
// the Insert, Retrieve, Delete and Get Next Server handlers, and the final reply.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <memory>
#include <vector>

#include "annex/annexd/atdbcom.h"
#include "annex/annexd/service.h"
#include "annex/annexd/tempfile.h"
#include "platform/nsfstore/nsfstore.h"
#include "platform/os/os.h"
#include "utilbox/elog.h"
#include "utilbox/mslog.h"

namespace {

constexpr const char* kSource = "ATDBCOM";
constexpr const char* kRequestFailed = "Unable to process a request.";
constexpr int kChunk = 16384;            // bytes of one receive or send on the wire
constexpr size_t kBlock = 64 * kChunk;   // bytes of one read or write of the file behind them

// What one request works with: the connection, its buffer and its transfer buffer. The transfer
// buffer holds a block of the file: chunks are received into it and sent out of it, so the file
// is read and written a block at a time and never held whole in memory.
struct Request {
    ConnectionRec* connection;
    char buffer[kRequestSize];
    std::vector<char> transfer = std::vector<char>(kBlock);
    bool dropConnection = false;   // end without the final reply

    std::string Field(int field) const {
        char text[257] = {};
        ATDBCOM_GetField(field, buffer, text);
        return text;
    }
    void SetField(int field, const std::string& text) { ATDBCOM_SetField(field, buffer, text.c_str()); }
    void SetStatus(int status) {
        char text[16];
        std::snprintf(text, sizeof text, "%2d", status);
        SetField(ARB_STATUS, text);
    }
    const char* App() const { return connection->appName; }
};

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

// A client's text as it goes into a log line: line breaks and other control bytes are written as
// "\xHH", so that no request can end the line and add lines of its own.
std::string S_Printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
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
    MSLogMessage(MS_INFO, r.App(), "Client:%16s - Port: %d - %s %s %s %s %s", r.connection->clientAddress,
                 r.connection->port, what, S_Printable(r.Field(ARB_FILE_NAME)).c_str(), preposition, server.c_str(),
                 file.c_str());
}

// Receives the announced bytes into the reserved file, in chunks gathered into blocks that are
// written whole. The status, when something failed.
int S_ReceiveFile(Request& r, annexd::TempFile& temp, long long size) {
    int status = 0;
    bool writeFailed = false;
    size_t filled = 0;
    auto flush = [&] {
        if (!writeFailed && filled > 0 && !temp.Write(r.transfer.data(), filled)) writeFailed = true;
        filled = 0;
    };
    for (long long received = 0; received < size;) {
        int ask = static_cast<int>(std::min<long long>(kChunk, size - received));
        if (NETPORT_ReceiveBuffer(r.connection->socket, r.transfer.data() + filled, ask) == -1) {
            S_RequestError("Error receiving a buffer from the client.");
            status = ATS_RECEIVE_FAILED;
            break;
        }
        filled += static_cast<size_t>(ask);
        received += ask;
        if (filled + kChunk > r.transfer.size()) flush();
    }
    flush();
    if (!temp.CloseForWriting()) writeFailed = true;
    if (status == 0 && writeFailed) {
        S_RequestError("Error writing to the temporary file:", temp.Path());
        status = ATS_FILE_NOT_WRITTEN;
    }
    return status;
}

void S_StoreFile(Request& r, const annexd::TempFile& temp, long long size) {
    auto* record = static_cast<NsfAttachmentRecord*>(std::calloc(1, sizeof(NsfAttachmentRecord)));
    if (!record) {
        S_RequestError("Memory allocation error.");
        r.SetStatus(ATS_NO_MEMORY);
        return;
    }
    std::snprintf(record->attachmentKey, sizeof record->attachmentKey, "%s", r.Field(ARB_ATTACHMENT_KEY).c_str());
    std::snprintf(record->fileName, sizeof record->fileName, "%s", r.Field(ARB_FILE_NAME).c_str());
    std::snprintf(record->filePath, sizeof record->filePath, "%s", temp.Path().c_str());
    record->fileSize = static_cast<int32_t>(size);
    std::snprintf(record->fileSizeText, sizeof record->fileSizeText, "%s", r.Field(ARB_FILE_SIZE).c_str());
    std::snprintf(record->workCategory, sizeof record->workCategory, "%s", r.Field(ARB_WORK_CATEGORY).c_str());
    int rc = NSFSTORE_AddAttachment(record, r.connection->dbList);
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
    annexd::TempFile temp;
    long long size = annexd::FieldNumber(r.buffer, ARB_FILE_SIZE);
    long long maxBytes = std::min<long long>(annexd::GetServiceLimits().maxInsertBytes, INT32_MAX);
    bool received = false;
    if (size < 0 || size > maxBytes) {
        r.SetStatus(ATS_BAD_SIZE);   // no data is read
    } else if (!temp.Reserve(std::time(nullptr)) || temp.Path().size() >= sizeof(NsfAttachmentRecord::filePath)) {
        S_RequestError("Error creating the temporary file:", temp.Path());
        r.SetStatus(ATS_TEMP_NOT_CREATED);   // no data is read
    } else if (int status = S_ReceiveFile(r, temp, size)) {
        r.SetStatus(status);
    } else {
        received = true;
    }
    if (received) S_StoreFile(r, temp, size);
    S_LogTransfer(r, "Insert", "into");
}

// Reads up to length bytes of the file; fewer only at its end or on a failed read.
size_t S_ReadBlock(int fd, char* bytes, size_t length) {
    size_t got = 0;
    while (got < length) {
        ssize_t n = ::read(fd, bytes + got, length - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

// Sends the extracted file: the header reply with its size, then the bytes in chunks, read from
// the file a block at a time.
void S_SendFile(Request& r, const annexd::TempFile& temp) {
    int fd = ::open(os::ResolvePath(temp.Path()).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    bool opened = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    long long size = opened ? static_cast<long long>(info.st_size) : -1;
    if (!opened || size > INT32_MAX) {
        if (fd >= 0) ::close(fd);
        S_RequestError("Error creating the temporary file:", temp.Path());
        r.SetStatus(ATS_FILE_NOT_WRITTEN);
        return;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    char sizeText[16];
    std::snprintf(sizeText, sizeof sizeText, "%d", static_cast<int>(size));
    r.SetField(ARB_FILE_SIZE, sizeText);
    int socket = r.connection->socket;
    bool ok = NETPORT_SendBuffer(socket, r.buffer, kRequestSize) != -1;
    for (long long sent = 0; ok && sent < size;) {
        size_t want = static_cast<size_t>(std::min<long long>(static_cast<long long>(r.transfer.size()), size - sent));
        size_t block = S_ReadBlock(fd, r.transfer.data(), want);
        if (block == 0) {
            // The client was promised the whole size: a short file must not end in a reply that
            // the client would read as file data, so the connection ends without one.
            S_RequestError("Error reading the temporary file:", temp.Path());
            r.dropConnection = true;
            break;
        }
        for (size_t at = 0; ok && at < block; at += kChunk) {
            int n = static_cast<int>(std::min<size_t>(kChunk, block - at));
            ok = NETPORT_SendBuffer(socket, r.transfer.data() + at, n) != -1;
        }
        sent += static_cast<long long>(block);
    }
    if (!ok) {
        S_RequestError("Error sending a buffer to the client.");
        r.SetStatus(ATS_SEND_FAILED);
    }
    ::close(fd);
}

void S_Retrieve(Request& r) {
    annexd::TempFile temp;
    bool reserved = temp.Reserve(std::time(nullptr));
    S_LogTransfer(r, "Retrieve", "from");
    if (!reserved) {
        S_RequestError("Error creating the temporary file:", temp.Path());
        r.SetStatus(ATS_FILE_NOT_WRITTEN);
        return;
    }
    temp.CloseForWriting();   // the store writes the file under its reserved name
    int rc = NSFSTORE_RetrieveAttachment(r.Field(ARB_DATABASE_ID).c_str(), r.Field(ARB_NOTE_ID).c_str(),
                                         temp.Path().c_str(), r.connection->dbList);
    if (rc != 0) {
        r.SetStatus(S_StoreStatus(rc));
        return;
    }
    S_SendFile(r, temp);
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
    MSLogMessage(MS_INFO, r.App(), "Client:%16s - Port: %d - Get Next Server - Server: %s Port: %s",
                 r.connection->clientAddress, r.connection->port, host.c_str(), port.c_str());
    if (NETPORT_SendBuffer(r.connection->socket, entry.bytes, kServerEntrySize) == -1) {
        S_RequestError("Error sending a buffer to the client.");
        r.SetStatus(ATS_SEND_FAILED);
    }
}

// The application check, the echo and the handler; the buffer then holds the final reply.
void S_Handle(Request& r) {
    char app[16] = {};
    ATDBCOM_GetField(ARB_APPLICATION, r.buffer, app);
    if (std::strncmp(app, r.connection->appName, 10) != 0) {
        r.SetStatus(ATS_WRONG_APPLICATION);
        return;
    }
    long long code = annexd::FieldNumber(r.buffer, ARB_REQUEST_CODE);
    if (code < ARB_INSERT || code > ARB_GET_NEXT_SERVER) {
        MSLogMessage(MS_WARN, r.App(), "Client:%16s - Port: %d - Unknown Request (%d)", r.connection->clientAddress,
                     r.connection->port, static_cast<int>(code));
        r.SetStatus(ATS_UNKNOWN_REQUEST);
        return;
    }
    NETPORT_SendBuffer(r.connection->socket, r.buffer, kRequestSize);   // the echo; its result is not used
    switch (code) {
    case ARB_INSERT: S_Insert(r); break;
    case ARB_RETRIEVE: S_Retrieve(r); break;
    case ARB_DELETE: S_Delete(r); break;
    default: S_GetNextServer(r); break;
    }
}

}  // namespace

namespace annexd {

void ServeConnection(ConnectionRec* connection) {
    if (!connection) return;
    if (!NSFSTORE_InitThread()) {
        EndConnection(connection);
        return;
    }
    auto request = std::make_unique<Request>();
    Request& r = *request;
    r.connection = connection;
    if (NETPORT_ReceiveBuffer(connection->socket, r.buffer, kRequestSize) == -1) {
        S_RequestError("Error receiving a buffer from the client.");
        NSFSTORE_TermThread();
        EndConnection(connection);
        return;
    }
    annexd::MarkBusy(connection);
    try {
        S_Handle(r);
    } catch (...) {
        r.dropConnection = true;   // out of memory inside a handler: end without a reply
    }
    NSFSTORE_TermThread();
    if (!r.dropConnection) NETPORT_SendBuffer(connection->socket, r.buffer, kRequestSize);
    EndConnection(connection);
}

}  // namespace annexd
