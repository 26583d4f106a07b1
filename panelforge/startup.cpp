// Start-up of the resource editor: the suite's environment, the kit and its editor, the desktop
// and window-class libraries with every class they register, the kit's plain procedures for the
// suite's classes while they are edited, the page registrations, the library directory, the
// editor loop and the end.
#include "panelforge/panelforge.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "dkl/shell/classes.h"
#include "dkl/shell/dkl.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "platform/frl/frl.h"
#include "utilbox/parse.h"
#include "wkres/widgets/clbox.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"

namespace {

TryFrame** g_master = nullptr;

// The page modules the registrations name, loaded from the installation's library directory.
const char* const kPageModules[] = {"FldSp", "Lkup", "CLBox", "CWin", "TWin", "ColSp", "ChtSp", "CCBox", "CCBut", "PnLst", "DPanl"};

void S_LoadPageModules() {
    for (const char* module : kPageModules) {
        std::string file = std::string(module) + ".dat";
        if (!RES_LoadModule(module, file.c_str())) STR_Printf("Page library %s not found\n", file.c_str());
    }
}

// Library files named on the command line are opened for editing, by their full paths, so that
// saving them still finds them after the change to the library directory.
void S_LoadArgumentLibraries() {
    for (int i = 1; i < APP_GetArgCount(); ++i) {
        char full[PATH_MAX];
        const char* path = realpath(APP_GetArg(i), full) ? full : APP_GetArg(i);
        if (!RES_LoadFile(path)) STR_Printf("Cannot open resource library %s\n", APP_GetArg(i));
    }
}

}  // namespace

std::string PF_LibDirFor(const char* vevo, const char* lhome, const char* rhome) {
    if (!vevo) return "";
    std::string copy = std::string(vevo) + ";";
    if (lhome && copy.find(std::string(lhome) + "\\lib;") != std::string::npos) return std::string(lhome) + "\\lib";
    if (rhome && copy.find(std::string(rhome) + "\\lib;") != std::string::npos) return std::string(rhome) + "\\lib";
    if (copy.find("\\lib;") == std::string::npos) return "";
    size_t start = 0;
    for (size_t end; (end = copy.find(';', start)) != std::string::npos; start = end + 1) {
        std::string entry = copy.substr(start, end - start);
        if (entry.size() >= 4 && entry.compare(entry.size() - 4, 4, "\\lib") == 0) return entry;
    }
    return "";
}

int S_ChangeToLibDir() {
    std::string dir = PF_LibDirFor(std::getenv("VE_VEVO"), std::getenv("HL_LHOME"), std::getenv("HL_RHOME"));
    if (dir.empty()) return 0;
    // Paths of the environment are written with back slashes; this system's directories use '/'.
    for (char& c : dir)
        if (c == '\\') c = '/';
    return chdir(dir.c_str()) == 0 ? 1 : 0;
}

void S_SetEditModeProcs() {
    CLASS_SetDefNfy(CTED_Class(), TED_DefNfy);
    CLASS_SetDefNfy(CMTED_Class(), TED_DefNfy);
    CLASS_SetDefNfy(TWIN_Class(), WIN_DefNfy);
    CLASS_SetDefNfy(DWIN_Class(), WIN_DefNfy);
    CLASS_SetDefNfy(FWIN_Class(), WIN_DefNfy);
    CLASS_SetDefNfy(CWIN_Class(), WIN_DefNfy);
    CLASS_SetDefNfy(CCBOX_Class(), CBOX_DefNfy);
    CLASS_SetDefNfy(CLBOX_Class(), LBOX_DefNfy);
}

void PF_RegisterPages() {
    FLDSPED_Register();
    LKUPED_Register();
    CLBED_Register();
    CWINED_Register();
    TWINED_Register();
    CSPED_Register();
    CHTSPED_Register();
    CCBOXED_Register();
    CCBUTED_Register();
    PNLSTED_Register();
    DPANLED_Register();
}

void S_Terminate() {
    SCVRB_Exit();
    REDIT_Exit();
    SCRPT_Exit();
    RES_Exit();
}

int PF_Start(int argc, char** argv) {
    if (char** env = FRL_ReadEnvVars()) {
        ParseSetEnvVars(env);
        FRL_FreeEnvArray(env);
    }
    g_master = ERR_Master();
    ERR_Init();
    APP_SetArgs(argc, argv);
    RES_Install();
    SCRPT_Init();
    SCRPT_Install();
    SCVRB_Init();
    SCVRB_Install();
    REDIT_SetUp();
    REDIT_Init();
    REDIT_Install();
    SCPED_Init();
    SCPED_Install();
    DKL_LibInit();
    WKRES_Init();
    WKSCR_Init();
    dkl::InstallDesktopClasses();
    WKSCR_RegisterScripts();
    WKSCR_SetStatus(1);
    WKRES_LoadInit();
    S_SetEditModeProcs();
    PF_RegisterPages();
    S_LoadPageModules();
    S_LoadArgumentLibraries();

    char saved[512] = "";
    bool haveSaved = getcwd(saved, sizeof saved) != nullptr;
    int changed = S_ChangeToLibDir();
    REDIT_Run();
    if (changed && haveSaved && chdir(saved) != 0) STR_Printf("Cannot return to %s\n", saved);
    S_Terminate();
    return 0;
}
