// A desktop open all day, in one process (hldesk_day::Desktop): the vendor items window opened
// from the navigator's Go To panel, read for vendor V100 and closed, again and again; and a
// person's mixed day (menus, the navigator's areas, a business function's windows, the scratch
// pad setup and the to-do list), each part also alone. Each command runs as the event loop runs it. Reported side by
// side in one run: the processor time of a cycle and the heap in use after a number of cycles
// (the mixed day after 1,000 and 20,000: heap_growth_MB is the second less the first). Nothing of
// a closed window stays behind, so neither should grow. The drawn variant runs the items cycles
// through the display's loop with the windows drawn (HL_KIT_DISPLAY=1 and a display; skipped
// without one).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "hldesk/tests/desktop_in_process.h"
#include "platform/kit/display.h"
#include "platform/kit/internal.h"
#include "platform/os/memory_use.h"

namespace {

using hldesk_day::HeapInUse;

hldesk_day::Desktop& TheDesktop() {
    static hldesk_day::Desktop desktop;
    return desktop;
}

// The cycles of each kind made so far, headless and drawn apart.
std::map<std::string, long>& Made() {
    static std::map<std::string, long> made;
    return made;
}

std::vector<std::string> MixedCycle() {
    std::vector<std::string> all;
    for (const auto* part : {&hldesk_day::kMenuCycle, &hldesk_day::kAreaCycle, &hldesk_day::kFunctionCycle,
                             &hldesk_day::kToolsCycle})
        all.insert(all.end(), part->begin(), part->end());
    return all;
}

// The display's loop until the windows follow the kit's and are drawn (a few turns at most).
void Draw() {
    std::string line;
    unsigned long paints = kit::DisplayPaints();
    for (int round = 0; round < 10 && kit::DisplayPaints() == paints; ++round)
        if (kitcore::DisplayNextCommand(&line, 2) < 0) break;
}

bool OneCycle(const std::vector<std::string>& commands, bool drawn) {
    hldesk_day::Desktop& desktop = TheDesktop();
    if (!drawn) return desktop.Cycle(commands);
    for (const std::string& line : commands) {
        if (!desktop.Cycle({line})) return false;
        Draw();
    }
    return true;
}

// After range(0) cycles of the kind in all (the ones before are not timed), the time of each
// further cycle.
void RunCycles(benchmark::State& state, const std::string& kind, const std::vector<std::string>& commands, bool drawn) {
    hldesk_day::Desktop& desktop = TheDesktop();
    if (!desktop.Ready()) return state.SkipWithError(desktop.Problem().c_str());
    if (drawn) Draw();
    if (drawn && !kitcore::DisplayPresent()) return state.SkipWithError("no display (HL_KIT_DISPLAY=1 and DISPLAY)");
    long& made = Made()[kind + (drawn ? " drawn" : "")];
    for (; made < state.range(0); ++made)
        if (!OneCycle(commands, drawn)) return state.SkipWithError(desktop.Problem().c_str());
    const double heap = HeapInUse() / (1024.0 * 1024.0);
    state.counters["heap_MB"] = heap;
    state.counters["rss_MB"] = memory_use::ResidentMegabytes();
    state.counters["objects"] = static_cast<double>(kitcore::LiveCount());
    static std::map<std::string, double> firstHeap;
    if (!firstHeap.count(kind)) firstHeap[kind] = heap;
    state.counters["heap_growth_MB"] = heap - firstHeap[kind];
    unsigned long paints = kit::DisplayPaints();
    for (auto _ : state) {
        if (!OneCycle(commands, drawn)) return state.SkipWithError(desktop.Problem().c_str());
        ++made;
    }
    if (drawn) state.counters["paints_per_cycle"] = static_cast<double>(kit::DisplayPaints() - paints) / static_cast<double>(state.iterations());
    state.SetLabel("processor time per cycle after " + std::to_string(state.range(0)) + " cycles");
}

void BM_OpenAndCloseItems(benchmark::State& state) { RunCycles(state, "items", hldesk_day::kItemsCycle, false); }
void BM_MixedDay(benchmark::State& state) { RunCycles(state, "mixed", MixedCycle(), false); }
void BM_Menus(benchmark::State& state) { RunCycles(state, "menus", hldesk_day::kMenuCycle, false); }
void BM_Areas(benchmark::State& state) { RunCycles(state, "areas", hldesk_day::kAreaCycle, false); }
void BM_Function(benchmark::State& state) { RunCycles(state, "function", hldesk_day::kFunctionCycle, false); }
void BM_Tools(benchmark::State& state) { RunCycles(state, "tools", hldesk_day::kToolsCycle, false); }
void BM_OpenAndCloseItemsDrawn(benchmark::State& state) { RunCycles(state, "items", hldesk_day::kItemsCycle, true); }

// The drawn cycles are counted apart: in one run they come after the headless ones, on the same
// desktop.
BENCHMARK(BM_OpenAndCloseItems)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
// Each part of the mixed day alone, then the whole of it.
BENCHMARK(BM_Menus)->Arg(500)->Arg(5000)->Iterations(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Areas)->Arg(500)->Arg(5000)->Iterations(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Function)->Arg(500)->Arg(5000)->Iterations(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tools)->Arg(500)->Arg(5000)->Iterations(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedDay)->Arg(1000)->Arg(20000)->Iterations(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndCloseItemsDrawn)->Arg(100)->Arg(1000)->Iterations(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
