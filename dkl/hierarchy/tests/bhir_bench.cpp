// Opens business-function files of 2,000, 16,000 and 32,767 areas, each area holding one function
// of one window, side by side: the file read into the tree and every window resolved against a
// GoTo database, as the navigator does at every start. The reader is linear when the time per area
// (areas/s) stays level from row to row. Run by hand, not by CTest.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dkl/hierarchy/bhir.h"
#include "dkl/shell/goto_write.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"

namespace {

// The bench's folder, removed at exit.
struct BhirBenchFolder {
    std::string path = os::MakeTempDirectory("bhir_bench");
    ~BhirBenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
BhirBenchFolder g_bhirBenchFolder;

// A GoTo database of the one window the hierarchy names, found through HL_PATH.
void BhirBenchGotoDatabase() {
    static bool made = false;
    if (made) return;
    GotoSource source;
    source.lists.push_back({"All", false, {{"All items", false, {GOTO_MakeItem("VEND", "Vendor Maintenance", "FIN", 'T')}}}});
    GOTO_WriteFile(source, os::JoinPath(g_bhirBenchFolder.path, "hl-goto.bin"), nullptr);
    setenv("HL_PATH", g_bhirBenchFolder.path.c_str(), 1);
    made = true;
}

std::string BhirBenchFile(int areas) {
    std::string text = "[BusinessHierarchy]\nSignature = Halcyon Desktop 95\n";
    for (int a = 1; a <= areas; ++a) {
        std::string ba = "BA" + std::to_string(a);
        text += "[" + ba + "]\nLabel = Area " + std::to_string(a) + "\n\n";
        text += "[BF1." + ba + "]\nLabel = Function\nInfo = One window\n\n";
        text += "[SCR0.BF1." + ba + "]\nAppl = FIN\nCode = VEND\nLabel = Vendors\n\n";
    }
    std::string path = os::JoinPath(g_bhirBenchFolder.path, "areas" + std::to_string(areas) + ".bf");
    os::WriteWholeFile(path, text);
    return path;
}

void BM_ReadHierarchy(benchmark::State& state) {
    kit::Reset();
    BhirBenchGotoDatabase();
    int areas = static_cast<int>(state.range(0));
    std::string path = BhirBenchFile(areas);
    for (auto _ : state) {
        HierIR* tree = BHIR_FormHierIR(path.c_str());
        // The opening is timed; the tree is freed only at the desktop's exit.
        state.PauseTiming();
        if (!tree || BHIR_GetBACount(tree) != areas) state.SkipWithError("the hierarchy was not read whole");
        BHIR_FreeHierIR(tree);
        state.ResumeTiming();
    }
    state.counters["areas/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * areas, benchmark::Counter::kIsRate);
    kit::Reset();
}
BENCHMARK(BM_ReadHierarchy)->Arg(2000)->Arg(16000)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
