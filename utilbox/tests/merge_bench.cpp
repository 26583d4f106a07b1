// Time of merging a parse file with itself for 1,000 to 8,000 sections (three variables each):
// with sections found through an index the time grows with the sections, not with their square.
// Run by hand: utilbox_merge_bench (Google Benchmark options apply).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/os/os.h"
#include "utilbox/parse.h"

namespace {

void MergeSections(benchmark::State& state) {
    const std::string dir = os::MakeTempDirectory("utilbox-merge-bench");
    const std::string file = os::JoinPath(dir, "BIG.INI"), out = os::JoinPath(dir, "OUT.INI");
    std::string text;
    for (int i = 0; i < state.range(0); ++i) text += "[S" + std::to_string(i) + "]\na = 1\nb = 2\nc = 3\n";
    os::WriteWholeFile(file, text);
    for (auto _ : state) {
        if (ParseMergeINIFiles(file.c_str(), file.c_str(), out.c_str(), nullptr) != 0) state.SkipWithError("merge failed");
    }
    state.SetComplexityN(state.range(0));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(MergeSections)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
