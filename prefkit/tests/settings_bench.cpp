// Load, merge and save of a large settings pair (base file and user file) as the editor does it:
// merge into the edited file, read it into the settings record, change one value, save the
// record and split the file back into the user file. Beside it the honest baseline: the same
// files read and written as plain copies. Each size also runs once in a fresh process (this
// program started again with --peak) whose peak resident memory is reported as peak_MB; the
// baseline's figure is the floor of such a process.
// BM_SizeRatio does the work at 8,000 and 16,000 sections in turn, each pass timed on its own, and
// reports the ratio of their medians (wall and CPU time): both sizes meet the same machine load,
// where two runs one after the other each meet their own (on a shared machine the speed of the
// same work changes by half from one second to the next).
// Run by hand: build/bin/prefkit_settings_bench, pinned to two cores (taskset -c 4,5 ...).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "prefkit/inimerge.h"
#include "prefkit/prefkit.h"

namespace {

struct Files {
    std::string dir, base, user, merged, fresh;
};

Files FilesIn(const std::string& dir) {
    return {dir, dir + "/hl.ini", dir + "/BENCH.INI", dir + "/BENCH$$.INI", dir + "/BENCH##.INI"};
}

// N sections of five variables and a DESKTOP section; the user file overrides one variable of
// every second section and has N/10 sections of its own.
Files MakeFiles(int sections) {
    Files f = FilesIn(os::MakeTempDirectory("settings-bench"));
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

std::string g_self;   // this program, started again for the memory figures

// The peak resident memory (MB) of a fresh process that runs the work once on the files. The
// child is spawned (not forked), so this process's memory is not made copy-on-write and the
// timed work after it does not fault its pages in again.
double ChildPeakMB(const char* mode, const Files& f) {
    std::string dir = f.dir;
    char* args[] = {g_self.data(), const_cast<char*>("--peak"), const_cast<char*>(mode), dir.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, args, environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::string peak;
    os::ReadWholeFile(f.dir + "/peak.txt", peak);
    return std::atof(peak.c_str()) / 1024.0;
}

// The process's peak resident memory in kB (VmHWM: a fresh process starts its own count).
long PeakKB() {
    std::string status;
    os::ReadWholeFile("/proc/self/status", status);
    size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

// Page faults of this process so far: what memory the work takes fresh from the system.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void Run(benchmark::State& state, const char* mode, bool (*work)(const Files&)) {
    SETUP_LibInit();
    Files f = MakeFiles(static_cast<int>(state.range(0)));
    state.counters["peak_MB"] = ChildPeakMB(mode, f);
    long faults = MinorFaults();
    for (auto _ : state)
        if (!work(f)) state.SkipWithError("the work failed");
    state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - faults), benchmark::Counter::kAvgIterations);
    std::string base;
    os::ReadWholeFile(f.base, base);
    state.counters["base_KB"] = static_cast<double>(base.size()) / 1024.0;
    std::filesystem::remove_all(f.dir);
}

void BM_LoadMergeSave(benchmark::State& state) { Run(state, "merge", LoadMergeSave); }
void BM_PlainCopy(benchmark::State& state) { Run(state, "copy", PlainCopy); }

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The passes' wall and CPU times in milliseconds.
struct Passes {
    std::vector<double> wall, cpu;
    bool Time(const Files& f) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = CpuMs();
        bool ok = LoadMergeSave(f);
        cpu.push_back(CpuMs() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        return ok;
    }
};

void BM_SizeRatio(benchmark::State& state) {
    SETUP_LibInit();
    Files small = MakeFiles(8000), large = MakeFiles(16000);
    Passes s, l;
    for (auto _ : state)
        if (!s.Time(small) || !l.Time(large)) state.SkipWithError("the work failed");
    state.counters["ms_8000"] = Median(s.wall);
    state.counters["ms_16000"] = Median(l.wall);
    state.counters["ratio"] = Median(l.wall) / Median(s.wall);
    state.counters["cpu_ratio"] = Median(l.cpu) / Median(s.cpu);
    std::filesystem::remove_all(small.dir);
    std::filesystem::remove_all(large.dir);
}

BENCHMARK(BM_LoadMergeSave)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SizeRatio)->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace

int main(int argc, char** argv) {
    // --peak <merge|copy> <dir>: the work once, for the parent's memory figure.
    if (argc == 4 && std::string(argv[1]) == "--peak") {
        SETUP_LibInit();
        Files f = FilesIn(argv[3]);
        if (!(std::string(argv[2]) == "merge" ? LoadMergeSave(f) : PlainCopy(f))) return 1;
        return os::WriteWholeFile(f.dir + "/peak.txt", std::to_string(PeakKB())) ? 0 : 1;
    }
    g_self = "/proc/self/exe";
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) g_self.assign(path, static_cast<size_t>(n));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
