// The asynchronous WinSock pipe (registration of its sockets with the socket monitor, which is
// started when its window is missing and closed with the last socket) and the LWG WinSock pipe.
#include "comm/ducts/zmxasyncwinsock.h"

#include <cstring>
#include <new>

#include "comm/bedrock/zmxos.h"
#include "platform/comm/rovuver/rovuver.h"

using winsock::SOCKET, winsock::WSAEBADF, winsock::sockaddr_ws;

static constexpr int kMonitorWaitMs = 2000;  // how long a freshly started monitor may take to show its window

extern "C" void ZMXSocketEvent(uint32_t socket, uint32_t event) {
    std::lock_guard<std::recursive_mutex> lock(ZMXGenericAsyncTcpipPipe::socketListMutex());
    auto* record = static_cast<ZMXSocketInfoStruct*>(ZMXGenericAsyncTcpipPipe::getListItem(socket));
    if (record && record->pCallBack) record->pCallBack(record->pUserData, event);
}

// ---- asynchronous pipe ---------------------------------------------------------------------

ZMXAsyncWin31WinSockPipe::ZMXAsyncWin31WinSockPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), ZMXWin31WinSockPipe(errorStruct, defaultPeekSize),
      ZMXGenericAsyncTcpipPipe(errorStruct, defaultPeekSize) {
    mPipeInfo.ulProtocol = PIPE_WIN31_WINSOCK_PROTOCOL;
    mWinSock.mAddress = sockaddr_ws{};
    mPartnerAddress = sockaddr_ws{};
}

ZMXAsyncWin31WinSockPipe::~ZMXAsyncWin31WinSockPipe() {
    // The monitor must not call into a pipe that is gone.
    if (mlConnectSocket) asyncCleanup(mlConnectSocket);
}

uint32_t ZMXAsyncWin31WinSockPipe::transactPipe(const void* request, uint32_t requestLength, void* reply,
                                                uint32_t replyLength, uint32_t* count) {
    return ZMXGenericTcpipPipe::transactPipe(request, requestLength, reply, replyLength, count);
}

uint32_t ZMXAsyncWin31WinSockPipe::getCommProtocol() { return ZMXWin31WinSockPipe::getCommProtocol(); }

int32_t ZMXAsyncWin31WinSockPipe::ZMXConnect(int32_t socket) {
    if (!mpCallBack) return setPrimaryError(3037, "A callback function pointer for the Comm Pipe has not been specified!");
    if (!mpUserData) return setPrimaryError(3038, "A User data pointer for the Comm Pipe has not been specified!");
    if (!buildServerAddress()) return -1;
    // The connection completes later; openPipe hands the socket to the monitor, which reports it.
    sockaddr_ws& a = mWinSock.mAddress;
    mWinSock.connect(static_cast<SOCKET>(socket), &a, sizeof a);
    return 0;
}

// The socket goes to the monitor last, once the connect has started and the pipe is open in every
// respect. Before the connect a socket reads as hung up, so the monitor would report the
// connection closed before it began; and the monitor's first events run the callback on its own
// thread at once, where a read that still found the pipe unopened would fail and leave the data
// that was announced unread, with nothing to announce it again.
uint32_t ZMXAsyncWin31WinSockPipe::openPipe(uint32_t mode) {
    if (uint32_t rc = ZMXWin31WinSockPipe::openPipe(mode)) return rc;
    if (asyncSetup(mlConnectSocket, mpCallBack) == 0) return 0;
    mboolIsPipeOpened = 0;
    return setPrimaryError(3014, "There was an error Opening the Client Comm Pipe!");
}

int32_t ZMXAsyncWin31WinSockPipe::ZMXCloseSocket(int32_t socket) {
    if (socket != 0 && mWinSock.closesocket(static_cast<SOCKET>(socket)) != 0) recordSocketError("closesocket()");
    return static_cast<int32_t>(asyncCleanup(socket));
}

uint32_t ZMXAsyncWin31WinSockPipe::asyncSetup(int32_t socket, ZMXPipeCallBack callBack) {
    auto* record = new (std::nothrow) ZMXSocketInfoStruct{static_cast<uint32_t>(socket), mpUserData, 0, callBack};
    bool added = false;
    if (record) {
        std::lock_guard<std::recursive_mutex> lock(socketListMutex());
        added = mTheSocketList.add(record, 1) == 0;
    }
    if (!added) {
        delete record;
        mlLastSocketError = 3000;
        setSecondaryError(3000, "Memory allocation Error returned from asyncSetup().");
        return 3000;
    }
    uint32_t timeout = getPipeTimeOut();
    rovuver::Window window = rovuver::FindWindow(kZMXMonitorTitle);
    if (!window) {
        uint32_t started = rovuver::WinExec(kZMXMonitorProgram, kZMXMonitorShowMode);
        if (started <= 31) {
            asyncCleanup(socket);
            mlLastSocketError = static_cast<int32_t>(started);
            const char* text = "asyncSetup() : Unmapped error returned from WinExec().";
            if (started == 2) text = "asyncSetup() : File not found returned from WinExec().";
            else if (started == 3) text = "asyncSetup() : Path not found returned from WinExec().";
            else if (started == 11) text = "asyncSetup() : Bad executable format returned from WinExec().";
            setSecondaryError(started, "%s", text);
            return started;
        }
        for (int waited = 0; !window && waited < kMonitorWaitMs; waited += 10) {
            window = rovuver::FindWindow(kZMXMonitorTitle);
            if (!window) ZMXSleep(10);
        }
    }
    if (timeout != 0 && rovuver::SetTimer(window, static_cast<uintptr_t>(socket), timeout * 100) == 0) {
        asyncCleanup(socket);
        setSecondaryError(0, "Insufficient system resources.");
        return setPrimaryError(3041, "The system is unable to provide the application a software timer!");
    }
    if (mWinSock.WSAAsyncSelect(static_cast<SOCKET>(socket), window, kZMXSocketMessage, kZMXSocketEvents) != 0) {
        int error = mWinSock.WSAGetLastError();
        asyncCleanup(socket);
        mlLastSocketError = error;
        setSecondaryError(static_cast<uint32_t>(error), "WSAAsyncSelect()");
        return static_cast<uint32_t>(error);
    }
    return 0;
}

uint32_t ZMXAsyncWin31WinSockPipe::asyncCleanup(int32_t socket) {
    ZMXSocketInfoStruct* record = nullptr;
    bool last = false;
    {
        std::lock_guard<std::recursive_mutex> lock(socketListMutex());
        record = static_cast<ZMXSocketInfoStruct*>(getListItem(static_cast<uint32_t>(socket)));
        if (!record) return 0;
        mTheSocketList.remove(record);
        last = mTheSocketList.count() == 0;
    }
    delete record;
    // The monitor is told outside the list's lock: it may be waiting for that lock to deliver.
    if (rovuver::Window window = rovuver::FindWindow(kZMXMonitorTitle)) {
        mWinSock.WSAAsyncSelect(static_cast<SOCKET>(socket), window, 0, 0);
        if (last) rovuver::SendMessage(window, rovuver::kWmClose, 0, 0);
    }
    return 0;
}

// ---- LWG pipe ------------------------------------------------------------------------------

ZMXWin31LWGWinSockPipe::ZMXWin31LWGWinSockPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), ZMXWin31WinSockPipe(errorStruct, defaultPeekSize) {}

ZMXWin31LWGWinSockPipe::~ZMXWin31LWGWinSockPipe() = default;

uint32_t ZMXWin31LWGWinSockPipe::peekPipe(void* buffer, uint32_t length, uint32_t* count) {
    return ZMXAbstractCommPipe::peekPipe(buffer, length, count);
}

int32_t ZMXWin31LWGWinSockPipe::ZMXRecvRead(int32_t socket, char* buffer, int32_t length) {
    if (isPeeking() || isPeekBufferNull() || length <= 0) return ZMXWin31WinSockPipe::ZMXRecvRead(socket, buffer, length);
    uint32_t held = getPeekBufferLength();
    if (held == 0) return ZMXWin31WinSockPipe::ZMXRecvRead(socket, buffer, length);
    uint32_t wanted = static_cast<uint32_t>(length);
    if (held >= wanted) return readFromPeekBuffer(buffer, wanted) == 0 ? length : 0;
    if (readFromPeekBuffer(buffer, held) != 0) return 0;
    int32_t rest = ZMXWin31WinSockPipe::ZMXRecvRead(socket, buffer + held, length - static_cast<int32_t>(held));
    return static_cast<int32_t>(held) + (rest > 0 ? rest : 0);
}

uint32_t ZMXWin31LWGWinSockPipe::isValidProtocolStr(const char* name) {
    return name && std::strcmp(name, "PIPE_WIN31_LWG_WINSOCK_PROTOCOL") == 0 ? 1 : 0;
}

uint32_t ZMXWin31LWGWinSockPipe::getCommProtocol() { return PIPE_WIN31_LWG_WINSOCK_PROTOCOL; }

int32_t ZMXWin31LWGWinSockPipe::mapSocketError(int32_t error) {
    if (error == WSAEBADF) return ZMX_SOCKERR_CONNRESET;
    return ZMXWin31WinSockPipe::mapSocketError(error);
}
