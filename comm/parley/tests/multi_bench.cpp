// A good partner's round trip through a multi-session alone, with sixteen bad partners attached
// on another name (four each trickling, stalling in a message, stalling in a header, and only
// connecting and closing: argument 16), and with sixteen partners that read their 2 MB answers
// slowly (argument 17), in one run. The goal: with either crowd the round trip stays within twice
// its time alone ("ratio" counter, against the first case).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "comm/parley/tests/bad_partners.h"

namespace {

double g_alone = 0;  // mean round trip alone, in microseconds

void BM_MultiRoundTrip(benchmark::State& state) {
    const bool crowded = state.range(0) != 0;
    int alpha = commtest::FreePort(), beta = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES") +
                            commtest::TcpSection("BETA", beta, "SESS_HANDSHAKE=YES"));
    pid_t server = badpartners::ServeAnswering("ALPHA BETA", 60);
    int good = badpartners::Handshaken(beta);
    std::unique_ptr<badpartners::Crowd> crowd;
    if (crowded) {
        crowd = std::make_unique<badpartners::Crowd>(
            alpha, state.range(0) == 17 ? badpartners::Many(badpartners::Kind::SlowReader, 16) : badpartners::SixteenBad());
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
    if (crowd) crowd->Stop();
    ::close(good);
    ::kill(server, SIGTERM);
    commtest::Reap(server);
    if (all.empty()) return;
    const double mean = std::accumulate(all.begin(), all.end(), 0.0) / double(all.size());
    state.counters["mean_us"] = mean;
    state.counters["max_us"] = *std::max_element(all.begin(), all.end());
    if (!crowded) g_alone = mean;
    if (crowded && g_alone > 0) state.counters["ratio"] = mean / g_alone;
    if (crowded) state.counters["dropped"] = crowd->Dropped();
}

}  // namespace

BENCHMARK(BM_MultiRoundTrip)->Arg(0)->Arg(16)->Arg(17)->UseRealTime()->Iterations(100000);
BENCHMARK_MAIN();
