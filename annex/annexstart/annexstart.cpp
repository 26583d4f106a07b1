// The start routine of the attachments programs: error frames, the environment array of the
// auto-update library, old trace and error files removed, the desktop library started and its
// window classes registered; then the program's main.
#include "annex/annexstart/annexstart.h"

#include "dkl/shell/classes.h"
#include "dkl/shell/dkl.h"
#include "platform/frl/frl.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"
#include "wkres/wkres.h"

namespace {

void S_ApplyEnvironmentArray() {
    if (char** env = FRL_ReadEnvVars()) {
        ParseSetEnvVars(env);
        FRL_FreeEnvArray(env);
    }
}

void S_RemoveOldTraceFiles() {
    for (const char* name : {"zi.vez", "oit.dbg", "error.log"}) os::RemoveFile(name);
}

void S_RegisterWindowClasses() {
    WKRES_Init();
    dkl::InstallDesktopClasses();
}

}  // namespace

int ANNEXD_StartProgram(int argc, char** argv) {
    ERR_Master();
    ERR_Init();
    S_ApplyEnvironmentArray();
    S_RemoveOldTraceFiles();
    STR_SetPrintMode(0);
    GW_Init();
    GW_Install();
    S_RegisterWindowClasses();
    // The program's own status is the process's: a failed start must not end with 0.
    int status = ANNEXD_ProgramMain(argc, argv);
    GW_Exit();
    return status;
}
