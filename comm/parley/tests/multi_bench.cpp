// A good partner's round trips through a multi-session, alone and beside a crowd on another name,
// in turns within one run: no crowd at all (argument 0, the control: what the machine alone makes
// of the comparison), sixteen bad partners (four each trickling, stalling in a message,
// stalling in a header, and only connecting and closing: argument 16), sixteen partners that send
// 8 MB messages and read their answers slowly (17), eight partners that send 64 MB messages one
// after another and read their answers (64), and eight that send all of a 64 MB message but its
// last byte (65). The goal: beside any crowd, the good partner's longest round trip stays within
// twice its longest alone ("max_ratio"; "mean_ratio" is the same for the means). Also reported:
// the server's own longest receive and answer ("server_longest_us"), the whole 64 MB answers the
// crowd of argument 64 took in its phases ("answered": what the turns leave the long exchanges),
// and the most memory the server process held beyond what it had when it started
// ("server_peak_MB", against kZMXMultiHeldLimit and the message in the server's hands). Also a
// 40 MB message's round trip beside a partner stalled in a 64 MB message, against alone
// (BM_LongMessageBesideASlowOne; also beside one that trickles). With three processors or more, the
// server and the good partner share two of them and the crowd gets the rest (run it as
// `taskset -c 4-7 comm_multi_bench`).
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

// A size field of a process's status ("VmRSS", "VmHWM"), in MB, or 0 when it cannot be read.
double ResidentMB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1) / 1024.0;
    return 0;
}

// The processors this process may use, split in two (when there are at least three): two for the
// server and the good partner together, the rest for the crowd, so the crowd's own work does not
// take the server's or the good partner's processors. The server is not held to one processor of
// its own: on a shared machine another program that takes that processor (a compiler) would keep
// it waiting for tens of milliseconds, in a phase alone as beside a crowd, while the other one is
// idle.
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
        for (int cpu : {cpus[0], cpus[1]}) {
            CPU_SET(cpu, &server);
            CPU_SET(cpu, &good);
        }
        for (size_t i = 2; i < cpus.size(); ++i) CPU_SET(cpus[i], &crowd);
    }
    static void Pin(pid_t who, const cpu_set_t& set) { ::sched_setaffinity(who, sizeof set, &set); }
};

std::vector<badpartners::Kind> CrowdOf(int64_t argument) {
    using badpartners::Kind;
    if (argument == 0) return {};
    if (argument == 17) return badpartners::Many(Kind::SlowReader, 16);
    if (argument == 64) return badpartners::Many(Kind::LongSender, 8);
    if (argument == 65) return badpartners::Many(Kind::LongUnfinished, 8);
    return badpartners::SixteenBad();
}

// Round trip times of one kind of phase, in microseconds.
struct Times {
    std::vector<double> all;
    double Mean() const { return all.empty() ? 0 : std::accumulate(all.begin(), all.end(), 0.0) / double(all.size()); }
    double Max() const { return all.empty() ? 0 : *std::max_element(all.begin(), all.end()); }
};

// The good partner's round trips in kPhases phases of kPhaseTime each, alone and beside the crowd
// in turns (alone first), so that both see the same machine: on a loaded one, the longest round
// trip alone is itself mostly the scheduler's. A crowd phase is long enough for each crowd to do
// what makes it a crowd (the slow readers' messages read and answered, several 64 MB exchanges).
constexpr int kPhases = 4;
constexpr auto kPhaseTime = std::chrono::seconds(3);

void BM_MultiRoundTrip(benchmark::State& state) {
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
    if (processors.split) Processors::Pin(0, processors.good);
    std::unique_ptr<badpartners::Crowd> crowd;
    int dropped = 0, answered = 0;
    Times alone, beside;
    for (auto _ : state) {
        for (int phase = 0; phase < kPhases; ++phase) {
            if (phase % 2 == 1) {
                if (processors.split) Processors::Pin(0, processors.crowd);  // the crowd's threads start there
                crowd = std::make_unique<badpartners::Crowd>(alpha, CrowdOf(state.range(0)));
                if (processors.split) Processors::Pin(0, processors.good);
            }
            Times& times = crowd ? beside : alone;
            for (auto end = badpartners::Clock::now() + kPhaseTime; badpartners::Clock::now() < end;) {
                std::vector<double> one = badpartners::RoundTrips(good, 1);
                if (one.empty()) {
                    state.SkipWithError("the server stopped answering");
                    phase = kPhases;
                    break;
                }
                times.all.push_back(one[0]);
            }
            if (crowd) {
                // Stopped, and its partners dropped by the server, before the next phase alone.
                crowd->Stop();
                dropped += crowd->Dropped();
                answered += crowd->Answered();
                crowd.reset();
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
    }
    const double peak = ResidentMB(server, "VmHWM") - startMB;
    ::close(good);
    ::kill(server, SIGTERM);
    commtest::Reap(server);
    Processors::Pin(0, processors.all);
    std::string longestPass;
    if (os::ReadWholeFile(report, longestPass)) state.counters["server_longest_us"] = std::atof(longestPass.c_str());
    if (alone.all.empty() || beside.all.empty()) return;
    state.counters["alone_mean_us"] = alone.Mean();
    state.counters["alone_max_us"] = alone.Max();
    state.counters["mean_us"] = beside.Mean();
    state.counters["max_us"] = beside.Max();
    state.counters["mean_ratio"] = beside.Mean() / alone.Mean();
    state.counters["max_ratio"] = beside.Max() / alone.Max();
    state.counters["alone_n"] = double(alone.all.size());
    state.counters["n"] = double(beside.all.size());
    state.counters["server_peak_MB"] = peak;
    state.counters["dropped"] = dropped;
    if (state.range(0) == 64) state.counters["answered"] = answered;
}

// A 40 MB message's round trip, alone and then beside a partner that announced a 64 MB message,
// sent 1 MB of it and stalled (argument 0) or then trickles one byte every 500 ms (argument 500):
// the two whole would not fit in kZMXMultiHeldLimit together. In one run: "alone_s",
// "beside_slow_s" and "ratio". A round trip not done within kStallCap counts as kStallCap (a slow
// partner's whole message time is about 261 s).
constexpr int kStallCap = 60;

double LongRoundTripSeconds(int port, const std::string& message) {
    const auto start = badpartners::Clock::now();
    const int fd = badpartners::Handshaken(port);
    if (fd < 0) return kStallCap;
    timeval limit{kStallCap, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    commtest::SendAll(fd, message);
    const bool whole = commtest::RecvExactly(fd, message.size()).size() == message.size();
    ::close(fd);
    const double seconds = std::chrono::duration<double>(badpartners::Clock::now() - start).count();
    return whole ? std::min(seconds, double(kStallCap)) : kStallCap;
}

void BM_LongMessageBesideASlowOne(benchmark::State& state) {
    const int alpha = commtest::FreePort();
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", alpha, "SESS_HANDSHAKE=YES"));
    ::malloc_trim(0);
    const pid_t server = badpartners::ServeAnswering("ALPHA", 4 * kStallCap);
    constexpr uint32_t kPassing = 40u << 20;
    const std::string message = badpartners::Header(kPassing) + std::string(kPassing - 20, 'p');
    double alone = 0, beside = 0;
    for (auto _ : state) {
        alone = LongRoundTripSeconds(alpha, message);
        const int slow = badpartners::Handshaken(alpha);
        commtest::SendAll(slow, badpartners::Header(kZMXMaxSessionMessage) + std::string(1u << 20, 's'));
        std::atomic<bool> done{false};
        std::thread trickle([&, every = state.range(0)] {
            for (auto next = badpartners::Clock::now(); !done; std::this_thread::sleep_for(std::chrono::milliseconds(10)))
                if (every && badpartners::Clock::now() >= next) {
                    next += std::chrono::milliseconds(every);
                    if (::send(slow, "s", 1, MSG_NOSIGNAL) != 1) break;
                }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        beside = LongRoundTripSeconds(alpha, message);
        done = true;
        trickle.join();
        if (slow >= 0) ::close(slow);
    }
    ::kill(server, SIGTERM);
    commtest::Reap(server);
    state.counters["alone_s"] = alone;
    state.counters["beside_slow_s"] = beside;
    state.counters["ratio"] = beside / alone;
}

}  // namespace

BENCHMARK(BM_MultiRoundTrip)->Arg(0)->Arg(16)->Arg(17)->Arg(64)->Arg(65)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LongMessageBesideASlowOne)->Arg(0)->Arg(500)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
