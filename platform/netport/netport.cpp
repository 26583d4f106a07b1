// NETPORT over POSIX sockets: start and end of the layer, listening and accepting, whole-buffer
// receive and send, and the per-thread last error that WSERR_GetWSAError reports.
#include "platform/netport/netport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Carries connections and fixed-length buffers over TCP, with a blocking path and a path for event
// loops that share the same helpers. Starting a listener registers it; the accept calls check the
// registry before and after an accept, and a close only marks and shuts down a registered
// listener, leaving the descriptor to the accept call that sees the mark. An accepted socket keeps
// its time-out as a socket option, from which each whole-buffer transfer works out its deadline.
// The registry, the bind address and the transfer record each have their own lock, while the last
// error belongs to the thread that met it.
thread_local int t_lastError = 0;

// Listening sockets that a wait may be using, and whether each was asked to stop. A stopped
// socket is shut down at once but closed only by its waiter, which owns the descriptor.
struct ListenRegistry {
    std::mutex lock;
    // Keyed by descriptor. An entry lives from a successful start until S_ReleaseListener, and its
    // value turns true once NETPORT_CloseSocket has asked for the stop.
    std::unordered_map<int, bool> stopped;
};

ListenRegistry& S_Listeners() {
    static ListenRegistry registry;
    return registry;
}

std::mutex g_recordLock;
bool g_recording = false;
std::vector<netport::Transfer> g_transfers;

// Checks the flag under the same lock that RecordTransfers takes, so no entry slips in after
// recording was switched off and the list cleared.
void S_Record(char direction, int length) {
    std::lock_guard<std::mutex> guard(g_recordLock);
    if (g_recording) g_transfers.push_back({direction, length});
}

std::mutex g_bindLock;
std::string g_bindAddress;  // empty: HL_NETPORT_BIND, else every interface

void S_SetError(int error) { t_lastError = error; }

// Returns a copy made under the lock, so a later SetBindAddress cannot change the string while a
// starting server parses it.
std::string S_BindAddress() {
    std::lock_guard<std::mutex> guard(g_bindLock);
    if (!g_bindAddress.empty()) return g_bindAddress;
    const char* setting = std::getenv("HL_NETPORT_BIND");
    return setting && *setting ? setting : "0.0.0.0";
}

// Splits the milliseconds for the kernel: 1500 becomes 1 second and 500000 microseconds. Zero or
// less leaves the socket as it was created, without a time-out. Both directions get the same
// value, which lets Deadline read only the receive option for sends too.
void S_ApplyTimeout(int socket, int timeoutMs) {
    if (timeoutMs <= 0) return;
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The deadline of one whole receive or send: the socket's time-out from now, or none. Without it a
// peer that trickles one byte within each time-out would hold a transfer for ever.
struct Deadline {
    bool bounded = false;
    std::chrono::steady_clock::time_point at;

    // The transfers use MSG_DONTWAIT, so the kernel's own time-out never fires for them; the
    // option serves as the place where the socket's limit is stored. A zero option or a failed
    // query leaves the deadline unbounded.
    explicit Deadline(int socket) {
        timeval tv{};
        socklen_t length = sizeof tv;
        if (getsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, &length) == 0 && (tv.tv_sec > 0 || tv.tv_usec > 0)) {
            bounded = true;
            at = std::chrono::steady_clock::now() + std::chrono::seconds(tv.tv_sec) + std::chrono::microseconds(tv.tv_usec);
        }
    }
    // Waits until the socket is ready for the events or the deadline passes; false on time-out.
    bool Wait(int socket, short events) const {
        for (;;) {
            // poll takes -1 as a wait without limit, which is what an unbounded deadline needs.
            int waitMs = -1;
            if (bounded) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - std::chrono::steady_clock::now());
                if (left.count() <= 0) return false;
                // The cast above drops fractions, so one millisecond is added to avoid waking just
                // before the deadline: 12.7 ms left gives 12, and poll waits 13. The next round
                // then finds nothing left and returns false. The cap keeps a very long time-out
                // within an int.
                waitMs = static_cast<int>(std::min<long long>(left.count() + 1, INT32_MAX));
            }
            pollfd p{socket, events, 0};
            int n = ::poll(&p, 1, waitMs);
            if (n > 0) return true;   // ready, or an error the next call reports
            if (n < 0 && errno != EINTR) return true;
        }
    }
};

// Releases a listening socket that its waiter owns; true when the socket was asked to stop.
bool S_TakeStopped(int socket) {
    ListenRegistry& registry = S_Listeners();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.stopped.find(socket);
    return it == registry.stopped.end() || it->second;
}

// Options of every accepted socket, and the client's dotted address (32 bytes) when asked for.
void S_SetUpAccepted(int accepted, const sockaddr_in& peer, int timeoutMs, char* clientAddress) {
    int yes = 1;
    setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    S_ApplyTimeout(accepted, timeoutMs);
    if (clientAddress) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        std::snprintf(clientAddress, 32, "%s", text);
    }
}

// Erases the entry and closes the descriptor under one lock. Once closed, the number can be handed
// to a new listener, whose registration has to wait for this lock and so cannot be erased by
// mistake.
void S_ReleaseListener(int socket) {
    ListenRegistry& registry = S_Listeners();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.stopped.erase(socket);
    ::close(socket);
}

}  // namespace

namespace netport {

// Null or an empty string goes back to the environment setting. Only servers started afterwards
// are affected, since the address is read at bind time.
void SetBindAddress(const char* dottedAddress) {
    std::lock_guard<std::mutex> guard(g_bindLock);
    g_bindAddress = dottedAddress ? dottedAddress : "";
}

// Clears the list when switching off as well as on, so the transfers must be read before recording
// is stopped.
void RecordTransfers(bool on) {
    std::lock_guard<std::mutex> guard(g_recordLock);
    g_recording = on;
    g_transfers.clear();
}

std::vector<Transfer> RecordedTransfers() {
    std::lock_guard<std::mutex> guard(g_recordLock);
    return g_transfers;
}

int AcceptPending(ListenRec* rec, char* clientAddress, int* error) {
    int ignored = 0;
    // Binds to a local when the caller passes no error pointer, so the paths below can store a
    // code without testing for null.
    int& err = error ? *error : ignored;
    if (!rec) {
        err = EINVAL;
        return -1;
    }
    int listener = rec->socket;
    // A listening socket served by an event loop never blocks its accept.
    int flags = ::fcntl(listener, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(listener, F_SETFL, flags | O_NONBLOCK);
    for (;;) {
        // Catches a stop requested before this call, when no thread was waiting in an accept to
        // notice it.
        if (S_TakeStopped(listener)) break;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // The accepted socket is non-blocking: the receive and send helpers wait with poll anyway.
        int accepted = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted < 0) {
            // A signal or a client that gave up while queued says nothing about the listener, so
            // the next connection is tried.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EMFILE || errno == ENFILE || errno == ENOBUFS ||
                errno == ENOMEM) {
                // Both names for "nothing waiting" are reported as EAGAIN, so an event loop has
                // one value to test. The listener stays open on this path.
                err = errno == EWOULDBLOCK ? EAGAIN : errno;
                return -1;
            }
            S_SetError(errno);
            break;
        }
        // The stop may have arrived while the accept was taking a connection; that connection is
        // dropped rather than handed to a server that is closing.
        if (S_TakeStopped(listener)) {
            ::close(accepted);
            break;
        }
        S_SetUpAccepted(accepted, peer, rec->timeoutMs, clientAddress);
        return accepted;
    }
    // Reached after a stop or a lasting accept failure. rec->socket keeps the old number, so rec
    // must be started again before it is used for another accept.
    S_ReleaseListener(listener);
    err = ECANCELED;
    return -1;
}

// The caller keeps buffer, length and *received between calls. With length 10, a call that finds 4
// bytes sets *received to 4 and returns 0; a later one that finds the other 6 stores them from
// offset 4 and returns 1. A count already equal to length returns 1 without touching the socket.
int ReceivePart(int socket, void* buffer, int length, int* received) {
    if (!buffer || !received || length < 0 || *received < 0 || *received > length) return -1;
    auto* bytes = static_cast<char*>(buffer);
    while (*received < length) {
        ssize_t n = ::recv(socket, bytes + *received, static_cast<size_t>(length - *received), MSG_DONTWAIT);
        if (n > 0) {
            *received += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        // A return of 0 from recv is an orderly end of stream and sets no errno, so a code is
        // chosen for it here.
        S_SetError(n == 0 ? ECONNRESET : errno);
        return -1;
    }
    S_Record('R', length);
    return 1;
}

int SendWithoutWaiting(int socket, const void* buffer, int length) {
    if (!buffer || length < 0) return -1;
    S_Record('S', length);
    ssize_t n;
    do {
        n = ::send(socket, buffer, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // A partial send also counts as failure: the part taken is already on its way, so the caller
    // cannot simply repeat the whole buffer on this connection. EAGAIN is stored because send set
    // no errno for it.
    if (n == length) return length;
    S_SetError(n < 0 ? errno : EAGAIN);
    return -1;
}

long RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    // An unlimited value is mapped to LONG_MAX, since a plain cast could turn it into -1, the
    // failure result. When raising fails, the unchanged soft limit is returned.
    return limit.rlim_cur == RLIM_INFINITY ? LONG_MAX : static_cast<long>(limit.rlim_cur);
}

}  // namespace netport

extern "C" {

int NETPORT_WSAStartup(int major, int minor) {
    (void)minor;
    if (major < 1 || major > 2) {
        S_SetError(EPROTONOSUPPORT);
        return EPROTONOSUPPORT;
    }
    return 0;
}

void NETPORT_WSACleanup(void) {}

// Successful calls do not reset the stored number, so the result means something only right after
// a failure on the same thread.
void WSERR_GetWSAError(char* text, int* code) {
    if (code) *code = t_lastError;
    if (!text) return;
    const char* message = t_lastError ? std::strerror(t_lastError) : "No error";
    std::snprintf(text, 256, "%s", message);
}

void NETPORT_GetLocalIP(char* buffer) {
    if (!buffer) return;
    const char* setting = std::getenv("HL_NETPORT_LOCAL_IP");
    // A configured address is taken as it stands and skips the interface search.
    std::string address = setting && *setting ? setting : "";
    ifaddrs* list = nullptr;
    if (address.empty() && getifaddrs(&list) == 0) {
        for (ifaddrs* it = list; it; it = it->ifa_next) {
            // An interface may have no address at all, so the pointer is tested before its family
            // is read.
            if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr, text, sizeof text);
            if (std::strcmp(text, "127.0.0.1") == 0) continue;
            address = text;
            break;
        }
        freeifaddrs(list);
    }
    if (address.empty()) address = "127.0.0.1";
    std::snprintf(buffer, 16, "%s", address.c_str());
}

int NETPORT_StartServer(ListenRec* rec) {
    if (!rec) return EINVAL;
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        S_SetError(errno);
        return errno;
    }
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(rec->port);
    if (inet_pton(AF_INET, S_BindAddress().c_str(), &address.sin_addr) != 1) {
        ::close(listener);
        S_SetError(EINVAL);
        return EINVAL;
    }
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, SOMAXCONN) != 0) {
        // Saved before the close, which may overwrite errno.
        int error = errno;
        ::close(listener);
        S_SetError(error);
        return error;
    }
    // With port 0 the kernel picks a free port at bind time, and only the socket itself can tell
    // which.
    if (rec->port == 0) {
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        rec->port = ntohs(address.sin_port);
    }
    {
        // Registered before rec->socket is set, so a close through rec finds the entry and takes
        // the listener path.
        ListenRegistry& registry = S_Listeners();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.stopped[listener] = false;
    }
    rec->socket = listener;
    return 0;
}

int NETPORT_WaitForConnection(ListenRec* rec, char* clientAddress) {
    if (!rec) return -1;
    int listener = rec->socket;
    for (;;) {
        if (S_TakeStopped(listener)) break;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int accepted = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (accepted < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors or memory for a moment: the server stays up and tries again.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            // EAGAIN ends up here too, so a listener that AcceptPending has made non-blocking must
            // not be waited on with this call while it is still open.
            S_SetError(errno);
            break;
        }
        if (S_TakeStopped(listener)) {
            ::close(accepted);
            break;
        }
        S_SetUpAccepted(accepted, peer, rec->timeoutMs, clientAddress);
        return accepted;
    }
    S_ReleaseListener(listener);
    return -1;
}

int NETPORT_ReceiveBuffer(int socket, void* buffer, int length) {
    if (!buffer || length < 0) return -1;
    S_Record('R', length);
    auto* bytes = static_cast<char*>(buffer);
    // Taken once before the loop, so bytes that arrive do not extend the limit. With a 200 ms
    // time-out, a peer sending one byte every 150 ms is cut off after about 200 ms.
    const Deadline deadline(socket);
    int received = 0;
    while (received < length) {
        ssize_t n = ::recv(socket, bytes + received, static_cast<size_t>(length - received), MSG_DONTWAIT);
        if (n > 0) {
            received += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (deadline.Wait(socket, POLLIN)) continue;
            S_SetError(ETIMEDOUT);
            return -1;
        }
        S_SetError(n == 0 ? ECONNRESET : errno);
        return -1;
    }
    return received;
}

int NETPORT_SendBuffer(int socket, const void* buffer, int length) {
    if (!buffer || length < 0) return -1;
    S_Record('S', length);
    const auto* bytes = static_cast<const char*>(buffer);
    const Deadline deadline(socket);
    int sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE result instead of a signal that would
        // end the process by default.
        ssize_t n = ::send(socket, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (deadline.Wait(socket, POLLOUT)) continue;
            S_SetError(ETIMEDOUT);
            return -1;
        }
        S_SetError(n == 0 ? EPIPE : errno);
        return -1;
    }
    return sent;
}

void NETPORT_CloseSocket(int socket) {
    if (socket < 0) return;
    {
        // The lock is held through the shutdown, so the waiter cannot release the descriptor
        // between the lookup and the call and let its number pass to another socket.
        ListenRegistry& registry = S_Listeners();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.stopped.find(socket);
        if (it != registry.stopped.end()) {
            // The waiter owns the descriptor: wake its accept and let it release the socket.
            it->second = true;
            ::shutdown(socket, SHUT_RDWR);
            return;
        }
    }
    ::close(socket);
}

void NETPORT_ShutdownSocket(int socket) {
    if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
}

}  // extern "C"
