// Temporary definitions of the library's parts that later work builds: each fails through the
// kit's error frame with "not built yet: <name>", so no caller takes it for success.
#include "wkres/later.h"

#include "platform/kit/kit.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

void* DYNED_Create() { S_NotBuilt("DYNED_Create"); }
void DYNED_SetDefaultLists(void*) { S_NotBuilt("DYNED_SetDefaultLists"); }
void DYNED_Dispose(void*) { S_NotBuilt("DYNED_Dispose"); }
int DYNED_CheckForEvents(void*, unsigned) { S_NotBuilt("DYNED_CheckForEvents"); }
int DYNED_IsDisablePending(void*) { S_NotBuilt("DYNED_IsDisablePending"); }
void DYNED_EnableDisable(void*) { S_NotBuilt("DYNED_EnableDisable"); }
void DYNED_UpdateWgtList(void*, void*) { S_NotBuilt("DYNED_UpdateWgtList"); }


void* DYNED_CreateDesktopObject() {
    void* dynEd = DYNED_Create();
    DYNED_SetDefaultLists(dynEd);
    return dynEd;
}

unsigned DYNED_GetMenuAllEvents(void*) { S_NotBuilt("DYNED_GetMenuAllEvents"); }
int DYNED_IsMenuEventSet(void*, int) { S_NotBuilt("DYNED_IsMenuEventSet"); }
