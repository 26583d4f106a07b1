// The kit's start and end as programs call them: the generic-window library's start, class
// installation and end, and the trace output's mode. The headless kit has its window classes
// built in and one trace output (the diagnostic output, written to standard error), so these
// record the program's progress through its start and refuse what is out of order.
#include <atomic>

#include "platform/kit/kit.h"

namespace {
std::atomic<int> g_gwState{0};   // 0 not started, 1 started, 2 classes installed
std::atomic<int> g_printMode{0};
}  // namespace

int GW_Init() {
    int expected = 0;
    g_gwState.compare_exchange_strong(expected, 1);
    return 1;
}

int GW_Install() {
    int expected = 1;
    if (g_gwState.compare_exchange_strong(expected, 2)) return 1;
    return expected == 2 ? 1 : 0;
}

int GW_Exit() { return g_gwState.exchange(0) != 0 ? 1 : 0; }

int GW_IsStarted() { return g_gwState.load() != 0 ? 1 : 0; }

int STR_SetPrintMode(int mode) {
    if (mode != 0) return -1;
    return g_printMode.exchange(mode);
}
