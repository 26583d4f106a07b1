// The multi-session: its argument checks, a polling receive with nobody there, a server process
// listening on two names that serves three client processes, drops the ones that quit and
// broadcasts to the rest, and partners that stay silent, send bad frames, trickle, stall or read
// slowly, each dropped in its time while a good partner is served.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The connection is still open: the server has not closed it (nothing is waiting to be read).
bool StillOpen(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

// A polling multi-session on the names in a child process: receives until SIGTERM (or, as a
// bound, `seconds`), answering each message with itself and giving its session back; exits with
// the number of messages received, at most `wanted` (read with Stop). It is forked before the test
// starts any thread.
pid_t ServeInChild(const char* names, int wanted, int seconds) {
    return commtest::SpawnBounded(seconds + 15, [&] {
        badpartners::StopServingOnTerm();
        ZMXErrorStruct error{};
        ZMXMultiSession multi(&error);
        if (multi.openWithNames(names, 1, 1) != 0) return 255;
        int good = 0;
        auto end = Clock::now() + std::chrono::seconds(seconds);
        while (!badpartners::g_stopServing && Clock::now() < end) {
            ZMXMessage message(&error);
            ZMXChainSession* from = nullptr;
            if (multi.receive(&message, &from) != 0) continue;
            if (good < wanted) ++good;
            from->send(&message);
            from->returnToList();
        }
        return good;
    });
}

// Ends a ServeInChild server: the number of messages it received.
int Stop(pid_t server) {
    ::kill(server, SIGTERM);
    return commtest::Reap(server);
}

// Sends `count` messages on a handshaken connection and reads their answers: the number answered.
int Exchange(int fd, int count) {
    return static_cast<int>(badpartners::RoundTrips(fd, count).size());
}

TEST(MultiSession, APartnerThatNeverSendsItsHandshakeHoldsUpNobodyAndIsDropped) {
    int alpha = commtest::FreePort(), beta = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES") +
                            commtest::TcpSection("BETA", beta, "SESS_HANDSHAKE=YES"));
    pid_t server = ServeInChild("ALPHA BETA", 3, 60);
    int silent = commtest::ConnectRaw(alpha);   // connects first and never sends a byte
    ASSERT_GE(silent, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int good = commtest::ConnectRaw(beta);
    commtest::SendAll(good, Header(20));
    EXPECT_EQ(commtest::RecvExactly(good, 20), Header(20));
    EXPECT_EQ(Exchange(good, 3), 3);
    // All of it before the silent partner's time for its handshake ran out: the server waited on
    // it for none of it.
    EXPECT_TRUE(StillOpen(silent)) << "the good partner was served only once the silent one was dropped";
    // The silent partner is dropped after the bounded wait for its handshake, while the
    // server still runs (the wait here only bounds a server that never drops it).
    EXPECT_TRUE(ClosedByServerWithin(silent, 60000)) << "the silent partner was not dropped";
    EXPECT_EQ(Stop(server), 3);
    ::close(silent);
    ::close(good);
}

TEST(MultiSession, APartnerThatSendsABadFrameIsDroppedAndTheOthersAreServed) {
    int alpha = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES"));
    pid_t server = ServeInChild("ALPHA", 10, 60);
    auto partner = [&] {
        int fd = commtest::ConnectRaw(alpha);
        commtest::SendAll(fd, Header(20));
        commtest::RecvExactly(fd, 20);
        return fd;
    };
    int bad = partner();
    commtest::SendAll(bad, Header(5));   // a length that cannot hold its own header
    int good = partner();
    EXPECT_EQ(Exchange(good, 10), 10);
    EXPECT_TRUE(ClosedByServerWithin(bad, 60000)) << "the bad partner was not dropped";
    EXPECT_EQ(Stop(server), 10);
    ::close(bad);
    ::close(good);
}

// Waits for a condition, checking it every few milliseconds; false when it did not come within
// `seconds` (a bound far beyond any run, so a server that never does what is awaited fails the
// test instead of hanging it).
template <typename Condition>
bool Await(Condition condition, int seconds = 60) {
    for (auto end = Clock::now() + std::chrono::seconds(seconds); !condition();) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A server child answering every message on ALPHA and BETA until Finish (ALPHA's sockets with
// buffers of `alphaBuffer` bytes), and a good partner handshaken on BETA.
class AnsweringServer {
public:
    explicit AnsweringServer(int alphaBuffer = 262144) : alpha_(commtest::FreePort()) {
        const int beta = commtest::FreePort();
        commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha_, "SESS_HANDSHAKE=YES", alphaBuffer) +
                                commtest::TcpSection("BETA", beta, "SESS_HANDSHAKE=YES"));
        server_ = badpartners::ServeAnswering("ALPHA BETA", 120);
        good_ = badpartners::Handshaken(beta);
    }
    ~AnsweringServer() {
        if (good_ >= 0) ::close(good_);
    }
    int Alpha() const { return alpha_; }
    int Good() const { return good_; }
    // Lets the good partner go and ends the server: 0 when it served until then.
    int Finish() {
        ::close(good_);
        good_ = -1;
        ::kill(server_, SIGTERM);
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

// A partner that announces a long message, sends a little of it and then stalls, or trickles a
// byte every half second, holds only what it has sent: another partner's long message, which
// would not fit beside the whole of the slow one, is read and answered while the slow partner is
// still connected (not only once the slow one's time has run out and it is dropped).
TEST(MultiSession, AStalledOrTricklingLongMessageLetsAnotherLongOnePass) {
    constexpr uint32_t kSlow = 64u << 20, kPassing = 40u << 20;
    static_assert(size_t{kSlow} + kPassing > kZMXMultiHeldLimit);
    for (int trickleMs : {0, 500}) {
        SCOPED_TRACE(trickleMs ? "trickling" : "stalled");
        const int alpha = commtest::FreePort();
        commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES"));
        ZMXErrorStruct error{};
        ZMXMultiSession multi(&error);
        ASSERT_EQ(multi.openWithNames("ALPHA", 1, 1), 0u) << error.szPrimaryMsg;
        std::atomic<bool> slowSent{false}, passed{false}, stop{false};
        std::atomic<int> slowFd{-1};
        std::thread slow([&] {
            const int fd = badpartners::Handshaken(alpha);
            if (fd < 0) return;
            commtest::SendAll(fd, badpartners::Header(kSlow) + std::string(1u << 20, 's'));
            slowFd = fd;
            slowSent = true;
            for (auto next = Clock::now(); !stop; std::this_thread::sleep_for(std::chrono::milliseconds(10)))
                if (trickleMs && Clock::now() >= next) {
                    next += std::chrono::milliseconds(trickleMs);
                    if (::send(fd, "s", 1, MSG_NOSIGNAL) != 1) break;
                }
        });
        bool answeredWhole = false;
        std::thread passing([&] {
            while (!slowSent && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const int fd = badpartners::Handshaken(alpha);
            if (fd >= 0) {
                timeval limit{30, 0};   // far beyond this run; before, it waited out the slow one's 261 s
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
                const std::string message = badpartners::Header(kPassing) + std::string(kPassing - 20, 'p');
                commtest::SendAll(fd, message);
                answeredWhole = commtest::RecvExactly(fd, kPassing) == message;
                ::close(fd);
            }
            passed = true;
        });
        for (auto bound = Clock::now() + std::chrono::minutes(3); !passed && Clock::now() < bound;) {
            ZMXMessage message(&error);
            ZMXChainSession* from = nullptr;
            if (multi.receive(&message, &from) != 0) continue;
            from->send(&message);
            from->returnToList();
        }
        // The slow partner is still there: the server has not closed its connection.
        pollfd still{slowFd, POLLIN, 0};
        const bool slowOpen = slowFd >= 0 && ::poll(&still, 1, 0) == 0;
        stop = true;
        passing.join();
        slow.join();
        if (slowFd >= 0) ::close(slowFd);
        EXPECT_TRUE(answeredWhole);
        EXPECT_TRUE(slowOpen) << "the long message passed only once the slow partner was dropped";
    }
}

// Bytes that differ from page to page and from seed to seed, so a page lost, moved or zeroed shows.
std::string Pattern(size_t size, unsigned seed) {
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + i / 4096 + seed) & 0xFF);
    return out;
}

// The network form of a message as it stands.
std::string FormOf(ZMXMessage& message) {
    const void* network = nullptr;
    uint32_t size = 0;
    message.getNetworkMessage(&network);
    message.getMessageSize(&size);
    return std::string(static_cast<const char*>(network), size);
}

// The pages wholly inside [from, from + length) that are in memory.
size_t ResidentPages(const void* from, size_t length) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(from) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + length) / page * page;
    if (end <= start) return 0;
    std::vector<unsigned char> resident((end - start) / page);
    if (::mincore(reinterpret_cast<void*>(start), end - start, resident.data()) != 0) return resident.size();
    return static_cast<size_t>(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

// What the server keeps of answers its partner has not taken yet is the caller's messages as they
// were sent, shared with them rather than copied: the caller may change or free a message as soon
// as send returns, and a message the caller still holds is whole after the session has written
// it. Three long answers to one request: one changed after send, one freed (whose pages the
// partner has taken go back to the system as it takes them), one kept.
TEST(MultiSession, AnswersKeptForTheirPartnerAreTheMessagesAsSent) {
    constexpr size_t kLong = 3u * 1024u * 1024u;
    const int alpha = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES"));
    ZMXErrorStruct error{};
    ZMXMultiSession multi(&error);
    ASSERT_EQ(multi.openWithNames("ALPHA", 1, 1), 0u) << error.szPrimaryMsg;
    const int partner = commtest::ConnectRaw(alpha);
    ASSERT_GE(partner, 0);
    // A small receive buffer, so the server's writes stay close behind the partner's reads.
    int small = 64 * 1024;
    ::setsockopt(partner, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    commtest::SendAll(partner, Header(20) + Header(25) + "hello");  // the handshake, then a request
    ZMXChainSession* from = nullptr;
    {
        ZMXMessage request(&error);
        const auto bound = Clock::now() + std::chrono::seconds(60);
        while (multi.receive(&request, &from) != 0 && Clock::now() < bound) {
        }
        ASSERT_NE(from, nullptr) << "the request never came";
    }
    ZMXMessage changed(&error), kept(&error);
    auto freed = std::make_unique<ZMXMessage>(&error);
    std::string expected;
    const void* freedForm = nullptr;
    for (auto [message, seed] : {std::pair{&changed, 1u}, std::pair{freed.get(), 2u}, std::pair{&kept, 3u}}) {
        const std::string data = Pattern(kLong, seed);
        ASSERT_EQ(message->setMsgData(data.data(), kLong, seed), 0u);
        expected += FormOf(*message);
        if (message == freed.get()) message->getNetworkMessage(&freedForm);
        ASSERT_EQ(from->send(message), 0u);
        EXPECT_GT(ZMXShareNetworkMessage(message).use_count(), 2) << "the answer was copied";
    }
    SetMsgChkVal(&changed, 7);
    changed.setMsgData("x", 1, 0);
    freed.reset();
    ASSERT_EQ(multi.returnToList(from), 0u);

    // The server writes the answers as the partner takes them (after the handshake's reply).
    std::string got;
    std::vector<char> piece(64u * 1024u);
    const size_t form = 20 + kLong;
    size_t residentWritten = SIZE_MAX;
    for (auto bound = Clock::now() + std::chrono::seconds(60); got.size() < 20 + expected.size() && Clock::now() < bound;) {
        ZMXMessage none(&error);
        ZMXChainSession* nobody = nullptr;
        EXPECT_EQ(multi.receive(&none, &nobody), 6004u);
        const ssize_t n = ::recv(partner, piece.data(), piece.size(), MSG_DONTWAIT);
        if (n > 0) got.append(piece.data(), size_t(n));
        // Half-way through the freed answer (which the server is then still writing), the part the
        // partner has taken, but for the last visit's, is out of memory.
        if (residentWritten == SIZE_MAX && got.size() >= 20 + form + form / 2)
            residentWritten = ResidentPages(freedForm, got.size() - 20 - form - kZMXChainVisitBytes);
    }
    EXPECT_EQ(residentWritten, 0u) << "the pages of a long answer the partner took stayed in memory";
    ASSERT_EQ(got.size(), 20 + expected.size()) << "the answers did not all come";
    EXPECT_TRUE(got.compare(20, expected.size(), expected) == 0) << "an answer came changed";
    EXPECT_EQ(FormOf(kept), expected.substr(expected.size() - FormOf(kept).size())) << "the caller's message changed";
    ::close(partner);
}

// A partner dropped with a long answer it never took: the session goes at once, but the answer's
// pages go back to the system a piece at each round of the partners, not all at once.
TEST(MultiSession, ADroppedPartnersLongAnswerGoesBackInPieces) {
    constexpr size_t kLong = 8u * 1024u * 1024u;
    const int alpha = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES"));
    ZMXErrorStruct error{};
    ZMXMultiSession multi(&error);
    ASSERT_EQ(multi.openWithNames("ALPHA", 1, 1), 0u) << error.szPrimaryMsg;
    const int partner = commtest::ConnectRaw(alpha);
    ASSERT_GE(partner, 0);
    commtest::SendAll(partner, Header(20) + Header(25) + "hello");
    ZMXChainSession* from = nullptr;
    const auto poll = [&] {
        ZMXMessage message(&error);
        return multi.receive(&message, &from);
    };
    for (auto bound = Clock::now() + std::chrono::seconds(60); poll() != 0 && Clock::now() < bound;) {
    }
    ASSERT_NE(from, nullptr) << "the request never came";
    const void* form = nullptr;
    {
        ZMXMessage answer(&error);
        const std::string data = Pattern(kLong, 5);
        ASSERT_EQ(answer.setMsgData(data.data(), kLong, 0), 0u);
        answer.getNetworkMessage(&form);
        ASSERT_EQ(from->send(&answer), 0u);
    }
    multi.returnToList(from);
    const auto gone = [&] { return kLong / 4096 - ResidentPages(form, kLong); };
    EXPECT_EQ(poll(), 6004u);   // what was written of it goes back
    const size_t before = gone();
    ::close(partner);
    bool inPieces = false;
    for (int round = 0; round < 100 && !inPieces; ++round) {
        EXPECT_EQ(poll(), 6004u);
        inPieces = gone() > before && ResidentPages(form, kLong) > kZMXChainReleaseBytes / 4096;
    }
    EXPECT_TRUE(inPieces) << "the dropped partner's answer went at once";
}

// A partner that sends an 8 MB message and takes its answer 16 KB at a time, every 100 ms, on a
// thread of its own (far slower than the server's deadline for the answer allows).
class SlowReader {
public:
    explicit SlowReader(int port) : thread_([this, port] { Run(port); }) {}
    ~SlowReader() {
        stop_ = true;
        thread_.join();
    }
    size_t Taken() const { return taken_; }
    bool ClosedByServer() const { return closed_; }

private:
    void Run(int port) {
        const int fd = badpartners::Handshaken(port);
        if (fd < 0) {
            closed_ = true;
            return;
        }
        int small = 16 * 1024;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        constexpr uint32_t kSize = 8u * 1024u * 1024u;
        commtest::SendAll(fd, Header(kSize) + std::string(kSize - 20, 'r'));
        char piece[16 * 1024];
        while (!stop_ && !closed_) {
            const ssize_t n = ::recv(fd, piece, sizeof piece, MSG_DONTWAIT);
            if (n > 0) taken_ += size_t(n);
            closed_ = n == 0 || (n < 0 && errno != EAGAIN);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::close(fd);
    }
    std::atomic<bool> stop_{false}, closed_{false};
    std::atomic<size_t> taken_{0};
    std::thread thread_;
};

// Partners that take their large answers slowly cost only themselves: the server writes what they
// take as they take it, so once their answers have begun, a good partner's round trips are all
// answered while those answers (far more than their sockets hold) still wait for them, and
// before their deadline for taking them could drop them.
TEST(MultiSession, PartnersThatReadSlowlyHoldUpNobody) {
    AnsweringServer server;
    ASSERT_GE(server.Good(), 0);
    {
        SlowReader first(server.Alpha()), second(server.Alpha());
        ASSERT_TRUE(Await([&] { return first.Taken() > 0 && second.Taken() > 0; })) << "their answers never began";
        EXPECT_EQ(badpartners::RoundTrips(server.Good(), 20).size(), 20u);
        for (const SlowReader* slow : {&first, &second}) {
            EXPECT_FALSE(slow->ClosedByServer()) << "the good partner was served only once a slow reader was dropped";
            EXPECT_LT(slow->Taken(), 8u * 1024u * 1024u);
        }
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
    AnsweringServer server(16384);   // small server buffers: most of the answer waits in the server
    ASSERT_GE(server.Good(), 0);
    int slow = badpartners::Handshaken(server.Alpha());
    ASSERT_GE(slow, 0);
    int small = 16 * 1024;
    ::setsockopt(slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    commtest::SendAll(slow, Header(kAnswer) + std::string(kAnswer - 20, 'r'));
    const auto sent = Clock::now();

    // Until past the deadline: 1 KB taken every 100 ms (10 KB/s), and the good partner's rounds (a
    // server that waited on the slow reader would answer the first only after dropping it, and
    // leave time for no more).
    size_t taken = 0;
    int answered = 0, rounds = 0;
    char piece[64 * 1024];
    while (Clock::now() - sent < deadline + std::chrono::seconds(1)) {
        ssize_t n = ::recv(slow, piece, 1024, MSG_DONTWAIT);
        if (n > 0) taken += size_t(n);
        ++rounds;
        answered += static_cast<int>(badpartners::RoundTrips(server.Good(), 1).size());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Then everything its socket holds, at once: the close follows, the answer unfinished (the
    // wait only bounds a server that never drops it).
    bool closed = false;
    for (auto drain = Clock::now(); !closed && Clock::now() - drain < std::chrono::seconds(60);) {
        pollfd ready{slow, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        ssize_t n = ::recv(slow, piece, sizeof piece, 0);
        if (n > 0) taken += size_t(n);
        closed = n == 0 || (n < 0 && errno == ECONNRESET);
    }
    EXPECT_TRUE(closed) << "the slow reader was not dropped at its deadline";
    EXPECT_LT(taken, size_t{kAnswer}) << "the whole answer came: nothing was dropped";
    EXPECT_EQ(answered, rounds) << "a round trip went unanswered";
    EXPECT_GE(rounds, 3) << "a round trip was held up until the slow reader's deadline";
    ::close(slow);
    EXPECT_EQ(server.Finish(), 0);
}

// Partners that trickle a message, stall in a message or in a header, or only connect and close
// cost only themselves: once all of them are under way, a good partner's round trips are all
// answered before the first of them is dropped (so the server waited on none), and every partner
// that stalled or trickled is then dropped in its own time for a message.
TEST(MultiSession, TricklingStallingAndChurningPartnersHoldUpNobody) {
    AnsweringServer server;
    ASSERT_GE(server.Good(), 0);
    {
        badpartners::Crowd crowd(server.Alpha(), badpartners::SixteenBad());
        ASSERT_TRUE(Await([&] { return crowd.Engaged() >= 12; })) << "the partners never got under way";
        EXPECT_EQ(badpartners::RoundTrips(server.Good(), 20).size(), 20u);
        EXPECT_EQ(crowd.Dropped(), 0) << "the good partner was served only once a stalled partner was dropped";
        EXPECT_TRUE(Await([&] { return crowd.Dropped() >= 12; })) << "stalled and trickling partners were not dropped";
        crowd.Stop();
    }
    EXPECT_EQ(server.Finish(), 0);
}

}  // namespace
