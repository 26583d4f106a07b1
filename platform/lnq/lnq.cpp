// LNQ over TCP: messaging handles with one lazily opened connection, transactions as data areas
// laid out by their definitions, and the send-and-receive exchange with the dictionary host.
#include "platform/lnq/lnq.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/lnq/tran_defs.h"
#include "platform/lnq/wire.h"
#include "platform/os/utf8.h"

// Keeps one TCP connection per messaging handle and exchanges fixed-layout data areas over it.
// Creating a handle only settles the endpoint; the first exchange connects, and a broken or
// malformed one closes the socket so that the next exchange connects again. A transaction pairs a
// borrowed definition with a data area of exactly that definition's size, which the field calls
// rely on when they use offsets. The handle also keeps the last accepted answer, so a system
// message can be opened as a transaction of its own.
struct LnqMessagingRec {
    std::string host = "127.0.0.1";
    std::string port = "7401";
    int fd = -1;
    std::string destination;
    std::string applId;
    std::string lastTranName;
    std::string lastData;
    long sent = 0;
};

struct LnqTranRec {
    const lnq::TranDef* def = nullptr;
    std::string data;
};

namespace {

// Parts that are absent keep the defaults: "hostA" changes only the host, ":7500" only the port.
void SplitEndpoint(LnqMessagingRec* m, const std::string& endpoint) {
    size_t colon = endpoint.rfind(':');
    if (colon == std::string::npos) {
        if (!endpoint.empty()) m->host = endpoint;
        return;
    }
    if (colon > 0) m->host = endpoint.substr(0, colon);
    m->port = endpoint.substr(colon + 1);
}

// Returns at once while a connection is open. Only IPv4 is asked for, and only the first address
// found is tried.
bool Connect(LnqMessagingRec* m) {
    if (m->fd >= 0) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(m->host.c_str(), m->port.c_str(), &hints, &found) != 0 || !found) return false;
    int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    bool ok = fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
    // Freed only after connect, which still reads the address from this list.
    freeaddrinfo(found);
    if (!ok) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    int one = 1;
    // Sends small frames at once instead of holding them back to be merged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The 60 seconds apply to each recv, not to a whole frame; when they run out, ReadFrame
    // returns 8, which is LNQ_TRANSPORT.
    timeval timeout{60, 0};   // a host that stops answering breaks the exchange
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Stored only once connected, so a descriptor of 0 or more means an open connection.
    m->fd = fd;
    return true;
}

void Disconnect(LnqMessagingRec* m) {
    if (m->fd >= 0) ::close(m->fd);
    m->fd = -1;
}

}  // namespace

LNQHANDLE LnqCreateMessaging(const char* endpoint) {
    auto* m = new LnqMessagingRec;
    std::string where = endpoint && *endpoint ? endpoint : "";
    if (where.empty()) {
        const char* env = std::getenv("HL_LNQ_HOST");
        if (env && *env) where = env;
    }
    SplitEndpoint(m, where);
    return m;
}

void LnqDestroyMessaging(LNQHANDLE* handle) {
    if (!handle || !*handle) return;
    Disconnect(*handle);
    delete *handle;
    *handle = nullptr;
}

// Clears *tran before the checks, so a failed open leaves null; a transaction still open in that
// variable must be closed first.
int LnqOpenTran(LNQHANDLE handle, LNQTRAN* tran, const char* name, int, int, ElogRecord*) {
    if (!tran) return 1;
    *tran = nullptr;
    const lnq::TranDef* def = name ? lnq::FindTranDef(name) : nullptr;
    if (!handle || !def) return 1;
    *tran = new LnqTranRec{def, std::string(def->size, ' ')};
    return 0;
}

int LnqCloseTran(LNQTRAN* tran) {
    if (!tran || !*tran) return 1;
    delete *tran;
    *tran = nullptr;
    return 0;
}

int LnqSetData(LNQTRAN tran, const char* data, size_t length) {
    if (!tran || !data) return 1;
    // The new area is built apart from the old one, so data may point into the transaction's own
    // area.
    std::string area(data, std::min(length, tran->def->size));
    area.resize(tran->def->size, ' ');
    tran->data = std::move(area);
    return 0;
}

// The area never changes size, so later fields keep their offsets. "TABLEX" in the 4-wide
// TABLE_CODE writes 4 bytes and fills none; "1" in the 2-wide STATUS_CODE writes 1 and blanks 1.
int LnqSetField(LNQTRAN tran, const char* field, const char* value, size_t length) {
    if (!tran || !field || !value) return 1;
    const lnq::FieldDef* f = lnq::FindField(*tran->def, field);
    if (!f) return 1;
    size_t n = std::min(length, f->width);
    tran->data.replace(f->offset, n, value, n);
    std::fill(tran->data.begin() + f->offset + n, tran->data.begin() + f->offset + f->width, ' ');
    return 0;
}

int LnqSetField(LNQTRAN tran, const char* field, const char* value) {
    // A null value gets length 0 to keep strlen off it; the call above then returns 1.
    return LnqSetField(tran, field, value, value ? std::strlen(value) : 0);
}

std::string LnqFieldText(LNQTRAN tran, const char* field) {
    if (!tran || !field) return {};
    const lnq::FieldDef* f = lnq::FindField(*tran->def, field);
    return f ? tran->data.substr(f->offset, f->width) : std::string();
}

// Blanks at the end stay, unlike in LnqGetNthField. An unknown field leaves an empty string in
// out.
int LnqGetField(LNQTRAN tran, const char* field, char* out, size_t outSize) {
    if (!out || outSize == 0) return 1;
    const lnq::FieldDef* f = tran && field ? lnq::FindField(*tran->def, field) : nullptr;
    if (!f) {
        out[0] = 0;
        return 1;
    }
    os::Utf8CopyTo(out, outSize, std::string_view(tran->data).substr(f->offset, f->width));   // a cut keeps whole characters
    return 0;
}

int LnqSetDestination(LNQHANDLE handle, const char* destination) {
    if (!handle) return 1;
    // Only the first 8 bytes are kept, and null clears the destination.
    handle->destination = destination ? std::string(destination).substr(0, 8) : "";
    return 0;
}

int LnqSetHeaderField(LNQHANDLE handle, const char* name, const char* value, int, ElogRecord*) {
    // QUOR_APPLID is the only header field accepted.
    if (!handle || !name || std::strcmp(name, "QUOR_APPLID") != 0) return 1;
    handle->applId = value ? value : "";
    return 0;
}

// send and recv may be the same transaction: the frame takes its own copy of the data, and recv
// changes only when the result is LNQ_OK.
int LnqSendAndRecv(LNQHANDLE handle, LNQTRAN send, int, LNQTRAN recv, int, ElogRecord*) {
    if (!handle || !send || !recv) return LNQ_TRANSPORT;
    if (!Connect(handle)) return LNQ_TRANSPORT;
    lnq::Frame out{send->def->name, handle->destination, handle->applId, send->data};
    // Counted before the write, so a failed write counts but a failed connect does not.
    ++handle->sent;
    if (!lnq::WriteAll(handle->fd, lnq::EncodeFrame(out))) {
        Disconnect(handle);
        return LNQ_TRANSPORT;
    }
    lnq::Frame in;
    int read = lnq::ReadFrame(handle->fd, in);
    if (read != 0) {
        Disconnect(handle);   // the stream cannot be trusted after a bad frame
        // ReadFrame's 8 and 16 have the same values as LNQ_TRANSPORT and LNQ_REFUSED, so they pass
        // through unchanged.
        return read;
    }
    const lnq::TranDef* def = lnq::FindTranDef(in.tranName);
    // The exact size is required because fields are later cut out of this data by their offsets.
    if (!def || in.data.size() != def->size) {
        Disconnect(handle);
        return LNQ_REFUSED;
    }
    // Kept before the name is examined, so system messages, host failures and answers of another
    // type can also be opened afterwards.
    handle->lastTranName = in.tranName;
    handle->lastData = in.data;
    if (in.tranName == "SM##") return LNQ_SYSTEM_MSG;
    if (in.tranName == "ER##") return LNQ_HOST_FAILURE;
    // Comparing pointers is enough, since each definition exists once in a static table. The
    // connection stays open because the frame itself was well formed.
    if (def != recv->def) return LNQ_REFUSED;
    recv->data = in.data;
    return LNQ_OK;
}

// The pointer belongs to the handle and can become invalid with the next exchange or when the
// handle is destroyed.
const char* LnqGetLastTranName(LNQHANDLE handle) {
    return handle ? handle->lastTranName.c_str() : "";
}

int LnqOpenTranWithReceivedData(LNQHANDLE handle, LNQTRAN* tran, ElogRecord* rec) {
    if (!handle || handle->lastTranName.empty()) return 1;
    if (LnqOpenTran(handle, tran, handle->lastTranName.c_str(), 0, 0, rec) != 0) return 1;
    (*tran)->data = handle->lastData;
    return 0;
}

int LnqGetNthField(LNQTRAN tran, int n, char* out, size_t outSize) {
    if (!out || outSize == 0) return 1;
    out[0] = 0;
    if (!tran || n < 0 || static_cast<size_t>(n) >= tran->def->fields.size()) return 1;
    const lnq::FieldDef& f = tran->def->fields[static_cast<size_t>(n)];
    std::string text = tran->data.substr(f.offset, f.width);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    os::Utf8CopyTo(out, outSize, text);   // a cut keeps whole characters
    return 0;
}

long LnqSentCount(LNQHANDLE handle) { return handle ? handle->sent : 0; }
