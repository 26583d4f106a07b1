// The WinSock stand-in, bound by name as the pipes bind it: WinSock's values and error codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/comm/winsock.h"
#include "platform/os/os.h"

using namespace winsock;

namespace {

template <typename F>
F Entry(void* library, const char* name) {
    return reinterpret_cast<F>(os::GetProcAddress(library, name));
}

TEST(WinSockStandIn, AnswersWinSockValues) {
    void* library = os::LoadLibrary("WSOCK32.DLL");
    ASSERT_NE(library, nullptr) << os::LastLibraryError();
    auto wsaStartup = Entry<WSAStartupFn>(library, "WSAStartup");
    auto lastError = Entry<WSAGetLastErrorFn>(library, "WSAGetLastError");
    auto makeSocket = Entry<socketFn>(library, "socket");
    auto bindTo = Entry<bindFn>(library, "bind");
    auto listenOn = Entry<listenFn>(library, "listen");
    auto connectTo = Entry<connectFn>(library, "connect");
    auto ioctl = Entry<ioctlsocketFn>(library, "ioctlsocket");
    auto receive = Entry<recvFn>(library, "recv");
    auto setOption = Entry<setsockoptFn>(library, "setsockopt");
    auto closeSocket = Entry<closesocketFn>(library, "closesocket");
    auto toNetwork = Entry<htonsFn>(library, "htons");
    auto address = Entry<inet_addrFn>(library, "inet_addr");
    auto lookup = Entry<gethostbynameFn>(library, "gethostbyname");
    WSADATA data{};
    ASSERT_EQ(wsaStartup(0x0101, &data), 0);
    EXPECT_EQ(toNetwork(0x1234), 0x3412);

    // Standard input closed: the stand-in still never hands out socket 0.
    int savedInput = ::dup(0);
    ::close(0);
    SOCKET s = makeSocket(AF_INET_WS, SOCK_STREAM_WS, 0);
    ::dup2(savedInput, 0);
    ::close(savedInput);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_NE(s, 0u);

    int one = 1;
    EXPECT_EQ(setOption(s, SOL_SOCKET_WS, 0x1009, reinterpret_cast<const char*>(&one), 4), SOCKET_ERROR);
    EXPECT_EQ(lastError(), WSAENOPROTOOPT);
    sockaddr_ws any{};
    any.sin_family = AF_INET_WS;
    any.sin_addr = address("127.0.0.1");
    ASSERT_EQ(bindTo(s, &any, sizeof any), 0);
    ASSERT_EQ(listenOn(s, 5), 0);
    uint32_t on = 1;
    ASSERT_EQ(ioctl(s, FIONBIO_WS, &on), 0);
    char byte;
    EXPECT_EQ(receive(s, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_NE(lastError(), 0);

    SOCKET c = makeSocket(AF_INET_WS, SOCK_STREAM_WS, 0);
    sockaddr_ws closed{};
    closed.sin_family = AF_INET_WS;
    closed.sin_port = toNetwork(1);
    closed.sin_addr = address("127.0.0.1");
    EXPECT_EQ(connectTo(c, &closed, sizeof closed), SOCKET_ERROR);
    EXPECT_EQ(lastError(), WSAECONNREFUSED);
    // A name nobody can resolve: "host not found" from a resolver that answers, "try again"
    // where none does (a machine without a network); either is WinSock's word for the lookup.
    EXPECT_EQ(lookup("no-such-host.invalid"), nullptr);
    const int lookupError = lastError();
    EXPECT_TRUE(lookupError == WSAHOST_NOT_FOUND || lookupError == WSATRY_AGAIN) << lookupError;
    EXPECT_EQ(closeSocket(c), 0);
    EXPECT_EQ(closeSocket(s), 0);
    EXPECT_EQ(closeSocket(s), SOCKET_ERROR);
    EXPECT_EQ(lastError(), WSAENOTSOCK);
    os::FreeLibrary(library);
}

}  // namespace
