// The WinSock 1.1 calls, types and values as the pipes bind them at run time from "WSOCK32.DLL".
// The stand-in (libwsock32.so) carries them over POSIX sockets and answers WinSock's own values.
#pragma once

#include <cstdint>

namespace winsock {

using SOCKET = uintptr_t;
// Fixes the values, record layouts and call signatures that a caller and the WinSock entries must
// agree on bit for bit. Many of the numbers differ from the host's own, so the _WS suffix keeps
// them apart from system macros, and they have to be translated before a system call sees them. A
// caller fills a record, passes it through a function pointer type and compares the answer with
// SOCKET_ERROR or INVALID_SOCKET. SOCKET is unsigned, so a test for a negative socket never
// detects failure.
constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET_WS = 2;
constexpr int SOCK_STREAM_WS = 1;
constexpr int SOL_SOCKET_WS = 0xFFFF;
constexpr int SO_REUSEADDR_WS = 4;
constexpr int SO_KEEPALIVE_WS = 8;
constexpr int SO_SNDBUF_WS = 0x1001;
constexpr int SO_RCVBUF_WS = 0x1002;
// With a 64-bit long this is positive, with a 32-bit long it is negative, so compare only the low
// 32 bits, as IoctlSocket does.
constexpr long FIONBIO_WS = static_cast<long>(0x8004667EL);
constexpr int MSG_PEEK_WS = 2;

constexpr int WSAEBADF = 10009;
constexpr int WSAEINTR = 10004;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// The 16-byte address record: family (host order), port and address (network order), zeros.
struct sockaddr_ws {
    uint16_t sin_family;
    uint16_t sin_port;
    uint32_t sin_addr;
    unsigned char sin_zero[8];
};
// 2 + 2 + 4 + 8 bytes; address lengths passed to bind, connect and accept are checked against this
// size.
static_assert(sizeof(sockaddr_ws) == 16);

struct WSADATA {
    uint16_t wVersion;
    uint16_t wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    uint16_t iMaxSockets;
    uint16_t iMaxUdpDg;
    char* lpVendorInfo;
};

constexpr int FD_SETSIZE_WS = 64;
// A counted array, not the bitmap POSIX uses. Select rewrites it to hold only the ready sockets,
// so a caller must refill it before each wait.
struct fd_set_ws {
    uint32_t fd_count;
    SOCKET fd_array[FD_SETSIZE_WS];
};

// Both fields are 32 bits wide, so a host timeval with wider fields cannot be passed in its place.
// A null pointer means wait without limit, while zeros mean return at once.
struct timeval_ws {
    int32_t tv_sec;
    int32_t tv_usec;
};

// The address list ends with a null pointer and its items point to raw 4-byte addresses in network
// order, not to text. The callee owns the storage, so callers copy what they need and free
// nothing.
struct hostent_ws {
    char* h_name;
    char** h_aliases;
    int16_t h_addrtype;
    int16_t h_length;
    char** h_addr_list;
};

// Entry types, in the order the pipes bind them.
using WSAStartupFn = int (*)(uint16_t, WSADATA*);
using WSAAsyncSelectFn = int (*)(SOCKET, void*, uint32_t, long);
using WSAGetLastErrorFn = int (*)();
using socketFn = SOCKET (*)(int, int, int);
using bindFn = int (*)(SOCKET, const sockaddr_ws*, int);
using listenFn = int (*)(SOCKET, int);
using acceptFn = SOCKET (*)(SOCKET, sockaddr_ws*, int*);
using connectFn = int (*)(SOCKET, const sockaddr_ws*, int);
using setsockoptFn = int (*)(SOCKET, int, int, const char*, int);
using ioctlsocketFn = int (*)(SOCKET, long, uint32_t*);
using recvFn = int (*)(SOCKET, char*, int, int);
using sendFn = int (*)(SOCKET, const char*, int, int);
using closesocketFn = int (*)(SOCKET);
using htonsFn = uint16_t (*)(uint16_t);
using inet_addrFn = uint32_t (*)(const char*);
using gethostbynameFn = hostent_ws* (*)(const char*);
using selectFn = int (*)(int, fd_set_ws*, fd_set_ws*, fd_set_ws*, const timeval_ws*);
using WSACleanupFn = int (*)();

}  // namespace winsock
