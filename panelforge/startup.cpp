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
#include "platform/os/os.h"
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

// Whether a search-path entry is the lib folder of home (either separator, a trailing one allowed).
bool S_IsLibOf(std::string entry, const std::string& home) {
    while (entry.size() > 1 && (entry.back() == '/' || entry.back() == '\\')) entry.pop_back();
    if (entry.size() < 4 || entry.compare(entry.size() - 3, 3, "lib") != 0) return false;
    char separator = entry[entry.size() - 4];
    if (separator != '/' && separator != '\\') return false;
    std::string parent = entry.substr(0, entry.size() - 4);
    return home.empty() || parent == home;
}

}  // namespace

std::string PF_LibDirFor(const char* vevo, const char* lhome, const char* rhome) {
    if (!vevo) return "";
    // The path is written as the platform writes search paths (":" or ";", "/") or as the
    // installation's settings do (";", "\\"); a home is matched either way.
    std::vector<std::string> entries = os::SplitSearchPath(vevo);
    auto libOf = [&](const char* home) -> std::string {
        if (!home || !*home) return "";
        std::string trimmed = home;
        while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
        for (const std::string& entry : entries)
            if (S_IsLibOf(entry, trimmed)) return entry;
        return "";
    };
    if (std::string dir = libOf(lhome); !dir.empty()) return dir;
    if (std::string dir = libOf(rhome); !dir.empty()) return dir;
    for (const std::string& entry : entries)
        if (S_IsLibOf(entry, "")) return entry;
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

void PF_Prepare(int argc, char** argv) {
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
}

int PF_Start(int argc, char** argv) {
    PF_Prepare(argc, argv);
    char saved[512] = "";
    bool haveSaved = getcwd(saved, sizeof saved) != nullptr;
    int changed = S_ChangeToLibDir();
    REDIT_Run();
    if (changed && haveSaved && chdir(saved) != 0) STR_Printf("Cannot return to %s\n", saved);
    S_Terminate();
    return 0;
}
