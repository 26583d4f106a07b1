// Messages per second and bytes per second of a session over loopback, beside a plain socket
// pair moving the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <string>
#include <thread>

#include "comm/ducts/tests/commtest.h"
#include "comm/parley/zmxsession.h"

namespace {

// A server session that echoes every message back, and a client session that drives it.
void BM_Session(benchmark::State& state) {
    uint32_t size = static_cast<uint32_t>(state.range(0));
    int port = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("BENCH", port, "SESS_HANDSHAKE=YES"));
    std::thread server([] {
        ZMXErrorStruct error{};
        ZMXSingleSession session(&error);
        if (session.openWithName("BENCH", SESS_BLOCKING_MODE, 0, 1)) return;
        ZMXMessage message(&error);
        while (session.receive(&message) == 0)
            if (session.send(&message)) break;
    });
    ZMXErrorStruct error{};
    ZMXSingleSession client(&error);
    while (client.openWithName("BENCH", SESS_BLOCKING_MODE, 0, 0) != 0) client.close();
    std::string data(size, 'b');
    ZMXMessage out(&error), back(&error);
    out.setMsgData(data.data(), size, 0);
    for (auto _ : state) {
        client.send(&out);
        client.receive(&back);
    }
    client.close();
    server.join();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t{size} * 2);
}

// The same bytes over a plain loopback TCP socket pair: send, echo, receive.
void BM_PlainSockets(benchmark::State& state) {
    size_t size = static_cast<size_t>(state.range(0)) + kZMXMsgHeaderSize;
    // A TCP connection over loopback, as the session uses.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    int fds[2];
    fds[0] = commtest::ConnectRaw(ntohs(address.sin_port));
    fds[1] = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    // The socket settings the session's sockets have: the buffers its section asks for
    // (IN_BUFFER_SIZE and OUT_BUFFER_SIZE) and no delay, so both sides move their bytes alike.
    for (int fd : fds) {
        int bytes = 262144, one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    std::thread echo([&] {
        std::string buffer;
        for (;;) {
            buffer = commtest::RecvExactly(fds[1], size);
            if (buffer.size() != size) break;
            commtest::SendAll(fds[1], buffer);
        }
    });
    std::string data(size, 'b');
    for (auto _ : state) {
        commtest::SendAll(fds[0], data);
        commtest::RecvExactly(fds[0], size);
    }
    ::shutdown(fds[0], SHUT_RDWR);
    echo.join();
    ::close(fds[0]);
    ::close(fds[1]);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size) * 2);
}

}  // namespace

BENCHMARK(BM_Session)->Arg(16)->Arg(100)->Arg(1 << 20)->UseRealTime();
BENCHMARK(BM_PlainSockets)->Arg(16)->Arg(100)->Arg(1 << 20)->UseRealTime();
BENCHMARK_MAIN();
