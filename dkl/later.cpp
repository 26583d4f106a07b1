// Temporary definitions of the desktop services that later work builds: each fails through the
// kit's error frame with "not built yet: <name>", so no caller takes it for success.
#include "dkl/dkl.h"
#include "wkres/later.h"
#include "dkl/bind.h"
#include "wkres/dwin.h"
#include "dkl/widgets.h"
#include "dkl/bhedit.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

void BFTBR_CalculateBFToolbarMaxBut(void*) { S_NotBuilt("BFTBR_CalculateBFToolbarMaxBut"); }
void BHNAV_ShowHideBFuncTBar(void*) { S_NotBuilt("BHNAV_ShowHideBFuncTBar"); }
// Window classes of the application windows library that later work builds.
// Data-bound widget classes and field specifications of the application windows library.
// ---- Temporary: the navigator's detail list, built alongside in another branch (drop at merge).
// Without a detail list there is no refresh mark to keep and nothing to refill.
void BHNAV_SetDetailData(void*, int) {}
int BHNAV_FillDetailList(void*, TVIEW_Node*) { return 0; }
