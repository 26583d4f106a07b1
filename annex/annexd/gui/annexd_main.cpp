// annexd: the attachments server program. It signs the user on, starts the socket and Notes
// layers and the message log, builds the desktop and its main window, makes sure the Notes
// password is known, creates (and, where the settings say so, starts) the servers of this
// machine and runs the kit's event loop until the main window closes. Headless runs take their
// input from the interaction script HL_KIT_SCRIPT and leave a journal in HL_KIT_JOURNAL.
#include <cstdlib>
#include <string>

#include "annex/annexd/gui/archgui.h"
#include "annex/annexd/gui/atmain.h"
#include "annex/annexstart/annexstart.h"
#include "dkl/shell/splash.h"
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
    "usage: annexd\n"
    "The attachments server with its windows: signs the user on, asks for the Notes password and\n"
    "runs the attachment servers of this machine's applications until the main window closes.\n"
    "No options.\n"
    "Environment: HL_PATH (user folder and resource catalogues), HL_HOSTDB (the host), HL_NOTES_DATA\n"
    "(Notes data directory), TEMP (temporary files), HL_NETPORT_BIND, HL_NETPORT_LOCAL_IP,\n"
    "HL_KIT_SCRIPT (interaction script) and HL_KIT_JOURNAL (journal) for headless runs.\n";

constexpr const char* kUnableToContinue =
    "The HALCYON Attachments Server is unable to continue. If the problem persists, please contact your system "
    "administator.";

// Says why the program cannot go on (trace output and an alert) and fails silently.
[[noreturn]] void S_Fail(const std::string& text) {
    STR_Printf("%s", text.c_str());
    annexd::Inform(text);
    ERR_FailSilent();
}

void S_CheckPath() {
    const char* path = std::getenv("HL_PATH");
    const char* format = !path ? "\nERROR : Environment variable %s not set" : "\nERROR : Environment variable %s not valid";
    if (path && !ParseIsStrSpaces(path)) return;
    char text[128];
    std::snprintf(text, sizeof text, format, "HL_PATH");
    S_Fail(text);
}

void S_BuildMainWindow(void* mainWindow) {
    ATMAIN_SetMainWinProcs(mainWindow);
    ArchivePanelsSetUp(mainWindow);
    NOTESAUDIT_SetProcs(mainWindow);
    WIN_Init(mainWindow);
    WMGR_SetWaitState(mainWindow, 1);
    ATMAIN_InitMainWin(mainWindow);
    NOTESAUDIT_Init(mainWindow);
    ArchiveTreeInit(mainWindow);
    RestoreTreeInit(mainWindow);
    PurgeTreeInit(mainWindow);
    WMGR_SetWaitState(mainWindow, 0);
}

// The servers of a main window that the event loop left open (its script ran out) end as a
// close would end them, without the question.
void S_EndOpenMainWindow() {
    void* mainWindow = WMGR_GetMainWin();
    if (!mainWindow) return;
    void* list = annexd::Find(mainWindow, "ServerList");
    for (int row = 1; list && row <= LBOX_GetNRows(list); ++row) {
        auto* record = reinterpret_cast<AttachmentServerRec*>(LBOX_GetCellValue(list, row, 1));
        if (!record) continue;
        LBOX_SetCellValue(list, row, 1, 0);
        record->closing = 1;
        if (record->serverWindow) WIN_Close(record->serverWindow);
    }
    CWIN_DesktopExit(mainWindow);
    RES_Destroy(mainWindow);
}

// The program's resource library goes when main ends: that frees the pictures the archive trees
// keep showing.
struct S_ResourcesAtEnd {
    ~S_ResourcesAtEnd() {
        RES_UnloadModule("PwdMain");
        RES_UnloadModule("ATABOUT");
        RES_UnloadModule("annexd");
    }
};

// The splash window goes once the Notes password is known, or when the start ends early. Its
// picture is the kit's own and goes with it.
void S_CloseSplash(void*& splash) {
    if (!splash) return;
    WIN_Close(splash);
    splash = nullptr;
}

int S_Main(char* program) {
    S_ResourcesAtEnd resources;
    _ProfileRec* profile = nullptr;
    void* mainWindow = nullptr;
    void* splash = nullptr;
    bool layers = false;
    TryFrame frame("main");
    try {
        S_CheckPath();
        DKL_LibInit();
        ROUTEVIEW_LibInit();
        GATEIN_LibInit();
        RES_LoadModule("SIGNON", "SIGNON.DAT");
        if (!RES_LoadModule("annexd", "annexd.dat")) S_Fail("Unable to load annexd.dat\n");
        RES_LoadModule("ATABOUT", "ATABOUT.DAT");
        RES_LoadModule("PwdMain", "PwdMain.DAT");   // the desktop's save-profile window after a changed sign-on
        WMGR_SetWaitState(nullptr, 1);
        if (FRL_SkipLoadingSplashScreen(program) == 0 && (splash = WIN_Load("ATABOUT", "Win2"))) SPLASH_ShowTimed(splash);
        if (ProfCreateProfile(&profile) != PROF_DONE) S_Fail("Unable to Create Profile Record \n");
        if (!GATEIN_DesktopSignon(profile, nullptr, nullptr, "HALCYON Attachments Server")) {
            WMGR_SetWaitState(nullptr, 0);
            ProfDestroyProfile(&profile);
            S_CloseSplash(splash);
            return 0;
        }
        if (!ATDBCOM_InitServer(ProfGetUserId(profile))) S_Fail("Error initializing Lotus Notes or Winsock\n");
        layers = true;
        mainWindow = CWIN_DesktopInitialize(profile, "DESKTOP", "ANNEXD");
        if (!mainWindow) {
            WMGR_SetWaitState(nullptr, 0);
            ATDBCOM_TermServer();
            return 0;
        }
        profile = nullptr;   // the desktop's now
        S_BuildMainWindow(mainWindow);
        if (!ATMAIN_NotesLogin(mainWindow)) {
            STR_Printf("Lotus Notes password invalid or not set.\n");
            ATDBCOM_TermServer();
            layers = false;
            annexd::Inform("Lotus Notes password invalid or not set.\n");
            ERR_FailSilent();
        }
        S_CloseSplash(splash);
        WMGR_SetWaitState(nullptr, 0);
        WIN_Show(mainWindow);
        WMGR_SetWaitState(mainWindow, 1);
        ATMAIN_StartServersOnInit(mainWindow);
        WMGR_SetWaitState(mainWindow, 0);
        EVT_Flush();
        EVT_MainLoop();
        S_EndOpenMainWindow();
        ATDBCOM_TermServer();
        return 0;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(nullptr, 0);
        S_CloseSplash(splash);
        if (void* open = WMGR_GetMainWin()) {
            WIN_Close(open);
            if (WMGR_GetMainWin()) S_EndOpenMainWindow();
        }
        if (layers) ATDBCOM_TermServer();
        if (profile) ProfDestroyProfile(&profile);
        annexd::Inform(kUnableToContinue);
        return 1;
    }
}

}  // namespace

int ANNEXD_ProgramMain(int argc, char** argv) {
    (void)argc;
    return S_Main(argv[0]);
}

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    return ANNEXD_StartProgram(argc, argv);
}
