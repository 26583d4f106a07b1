// The single session in one process: error mapping, open failures, the non-blocking receive,
// the retry budget, and partners that lie about lengths or close in the middle of a message.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "comm/ducts/tests/commtest.h"
#include "comm/parley/zmxsession.h"

namespace {

class Session : public ZMXSingleSession {
public:
    using ZMXSingleSession::ZMXSingleSession;
    using ZMXSingleSession::processError;
};

// The network form of a message header: five words in network order.
std::string Header(uint32_t length, uint32_t word2 = 1, uint32_t word4 = 0) {
    uint32_t words[5] = {length, 0, word2, 0, word4};
    std::string out;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((w >> shift) & 0xFF);
    return out;
}

TEST(SingleSession, MapsPipeErrorsToSessionErrors) {
    struct Case { uint32_t pipe; uint32_t session; const char* text; } cases[] = {
        {3001, 6010, "Session Invalid Protocol Message."},
        {3010, 6010, "Session Invalid Protocol Message."},
        {3005, 6003, "The Session is not currently open."},
        {3007, 6009, "Error Configuring Session with Symbolic Name ()."},
        {3026, 6009, "Error Configuring Session with Symbolic Name ()."},
        {3027, 6009, "Error Configuring Session with Symbolic Name ()."},
        {3011, 6006, "The specified mode is incorrect."},
        {3033, 6006, "The specified mode is incorrect."},
        {3012, 6001, "Unable to open a Session with the requested partner process."},
        {3014, 6001, "Unable to open a Session with the requested partner process."},
        {3022, 6001, "Unable to open a Session with the requested partner process."},
        {3013, 6011, "Error Terminating Session Partnership."},
        {3015, 6008, "Session Error Sending Message."},
        {3017, 6004, "Non-blocking receive did not receive a message."},
        {3018, 6015, "The connection to the partner session has been broken."},
        {3019, 6014, "The session is not connected to a partner session."},
        {3024, 6012, "Session operation has Timed-Out."},
        {3030, 6013, "Error reading Session Message."},
        {3031, 6019, "Missing or invalid timeout value."},
        {3034, 6019, "Missing or invalid timeout value."},
        {3043, 6020, "Unmapped pipe error:  3043."},
        {0, 6020, "Unmapped pipe error:  0."},
        {6017, 6017, ""},
    };
    ZMXErrorStruct error{};
    Session session(&error);
    for (const Case& c : cases) {
        EXPECT_EQ(session.processError(c.pipe, nullptr), c.session) << c.pipe;
        EXPECT_EQ(error.ulPrimaryCode, c.session);
        EXPECT_STREQ(error.szPrimaryMsg, c.text) << c.pipe;
    }
}

TEST(SingleSession, OperationsOnAClosedSessionAnswer6003) {
    ZMXErrorStruct error{};
    Session session(&error);
    ZMXMessage message(&error);
    EXPECT_EQ(session.close(), 0u);
    EXPECT_EQ(session.send(&message), 6003u);
    EXPECT_EQ(session.receive(&message), 6003u);
    EXPECT_EQ(session.sendInitReply(), 6003u);
    EXPECT_EQ(session.setSessTimeOut(5), 6003u);
    EXPECT_EQ(session.reOpen(), 6017u);
    EXPECT_STREQ(error.szPrimaryMsg, "The session is not currently in a temporarily-closed state.");
}

TEST(SingleSession, OpenFailuresGive6009) {
    ZMXErrorStruct error{};
    Session session(&error);
    EXPECT_EQ(session.openWithName(nullptr, 0, 0, 0), 6009u);
    std::string longName(200, 'N');
    EXPECT_EQ(session.openWithName(longName.c_str(), 0, 0, 0), 6009u);
    ::unsetenv("ZMXPIPESINI");
    session.setINIFileName("/nonexistent/pipes.ini");
    EXPECT_EQ(session.openWithName("ECHO", 0, 0, 0), 6009u);
    EXPECT_STREQ(error.szPrimaryMsg, "Error Configuring Session with Symbolic Name (ECHO).");
    EXPECT_EQ(error.ulSecondaryCode, 2101u);
    commtest::WritePipesIni(commtest::TcpSection("ECHO", commtest::FreePort()));
    session.setINIFileName(nullptr);
    EXPECT_EQ(session.openWithName("MISSING", 0, 0, 0), 6009u);
}

// A server session on a free port in this thread, with a raw loopback client in another.
struct RawPartner {
    int port = commtest::FreePort();
    ZMXErrorStruct error{};
    Session server{&error};
    explicit RawPartner(const std::string& extra = "SESS_HANDSHAKE=NO") {
        commtest::WritePipesIni(commtest::TcpSection("RAW", port, extra));
    }
};

TEST(SingleSession, NonBlockingReceiveWithNothingWaitingGives6004) {
    RawPartner p;
    // Another server pipe of the process holds the port, so the partner can be waiting before
    // the session's non-blocking accept.
    ZMXCommPipe holder(&p.error, 0, 1024);
    ASSERT_EQ(holder.configurePipeFromName("RAW"), 0u);
    ASSERT_EQ(holder.makePipe(PIPE_NON_BLOCKING_MODE), 0u);
    int client = commtest::ConnectRaw(p.port);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(p.server.openWithName("RAW", SESS_NON_BLOCKING_MODE, 0, 1), 0u) << p.error.szPrimaryMsg;
    ZMXMessage message(&p.error);
    // With a retry budget of hours, a receive that waited on the silent partner would never end.
    p.server.setRecoveryRetries(2000000);
    EXPECT_EQ(p.server.receive(&message), 6004u);
    EXPECT_STREQ(p.error.szPrimaryMsg, "Non-blocking receive did not receive a message.");

    // A partner that stops in the middle of a message is given up after the retry budget.
    p.server.setRecoveryRetries(20);
    commtest::SendAll(client, Header(100) + std::string(30, 'x'));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(p.server.receive(&message), 6015u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
    ::close(client);
}

// Runs one raw client that sends bytes and closes, against a blocking server receive.
uint32_t ReceiveFrom(const std::string& bytes, uint32_t retries = 500) {
    RawPartner p;
    std::thread client([&] {
        int fd = commtest::ConnectRaw(p.port);
        commtest::SendAll(fd, bytes);
        ::shutdown(fd, SHUT_WR);
        commtest::RecvExactly(fd, 1);  // until the server closes
        ::close(fd);
    });
    uint32_t rc = p.server.openWithName("RAW", SESS_BLOCKING_MODE, 0, 1);
    ZMXMessage message(&p.error);
    p.server.setRecoveryRetries(retries);
    if (rc == 0) rc = p.server.receive(&message);
    p.server.close();
    client.join();
    return rc;
}

TEST(SingleSession, LyingLengthsAndEarlyClosesNeverCrash) {
    std::string whole = Header(60) + std::string(40, 'd');
    // A partner that closes at every point of a message breaks the session.
    for (size_t cut : {size_t{0}, size_t{20}, size_t{30}, whole.size() - 1})
        EXPECT_EQ(ReceiveFrom(whole.substr(0, cut)), 6015u) << "cut at " << cut;
    // Inside the header, the part that came is peeked again within the budget, then refused.
    for (size_t cut : {size_t{5}, size_t{19}})
        EXPECT_EQ(ReceiveFrom(whole.substr(0, cut), 20), 6013u) << "cut at " << cut;
    EXPECT_EQ(ReceiveFrom(whole), 0u);
    // Lengths that cannot be a message are refused before anything is allocated.
    EXPECT_EQ(ReceiveFrom(Header(10) + std::string(10, 'd')), 6013u);
    EXPECT_EQ(ReceiveFrom(Header(0xFFFFFFF0u) + std::string(10, 'd')), 6013u);
    // The host listener's error reply is consumed as 58 bytes and fails the receive.
    EXPECT_EQ(ReceiveFrom("TCPIPCICSERR 08 " + std::string(42, 'm')), 6020u);
}

TEST(SingleSession, DeferredReplyWaitsForSendInitReply) {
    RawPartner p("SESS_HANDSHAKE=YES");
    std::string reply;
    std::thread client([&] {
        int fd = commtest::ConnectRaw(p.port);
        commtest::SendAll(fd, Header(20));
        reply = commtest::RecvExactly(fd, 20);
        ::close(fd);
    });
    ASSERT_EQ(p.server.openWithName("RAW", SESS_DEFERRED_REPLY_MODE, 0, 1), 0u) << p.error.szPrimaryMsg;
    EXPECT_EQ(p.server.sendInitReply(), 0u);
    client.join();
    EXPECT_EQ(reply, Header(20));
}

TEST(SingleSession, HandshakeWithNonZeroWord4Fails6007) {
    RawPartner p("SESS_HANDSHAKE=YES");
    std::thread client([&] {
        int fd = commtest::ConnectRaw(p.port);
        commtest::SendAll(fd, Header(20, 1, 9));
        commtest::RecvExactly(fd, 1);
        ::close(fd);
    });
    EXPECT_EQ(p.server.openWithName("RAW", SESS_BLOCKING_MODE, 0, 1), 6007u);
    p.server.close();
    client.join();
}

TEST(SingleSession, HandshakeKeyIsOnOnlyForExactWords) {
    struct Case { const char* value; uint32_t on; } cases[] = {{"YES", 1}, {"ON", 1}, {"TRUE", 1}, {"yes", 0}, {"NO", 0}};
    ZMXErrorStruct error{};
    Session session(&error);
    for (const Case& c : cases) {
        std::string value = c.value, key = "SESS_HANDSHAKE";
        session.assign(value.data(), key.data());
        uint32_t status = 9;
        session.getHandshakeStatus(&status);
        EXPECT_EQ(status, c.on) << c.value;
    }
}

}  // namespace

namespace {

TEST(SingleSession, SendAfterTempCloseReopensTheSession) {
    int port = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("BACK", port, "SESS_HANDSHAKE=NO"));
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(listener, 2);
    std::string second;
    std::thread host([&] {
        int first = ::accept(listener, nullptr, nullptr);
        int again = ::accept(listener, nullptr, nullptr);  // the reopened session's connection
        second = commtest::RecvExactly(again, 25);
        ::close(first);
        ::close(again);
    });
    ZMXErrorStruct error{};
    Session client(&error);
    ASSERT_EQ(client.openWithName("BACK", SESS_BLOCKING_MODE, 0, 0), 0u) << error.szPrimaryMsg;
    EXPECT_EQ(client.reOpen(), 6017u);
    ASSERT_EQ(client.tempClose(), 0u);
    ZMXMessage message(&error);
    message.setMsgData("hello", 5, 0);
    EXPECT_EQ(client.send(&message), 0u);
    client.close();
    host.join();
    ::close(listener);
    EXPECT_EQ(second.size(), 25u);
    EXPECT_EQ(second.substr(20), "hello");
}

}  // namespace
