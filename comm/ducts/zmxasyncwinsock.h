// Two variants of the WinSock TCP/IP pipe: the asynchronous pipe, whose client open does not wait
// for the connection but hands the socket to the socket monitor (which calls the pipe's callback
// with the socket's events and timer ticks), and the LWG pipe, which peeks through its own peek
// buffer.
#pragma once

#include <cstdint>

#include "comm/ducts/zmxwinsock.h"

// One registered socket. In memory only; native pointer sizes.
struct ZMXSocketInfoStruct {
    uint32_t ulSocket;
    void* pUserData;
    uint32_t ulReserved;
    ZMXPipeCallBack pCallBack;
};

// Constants the pipe and the monitor agree on.
constexpr const char* kZMXMonitorTitle = "ZEPH Socket Monitor v1.0";
constexpr const char* kZMXMonitorProgram = "ROVUVER.EXE";
constexpr uint32_t kZMXMonitorShowMode = 7;
constexpr uint32_t kZMXSocketMessage = 10020;
constexpr long kZMXSocketEvents = 48;  // connect and close

class ZMXAsyncWin31WinSockPipe : public ZMXWin31WinSockPipe, public ZMXGenericAsyncTcpipPipe {
public:
    ZMXAsyncWin31WinSockPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    ~ZMXAsyncWin31WinSockPipe() override;
    uint32_t transactPipe(const void* request, uint32_t requestLength, void* reply, uint32_t replyLength,
                          uint32_t* count) override;
    uint32_t getCommProtocol() override;
    int32_t ZMXConnect(int32_t socket) override;
    uint32_t openPipe(uint32_t mode) override;
    int32_t ZMXCloseSocket(int32_t socket) override;
    uint32_t asyncSetup(int32_t socket, ZMXPipeCallBack callBack) override;
    uint32_t asyncCleanup(int32_t socket) override;
    using ZMXWin31WinSockPipe::setPrimaryError;
};

class ZMXWin31LWGWinSockPipe : public ZMXWin31WinSockPipe {
public:
    ZMXWin31LWGWinSockPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    ~ZMXWin31LWGWinSockPipe() override;
    uint32_t peekPipe(void* buffer, uint32_t length, uint32_t* count) override;
    int32_t ZMXRecvRead(int32_t socket, char* buffer, int32_t length) override;
    uint32_t isValidProtocolStr(const char* name) override;
    uint32_t getCommProtocol() override;
    int32_t mapSocketError(int32_t error) override;
};

// Called by the socket monitor for each event of a registered socket: the socket's callback gets
// its user datum and the event. Unknown sockets are ignored.
extern "C" void ZMXSocketEvent(uint32_t socket, uint32_t event);
