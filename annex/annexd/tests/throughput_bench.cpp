// Throughput of Insert and Retrieve of 64 MB files through the request service, side by side in
// one run with two baselines: a plain loopback socket copy of the same bytes into a file (read in
// 1 MB blocks), and a durable write of the same bytes in the store's folder (write, fdatasync).
// A Retrieve, whose client reads and writes the bytes to a file as the plain copy's receiver does
// (one receive of at most 1 MB into one block, then its write; the file checked and removed after
// the clock, as the plain copy's is removed), is measured against the plain copy; an Insert, which
// must survive a crash once answered, against the plain copy plus the durable write. Every client
// works from memory it touched before the clock starts (the senders' bytes, the receivers' block),
// so each figure is the server's work and the copy on the wire.
// Not a test: prints each baseline's speed and each ratio (medians of the rounds, after one round
// that warms up sockets, caches and the database and is not counted), with the machine's load.
// Then the service's availability: how long a fresh client's Get Next Server, Insert and Retrieve
// take behind 200 clients that sent a Retrieve of an 8 MB file and never read it.
//   annex_bench [rounds]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "annex/annexd/tests/service_fixture.h"

namespace {

constexpr size_t kSize = 64 << 20;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The machine's load averages (1, 5, 15 minutes) as /proc/loadavg has them.
std::string Load() {
    std::string text;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, f)) text = line;
        std::fclose(f);
    }
    size_t end = 0;
    for (int fields = 0; fields < 3 && end != std::string::npos; ++fields) end = text.find(' ', end + 1);
    return end == std::string::npos ? text : text.substr(0, end);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One plain copy: a listener thread receives the bytes in 1 MB blocks and writes them to a file.
double PlainCopy(const std::string& bytes, const std::string& path, std::string& block) {
    ListenRec rec{};
    if (NETPORT_StartServer(&rec) != 0) return -1;
    auto start = std::chrono::steady_clock::now();
    std::thread receiver([&] {
        char address[32];
        int socket = NETPORT_WaitForConnection(&rec, address);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (size_t got = 0; got < bytes.size();) {
            ssize_t n = ::recv(socket, block.data(), std::min(block.size(), bytes.size() - got), 0);
            if (n <= 0) break;
            if (::write(fd, block.data(), static_cast<size_t>(n)) != n) break;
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

// The least an Insert that survives a crash must do besides the copy: the bytes written to a file
// in the store's folder and made durable there.
double DurableWrite(const std::string& bytes, const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    for (size_t at = 0; at < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + at, std::min<size_t>(1 << 20, bytes.size() - at));
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    ::fdatasync(fd);
    ::close(fd);
    double seconds = Seconds(start);
    ::unlink(path.c_str());
    return seconds;
}

// A Retrieve whose client reads as the plain copy's receiver does: one receive of at most 1 MB
// into one block, written to a file at path, until the announced size is in; false when the
// exchange did not complete.
bool RetrieveInto(uint16_t port, const std::string& dbId, const std::string& noteId, size_t size,
                  const std::string& path, std::string& block) {
    wire::Buffer request = wire::Request(" 2", annextest::kApp);
    request.Set(wire::kDbId, dbId).Set(wire::kNoteId, noteId).Set(wire::kName, "bench.bin");
    wire::Client c(port);
    wire::Buffer echo, header, final;
    if (!c.Send(request) || !c.Receive(echo) || !c.Receive(header)) return false;
    if (std::stoul(header.Get(wire::kSize)) != size) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    size_t got = 0;
    while (fd >= 0 && got < size) {
        size_t n = c.ReceiveSome(block.data(), std::min(block.size(), size - got));
        if (n == 0 || ::write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
        got += n;
    }
    if (fd >= 0) ::close(fd);
    return got == size && c.Receive(final);
}

// The file's bytes, to check what a Retrieve wrote (after its clock stopped).
std::string ReadBack(const std::string& path) {
    std::string bytes;
    if (!os::ReadWholeFile(path, bytes)) bytes.clear();
    return bytes;
}

// Seconds an exchange takes.
template <typename F>
double Timed(F exchange) {
    auto start = std::chrono::steady_clock::now();
    exchange();
    return Seconds(start);
}

// A fresh client behind 200 that never read their Retrieve: seconds of each of its exchanges.
void Availability(uint16_t port) {
    std::string file(8 << 20, 'a');
    wire::Exchange big = wire::Insert(port, annextest::kApp, "big.bin", file);
    wire::Exchange small = wire::Insert(port, annextest::kApp, "small.txt", "small");
    std::vector<std::unique_ptr<wire::Client>> stalled;
    for (int i = 0; i < 200; ++i) {
        stalled.push_back(std::make_unique<wire::Client>(port, 10000, 4096));
        stalled.back()->Send(wire::Request(" 2", annextest::kApp).Set(wire::kDbId, big.final.Get(wire::kDbId))
                                 .Set(wire::kNoteId, big.final.Get(wire::kNoteId)));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double next = Timed([&] { wire::GetNextServer(port, annextest::kApp); });
    double insert = Timed([&] { wire::Insert(port, annextest::kApp, "fresh.txt", "fresh"); });
    double retrieve = Timed([&] { wire::Retrieve(port, annextest::kApp, "DB01", small.final.Get(wire::kNoteId)); });
    std::printf("  behind 200 clients that never read their 8 MB Retrieve: Get Next Server %.3f s, Insert %.3f s, "
                "Retrieve %.3f s\n", next, insert, retrieve);
}

struct Bench : annextest::Service {
    void TestBody() override {}
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = std::max(argc > 1 ? std::atoi(argv[1]) : 5, 1);
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {   // the availability run holds 200 clients
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    Bench bench;
    bench.SetUp();
    bench.Start();
    std::string bytes(kSize, '\0');
    for (size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 11);

    std::string block(1 << 20, '\0');   // the receivers' 1 MB block, touched before any clock starts
    std::vector<double> insert, retrieve, plain, durable;
    const std::string storeFolder = os::JoinPath(bench.dir, "notes");
    const std::string loadBefore = Load();
    for (int r = -1; r < rounds; ++r) {   // round -1 warms up
        if (r == 0) insert.clear(), retrieve.clear(), plain.clear(), durable.clear();
        plain.push_back(PlainCopy(bytes, os::JoinPath(bench.tempDir, "plain.bin"), block));
        durable.push_back(DurableWrite(bytes, os::JoinPath(storeFolder, "durable.bin")));
        auto start = std::chrono::steady_clock::now();
        wire::Exchange in = wire::Insert(bench.port, annextest::kApp, "bench.bin", bytes);
        insert.push_back(Seconds(start));
        const std::string retrieved = os::JoinPath(bench.tempDir, "retrieved.bin");
        start = std::chrono::steady_clock::now();
        bool whole =
            RetrieveInto(bench.port, in.final.Get(wire::kDbId), in.final.Get(wire::kNoteId), kSize, retrieved, block);
        retrieve.push_back(Seconds(start));
        whole = whole && ReadBack(retrieved) == bytes;
        ::unlink(retrieved.c_str());   // as the plain copy's file, after the clock
        if (!whole) {
            std::fprintf(stderr, "round %d: the retrieved file differs\n", r);
            return 1;
        }
        wire::Delete(bench.port, annextest::kApp, in.final.Get(wire::kDbId), in.final.Get(wire::kNoteId));
    }
    double mb = static_cast<double>(kSize) / (1 << 20);
    double p = Median(plain), d = Median(durable), i = Median(insert), t = Median(retrieve);
    std::printf("64 MB files, %d rounds (medians), load %s before, %s after\n", rounds, loadBefore.c_str(),
                Load().c_str());
    std::printf("  plain loopback copy to a file (1 MB reads): %8.1f MB/s  %.3f s\n", mb / p, p);
    std::printf("  durable write in the store's folder:        %8.1f MB/s  %.3f s\n", mb / d, d);
    std::printf("  Insert:   %8.1f MB/s  %.3f s  (%.2f times the plain copy plus the durable write)\n", mb / i, i,
                i / (p + d));
    std::printf("  Retrieve: %8.1f MB/s  %.3f s  (%.2f times the plain copy)\n", mb / t, t, t / p);
    Availability(bench.port);
    bench.TearDown();
    return 0;
}
