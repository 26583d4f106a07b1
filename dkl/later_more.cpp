// Temporary definitions of services that other work builds beside this one (the navigator,
// document opening, charts, the demonstration windows): each fails through the
// kit's error frame with "not built yet: <name>".
#include "dkl/oicom.h"
#include "dkl/push.h"
#include "dkl/wmgr_doc.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

void* CHWIN_OpenChartWin(const char*, const char*, void*) { S_NotBuilt("CHWIN_OpenChartWin"); }
