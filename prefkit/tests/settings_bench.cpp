// Load, merge and save of a large settings pair (base file and user file) as the editor does it:
// merge into the edited file, read it into the settings record, change one value, save the
// record and split the file back into the user file. Beside it the honest baseline: the same
// files read and written as plain copies. Each size also runs once in a child process whose peak
// resident memory is reported (peak_MB; the baseline's child gives the process's own floor).
// Run by hand: build/bin/prefkit_settings_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/os/os.h"
#include "prefkit/inimerge.h"
#include "prefkit/prefkit.h"

namespace {

struct Files {
    std::string dir, base, user, merged, fresh;
};

// N sections of five variables and a DESKTOP section; the user file overrides one variable of
// every second section and has N/10 sections of its own.
Files MakeFiles(int sections) {
    Files f;
    f.dir = os::MakeTempDirectory("settings-bench");
    f.base = f.dir + "/hl.ini";
    f.user = f.dir + "/BENCH.INI";
    f.merged = f.dir + "/BENCH$$.INI";
    f.fresh = f.dir + "/BENCH##.INI";
    std::string base = "[DESKTOP]\nType=DESKTOP\nPrinter=lp0\n\n", user = "; the bench user\n";
    for (int i = 0; i < sections; ++i) {
        std::string s = "SECTION" + std::to_string(i);
        base += "[" + s + "]\nType=APP\nName=Application " + std::to_string(i) + "\nServer=host" +
                std::to_string(i % 17) + "\nPort=" + std::to_string(7000 + i % 100) + "\nTimeout=30\n\n";
        if (i % 2 == 0) user += "[" + s + "]\nTimeout=" + std::to_string(i % 60) + "\n\n";
    }
    for (int i = 0; i < sections / 10; ++i) user += "[MINE" + std::to_string(i) + "]\nNote=own section\n\n";
    os::WriteWholeFile(f.base, base);
    os::WriteWholeFile(f.user, user);
    return f;
}

bool LoadMergeSave(const Files& f) {
    pk::IniDoc base, user;
    if (!pk::ReadIniDoc(f.base, base) || !pk::ReadIniDoc(f.user, user)) return false;
    if (!os::WriteWholeFile(f.merged, pk::MergeIni(base, user))) return false;
    IR* ir = IR_Open(f.merged.c_str());
    if (!ir) return false;
    IR_SetValue(IR_FindVariable(IR_FindSection(ir->working, "DESKTOP"), "Printer"), "lp9");
    bool ok = IR_SaveINIFile(ir, f.merged.c_str()) == 1 &&
              UnMergeINIfiles(f.base.c_str(), f.merged.c_str(), f.user.c_str(), f.fresh.c_str()) == 0;
    IR_Free(ir);
    return ok;
}

bool PlainCopy(const Files& f) {
    std::string base, user;
    return os::ReadWholeFile(f.base, base) && os::ReadWholeFile(f.user, user) &&
           os::WriteWholeFile(f.merged, base) && os::WriteWholeFile(f.fresh, user);
}

// The peak resident memory (MB) of a child process that runs the work once.
double ChildPeakMB(const std::function<bool()>& work) {
    pid_t pid = fork();
    if (pid == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Run(benchmark::State& state, bool (*work)(const Files&)) {
    SETUP_LibInit();
    Files f = MakeFiles(static_cast<int>(state.range(0)));
    state.counters["peak_MB"] = ChildPeakMB([&] { return work(f); });
    for (auto _ : state)
        if (!work(f)) state.SkipWithError("the work failed");
    std::string base;
    os::ReadWholeFile(f.base, base);
    state.counters["base_KB"] = static_cast<double>(base.size()) / 1024.0;
    std::filesystem::remove_all(f.dir);
}

void BM_LoadMergeSave(benchmark::State& state) { Run(state, LoadMergeSave); }
void BM_PlainCopy(benchmark::State& state) { Run(state, PlainCopy); }

BENCHMARK(BM_LoadMergeSave)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
