// The multi-session: its argument checks, a polling receive with nobody there, and a server
// process listening on two names that serves three client processes, drops the ones that quit
// and broadcasts to the rest.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

// Partners that take their large answers slowly cost only themselves: the server writes what they
// take as they take it, so once their messages are in, a good partner's round trips stay quick
// while their answers (far more than their sockets hold) wait for them.
TEST(MultiSession, PartnersThatReadSlowlyHoldUpNobody) {
    int alpha = commtest::FreePort(), beta = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES") +
                            commtest::TcpSection("BETA", beta, "SESS_HANDSHAKE=YES"));
    pid_t server = badpartners::ServeAnswering("ALPHA BETA", 14);
    int good = badpartners::Handshaken(beta);
    ASSERT_GE(good, 0);
    {
        badpartners::Crowd crowd(alpha, badpartners::Many(badpartners::Kind::SlowReader, 2));
        std::this_thread::sleep_for(std::chrono::seconds(2));   // their 8 MB messages are in
        EXPECT_LT(LongestRoundTrip(good, 8), 400000.0) << "a round trip was held up";
        crowd.Stop();
    }
    ::close(good);
    EXPECT_EQ(commtest::Reap(server), 0);
}

// Partners that trickle a message, stall in a message or in a header, or only connect and close
// cost only themselves: a good partner's round trips stay quick all along, and every partner that
// stalled or trickled is dropped after its own time for a message.
TEST(MultiSession, TricklingStallingAndChurningPartnersHoldUpNobody) {
    int alpha = commtest::FreePort(), beta = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES") +
                            commtest::TcpSection("BETA", beta, "SESS_HANDSHAKE=YES"));
    pid_t server = badpartners::ServeAnswering("ALPHA BETA", 14);
    int good = badpartners::Handshaken(beta);
    ASSERT_GE(good, 0);
    {
        badpartners::Crowd crowd(alpha, badpartners::SixteenBad());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_LT(LongestRoundTrip(good, 8), 400000.0) << "a round trip was held up";
        crowd.Stop();
        EXPECT_GE(crowd.Dropped(), 12) << "stalled and trickling partners were not dropped in their time";
    }
    ::close(good);
    EXPECT_EQ(commtest::Reap(server), 0);
}

}  // namespace
