// annexdesk: the attachments console. The start routine prepares the kit, the libraries and the
// window classes; main checks the environment, signs the user on, builds the desktop of the
// logical application "ANNEXDESK" and runs the kit's event loop until the main window closes.
// Headless runs take their input from the interaction script HL_KIT_SCRIPT and leave a journal
// in HL_KIT_JOURNAL.
#include <cstdlib>
#include <string>

#include "annex/annexdesk/console.h"
#include "annex/annexstart/annexstart.h"
#include "dkl/shell/dkl.h"
#include "platform/frl/frl.h"
#include "platform/gatein/gatein.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/os/usage.h"
#include "platform/routeview/routeview.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"

namespace {

constexpr const char* kUsage =
    "usage: annexdesk\n"
    "The attachments console: signs the user on and runs the archive, restore, purge and audit\n"
    "panels of the attachments until the main window closes. No options.\n"
    "Environment: HL_PATH (user folder and resource catalogues), HL_HOSTDB (the host),\n"
    "HL_KIT_SCRIPT (interaction script) and HL_KIT_JOURNAL (journal) for headless runs.\n";

constexpr const char* kTitle = "HALCYON Attachments Console";

void S_Alert(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

// Step 2: HL_PATH must be set and not blank.
void S_CheckEnvironment() {
    const char* path = std::getenv("HL_PATH");
    if (path && !ParseIsStrSpaces(path)) return;
    char text[128];
    std::snprintf(text, sizeof text, path ? "\nERROR : Environment variable %s not valid"
                                          : "\nERROR : Environment variable %s not set",
                  "HL_PATH");
    STR_Printf("%s", text);
    S_Alert(text);
    ERR_FailSilent();
}

// Steps 6 and 11: the splash window shown while the console starts.
void* S_ShowSplash(const char* modulePath) {
    if (FRL_SkipLoadingSplashScreen(modulePath) != 0) return nullptr;
    void* splash = WIN_Load("ACABOUT", "Win2");
    if (!splash) return nullptr;
    WIN_Init(splash);
    WIN_Show(splash);
    return splash;
}

int S_Main(int, char** argv) {
    TryFrame frame("acmain");
    _ProfileRec* profile = nullptr;
    void* mainWin = nullptr;
    try {
        S_CheckEnvironment();
        DKL_LibInit();
        ROUTEVIEW_LibInit();
        GATEIN_LibInit();
        RES_LoadModule("SIGNON", "SIGNON.DAT");
        RES_LoadModule("annexdesk", "annexdesk.dat");
        RES_LoadModule("ACABOUT", "ACABOUT.DAT");
        WMGR_SetWaitState(nullptr, 1);
        void* splash = S_ShowSplash(argv && argv[0] ? argv[0] : "");
        if (ProfCreateProfile(&profile) != PROF_DONE) {
            STR_Printf("Unable to Create Profile Record \n");
            S_Alert("Unable to Create Profile Record \n");
            ERR_FailSilent();
        }
        if (!GATEIN_DesktopSignon(profile, nullptr, nullptr, kTitle)) {
            if (splash) WIN_Close(splash);
            ProfDestroyProfile(&profile);
            return 0;
        }
        mainWin = CWIN_DesktopInitialize(profile, "DESKTOP", "ANNEXDESK");
        if (!mainWin) {
            if (splash) WIN_Close(splash);
            ProfDestroyProfile(&profile);
            return 0;
        }
        profile = nullptr;   // the desktop's now
        S_SetUpMainWin(mainWin);
        WIN_Init(mainWin);
        S_StartMainWin(mainWin);
        if (splash) WIN_Close(splash);
        WMGR_SetWaitState(nullptr, 0);
        WIN_Show(mainWin);
        EVT_Flush();
        EVT_MainLoop();
        // A script that ran out leaves the window open: it closes as the user's Exit would.
        if (void* open = WMGR_GetMainWin()) WIN_Close(open);
        RES_UnloadModule("annexdesk");   // its kept instances (the audit panel's colour) go with it
        return 0;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        if (void* open = WMGR_GetMainWin()) WIN_Close(open);
        RES_UnloadModule("annexdesk");
        if (profile) ProfDestroyProfile(&profile);
        S_Alert("The HALCYON Attachments Server is unable to continue. If the problem persists, please contact "
                "your system administator.");
        return 1;
    }
}

}  // namespace

int ANNEXD_ProgramMain(int argc, char** argv) {
    return S_Main(argc, argv);
}

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    return ANNEXD_StartProgram(argc, argv);
}
