// Looks codes up in a GoTo database of 100,000 items (one entry), side by side with a plain
// in-memory binary search over the same codes; and types codes into a GoTo panel over 30,000
// items (a list box holds at most 32,767 rows), counting the item reads of the full search of a
// prefix and of the narrowing by one more character. Run by hand, not by CTest.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <filesystem>

#include "dkl/shell/goto.h"
#include "dkl/shell/goto_write.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"

namespace {

constexpr int kItems = 100000;

std::string Code(int i) {
    char code[16];
    snprintf(code, sizeof code, "C%07d", i % 10000000);
    return code;
}

// The bench's folder, removed at exit.
struct Folder {
    std::string path = os::MakeTempDirectory("goto_bench");
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
Folder g_folder;

std::string MakeDatabase(const char* name, int count) {
    GotoSource source;
    source.lists.push_back({"All", false, {{"All items", false, {}}}});
    auto& items = source.lists[0].entries[0].items;
    for (int i = 0; i < count; ++i) items.push_back(GOTO_MakeItem(Code(i), "Item " + Code(i), "FIN", 'T'));
    std::string p = os::JoinPath(g_folder.path, name);
    GOTO_WriteFile(source, p, nullptr);
    return p;
}

const std::string& DatabasePath() {
    static std::string path = MakeDatabase("hl-goto.bin", kItems);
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

// A GoTo panel's list and code field in a window of their own, over a file of 30,000 items.
void BM_PanelNarrowing(benchmark::State& state) {
    constexpr int kRows = 30000;
    std::string path = MakeDatabase("panel.bin", kRows);
    kit::Reset();
    void* win = WIN_Create("Bench");
    RES_SetName(win, "Bench");
    void* code = CLASS_NewObject(TED_Class());
    void* desc = CLASS_NewObject(TED_Class());
    void* lbox = CLASS_NewObject(LBOX_Class());
    RES_SetName(code, "Code");
    RES_SetName(desc, "Description");
    RES_SetName(lbox, "GotoList");
    for (void* o : {code, desc, lbox}) RES_AddChild(win, o);
    RES_SetNfy(code, GOTO_SearchTEdNfy);
    RES_SetNfy(desc, GOTO_SearchTEdNfy);
    RES_SetNfy(lbox, GOTO_LBoxNfy);
    GOTO_FillTreeFromFile(path.c_str(), lbox, desc, code, nullptr, nullptr, nullptr);
    WIN_Init(win);
    WIN_Show(win);
    long fullReads = 0, narrowReads = 0;
    int i = 0;
    for (auto _ : state) {
        std::string target = Code((i += 7919) % kRows);   // "C00ddddd": type all but the last digit, then it
        long before = GOTO_ItemReadCount();
        kit::RunCommand("type Bench.Code \"" + target.substr(0, 7) + "\"");
        long middle = GOTO_ItemReadCount();
        kit::RunCommand(std::string("key Bench.Code 1 ") + target[7]);
        fullReads += middle - before;
        narrowReads += GOTO_ItemReadCount() - middle;
    }
    state.counters["full search reads"] = static_cast<double>(fullReads) / static_cast<double>(state.iterations());
    state.counters["narrowing reads"] = static_cast<double>(narrowReads) / static_cast<double>(state.iterations());
    kit::Reset();
}
BENCHMARK(BM_PanelNarrowing)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
