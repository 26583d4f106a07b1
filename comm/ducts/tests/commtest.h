// Helpers of the communication libraries' tests: a temporary pipes INI file, free loopback ports
// and a raw loopback client.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/os.h"

namespace commtest {

// A port that was free a moment ago on 127.0.0.1.
inline int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A TCP/IP section of the pipes INI file (its socket buffers of `bufferSize` bytes each way).
inline std::string TcpSection(const std::string& name, int port, const std::string& extra = "",
                              int bufferSize = 262144) {
    const std::string buffer = std::to_string(bufferSize);
    return "[" + name + "]\nPIPE_PROTOCOL=PIPE_WIN31_WINSOCK_PROTOCOL\nSERVER_PORT=" + std::to_string(port) +
           "\nHOST_ADDRESS=127.0.0.1\nIN_BUFFER_SIZE=" + buffer + "\nOUT_BUFFER_SIZE=" + buffer + "\n" + extra + "\n";
}

// Writes the pipes INI file into a fresh temporary directory and points ZMXPIPESINI at it.
inline std::string WritePipesIni(const std::string& text) {
    std::string dir = os::MakeTempDirectory("comm");
    std::string path = os::JoinPath(dir, "pipes.ini");
    os::WriteWholeFile(path, text);
    ::setenv("ZMXPIPESINI", path.c_str(), 1);
    return path;
}

// A plain socket connected to 127.0.0.1:port, retrying while the server is not listening yet.
inline int ConnectRaw(int port) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        ::close(fd);
        ::usleep(10000);
    }
    return -1;
}

inline void SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

inline std::string RecvExactly(int fd, size_t count) {
    std::string out(count, '\0');
    size_t got = 0;
    while (got < count) {
        ssize_t n = ::recv(fd, out.data() + got, count - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return out;
}

}  // namespace commtest

namespace commtest {

// A section that every transport can read, so that only PIPE_PROTOCOL chooses among them: the
// TCP/IP keys, the CPI-C names (mapped to the port by the WinCPIC side information, written
// here too) and the host-exchange keys.
inline std::string AnySection(const std::string& name, const std::string& protocol, int port,
                              const std::string& extra = "") {
    return "[" + name + "]\nPIPE_PROTOCOL=" + protocol + "\nSERVER_PORT=" + std::to_string(port) +
           "\nHOST_ADDRESS=127.0.0.1\nIN_BUFFER_SIZE=262144\nOUT_BUFFER_SIZE=262144\nSYSTEM_NAME=D" +
           std::to_string(port) + "\nLOCAL_TP_NAME=T" + std::to_string(port) + "\nTranCode=T" + std::to_string(port) +
           "\nDeviceNumber=1\n" + extra + "\n";
}

// The WinCPIC side information for the ports of AnySection sections (plus any extra lines).
inline void WriteSideInfo(const std::vector<int>& ports, const std::string& extra = "") {
    std::string text = extra;
    for (int port : ports) text += "D" + std::to_string(port) + "=" + std::to_string(port) + "\nT" + std::to_string(port) + "=" + std::to_string(port) + "\n";
    std::string path = os::JoinPath(os::MakeTempDirectory("cpic"), "side.info");
    os::WriteWholeFile(path, text);
    ::setenv("HL_WINCPIC_SIDEINFO", path.c_str(), 1);
}

// The simulated host's transactions for AnySection sections: each relays to its port.
inline void WriteHostTransactions(const std::vector<int>& ports) {
    std::string text;
    for (int port : ports) text += "T" + std::to_string(port) + "=" + std::to_string(port) + "\n";
    std::string path = os::JoinPath(os::MakeTempDirectory("hostx"), "hosts");
    os::WriteWholeFile(path, text);
    ::setenv("HL_HOSTX_HOSTS", path.c_str(), 1);
}

}  // namespace commtest

#include <signal.h>
#include <sys/wait.h>

#include <functional>

namespace commtest {

// Starts body in a child process that is killed after `seconds`; the child's pid, or -1. Fork
// only while the test runs no other thread: a child forked beside a running thread can inherit a
// lock that thread held (in the allocator or the sanitizer's runtime) and hang on it. A test
// that talks to the child does so from its own thread after the fork, then reaps the child.
inline pid_t SpawnBounded(unsigned seconds, const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(body() & 0xFF);
    }
    return pid;
}

// Waits for a child of SpawnBounded: its result (0 to 255), or -1 when it crashed or did not
// finish in time.
inline int Reap(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs body in a child process that is killed after `seconds`; its exit status (the body's
// result, 0 to 255), or -1 when it crashed or did not finish in time. Tests of calls that must
// not hang use it, so a hang fails the test instead of stopping the run.
inline int RunBounded(unsigned seconds, const std::function<int()>& body) {
    return Reap(SpawnBounded(seconds, body));
}

// A plain listener on 127.0.0.1:port (backlog 8); -1 when the port cannot be had.
inline int ListenRaw(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace commtest
