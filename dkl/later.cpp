// Temporary definitions of the desktop services that later work builds: each fails through the
// kit's error frame with "not built yet: <name>", so no caller takes it for success. None is
// pending now.
#include "dkl/dkl.h"
#include "wkres/later.h"
#include "dkl/bind.h"
#include "wkres/dwin.h"
#include "dkl/widgets.h"

namespace {
[[maybe_unused]] [[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

// Window classes of the application windows library that later work builds.
// Data-bound widget classes and field specifications of the application windows library.
