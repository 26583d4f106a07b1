// A good partner's round trip through a multi-session alone, and beside crowds on another name in
// the same run: sixteen bad partners (four each trickling, stalling in a message, stalling in a
// header, and only connecting and closing: argument 16), sixteen partners that send 8 MB messages
// and read their answers slowly (17), and eight partners that send 64 MB messages one after
// another and read their answers (64). The goal: with any crowd, the good partner's longest round
// trip stays within twice its longest alone ("max_ratio"; "mean_ratio" is the same for the means),
// and the server's memory within what the partners may hold ("server_peak_MB", its peak resident
// size, against kZMXMultiHeldLimit and the message in the server's hands).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <numeric>

#include "comm/parley/tests/bad_partners.h"

namespace {

double g_aloneMean = 0, g_aloneMax = 0;  // round trips alone, in microseconds

// The peak resident size of a process, in MB (VmHWM), or 0 when it cannot be read.
double PeakResidentMB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

std::vector<badpartners::Kind> CrowdOf(int64_t argument) {
    using badpartners::Kind;
    if (argument == 17) return badpartners::Many(Kind::SlowReader, 16);
    if (argument == 64) return badpartners::Many(Kind::LongSender, 8);
    return badpartners::SixteenBad();
}

void BM_MultiRoundTrip(benchmark::State& state) {
    const bool crowded = state.range(0) != 0;
    int alpha = commtest::FreePort(), beta = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES") +
                            commtest::TcpSection("BETA", beta, "SESS_HANDSHAKE=YES"));
    pid_t server = badpartners::ServeAnswering("ALPHA BETA", 120);
    int good = badpartners::Handshaken(beta);
    std::unique_ptr<badpartners::Crowd> crowd;
    if (crowded) {
        crowd = std::make_unique<badpartners::Crowd>(alpha, CrowdOf(state.range(0)));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::vector<double> all;
    for (auto _ : state) {
        std::vector<double> one = badpartners::RoundTrips(good, 1);
        if (one.empty()) {
            state.SkipWithError("the server stopped answering");
            break;
        }
        all.push_back(one[0]);
    }
    const double peak = PeakResidentMB(server);
    if (crowd) crowd->Stop();
    ::close(good);
    ::kill(server, SIGTERM);
    commtest::Reap(server);
    if (all.empty()) return;
    const double mean = std::accumulate(all.begin(), all.end(), 0.0) / double(all.size());
    const double longest = *std::max_element(all.begin(), all.end());
    state.counters["mean_us"] = mean;
    state.counters["max_us"] = longest;
    state.counters["server_peak_MB"] = peak;
    if (!crowded) {
        g_aloneMean = mean;
        g_aloneMax = longest;
    } else {
        if (g_aloneMean > 0) state.counters["mean_ratio"] = mean / g_aloneMean;
        if (g_aloneMax > 0) state.counters["max_ratio"] = longest / g_aloneMax;
        state.counters["dropped"] = crowd->Dropped();
    }
}

}  // namespace

BENCHMARK(BM_MultiRoundTrip)->Arg(0)->Arg(16)->Arg(17)->Arg(64)->UseRealTime()->Iterations(10000);
BENCHMARK_MAIN();
