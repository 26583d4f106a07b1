// POSIX sockets behind the WinSock entries. Calls whose libc names the stand-in also exports
// (socket, bind, listen, connect, setsockopt) go straight to the kernel, so they can never reach
// the stand-in's own entries of the same name.
#include "platform/comm/wsock32/sockets.h"

#include "platform/comm/rovuver/rovuver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace wsock {

using namespace winsock;

// Runs stream sockets on kernel descriptors while speaking WinSock's constants and error codes. A
// SOCKET is the descriptor number itself, with no table behind it, so the kernel holds the
// socket's state. A typical call checks the number, translates its arguments, makes the system
// call and turns a failing errno into a code stored here for the calling thread. Success generally
// leaves the old code in place, so it means something only after a failed answer.
static thread_local int t_lastError = 0;
// Counts Startup calls not yet matched by Cleanup, for the whole process. Only those two use it;
// the socket calls work whatever its value.
static std::atomic<int> s_startups{0};

// The mapping loses detail: several errno values share one WinSock code, so a caller cannot
// recover the original from LastError.
static int S_FromErrno(int error) {
    switch (error) {
    case 0: return 0;
    case EAGAIN: return WSAEWOULDBLOCK;
    // A non-blocking connect under way: answered as "in progress", so the pipe completes the open
    // by testing the socket for writing.
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case EISCONN: return WSAEISCONN;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EINVAL: return WSAEINVAL;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    // Send suppresses SIGPIPE, so writing to a connection the peer has closed arrives here as
    // EPIPE and is reported like a reset.
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ENOTCONN: return WSAENOTCONN;
    case ENETUNREACH: return WSAENETUNREACH;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EINTR: return WSAEINTR;
    case EFAULT: return WSAEFAULT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    // An errno not listed above, such as EACCES, also ends up here, so WSAEINVAL does not prove
    // that the kernel answered EINVAL.
    default: return WSAEINVAL;
    }
}

// Returns SOCKET_ERROR so that callers can record and return in one statement. Functions that
// return a SOCKET or a pointer drop that value with the comma operator and give their own failure
// value.
static int S_Fail(int wsaError) {
    t_lastError = wsaError;
    return SOCKET_ERROR;
}

// Call it directly after the failing system call, before anything else can change errno.
static int S_FailErrno() { return S_Fail(S_FromErrno(errno)); }

// A descriptor the stand-in hands out: never 0 (0 means "no socket" to the pipes), close-on-exec.
static int S_Valid(SOCKET s) {
    // The upper bound keeps the cast to int from turning negative. Whether the descriptor is
    // really open is left to the kernel, which answers EBADF if not.
    if (s == INVALID_SOCKET || s == 0 || s > 0x7FFFFFFF) return -1;
    return static_cast<int>(s);
}

// The kernel hands out the lowest free number, so 0 can turn up once standard input is closed. The
// duplicate takes the lowest free number from 3 up and shares the non-blocking mode, but
// close-on-exec belongs to each descriptor and must be asked for again. If duplication fails, the
// original is closed too and -1 is returned.
static int S_KeepAwayFromZero(int fd) {
    if (fd != 0) return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

// Accepts any version and echoes it back, while 0x0101 reports 1.1 as the highest. The record may
// be null, and iMaxSockets is only reported, not enforced here.
int Startup(uint16_t version, WSADATA* data) {
    if (data) {
        std::memset(data, 0, sizeof *data);
        data->wVersion = version;
        data->wHighVersion = 0x0101;
        std::snprintf(data->szDescription, sizeof data->szDescription, "%s", "POSIX sockets");
        std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "%s", "Running");
        data->iMaxSockets = 1024;
    }
    ++s_startups;
    return 0;
}

// A call without a matching Startup fails and leaves the count alone. Sockets still open stay
// open; CloseSocket must release them.
int Cleanup() {
    if (s_startups.load() <= 0) return S_Fail(WSANOTINITIALISED);
    --s_startups;
    return 0;
}

int LastError() { return t_lastError; }

SOCKET Socket(int family, int type, int protocol) {
    if (family != AF_INET_WS) return (S_Fail(WSAEAFNOSUPPORT), INVALID_SOCKET);
    if (type != SOCK_STREAM_WS) return (S_Fail(WSAEINVAL), INVALID_SOCKET);
    if (protocol != 0 && protocol != IPPROTO_TCP) return (S_Fail(WSAEINVAL), INVALID_SOCKET);
    long fd = ::syscall(SYS_socket, AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return (S_FailErrno(), INVALID_SOCKET);
    int kept = S_KeepAwayFromZero(static_cast<int>(fd));
    if (kept < 0) return (S_FailErrno(), INVALID_SOCKET);
    // Turns off Nagle's delay so that small writes leave at once. The result is ignored because
    // the socket works without the option.
    int one = 1;
    ::syscall(SYS_setsockopt, kept, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return static_cast<SOCKET>(kept);
}

// Port and address are copied without swapping because both sides hold them in network order. A
// null pointer, a short length or another family gives false, which Bind and Connect report as
// WSAEFAULT.
static bool S_ToPosix(const sockaddr_ws* address, int length, sockaddr_in& out) {
    if (!address || length < static_cast<int>(sizeof(sockaddr_ws))) return false;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    if (address->sin_family != AF_INET_WS) return false;
    out.sin_port = address->sin_port;
    out.sin_addr.s_addr = address->sin_addr;
    return true;
}

int Bind(SOCKET s, const sockaddr_ws* address, int length) {
    int fd = S_Valid(s);
    sockaddr_in in{};
    if (fd < 0) return S_Fail(WSAENOTSOCK);
    if (!S_ToPosix(address, length, in)) return S_Fail(WSAEFAULT);
    if (::syscall(SYS_bind, fd, &in, sizeof in) != 0) return S_FailErrno();
    return 0;
}

int Listen(SOCKET s, int backlog) {
    int fd = S_Valid(s);
    if (fd < 0) return S_Fail(WSAENOTSOCK);
    if (::syscall(SYS_listen, fd, backlog) != 0) return S_FailErrno();
    return 0;
}

SOCKET Accept(SOCKET s, sockaddr_ws* address, int* length) {
    int fd = S_Valid(s);
    if (fd < 0) return (S_Fail(WSAENOTSOCK), INVALID_SOCKET);
    sockaddr_in in{};
    socklen_t inLength = sizeof in;
    // As in WinSock, an accepted socket inherits the listening socket's non-blocking mode.
    int listenFlags = ::fcntl(fd, F_GETFL);
    // The test for a positive value matters: a failed fcntl gives -1, whose bits are all set and
    // would read as non-blocking. On Linux accept4 does not take the mode from the listener, so it
    // is requested here.
    int acceptFlags = SOCK_CLOEXEC | ((listenFlags > 0 && (listenFlags & O_NONBLOCK)) ? SOCK_NONBLOCK : 0);
    int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&in), &inLength, acceptFlags);
    if (accepted < 0) return (S_FailErrno(), INVALID_SOCKET);
    accepted = S_KeepAwayFromZero(accepted);
    if (accepted < 0) return (S_FailErrno(), INVALID_SOCKET);
    // The peer's address is optional. If the record is missing or too short, it and the length
    // stay untouched and the connection is still returned.
    if (address && length && *length >= static_cast<int>(sizeof(sockaddr_ws))) {
        std::memset(address, 0, sizeof *address);
        address->sin_family = AF_INET_WS;
        address->sin_port = in.sin_port;
        address->sin_addr = in.sin_addr.s_addr;
        *length = sizeof(sockaddr_ws);
    }
    return static_cast<SOCKET>(accepted);
}

int Connect(SOCKET s, const sockaddr_ws* address, int length) {
    int fd = S_Valid(s);
    sockaddr_in in{};
    if (fd < 0) return S_Fail(WSAENOTSOCK);
    if (!S_ToPosix(address, length, in)) return S_Fail(WSAEFAULT);
    if (::syscall(SYS_connect, fd, &in, sizeof in) != 0) return S_FailErrno();
    return 0;
}

int SetSockOpt(SOCKET s, int level, int option, const char* value, int length) {
    int fd = S_Valid(s);
    if (fd < 0) return S_Fail(WSAENOTSOCK);
    if (level != SOL_SOCKET_WS) return S_Fail(WSAEINVAL);
    int posixOption = 0;
    switch (option) {
    case SO_REUSEADDR_WS: posixOption = SO_REUSEADDR; break;
    case SO_KEEPALIVE_WS: posixOption = SO_KEEPALIVE; break;
    case SO_SNDBUF_WS: posixOption = SO_SNDBUF; break;
    case SO_RCVBUF_WS: posixOption = SO_RCVBUF; break;
    default: return S_Fail(WSAENOPROTOOPT);
    }
    if (!value || length < static_cast<int>(sizeof(int))) return S_Fail(WSAEFAULT);
    int number = 0;
    // The value comes as a char pointer that may not be aligned for an int, so it is copied. Bytes
    // beyond the first int are ignored.
    std::memcpy(&number, value, sizeof number);
    if (::syscall(SYS_setsockopt, fd, SOL_SOCKET, posixOption, &number, sizeof number) != 0) return S_FailErrno();
    return 0;
}

int IoctlSocket(SOCKET s, long command, uint32_t* argument) {
    int fd = S_Valid(s);
    if (fd < 0) return S_Fail(WSAENOTSOCK);
    // Comparing 32 bits accepts the command whether the caller's long held 0x8004667E or its
    // sign-extended form.
    if (static_cast<uint32_t>(command) != static_cast<uint32_t>(FIONBIO_WS) || !argument) return S_Fail(WSAEINVAL);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return S_FailErrno();
    // Starts from the current flags so that only the blocking mode changes.
    flags = *argument ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(fd, F_SETFL, flags) != 0) return S_FailErrno();
    return 0;
}

int Recv(SOCKET s, char* buffer, int length, int flags) {
    int fd = S_Valid(s);
    if (fd < 0) return S_Fail(WSAENOTSOCK);
    if (length < 0 || (!buffer && length > 0)) return S_Fail(WSAEFAULT);
    if (flags & ~MSG_PEEK_WS) return S_Fail(WSAEOPNOTSUPP);
    ssize_t got;
    do {
        // With null address arguments recvfrom acts as recv, a name the exports also define. A
        // peek leaves the bytes queued, so the next call returns them again.
        got = ::recvfrom(fd, buffer, static_cast<size_t>(length), (flags & MSG_PEEK_WS) ? MSG_PEEK : 0, nullptr, nullptr);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return S_FailErrno();
    // Zero bytes for a nonzero length means that the peer closed in order. Clearing the code keeps
    // an earlier failure from being taken for the cause.
    if (got == 0) t_lastError = 0;
    return static_cast<int>(got);
}

// May accept fewer bytes than asked, notably on a non-blocking socket; the caller must send the
// rest from buffer plus the returned count.
int Send(SOCKET s, const char* buffer, int length, int flags) {
    int fd = S_Valid(s);
    if (fd < 0) return S_Fail(WSAENOTSOCK);
    if (length < 0 || (!buffer && length > 0)) return S_Fail(WSAEFAULT);
    if (flags != 0) return S_Fail(WSAEOPNOTSUPP);
    ssize_t sent;
    do {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which ends the
        // process by default.
        sent = ::sendto(fd, buffer, static_cast<size_t>(length), MSG_NOSIGNAL, nullptr, 0);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return S_FailErrno();
    return static_cast<int>(sent);
}

// The kernel may give the number to the next socket at once, so a SOCKET value kept after this
// call can name a different connection.
int CloseSocket(SOCKET s) {
    int fd = S_Valid(s);
    if (fd < 0) return S_Fail(WSAENOTSOCK);
    if (::close(fd) != 0) return S_FailErrno();
    return 0;
}

// Swaps the two bytes: 8080 is 0x1F90, the OR gives 0x1F901F in int arithmetic, and the cast keeps
// 0x901F.
uint16_t Htons(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }

uint32_t InetAddr(const char* text) {
    in_addr address{};
    if (!text || ::inet_pton(AF_INET, text, &address) != 1) return 0xFFFFFFFFu;  // INADDR_NONE
    return address.s_addr;
}

hostent_ws* GetHostByName(const char* name) {
    struct Answer {
        std::string name;
        std::vector<uint32_t> addresses;
        std::vector<char*> addressPointers;
        char* aliases[1] = {nullptr};
        hostent_ws entry{};
    };
    // Each thread reuses one answer, so a returned entry holds only until that thread's next
    // lookup.
    static thread_local Answer t_answer;
    if (!name) return (S_Fail(WSAEFAULT), nullptr);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo would list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(name, nullptr, &hints, &found);
    if (rc != 0) {
        switch (rc) {
        case EAI_AGAIN: return (S_Fail(WSATRY_AGAIN), nullptr);
        case EAI_FAIL: return (S_Fail(WSANO_RECOVERY), nullptr);
#ifdef EAI_NODATA
        case EAI_NODATA: return (S_Fail(WSANO_DATA), nullptr);
#endif
        default: return (S_Fail(WSAHOST_NOT_FOUND), nullptr);
        }
    }
    Answer& a = t_answer;
    a.name = name;
    a.addresses.clear();
    for (addrinfo* p = found; p; p = p->ai_next)
        if (p->ai_family == AF_INET) a.addresses.push_back(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    if (a.addresses.empty()) return (S_Fail(WSANO_DATA), nullptr);
    a.addressPointers.clear();
    // Pointers are taken only after the address list is complete, since a growing vector could
    // move its elements and leave them dangling.
    for (uint32_t& address : a.addresses) a.addressPointers.push_back(reinterpret_cast<char*>(&address));
    a.addressPointers.push_back(nullptr);
    a.entry.h_name = a.name.data();
    a.entry.h_aliases = a.aliases;
    a.entry.h_addrtype = AF_INET_WS;
    a.entry.h_length = 4;
    a.entry.h_addr_list = a.addressPointers.data();
    return &a.entry;
}

// One set's sockets into poll records with the given event.
static void S_AddSet(fd_set_ws* set, short event, std::vector<pollfd>& polls, std::vector<fd_set_ws*>& owners) {
    if (!set) return;
    for (uint32_t i = 0; i < set->fd_count && i < FD_SETSIZE_WS; ++i) {
        // An invalid socket becomes -1, which poll would silently skip; Select looks for it and
        // fails the whole call. Both vectors grow together, so one index finds a record and its
        // set.
        polls.push_back(pollfd{S_Valid(set->fd_array[i]), event, 0});
        owners.push_back(set);
    }
}

int Select(int, fd_set_ws* reads, fd_set_ws* writes, fd_set_ws* errors, const timeval_ws* timeout) {
    std::vector<pollfd> polls;
    std::vector<fd_set_ws*> owners;
    S_AddSet(reads, POLLIN, polls, owners);
    S_AddSet(writes, POLLOUT, polls, owners);
    S_AddSet(errors, POLLPRI, polls, owners);
    for (const pollfd& p : polls)
        if (p.fd < 0) return S_Fail(WSAENOTSOCK);
    // 2 s and 500000 us give 2500 ms. Anything under a millisecond is cut to 0 and does not wait,
    // while a null timeout becomes -1, which waits without limit.
    int waitMs = timeout ? static_cast<int>(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : -1;
    int rc = ::poll(polls.data(), polls.size(), waitMs);
    if (rc < 0) return S_FailErrno();
    // Each set keeps only its ready sockets; the answer is how many there are in all.
    for (fd_set_ws* set : {reads, writes, errors})
        if (set) set->fd_count = 0;
    int ready = 0;
    for (size_t i = 0; i < polls.size(); ++i) {
        short wanted = polls[i].events;
        // Errors and hang-ups count as ready for reading and writing, so a failed connect also
        // shows as writable and the caller learns the cause from its next call. The error set
        // answers to POLLPRI alone.
        bool isReady = (polls[i].revents & (wanted | POLLERR | POLLHUP)) != 0;
        if (wanted == POLLPRI) isReady = (polls[i].revents & POLLPRI) != 0;
        if (!isReady) continue;
        fd_set_ws* set = owners[i];
        // Refills the set from the front in its old order. A socket ready in two sets is counted
        // twice, and a timeout leaves the sets empty with an answer of 0.
        set->fd_array[set->fd_count++] = static_cast<SOCKET>(polls[i].fd);
        ++ready;
    }
    return ready;
}

// A nonzero answer from SelectSocket is stored as the WinSock code as it stands, without passing
// through S_FromErrno.
int AsyncSelect(SOCKET s, void* window, uint32_t message, long events) {
    // The socket monitor watches the socket for the window that owns it.
    if (int error = rovuver::SelectSocket(window, static_cast<int>(s), message, events)) return S_Fail(error);
    return 0;
}

}  // namespace wsock
