// Temporary definitions of the chart specification class that other work builds:
// each fails through the kit's error frame with "not built yet: <name>".
#include "platform/kit/kit.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

int CHTSP_IsDefaultWin(void*) { S_NotBuilt("CHTSP_IsDefaultWin"); }
const char* CHTSP_GetWinName(void*) { S_NotBuilt("CHTSP_GetWinName"); }
