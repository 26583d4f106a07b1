// The socket work behind the WinSock entries: POSIX sockets, with errno turned into WinSock's
// error values and kept per thread for WSAGetLastError.
#pragma once

#include "platform/comm/winsock.h"

namespace wsock {

// Declares socket calls that carry WinSock's handle, address and set types in their signatures, so
// callers need no POSIX type. A failed call leaves its error value with the calling thread;
// LastError therefore has to be asked on that same thread, as another thread would see its own
// value.
int Startup(uint16_t version, winsock::WSADATA* data);
int Cleanup();
int LastError();
winsock::SOCKET Socket(int family, int type, int protocol);
int Bind(winsock::SOCKET s, const winsock::sockaddr_ws* address, int length);
int Listen(winsock::SOCKET s, int backlog);
winsock::SOCKET Accept(winsock::SOCKET s, winsock::sockaddr_ws* address, int* length);
int Connect(winsock::SOCKET s, const winsock::sockaddr_ws* address, int length);
int SetSockOpt(winsock::SOCKET s, int level, int option, const char* value, int length);
int IoctlSocket(winsock::SOCKET s, long command, uint32_t* argument);
int Recv(winsock::SOCKET s, char* buffer, int length, int flags);
int Send(winsock::SOCKET s, const char* buffer, int length, int flags);
int CloseSocket(winsock::SOCKET s);
uint16_t Htons(uint16_t value);
uint32_t InetAddr(const char* text);
// The result is a bare pointer and nothing declared here releases it, so callers treat the record
// as borrowed.
winsock::hostent_ws* GetHostByName(const char* name);
int Select(int count, winsock::fd_set_ws* reads, winsock::fd_set_ws* writes, winsock::fd_set_ws* errors,
           const winsock::timeval_ws* timeout);
int AsyncSelect(winsock::SOCKET s, void* window, uint32_t message, long events);

}  // namespace wsock
