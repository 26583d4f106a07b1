// Small helpers of the library: the catalogue reports of INI reading and the process's one
// desktop record.
#include <cstdlib>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "utilbox/elog.h"
#include "wkres/internal.h"
#include "platform/os/utf8.h"

namespace wkres {

void ReportCatalogue(const char* function, long offset, const char* key) {
    char* text = ElogCreateMsg(offset, "UTILBOX", key ? key : "");
    char line[300];
    os::Utf8CopyTo(line, sizeof line, text ? text : "");
    std::free(text);
    line[std::strcspn(line, "\r\n")] = '\0';
    ErrorLog(0, function, "%s", line);
}

void FailHostStep(ElogRecord* rec) {
    WMGR_SetWaitState(WMGR_GetMainWin(), 0);
    Alert(ALRTW_INFO, rec->text);
    ERR_FailSilent();
}

namespace {
DesktopRec* g_desktop = nullptr;
}

DesktopRec* CurrentDesktop() { return g_desktop; }
void SetCurrentDesktop(DesktopRec* desktop) { g_desktop = desktop; }

}  // namespace wkres
