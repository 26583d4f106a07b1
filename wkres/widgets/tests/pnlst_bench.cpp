// Scrolling a document's lines through a panel list of six row panels: the time per page (six
// panels re-pointed and their fields shown) for documents of 60, 1,000 and 10,000 lines, measured
// side by side in one run. The pool never grows with the lines, so neither should the time.
#include <benchmark/benchmark.h>

#include <string>

#include "dkl/testing/doc_fixture.h"

namespace {

// The document fixture outside a test: set up once per document size.
class BenchDesk : public DocFixture {
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    void TestBody() override {}

    // An invoice of n lines in the host, opened in its window; the list of six panels.
    void* OpenLines(int n) {
        std::string number = std::to_string(90000000 + n);
        std::string sql = "BEGIN;\nINSERT INTO documents VALUES ('|||INV|AP|" + number + "|', 'INV', 'SAVED', 'W', 0);\n";
        for (int i = 1; i <= n; ++i) {
            sql += "INSERT INTO document_lines VALUES ('|||INV|AP|" + number + "|', 'DOCD', " + std::to_string(i) + ");\n";
            sql += "INSERT INTO document_values VALUES ('|||INV|AP|" + number + "|', 'DOCD', " + std::to_string(i) +
                   ", 'DESCR', 'line " + std::to_string(i) + "');\n";
        }
        rlx::RunHostScript(sql + "COMMIT;\n");
        OpenInvoice(number.c_str());
        return kit::Find("Win1.Lines");
    }
};

void BM_PageThroughLines(benchmark::State& state) {
    BenchDesk desk;
    desk.Start();
    void* list = desk.OpenLines(static_cast<int>(state.range(0)));
    if (!list || PNLST_GetNumRowPanels(list) != 6) {
        state.SkipWithError("the invoice's panel list did not bind");
        desk.Stop();
        return;
    }
    int rows = PNLST_GetNumRows(list);
    for (auto _ : state) {
        if (PNLST_GetTopRow(list) + PNLST_GetNumRowPanels(list) >= rows - 1) pnlst::ShowFromRow(list, 0);
        else PNLST_PageUp(list);
        benchmark::DoNotOptimize(PNLST_GetTopRow(list));
    }
    state.counters["panels"] = PNLST_GetNumRowPanels(list);
    state.counters["lines"] = rows;
    state.SetLabel("time per page");
    desk.Stop();
}
BENCHMARK(BM_PageThroughLines)->Arg(60)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
