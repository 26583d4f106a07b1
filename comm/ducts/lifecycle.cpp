// The pipes library's process-wide objects and its end: the port list, the socket list and the
// socket library binding live from the load of the library to its unload, when every start-up of
// the socket library still outstanding is balanced.
#include <mutex>

#include "comm/ducts/zmxcpic.h"
#include "comm/ducts/zmxhostx.h"
#include "comm/ducts/zmxwinsock.h"

// Defined in one file, in this order, so they are destroyed after the end below has run.
ZMXList ZMXGenericTcpipPipe::mPortList;
ZMXList ZMXGenericAsyncTcpipPipe::mTheSocketList;
ZMXDLLClass ZMXWinSock31DLLClass::theDLL;
ZMXDLLClass ZMXWINCPICDLLClass::theDLL;
ZMXDLLClass ZMXHOSTXDLLClass::theDLL;
std::atomic<uint32_t> ZMXWinSock31DLLClass::mulStartupCount{0};
std::atomic<uint32_t> ZMXWinSock31DLLClass::mulCleanupCount{0};

namespace {

struct LibraryEnd {
    ~LibraryEnd() { ZMXCleanPipes(); }
} s_libraryEnd;

}  // namespace

void WinSock31DLLUnLoad() {
    ZMXWinSock31DLLClass binding(nullptr);  // holds nothing: its destructor releases nothing
    for (void* e = ZMXGenericTcpipPipe::mPortList.get(0); e; e = ZMXGenericTcpipPipe::mPortList.get(0)) {
        auto* entry = static_cast<ZMXPortEntryStruct*>(e);
        binding.closesocket(static_cast<winsock::SOCKET>(entry->lListenSocket));
        ZMXGenericTcpipPipe::mPortList.remove(e);
        delete entry;
    }
    while (ZMXWinSock31DLLClass::mulCleanupCount < ZMXWinSock31DLLClass::mulStartupCount)
        if (!ZMXWinSock31DLLClass::unLoadDLL()) break;
}

extern "C" void ZMXCleanPipes() {
    if (ZMXWinSock31DLLClass::mulStartupCount > ZMXWinSock31DLLClass::mulCleanupCount) WinSock31DLLUnLoad();
    WinCPICDLLUnLoad();
}
