// The asynchronous session: its event state machine, and a client that gets its monitor events
// in order (open, data, close) against a real TCP server on loopback.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/bedrock/zmxos.h"
#include "comm/ducts/tests/commtest.h"
#include "comm/ducts/zmxasyncwinsock.h"
#include "comm/parley/zmxasyncsession.h"
#include "platform/comm/rovuver/rovuver.h"

namespace {

// Drives an asynchronous session in two ways. The loopback tests run a server thread on a real
// socket while the session's callback records events, receives messages and answers "pong"; the
// test thread polls what was recorded until the close arrives. The state machine test needs no
// socket: it swaps in a scripted pipe and hands events straight to the session. Callback and test
// thread share their records under a mutex that the callback holds for its whole run, so an event
// that can be seen has already been handled.
struct Log {
    std::mutex mutex;
    std::vector<uint32_t> events;
    std::string received;
    bool replied = false;
    // 99 is a start value meaning that no close has been reported yet.
    uint32_t stateAtClose = 99;  // the session's handshake state when the user heard of the close
    std::vector<uint32_t> snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
};

// Builds the wire form of a message, a 20-byte header followed by the text, and then overwrites
// header bytes 16 to 19 with word4, high byte first. Network("", 1) is thus a bare header ending
// in 00 00 00 01, which the state machine test uses as a refusal; with 0 it is the accepting
// reply.
std::string Network(const std::string& text, uint32_t word4 = 0) {
    ZMXMessage message(nullptr);
    message.setMsgData(text.data(), static_cast<uint32_t>(text.size()), 0);
    const void* bytes = nullptr;
    uint32_t size = 0;
    message.getNetworkMessage(&bytes);
    message.getMessageSize(&size);
    std::string out(static_cast<const char*>(bytes), size);
    for (int i = 0; i < 4; ++i) out[16 + i] = static_cast<char>((word4 >> (24 - 8 * i)) & 0xFF);
    return out;
}

// The user's callback: records the events and answers each data event with "pong".
void OnEvent(void* datum, uint32_t event, ZMXAsyncSingleSession* session) {
    auto* log = static_cast<Log*>(datum);
    std::lock_guard<std::mutex> lock(log->mutex);
    log->events.push_back(event);
    if (event == SESS_EVENT_CLOSE) log->stateAtClose = session->getHandshakeState();
    // Other events are only recorded. Just the read event goes on to receive and send, so a test
    // that passes no read to the user causes no traffic from here.
    if (event != SESS_EVENT_READ) return;
    ZMXErrorStruct error{};
    ZMXMessage message(&error);
    if (session->receive(&message) != 0) return;
    const void* data = nullptr;
    uint32_t size = 0;
    message.getMsgData(&data);
    message.getMsgDataSize(&size);
    log->received.assign(static_cast<const char*>(data), size);
    ZMXMessage reply(&error);
    reply.setMsgData("pong", 4, 0);
    log->replied = session->send(&reply) == 0;
}

// The port in the zeroed address is 0, so the system picks a free one and getsockname reads it
// back for the configuration. The socket is listening before the client starts, so a connect can
// queue even if the server thread has not reached accept.
int Listen(int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    *port = ntohs(a.sin_port);
    return fd;
}

// The test server's end of a connection: its receives give up after ten seconds, so a client
// that never answers fails the test instead of holding it for good.
int AcceptBounded(int listener) {
    int fd = ::accept(listener, nullptr, nullptr);
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

// The section name must match the "ASYNC" that the tests give to openWithName.
void WriteAsyncIni(int port) {
    commtest::WritePipesIni("[ASYNC]\nPIPE_PROTOCOL=PIPE_WIN31_ASYNC_PROTOCOL\nSERVER_PORT=" + std::to_string(port) +
                            "\nHOST_ADDRESS=127.0.0.1\nIN_BUFFER_SIZE=65536\nOUT_BUFFER_SIZE=65536\n");
}

// Polls for about 5 seconds (500 rounds of 10 ms) and answers false if the event never came. It
// searches a copy of the list, so the mutex is free during the sleep and the callback can take it.
bool WaitUntil(Log& log, uint32_t event) {
    for (int i = 0; i < 500; ++i) {
        for (uint32_t e : log.snapshot())
            if (e == event) return true;
        ZMXSleep(10);
    }
    return false;
}

TEST(AsyncSession, ClientGetsOpenDataAndCloseInOrderFromARealServer) {
    int port = 0;
    int listener = Listen(&port);
    WriteAsyncIni(port);
    std::string handshake, pong;
    std::thread server([&] {
        // Each receive holds the server back: 20 bytes of handshake before it replies, then 24
        // bytes (header plus "pong") before it closes. The close therefore cannot overtake the
        // exchange.
        int fd = AcceptBounded(listener);
        handshake = commtest::RecvExactly(fd, 20);
        // The handshake reply and the first message in one write: the client must see both.
        commtest::SendAll(fd, Network("") + Network("ping"));
        pong = commtest::RecvExactly(fd, 24);
        ::close(fd);
    });
    Log log;
    ZMXErrorStruct error{};
    {
        // The inner block destroys the session before the wait for the monitor window below, while
        // the log and error record outlive it.
        ZMXAsyncSingleSession session(&error);
        EXPECT_EQ(session.registerCallBack(nullptr, &log), 6018u);
        ASSERT_EQ(session.registerCallBack(OnEvent, &log), 0u);
        ASSERT_EQ(session.openWithName("ASYNC", SESS_NON_BLOCKING_MODE, 0, 0), 0u) << error.szPrimaryMsg;
        EXPECT_TRUE(WaitUntil(log, SESS_EVENT_CLOSE));
        // The server thread fills handshake and pong, so they may be compared only after the join.
        server.join();
        EXPECT_EQ(log.snapshot(), (std::vector<uint32_t>{SESS_EVENT_OPEN, SESS_EVENT_READ, SESS_EVENT_CLOSE}));
        EXPECT_EQ(handshake, Network(""));
        EXPECT_EQ(log.received, "ping");
        EXPECT_TRUE(log.replied);
        EXPECT_EQ(pong, Network("pong"));
        EXPECT_EQ(session.getHandshakeState(), SESS_HS_IDLE);
        EXPECT_EQ(session.close(), 0u);
        ZMXMessage message(&error);
        EXPECT_EQ(session.receive(&message), 6003u);
    }
    // The window may outlast the session a little, so its disappearance gets up to 2 seconds.
    for (int i = 0; i < 200 && rovuver::FindWindow(kZMXMonitorTitle); ++i) ZMXSleep(10);
    EXPECT_EQ(rovuver::FindWindow(kZMXMonitorTitle), nullptr);
    ::close(listener);
    ::unsetenv("ZMXPIPESINI");
}

// Records every whole message received (and answers each with "pong").
struct Collected {
    std::mutex mutex;
    std::vector<std::string> messages;
    bool closed = false;
};

void OnEventCollect(void* datum, uint32_t event, ZMXAsyncSingleSession* session) {
    auto* got = static_cast<Collected*>(datum);
    std::lock_guard<std::mutex> lock(got->mutex);
    if (event == SESS_EVENT_CLOSE) got->closed = true;
    if (event != SESS_EVENT_READ) return;
    ZMXErrorStruct error{};
    ZMXMessage message(&error);
    if (session->receive(&message) != 0) return;   // not whole yet: the rest comes with a later event
    const void* data = nullptr;
    uint32_t size = 0;
    message.getMsgData(&data);
    message.getMsgDataSize(&size);
    got->messages.emplace_back(static_cast<const char*>(data), size);
    ZMXMessage reply(&error);
    reply.setMsgData("pong", 4, 0);
    session->send(&reply);
}

// A message that arrives in two pieces 300 ms apart is received whole, and the one after it too:
// the session keeps the first piece instead of losing its place in the stream.
TEST(AsyncSession, AMessageArrivingInPiecesIsReceivedWhole) {
    int port = 0;
    int listener = Listen(&port);
    WriteAsyncIni(port);
    // The big message is 200010 bytes with its header. The first write carries 100000 of them
    // behind the handshake reply, the second the other 100010 with the whole next message directly
    // behind, so the session must also find the boundary between the two.
    const std::string big = Network(std::string(199990, 'b')), second = Network("second");
    std::thread server([&] {
        int fd = AcceptBounded(listener);
        commtest::RecvExactly(fd, 20);
        commtest::SendAll(fd, Network("") + big.substr(0, 100000));
        ZMXSleep(300);
        commtest::SendAll(fd, big.substr(100000) + second);
        // Two answers of 24 bytes each; closing only after both keeps the close event last.
        commtest::RecvExactly(fd, 48);   // both answered
        ::close(fd);
    });
    Collected got;
    ZMXErrorStruct error{};
    {
        ZMXAsyncSingleSession session(&error);
        ASSERT_EQ(session.registerCallBack(OnEventCollect, &got), 0u);
        ASSERT_EQ(session.openWithName("ASYNC", SESS_NON_BLOCKING_MODE, 0, 0), 0u) << error.szPrimaryMsg;
        for (int i = 0; i < 500; ++i) {
            {
                // Locked for the check alone: the callback needs this mutex to add messages, so it
                // must be released before the sleep.
                std::lock_guard<std::mutex> lock(got.mutex);
                if (got.closed) break;
            }
            ZMXSleep(10);
        }
        server.join();
        std::lock_guard<std::mutex> lock(got.mutex);
        ASSERT_EQ(got.messages.size(), 2u);
        EXPECT_EQ(got.messages[0], std::string(199990, 'b'));
        EXPECT_EQ(got.messages[1], "second");
        session.close();
    }
    for (int i = 0; i < 200 && rovuver::FindWindow(kZMXMonitorTitle); ++i) ZMXSleep(10);
    ::close(listener);
    ::unsetenv("ZMXPIPESINI");
}

// A pipe that takes whatever is written and answers reads from a script.
class ScriptedPipe : public ZMXAsyncCommPipe {
public:
    // The abstract pipe is a virtual base, so this most derived class has to initialise it itself.
    explicit ScriptedPipe(std::string reply)
        : ZMXAbstractCommPipe(nullptr, 1024), ZMXAsyncCommPipe(nullptr, 0, 1024), mReply(std::move(reply)) {}
    uint32_t writePipe(const void*, uint32_t length, uint32_t* count) override {
        *count = length;
        ++writes;
        return 0;
    }
    uint32_t readPipe(void* buffer, uint32_t length, uint32_t* count) override {
        // A read is all or nothing: when too little is left it fails with 3017 and leaves the
        // script and the count untouched.
        if (mReply.size() < length) return 3017;
        std::memcpy(buffer, mReply.data(), length);
        mReply.erase(0, length);
        *count = length;
        return 0;
    }
    int writes = 0;

private:
    std::string mReply;
};

class Harness : public ZMXAsyncSingleSession {
public:
    using ZMXAsyncSingleSession::ZMXAsyncSingleSession;
    // Replaces the session's pipe and returns the new one so that the test can read its write
    // count; use the pointer only while the session lives.
    ScriptedPipe* install(std::string reply) {
        delete mpCommPipe;
        auto* pipe = new ScriptedPipe(std::move(reply));
        mpCommPipe = pipe;
        return pipe;
    }
};

// In the third case the first write event sends the handshake and the read event takes the reply,
// which the user sees as an open. The next write and notify pass through, the close resets the
// state to idle, and the last write event sends a new handshake: two writes, ending in the sent
// state.
TEST(AsyncSession, StateMachineFollowsTheEvents) {
    using V = std::vector<uint32_t>;
    struct Case {
        const char* name;
        uint32_t word4;
        V events;
        V toUser;
        uint32_t finalState;
        int writes;
    } cases[] = {
        {"a reply opens the session", 0, {SESS_EVENT_NOTIFY, SESS_EVENT_READ, SESS_EVENT_WRITE, SESS_EVENT_READ},
         {SESS_EVENT_NOTIFY, SESS_EVENT_OPEN}, SESS_HS_CONNECTED, 1},
        {"a refusal tells nobody", 1, {SESS_EVENT_WRITE, SESS_EVENT_READ}, {}, SESS_HS_IDLE, 1},
        {"once open every event is passed on; a close resets", 0,
         {SESS_EVENT_WRITE, SESS_EVENT_READ, SESS_EVENT_WRITE, SESS_EVENT_NOTIFY, SESS_EVENT_CLOSE, SESS_EVENT_WRITE},
         {SESS_EVENT_OPEN, SESS_EVENT_WRITE, SESS_EVENT_NOTIFY, SESS_EVENT_CLOSE}, SESS_HS_SENT, 2},
    };
    for (const Case& c : cases) {
        Log log;
        ZMXErrorStruct error{};
        Harness session(&error);
        session.registerCallBack(OnEvent, &log);
        ScriptedPipe* pipe = session.install(Network("", c.word4));
        ZMXSessionCallBackBlock block{&session, OnEvent, &log};
        // Called directly on the test's thread, so the order is exact and the results can be
        // checked without waiting.
        for (uint32_t event : c.events) session.sessionCallBack(&block, event);
        EXPECT_EQ(log.snapshot(), c.toUser) << c.name;
        EXPECT_EQ(session.getHandshakeState(), c.finalState) << c.name;
        EXPECT_EQ(pipe->writes, c.writes) << c.name;
        // A user told of the close already finds the session no longer open.
        if (std::count(c.toUser.begin(), c.toUser.end(), SESS_EVENT_CLOSE))
            EXPECT_EQ(log.stateAtClose, SESS_HS_IDLE) << c.name;
    }
}

}  // namespace
