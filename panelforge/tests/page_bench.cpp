// The resource editor open all day: one editor session (prepared and run as panelforge runs it, on
// a copy of the test library) in which a page is opened and cancelled 5,000 times, as the script's
// verbs do it. Reported side by side in one run: the processor time of an opening among the first
// thousand and among the last (openings 501-1,000 and 4,501-5,000) and their ratio, and the memory
// in use after 1,000 and 5,000 openings. Nothing of a closed page stays behind, so neither the
// time of an opening nor the memory should grow.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "panelforge/panelforge.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitjournal.h"
#include "platform/kit/kittest.h"
#include "platform/kit/scriptcmd.h"
#include "platform/os/os.h"
#include "platform/os/memory_use.h"

namespace fs = std::filesystem;

namespace {

struct Sample {
    double cpuSeconds, heapMB, residentMB;
};

std::vector<Sample> g_samples;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double HeapMegabytes() { return static_cast<double>(memory_use::HeapInUse()) / (1024.0 * 1024.0); }

// The benchmark's own script line: the time and memory at this point of the session.
bool C_BenchSample(const kitcore::ScriptCall&) {
    g_samples.push_back({CpuSeconds(), HeapMegabytes(), memory_use::ResidentMegabytes()});
    return true;
}

const kitcore::ScriptCommandRegistrar kBenchSample("benchsample", &C_BenchSample, "benchsample");

std::string Openings(int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += "redit open FORMS.Main.Paid\nredit cancel\n";
    return lines;
}

void BM_EditorSessionOpeningPages(benchmark::State& state) {
    std::string dir = os::MakeTempDirectory("pfbench-");
    std::string library = dir + "/forms.dat";
    std::string bin = std::string(HL_BINARY_DIR) + "/bin/";
    if (os::StartProcess({bin + "panelcc", std::string(HL_TEST_DATA) + "/forms.rc", "-o", library}, true) != 0)
        return state.SkipWithError("panelcc failed");
    setenv("HL_PATH", (std::string(HL_BINARY_DIR) + "/lib").c_str(), 1);
    unsetenv("HL_KIT_JOURNAL");
    unsetenv("HL_KIT_SCRIPT");
    std::string arg0 = "panelforge";
    char* argv[] = {arg0.data(), library.data(), nullptr};
    PF_Prepare(2, argv);
    kit::KeepJournal(false);
    // Samples after 500, 1,000, 4,500 and 5,000 openings.
    kit::SetScript(Openings(500) + "benchsample\n" + Openings(500) + "benchsample\n" + Openings(3500) + "benchsample\n" +
                   Openings(500) + "benchsample\nredit quit\n");
    for (auto _ : state) REDIT_Run();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    if (g_samples.size() != 4) return state.SkipWithError("the session did not reach its samples");
    double early = (g_samples[1].cpuSeconds - g_samples[0].cpuSeconds) / 500 * 1e6;
    double late = (g_samples[3].cpuSeconds - g_samples[2].cpuSeconds) / 500 * 1e6;
    state.counters["early_us"] = early;
    state.counters["late_us"] = late;
    state.counters["late_over_early"] = late / early;
    state.counters["heap_MB_1000"] = g_samples[1].heapMB;
    state.counters["heap_MB_5000"] = g_samples[3].heapMB;
    state.counters["rss_MB_1000"] = g_samples[1].residentMB;
    state.counters["rss_MB_5000"] = g_samples[3].residentMB;
    state.SetLabel("one session of 5,000 page openings");
}

BENCHMARK(BM_EditorSessionOpeningPages)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
