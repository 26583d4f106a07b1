// Frames of LNQ over a stream socket.
#include "platform/lnq/wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace lnq {
namespace {

// Packs and unpacks frames made of the mark "LNQ1", a body length and a body of four parts, each
// with its own length in front. Lengths are four bytes, highest first, so the part "PCI" becomes
// 0, 0, 0, 3 and then its three letters. Reading and writing loop until all bytes have passed,
// since one socket call may move fewer.
void PutPart(std::string& out, const std::string& part) {
    uint32_t n = static_cast<uint32_t>(part.size());
    char len[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
    out.append(len, 4);
    out += part;
}

bool ReadAll(int fd, char* buffer, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(fd, buffer + got, n - got, 0);
        if (r < 0 && errno == EINTR) continue;
        // Covers a closed connection (0) as well as errors and an expired receive timeout.
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

uint32_t ReadLength(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

std::string EncodeFrame(const Frame& frame) {
    std::string body;
    PutPart(body, frame.tranName);
    PutPart(body, frame.destination);
    PutPart(body, frame.applId);
    PutPart(body, frame.data);
    std::string out = "LNQ1";
    PutPart(out, body);
    return out;
}

// Returns 0, 8 when the stream ends or fails, or 16 when the frame is malformed.
int ReadFrame(int fd, Frame& frame) {
    unsigned char head[8];
    if (!ReadAll(fd, reinterpret_cast<char*>(head), 8)) return 8;
    if (std::string(reinterpret_cast<char*>(head), 4) != "LNQ1") return 16;
    uint32_t total = ReadLength(head + 4);
    // Checked before the body is allocated, as the length comes from the other side.
    if (total > kMaxFrame) return 16;
    std::string body(total, '\0');
    if (total && !ReadAll(fd, body.data(), total)) return 8;
    std::string* parts[4] = {&frame.tranName, &frame.destination, &frame.applId, &frame.data};
    size_t pos = 0;
    for (std::string* part : parts) {
        if (body.size() - pos < 4) return 16;
        uint32_t n = ReadLength(reinterpret_cast<const unsigned char*>(body.data() + pos));
        pos += 4;
        // pos never exceeds the body size, so this subtraction cannot wrap; adding n to pos might.
        if (n > body.size() - pos) return 16;
        part->assign(body, pos, n);
        pos += n;
    }
    // Bytes left over after the fourth part make the frame malformed.
    return pos == body.size() ? 0 : 16;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process.
        ssize_t w = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        sent += static_cast<size_t>(w);
    }
    return true;
}

}  // namespace lnq
