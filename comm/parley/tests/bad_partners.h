// Partners that misbehave towards a multi-session (for its tests and benchmark): a server child
// that answers every message, partners that trickle, stall mid-message or mid-header, or only
// connect and close, and a good partner that times its round trips.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "comm/ducts/tests/commtest.h"
#include "comm/parley/zmxmulti.h"

namespace badpartners {

using Clock = std::chrono::steady_clock;

// The network form of a message header: five words in network order.
inline std::string Header(uint32_t length, uint32_t word4 = 0) {
    uint32_t words[5] = {length, 0, 1, 0, word4};
    std::string out;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((w >> shift) & 0xFF);
    return out;
}

// Set in a serving child by SIGTERM: it ends its loop and exits as it would at the end of its time.
inline volatile sig_atomic_t g_stopServing = 0;

inline void StopServingOnTerm() {
    g_stopServing = 0;
    ::signal(SIGTERM, [](int) { g_stopServing = 1; });
}

// A polling multi-session on the names in a child process that answers every message with the
// message itself, for `seconds` or until SIGTERM (then it exits with 0). With `report`, it writes
// there at its end the longest any one receive and the answer's send took, in microseconds. Fork
// it before the caller starts any thread.
inline pid_t ServeAnswering(const char* names, int seconds, const char* report = nullptr) {
    return commtest::SpawnBounded(seconds + 10, [&] {
        StopServingOnTerm();
        ZMXErrorStruct error{};
        ZMXMultiSession multi(&error);
        if (multi.openWithNames(names, 1, 1) != 0) return 255;
        auto end = Clock::now() + std::chrono::seconds(seconds);
        double longest = 0;
        while (!g_stopServing && Clock::now() < end) {
            ZMXMessage message(&error);
            ZMXChainSession* from = nullptr;
            const auto start = Clock::now();
            if (multi.receive(&message, &from) == 0) {
                from->send(&message);
                from->returnToList();
            }
            longest = std::max(longest, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        if (report) os::WriteWholeFile(report, std::to_string(longest));
        return 0;
    });
}

// A raw partner that has done the open handshake.
inline int Handshaken(int port) {
    int fd = commtest::ConnectRaw(port);
    if (fd < 0) return -1;
    commtest::SendAll(fd, Header(20));
    if (commtest::RecvExactly(fd, 20).size() != 20) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// SlowReader sends an 8 MB message and takes its answer 16 KB at a time, one piece each half second;
// LongSender sends 64 MB messages (the longest a session takes) one after another, each once the
// answer to the last has been read; LongUnfinished sends all of a 64 MB message but its last byte.
enum class Kind { Trickle, StallInMessage, StallInHeader, ConnectAndClose, SlowReader, LongSender, LongUnfinished };

// Partners of the given kinds on a port, each in a thread of its own, until Stop.
class Crowd {
public:
    Crowd(int port, const std::vector<Kind>& kinds) {
        for (Kind kind : kinds) threads_.emplace_back([this, port, kind] { Run(port, kind); });
    }
    ~Crowd() { Stop(); }
    void Stop() {
        stop_ = true;
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }
    // Partners the server closed while they were still sending or waiting.
    int Dropped() const { return dropped_; }
    // Partners that have sent what they send before they stall or trickle (at least once).
    int Engaged() const { return engaged_; }
    // Whole answers taken by long senders.
    int Answered() const { return answered_; }

private:
    bool Pause(int ms) {
        for (int waited = 0; waited < ms && !stop_; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !stop_;
    }
    // Sends all of bytes unless the partner is stopped or the connection ends first.
    bool SendUnlessStopped(int fd, const char* bytes, size_t size) {
        for (size_t sent = 0; sent < size;) {
            if (stop_) return false;
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent += size_t(n);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        }
        return true;
    }
    bool SendUnlessStopped(int fd, const std::string& bytes) { return SendUnlessStopped(fd, bytes.data(), bytes.size()); }
    // Reads and discards `size` bytes unless the partner is stopped or the connection ends first.
    bool ReadUnlessStopped(int fd, size_t size, char* buffer, size_t capacity) {
        while (size > 0) {
            if (stop_) return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(fd, buffer, std::min(size, capacity), MSG_DONTWAIT);
            if (n > 0) size -= size_t(n);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        }
        return true;
    }
    static bool Closed(int fd) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        char byte;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
    }
    // Waits up to `ms` for the server to close the connection (noticed at once); true when it did.
    bool ClosedWithin(int fd, int ms) {
        for (int waited = 0; waited < ms && !stop_; waited += 50) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, std::min(50, ms - waited)) > 0) return Closed(fd);
        }
        return false;
    }
    void Run(int port, Kind kind) {
        while (!stop_) {
            if (kind == Kind::ConnectAndClose) {
                int fd = commtest::ConnectRaw(port);
                if (fd >= 0) ::close(fd);
                Pause(20);
                continue;
            }
            int fd = Handshaken(port);
            if (fd < 0) {
                Pause(20);
                continue;
            }
            if (kind == Kind::SlowReader) {
                // A small receive buffer, so the answer cannot vanish into the partner's socket.
                int small = 16 * 1024;
                ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
                const uint32_t size = 8u * 1024u * 1024u;
                SendUnlessStopped(fd, Header(size) + std::string(size - 20, 'r'));
                char piece[16 * 1024];
                while (Pause(500) && ::recv(fd, piece, sizeof piece, MSG_DONTWAIT) != 0) {
                }
            } else if (kind == Kind::LongUnfinished) {
                const uint32_t size = kZMXMaxSessionMessage;
                const std::string piece(1u << 20, 'u');
                bool going = SendUnlessStopped(fd, Header(size));
                for (size_t left = size - 21; going && left > 0; left -= std::min(left, piece.size()))
                    going = SendUnlessStopped(fd, piece.data(), std::min(left, piece.size()));
                while (Pause(100) && !Closed(fd)) {
                }
            } else if (kind == Kind::LongSender) {
                const uint32_t size = kZMXMaxSessionMessage;
                const std::string piece(1u << 20, 'l');
                std::vector<char> answer(1u << 20);
                bool going = true;
                while (going && !stop_) {
                    going = SendUnlessStopped(fd, Header(size));
                    for (size_t left = size - 20; going && left > 0; left -= std::min(left, piece.size()))
                        going = SendUnlessStopped(fd, piece.data(), std::min(left, piece.size()));
                    going = going && ReadUnlessStopped(fd, size, answer.data(), answer.size());
                    if (going) ++answered_;
                }
            } else if (kind == Kind::Trickle) {
                commtest::SendAll(fd, Header(100020));
                ++engaged_;
                while (!stop_ && !ClosedWithin(fd, 300)) commtest::SendAll(fd, "t");
            } else if (kind == Kind::StallInMessage) {
                commtest::SendAll(fd, Header(100020) + std::string(5000, 's'));
                ++engaged_;
                while (!stop_ && !ClosedWithin(fd, 100)) {
                }
            } else {
                commtest::SendAll(fd, Header(100020).substr(0, 7));
                ++engaged_;
                while (!stop_ && !ClosedWithin(fd, 100)) {
                }
            }
            if (!stop_) ++dropped_;
            ::close(fd);
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> dropped_{0}, engaged_{0}, answered_{0};
    std::vector<std::thread> threads_;
};

// Round trips of a good partner: the time of each, in microseconds.
inline std::vector<double> RoundTrips(int fd, int count) {
    std::vector<double> times;
    const std::string message = Header(25) + "hello";
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        commtest::SendAll(fd, message);
        if (commtest::RecvExactly(fd, message.size()) != message) break;
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return times;
}

// Partners of one kind.
inline std::vector<Kind> Many(Kind kind, int count) { return std::vector<Kind>(static_cast<size_t>(count), kind); }

// Sixteen partners, four of each kind.
inline std::vector<Kind> SixteenBad() {
    std::vector<Kind> kinds;
    for (int i = 0; i < 4; ++i)
        for (Kind k : {Kind::Trickle, Kind::StallInMessage, Kind::StallInHeader, Kind::ConnectAndClose}) kinds.push_back(k);
    return kinds;
}

}  // namespace badpartners
