// Downloads a 100,000-row table from dicthost (another process) through the PCI layer, plain and
// compressed, beside a plain loopback TCP copy of the same record bytes into a file, in one run.
// Reports rows per second ("rows/s") for each.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "overseer/pci.h"
#include "platform/lnq/tests/dicthost_process.h"
#include "platform/os/os.h"

namespace {

constexpr int kRows = 100000;
constexpr int kLength = 100;

// Shared by the three benchmarks, so they all move the same rows. host is declared last and is
// therefore destroyed first, while the strings it was started with still exist.
struct Setup {
    std::string dir = os::MakeTempDirectory("overseer-bench");
    std::string records;
    std::unique_ptr<DicthostProcess> host;
    Setup() {
        // The first line of a .tab file gives the record length; the rows follow, one per line.
        std::string table = std::to_string(kLength) + "\n";
        for (int i = 0; i < kRows; ++i) {
            std::string r = "ROW" + std::to_string(i);
            r += std::string(40, ' ') + "FIELD-" + std::to_string(i % 97);
            // Only pads, never cuts: the longest row is "ROW99999", 40 spaces and "FIELD-96", 56
            // characters in all.
            r.resize(kLength, ' ');
            // Without line ends, so the loopback copy sends exactly kRows * kLength = 10,000,000
            // bytes.
            records += r;
            table += r + "\n";
        }
        os::WriteWholeFile(dir + "/BIGT.tab", table);
        os::WriteWholeFile(dir + "/QDPE_2.INI", "[COMMUNICATIONS]\nServiceUserId = 1234\nServicePassword = 5678\n");
        std::filesystem::current_path(dir);
        host = std::make_unique<DicthostProcess>(HL_BINARY_DIR "/bin/dicthost", dir,
                                                 std::vector<std::string>{"--dir", dir, "--identity", "1234:5678"});
    }
};

Setup& TheSetup() {
    // Built on the first call, which both callers make ahead of their timing loop, so writing the
    // table and starting the host are not measured.
    static Setup setup;
    return setup;
}

void Download(benchmark::State& state, int16_t compression) {
    Setup& s = TheSetup();
    QdSession session;
    session.messaging = LnqCreateMessaging(s.host->Endpoint().c_str());
    // Opening and closing the transaction is timed along with the download; creating the messaging
    // object is not.
    for (auto _ : state) {
        PciTransaction* pci = nullptr;
        PciOpenPciTransaction(&pci, &session, "QDPROG", "    ", compression, nullptr, nullptr);
        int r = PciDownload(pci, (s.dir + "/BIGT.seq").c_str(), "BIGT", std::string(20, ' ').c_str(),
                            std::string(20, '9').c_str(), PCI_KIND_LINES, 0, 0, nullptr);
        // Closed before the result is looked at, so a failed download does not leave its
        // transaction open.
        PciClosePciTransaction(&pci);
        if (r != 0) state.SkipWithError("download failed");
    }
    // kIsRate divides the total by the elapsed time: 10 iterations in 2 seconds give 500,000
    // rows/s.
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
    LnqDestroyMessaging(&session.messaging);
}

void BM_PciDownloadPlain(benchmark::State& state) { Download(state, 0); }
void BM_PciDownloadCompressed(benchmark::State& state) { Download(state, 1); }

// The same record bytes over one loopback TCP connection into a file.
void BM_PlainLoopbackCopy(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state) {
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener, 1);
        // The port was left at 0, so the system picked a free one; it is read back here for the
        // connect below.
        socklen_t len = sizeof addr;
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        std::thread sender([&] {
            int fd = ::accept(listener, nullptr, nullptr);
            size_t sent = 0;
            while (sent < s.records.size()) {
                // send may take fewer bytes than offered, so sent advances by its result.
                // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that
                // would end the process.
                ssize_t w = ::send(fd, s.records.data() + sent, std::min<size_t>(4000, s.records.size() - sent), MSG_NOSIGNAL);
                if (w <= 0) break;
                sent += size_t(w);
            }
            ::close(fd);
        });
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        FILE* out = std::fopen((s.dir + "/copy.seq").c_str(), "wb");
        char buffer[4000];
        // recv returns 0 once the sender has closed its end, which ends the copy.
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) std::fwrite(buffer, 1, size_t(n), out);
        std::fclose(out);
        ::close(fd);
        // The thread uses listener and s by reference, so it must finish before the listener is
        // closed and the iteration's variables go.
        sender.join();
        ::close(listener);
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// Wall time is needed because much of the work runs in the host process, or in the sender thread
// for the copy, which the main thread's CPU time would miss.
BENCHMARK(BM_PciDownloadPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PciDownloadCompressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLoopbackCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
