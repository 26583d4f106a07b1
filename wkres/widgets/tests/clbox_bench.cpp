// The grid over many host lines: host rows read into a table view page by page (at most 9,999
// lines a view), the grid refreshed from each page and scrolled from its first row to its last.
// Reports rows per second and the process's peak memory; the per-row time at several page sizes
// shows that filling stays linear in the number of rows. Run by hand, not by CTest.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/specs.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/appwin/twin.h"

namespace {

constexpr int kTotal = 100000;
constexpr int kPage = 9999;

// The desktop fixture outside a test: a host, a profile, a main window and FIN's session.
class Bench : public DeskFixture {
public:
    void TestBody() override {}
    void Start(int pageRows) {
        SetUp();
        TWIN_Install();
        COLSP_Install();
        CLBOX_Install();
        std::string rc = "module VEND\n"
                         "object C1 : ColSp { FieldName = \"ITEM\" Header = \"Item\" Type = \"N\" TERMPRESSFields = (\"ITEM\") EditWidth = 12 }\n"
                         "object C2 : ColSp { FieldName = \"DESCR\" Header = \"Description\" Type = \"N\" TERMPRESSFields = (\"DESCR\") EditWidth = 30 }\n"
                         "object C3 : ColSp { FieldName = \"PRICE\" Header = \"Price\" Type = \"N\" TERMPRESSFields = (\"PRICE\") EditWidth = 10 }\n"
                         "window Win1 : TWin { CLBox Lines_LBOX { rows = " + std::to_string(pageRows) +
                         " cols = 3 ColSpecs = (VEND.C1, VEND.C2, VEND.C3) } }\n";
        kitres::Library library;
        std::string error;
        kitres::ParseScript(rc, library, error);
        std::string path = os::JoinPath(dir_, "VEND.DAT");
        os::WriteWholeFile(path, kitres::WriteLibrary(library));
        RES_LoadFile(path.c_str());
        session_ = ConnectFin();
    }
    void Stop() { TearDown(); }
    void* Main() const { return main_; }

    // kTotal host rows under vendors P000, P001, ... in pages of pageRows.
    void FillHost(int pageRows) {
        std::string sql = "BEGIN;\n";
        for (int row = 0; row < kTotal; ++row) {
            std::string n = std::to_string(row + 100), key = "P" + std::to_string(row / pageRows);
            for (const char* field : {"ITEM", "DESCR", "PRICE"})
                sql += "INSERT INTO table_rows VALUES ('VEND', " + n + ", '" + key + "', '" + field + "', '" +
                       std::string(field) + n + "');\n";
        }
        rlx::RunHostScript(sql + "COMMIT;\n");
    }

    QUORSESSION session_ = nullptr;
};

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One page: the host read, the grid's refresh and a scroll from the first row to the last.
void FillAndScroll(Bench& bench, void*& win, void*& grid, int pageRows, int page) {
    GTIVIEW view = GtiCreateTableView(bench.session_, "VEND", pageRows, "", 1000, nullptr);
    GtiOpenTableView(view, bench.session_, nullptr);
    GtiSetHeaderField(view, "VEND_NUM", ("P" + std::to_string(page)).c_str(), nullptr);
    GtiSetActionRequest(view, 1001);
    GtiExecute(view, view, nullptr, nullptr);
    win = TWIN_Open(view, bench.Main(), "FIN", 0);
    WIN_Init(win);
    grid = kit::Find("Win1.Lines_LBOX");
    RES_NotifyData(grid, 10001, nullptr);
    for (int r = 1; r < pageRows; ++r) CLBOX_NextRow(grid, LBOX_GetCur(grid));
}

void BM_GridFillAndScroll(benchmark::State& state) {
    int pageRows = static_cast<int>(state.range(0));
    Bench bench;
    bench.Start(pageRows);
    bench.FillHost(pageRows);
    int pages = (kTotal + pageRows - 1) / pageRows;
    int64_t rows = 0;
    for (auto _ : state) {
        for (int page = 0; page < pages; ++page) {
            void* win = nullptr;
            void* grid = nullptr;
            FillAndScroll(bench, win, grid, pageRows, page);
            benchmark::DoNotOptimize(CLBOX_GetCellContents(grid, pageRows, 1));
            rows += pageRows;
            state.PauseTiming();
            WIN_Close(win);
            state.ResumeTiming();
        }
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["peak_kB"] = static_cast<double>(PeakKilobytes());
    bench.Stop();
}

// The grid alone over one page already read: refresh from the view and scroll end to end. The
// time per row at several sizes shows that filling is linear in the number of rows.
void BM_GridRefreshOnePage(benchmark::State& state) {
    int pageRows = static_cast<int>(state.range(0));
    Bench bench;
    bench.Start(pageRows);
    bench.FillHost(pageRows);
    void* win = nullptr;
    void* grid = nullptr;
    FillAndScroll(bench, win, grid, pageRows, 0);
    int64_t rows = 0;
    for (auto _ : state) {
        RES_NotifyData(grid, 10001, nullptr);
        for (int r = 1; r < pageRows; ++r) CLBOX_NextRow(grid, LBOX_GetCur(grid));
        rows += pageRows;
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["us/row"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    WIN_Close(win);
    bench.Stop();
}

}  // namespace

BENCHMARK(BM_GridRefreshOnePage)->Arg(1000)->Arg(3000)->Arg(kPage)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFillAndScroll)->Arg(1000)->Arg(3000)->Arg(kPage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
