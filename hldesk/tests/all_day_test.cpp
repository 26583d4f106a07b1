// The desktop open all day keeps no memory of the cycles a person makes: after a warm-up, further
// mixed cycles (menus, the navigator's areas, a business function's windows opened and closed,
// the scratch pad setup and the to-do list) leave the heap in use where it was. hldesk runs in
// this process as its main starts it, each command as its event loop runs it.
#include <gtest/gtest.h>

#include <cstdio>

#include "hldesk/tests/desktop_in_process.h"

namespace {

TEST(DesktopAllDay, MixedCyclesLeaveTheHeapWhereItWas) {
    double grown = 0;
    {
        hldesk_day::Desktop desktop;
        ASSERT_TRUE(desktop.Ready()) << desktop.Problem();
        std::vector<std::string> cycle;
        for (const auto* part : {&hldesk_day::kMenuCycle, &hldesk_day::kAreaCycle, &hldesk_day::kFunctionCycle,
                                 &hldesk_day::kToolsCycle})
            cycle.insert(cycle.end(), part->begin(), part->end());
        constexpr int kWarmUp = 20, kCycles = 80;
        // Nothing asks for the host emulator's call log here, so, as in a person's desktop, it
        // keeps none.
        for (int i = 0; i < kWarmUp; ++i) ASSERT_TRUE(desktop.Cycle(cycle)) << desktop.Problem();
        const double before = hldesk_day::HeapInUse();
        for (int i = 0; i < kCycles; ++i) ASSERT_TRUE(desktop.Cycle(cycle)) << desktop.Problem();
        grown = (hldesk_day::HeapInUse() - before) / kCycles;
    }
    kit::Reset();
    std::printf("heap kept per mixed cycle: %.1f bytes\n", grown);
    // A kept byte or two per cycle is the allocator's noise; a record per cycle is not.
    EXPECT_LT(grown, 64.0) << "bytes kept per mixed cycle";
}

}  // namespace
