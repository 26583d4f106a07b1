// The WinSock TCP/IP pipe: the socket verbs over the bound socket library, the portable codes and
// the mapping of WinSock errors.
#include <cctype>
#include <cstring>

#include "comm/ducts/zmxwinsock.h"

using winsock::AF_INET_WS, winsock::FIONBIO_WS, winsock::INVALID_SOCKET, winsock::MSG_PEEK_WS, winsock::SOCKET,
      winsock::SOL_SOCKET_WS, winsock::SO_KEEPALIVE_WS, winsock::SO_RCVBUF_WS, winsock::SO_REUSEADDR_WS,
      winsock::SO_SNDBUF_WS, winsock::WSADATA, winsock::WSAEALREADY, winsock::WSAECONNRESET, winsock::WSAEINPROGRESS,
      winsock::WSAEINVAL, winsock::WSAEISCONN, winsock::WSAENETRESET, winsock::WSAENOPROTOOPT, winsock::WSAENOTSOCK,
      winsock::WSAEWOULDBLOCK, winsock::WSAHOST_NOT_FOUND, winsock::WSANO_DATA, winsock::WSANO_RECOVERY,
      winsock::WSATRY_AGAIN, winsock::fd_set_ws, winsock::hostent_ws, winsock::sockaddr_ws, winsock::timeval_ws;

// Implements the TCP/IP pipe's socket verbs on the WinSock binding it holds as a member. A
// configuration method runs the generic step and then startSocketLibrary(), which loads the
// library, starts it and marks the pipe initialized; the verbs need that done first. They pass
// option, type and command numbers to WinSock unchanged, so portable constants have to go through
// the unmap methods beforehand. Failures are noted by recordSocketError() or, for a name lookup,
// by buildServerAddress(). mWinSock.mAddress is a work area that both binding and connecting
// rebuild.
ZMXWin31WinSockPipe::ZMXWin31WinSockPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), ZMXGenericTcpipPipe(errorStruct, defaultPeekSize),
      mWinSock(errorStruct), mPartnerAddress{} {
    mPipeInfo.ulProtocol = PIPE_WIN31_WINSOCK_PROTOCOL;
}

ZMXWin31WinSockPipe::~ZMXWin31WinSockPipe() {
    // A socket left by a failed open belongs to nobody else.
    if (mlConnectSocket && !mboolIsPipeOpened && !mboolIsPipeConnected) ZMXCloseSocket(mlConnectSocket);
    // Comes after the socket is closed, while the library still runs. mWinSock, being a member, is
    // destroyed after this body and releases the library then.
    mWinSock.WSACleanup();
}

uint32_t ZMXWin31WinSockPipe::getCommProtocol() { return PIPE_WIN31_WINSOCK_PROTOCOL; }

uint32_t ZMXWin31WinSockPipe::isValidProtocolStr(const char* name) {
    return name && std::strcmp(name, "PIPE_WIN31_WINSOCK_PROTOCOL") == 0 ? 1 : 0;
}

int32_t ZMXWin31WinSockPipe::getSocketError() { return mWinSock.WSAGetLastError(); }

// Groups WinSock errors into portable codes. WSAEINPROGRESS and WSAEALREADY count as the same
// state; a code without a case, such as the kNotReady of an unbound library, becomes
// ZMX_SOCKERR_OTHER.
int32_t ZMXWin31WinSockPipe::mapSocketError(int32_t error) {
    switch (error) {
    case 0: return ZMX_SOCKERR_NONE;
    case WSAEWOULDBLOCK: return ZMX_SOCKERR_WOULDBLOCK;
    case WSAENETRESET: return ZMX_SOCKERR_NETRESET;
    case WSAECONNRESET: return ZMX_SOCKERR_CONNRESET;
    case WSAENOTSOCK: return ZMX_SOCKERR_NOTSOCK;
    case WSAEINPROGRESS:
    case WSAEALREADY: return ZMX_SOCKERR_INPROGRESS;
    case WSAEISCONN: return ZMX_SOCKERR_ISCONN;
    case WSAEINVAL: return ZMX_SOCKERR_INVAL;
    case WSAENOPROTOOPT: return ZMX_SOCKERR_NOPROTOOPT;
    default: return ZMX_SOCKERR_OTHER;
    }
}

int32_t ZMXWin31WinSockPipe::unmapAddressDomain(int32_t code) { return code == ZMX_AF_INET ? AF_INET_WS : 19; }

int32_t ZMXWin31WinSockPipe::unmapSocketType(int32_t code) { return code >= 201 && code <= 205 ? code - 200 : 6; }

int32_t ZMXWin31WinSockPipe::unmapSocketProtocol(int32_t code) {
    switch (code) {
    case 301: return 0;
    case 302: return 1;
    case 303: return 6;
    case 304: return 17;
    default: return 257;
    }
}

int32_t ZMXWin31WinSockPipe::unmapSocketLevel(int32_t code) { return code == ZMX_SOL_SOCKET ? SOL_SOCKET_WS : 0x10000; }

int32_t ZMXWin31WinSockPipe::unmapSocketOption(int32_t code) {
    switch (code) {
    case ZMX_SO_REUSEADDR: return SO_REUSEADDR_WS;
    case ZMX_SO_KEEPALIVE: return SO_KEEPALIVE_WS;
    case ZMX_SO_SNDBUF: return SO_SNDBUF_WS;
    case ZMX_SO_RCVBUF: return SO_RCVBUF_WS;
    default: return 0x1009;
    }
}

int32_t ZMXWin31WinSockPipe::unmapIoctlCommand(int32_t code) {
    return code == ZMX_FIONBIO ? static_cast<int32_t>(FIONBIO_WS) : 0;
}

uint16_t ZMXWin31WinSockPipe::ZMXHtons(uint16_t value) { return mWinSock.htons(value); }

// A socket number as the library knows it; -1 stays -1.
static int32_t S_Socket(SOCKET s) { return s == INVALID_SOCKET ? -1 : static_cast<int32_t>(s); }

int32_t ZMXWin31WinSockPipe::ZMXSocket(int32_t domain, int32_t type, int32_t protocol) {
    int32_t s = S_Socket(mWinSock.socket(domain, type, protocol));
    if (s == -1) recordSocketError("socket()");
    return s;
}

int32_t ZMXWin31WinSockPipe::ZMXBind(int32_t socket) {
    sockaddr_ws& a = mWinSock.mAddress;
    a = sockaddr_ws{};
    a.sin_family = AF_INET_WS;
    // The cast keeps the low 16 bits, so a port held as -25536 is used as 40000; htons() then puts
    // it in network byte order.
    a.sin_port = mWinSock.htons(static_cast<uint16_t>(mPipeInfo.sServerPort));
    // Address 0 accepts connections on every local interface.
    a.sin_addr = 0;
    int rc = mWinSock.bind(static_cast<SOCKET>(socket), &a, sizeof a);
    if (rc != 0) recordSocketError("bind()");
    return rc;
}

int32_t ZMXWin31WinSockPipe::ZMXListen(int32_t socket, int32_t backlog) {
    int rc = mWinSock.listen(static_cast<SOCKET>(socket), backlog);
    if (rc != 0) recordSocketError("listen()");
    return rc;
}

// The partner's address stays in mPartnerAddress until the next accept. The result is a new
// socket; the listening one stays open.
int32_t ZMXWin31WinSockPipe::ZMXAccept(int32_t socket) {
    int length = sizeof mPartnerAddress;
    int32_t s = S_Socket(mWinSock.accept(static_cast<SOCKET>(socket), &mPartnerAddress, &length));
    if (s == -1) recordSocketError("accept()");
    return s;
}

// Checks the characters, not the form: 1.2 passes although parts are missing, while one letter or
// hyphen sends the host to the name lookup. An empty text passes as well.
static bool S_IsDottedNumber(const char* host) {
    for (const char* p = host; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '.') return false;
    return true;
}

// Fills mWinSock.mAddress from the configured host and port. A dotted number is converted
// directly, without asking a name server; a name is looked up and its first address taken. On
// failure the error is already written, so ZMXConnect() returns -1 and adds nothing.
bool ZMXWin31WinSockPipe::buildServerAddress() {
    sockaddr_ws& a = mWinSock.mAddress;
    a = sockaddr_ws{};
    a.sin_family = AF_INET_WS;
    a.sin_port = mWinSock.htons(static_cast<uint16_t>(mPipeInfo.sServerPort));
    const char* host = mPipeInfo.szHostAddress;
    if (S_IsDottedNumber(host)) {
        a.sin_addr = mWinSock.inet_addr(host);
    } else {
        hostent_ws* entry = mWinSock.gethostbyname(host);
        if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) {
            mlLastSocketError = getSocketError();
            mlLastPortableError = mapSocketError(mlLastSocketError);
            const char* text = "";
            switch (mlLastSocketError) {
            case WSAHOST_NOT_FOUND: text = "gethostbyname() : The host specified by name '%s' could not be found!"; break;
            case WSATRY_AGAIN: text = "gethostbyname() :  No response from name server, try again later!"; break;
            case WSANO_RECOVERY: text = "gethostbyname() : Unrecoverable error!"; break;
            case WSANO_DATA: text = "gethostbyname() : The host name is valid but has no address at name server!"; break;
            }
            setSecondaryError(static_cast<uint32_t>(mlLastSocketError), text, host);
            return false;
        }
        // The list holds raw bytes already in network order, and four of them make an IPv4
        // address.
        std::memcpy(&a.sin_addr, entry->h_addr_list[0], 4);
    }
    return true;
}

// On a non-blocking socket a connect that has merely begun also returns nonzero: WSAEWOULDBLOCK is
// recorded, and ZMXWaitForWrites() can then wait for the outcome.
int32_t ZMXWin31WinSockPipe::ZMXConnect(int32_t socket) {
    if (!buildServerAddress()) return -1;
    sockaddr_ws& a = mWinSock.mAddress;
    int rc = mWinSock.connect(static_cast<SOCKET>(socket), &a, sizeof a);
    if (rc != 0) recordSocketError("connect()");
    return rc;
}

int32_t ZMXWin31WinSockPipe::ZMXSetsockopt(int32_t socket, int32_t level, int32_t option, const void* value, int32_t length) {
    int rc = mWinSock.setsockopt(static_cast<SOCKET>(socket), level, option, static_cast<const char*>(value), length);
    if (rc != 0) recordSocketError("setsockopt()");
    return rc;
}

int32_t ZMXWin31WinSockPipe::ZMXIoctl(int32_t socket, int32_t command, uint32_t* argument, int32_t) {
    int rc = mWinSock.ioctlsocket(static_cast<SOCKET>(socket), command, argument);
    if (rc != 0) recordSocketError("ioctlsocket()");
    return rc;
}

// A result of 0, the partner's orderly close, is recorded along with real errors; the value
// returned still tells 0 from -1.
int32_t ZMXWin31WinSockPipe::ZMXRecvRead(int32_t socket, char* buffer, int32_t length) {
    int rc = mWinSock.recv(static_cast<SOCKET>(socket), buffer, length, 0);
    if (rc < 1) recordSocketError("recv()");
    return rc;
}

// The bytes stay queued, so the next read returns them again.
int32_t ZMXWin31WinSockPipe::ZMXRecvPeek(int32_t socket, char* buffer, int32_t length) {
    int rc = mWinSock.recv(static_cast<SOCKET>(socket), buffer, length, MSG_PEEK_WS);
    if (rc < 1) recordSocketError("recv()");
    return rc;
}

// On a non-blocking socket the count sent may be less than length; the caller has to send the
// rest.
int32_t ZMXWin31WinSockPipe::ZMXSend(int32_t socket, const char* buffer, int32_t length, int32_t flags) {
    int rc = mWinSock.send(static_cast<SOCKET>(socket), buffer, length, flags);
    if (rc < 0) recordSocketError("send()");
    return rc;
}

int32_t ZMXWin31WinSockPipe::ZMXCloseSocket(int32_t socket) {
    if (socket == 0) return 0;  // 0 is "no socket": nothing to close
    int rc = mWinSock.closesocket(static_cast<SOCKET>(socket));
    if (rc != 0) recordSocketError("closesocket()");
    return rc;
}

// Polls once, without waiting: -1 for a failed select, 0 for not ready, 1 for ready. A writable
// socket is checked further by a one-byte peek, and only the code 3017 from peekPipe() counts as
// ready.
int32_t ZMXWin31WinSockPipe::ZMXSelectForWrites() {
    fd_set_ws writes{};
    // WinSock's set is a count and a list of sockets, not a bit mask, and its select() ignores the
    // first argument; hence the 0 below.
    writes.fd_count = 1;
    writes.fd_array[0] = static_cast<SOCKET>(mlConnectSocket);
    timeval_ws none{0, 0};
    int rc = mWinSock.select(0, nullptr, &writes, nullptr, &none);
    if (rc < 0) {
        recordSocketError("select()");
        return -1;
    }
    if (rc == 0) {
        mlLastSocketError = mlLastPortableError = 0;
        setSecondaryError(0, "select() : Timeout");
        return 0;
    }
    char probe;
    uint32_t got = 0;
    return peekPipe(&probe, 1, &got) == 3017 ? 1 : 0;
}

// Unlike ZMXSelectForWrites() it blocks up to the given time, makes no peek and leaves the stored
// errors alone on a timeout.
int32_t ZMXWin31WinSockPipe::ZMXWaitForWrites(uint32_t milliseconds) {
    fd_set_ws writes{};
    writes.fd_count = 1;
    writes.fd_array[0] = static_cast<SOCKET>(mlConnectSocket);
    // Split into seconds and microseconds: 1500 ms gives 1 and 500000.
    timeval_ws wait{static_cast<int32_t>(milliseconds / 1000), static_cast<int32_t>(milliseconds % 1000 * 1000)};
    int rc = mWinSock.select(0, nullptr, &writes, nullptr, &wait);
    if (rc < 0) {
        recordSocketError("select()");
        return -1;
    }
    return rc > 0 ? 1 : 0;
}

uint32_t ZMXWin31WinSockPipe::calculateMaxBufferSize(const void*, uint32_t length) { return length; }

uint32_t ZMXWin31WinSockPipe::setPrimaryError(uint32_t code, const char* format, const char* arg1,
                                              const char* arg2, const char* arg3) {
    if (code == 2700 || code == 2701)
        return ZMXErrorClass::setPrimaryError(3023, "Protocol support software is missing or not loaded!");
    return ZMXErrorClass::setPrimaryError(code, format, arg1, arg2, arg3);
}

// Loads and starts the socket library after the generic configuration succeeded.
uint32_t ZMXWin31WinSockPipe::startSocketLibrary(uint32_t startupFailureCode) {
    ZMXErrorStruct* record = getErrorStructPointer();
    if (uint32_t rc = mWinSock.loadWinSock31DLL()) {
        // The record's primary code and text are saved in the secondary error before the primary
        // is overwritten twice: first with 3008, then with rc, which setPrimaryError() may turn
        // into 3023. The caller gets rc itself.
        if (record) ZMXErrorClass::setSecondaryError(record->ulPrimaryCode, "%s", record->szPrimaryMsg);
        ZMXErrorClass::setPrimaryError(3008, "An error occured while configuring the Comm Pipe!");
        setPrimaryError(rc, "");  // shows as 3023: the protocol's software is missing
        mboolIsInitialized = 0;
        return rc;
    }
    WSADATA data{};
    int rc = mWinSock.WSAStartup(0x0101, &data);
    mlLastSocketError = rc;
    if (rc != 0) {
        // The secondary code is the library's last error for 3009 and the startup's own result for
        // 3008.
        uint32_t secondary = startupFailureCode == 3009 ? static_cast<uint32_t>(getSocketError()) : static_cast<uint32_t>(rc);
        ZMXErrorClass::setSecondaryError(secondary, "");
        ZMXErrorClass::setPrimaryError(startupFailureCode, "Error initializing WINSOCK.DLL!");
        mboolIsInitialized = 0;
        return startupFailureCode;
    }
    mboolIsInitialized = 1;
    return 0;
}

// The generic step must succeed before the library is loaded; its failure code is returned as it
// stands.
uint32_t ZMXWin31WinSockPipe::configurePipeFromName(const char* symbolicName) {
    if (uint32_t rc = ZMXGenericTcpipPipe::configurePipeFromName(symbolicName)) return rc;
    return startSocketLibrary(3008);
}

uint32_t ZMXWin31WinSockPipe::configurePipe(const char* path) {
    if (uint32_t rc = ZMXGenericTcpipPipe::configurePipe(path)) return rc;
    return startSocketLibrary(3008);
}

// A startup failure is reported as 3009 here, against 3008 in the two configure methods.
uint32_t ZMXWin31WinSockPipe::initializePipe(void* record) {
    if (uint32_t rc = ZMXGenericTcpipPipe::initializePipe(record)) return rc;
    return startSocketLibrary(3009);
}
