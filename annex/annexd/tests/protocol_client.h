// A client of the attachment request protocol for tests, built from the protocol's own table of
// fields (offsets and widths), not from the server's code: it writes requests byte by byte and
// reads echoes, data and replies from a real TCP connection on 127.0.0.1.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace wire {

// Field offsets and widths of the 360-byte request.
struct Field { int offset; int width; };
constexpr Field kCode{0, 2}, kStatus{2, 2}, kApp{4, 10}, kKey{14, 56}, kSize{70, 10}, kName{80, 256},
    kDbId{336, 10}, kNoteId{346, 10}, kCategory{356, 4};
constexpr int kRequest = 360;
constexpr int kEntry = 268;

struct Buffer {
    char bytes[kRequest] = {};
    Buffer& Set(Field f, const std::string& text) {
        std::memset(bytes + f.offset, 0, f.width);
        std::memcpy(bytes + f.offset, text.data(), std::min<size_t>(text.size(), f.width));
        return *this;
    }
    // The value: the bytes up to the first NUL, or the whole field.
    std::string Get(Field f) const {
        const char* p = bytes + f.offset;
        return std::string(p, strnlen(p, f.width));
    }
    std::string Raw(Field f) const { return std::string(bytes + f.offset, f.width); }
    bool operator==(const Buffer& other) const { return std::memcmp(bytes, other.bytes, kRequest) == 0; }
};

inline Buffer Request(const std::string& code, const std::string& app) {
    Buffer b;
    b.Set(kCode, code).Set(kStatus, "  ").Set(kApp, app);
    return b;
}

// The client waits long enough for a loaded machine running the whole suite in parallel: a
// connection may sit in the server's backlog while earlier ones are served.
class Client {
public:
    // receiveBuffer > 0: the socket's receive buffer (a client that takes little while it does not read).
    explicit Client(uint16_t port, int timeoutMs = 90000, int receiveBuffer = 0) : timeoutMs_(timeoutMs) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Client() { Close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool Send(const void* data, size_t length) {
        const char* p = static_cast<const char*>(data);
        while (length > 0) {
            ssize_t n = ::send(fd_, p, length, MSG_NOSIGNAL);
            if (n <= 0) return false;
            p += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Send(const Buffer& b) { return Send(b.bytes, kRequest); }
    bool Send(const std::string& data) { return Send(data.data(), data.size()); }

    // Receives exactly length bytes within the time-out; false on end of stream or time-out.
    bool Receive(void* data, size_t length) {
        char* p = static_cast<char*>(data);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
        while (length > 0) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now()).count());
            pollfd pfd{fd_, POLLIN, 0};
            if (left <= 0 || ::poll(&pfd, 1, left) <= 0) return false;
            ssize_t n = ::recv(fd_, p, length, 0);
            if (n <= 0) return false;
            p += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Receive(Buffer& b) { return Receive(b.bytes, kRequest); }
    // One blocking receive of at most length bytes, as a plain receiver reads a stream (no poll
    // first; the socket's receive time-out bounds the wait): the bytes received, 0 at the end of the
    // stream or on a time-out or failure.
    size_t ReceiveSome(void* data, size_t length) {
        if (!receiveTimeoutSet_) {
            timeval t{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
            receiveTimeoutSet_ = true;
        }
        ssize_t n;
        do n = ::recv(fd_, data, length, 0);
        while (n < 0 && errno == EINTR);
        return n > 0 ? static_cast<size_t>(n) : 0;
    }
    bool ReceiveString(std::string& out, size_t length) {
        out.assign(length, '\0');
        return length == 0 || Receive(out.data(), length);
    }
    // True when the server closed the connection with nothing more to read.
    bool AtEnd() {
        char c;
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs_) <= 0) return false;
        return ::recv(fd_, &c, 1, 0) <= 0;
    }

private:
    int fd_ = -1;
    int timeoutMs_;
    bool receiveTimeoutSet_ = false;
};

}  // namespace wire

namespace wire {

// One whole request exchange as the protocol runs it; every step's outcome is kept for asserts.
struct Exchange {
    Buffer sent, echo, header, final;
    bool gotEcho = false, gotHeader = false, gotFinal = false;
    std::string data;   // Retrieve: the file; Get Next Server: the 268-byte entry
};

// Insert: request, echo, the file's bytes, final reply.
inline Exchange Insert(uint16_t port, const std::string& app, const std::string& name, const std::string& bytes,
                       const std::string& sizeText = "") {
    Exchange x;
    x.sent = Request(" 1", app);
    x.sent.Set(kKey, "SUSP-0001").Set(kName, name).Set(kCategory, "CLM");
    x.sent.Set(kSize, sizeText.empty() ? std::to_string(bytes.size()) : sizeText);
    Client c(port);
    if (!c.Send(x.sent)) return x;
    x.gotEcho = c.Receive(x.echo);
    if (x.gotEcho && !bytes.empty() && !c.Send(bytes)) return x;
    x.gotFinal = c.Receive(x.final);
    return x;
}

// Retrieve: request, echo, then either the header reply and the file or nothing, final reply.
inline Exchange Retrieve(uint16_t port, const std::string& app, const std::string& dbId, const std::string& noteId,
                         const std::string& name = "claim.pdf") {
    Exchange x;
    x.sent = Request(" 2", app);
    x.sent.Set(kDbId, dbId).Set(kNoteId, noteId).Set(kName, name);
    Client c(port);
    if (!c.Send(x.sent)) return x;
    x.gotEcho = c.Receive(x.echo);
    Buffer next;
    if (!c.Receive(next)) return x;
    if (next.Get(kStatus) == x.sent.Get(kStatus)) {
        // A reply that keeps the status is the header; the file and the final reply follow.
        x.header = next;
        x.gotHeader = true;
        if (!c.ReceiveString(x.data, std::stoul(next.Get(kSize)))) return x;
        x.gotFinal = c.Receive(x.final);
    } else {
        x.final = next;
        x.gotFinal = true;
    }
    return x;
}

inline Exchange Delete(uint16_t port, const std::string& app, const std::string& dbId, const std::string& noteId) {
    Exchange x;
    x.sent = Request(" 3", app);
    x.sent.Set(kDbId, dbId).Set(kNoteId, noteId).Set(kName, "claim.pdf");
    Client c(port);
    if (!c.Send(x.sent)) return x;
    x.gotEcho = c.Receive(x.echo);
    x.gotFinal = c.Receive(x.final);
    return x;
}

inline Exchange GetNextServer(uint16_t port, const std::string& app) {
    Exchange x;
    x.sent = Request(" 4", app);
    Client c(port);
    if (!c.Send(x.sent)) return x;
    x.gotEcho = c.Receive(x.echo);
    if (!c.ReceiveString(x.data, kEntry)) return x;
    x.gotFinal = c.Receive(x.final);
    return x;
}

// A request answered by the final reply alone (wrong application, unknown code).
inline Exchange FinalOnly(uint16_t port, const Buffer& request) {
    Exchange x;
    x.sent = request;
    Client c(port);
    if (!c.Send(x.sent)) return x;
    x.gotFinal = c.Receive(x.final);
    return x;
}

inline std::string EntryHost(const std::string& e) { return std::string(e.data(), strnlen(e.data(), 256)); }
inline std::string EntryPort(const std::string& e) { return std::string(e.data() + 256, strnlen(e.data() + 256, 10)); }
inline std::string EntryCount(const std::string& e) { return e.substr(266, 2); }

}  // namespace wire
