// The multi-session: its argument checks, a polling receive with nobody there, a server process
// listening on two names that serves three client processes, drops the ones that quit and
// broadcasts to the rest, and partners that stay silent, send bad frames, trickle, stall or read
// slowly, each dropped in its time while a good partner is served.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <memory>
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

// A partner of a long message, on a thread of its own: sends it (header, then `length` - 20 bytes of
// `fill`) in pieces, counting what went, then reads the answer and checks that it is the message.
class LongMessagePartner {
public:
    LongMessagePartner(int port, uint32_t length, char fill)
        : thread_([this, port, length, fill] { whole_ = Run(port, length, fill); }) {}
    ~LongMessagePartner() { Join(); }
    size_t Sent() const { return sent_; }
    bool SentAll() const { return sentAll_; }
    bool Done() const { return done_; }
    // Gives up (the server is gone or the test ends) and waits for the thread.
    void Stop() {
        if (const int fd = fd_; fd >= 0) ::shutdown(fd, SHUT_RDWR);
        Join();
    }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    // The whole answer came back, equal to the message.
    bool AnsweredWhole() const { return whole_; }

private:
    bool Run(int port, uint32_t length, char fill) {
        const bool whole = Exchange(port, length, fill);
        done_ = true;
        return whole;
    }
    bool Exchange(int port, uint32_t length, char fill) {
        const int fd = badpartners::Handshaken(port);
        if (fd < 0) return false;
        fd_ = fd;
        const std::string header = Header(length);
        const std::string piece(1024 * 1024, fill);
        commtest::SendAll(fd, header);
        for (size_t left = length - header.size(); left > 0;) {
            const size_t n = std::min(left, piece.size());
            const ssize_t put = ::send(fd, piece.data(), n, MSG_NOSIGNAL);
            if (put <= 0) break;
            left -= size_t(put);
            sent_ += size_t(put);
        }
        sentAll_ = true;
        bool same = commtest::RecvExactly(fd, header.size()) == header;
        for (size_t left = length - header.size(); same && left > 0;) {
            const std::string got = commtest::RecvExactly(fd, std::min(left, piece.size()));
            same = got.size() == std::min(left, piece.size()) && got.find_first_not_of(fill) == std::string::npos;
            left -= got.size();
        }
        fd_ = -1;
        ::close(fd);
        return same;
    }

    std::atomic<size_t> sent_{0};
    std::atomic<bool> sentAll_{false}, done_{false};
    std::atomic<int> fd_{-1};
    bool whole_ = false;
    std::thread thread_;
};

// Long messages are read in turns, a bounded piece a visit, and one is taken in only once there is
// room for all of it: a good partner's eight round trips are answered while three long messages
// are still being sent, and all three are answered whole, nobody dropped, although together they
// are more than the partners may hold at once (so one waits in the network until another has been
// answered).
TEST(MultiSession, LongMessagesAreReadInTurnsAndWaitForRoom) {
    constexpr uint32_t kLong = 34u * 1024u * 1024u;
    static_assert(3 * size_t{kLong} > kZMXMultiHeldLimit && 2 * size_t{kLong} <= kZMXMultiHeldLimit);
    const int alpha = commtest::FreePort(), beta = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES") +
                            commtest::TcpSection("BETA", beta, "SESS_HANDSHAKE=YES"));
    ZMXErrorStruct error{};
    ZMXMultiSession multi(&error);
    ASSERT_EQ(multi.openWithNames("ALPHA BETA", 1, 1), 0u) << error.szPrimaryMsg;

    std::vector<std::unique_ptr<LongMessagePartner>> longs;
    for (char fill : {'a', 'b', 'c'}) longs.push_back(std::make_unique<LongMessagePartner>(alpha, kLong, fill));
    // The good partner makes its round trips once two long messages are well under way, and notes
    // how far each long message had gone when its last answer came.
    std::atomic<bool> goodDone{false}, stop{false};
    std::vector<size_t> sentAtAnswer;
    bool goodAnswered = false;
    std::thread good([&] {
        const int fd = badpartners::Handshaken(beta);
        const auto underWay = [&] {
            return std::count_if(longs.begin(), longs.end(), [](const auto& p) { return p->Sent() >= 2u << 20; }) >= 2;
        };
        while (fd >= 0 && !stop && !underWay()) std::this_thread::yield();
        goodAnswered = fd >= 0 && badpartners::RoundTrips(fd, 8).size() == 8u;
        for (const auto& p : longs) sentAtAnswer.push_back(p->SentAll() ? kLong : p->Sent());
        if (fd >= 0) ::close(fd);
        goodDone = true;
    });
    // This thread serves, answering each message with itself, until every partner has its answer
    // or has given up (or, should the server have stopped serving them, a bound far beyond any run).
    const auto allDone = [&] {
        return goodDone && std::all_of(longs.begin(), longs.end(), [](const auto& p) { return p->Done(); });
    };
    for (auto bound = Clock::now() + std::chrono::minutes(3); !allDone() && Clock::now() < bound;) {
        ZMXMessage message(&error);
        ZMXChainSession* from = nullptr;
        if (multi.receive(&message, &from) != 0) continue;
        from->send(&message);
        from->returnToList();
    }
    stop = true;
    good.join();
    for (const auto& p : longs) p->Stop();
    ASSERT_TRUE(goodAnswered);
    for (size_t sent : sentAtAnswer) EXPECT_LT(sent, size_t{kLong} - 20) << "a long message was read whole first";
    for (const auto& p : longs) EXPECT_TRUE(p->AnsweredWhole()) << "a long message was not answered whole";
}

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
