// The multi-session: its argument checks, a polling receive with nobody there, a server process
// listening on two names that serves three client processes, drops the ones that quit and
// broadcasts to the rest, and partners that stay silent, send bad frames, trickle, stall or read
// slowly, each dropped in its time while a good partner is served.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "comm/ducts/tests/commtest.h"
#include "comm/parley/tests/bad_partners.h"
#include "comm/parley/zmxmulti.h"
#include "platform/os/os.h"

namespace {

std::string Driver() { return std::string(HL_BINARY_DIR) + "/bin/comm_multi_driver"; }

int WaitFor(int pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(MultiSession, RefusesClientsAndBadModes) {
    ZMXErrorStruct error{};
    ZMXMultiSession multi(&error);
    EXPECT_EQ(multi.openWithNames("A", 0, 0), 6005u);
    EXPECT_EQ(multi.openWithNames("A", 2, 1), 6006u);
    EXPECT_EQ(multi.setMode(2), 6006u);
    EXPECT_STREQ(error.szPrimaryMsg, "The specified mode is incorrect.");
    ZMXMessage message(&error);
    ZMXChainSession* from = nullptr;
    EXPECT_EQ(multi.receive(&message, &from), 6003u);  // never opened: nothing to receive from
}

TEST(MultiSession, PollingReceiveWithNobodyThereAnswers6004) {
    commtest::WritePipesIni(commtest::TcpSection("A", commtest::FreePort()) +
                            commtest::TcpSection("B", commtest::FreePort()));
    ZMXErrorStruct error{};
    ZMXBroadcastSession multi(&error);
    ASSERT_EQ(multi.openWithNames("A  B", 1, 1), 0u) << error.szPrimaryMsg;
    ZMXMessage message(&error);
    ZMXChainSession* from = nullptr;
    EXPECT_EQ(multi.receive(&message, &from), 6004u);
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(multi.broadcast(&message), 0u);
    EXPECT_EQ(multi.openWithNames("A NOSUCH", 1, 1), 6009u);
}

TEST(MultiSession, ServesThreeClientsOnTwoNamesAndDropsTheOnesThatQuit) {
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", commtest::FreePort(), "SESS_HANDSHAKE=YES") +
                            commtest::TcpSection("BETA", commtest::FreePort(), "SESS_HANDSHAKE=YES"));
    int server = os::StartProcess({Driver(), "server", "ALPHA BETA"}, false);
    int early = os::StartProcess({Driver(), "client", "ALPHA", "quit-early"}, false);
    int late = os::StartProcess({Driver(), "client", "ALPHA", "quit-late"}, false);
    int stay = os::StartProcess({Driver(), "client", "BETA", "stay"}, false);
    ASSERT_GT(server, 0);
    EXPECT_EQ(WaitFor(early), 0);
    EXPECT_EQ(WaitFor(late), 0);
    EXPECT_EQ(WaitFor(stay), 0);
    EXPECT_EQ(WaitFor(server), 0);
}

using badpartners::Header;
using Clock = std::chrono::steady_clock;

// The server closed the connection (an orderly close, or a reset when it left bytes unread)
// within `ms` milliseconds.
bool ClosedByServerWithin(int fd, int ms) {
    timeval wait{ms / 1000, ms % 1000 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte;
    ssize_t n = ::recv(fd, &byte, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

// A polling multi-session on the names in a child process: receives for up to `seconds`,
// answering each message and giving its session back, until `wanted` messages came; exits with
// the number received (read with commtest::Reap). It is forked before the test starts any thread.
pid_t ServeInChild(const char* names, int wanted, int seconds) {
    return commtest::SpawnBounded(seconds + 15, [&] {
        ZMXErrorStruct error{};
        ZMXMultiSession multi(&error);
        if (multi.openWithNames(names, 1, 1) != 0) return 255;
        int good = 0;
        auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            ZMXMessage message(&error);
            ZMXChainSession* from = nullptr;
            if (multi.receive(&message, &from) != 0) continue;
            if (good < wanted) ++good;
            from->returnToList();
        }
        return good;
    });
}

TEST(MultiSession, APartnerThatNeverSendsItsHandshakeHoldsUpNobodyAndIsDropped) {
    int alpha = commtest::FreePort(), beta = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES") +
                            commtest::TcpSection("BETA", beta, "SESS_HANDSHAKE=YES"));
    pid_t server = ServeInChild("ALPHA BETA", 3, 9);
    int silent = commtest::ConnectRaw(alpha);   // connects first and never sends a byte
    ASSERT_GE(silent, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto start = Clock::now();
    int good = commtest::ConnectRaw(beta);
    commtest::SendAll(good, Header(20));
    EXPECT_EQ(commtest::RecvExactly(good, 20), Header(20));   // the handshake is answered at once
    for (int i = 0; i < 3; ++i) commtest::SendAll(good, Header(25) + "hello");
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 2000);
    // The silent partner is dropped after the bounded wait for its handshake, while the
    // server still runs.
    EXPECT_TRUE(ClosedByServerWithin(silent, 8000)) << "the silent partner was not dropped";
    EXPECT_EQ(commtest::Reap(server), 3);
    ::close(silent);
    ::close(good);
}

TEST(MultiSession, APartnerThatSendsABadFrameIsDroppedAndTheOthersAreServed) {
    int alpha = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES"));
    pid_t server = ServeInChild("ALPHA", 10, 4);
    auto partner = [&] {
        int fd = commtest::ConnectRaw(alpha);
        commtest::SendAll(fd, Header(20));
        commtest::RecvExactly(fd, 20);
        return fd;
    };
    int bad = partner();
    commtest::SendAll(bad, Header(5));   // a length that cannot hold its own header
    int good = partner();
    for (int i = 0; i < 10; ++i) commtest::SendAll(good, Header(25) + "hello");
    EXPECT_TRUE(ClosedByServerWithin(bad, 3000)) << "the bad partner was not dropped";
    EXPECT_EQ(commtest::Reap(server), 10);
    ::close(bad);
    ::close(good);
}

// A good partner's longest round trip, in microseconds, over `seconds` of rounds of twenty (a
// round the server did not answer counts as forever).
double LongestRoundTrip(int good, int seconds) {
    double longest = 0;
    for (auto start = Clock::now(); Clock::now() - start < std::chrono::seconds(seconds);) {
        std::vector<double> some = badpartners::RoundTrips(good, 20);
        if (some.size() != 20u) return 1e12;
        longest = std::max(longest, *std::max_element(some.begin(), some.end()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return longest;
}

// A server child answering every message on ALPHA and BETA for `seconds` (ALPHA's sockets with
// buffers of `alphaBuffer` bytes), and a good partner handshaken on BETA.
class AnsweringServer {
public:
    explicit AnsweringServer(int seconds, int alphaBuffer = 262144) : alpha_(commtest::FreePort()) {
        const int beta = commtest::FreePort();
        commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha_, "SESS_HANDSHAKE=YES", alphaBuffer) +
                                commtest::TcpSection("BETA", beta, "SESS_HANDSHAKE=YES"));
        server_ = badpartners::ServeAnswering("ALPHA BETA", seconds);
        good_ = badpartners::Handshaken(beta);
    }
    ~AnsweringServer() {
        if (good_ >= 0) ::close(good_);
    }
    int Alpha() const { return alpha_; }
    int Good() const { return good_; }
    // Lets the good partner go and waits for the server: 0 when it served its time.
    int Finish() {
        ::close(good_);
        good_ = -1;
        return commtest::Reap(server_);
    }

private:
    int alpha_;
    pid_t server_;
    int good_;
};

// Partners that take their large answers slowly cost only themselves: the server writes what they
// take as they take it, so once their messages are in, a good partner's round trips stay quick
// while their answers (far more than their sockets hold) wait for them.
TEST(MultiSession, PartnersThatReadSlowlyHoldUpNobody) {
    AnsweringServer server(14);
    ASSERT_GE(server.Good(), 0);
    {
        badpartners::Crowd crowd(server.Alpha(), badpartners::Many(badpartners::Kind::SlowReader, 2));
        std::this_thread::sleep_for(std::chrono::seconds(2));   // their 8 MB messages are in
        EXPECT_LT(LongestRoundTrip(server.Good(), 8), 400000.0) << "a round trip was held up";
        crowd.Stop();
    }
    EXPECT_EQ(server.Finish(), 0);
}

// A partner that has not taken its answer by the answer's deadline (kZMXChainMessageWaitMs, and a
// second more per kZMXChainBytesPerSecond of what was left to write) is dropped although it kept
// reading a little all along: the bytes already in its socket arrive, then the close, long before
// the answer is whole; a good partner's round trips stay quick meanwhile.
TEST(MultiSession, ASlowReaderIsDroppedAtItsAnswersDeadline) {
    constexpr uint32_t kAnswer = 512u * 1024u;
    const auto deadline = std::chrono::milliseconds(kZMXChainMessageWaitMs + kAnswer / kZMXChainBytesPerSecond * 1000);
    AnsweringServer server(12, 16384);   // small server buffers: most of the answer waits in the server
    ASSERT_GE(server.Good(), 0);
    int slow = badpartners::Handshaken(server.Alpha());
    ASSERT_GE(slow, 0);
    int small = 16 * 1024;
    ::setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    commtest::SendAll(slow, Header(kAnswer) + std::string(kAnswer - 20, 'r'));
    const auto sent = Clock::now();

    // Until past the deadline: 1 KB taken every 100 ms (10 KB/s), and the good partner's rounds.
    size_t taken = 0;
    double longest = 0;
    char piece[64 * 1024];
    while (Clock::now() - sent < deadline + std::chrono::seconds(1)) {
        ssize_t n = ::recv(slow, piece, 1024, MSG_DONTWAIT);
        if (n > 0) taken += size_t(n);
        std::vector<double> round = badpartners::RoundTrips(server.Good(), 1);
        longest = std::max(longest, round.size() == 1u ? round[0] : 1e12);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Then everything its socket holds, at once: the close follows, the answer unfinished.
    bool closed = false;
    for (auto drain = Clock::now(); !closed && Clock::now() - drain < std::chrono::seconds(3);) {
        pollfd ready{slow, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        ssize_t n = ::recv(slow, piece, sizeof piece, 0);
        if (n > 0) taken += size_t(n);
        closed = n == 0 || (n < 0 && errno == ECONNRESET);
    }
    EXPECT_TRUE(closed) << "the slow reader was not dropped at its deadline";
    EXPECT_LT(taken, size_t{kAnswer}) << "the whole answer came: nothing was dropped";
    EXPECT_LT(longest, 400000.0) << "a round trip was held up";
    ::close(slow);
    EXPECT_EQ(server.Finish(), 0);
}

// Partners that trickle a message, stall in a message or in a header, or only connect and close
// cost only themselves: a good partner's round trips stay quick all along, and every partner that
// stalled or trickled is dropped after its own time for a message.
TEST(MultiSession, TricklingStallingAndChurningPartnersHoldUpNobody) {
    AnsweringServer server(14);
    ASSERT_GE(server.Good(), 0);
    {
        badpartners::Crowd crowd(server.Alpha(), badpartners::SixteenBad());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_LT(LongestRoundTrip(server.Good(), 8), 400000.0) << "a round trip was held up";
        crowd.Stop();
        EXPECT_GE(crowd.Dropped(), 12) << "stalled and trickling partners were not dropped in their time";
    }
    EXPECT_EQ(server.Finish(), 0);
}

}  // namespace
