// Moves a 64 MB file to the attachments host and back through the data-access library and the
// TCP protocol module, side by side with a plain loopback copy of the same bytes (one socket,
// 16384-byte writes, the receiver writing a file), and reports the ratio of the two rates.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "annex/annexqry/annexqry.h"
#include "annex/annexqry/tests/host_process.h"
#include "platform/os/os.h"
#include "platform/pxl/framing.h"

using namespace annexqry_test;

namespace {

// Measures how fast 64 MiB moves through the data-access library, compared with a bare socket copy
// of the same buffer. Both benchmarks share the globals below, which main fills before any run:
// the installation, the host and the bytes. The reporter picks each benchmark's rate out of the
// finished runs, and main prints the ratio from these once all runs are over.
constexpr size_t kSize = 64u << 20;
Installation g_inst;
HostProcess g_host;
std::string g_bytes;
double g_libraryRate = 0, g_plainRate = 0;

// The calling thread sends while a second thread receives and writes the file. Listening starts
// before that thread exists, so the connect can succeed even when accept has not been reached yet.
void PlainCopyOnce(const std::string& out) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    // The port was left 0 for the system to choose; getsockname writes the chosen one back into
    // the address for Connect.
    socklen_t length = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    std::thread receiver([&] {
        int fd = ::accept(listener, nullptr, nullptr);
        FILE* f = os::OpenFile(out, "wb");
        std::string chunk(16384, '\0');
        // The end is found by counting, not by the sender closing: 67108864 bytes are 4096 chunks
        // of 16384. A failed read ends the loop early.
        for (size_t got = 0; got < kSize;) {
            size_t n = std::min(chunk.size(), kSize - got);
            if (!pxl::ReadAll(fd, chunk.data(), n)) break;
            std::fwrite(chunk.data(), 1, n, f);
            got += n;
        }
        std::fclose(f);
        ::close(fd);
    });
    int fd = pxl::Connect("127.0.0.1", std::to_string(ntohs(a.sin_port)), 60);
    for (size_t sent = 0; sent < kSize; sent += 16384)
        pxl::WriteAll(fd, g_bytes.data() + sent, std::min<size_t>(16384, kSize - sent));
    // Waiting here puts the receiver's last reads and the closing of its file inside the measured
    // time.
    receiver.join();
    ::close(fd);
    ::close(listener);
}

void BM_PlainLoopbackCopy(benchmark::State& state) {
    std::string out = os::JoinPath(g_inst.dir, "plain.bin");
    for (auto _ : state) PlainCopyOnce(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    g_plainRate = static_cast<double>(state.iterations() * kSize);
}

void BM_AnnexQrySendAndReceive(benchmark::State& state) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, __FILE__, "bench", "BENCH", "benchmarking");
    AnnexQryHandle h = AnnexQryInitialize(g_inst.profile, "APP_ATT_CONNECTION", "APP", &rec);
    if (!h) {
        state.SkipWithError("no connection");
        return;
    }
    std::string in = os::JoinPath(g_inst.dir, "big.bin"), out = os::JoinPath(g_inst.dir, "back.bin");
    os::WriteWholeFile(in, g_bytes);
    for (auto _ : state) {
        AnnexQryInitTran(h, nullptr, nullptr, &rec);
        AnnexQrySetFunctionCode(h, 4, &rec);
        AnnexQrySetFieldData(h, 1, "00000000", &rec);
        AnnexQrySetFieldData(h, 4, in.c_str(), &rec);
        if (AnnexQryGetData(h, &rec) != 0) state.SkipWithError("send failed");
        // Field 1 is not set again for the receive, which relies on the handle still holding the
        // identifier that the send left there.
        AnnexQryInitTran(h, nullptr, nullptr, &rec);
        AnnexQrySetFunctionCode(h, 5, &rec);
        AnnexQrySetFieldData(h, 4, out.c_str(), &rec);
        if (AnnexQryGetData(h, &rec) != 0) state.SkipWithError("receive failed");
    }
    AnnexQryTerminate(h, &rec);
    // The comparison runs after the timed loop, so it costs no measured time, and it covers the
    // file of the last iteration.
    std::string back;
    if (!os::ReadWholeFile(out, back) || back != g_bytes) state.SkipWithError("file differs");
    // Each iteration moves the file both ways.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize * 2));
}

}  // namespace

// Wall time is used because much of the work happens in another thread or process, which the CPU
// time of this thread would miss. Three iterations are 192 MiB here and 384 MiB for the library,
// which counts both directions.
BENCHMARK(BM_PlainLoopbackCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_AnnexQrySendAndReceive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);   // answers --help before anything is made
    if (!g_inst.Create("annexqry_bench")) return 1;
    g_bytes = Bytes(kSize, 3);
    if (!g_host.Start(g_inst.dir, {"--users", os::JoinPath(g_inst.dir, "users.txt")}) ||
        !g_inst.WriteIni("TCP", g_host.port))
        return 1;
    // Prints as usual, then keeps the rate by benchmark name: a name containing "Plain" is the
    // socket copy, and everything else counts as the library.
    struct Ratio : benchmark::ConsoleReporter {
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                auto it = r.counters.find("bytes_per_second");
                if (it == r.counters.end()) continue;
                double rate = it->second.value;
                if (r.benchmark_name().find("Plain") != std::string::npos) g_plainRate = rate;
                else g_libraryRate = rate;
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Skipped when a filter left one of the two benchmarks out, as its rate is then still 0.
    if (g_plainRate > 0 && g_libraryRate > 0)
        std::printf("annexqry/plain loopback throughput ratio: %.3f (%.1f MB/s vs %.1f MB/s)\n",
                    g_libraryRate / g_plainRate, g_libraryRate / 1e6, g_plainRate / 1e6);
    g_host.Stop();
    g_inst.Destroy();
    return 0;
}
