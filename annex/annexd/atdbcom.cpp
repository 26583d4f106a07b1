// The request service's life: starting and ending the layers, starting a server's listener
// thread (its event loop is in listener.cpp), the connection records, and stopping a server.
#include "annex/annexd/atdbcom.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <thread>

#include "annex/annexd/service.h"
#include "annex/annexd/tempfile.h"
#include "platform/nsfstore/nsfstore.h"
#include "utilbox/elog.h"
#include "utilbox/mslog.h"

namespace {

// Brings up the socket and Notes layers, runs one detached listener thread per started server, and
// ends it all again. ATDBCOM_InitServer must succeed before a start, and servers should be stopped
// before ATDBCOM_TermServer, which otherwise waits out its limit. The socket map, the listener and
// the connections share a ServerState through a reference count, and the last release deletes it.
// Detached threads cannot be joined, so a global count shows when they are gone.
constexpr const char* kStartError = "Error starting HALCYON Attachments Server on port %d.";

std::mutex g_limitsLock;
annexd::ServiceLimits g_limits;

// Threads of the service still running (listeners and connections), for program end.
std::mutex g_threadsLock;
std::condition_variable g_threadsDone;
int g_threads = 0;

// Started servers by listening socket, so that a stop reaches the listener's bookkeeping.
std::mutex g_serversLock;
std::map<int, ServerState*> g_servers;

void S_ThreadStarted() {
    std::lock_guard<std::mutex> guard(g_threadsLock);
    ++g_threads;
}

void S_ThreadEnded() {
    std::lock_guard<std::mutex> guard(g_threadsLock);
    if (--g_threads == 0) g_threadsDone.notify_all();
}

std::string S_AppName(const ListenRec* rec) { return std::string(rec->appName, strnlen(rec->appName, sizeof rec->appName)); }

// The map holds its own reference, dropped in S_UnregisterServer or when a newer server replaces
// the entry.
void S_RegisterServer(int socket, ServerState* state) {
    annexd::AcquireServer(state);
    std::lock_guard<std::mutex> guard(g_serversLock);
    auto [it, added] = g_servers.emplace(socket, state);
    if (!added) {
        annexd::ReleaseServer(it->second);   // a descriptor number reused after its listener ended
        it->second = state;
    }
}

void S_UnregisterServer(int socket, ServerState* state) {
    std::lock_guard<std::mutex> guard(g_serversLock);
    auto it = g_servers.find(socket);
    // The state is compared too, because the number may have been reused: if socket 7 was closed
    // and given to a newer server, the old listener must leave that entry alone. Its own map
    // reference went at the replacement.
    if (it != g_servers.end() && it->second == state) {
        g_servers.erase(it);
        annexd::ReleaseServer(state);
    }
}

void S_ListenerThread(ListenerArgs* args, ServerState* state) {
    // Read now, since the listen record may be freed before RunListener returns.
    int listening = args->listenRec->socket;
    // An exception leaving a detached thread would end the process; catching it also lets the
    // clean-up below run.
    try {
        annexd::RunListener(args, state);
    } catch (...) {
    }
    S_UnregisterServer(listening, state);
    ATDBCOM_FreeListenerArgs(args);
    annexd::ReleaseServer(state);
    // Counted out last, so a zero count means the thread has already given up its args and state.
    S_ThreadEnded();
}

void S_WakeLocked(ServerState* state) {
    if (state->wakeFd >= 0) {
        uint64_t one = 1;
        ssize_t written = ::write(state->wakeFd, &one, sizeof one);
        (void)written;   // a full counter still wakes the loop
    }
}

void S_EndWorkLocked(ServerState* state) {
    --state->active;
    state->changed.notify_all();
    S_WakeLocked(state);
}

}  // namespace

namespace annexd {

void SetServiceLimits(const ServiceLimits& limits) {
    std::lock_guard<std::mutex> guard(g_limitsLock);
    g_limits = limits;
}

ServiceLimits GetServiceLimits() {
    std::lock_guard<std::mutex> guard(g_limitsLock);
    return g_limits;
}

int ServiceThreadsRunning() {
    std::lock_guard<std::mutex> guard(g_threadsLock);
    return g_threads;
}

void AcquireServer(ServerState* state) {
    if (state) state->references.fetch_add(1);
}

void ReleaseServer(ServerState* state) {
    // fetch_sub returns the count before the subtraction, so 1 marks the last holder; a result of
    // 2 leaves one holder and the state stays.
    if (state && state->references.fetch_sub(1) == 1) delete state;
}

void ThreadStarted() { S_ThreadStarted(); }
void ThreadEnded() { S_ThreadEnded(); }

void EndConnection(ConnectionRec* connection) {
    if (!connection) return;
    ServerState* state = connection->server;
    if (state) {
        std::lock_guard<std::mutex> guard(state->lock);
        // Only a socket still in open counts as work, so active drops once for it. Erasing and
        // closing under one lock keeps a reused descriptor number from meeting the old entry.
        bool worker = state->open.erase(connection->socket) > 0;
        state->busy.erase(connection->socket);
        NETPORT_CloseSocket(connection->socket);
        if (worker) S_EndWorkLocked(state);
    } else {
        NETPORT_CloseSocket(connection->socket);
    }
    // Done outside the lock, because this drops the connection's reference and may delete the
    // state together with its mutex.
    ATDBCOM_FreeConnection(connection);
}

void WakeLoop(ServerState* state) {
    if (!state) return;
    std::lock_guard<std::mutex> guard(state->lock);
    S_WakeLocked(state);
}

// An extraction is counted in both extracting and active, so both drop; the caller's reference is
// not released here.
void EndExtraction(ServerState* state) {
    if (!state) return;
    std::lock_guard<std::mutex> guard(state->lock);
    --state->extracting;
    S_EndWorkLocked(state);
}

}  // namespace annexd

int ATDBCOM_InitServer(const char* userId) {
    if (NETPORT_WSAStartup(1, 1) != 0) {
        char text[256] = {};
        int code = 0;
        WSERR_GetWSAError(text, &code);
        ErrorLog(0, kServiceLogSource, "%s %s", "Error initializing HALCYON Attachments Server.", text);
        return 0;
    }
    if (NSFSTORE_Init(userId) != 1) {
        ErrorLog(0, kServiceLogSource, "%s %s", "Error initializing HALCYON Attachments Server.", "Unable to initialize Lotus Notes.");
        NETPORT_WSACleanup();
        return 0;
    }
    netport::RaiseDescriptorLimit();   // every waiting client holds a descriptor
    MSSetLogFile("ANNEXD.LOG");
    // The default gives 10240 * 1024 = 10485760 bytes; a later SetServiceLimits does not change
    // the limit set here.
    MSSetLogLimit(annexd::GetServiceLimits().logLimitKb * 1024);
    MSPurgeLog();
    annexd::RemoveStaleTempFiles();   // what a killed server left of its requests' data
    return 1;
}

void ATDBCOM_TermServer(void) {
    {
        std::unique_lock<std::mutex> guard(g_threadsLock);
        // The wait lets go of g_threadsLock so that ending threads can count themselves out; after
        // termWaitMs the layers end whatever the count.
        g_threadsDone.wait_for(guard, std::chrono::milliseconds(annexd::GetServiceLimits().termWaitMs),
                               [] { return g_threads == 0; });
    }
    NETPORT_WSACleanup();
    NSFSTORE_Terminate();
}

int ATDBCOM_StartServer(ListenerArgs* args) { return annexd::StartServer(args, nullptr, nullptr); }

int annexd::StartServer(ListenerArgs* args, int* portOut, int* socketOut) {
    if (!args || !args->listenRec) return 0;
    ListenRec* rec = args->listenRec;
    std::string appName = S_AppName(rec);
    if (NETPORT_StartServer(rec) != 0) {
        char text[256] = {};
        int code = 0;
        WSERR_GetWSAError(text, &code);
        char message[128];
        std::snprintf(message, sizeof message, kStartError, rec->port);
        ErrorLog(0, kServiceLogSource, "%s %s", message, text);
        MSLogMessage(MS_ERROR, appName.c_str(), kStartError, rec->port);
        return 0;
    }
    // Once the listener runs it owns rec and frees it when its wait ends, which may be at once.
    const int port = rec->port;
    if (portOut) *portOut = port;
    if (socketOut) *socketOut = rec->socket;
    auto* state = new (std::nothrow) ServerState();
    bool started = false;
    if (state) {
        // Registered before the thread exists: a listener that ended at once would otherwise
        // unregister first and leave a stale entry behind.
        S_RegisterServer(rec->socket, state);
        // Counted before creation, so ATDBCOM_TermServer cannot see zero while the thread has yet
        // to run; the catch takes it back.
        S_ThreadStarted();
        try {
            std::thread(S_ListenerThread, args, state).detach();
            started = true;
        } catch (...) {
            S_ThreadEnded();
        }
    }
    if (!started) {
        char message[128];
        std::snprintf(message, sizeof message, kStartError, rec->port);
        ErrorLog(0, kServiceLogSource, "%s %s", message, "Unable to create a new thread.");
        MSLogMessage(MS_ERROR, appName.c_str(), kStartError, rec->port);
        int listening = rec->socket;
        NETPORT_CloseSocket(listening);
        char ignored[32];
        NETPORT_WaitForConnection(rec, ignored);   // releases the socket no listener will wait on
        // No listener will do this, so both references go here: the map's and the one meant for
        // the thread.
        if (state) {
            S_UnregisterServer(listening, state);
            annexd::ReleaseServer(state);
        }
        return 0;
    }
    MSLogMessage(MS_INFO, appName.c_str(), "Port: %d - Server started", port);
    return 1;
}

void ATDBCOM_CloseSocket(int socket) {
    {
        std::lock_guard<std::mutex> guard(g_serversLock);
        auto it = g_servers.find(socket);
        if (it != g_servers.end()) {
            // g_serversLock stays held so that the map's reference keeps the state alive; the
            // order is g_serversLock first, then the state's lock.
            std::lock_guard<std::mutex> stateGuard(it->second->lock);
            // Set before the socket closes, so a listener woken by the close already finds the
            // stop recorded.
            it->second->stopped = true;
            it->second->changed.notify_all();
        }
    }
    NETPORT_CloseSocket(socket);
}

void ATDBCOM_GetLocalIP(char* buffer) { NETPORT_GetLocalIP(buffer); }

int ATDBCOM_OpenDB(const char* netPath) { return NSFSTORE_OpenDB(netPath); }

void ATDBCOM_FreeListenerArgs(ListenerArgs* args) {
    if (!args) return;
    std::free(args->listenRec);
    ATDBCOM_FreeDbList(args->dbList);
    std::free(args);
}

void ATDBCOM_FreeConnection(ConnectionRec* connection) {
    if (!connection) return;
    ATDBCOM_FreeDbList(connection->dbList);
    annexd::ReleaseServer(connection->server);
    std::free(connection);
}
