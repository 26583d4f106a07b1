// The run-time binding of the socket library: one shared set of entry points for the process,
// bound again by every configuration of a WinSock pipe.
#include <mutex>

#include "comm/bedrock/zmxos.h"
#include "comm/ducts/zmxwinsock.h"

using winsock::INVALID_SOCKET, winsock::SOCKET, winsock::WSAAsyncSelectFn, winsock::WSACleanupFn, winsock::WSADATA,
      winsock::WSAGetLastErrorFn, winsock::WSASYSNOTREADY, winsock::WSAStartupFn, winsock::acceptFn, winsock::bindFn,
      winsock::closesocketFn, winsock::connectFn, winsock::fd_set_ws, winsock::gethostbynameFn, winsock::hostent_ws,
      winsock::htonsFn, winsock::inet_addrFn, winsock::ioctlsocketFn, winsock::listenFn, winsock::recvFn,
      winsock::selectFn, winsock::sendFn, winsock::setsockoptFn, winsock::sockaddr_ws, winsock::socketFn,
      winsock::timeval_ws;

namespace {

// Resolves the WinSock functions at run time into one table shared by the process and wraps each
// in a method of the same name. loadWinSock31DLL() must come first; a wrapper then fetches its
// pointer through S_Entry(), which locks, and calls it unlocked, so a blocking accept or recv does
// not hold up other threads. With no pointer bound a wrapper returns a fixed value in place of the
// call. The table is cleared when the last reference to the library is released.
struct WinSockEntries {
    WSAStartupFn WSAStartup = nullptr;
    WSAAsyncSelectFn WSAAsyncSelect = nullptr;
    WSAGetLastErrorFn WSAGetLastError = nullptr;
    socketFn socket = nullptr;
    bindFn bind = nullptr;
    listenFn listen = nullptr;
    acceptFn accept = nullptr;
    connectFn connect = nullptr;
    setsockoptFn setsockopt = nullptr;
    ioctlsocketFn ioctlsocket = nullptr;
    recvFn recv = nullptr;
    sendFn send = nullptr;
    closesocketFn closesocket = nullptr;
    htonsFn htons = nullptr;
    inet_addrFn inet_addr = nullptr;
    gethostbynameFn gethostbyname = nullptr;
    selectFn select = nullptr;
    WSACleanupFn WSACleanup = nullptr;
};

WinSockEntries s_winSockEntries;

// Never destroyed: the library's end still binds and cleans up while statics go away.
std::mutex& WinSockBindMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// One entry of the table, read under the binding's lock (a configuration on another thread may
// be rewriting the table); the call itself is made outside the lock.
template <class Fn>
Fn S_Entry(Fn WinSockEntries::*slot) {
    std::lock_guard<std::mutex> lock(WinSockBindMutex());
    return s_winSockEntries.*slot;
}

// Used for results that callers test for nonzero; recv() and send() give -1 instead, because a
// positive number would be read there as a byte count.
constexpr int kNotReady = WSASYSNOTREADY;

}  // namespace

ZMXWinSock31DLLClass::ZMXWinSock31DLLClass(ZMXErrorStruct* errorStruct) : mAddress{}, mulHolds(0) {
    setErrorStructPointer(errorStruct);
}

// The library is given half a second to settle before it is unloaded. Only the last holder
// unloads it: a pipe that goes while others still use the library (a partner of a server that
// listens on) leaves at once, so the others are not held up.
ZMXWinSock31DLLClass::~ZMXWinSock31DLLClass() {
    // An object that never loaded the library holds no reference and must not release another's.
    if (mulHolds == 0) return;
    bool last;
    {
        std::lock_guard<std::mutex> lock(WinSockBindMutex());
        // One reference left means this object's own is the last.
        last = theDLL.getRefCount() <= 1;
    }
    // The wait is made without the lock, so other threads can bind and make calls meanwhile.
    if (last) ZMXSleep(500);
    std::lock_guard<std::mutex> lock(WinSockBindMutex());
    theDLL.unloadDLL();
    // The count is read again because another pipe may have loaded the library during the wait;
    // then the table must stay bound.
    if (theDLL.getRefCount() == 0) s_winSockEntries = WinSockEntries{};
}

// Adds a reference on each successful load and replaces the whole table under the lock. On failure
// it returns the loader's code, and the shared table keeps its former entries.
uint32_t ZMXWinSock31DLLClass::loadWinSock31DLL() {
    std::lock_guard<std::mutex> lock(WinSockBindMutex());
    ZMXErrorStruct* record = getErrorStructPointer();
    if (uint32_t rc = theDLL.loadDLL("WSOCK32.DLL", record)) return rc;
    // Raised before the lookups, so the destructor releases the library even if an entry is
    // missing.
    ++mulHolds;
    // The lookups fill this local table, so other threads never see a half-filled one.
    WinSockEntries bound;
    struct { void** slot; const char* name; } table[] = {
        {reinterpret_cast<void**>(&bound.WSAStartup), "WSAStartup"},
        {reinterpret_cast<void**>(&bound.WSAAsyncSelect), "WSAAsyncSelect"},
        {reinterpret_cast<void**>(&bound.WSAGetLastError), "WSAGetLastError"},
        {reinterpret_cast<void**>(&bound.socket), "socket"},
        {reinterpret_cast<void**>(&bound.bind), "bind"},
        {reinterpret_cast<void**>(&bound.listen), "listen"},
        {reinterpret_cast<void**>(&bound.accept), "accept"},
        {reinterpret_cast<void**>(&bound.connect), "connect"},
        {reinterpret_cast<void**>(&bound.setsockopt), "setsockopt"},
        {reinterpret_cast<void**>(&bound.ioctlsocket), "ioctlsocket"},
        {reinterpret_cast<void**>(&bound.recv), "recv"},
        {reinterpret_cast<void**>(&bound.send), "send"},
        {reinterpret_cast<void**>(&bound.closesocket), "closesocket"},
        {reinterpret_cast<void**>(&bound.htons), "htons"},
        {reinterpret_cast<void**>(&bound.inet_addr), "inet_addr"},
        {reinterpret_cast<void**>(&bound.gethostbyname), "gethostbyname"},
        {reinterpret_cast<void**>(&bound.select), "select"},
        {reinterpret_cast<void**>(&bound.WSACleanup), "WSACleanup"},
    };
    for (auto& entry : table)
        if (uint32_t rc = theDLL.loadProcAddr(entry.slot, entry.name, record)) return rc;
    s_winSockEntries = bound;
    return 0;
}

// Ends the socket library and drops a reference. True means that a cleanup entry was bound and
// called; with false the unload is still carried out.
bool ZMXWinSock31DLLClass::unLoadDLL() {
    std::lock_guard<std::mutex> lock(WinSockBindMutex());
    bool cleaned = s_winSockEntries.WSACleanup != nullptr;
    if (cleaned) {
        ++mulCleanupCount;
        // Called straight from the table: the WSACleanup() wrapper would go through S_Entry(),
        // which locks the same non-recursive mutex again.
        s_winSockEntries.WSACleanup();
    }
    theDLL.unloadDLL();
    if (theDLL.getRefCount() == 0) s_winSockEntries = WinSockEntries{};  // the library is gone: nothing stays bound
    return cleaned;
}

// The count rises before the lookup, so it includes attempts with no library bound and startups
// that fail.
int ZMXWinSock31DLLClass::WSAStartup(uint16_t version, WSADATA* data) {
    ++mulStartupCount;
    auto fn = S_Entry(&WinSockEntries::WSAStartup);
    return fn ? fn(version, data) : kNotReady;
}
int ZMXWinSock31DLLClass::WSAAsyncSelect(SOCKET s, void* window, uint32_t message, long events) {
    auto fn = S_Entry(&WinSockEntries::WSAAsyncSelect);
    return fn ? fn(s, window, message, events) : kNotReady;
}
// The socket library keeps this value per thread, so ask on the thread whose call failed and
// before its next socket call.
int ZMXWinSock31DLLClass::WSAGetLastError() {
    auto fn = S_Entry(&WinSockEntries::WSAGetLastError);
    return fn ? fn() : kNotReady;
}
// INVALID_SOCKET is what a failed call gives too, so callers have one value to test.
SOCKET ZMXWinSock31DLLClass::socket(int family, int type, int protocol) {
    auto fn = S_Entry(&WinSockEntries::socket);
    return fn ? fn(family, type, protocol) : INVALID_SOCKET;
}
int ZMXWinSock31DLLClass::bind(SOCKET s, const sockaddr_ws* address, int length) {
    auto fn = S_Entry(&WinSockEntries::bind);
    return fn ? fn(s, address, length) : -1;
}
int ZMXWinSock31DLLClass::listen(SOCKET s, int backlog) {
    auto fn = S_Entry(&WinSockEntries::listen);
    return fn ? fn(s, backlog) : -1;
}
SOCKET ZMXWinSock31DLLClass::accept(SOCKET s, sockaddr_ws* address, int* length) {
    auto fn = S_Entry(&WinSockEntries::accept);
    return fn ? fn(s, address, length) : INVALID_SOCKET;
}
int ZMXWinSock31DLLClass::connect(SOCKET s, const sockaddr_ws* address, int length) {
    auto fn = S_Entry(&WinSockEntries::connect);
    return fn ? fn(s, address, length) : -1;
}
int ZMXWinSock31DLLClass::setsockopt(SOCKET s, int level, int option, const char* value, int length) {
    auto fn = S_Entry(&WinSockEntries::setsockopt);
    return fn ? fn(s, level, option, value, length) : kNotReady;
}
int ZMXWinSock31DLLClass::ioctlsocket(SOCKET s, long command, uint32_t* argument) {
    auto fn = S_Entry(&WinSockEntries::ioctlsocket);
    return fn ? fn(s, command, argument) : kNotReady;
}
int ZMXWinSock31DLLClass::recv(SOCKET s, char* buffer, int length, int flags) {
    auto fn = S_Entry(&WinSockEntries::recv);
    return fn ? fn(s, buffer, length, flags) : -1;
}
int ZMXWinSock31DLLClass::send(SOCKET s, const char* buffer, int length, int flags) {
    auto fn = S_Entry(&WinSockEntries::send);
    return fn ? fn(s, buffer, length, flags) : -1;
}
int ZMXWinSock31DLLClass::closesocket(SOCKET s) {
    auto fn = S_Entry(&WinSockEntries::closesocket);
    return fn ? fn(s) : kNotReady;
}
uint16_t ZMXWinSock31DLLClass::htons(uint16_t value) {
    auto fn = S_Entry(&WinSockEntries::htons);
    return fn ? fn(value) : kNotReady;
}
uint32_t ZMXWinSock31DLLClass::inet_addr(const char* text) {
    auto fn = S_Entry(&WinSockEntries::inet_addr);
    return fn ? fn(text) : kNotReady;
}
// A null result stands for a missing entry and for a failed lookup alike. The structure returned
// belongs to the socket library and may be overwritten by later lookups on the thread, so copy
// what is needed.
hostent_ws* ZMXWinSock31DLLClass::gethostbyname(const char* name) {
    auto fn = S_Entry(&WinSockEntries::gethostbyname);
    return fn ? fn(name) : nullptr;
}
int ZMXWinSock31DLLClass::select(int count, fd_set_ws* reads, fd_set_ws* writes, fd_set_ws* errors, const timeval_ws* timeout) {
    auto fn = S_Entry(&WinSockEntries::select);
    return fn ? fn(count, reads, writes, errors, timeout) : kNotReady;
}
// Counts the call even with no library bound, unlike unLoadDLL(), which counts only a cleanup it
// makes.
int ZMXWinSock31DLLClass::WSACleanup() {
    ++mulCleanupCount;
    auto fn = S_Entry(&WinSockEntries::WSACleanup);
    return fn ? fn() : kNotReady;
}
