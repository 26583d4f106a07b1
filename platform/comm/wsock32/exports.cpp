// The entries of the WinSock stand-in, exported under WinSock's names for binding by name. This
// file includes no system socket header, whose declarations of the same names differ.
#include "platform/comm/wsock32/sockets.h"

using namespace winsock;

// Gives the wsock functions unmangled C names that stay visible in the shared library even when
// the build hides symbols by default, since a lookup by name would otherwise miss them. The
// entries keep no state and check nothing: arguments pass through unchanged, and both results and
// error codes come from the wsock functions.
#define WS_EXPORT extern "C" __attribute__((visibility("default")))

WS_EXPORT int WSAStartup(uint16_t version, WSADATA* data) { return wsock::Startup(version, data); }
WS_EXPORT int WSACleanup() { return wsock::Cleanup(); }
// The code is kept per thread, so ask on the thread whose call failed and before its next failing
// call replaces it.
WS_EXPORT int WSAGetLastError() { return wsock::LastError(); }
WS_EXPORT int WSAAsyncSelect(SOCKET s, void* window, uint32_t message, long events) {
    return wsock::AsyncSelect(s, window, message, events);
}
// The result is as wide as a pointer, unlike the int of the POSIX call, so failure must be tested
// against INVALID_SOCKET.
WS_EXPORT SOCKET socket(int family, int type, int protocol) { return wsock::Socket(family, type, protocol); }
WS_EXPORT int bind(SOCKET s, const sockaddr_ws* address, int length) { return wsock::Bind(s, address, length); }
WS_EXPORT int listen(SOCKET s, int backlog) { return wsock::Listen(s, backlog); }
WS_EXPORT SOCKET accept(SOCKET s, sockaddr_ws* address, int* length) { return wsock::Accept(s, address, length); }
WS_EXPORT int connect(SOCKET s, const sockaddr_ws* address, int length) { return wsock::Connect(s, address, length); }
WS_EXPORT int setsockopt(SOCKET s, int level, int option, const char* value, int length) {
    return wsock::SetSockOpt(s, level, option, value, length);
}
WS_EXPORT int ioctlsocket(SOCKET s, long command, uint32_t* argument) { return wsock::IoctlSocket(s, command, argument); }
WS_EXPORT int recv(SOCKET s, char* buffer, int length, int flags) { return wsock::Recv(s, buffer, length, flags); }
WS_EXPORT int send(SOCKET s, const char* buffer, int length, int flags) { return wsock::Send(s, buffer, length, flags); }
WS_EXPORT int closesocket(SOCKET s) { return wsock::CloseSocket(s); }
WS_EXPORT uint16_t htons(uint16_t value) { return wsock::Htons(value); }
WS_EXPORT uint32_t inet_addr(const char* text) { return wsock::InetAddr(text); }
WS_EXPORT hostent_ws* gethostbyname(const char* name) { return wsock::GetHostByName(name); }
// The count is accepted for the signature's sake; Select ignores it and uses each set's own
// fd_count.
WS_EXPORT int select(int count, fd_set_ws* reads, fd_set_ws* writes, fd_set_ws* errors, const timeval_ws* timeout) {
    return wsock::Select(count, reads, writes, errors, timeout);
}
