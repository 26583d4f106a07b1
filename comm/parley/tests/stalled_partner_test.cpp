// Sessions against partners that stall: a partner that stopped reading (the send waits for room
// as its mode says and never spins), a partner that stops or trickles in the middle of a message
// (a timeout-mode receive keeps one deadline for the whole message) and a server that never
// answers the open handshake. Each case runs in a child process with a time limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <functional>
#include <thread>

#include "comm/ducts/tests/commtest.h"
#include "comm/ducts/zmxtcpip.h"
#include "comm/parley/zmxsession.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// CPU time the process has used, in milliseconds.
long long CpuMillis() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

std::string Header(uint32_t length) {
    uint32_t words[5] = {length, 0, 1, 0, 0};
    std::string out;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((w >> shift) & 0xFF);
    return out;
}

// A client session on the section, opened in the mode; a non-blocking open that meets a connect
// still under way is tried again.
uint32_t OpenClient(ZMXSingleSession& session, uint32_t mode, uint32_t timeout) {
    uint32_t rc = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        rc = session.openWithName("W", mode, timeout, 0);
        if (rc == 0) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return rc;
}

TEST(StalledPartner, SendToAPartnerThatStoppedReadingObeysTheModeAndNeverSpins) {
    int port = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("W", port, "SESS_HANDSHAKE=NO"));
    int listener = commtest::ListenRaw(port);   // connections wait in the backlog, never read
    ASSERT_GE(listener, 0);
    const std::string big(16 << 20, 'z');

    // Non-blocking: a message begun waits for room a bounded time; with no room at all the
    // send answers at once.
    int nonBlocking = commtest::RunBounded(20, [&] {
        ZMXErrorStruct error{};
        ZMXSingleSession session(&error);
        if (OpenClient(session, SESS_NON_BLOCKING_MODE, 0) != 0) return 1;
        ZMXMessage message(&error);
        message.setMsgData(big.data(), static_cast<uint32_t>(big.size()), 0);
        auto start = Clock::now();
        long long cpu = CpuMillis();
        uint32_t rc = session.send(&message);
        long long took = MillisSince(start), used = CpuMillis() - cpu;
        std::fprintf(stderr, "non-blocking 16 MB send: %u after %lld ms, %lld ms CPU\n", rc, took, used);
        if (rc != 6008 || took > 15000) return 2;   // the wait ends (its own bound is 2 s without room)
        if (used > took / 2 + 200) return 3;   // it waited, it did not spin
        message.setMsgData("small", 5, 0);
        start = Clock::now();
        rc = session.send(&message);
        took = MillisSince(start);
        std::fprintf(stderr, "non-blocking send with no room: %u after %lld ms (secondary %u)\n", rc, took,
                     error.ulSecondaryCode);
        // At once: not after the wait for room that a message begun gets.
        if (rc != 6008 || took >= kZMXWriteStallMs || error.ulSecondaryCode != 10035) return 4;
        return 0;
    });
    EXPECT_EQ(nonBlocking, 0) << "1 open, 2 first send, 3 it spun, 4 send with no room, -1 hung";

    // Timeout mode: the send fails with a time-out after the session's timeout (1 s).
    int timeout = commtest::RunBounded(20, [&] {
        ZMXErrorStruct error{};
        ZMXSingleSession session(&error);
        if (OpenClient(session, SESS_TIMEOUT_MODE, 10) != 0) return 1;
        ZMXMessage message(&error);
        message.setMsgData(big.data(), static_cast<uint32_t>(big.size()), 0);
        auto start = Clock::now();
        long long cpu = CpuMillis();
        uint32_t rc = session.send(&message);
        long long took = MillisSince(start), used = CpuMillis() - cpu;
        std::fprintf(stderr, "timeout-mode 16 MB send: %u after %lld ms, %lld ms CPU\n", rc, took, used);
        if (rc != 6012 || took < 900 || took > 15000) return 2;   // one time-out, not one per piece
        if (used > took / 2 + 200) return 3;
        return 0;
    });
    EXPECT_EQ(timeout, 0) << "1 open, 2 send, 3 it spun, -1 hung";
    ::close(listener);
}

TEST(StalledPartner, TimeoutModeReceiveHasOneDeadlineForTheWholeMessage) {
    struct Case { const char* what; std::function<void(int)> partner; } cases[] = {
        {"stops after 5,000 of 100,020 bytes",
         [](int fd) { commtest::SendAll(fd, Header(100020) + std::string(5000, 'd')); }},
        {"trickles one byte every 50 ms",
         [](int fd) {
             commtest::SendAll(fd, Header(1020));
             for (int i = 0; i < 100; ++i) {
                 if (::send(fd, "d", 1, MSG_NOSIGNAL) != 1) return;
                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
             }
         }},
    };
    for (const auto& c : cases) {
        int port = commtest::FreePort();
        commtest::WritePipesIni(commtest::TcpSection("T", port, "SESS_HANDSHAKE=NO"));
        // The server is forked first; the partner then runs here, in the parent.
        pid_t server = commtest::SpawnBounded(20, [&] {
            ZMXErrorStruct error{};
            ZMXSingleSession session(&error);
            if (session.openWithName("T", SESS_TIMEOUT_MODE, 30, 1) != 0) return 1;
            session.setSessTimeOut(5);
            ZMXMessage message(&error);
            auto start = Clock::now();
            uint32_t rc = session.receive(&message);
            long long took = MillisSince(start);
            std::fprintf(stderr, "%s: %u after %lld ms\n", c.what, rc, took);
            // One deadline: not renewed by each byte (the trickle lasts 5 s and would end the message).
            return rc == 6012 && took >= 400 && took < 4500 ? 0 : 2;
        });
        int fd = commtest::ConnectRaw(port);
        c.partner(fd);
        char end;
        ::recv(fd, &end, 1, 0);   // stays connected until the server is gone
        ::close(fd);
        int result = commtest::Reap(server);
        EXPECT_EQ(result, 0) << c.what << ": 1 open, 2 not a time-out within the deadline, -1 hung";
    }
}

TEST(StalledPartner, TimeoutModeClientOpenTimesOutOnceWhenTheServerNeverAnswers) {
    int port = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("W", port, "SESS_HANDSHAKE=YES"));
    int listener = commtest::ListenRaw(port);   // accepts in the backlog, answers nothing
    ASSERT_GE(listener, 0);
    int result = commtest::RunBounded(20, [&] {
        ZMXErrorStruct error{};
        ZMXSingleSession client(&error);
        auto start = Clock::now();
        // One time-out of two seconds; a second wait would pass 4,000 ms. The slack below it keeps
        // the check steady on a loaded machine.
        uint32_t rc = client.openWithName("W", SESS_TIMEOUT_MODE, 20, 0);
        long long took = MillisSince(start);
        std::fprintf(stderr, "timeout-mode open against a silent server: %u after %lld ms\n", rc, took);
        return rc == 6012 && took >= 1900 && took < 3500 ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    ::close(listener);
}

}  // namespace
