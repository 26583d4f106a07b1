// NETPORT over loopback: accepting with the client's address, whole-buffer receive and send,
// waking a blocked wait by closing the listening socket, and the accepted socket's time-out.
#include "platform/netport/netport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

namespace {

// Exercises the socket layer with real loopback connections, the client side using plain socket
// calls so that only the server side depends on the helpers under test. The fixture starts a
// listener on a free port and releases it after each of its tests, while the stop tests manage
// their own listener because closing it is what they check. Steps that depend on delivery between
// the two ends are polled in short bounded rounds, so a failure ends the test instead of hanging
// it.
int Connect(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Listening : ::testing::Test {
    ListenRec rec{};
    void SetUp() override {
        // Must come before the start, which reads the address when it binds. rec.port is still 0
        // here, so each test gets its own free port.
        netport::SetBindAddress("127.0.0.1");
        rec.timeoutMs = 0;
        ASSERT_EQ(NETPORT_StartServer(&rec), 0);
        ASSERT_NE(rec.port, 0);
    }
    void TearDown() override {
        // The close only marks and shuts down the listener. The wait that follows sees the mark,
        // returns at once and closes the descriptor, so the order matters: without the close it
        // would block for a client.
        NETPORT_CloseSocket(rec.socket);
        char address[32];
        EXPECT_EQ(NETPORT_WaitForConnection(&rec, address), -1);  // releases the listener
    }
};

TEST(NetportLayer, StartupAcceptsVersionOneAndReportsOthers) {
    EXPECT_EQ(NETPORT_WSAStartup(1, 1), 0);
    // The refused version also stores the thread's last error, which the query below reads back.
    EXPECT_NE(NETPORT_WSAStartup(3, 0), 0);
    char text[256] = {};
    int code = 0;
    WSERR_GetWSAError(text, &code);
    EXPECT_NE(code, 0);
    EXPECT_GT(std::strlen(text), 0u);
    char ip[16] = {};
    NETPORT_GetLocalIP(ip);
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, ip, &parsed), 1) << ip;
}

TEST_F(Listening, ReceivesWholeBuffersWhateverTheClientsChunking) {
    int client = Connect(rec.port);
    ASSERT_GE(client, 0);
    char address[32] = {};
    int server = NETPORT_WaitForConnection(&rec, address);
    ASSERT_GE(server, 0);
    EXPECT_STREQ(address, "127.0.0.1");

    // Sends 1000 bytes as 142 pieces of 7 and a last one of 6, from a second thread so that
    // sending and receiving can overlap.
    std::thread sender([client] {
        const std::string data(1000, 'x');
        for (size_t at = 0; at < data.size(); at += 7) {
            ::send(client, data.data() + at, std::min<size_t>(7, data.size() - at), 0);
        }
    });
    char buffer[1000];
    EXPECT_EQ(NETPORT_ReceiveBuffer(server, buffer, 1000), 1000);
    sender.join();
    EXPECT_EQ(std::string(buffer, 1000), std::string(1000, 'x'));

    EXPECT_EQ(NETPORT_SendBuffer(server, "reply", 5), 5);
    char got[5];
    EXPECT_EQ(::recv(client, got, 5, MSG_WAITALL), 5);

    ::send(client, "abc", 3, 0);
    ::close(client);  // the stream ends before the 10 bytes asked for
    // The 3 bytes are received first, then the end of the stream fails the call: a short result is
    // never returned as a partial count.
    EXPECT_EQ(NETPORT_ReceiveBuffer(server, buffer, 10), -1);
    // The first send may still succeed, because the kernel can accept the bytes before the closed
    // peer answers with a reset. The second is tried only in that case.
    EXPECT_EQ(NETPORT_SendBuffer(server, buffer, 10) == -1 || NETPORT_SendBuffer(server, buffer, 10) == -1, true);
    NETPORT_CloseSocket(server);
}

TEST_F(Listening, TimeOutEndsAStalledReceive) {
    // Can be set after the start because the time-out is read from rec for each accepted socket.
    rec.timeoutMs = 200;
    int client = Connect(rec.port);
    char address[32];
    int server = NETPORT_WaitForConnection(&rec, address);
    ASSERT_GE(server, 0);
    auto start = std::chrono::steady_clock::now();
    char buffer[10];
    EXPECT_EQ(NETPORT_ReceiveBuffer(server, buffer, 10), -1);
    // A wide bound that a slow machine still meets; it checks that the call ends, not how exact
    // the 200 ms are.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));   // ends, not never
    NETPORT_CloseSocket(server);
    ::close(client);
}

TEST(NetportStop, ClosingTheListeningSocketWakesTheWait) {
    netport::SetBindAddress("127.0.0.1");
    ListenRec rec{};
    ASSERT_EQ(NETPORT_StartServer(&rec), 0);
    auto waiting = std::async(std::launch::async, [&rec] {
        char address[32];
        return NETPORT_WaitForConnection(&rec, address);
    });
    // Gives the other thread time to block in its accept. If it has not got that far, the stop
    // mark ends the wait anyway, so the result does not depend on this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    NETPORT_CloseSocket(rec.socket);
    // Checked with a limit before get, which would otherwise block for as long as the wait does.
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), -1);
    EXPECT_EQ(Connect(rec.port), -1);  // nobody listens any more
}

// The event-loop helpers: an accept that never waits, a receive that takes what is there and
// goes on where it stopped, and the end of the listening socket seen by the accept.
TEST_F(Listening, AcceptAndReceiveWithoutWaiting) {
    char address[32] = {};
    int error = 0;
    EXPECT_EQ(netport::AcceptPending(&rec, address, &error), -1);
    EXPECT_EQ(error, EAGAIN);
    int client = Connect(rec.port);
    ASSERT_GE(client, 0);
    int server = -1;
    // Up to 200 rounds of 5 ms, about one second, for the connection to show up in the listener's
    // queue.
    for (int i = 0; i < 200 && server < 0; ++i) {
        server = netport::AcceptPending(&rec, address, &error);
        if (server < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(server, 0);
    EXPECT_STREQ(address, "127.0.0.1");
    char buffer[10] = {};
    int received = 0;
    EXPECT_EQ(netport::ReceivePart(server, buffer, 10, &received), 0);   // nothing yet
    ASSERT_EQ(::send(client, "abcd", 4, 0), 4);
    for (int i = 0; i < 200 && received < 4; ++i) {
        // Still 0 when the 4 bytes have been taken, since 10 are needed; progress shows only in
        // received.
        EXPECT_EQ(netport::ReceivePart(server, buffer, 10, &received), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(received, 4);
    ASSERT_EQ(::send(client, "efghij", 6, 0), 6);
    int rc = 0;
    // Continues with received at 4, so the 6 new bytes land behind the first ones and complete the
    // buffer.
    for (int i = 0; i < 200 && (rc = netport::ReceivePart(server, buffer, 10, &received)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
    EXPECT_EQ(netport::SendWithoutWaiting(server, "ok", 2), 2);
    ::close(client);
    // Without this reset the count would still equal the length, and the call would report a full
    // buffer without looking at the socket.
    received = 0;
    for (int i = 0; i < 200 && (rc = netport::ReceivePart(server, buffer, 10, &received)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(rc, -1);   // end of stream
    NETPORT_CloseSocket(server);
    EXPECT_GT(netport::RaiseDescriptorLimit(), 0);
}

// No thread is waiting when the listener is closed, so the descriptor stays open, shut down and
// marked, until the next accept call finds the mark and releases it.
TEST(NetportStop, AnAcceptAfterTheCloseReleasesTheListeningSocket) {
    netport::SetBindAddress("127.0.0.1");
    ListenRec rec{};
    ASSERT_EQ(NETPORT_StartServer(&rec), 0);
    NETPORT_CloseSocket(rec.socket);
    char address[32];
    int error = 0;
    EXPECT_EQ(netport::AcceptPending(&rec, address, &error), -1);
    EXPECT_EQ(error, ECANCELED);
    EXPECT_EQ(Connect(rec.port), -1);
}

}  // namespace
