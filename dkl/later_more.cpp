// Temporary definitions of services that other work builds beside this one: each fails through
// the kit's error frame with "not built yet: <name>". None is pending now.
#include "dkl/oicom.h"
#include "dkl/push.h"
#include "dkl/wmgr_doc.h"

namespace {
[[maybe_unused]] [[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace
