// Listing 100,000 suspense entries page by page, as the Document Listing asks for them: the first
// page, then "more" after each page's saved key. Reports pages per second over the whole file,
// and the time of one page at the start of the file and at its end measured side by side in one
// run (their ratio should stay near 1: a page reads what it shows, wherever it lies).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/rlx/tests/host_fixture.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kRows = 20;

class BenchHost : public RlxHostTest {
public:
    void Start() {
        SetUp();
        session = OpenSession();
        rlx::RunHostScript(
            "BEGIN;\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kEntries) + ")\n"
            "INSERT INTO suspense(entry_no, doc_key, batch_key, organization) "
            "SELECT 100000 + i, '|||PAY|BN|' || printf('%08d', i) || '|', '', 'ORGB' FROM n;\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kEntries) + ")\n"
            "INSERT INTO suspense_values SELECT 100000 + i, 'DOC_NUMBER', printf('%08d', i) FROM n;\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kEntries) + ")\n"
            "INSERT INTO suspense_values SELECT 100000 + i, 'STATUS', 'SAVED' FROM n;\n"
            "COMMIT;\n");
        view = SustiCreateTableViewSub1(session, "SUSF", 0, nullptr, nullptr);
        SustiOpenTableViewSub1(view, session, nullptr);
        SustiSetSec2(view, "ORGB");
    }
    void Stop() {
        SustiFreeTableView(&view, nullptr);
        TearDown();
    }
    void TestBody() override {}

    // The 58-character header of a listing request: key flag, type, code, seek limit 0, rows.
    static std::string Header(bool keyFlag, const char* type, const char* code) {
        char text[80];
        std::snprintf(text, sizeof text, "%1s%1s%-2s%1s%1s%012d%02d%34s%04d", keyFlag ? "Y" : " ", type, code, " ", " ", 0,
                      0, "", kRows);
        return text;
    }
    // "More" after the entry numbered n: the key printed at the suspense map's widths.
    static std::string MoreAfter(int n) {
        char key[40];
        std::snprintf(key, sizeof key, "%-4.4s%-4.4s%-6.6s%-4.4s%-4.4s%08d    ", "", "", "", "PAY", "BN", n);
        return Header(true, "3", "04") + key;
    }
    int Execute(const std::string& request) { return SustiExecute(view, request.c_str(), nullptr); }
    int Records() { return SustiGetNumRecs(SustiGetSustiHandle(view)); }
    bool NoMore() { return (SustiGetReturnFlags(SustiGetSustiHandle(view)) & LISTING_FLAG_NO_MORE) != 0; }
    // The request of the page after the one shown: after its saved key.
    std::string NextPage() {
        const char* saved = SustiGetSaveDocKey(SustiGetSustiHandle(view));
        return MoreAfter(std::atoi(saved + 27));
    }

    QUORSESSION session = nullptr;
    SUSTIVIEW view = nullptr;
};

void BM_ListAllPages(benchmark::State& state) {
    BenchHost host;
    host.Start();
    long long pages = 0;
    for (auto _ : state) {
        host.Execute(BenchHost::Header(false, "4", "01"));
        ++pages;
        while (!host.NoMore()) {
            if (host.Execute(host.NextPage()) != 0) break;
            ++pages;
        }
    }
    state.counters["pages"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["entries"] = kEntries;
    state.SetLabel("pages per second over the whole file");
    host.Stop();
}
BENCHMARK(BM_ListAllPages)->Iterations(1)->Unit(benchmark::kMillisecond);

// One page after the 20th entry and one after the 99,960th, taken in turns in the same loop.
void BM_PageAtStartAndEnd(benchmark::State& state) {
    BenchHost host;
    host.Start();
    const std::string start = BenchHost::MoreAfter(kRows), end = BenchHost::MoreAfter(kEntries - 2 * kRows);
    double startSeconds = 0, endSeconds = 0;
    long long rounds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        host.Execute(start);
        auto t1 = std::chrono::steady_clock::now();
        host.Execute(end);
        auto t2 = std::chrono::steady_clock::now();
        startSeconds += std::chrono::duration<double>(t1 - t0).count();
        endSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++rounds;
        if (host.Records() != kRows) state.SkipWithError("a page did not hold a page of entries");
    }
    state.counters["start_us"] = startSeconds / static_cast<double>(rounds) * 1e6;
    state.counters["end_us"] = endSeconds / static_cast<double>(rounds) * 1e6;
    state.counters["end_over_start"] = endSeconds / startSeconds;
    state.SetLabel("time of a page at the start and at the end of the file");
    host.Stop();
}
BENCHMARK(BM_PageAtStartAndEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
