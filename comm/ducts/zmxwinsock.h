// The WinSock TCP/IP pipe (protocol 8), the run-time binding of the socket library "WSOCK32.DLL"
// that it calls through, and the pipes library's end.
#pragma once

#include <atomic>
#include <cstdint>

#include "comm/bedrock/zmxdll.h"
#include "comm/ducts/zmxtcpip.h"
#include "platform/comm/winsock.h"

class ZMXWinSock31DLLClass : public virtual ZMXErrorClass {
public:
    explicit ZMXWinSock31DLLClass(ZMXErrorStruct* errorStruct);
    ~ZMXWinSock31DLLClass() override;
    // Loads the library (one more hold) and binds every entry; 0, 2700 or 2701.
    virtual uint32_t loadWinSock31DLL();
    // WSACleanup when bound (true), then one hold on the library released.
    static bool unLoadDLL();

    int WSAStartup(uint16_t version, winsock::WSADATA* data);
    int WSAAsyncSelect(winsock::SOCKET s, void* window, uint32_t message, long events);
    int WSAGetLastError();
    winsock::SOCKET socket(int family, int type, int protocol);
    int bind(winsock::SOCKET s, const winsock::sockaddr_ws* address, int length);
    int listen(winsock::SOCKET s, int backlog);
    winsock::SOCKET accept(winsock::SOCKET s, winsock::sockaddr_ws* address, int* length);
    int connect(winsock::SOCKET s, const winsock::sockaddr_ws* address, int length);
    int setsockopt(winsock::SOCKET s, int level, int option, const char* value, int length);
    int ioctlsocket(winsock::SOCKET s, long command, uint32_t* argument);
    int recv(winsock::SOCKET s, char* buffer, int length, int flags);
    int send(winsock::SOCKET s, const char* buffer, int length, int flags);
    int closesocket(winsock::SOCKET s);
    uint16_t htons(uint16_t value);
    uint32_t inet_addr(const char* text);
    winsock::hostent_ws* gethostbyname(const char* name);
    int select(int count, winsock::fd_set_ws* reads, winsock::fd_set_ws* writes, winsock::fd_set_ws* errors,
               const winsock::timeval_ws* timeout);
    int WSACleanup();

    static ZMXDLLClass theDLL;
    static std::atomic<uint32_t> mulStartupCount;
    static std::atomic<uint32_t> mulCleanupCount;

    winsock::sockaddr_ws mAddress;  // the bind and connect address

private:
    uint32_t mulHolds;  // loads made through this object, released by its destructor
};

class ZMXWin31WinSockPipe : public ZMXGenericTcpipPipe {
public:
    ZMXWin31WinSockPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    ~ZMXWin31WinSockPipe() override;
    uint32_t getCommProtocol() override;
    uint32_t isValidProtocolStr(const char* name) override;
    int32_t getSocketError() override;
    int32_t mapSocketError(int32_t error) override;
    int32_t unmapAddressDomain(int32_t code) override;
    int32_t unmapSocketType(int32_t code) override;
    int32_t unmapSocketProtocol(int32_t code) override;
    int32_t unmapSocketLevel(int32_t code) override;
    int32_t unmapSocketOption(int32_t code) override;
    int32_t unmapIoctlCommand(int32_t code) override;
    uint16_t ZMXHtons(uint16_t value) override;
    int32_t ZMXSocket(int32_t domain, int32_t type, int32_t protocol) override;
    int32_t ZMXBind(int32_t socket) override;
    int32_t ZMXListen(int32_t socket, int32_t backlog) override;
    int32_t ZMXAccept(int32_t socket) override;
    int32_t ZMXConnect(int32_t socket) override;
    int32_t ZMXSetsockopt(int32_t socket, int32_t level, int32_t option, const void* value, int32_t length) override;
    int32_t ZMXIoctl(int32_t socket, int32_t command, uint32_t* argument, int32_t length) override;
    int32_t ZMXRecvRead(int32_t socket, char* buffer, int32_t length) override;
    int32_t ZMXRecvPeek(int32_t socket, char* buffer, int32_t length) override;
    int32_t ZMXSend(int32_t socket, const char* buffer, int32_t length, int32_t flags) override;
    int32_t ZMXCloseSocket(int32_t socket) override;
    int32_t ZMXSelectForWrites() override;
    int32_t ZMXWaitForWrites(uint32_t milliseconds) override;
    uint32_t calculateMaxBufferSize(const void* buffer, uint32_t length) override;
    // The loader's codes for a missing library (2700) or entry (2701) are recorded as 3023.
    uint32_t setPrimaryError(uint32_t code, const char* format, const char* arg1 = nullptr,
                             const char* arg2 = nullptr, const char* arg3 = nullptr) override;

    uint32_t configurePipeFromName(const char* symbolicName) override;
    uint32_t configurePipe(const char* path) override;
    uint32_t initializePipe(void* record) override;

protected:
    // The partner's address into the binding's address record: SERVER_PORT, and HOST_ADDRESS
    // dotted or resolved. A failed resolution is recorded and answers false.
    bool buildServerAddress();
    ZMXWinSock31DLLClass mWinSock;
    winsock::sockaddr_ws mPartnerAddress;

private:
    uint32_t startSocketLibrary(uint32_t startupFailureCode);
};

// Runs when the last user of the pipes library goes: balances the socket library's start-ups
// and closes the listening sockets still shared per port.
extern "C" void ZMXCleanPipes();
void WinSock31DLLUnLoad();
