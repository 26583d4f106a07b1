// The resource editor open all day: one page opened and cancelled again and again in one process
// (the editor prepared as panelforge starts it, on a copy of the test library). Reported side by
// side in one run: the processor time of an opening and the memory in use after 1,000 and 5,000
// openings. Nothing of a closed page stays behind, so neither should grow.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "panelforge/panelforge.h"
#include "platform/kit/internal.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitjournal.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

namespace {

// The editor of the whole run, prepared once.
class Editor {
public:
    static Editor& Get() {
        static Editor editor;
        return editor;
    }

    const std::string& Problem() const { return problem_; }

    // Openings until n were made in all; false (with the reason) when one failed.
    bool OpenUntil(long n) {
        while (openings_ < n)
            if (!Open()) return false;
        return true;
    }

    // One opening as the script's verbs make it: the check button page, then Cancel.
    bool Open() {
        for (const char* line : {"redit open FORMS.Main.Paid", "redit cancel"}) {
            std::string error;
            bool ran = false;
            kitcore::Guarded("bench", [&] { ran = kit::RunCommand(line, &error); });
            if (!ran) {
                problem_ = "opening " + std::to_string(openings_ + 1) + ": " + line + ": " + error;
                return false;
            }
        }
        ++openings_;
        return true;
    }

    ~Editor() {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

private:
    Editor() {
        dir_ = os::MakeTempDirectory("pfbench-");
        if (dir_.empty()) {
            problem_ = "no temporary folder";
            return;
        }
        std::string library = dir_ + "/forms.dat";
        std::string bin = std::string(HL_BINARY_DIR) + "/bin/";
        if (os::StartProcess({bin + "panelcc", std::string(HL_TEST_DATA) + "/forms.rc", "-o", library}, true) != 0) {
            problem_ = "panelcc failed";
            return;
        }
        setenv("HL_PATH", (std::string(HL_BINARY_DIR) + "/lib").c_str(), 1);
        unsetenv("HL_KIT_JOURNAL");
        unsetenv("HL_KIT_SCRIPT");
        kit::KeepJournal(false);
        std::string arg0 = "panelforge";
        char* argv[] = {arg0.data(), library.data(), nullptr};
        PF_Prepare(2, argv);
    }

    std::string dir_, problem_;
    long openings_ = 0;
};

double HeapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// After range(0) openings in all (the ones before are not timed), the time of each further one.
void BM_OpenAndCancelPage(benchmark::State& state) {
    Editor& editor = Editor::Get();
    if (!editor.Problem().empty()) return state.SkipWithError(editor.Problem().c_str());
    if (!editor.OpenUntil(state.range(0))) return state.SkipWithError(editor.Problem().c_str());
    state.counters["heap_MB"] = HeapMegabytes();
    state.counters["rss_MB"] = ResidentMegabytes();
    state.counters["objects"] = static_cast<double>(kitcore::LiveCount());
    for (auto _ : state)
        if (!editor.Open()) return state.SkipWithError(editor.Problem().c_str());
    state.SetLabel("processor time per opening after " + std::to_string(state.range(0)) + " openings");
}

BENCHMARK(BM_OpenAndCancelPage)->Arg(1000)->Arg(5000)->Iterations(500)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
