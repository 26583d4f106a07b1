// Temporary definitions of services that other work builds beside this one (the navigator,
// document opening, charts, the demonstration windows): each fails through the
// kit's error frame with "not built yet: <name>".
#include "dkl/oicom.h"
#include "dkl/push.h"
#include "dkl/wmgr_doc.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

void* ACTN_OpenDocumentWin(char*, const char*, char, const char*) { S_NotBuilt("ACTN_OpenDocumentWin"); }
void* SUSF_OpenSuspenseFileWin(const char*, const char*, void*, char*, int, int, void*, int, int) {
    S_NotBuilt("SUSF_OpenSuspenseFileWin");
}
void* CHWIN_OpenChartWin(const char*, const char*, void*) { S_NotBuilt("CHWIN_OpenChartWin"); }
// The image demonstration's button: a press needs the demonstration window; every other event is
// the kit's button default, so windows holding the button load and close.
int IMDEMO_PushNfy(void* button, int event) {
    if (event == 150) S_NotBuilt("IMDEMO_PushNfy");
    return BUT_DefNfy(button, event);
}
