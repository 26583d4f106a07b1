// rulepad: the workflow rule designer. The start routine prepares the kit and the window classes;
// main checks the environment, signs the user on, builds the desktop of the logical application
// "WFMAIN", checks the workflow sign-on of every connected application, and runs the main window
// with its Workflow Setup navigator until it closes. Headless runs take their input from the
// interaction script HL_KIT_SCRIPT and leave a journal in HL_KIT_JOURNAL.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "dkl/shell/classes.h"
#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "platform/frl/frl.h"
#include "platform/gatein/gatein.h"
#include "platform/os/os.h"
#include "platform/routeview/routeview.h"
#include "dkl/shell/splash.h"
#include "dkl/shell/chelp.h"
#include "platform/os/usage.h"
#include "dkl/datawin/lkup.h"
#include "wkres/appwin/hltbr.h"
#include "rulepad/rldef.h"
#include "utilbox/elog.h"
#include "utilbox/hllst.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
#include "wkres/appwin/connect.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

// Brings the program up step by step and takes it down again. main answers a help request,
// otherwise RULEPAD_Start prepares the kit and calls RULEPAD_Main, which goes from environment
// check and resources through profile, sign-on and desktop to the event loop. The profile belongs
// to RULEPAD_Main until the desktop has been built; from then on the main window is what has to be
// ended. The flag below is shared with S_EndDesktop, which sets it before calling
// CWIN_DesktopExit, so that the exit is not run a second time.
int g_rulepadDesktopEnded = 0;

namespace {

// The designer's own resource libraries, loaded beside "RULEPAD.DAT" (with the table windows of
// the workflow setup tables its navigator opens).
constexpr const char* kWindowModules[] = {"WFMAIN", "WFABOUT", "About", "RLDEF", "WDSETUP", "WFCond", "RANGE", "WVAL", "CLIST", "WDATE",
                                             "WFDEST", "ICONS", "VARIABLE", "SBTXT", "STAB", "WGWK"};

// The array is only borrowed for the parse and must be given back with FRL_FreeEnvArray; a null
// array leaves the environment as it is.
void S_ApplyEnvironmentArray() {
    if (char** env = FRL_ReadEnvVars()) {
        ParseSetEnvVars(env);
        FRL_FreeEnvArray(env);
    }
}

// Traces a message, shows it and raises a silent failure.
[[noreturn]] void S_FailWith(const char* text) {
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands.
    STR_Printf("%s", text);
    RP_Info(text);
    ERR_FailSilent();
}

// Tells two refusals apart: a variable that does not exist is reported as "not set", one holding
// only blanks as "not valid". The folders named in it are not looked at here.
void S_CheckEnvironment() {
    const char* path = std::getenv("HL_PATH");
    if (path && !ParseIsStrSpaces(path)) return;
    char text[256];
    std::snprintf(text, sizeof text,
                  path ? "\nERROR : Environment variable %s not valid" : "\nERROR : Environment variable %s not set", "HL_PATH");
    S_FailWith(text);
}

void S_LoadResources() {
    DKL_LibInit();
    GATEIN_LibInit();
    RES_LoadModule("RULEPAD", "RULEPAD.DAT");
    RES_LoadModule("SIGNON", "SIGNON.DAT");
    RES_LoadModule("PwdMain", "PwdMain.DAT");   // the desktop's save-profile window after a changed sign-on
    // The file name is built from the module name, so "WFMAIN" is loaded from "WFMAIN.DAT". The
    // temporary string lives until the call returns.
    for (const char* module : kWindowModules) RES_LoadModule(module, (std::string(module) + ".DAT").c_str());
}

// ---- Splash window ----------------------------------------------------------------------------

void S_CloseSplash(void*& splash) {
    if (!splash) return;
    WIN_Close(splash);
    // Clearing the caller's pointer, passed by reference, keeps the handler in RULEPAD_Main from
    // closing the same window again.
    splash = nullptr;
}

// ---- Sign-on of the connected applications ------------------------------------------------------

struct SignonState {
    // Counts the logical application names, connected or not; RULEPAD_Main compares the refusals
    // with it.
    int applications = 0;
    int failures = 0;
    // Set when a refused application could not be disconnected; it ends the loop over the names
    // and then the program.
    bool stop = false;
};

// Walks the list twice: first to count the names, so that the total is complete even if the second
// walk stops early, then to check the sign-on of those that are connected. An application that is
// refused is reported, counted and disconnected, and the next one is tried.
void S_SignonApplications(void* mainWin, SignonState& state) {
    HlLst* names = HlLstCreate();
    CWIN_ProvideLogicalAppNameList(mainWin, names);
    for (HlLstElt* e = names ? names->head : nullptr; e; e = e->next) ++state.applications;
    for (HlLstElt* e = names ? names->head : nullptr; e && !state.stop; e = e->next) {
        const char* name = static_cast<const char*>(e->data);
        if (!CWIN_AppIsConnected(mainWin, name)) continue;
        int code = S_WorkflowSignon(mainWin, name);
        // Only a positive code is a refusal; zero and negative results leave the application
        // connected.
        if (code <= 0) continue;
        std::string text = S_SignonRefusalText(mainWin, name, code);
        ++state.failures;
        STR_Printf("%s", text.c_str());
        RP_Info(text.c_str());
        if (CWIN_AppDisconnectWithNoMsgs(mainWin, name) != 0) {
            char message[256];
            std::snprintf(message, sizeof message,
                          "%s : Could not disconnect from this application. If the problem persists, please contact your "
                          "system administator.\n",
                          name);
            RP_Info(message);
            // A refused application that stays connected would remain usable, so the remaining
            // names are not tried and the caller shuts down.
            state.stop = true;
        }
    }
    HlLstDestroyCustom(names, [](void*) {});   // the names are the desktop's
}

// ---- "Subsystems" of the section "WF DESIGNER" ------------------------------------------------

int S_WFAssignSubSystemVariable(char* cursor, char* name, void* user) {
    // The user pointer is the std::string that S_LoadDesignerSubsystems hands to
    // ParseAssignVariables; it must be of that type, since the cast is unchecked.
    auto* buffer = static_cast<std::string*>(user);
    ElogRecord rec{};
    ElogEnter(&rec, nullptr, "rulepad_main", "S_WFAssignSubSystemVariable", "RULEPAD", "reading WF sub-system variables");
    char token[256];
    int kind = ParseGetToken(&cursor, token, sizeof token);
    if (kind == PARSE_TOKEN_WORD) {
        // Other names of the section are passed over without touching the buffer, though their
        // values still go through the token check.
        if (std::strcmp(name, "Subsystems") == 0) {
            std::string value(token);
            while (!value.empty() && value.back() == ' ') value.pop_back();
            *buffer = os::Utf8Cut(value, 255);
        }
        return 0;
    }
    // A name without a value is no error: the buffer keeps what it had.
    if (kind == PARSE_TOKEN_END) return 0;
    // A number is reported as 66 and another unexpected token as 118; the code is logged under the
    // setting's name and also returned.
    int code = kind == PARSE_TOKEN_NUMBER ? 66 : 118;
    ElogReportMsg(&rec, ELOG_FAILURE, code, {name});
    return code;
}

// Without a profile or an INI file the buffer stays empty, and an empty buffer loads nothing, so
// the setting is optional.
void S_LoadDesignerSubsystems(void* mainWin) {
    _ProfileRec* profile = CWIN_GetProfile(mainWin);
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    std::string buffer;
    if (ini) ParseAssignVariables(ini, "WF DESIGNER", &buffer, S_WFAssignSubSystemVariable, nullptr);
    if (!buffer.empty()) WMGR_LoadSubSystems(buffer.c_str());
}

// ---- Main window --------------------------------------------------------------------------------

void S_EndDesktop(void* mainWin) {
    if (!mainWin) return;
    // Closed only while it is still the registered main window; a window that has already gone
    // must not be closed again.
    if (WMGR_GetMainWin() == mainWin) WIN_Close(mainWin);
    // Tested after the close, so that a flag set in the course of closing counts. It is raised
    // before CWIN_DesktopExit, so a nested call would not start the exit again.
    if (!g_rulepadDesktopEnded) {
        g_rulepadDesktopEnded = 1;
        CWIN_DesktopExit(mainWin);
    }
}

void S_StartMainWin(void* mainWin) {
    WMGR_SetWaitState(nullptr, 0);
    WMGR_SetWaitState(nullptr, 0);
    WMGR_SetWaitState(nullptr, 1);
    WIN_Show(mainWin);
    EVT_Flush();
    // The error box is optional: when it cannot be loaded, the main window runs without one.
    if (void* box = EBOX_LoadInit(mainWin)) CWIN_SetEBoxWin(mainWin, box);
    if (CWIN_IsToolBarOpen(mainWin)) HLTBR_LoadAndShow(mainWin, "RULEPAD");
    WDSETUP_CreateNavigator(mainWin);
    LKUP_CreateFindCodeTBar();
    WMGR_SetWaitState(nullptr, 0);
}

// Unloads the resource modules whose kept instances (the tree's icons, colours) would otherwise
// outlive the program.
void S_ReleaseLibraries() {
    // The names are collected first and unloaded afterwards, because unloading during the walk
    // would remove resources the walk still has to step through. They are copied into strings
    // since a name may go with its resource, and duplicates are dropped so that a module is
    // unloaded once.
    std::vector<std::string> modules;
    for (void* kept = RES_First(); kept; kept = RES_Next(kept)) {
        const char* module = RES_GetModule(kept);
        if (module && std::find(modules.begin(), modules.end(), module) == modules.end()) modules.emplace_back(module);
    }
    for (const std::string& module : modules) RES_UnloadModule(module.c_str());
}

}  // namespace

void RP_Info(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

// The answer is fetched before the alert is released. Whatever is not ALRTW_YES counts as No.
bool RP_AskYesNo(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(text);
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer == ALRTW_YES;
}

int RULEPAD_Main(int, char** argv) {
    TryFrame frame("rulepad");
    // These three are declared outside the try block so that the handler can see them; null means
    // there is nothing to release.
    _ProfileRec* profile = nullptr;
    void* mainWin = nullptr;
    void* splash = nullptr;
    try {
        S_CheckEnvironment();
        S_LoadResources();
        WMGR_SetWaitState(nullptr, 1);
        if (FRL_SkipLoadingSplashScreen(argv && argv[0] ? argv[0] : "") == 0)
            if ((splash = WIN_Load("WFABOUT", "Win2"))) SPLASH_ShowTimed(splash);
        if (ProfCreateProfile(&profile) != PROF_DONE) S_FailWith("Unable to Create Profile Record \n");
        WMGR_SetWaitState(nullptr, 0);
        // A sign-on that does not succeed ends the program quietly with 0. The profile is still
        // owned here and has to be destroyed.
        if (!GATEIN_DesktopSignon(profile, nullptr, nullptr, "Workflow Designer Sign-on")) {
            ProfDestroyProfile(&profile);
            if (splash) WIN_Close(splash);
            return 0;
        }
        WMGR_SetWaitState(nullptr, 1);
        mainWin = CWIN_DesktopInitialize(profile, "DESKTOP", "WFMAIN");
        if (!mainWin) {
            ProfDestroyProfile(&profile);
            if (splash) WIN_Close(splash);
            return 0;
        }
        // Without this the handler below would destroy a profile that the desktop is using.
        profile = nullptr;   // the desktop's now
        // Installed before WIN_Init, so that events sent during initialization already reach this
        // handler.
        RES_SetNfy(mainWin, S_WFMainWinNfy);
        WIN_Init(mainWin);
        SignonState state;
        S_SignonApplications(mainWin, state);
        // With three applications, two refusals let the designer open and three end it. With no
        // application at all, 0 >= 0 ends it as well.
        if (state.stop || state.failures >= state.applications) {
            S_CloseSplash(splash);
            S_EndDesktop(mainWin);
            WMGR_SetWaitState(nullptr, 0);
            return 0;
        }
        S_LoadDesignerSubsystems(mainWin);
        S_CloseSplash(splash);
        S_StartMainWin(mainWin);
        EVT_MainLoop();
        // A script that ran out leaves the designer open: it ends without the exit question.
        if (!g_rulepadDesktopEnded) S_EndDesktop(WMGR_GetMainWin() ? WMGR_GetMainWin() : mainWin);
        return 0;
    } catch (const os::NonLocalJump& jump) {
        // A jump that is not meant for this frame is passed on untouched, before anything is
        // closed.
        if (!ERR_Catched(&frame, jump)) throw;
        if (splash) WIN_Close(splash);
        if (mainWin) S_EndDesktop(mainWin);
        if (profile) ProfDestroyProfile(&profile);
        RP_Info("The HALCYON Workflow Designer unable to continue. If the problem persists, please contact your system "
                "administator.");
        return 1;
    }
}

int RULEPAD_Start(int argc, char** argv) {
    ERR_Master();
    ERR_Init();
    // Must come before RULEPAD_Main, so that whatever it sets is in place when HL_PATH is checked.
    S_ApplyEnvironmentArray();
    // Relative names: the files are removed from the current folder, and one that is missing does
    // not stop the start.
    for (const char* name : {"zi.vez", "oit.dbg", "error.log"}) os::RemoveFile(name);
    STR_SetPrintMode(0);
    GW_Init();
    GW_Install();
    WKRES_Init();
    dkl::InstallDesktopClasses();
    ROUTEVIEW_LibInit();
    RULEPAD_Main(argc, argv);
    // Runs after the windows are gone and before GW_Exit, while the resource list can still be
    // walked.
    S_ReleaseLibraries();
    GW_Exit();
    return 0;
}

namespace {
const char* const kUsage =
    "usage: rulepad\n"
    "  the workflow rule designer: signs the user on and edits the processes, stages and rules of the\n"
    "  connected applications; no options\n"
    "environment:\n"
    "  HL_PATH         folders searched for the user's files and the resource libraries (required)\n"
    "  HL_HOSTDB       the host database (default: host.db along HL_PATH)\n"
    "  HL_KIT_SCRIPT, HL_KIT_JOURNAL  the kit's interaction script and journal\n";
}  // namespace

int main(int argc, char** argv) {
    // Answered before the start routine, so asking for help neither removes the old logs nor opens
    // a sign-on.
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    RULEPAD_Start(argc, argv);
    return 0;
}
