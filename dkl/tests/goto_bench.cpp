// Looks codes up in a GoTo database of 100,000 items (one entry), side by side with a plain
// in-memory binary search over the same codes, and counts the item reads of a narrowing search.
// Run by hand, not by CTest.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dkl/goto_write.h"
#include "platform/os/os.h"

namespace {

constexpr int kItems = 100000;

std::string Code(int i) {
    char code[9];
    snprintf(code, sizeof code, "C%07d", i);
    return code;
}

const std::string& DatabasePath() {
    static std::string path = [] {
        GotoSource source;
        source.lists.push_back({"All", false, {{"All items", false, {}}}});
        auto& items = source.lists[0].entries[0].items;
        for (int i = 0; i < kItems; ++i) items.push_back(GOTO_MakeItem(Code(i), "Item " + Code(i), "FIN", 'T'));
        std::string p = os::JoinPath(os::MakeTempDirectory("goto_bench"), "hl-goto.bin");
        GOTO_WriteFile(source, p, nullptr);
        return p;
    }();
    return path;
}

void BM_GotoFileLookup(benchmark::State& state) {
    FILE* file = fopen(DatabasePath().c_str(), "rb");
    long reads = GOTO_ItemReadCount();
    int i = 0;
    for (auto _ : state) {
        GotoItem item;
        benchmark::DoNotOptimize(GOTO_GetTableByCode(file, Code((i += 7919) % kItems).c_str(), nullptr, &item));
    }
    state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["reads/lookup"] = static_cast<double>(GOTO_ItemReadCount() - reads) / static_cast<double>(state.iterations());
    fclose(file);
}
BENCHMARK(BM_GotoFileLookup);

void BM_InMemoryLookup(benchmark::State& state) {
    std::vector<std::string> codes;
    for (int i = 0; i < kItems; ++i) codes.push_back(Code(i));
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(std::lower_bound(codes.begin(), codes.end(), Code((i += 7919) % kItems)));
    state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InMemoryLookup);

}  // namespace

BENCHMARK_MAIN();
