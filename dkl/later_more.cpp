// Temporary definitions of services that other work builds beside this one (the navigator,
// code lookups, document opening, charts, the demonstration windows): each fails through the
// kit's error frame with "not built yet: <name>".
#include "dkl/oicom.h"
#include "dkl/push.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

TVIEW_Node* HLNAV_GetNodeSelected(void*) { S_NotBuilt("HLNAV_GetNodeSelected"); }
