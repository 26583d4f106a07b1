// Throughput of Insert and Retrieve of 64 MB files through the request service, side by side with
// a plain loopback socket copy of the same bytes into a file (16384-byte chunks), in one run.
// Not a test: prints MB/s and the service's ratio to the plain copy.
//   annex_bench [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "annex/annexd/tests/service_fixture.h"

namespace {

constexpr size_t kSize = 64 << 20;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One plain copy: a listener thread receives the bytes and writes them to a file.
double PlainCopy(const std::string& bytes, const std::string& path) {
    ListenRec rec{};
    if (NETPORT_StartServer(&rec) != 0) return -1;
    auto start = std::chrono::steady_clock::now();
    std::thread receiver([&] {
        char address[32];
        int socket = NETPORT_WaitForConnection(&rec, address);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string chunk(16384, '\0');
        for (size_t got = 0; got < bytes.size();) {
            int n = static_cast<int>(std::min<size_t>(chunk.size(), bytes.size() - got));
            if (NETPORT_ReceiveBuffer(socket, chunk.data(), n) != n) break;
            if (::write(fd, chunk.data(), static_cast<size_t>(n)) != n) break;
            got += static_cast<size_t>(n);
        }
        ::close(fd);
        NETPORT_CloseSocket(socket);
    });
    {
        wire::Client client(rec.port);
        client.Send(bytes);
    }
    receiver.join();
    double seconds = Seconds(start);
    NETPORT_CloseSocket(rec.socket);
    char address[32];
    NETPORT_WaitForConnection(&rec, address);
    ::unlink(path.c_str());
    return seconds;
}

struct Bench : annextest::Service {
    void TestBody() override {}
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    Bench bench;
    bench.SetUp();
    bench.Start();
    std::string bytes(kSize, '\0');
    for (size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 11);

    double insert = 0, retrieve = 0, plain = 0;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        wire::Exchange in = wire::Insert(bench.port, annextest::kApp, "bench.bin", bytes);
        insert += Seconds(start);
        start = std::chrono::steady_clock::now();
        wire::Exchange out = wire::Retrieve(bench.port, annextest::kApp, in.final.Get(wire::kDbId),
                                            in.final.Get(wire::kNoteId));
        retrieve += Seconds(start);
        if (out.data != bytes) {
            std::fprintf(stderr, "round %d: the retrieved file differs\n", r);
            return 1;
        }
        wire::Delete(bench.port, annextest::kApp, in.final.Get(wire::kDbId), in.final.Get(wire::kNoteId));
        plain += PlainCopy(bytes, os::JoinPath(bench.tempDir, "plain.bin"));
    }
    double mb = static_cast<double>(kSize) * rounds / (1 << 20);
    std::printf("64 MB files, %d rounds\n", rounds);
    std::printf("  plain loopback copy to a file: %8.1f MB/s\n", mb / plain);
    std::printf("  Insert:                        %8.1f MB/s  (%.2f of the plain copy)\n", mb / insert, plain / insert);
    std::printf("  Retrieve:                      %8.1f MB/s  (%.2f of the plain copy)\n", mb / retrieve, plain / retrieve);
    bench.TearDown();
    return 0;
}
