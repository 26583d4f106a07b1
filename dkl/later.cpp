// Temporary definitions of the desktop services that later work builds: each fails through the
// kit's error frame with "not built yet: <name>", so no caller takes it for success.
#include "dkl/dkl.h"
#include "wkres/later.h"
#include "dkl/bind.h"
#include "wkres/dwin.h"
#include "dkl/widgets.h"
#include "dkl/bhdet.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

// Window classes of the application windows library that later work builds.
// Data-bound widget classes and field specifications of the application windows library.
void LKUP_ShowDocText(void*) { S_NotBuilt("LKUP_ShowDocText"); }

// ---- Hierarchy editing and properties (built on another branch; dropped when it lands) ----------
void BHEDT_NewNode(void*, TVIEW_Node*, int) { S_NotBuilt("BHEDT_NewNode"); }
int BHEDT_RenameBArea(void*, TVIEW_Node*, const char*) { S_NotBuilt("BHEDT_RenameBArea"); }
int BHEDT_RenameBFunc(void*, TVIEW_Node*, const char*) { S_NotBuilt("BHEDT_RenameBFunc"); }
int BHEDT_CheckCut(void*, TVIEW_Node*) { S_NotBuilt("BHEDT_CheckCut"); }
void BHEDT_CopyNode(void*, TVIEW_Node*) { S_NotBuilt("BHEDT_CopyNode"); }
int BHEDT_PasteNode(void*, TVIEW_Node*) { S_NotBuilt("BHEDT_PasteNode"); }
void BHEDT_RemoveNodeRecords(NodePrivateData*, void*, TVIEW_Node*) { S_NotBuilt("BHEDT_RemoveNodeRecords"); }
void BHEDT_MarkChanged(void*) { S_NotBuilt("BHEDT_MarkChanged"); }
int BHEDT_SaveAs(HierIR*) { S_NotBuilt("BHEDT_SaveAs"); }
int BHEDT_LoadShowProperties(void*, TVIEW_Node*, NodePrivateData*) { S_NotBuilt("BHEDT_LoadShowProperties"); }
