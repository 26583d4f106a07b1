// Temporary definitions of the desktop services the designer calls before the desktop offers
// them: each fails through the kit's error frame with "not built yet: <name>".
#include "rulepad/later.h"

#include "platform/kit/kit.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

void* LKUP_CreateFindCodeTBar(void*) { S_NotBuilt("LKUP_CreateFindCodeTBar"); }
