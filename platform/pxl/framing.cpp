// Length-prefixed frames over a TCP socket, and connecting with time-outs.
#include "platform/pxl/framing.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace pxl {

// Sends and receives length-prefixed messages over a TCP socket, and opens such a socket. WriteAll
// and ReadAll repeat send and recv until the full size has passed, and the frame functions build
// on them. A reader calls ReadFrameLength first and then ReadAll for that many bytes. After a
// failure the stream may stand in the middle of a frame, so the connection cannot carry further
// frames.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SendFrame(int fd, const std::string& message) {
    if (message.size() > kMaxFrame) return false;
    uint32_t n = static_cast<uint32_t>(message.size());
    // Highest byte first: a message of 300 bytes gets the prefix 0, 0, 1, 44.
    unsigned char prefix[4] = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                               static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
    // One send for small frames keeps a request in one segment.
    if (message.size() <= 65536) {
        std::string frame(reinterpret_cast<char*>(prefix), 4);
        frame += message;
        return WriteAll(fd, frame.data(), frame.size());
    }
    return WriteAll(fd, prefix, 4) && WriteAll(fd, message.data(), message.size());
}

bool ReadFrameLength(int fd, uint32_t* length) {
    unsigned char prefix[4];
    if (!ReadAll(fd, prefix, 4)) return false;
    // The shifted bytes are widened first, because a byte of 128 or more shifted by 24 would
    // overflow a signed int.
    uint32_t n = (uint32_t{prefix[0]} << 24) | (uint32_t{prefix[1]} << 16) | (uint32_t{prefix[2]} << 8) | prefix[3];
    // Checked before the length is handed over, since the host sizes its buffer by it.
    if (n > kMaxFrame) return false;
    *length = n;
    return true;
}

int Connect(const std::string& host, const std::string& port, int timeoutSeconds) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    // Addresses are tried in the resolver's order until one connects; the caller then owns the
    // descriptor.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Limits each later recv and send, whose time-out makes ReadAll or WriteAll return false; 0 or
    // less sets no limit.
    if (timeoutSeconds > 0) {
        timeval tv{timeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    return fd;
}

}  // namespace pxl
