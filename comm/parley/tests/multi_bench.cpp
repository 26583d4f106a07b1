// A good partner's round trip through a multi-session alone, and beside crowds on another name in
// the same run: sixteen bad partners (four each trickling, stalling in a message, stalling in a
// header, and only connecting and closing: argument 16), sixteen partners that send 8 MB messages
// and read their answers slowly (17), eight partners that send 64 MB messages one after another
// and read their answers (64), and eight that send all of a 64 MB message but its last byte (65). The goal: with any crowd, the good partner's longest round
// trip stays within twice its longest alone ("max_ratio"; "mean_ratio" is the same for the means),
// ("server_longest_us" is the server's own longest receive and answer), and the server's memory
// within what the partners may hold ("server_peak_MB": the most the server
// process held beyond what it had when it started, against kZMXMultiHeldLimit and the message in
// the server's hands). With three processors or more, the server, the good partner and the crowd
// each get processors of their own (run it as `taskset -c 4-7 comm_multi_bench`).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <numeric>

#include "comm/parley/tests/bad_partners.h"

namespace {

double g_aloneMean = 0, g_aloneMax = 0;  // round trips alone, in microseconds

// A size field of a process's status ("VmRSS", "VmHWM"), in MB, or 0 when it cannot be read.
double ResidentMB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024.0;
    return 0;
}

// The processors this process may use, split three ways (when there are at least three): the
// server's, the good partner's, and the crowd's, so the crowd's own work does not take the
// server's or the good partner's processor.
struct Processors {
    cpu_set_t all{}, server{}, good{}, crowd{};
    bool split = false;
    Processors() {
        ::sched_getaffinity(0, sizeof all, &all);
        std::vector<int> cpus;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
        split = cpus.size() >= 3;
        if (!split) return;
        CPU_SET(cpus[0], &server);
        CPU_SET(cpus[1], &good);
        for (size_t i = 2; i < cpus.size(); ++i) CPU_SET(cpus[i], &crowd);
    }
    static void Pin(pid_t who, const cpu_set_t& set) { ::sched_setaffinity(who, sizeof set, &set); }
};

std::vector<badpartners::Kind> CrowdOf(int64_t argument) {
    using badpartners::Kind;
    if (argument == 17) return badpartners::Many(Kind::SlowReader, 16);
    if (argument == 64) return badpartners::Many(Kind::LongSender, 8);
    if (argument == 65) return badpartners::Many(Kind::LongUnfinished, 8);
    return badpartners::SixteenBad();
}

void BM_MultiRoundTrip(benchmark::State& state) {
    const bool crowded = state.range(0) != 0;
    int alpha = commtest::FreePort(), beta = commtest::FreePort();
    const std::string report = commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES") +
                                                       commtest::TcpSection("BETA", beta, "SESS_HANDSHAKE=YES")) +
                               ".longest";
    ::malloc_trim(0);  // what earlier crowds left in this process is not counted to the server
    const Processors processors;
    pid_t server = badpartners::ServeAnswering("ALPHA BETA", 120, report.c_str());
    if (processors.split) Processors::Pin(server, processors.server);
    int good = badpartners::Handshaken(beta);
    const double startMB = ResidentMB(server, "VmRSS");
    std::unique_ptr<badpartners::Crowd> crowd;
    if (processors.split) Processors::Pin(0, processors.crowd);  // the crowd's threads start there
    if (crowded) crowd = std::make_unique<badpartners::Crowd>(alpha, CrowdOf(state.range(0)));
    if (processors.split) Processors::Pin(0, processors.good);
    if (crowded) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> all;
    for (auto _ : state) {
        std::vector<double> one = badpartners::RoundTrips(good, 1);
        if (one.empty()) {
            state.SkipWithError("the server stopped answering");
            break;
        }
        all.push_back(one[0]);
    }
    const double peak = ResidentMB(server, "VmHWM") - startMB;
    if (crowd) crowd->Stop();
    ::close(good);
    ::kill(server, SIGTERM);
    commtest::Reap(server);
    Processors::Pin(0, processors.all);
    std::string longestPass;
    if (os::ReadWholeFile(report, longestPass)) state.counters["server_longest_us"] = std::atof(longestPass.c_str());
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

BENCHMARK(BM_MultiRoundTrip)->Arg(0)->Arg(16)->Arg(17)->Arg(64)->Arg(65)->UseRealTime()->Iterations(10000);
BENCHMARK_MAIN();
