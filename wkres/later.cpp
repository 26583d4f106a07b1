// Temporary definitions of the library's parts that later work builds: each fails through the
// kit's error frame with "not built yet: <name>", so no caller takes it for success.
#include "wkres/later.h"

#include "platform/kit/kit.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

int BHNAV_GetBFuncIndexes(void*, int*, int*) { S_NotBuilt("BHNAV_GetBFuncIndexes"); }
const char* BHWGT_GetBFuncLabelFromInfo(void*) { S_NotBuilt("BHWGT_GetBFuncLabelFromInfo"); }

