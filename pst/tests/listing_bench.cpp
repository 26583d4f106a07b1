// Listing a mailbox through the Simple MAPI library, as the workflow inbox lists it: a box of 1,000
// messages and one of 3,000, timed side by side in one run (their ratio should stay near 3: each
// step to the next message goes on from the walk's listing rather than listing the folder again),
// and the heap in use over 2,000 listings of a 100-message box (it should stay where it was).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/mail/store/mailstore.h"
#include "platform/os/memory_use.h"
#include "platform/os/os.h"
#include "pst/driver/driver.h"

namespace {

// A store whose users' boxes hold the given numbers of copies of one workflow message.
class Boxes {
public:
    Boxes() {
        dir_ = os::MakeTempDirectory("pstbench");
        setenv("HL_MAPI_STORE", os::JoinPath(dir_, "store").c_str(), 1);
        setenv("HL_PATH", HL_BINARY_DIR "/lib", 1);
        mailstore::Store store(os::JoinPath(dir_, "store"));
        store.AddUser("alice", "Alice Archer", "pw-a");
        for (const char* user : {"b100", "b1000", "b3000"}) store.AddUser(user, user, "pw");
        std::ostringstream out;
        pstdrive::Driver sender(out);
        sender.Load("PSTMAPI.DLL");
        sender.RunScenario({"logon alice pw-a", "send to=b100 subject=\"task\" worker=W1 app=APP priority=1", "logoff"});
        mailstore::Message message;
        store.Read("b100", store.MessageIds("b100").front(), message);
        for (auto [user, count] : {std::pair{"b100", 99}, {"b1000", 1000}, {"b3000", 3000}})
            for (int i = 0; i < count; ++i) store.Deliver(user, message);
    }
    ~Boxes() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

private:
    std::string dir_;
};

// Seconds to log on as the user and list the box, once.
double ListOnce(pstdrive::Driver& driver, const std::string& user) {
    auto start = std::chrono::steady_clock::now();
    driver.RunScenario({"logon " + user + " pw", "list", "logoff"});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ListingThreeThousandAgainstOneThousand(benchmark::State& state) {
    Boxes boxes;
    std::ostringstream out;
    pstdrive::Driver driver(out);
    driver.Load("PSTMAPI.DLL");
    double small = 0, large = 0;
    for (auto _ : state) {
        small += ListOnce(driver, "b1000");
        large += ListOnce(driver, "b3000");
        out.str("");
    }
    state.counters["list_1000_ms"] = small * 1000 / static_cast<double>(state.iterations());
    state.counters["list_3000_ms"] = large * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio_3000_to_1000"] = large / small;
    state.SetLabel("3,000 messages against 1,000, side by side (linear: near 3)");
}
BENCHMARK(BM_ListingThreeThousandAgainstOneThousand)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_HeapOverTwoThousandListings(benchmark::State& state) {
    Boxes boxes;
    std::ostringstream out;
    pstdrive::Driver driver(out);
    driver.Load("PSTMAPI.DLL");
    double grown = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i, out.str("")) ListOnce(driver, "b100");
        const double before = static_cast<double>(memory_use::HeapInUse());
        for (int i = 0; i < 2000; ++i, out.str("")) ListOnce(driver, "b100");
        grown = (static_cast<double>(memory_use::HeapInUse()) - before) / 1024.0;
    }
    state.counters["heap_grown_kb"] = grown;
    state.SetLabel("heap in use from listing 50 to listing 2,050 of a 100-message box");
}
BENCHMARK(BM_HeapOverTwoThousandListings)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
