// panelcc on long scripts: one run compiles a script of 80,000 resources and one of 320,000 (each
// a window with a label), the compiler run as a process, and reports the wall time of each and
// their ratio side by side. A compile costs in proportion to what it reads, so four times the
// resources should cost about four times the time, never the square of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/os/os.h"

namespace {

std::string Script(int resources) {
    std::string text = "module BIG\n";
    text.reserve(static_cast<size_t>(resources) * 64);
    for (int i = 0; i < resources; ++i)
        text += "window W" + std::to_string(i) + " : Window { Label L { text = \"Row " + std::to_string(i) + "\" } }\n";
    return text;
}

// Seconds of one compile of the script, or -1 when panelcc failed.
double Compile(const std::string& dir, int resources) {
    const std::string script = dir + "/big" + std::to_string(resources) + ".rc";
    if (!os::WriteWholeFile(script, Script(resources))) return -1;
    auto start = std::chrono::steady_clock::now();
    int rc = os::StartProcess({std::string(HL_BINARY_DIR) + "/bin/panelcc", script, "-o", dir + "/big.dat"}, true);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return rc == 0 ? took.count() : -1;
}

void BM_PanelccLongScripts(benchmark::State& state) {
    std::string dir = os::MakeTempDirectory("pccbench-");
    double small = 0, large = 0;
    for (auto _ : state) {
        small = Compile(dir, 80000);
        large = Compile(dir, 320000);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    if (small <= 0 || large <= 0) {
        state.SkipWithError("panelcc failed");
        return;
    }
    state.counters["seconds_80000"] = small;
    state.counters["seconds_320000"] = large;
    state.counters["ratio"] = large / small;
}

BENCHMARK(BM_PanelccLongScripts)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
