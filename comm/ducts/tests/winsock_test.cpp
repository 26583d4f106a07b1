// The facade and the WinSock TCP/IP pipe over real loopback sockets: configuration errors, shared
// listening ports, non-blocking and timeout reads, and a fake host listener.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "comm/ducts/tests/commtest.h"
#include "comm/ducts/zmxcommpipe.h"
#include "comm/ducts/zmxwinsock.h"

namespace {

using namespace std::chrono_literals;

// Constructs the virtual base, as the most derived class must, and lets the tests read the last
// socket error, which the pipe keeps to itself.
class WinSockPipe : public ZMXWin31WinSockPipe {
public:
    WinSockPipe(ZMXErrorStruct* e, uint32_t peek) : ZMXAbstractCommPipe(e, peek), ZMXWin31WinSockPipe(e, peek) {}
    int32_t lastSocketError() const { return mlLastSocketError; }
};

TEST(Facade, ConfigurationErrorsNameTheirCause) {
    int port = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("OK", port) + "[NOPROTO]\nSERVER_PORT=1\n" +
                            "[NOPORT]\nPIPE_PROTOCOL=PIPE_WIN31_WINSOCK_PROTOCOL\nIN_BUFFER_SIZE=1\nOUT_BUFFER_SIZE=1\n" +
                            commtest::TcpSection("CICS", port, "CICS_SOCKETS_LISTENER=YES") +
                            commtest::TcpSection("LOWER", port, "CICS_SOCKETS_LISTENER=yes") +
                            commtest::TcpSection("TIMEOUT", port, "PIPE_MODE=PIPE_TIMEOUT_MODE") +
                            "[CPIC]\nPIPE_PROTOCOL=PIPE_WIN31_WINCPIC_PROTOCOL\n");
    // CICS asks for a transaction id because its listener key is exactly YES. The lower-case yes
    // in LOWER does not switch the listener on, so that section needs no id and is accepted.
    struct Case { const char* name; uint32_t rc; uint32_t secondary; const char* cause; } cases[] = {
        {"MISSING", 3027, 2104, "The (MISSING) section was not found"},
        {"NOPROTO", 3027, 2100, "The key (PIPE_PROTOCOL) was not found"},
        {"NOPORT", 3027, 2100, "The key (SERVER_PORT) was not found"},
        {"CICS", 3027, 2100, "The key (CICS_TRAN_ID) was not found"},
        {"LOWER", 0, 0, nullptr},
        {"CPIC", 3027, 2100, "The key (SYSTEM_NAME) was not found"},
    };
    for (const Case& c : cases) {
        // A new error record and pipe for each case, so that texts left by an earlier failure
        // cannot satisfy a later check.
        ZMXErrorStruct error{};
        ZMXCommPipe pipe(&error, 0, 1024);
        EXPECT_EQ(pipe.configurePipeFromName(c.name), c.rc) << c.name;
        if (!c.cause) continue;
        EXPECT_EQ(error.ulSecondaryCode, c.secondary) << c.name;
        // Finding the cause at position 0 means that the text begins with it; what follows is left
        // open.
        EXPECT_EQ(std::string(error.szSecondaryMsg).rfind(c.cause, 0), 0u) << error.szSecondaryMsg;
        EXPECT_EQ(std::string(error.szPrimaryMsg),
                  std::string("There was an error configuring the Comm Pipe with the Symbolic Name : (") + c.name + ")!");
    }
    ZMXErrorStruct error{};
    ZMXCommPipe pipe(&error, 0, 1024);
    EXPECT_EQ(pipe.configurePipeFromName(nullptr), 3026u);
    ASSERT_EQ(pipe.configurePipeFromName("OK"), 0u);
    EXPECT_EQ(pipe.makePipe(1), 3033u);
    // The pipe is configured but was never made into a server, so there is no listening socket on
    // which to wait for a client.
    EXPECT_EQ(pipe.connectPipe(), 3036u);
    EXPECT_EQ(pipe.setPipeTimeOut(0), 3031u);
    ZMXCommPipe timeoutPipe(&error, 0, 1024);
    // This section sets the timeout mode, and a timeout of 0 is then refused with its own code,
    // 3034 instead of the 3033 above.
    ASSERT_EQ(timeoutPipe.configurePipeFromName("TIMEOUT"), 0u);
    EXPECT_EQ(timeoutPipe.makePipe(1, 0), 3034u);
    ::unsetenv("ZMXPIPESINI");
    ZMXCommPipe lost(&error, 0, 1024);
    // The same name was accepted before. Secondary code 2101 tells an INI file that cannot be
    // located from a missing section, 2104.
    EXPECT_EQ(lost.configurePipeFromName("OK"), 3027u);
    EXPECT_EQ(error.ulSecondaryCode, 2101u);
}

TEST(WinSockPipe, InitializeFromARecord) {
    ZMXErrorStruct error{};
    WinSockPipe pipe(&error, 0);
    TCPIPPipeInfo info{};
    info.ulRecordSize = kTCPIPPipeInfoSize;
    // The record's protocol has to be the pipe's own, 8; a record for 9 is refused before its
    // other fields matter to this test.
    info.ulProtocol = 9;
    EXPECT_EQ(pipe.initializePipe(&info), 3010u);
    info.ulProtocol = 8;
    info.ulServersUseInetd = 1;
    EXPECT_EQ(pipe.initializePipe(&info), 3035u);
    EXPECT_STREQ(error.szPrimaryMsg, "Inetd is not supported by ZEPH on this system!");
    // Neither record was accepted, so the pipe still counts as not initialized.
    EXPECT_EQ(pipe.makePipe(2), 3005u);
}

TEST(WinSockPipe, MapsAndUnmapsCodes) {
    ZMXErrorStruct error{};
    WinSockPipe pipe(&error, 0);
    // The left column holds WinSock's error numbers, written out because the system headers here
    // do not define them. Several may share one portable code: 10036 and 10037 both give 5.
    struct Map { int32_t error; int32_t portable; } maps[] = {
        {0, 0}, {10035, 1}, {10052, 2}, {10054, 3}, {10038, 4}, {10036, 5}, {10037, 5},
        {10056, 6}, {10022, 7}, {10042, 8}, {10009, 9}, {10061, 9}};
    for (const Map& m : maps) EXPECT_EQ(pipe.mapSocketError(m.error), m.portable) << m.error;
    EXPECT_EQ(pipe.unmapSocketOption(505), 0x1009);
    EXPECT_EQ(pipe.unmapSocketOption(511), 0x1002);
    EXPECT_EQ(pipe.unmapIoctlCommand(600), 0);
    EXPECT_EQ(pipe.unmapSocketType(203), 3);
    EXPECT_EQ(pipe.unmapSocketProtocol(304), 17);
    EXPECT_EQ(pipe.unmapAddressDomain(102), 19);
}

TEST(WinSockPipe, ServersShareAListeningPortPerProcess) {
    int port = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("SHARE", port) +
                            "[OTHER]\nPIPE_PROTOCOL=PIPE_WIN31_WINSOCK_PROTOCOL\nSERVER_PORT=" + std::to_string(port) +
                            "\nIN_BUFFER_SIZE=1000\nOUT_BUFFER_SIZE=262144\n");
    // Declared before the pipes, which keep its address, so it is destroyed after them.
    ZMXErrorStruct error{};
    WinSockPipe first(&error, 0), second(&error, 0), other(&error, 0);
    ASSERT_EQ(first.configurePipeFromName("SHARE"), 0u) << error.szPrimaryMsg;
    ASSERT_EQ(second.configurePipeFromName("SHARE"), 0u);
    ASSERT_EQ(other.configurePipeFromName("OTHER"), 0u);
    ASSERT_EQ(first.makePipe(2), 0u) << error.szPrimaryMsg << " / " << error.szSecondaryMsg;
    ASSERT_EQ(second.makePipe(2), 0u);
    EXPECT_EQ(second.makePipe(3), 3022u);
    // The port is shared only between pipes that agree on its settings. OTHER uses the same port
    // with an input buffer of 1000 bytes and is refused.
    EXPECT_EQ(other.makePipe(2), 3022u);
    // Checking the exact position also fixes the text in front of it, so the message has to name
    // the setting that differs.
    EXPECT_EQ(std::string(error.szPrimaryMsg).find("input buffer size"), 93u);
    // Closing one of the two sharing pipes must not close the listening socket, which the
    // connection below proves.
    EXPECT_EQ(first.closePipe(), 0u);
    int client = commtest::ConnectRaw(port);  // still listening for the second pipe
    EXPECT_GE(client, 0);
    ASSERT_EQ(second.connectPipe(), 0u);
    ::close(client);
    EXPECT_EQ(second.closePipe(), 0u);
    EXPECT_EQ(second.closePipe(), 0u);  // a closed server pipe is a client pipe with nothing open
}

// A server facade in non-blocking or timeout mode with a raw client connected to it.
struct NonBlockingServer {
    int port = commtest::FreePort();
    ZMXErrorStruct error{};
    // Members are built in the order in which they are declared, so the error record exists before
    // the pipe takes its address.
    ZMXCommPipe pipe{&error, 0, 1024};
    int client = -1;
    // The order counts: the pipe must be listening before the raw client connects, and the client
    // must have connected before connectPipe can accept it.
    explicit NonBlockingServer(uint32_t mode, uint32_t timeout = 0) {
        commtest::WritePipesIni(commtest::TcpSection("NB", port));
        EXPECT_EQ(pipe.configurePipeFromName("NB"), 0u);
        EXPECT_EQ(pipe.makePipe(mode, timeout), 0u);
        client = commtest::ConnectRaw(port);
        uint32_t rc = 1;
        // In a mode that does not block, connectPipe may answer before the connection has arrived.
        // Up to 200 tries with pauses of 5 ms give it about one second.
        for (int i = 0; i < 200 && rc; ++i) {
            rc = pipe.connectPipe();
            if (rc) std::this_thread::sleep_for(5ms);
        }
        EXPECT_EQ(rc, 0u);
    }
    ~NonBlockingServer() { ::close(client); }
};

TEST(WinSockPipe, NonBlockingReadsSayWhatIsThere) {
    NonBlockingServer s(PIPE_NON_BLOCKING_MODE);
    char out[10];
    // Starts at 99 so that the 0 checked below must have been written by the read.
    uint32_t count = 99;
    EXPECT_EQ(s.pipe.readPipe(out, 10, &count), 3017u);
    EXPECT_EQ(count, 0u);
    commtest::SendAll(s.client, "abcd");
    std::this_thread::sleep_for(20ms);
    // Four of the ten bytes are there: 3030 reports a partial read, unlike 3017, which means that
    // nothing had arrived.
    EXPECT_EQ(s.pipe.readPipe(out, 10, &count), 3030u);
    EXPECT_EQ(count, 4u);
    ::shutdown(s.client, SHUT_WR);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(s.pipe.readPipe(out, 10, &count), 3018u);
}

TEST(WinSockPipe, TimeoutModeGivesUpAfterItsTries) {
    NonBlockingServer s(PIPE_TIMEOUT_MODE, 3);
    EXPECT_EQ(s.pipe.getPipeMode(), PIPE_TIMEOUT_MODE);
    commtest::SendAll(s.client, "ab");
    char out[10];
    uint32_t count = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.pipe.readPipe(out, 10, &count), 3024u);  // with the count of the bytes that did arrive
    EXPECT_EQ(count, 2u);
    // Only a lower bound is checked, so a slow machine cannot fail the test, but a read that gives
    // up at once does.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
    // The timed-out read has already taken both bytes, so even a peek for a single byte finds
    // nothing and times out as well.
    EXPECT_EQ(s.pipe.peekPipe(out, 1, &count), 3024u);
    EXPECT_STREQ(s.error.szPrimaryMsg, "The Comm Pipe operation has timed out!");
}

// A host listener that takes the 50-byte start message and answers with an error reply.
struct FakeListener {
    int port = commtest::FreePort();
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Written by the thread, so a test may read it only after joining.
    std::string received;
    std::thread thread;
    explicit FakeListener(const std::string& reply) {
        int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 1);
        // The reply is copied into the thread, as the parameter may be gone before the thread uses
        // it. Listening has begun by now, so a client can connect even before accept is reached. A
        // test must connect once, or the join would wait forever.
        thread = std::thread([this, reply] {
            int fd = ::accept(listener, nullptr, nullptr);
            received = commtest::RecvExactly(fd, 50);
            commtest::SendAll(fd, reply);
            // Waits for a byte that never comes, which keeps the connection open until the pipe
            // closes its end.
            commtest::RecvExactly(fd, 1);
            ::close(fd);
        });
    }
    ~FakeListener() {
        // The test may have joined already, and joining a second time would be an error.
        if (thread.joinable()) thread.join();
        ::close(listener);
    }
};

TEST(WinSockPipe, CicsStartMessageAndErrorReply) {
    const std::string reply = "TCPIPCICSERR 08 Not authorised";
    // The message is 50 bytes long: "TRN1," 5, the terminal id filled to 4, "<", the user id
    // filled to 8, PW with 14 blanks, the program 6 and ",IC,123456" 10.
    const std::string secured = std::string("TRN1,T1  <U1      PW              PROG01,IC,123456");
    // Without credentials a "*" replaces the "<", 16 blanks follow it, and 8 zero bytes stand
    // after the program name, again 50 in all. The zeros are added as a counted string because a
    // literal would end at the first one.
    const std::string open = std::string("TRN1,T1  *                PROG01") + std::string(8, '\0') + ",IC,123456";
    for (bool byName : {true, false}) {
        FakeListener host(reply);
        ZMXErrorStruct error{};
        _ProfileRec* profile = nullptr;
        ProfCreateProfile(&profile);
        ZMXCommPipe pipe(&error, 0, 1024);
        pipe.setProfileHandle(profile);
        if (byName) {
            // Configured by name: security on, credentials from the profile section of that name.
            ProfUpdateVar(profile, "CICS", "SERVERUID", "U1");
            ProfUpdateVar(profile, "CICS", "SERVERPWD", "PW");
            // The program name is given with 8 characters on purpose: the message expected above
            // carries only the first six, PROG01.
            commtest::WritePipesIni(commtest::TcpSection("CICS", host.port,
                "CICS_SOCKETS_LISTENER=YES\nCICS_TRAN_ID=TRN1\nTermId=T1\nTermIdProg=PROG01XY\n"
                "CICS_STARTUP_TYPE=IC\nCICS_STARTUP_HHMMSS=123456"));
            ASSERT_EQ(pipe.configurePipeFromName("CICS"), 0u) << error.szSecondaryMsg;
        } else {
            // From a caller's record: no credentials, security off.
            TCPIPPipeInfo info{};
            info.ulRecordSize = kTCPIPPipeInfoSize;
            info.ulProtocol = 8;
            // The field is signed, so a port above 32767 is stored as a negative number with the
            // same 16 bits: 40000 becomes -25536.
            info.sServerPort = static_cast<int16_t>(host.port);
            std::strcpy(info.szHostAddress, "127.0.0.1");
            info.ulInBufferSize = info.ulOutBufferSize = 65536;
            info.ulCicsSocketsListener = 1;
            std::strcpy(info.szCicsTranId, "TRN1");
            std::strcpy(info.szTermId, "T1");
            std::strcpy(info.szTermIdProg, "PROG01");
            std::strcpy(info.szCicsStartupType, "IC");
            std::strcpy(info.szCicsStartupHHMMSS, "123456");
            ASSERT_EQ(pipe.initializePipe(&info), 0u) << error.szPrimaryMsg;
        }
        ASSERT_EQ(pipe.openPipe(PIPE_BLOCKING_MODE), 0u) << error.szPrimaryMsg << " / " << error.szSecondaryMsg;
        char out[64];
        uint32_t count = 0;
        // The same 30 bytes arrive in both rounds. The pipe configured by name recognises them as
        // an error reply; the one from the record hands them over as data.
        EXPECT_EQ(pipe.readPipe(out, static_cast<uint32_t>(reply.size()), &count), byName ? 3043u : 0u);
        // Closing must come before the join, because the listener's thread waits for this end to
        // close. The join in turn makes it safe to look at what was received.
        EXPECT_EQ(pipe.closePipe(), 0u);
        host.thread.join();
        EXPECT_EQ(host.received, byName ? secured : open);
        // The profile reaches the transport only through a configuration by name.
        char* value = nullptr;
        if (byName) {
            ASSERT_EQ(ProfGetVarValue(profile, "ZEPH_ERROR", "ErrorCode", &value), 1);
            EXPECT_STREQ(value, "08");
            ASSERT_EQ(ProfGetVarValue(profile, "ZEPH_ERROR", "ErrorMsg", &value), 1);
            EXPECT_STREQ(value, "Not authorised");
        }
        ProfDestroyProfile(&profile);
    }
}

TEST(WinSockPipe, RefusedConnectionAndNumericHosts) {
    int port = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("NOBODY", port));
    ZMXErrorStruct error{};
    WinSockPipe pipe(&error, 0);
    ASSERT_EQ(pipe.configurePipeFromName("NOBODY"), 0u);
    // Nobody listens on the free port, so the connection is refused. The pipe reports WinSock's
    // number for that, 10061, whatever number the system itself uses, and the secondary text names
    // the call that failed.
    EXPECT_EQ(pipe.openPipe(2), 3014u);
    EXPECT_EQ(pipe.lastSocketError(), 10061);
    EXPECT_STREQ(error.szSecondaryMsg, "connect()");
}

}  // namespace
