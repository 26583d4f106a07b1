// A desktop open all day: the vendor items window opened from the navigator's Go To panel, read
// for vendor V100 and closed, again and again in one process (the desktop started as hldesk starts
// it, on a copy of the demo installation). Reported side by side in one run: the processor time
// of a cycle and the memory in use after 100, 1,000 and 5,000 cycles. Nothing of a closed window
// stays behind, so neither should grow. The drawn variant runs the same cycles through the
// display's loop with the windows drawn (HL_KIT_DISPLAY=1 and a display; skipped without one).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dkl/datawin/lkup.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"
#include "hldesk/startup.h"
#include "platform/kit/display.h"
#include "platform/kit/internal.h"
#include "platform/kit/kit.h"
#include "platform/kit/kithandle.h"
#include "platform/kit/kitjournal.h"
#include "platform/kit/kittest.h"
#include "wkres/wkres.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\n"
    "type GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
    "press GATEIN_DESKTOP_1.OK\n"
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\n"
    "type GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n"
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\n"
    "type GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n";

// One cycle as a person makes it: Go To "vitm", vendor V100 read, the items window closed.
constexpr const char* kCycle[] = {
    "node Win1.Tree \" Go To \"",     "type Win1.Code \"vitm\"", "enter Win1.Code",
    "type Win1.Header.VEND_NUM \"V100\"", "choose Win1 1001",       "close Win1.Panel.Win1#2",
};

// The desktop of the whole run, started once.
class Desktop {
public:
    static Desktop& Get() {
        static Desktop desktop;
        return desktop;
    }

    bool Ready() const { return main_ != nullptr; }
    const std::string& Problem() const { return problem_; }

    // One cycle; false (with the reason) when the items window did not open or did not close.
    bool Cycle() {
        for (const char* line : kCycle) {
            // As the event loop runs a command: in a frame of its own, counted as a delivery (the
            // display draws again after one).
            std::string error;
            bool ran = false;
            kitcore::Guarded("bench", [&] { ran = kit::RunCommand(line, &error); });
            if (!ran) return Fail(std::string(line) + ": " + error);
            if (drawn_) Draw();
        }
        ++cycles_[drawn_];
        return true;
    }

    // Cycles until the desktop has made n of the present kind (headless or drawn).
    bool CycleUntil(long n) {
        while (cycles_[drawn_] < n)
            if (!Cycle()) return false;
        return true;
    }

    void SetDrawn(bool drawn) { drawn_ = drawn; }

    // The display's loop until the windows follow the kit's and are drawn (a few turns at most).
    static void Draw() {
        std::string line;
        unsigned long paints = kit::DisplayPaints();
        for (int round = 0; round < 10 && kit::DisplayPaints() == paints; ++round)
            if (kitcore::DisplayNextCommand(&line, 2) < 0) break;
    }

    ~Desktop() {
        if (main_) {
            kit::AnswerNextAlert(ALRTW_YES);   // "Do you really want to exit ...?"
            kit::RunCommand("close Win1");
            hldesk::EndOpenDesktop(WMGR_GetMainWin());
            hldesk::ReleaseLibraries();
        }
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

private:
    Desktop() {
        char pattern[] = "/tmp/hldesk-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            problem_ = "no temporary folder";
            return;
        }
        dir_ = pattern;
        std::string demo = dir_ + "/demo";
        fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
        std::ofstream(dir_ + "/signon.txt") << kSignOn;
        setenv("HL_PATH", (demo + ":" + std::string(HL_BINARY_DIR) + "/catalogues").c_str(), 1);
        setenv("HL_KIT_SCRIPT", (dir_ + "/signon.txt").c_str(), 1);
        setenv("HL_HOSTDB", (demo + "/host.db").c_str(), 1);
        setenv("HL_DRIVES", (dir_ + "/drives").c_str(), 1);
        setenv("TZ", "UTC", 1);
        setenv("HL_CLOCK_ORIGIN", "1797465590", 1);
        unsetenv("HL_KIT_JOURNAL");
        if (chdir(demo.c_str()) != 0) {
            problem_ = "cannot enter " + demo;
            return;
        }
        Start();
    }

    // The start of hldesk's main, up to its event loop.
    void Start() {
        kit::KeepJournal(false);
        hldesk::StartRoutine();
        if (!hldesk::PrepareLibraries()) return void(problem_ = "libraries: " + kit::DiagnosticText());
        _ProfileRec* profile = nullptr;
        if (ProfCreateProfile(&profile) != PROF_DONE) return void(problem_ = "no profile");
        if (!hldesk::SignOn(profile)) return void(problem_ = "sign-on failed: " + kit::DiagnosticText());
        void* mainWin = CWIN_DesktopInitialize(profile, "DESKTOP", "MAIN");
        if (!mainWin) return void(problem_ = "no desktop: " + kit::DiagnosticText());
        hldesk::ShowDesktop(mainWin, profile);
        kit::RunScript();
        main_ = mainWin;
    }

    bool Fail(const std::string& why) {
        problem_ = "cycle " + std::to_string(cycles_[drawn_] + 1) + ": " + why;
        return false;
    }

    std::string dir_, problem_;
    void* main_ = nullptr;
    long cycles_[2] = {0, 0};
    bool drawn_ = false;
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

// After range(0) cycles in all (the ones before are not timed), the time of each further cycle.
void RunCycles(benchmark::State& state, bool drawn) {
    Desktop& desktop = Desktop::Get();
    if (!desktop.Ready()) return state.SkipWithError(desktop.Problem().c_str());
    if (drawn) Desktop::Draw();
    if (drawn && !kitcore::DisplayPresent()) return state.SkipWithError("no display (HL_KIT_DISPLAY=1 and DISPLAY)");
    desktop.SetDrawn(drawn);
    if (!desktop.CycleUntil(state.range(0))) return state.SkipWithError(desktop.Problem().c_str());
    state.counters["heap_MB"] = HeapMegabytes();
    state.counters["rss_MB"] = ResidentMegabytes();
    state.counters["objects"] = static_cast<double>(kitcore::LiveCount());
    unsigned long paints = kit::DisplayPaints();
    for (auto _ : state)
        if (!desktop.Cycle()) return state.SkipWithError(desktop.Problem().c_str());
    if (drawn) state.counters["paints_per_cycle"] = static_cast<double>(kit::DisplayPaints() - paints) / static_cast<double>(state.iterations());
    state.SetLabel("processor time per cycle after " + std::to_string(state.range(0)) + " cycles");
}

void BM_OpenAndCloseItems(benchmark::State& state) { RunCycles(state, false); }
void BM_OpenAndCloseItemsDrawn(benchmark::State& state) { RunCycles(state, true); }

// The drawn cycles are counted apart: in one run they come after the headless ones, on the same
// desktop.
BENCHMARK(BM_OpenAndCloseItems)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndCloseItemsDrawn)->Arg(100)->Arg(1000)->Iterations(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
