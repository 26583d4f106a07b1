// The desktop program's start-up: start routine, libraries, resource libraries and sign-on.
#include "hldesk/startup.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/shell/hlnav.h"
#include "dkl/datawin/lkup.h"
#include "wkres/wkres_access.h"
#include "platform/gatein/gatein.h"
#include "platform/os/os.h"
#include "platform/routeview/routeview.h"
#include "utilbox/parse.h"
#include "dkl/shell/classes.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/twin.h"
#include "wkres/appwin/useropts.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/specs.h"
#include "wkres/wkres.h"

namespace hldesk {

namespace {

std::string S_Value(_ProfileRec* profile, const char* section, const char* variable) {
    char* value = nullptr;
    if (ProfGetVarValue(profile, section, variable, &value) != PROF_DONE || !value) return std::string();
    return value;
}

std::string S_Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The window and specification classes, in the order the desktop registers them; the classes of
// the desktop's later layers join this list as they are built.
void S_RegisterClasses() { dkl::InstallDesktopClasses(); }

// The signed-on user's INI file, user id, password and profile file "<USER>.PRO" when there is one.
// A password changed at sign-on leaves the file enciphered under the old one, the profile's own
// password, until the desktop saves it under the new one ([DESKTOP] "NEWPASSWORD").
bool S_SetUpProfile(_ProfileRec* profile) {
    std::string userId = S_Upper(S_Value(profile, "DESKTOP", "USERID"));
    std::string password = S_Value(profile, "DESKTOP", "PASSWORD");
    std::string newPassword = S_Value(profile, "DESKTOP", "NEWPASSWORD");
    bool changed = !newPassword.empty() && newPassword == password;
    const char* old = ProfGetPassword(profile);
    std::string filePassword = changed && old && *old ? old : password;
    std::string iniName = userId + ".INI";
    std::string ini = os::IsSafeName(iniName) ? os::FindFile(iniName, os::SearchPath("HL_PATH")) : std::string();
    if (ini.empty()) {
        STR_Printf("hldesk: no INI file %s along HL_PATH\n", iniName.c_str());
        return false;
    }
    ProfSetUserId(profile, userId.c_str());
    ProfSetPassword(profile, filePassword.c_str());
    ProfSetEncryptEnable(profile, 1);
    int loaded = ProfLoadProfileFile(profile);
    if (loaded != PROF_DONE) ProfSetProfileFile(profile, os::JoinPath(os::DirName(ini), userId + ".PRO").c_str());
    // The values just validated are the desktop's, whatever the profile file held.
    ProfSetUserId(profile, userId.c_str());
    ProfSetPassword(profile, password.c_str());
    ProfSetINIFile(profile, ini.c_str());
    ProfUpdateVar(profile, "DESKTOP", "USERID", userId.c_str());
    ProfUpdateVar(profile, "DESKTOP", "PASSWORD", password.c_str());
    if (changed) ProfUpdateVar(profile, "DESKTOP", "NEWPASSWORD", newPassword.c_str());
    else ProfRemoveVar(profile, "DESKTOP", "NEWPASSWORD");
    return true;
}

}  // namespace

void StartRoutine() {
    ERR_Master();
    ERR_Init();
    for (const char* name : {"zi.vez", "oit.dbg", "error.log"}) os::RemoveFile(name);
    WKRES_Init();
    S_RegisterClasses();
}

// The grids' colours, focus keys, column menu, edit menu and cell editor.
constexpr const char* kGridModules[] = {"APPLCOLR", "DklKeys", "LBoxPopUpMod", "PopUp", "ZMXEdLbx"};

bool PrepareLibraries() {
    const char* path = std::getenv("HL_PATH");
    if (!path || ParseIsStrSpaces(path)) {
        STR_Printf("hldesk: HL_PATH is not set\n");
        return false;
    }
    DKL_LibInit();
    ROUTEVIEW_LibInit();
    GATEIN_LibInit();
    if (!RES_LoadModule("MAIN", "MAIN.DAT")) return false;
    if (!RES_LoadModule("SIGNON", "SIGNON.DAT")) return false;
    // The navigator's, its Business Functions object's and the GoTo panel's windows and menus.
    if (!RES_LoadModule("HLNAV", "HLNAV.DAT")) return false;
    if (!RES_LoadModule("BHNAV", "BHNAV.DAT")) return false;
    if (!RES_LoadModule("goto", "goto.DAT")) return false;
    for (const char* module : kGridModules)
        if (!RES_LoadModule(module, (std::string(module) + ".DAT").c_str())) return false;
    // The toolbar's customisation window, a button's attributes window (its pop-up menu's
    // "Button attributes...") and the toolbar files' messages.
    for (const char* module : {"TBarNB", "ButAttrib", "TBApi"})
        if (!RES_LoadModule(module, (std::string(module) + ".DAT").c_str())) return false;
    // The bookmark dialog and the bookmark lists' pop-up menu.
    if (!RES_LoadModule("HLBM", "HLBM.DAT")) return false;
    // The save-profile window, the help keys, the go-to-line dialog, the sticky note window and
    // the product information window.
    for (const char* module : {"PwdMain", "CHelp", "GotoLine", "StickMod", "AABOUT"})
        if (!RES_LoadModule(module, (std::string(module) + ".DAT").c_str())) return false;
    // The numbered warnings of the windows and lookups (the record view's help among them).
    if (!RES_LoadModule("msgs", "msgs.DAT")) return false;
    return true;
}

bool SignOn(_ProfileRec* profile) {
    if (!GATEIN_ProcessPanel("GATEIN_DESKTOP_1", profile, "DESKTOP", nullptr, nullptr, 0, 0)) return false;
    if (!S_SignonRetry(profile, nullptr)) return false;
    return S_SetUpProfile(profile);
}

void ReadUserOptions(_ProfileRec* profile) {
    const char* ini = ProfGetINIFile(profile);
    if (ini && *ini) CWIN_InitUserOptionsFromINI(ini);
}

void OpenErrorBox(void* mainWin) {
    TryFrame frame("hldesk");
    try {
        void* box = EBOX_LoadInit(mainWin);
        if (box) CWIN_SetEBoxWin(mainWin, box);
        else STR_Printf("hldesk: the error box could not be loaded\n");
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        STR_Printf("hldesk: the error box could not be loaded\n");
    }
}

void ReleaseLibraries() {
    // Every module that holds kept instances (the options' colours, the grids' column
    // specifications) is unloaded, which frees them; the others hold nothing to free.
    std::vector<std::string> modules;
    for (void* kept = RES_First(); kept; kept = RES_Next(kept)) {
        const char* module = RES_GetModule(kept);
        if (module && (modules.empty() || modules.back() != module)) modules.emplace_back(module);
    }
    for (const std::string& module : modules) RES_UnloadModule(module.c_str());
}

void EndOpenDesktop(void* mainWin) {
    if (!mainWin) return;
    HLNAV_NavigatorTerminate(mainWin);
    LKUP_DestroyFindCodeTBar();
    CWIN_DesktopExit(mainWin);
    RES_Destroy(mainWin);
}

void ShowDesktop(void* mainWin, _ProfileRec* profile) {
    WIN_Init(mainWin);
    WIN_Show(mainWin);
    ReadUserOptions(profile);
    LKUP_CreateFindCodeTBar();
    OpenErrorBox(mainWin);
    OpenDefaultToolbar(mainWin);
    HLNAV_NavigatorLoadInitShow();
    OpenDefaultWindow(mainWin);
}

}  // namespace hldesk
