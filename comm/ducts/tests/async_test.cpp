// The asynchronous WinSock pipe with the socket monitor (start, timers, close with the last
// socket, a failed start) and the LWG pipe's reads through its peek buffer, over loopback.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "comm/bedrock/zmxos.h"
#include "comm/ducts/tests/commtest.h"
#include "comm/ducts/zmxasyncwinsock.h"
#include "platform/comm/rovuver/rovuver.h"

namespace {

// Opens asynchronous and LWG pipes over loopback and checks the events, records and errors that
// follow. Each test writes a pipes INI file and configures its pipes by name; an asynchronous pipe
// also needs a callback and a datum registered before the open, because its connect refuses
// without them. Events come back through Count or RecordFirst while the test polls with an upper
// bound, so a lost event fails the test and does not hang it.
class AsyncPipe : public ZMXAsyncWin31WinSockPipe {
public:
    // ZMXAbstractCommPipe is a virtual base, so the most derived class must construct it; the
    // arguments given to ZMXAsyncWin31WinSockPipe do not do that.
    explicit AsyncPipe(ZMXErrorStruct* e) : ZMXAbstractCommPipe(e, 1024), ZMXAsyncWin31WinSockPipe(e, 1024) {}
    // The monitor's timers and the socket list are both looked up by this number.
    int32_t socket() const { return mlConnectSocket; }
};

class LWGPipe : public ZMXWin31LWGWinSockPipe {
public:
    explicit LWGPipe(ZMXErrorStruct* e) : ZMXAbstractCommPipe(e, 1024), ZMXWin31LWGWinSockPipe(e, 1024) {}
};

std::atomic<int> g_events{0};
void Count(void*, uint32_t) { ++g_events; }

// A listening socket on a free loopback port; the pipes' connections queue on it unaccepted.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 8);
        // sin_port stayed 0, so bind took a free port, and getsockname tells which.
        socklen_t length = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
};

// The monitor may end some time after the last close, so this polls for up to 2 seconds (200
// sleeps of 10 ms) and lets a final lookup decide.
bool WindowGone() {
    for (int i = 0; i < 200 && rovuver::FindWindow(kZMXMonitorTitle); ++i) ZMXSleep(10);
    return rovuver::FindWindow(kZMXMonitorTitle) == nullptr;
}

TEST(AsyncWinSockPipe, MonitorStartsOnceKeepsTimersAndClosesWithTheLastSocket) {
    Listener server;
    commtest::WritePipesIni(commtest::TcpSection("ASYNC", server.port));
    ZMXErrorStruct error{};
    int datum = 0;
    AsyncPipe first(&error), second(&error);
    uint32_t startsBefore = rovuver::StartCount();
    for (AsyncPipe* pipe : {&first, &second}) {
        ASSERT_EQ(pipe->configurePipeFromName("ASYNC"), 0u) << error.szPrimaryMsg;
        ASSERT_EQ(pipe->registerCallBack(Count), 0u);
        ASSERT_EQ(pipe->registerUserData(&datum), 0u);
    }
    // A time-out of 5 shows up below as a timer period of 500 ms; the second pipe sets none and
    // its period reads 0.
    ASSERT_EQ(first.setPipeTimeOut(5), 0u);
    ASSERT_EQ(first.openPipe(PIPE_NON_BLOCKING_MODE), 0u) << error.szPrimaryMsg << " / " << error.szSecondaryMsg;
    rovuver::Window window = rovuver::FindWindow(kZMXMonitorTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(rovuver::TimerPeriod(window, static_cast<uintptr_t>(first.socket())), 500u);
    ASSERT_EQ(second.openPipe(PIPE_NON_BLOCKING_MODE), 0u) << error.szPrimaryMsg;
    EXPECT_EQ(rovuver::StartCount(), startsBefore + 1);  // the second found the window
    EXPECT_EQ(rovuver::TimerPeriod(window, static_cast<uintptr_t>(second.socket())), 0u);
    int32_t secondSocket = second.socket();

    // Closing the second keeps the monitor and exactly the first record.
    EXPECT_EQ(second.closePipe(), 0u);
    EXPECT_EQ(ZMXGenericAsyncTcpipPipe::getListItem(static_cast<uint32_t>(secondSocket)), nullptr);
    EXPECT_NE(ZMXGenericAsyncTcpipPipe::getListItem(static_cast<uint32_t>(first.socket())), nullptr);
    EXPECT_EQ(rovuver::FindWindow(kZMXMonitorTitle), window);
    // Timer ticks (every 500 ms) and the connect reach the callback.
    for (int i = 0; i < 300 && g_events < 2; ++i) ZMXSleep(10);
    // The exact count depends on timing: the connect and one tick make 2, and so do two ticks.
    EXPECT_GE(g_events.load(), 2);
    EXPECT_EQ(first.closePipe(), 0u);
    EXPECT_TRUE(WindowGone());
    ::unsetenv("ZMXPIPESINI");
}

TEST(AsyncWinSockPipe, ConnectNeedsCallbackDatumAndAMonitor) {
    Listener server;
    commtest::WritePipesIni(commtest::TcpSection("ASYNC", server.port));
    int datum = 0;
    {
        ZMXErrorStruct error{};
        AsyncPipe pipe(&error);
        ASSERT_EQ(pipe.configurePipeFromName("ASYNC"), 0u);
        // No callback is registered yet, which answers 3037; with the callback in place the
        // missing datum answers 3038, so the callback is checked first.
        EXPECT_EQ(pipe.ZMXConnect(pipe.ZMXSocket(2, 1, 0)), 3037);
        pipe.registerCallBack(Count);
        EXPECT_EQ(pipe.ZMXConnect(pipe.ZMXSocket(2, 1, 0)), 3038);
    }
    struct Case { uint32_t start; const char* text; } cases[] = {
        {2, "asyncSetup() : File not found returned from WinExec()."},
        {11, "asyncSetup() : Bad executable format returned from WinExec()."},
        {31, "asyncSetup() : Unmapped error returned from WinExec()."},
    };
    // Callback and datum are present in each round, so the start of the monitor is what fails. The
    // start code comes back unchanged as the secondary code; 2 and 11 have texts of their own, 31
    // gets the unmapped one.
    for (const Case& c : cases) {
        rovuver::SetStartResult(c.start);
        ZMXErrorStruct error{};
        AsyncPipe pipe(&error);
        ASSERT_EQ(pipe.configurePipeFromName("ASYNC"), 0u);
        pipe.registerCallBack(Count);
        pipe.registerUserData(&datum);
        EXPECT_EQ(pipe.openPipe(PIPE_NON_BLOCKING_MODE), 3014u);
        EXPECT_EQ(error.ulSecondaryCode, c.start);
        EXPECT_STREQ(error.szSecondaryMsg, c.text);
        EXPECT_EQ(ZMXGenericAsyncTcpipPipe::mTheSocketList.count(), 0u);
    }
    // The start result outlives the pipes, so without this reset a later test could not start its
    // monitor.
    rovuver::SetStartResult(0);
    ::unsetenv("ZMXPIPESINI");
}

// An opener held just after its connect, as a busy machine may hold it: the monitor's first event
// still finds the pipe open, so a reader the event sends to the pipe is not turned away and the
// data announced is not left unread with nothing to announce it again.
class SlowOpener : public AsyncPipe {
public:
    explicit SlowOpener(ZMXErrorStruct* e) : ZMXAbstractCommPipe(e, 1024), AsyncPipe(e) {}
    // Runs as part of openPipe, so the 300 ms pause after the connect gives the monitor time to
    // deliver its first event before openPipe returns.
    int32_t ZMXConnect(int32_t socket) override {
        int32_t rc = AsyncPipe::ZMXConnect(socket);
        ZMXSleep(300);
        return rc;
    }
};

struct FirstEvent {
    SlowOpener* pipe = nullptr;
    std::atomic<int> events{0};
    // -1 means no event has come yet; 0 that the first one found the pipe closed, 1 that it found
    // it open.
    std::atomic<int> seenOpen{-1};
};

void RecordFirst(void* datum, uint32_t) {
    auto* first = static_cast<FirstEvent*>(datum);
    if (first->events++ == 0) first->seenOpen = static_cast<int>(first->pipe->isPipeOpened());
}

TEST(AsyncWinSockPipe, TheMonitorsFirstEventFindsThePipeOpen) {
    Listener server;
    commtest::WritePipesIni(commtest::TcpSection("ASYNC", server.port));
    ZMXErrorStruct error{};
    // Declared outside the block so that it outlives the pipe, whose callback writes to it.
    FirstEvent first;
    {
        SlowOpener pipe(&error);
        first.pipe = &pipe;
        ASSERT_EQ(pipe.configurePipeFromName("ASYNC"), 0u) << error.szPrimaryMsg;
        ASSERT_EQ(pipe.registerCallBack(RecordFirst), 0u);
        ASSERT_EQ(pipe.registerUserData(&first), 0u);
        ASSERT_EQ(pipe.openPipe(PIPE_NON_BLOCKING_MODE), 0u) << error.szPrimaryMsg;
        for (int i = 0; i < 300 && first.events == 0; ++i) ZMXSleep(10);
        EXPECT_EQ(first.seenOpen.load(), 1);
        EXPECT_EQ(pipe.closePipe(), 0u);
    }
    EXPECT_TRUE(WindowGone());
    ::unsetenv("ZMXPIPESINI");
}

TEST(LWGPipe, ReadsTakeThePeekedBytesFirst) {
    Listener server;
    commtest::WritePipesIni("[LWG]\nPIPE_PROTOCOL=PIPE_WIN31_LWG_WINSOCK_PROTOCOL\nSERVER_PORT=" +
                            std::to_string(server.port) + "\nHOST_ADDRESS=127.0.0.1\nIN_BUFFER_SIZE=4096\nOUT_BUFFER_SIZE=4096\n");
    ZMXErrorStruct error{};
    LWGPipe pipe(&error);
    ASSERT_EQ(pipe.configurePipeFromName("LWG"), 0u) << error.szPrimaryMsg;
    EXPECT_EQ(pipe.getCommProtocol(), 9u);
    EXPECT_EQ(pipe.mapSocketError(10009), 3);
    ASSERT_EQ(pipe.openPipe(PIPE_BLOCKING_MODE), 0u) << error.szPrimaryMsg;
    int partner = ::accept(server.fd, nullptr, nullptr);
    std::string sent;
    for (int i = 0; i < 40; ++i) sent += static_cast<char>('a' + i % 26);
    commtest::SendAll(partner, sent);
    char peeked[10], got[64];
    uint32_t count = 0;
    ASSERT_EQ(pipe.peekPipe(peeked, 10, &count), 0u);
    ASSERT_EQ(count, 10u);
    // Takes bytes 0 to 3 of the 10 already peeked, which leaves 6. The next read of 25 must go on
    // with those 6 and add 19 not yet peeked, giving bytes 4 to 28 in order; a read that skipped
    // the leftovers would start at byte 10.
    ASSERT_EQ(pipe.readPipe(got, 4, &count), 0u);
    EXPECT_EQ(std::string(got, count), sent.substr(0, 4));
    ASSERT_EQ(pipe.readPipe(got, 25, &count), 0u);
    EXPECT_EQ(std::string(got, count), sent.substr(4, 25));
    ::close(partner);
    ::unsetenv("ZMXPIPESINI");
}

}  // namespace
