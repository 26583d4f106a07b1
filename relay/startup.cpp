// Start-up of both builds: the start routine (kit, environment, classes), RELAY_Main (libraries,
// sign-on interactively or from the stored credentials, the desktop session, the message log's
// place, the settings) and how each run mode then drives the polling.
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "dkl/shell/classes.h"
#include "dkl/shell/dkl.h"
#include "platform/frl/frl.h"
#include "platform/gatein/gatein.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "platform/routeview/routeview.h"
#include "platform/svcctl/svcctl.h"
#include "relay/outside.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "utilbox/mslog.h"
#include "utilbox/parse.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

constexpr const char* kUnableToContinue =
    "The HALCYON Message Server is unable to continue. If the problem persists, please contact your system administator.";
constexpr const char* kUnknownOptions =
    "The HALCYON Message Server was started with unknown options and cannot continue. Please contact your system "
    "administator.";

int g_stopTimer = 0;

// A start-up failure: trace output, then an alert (window build) or the message log (service).
void S_Tell(int build, const char* text) {
    STR_Printf("%s", text);
    if (build == RELAY_BUILD_WINDOW)
        relay::Alert(ALRTW_INFO, text);
    else
        MSLogMessage(MS_ERROR, nullptr, "%s", text);
}

void S_RegisterClasses() { dkl::InstallDesktopClasses(); }

void S_CopyEnvironment() {
    char** env = FRL_ReadEnvVars();
    if (!env) return;
    ParseSetEnvVars(env);
    FRL_FreeEnvArray(env);
}

// The message log lies beside the user's settings file, else beside "hl.ini".
void S_SetLogFile(_ProfileRec* profile) {
    std::vector<std::string> path = os::SearchPath("HL_PATH");
    const char* user = ProfGetUserId(profile);
    std::string found;
    if (user && os::IsSafeName(std::string(user) + ".INI")) found = os::FindFile(std::string(user) + ".INI", path);
    if (found.empty()) found = os::FindFile("hl.ini", path);
    std::string log = found.empty() ? os::ResolvePath("c:\\RELAYD.LOG") : os::JoinPath(os::DirName(found), "RELAYD.LOG");
    MSSetLogFile(log.c_str());
}

// The message log of a run that could not sign on: beside the user's settings file when the user
// is known, else beside "hl.ini", else in the first folder of HL_PATH, where the stored
// credentials are looked for first.
void S_SetLogFileBeforeSignOn(_ProfileRec* profile) {
    std::vector<std::string> path = os::SearchPath("HL_PATH");
    const char* user = ProfGetUserId(profile);
    bool found = user && *user && os::IsSafeName(std::string(user) + ".INI") &&
                 !os::FindFile(std::string(user) + ".INI", path).empty();
    if (found || !os::FindFile("hl.ini", path).empty() || path.empty()) return S_SetLogFile(profile);
    MSSetLogFile(os::JoinPath(path.front(), "RELAYD.LOG").c_str());
}

// How an unattended sign-on ended.
enum class StoredSignOn { Done, Refused, HostFailed, Stopped };

// How long an unattended run keeps trying a host that could not check the stored credentials:
// HL_RELAY_HOST_WAIT seconds, else two minutes.
int S_HostWaitSeconds() {
    const char* text = std::getenv("HL_RELAY_HOST_WAIT");
    if (!text || !*text) return 120;
    char* end = nullptr;
    long seconds = std::strtol(text, &end, 10);
    if (*end || seconds < 0) return 120;
    return static_cast<int>(std::min(seconds, 86400L));
}

// A pause before the next sign-on attempt; false when the service was asked to stop meanwhile.
bool S_PauseBeforeRetry(std::chrono::steady_clock::time_point until) {
    while (std::chrono::steady_clock::now() < until) {
        if (relay::TestStopEvent() == 1) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return relay::TestStopEvent() != 1;
}

// Signs an unattended run on with the stored credentials. Missing, unreadable or refused ones end
// the run, and the log says why. A host that could not check them (its database busy with another
// writer, or out of reach) did not refuse them: the sign-on is tried again for a bounded time, and
// a host that still cannot answer ends the run with its own message.
StoredSignOn S_SignOnStored(_ProfileRec* profile) {
    if (!RELAY_LoadStoredCredentials(profile)) {
        S_SetLogFileBeforeSignOn(profile);
        MSLogMessage(MS_ERROR, nullptr,
                     "The stored credentials could not be read, so the message server cannot sign on. Sign on in the "
                     "message server's window and save the settings to store them.");
        return StoredSignOn::Refused;
    }
    const char* user = ProfGetUserId(profile);
    std::string id = user ? user : "";
    const int waitSeconds = S_HostWaitSeconds();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    for (bool told = false;;) {
        int hostFailed = 0;
        if (GATEIN_CreateRunTimeINI(profile, id.c_str(), ProfGetPassword(profile), &hostFailed) != 0)
            return StoredSignOn::Done;
        S_SetLogFileBeforeSignOn(profile);
        if (!hostFailed) {
            MSLogMessage(MS_ERROR, nullptr,
                         "The host refused the stored credentials of %s, so the message server cannot sign on. Sign "
                         "on in the message server's window and save the settings to store them again.",
                         id.c_str());
            return StoredSignOn::Refused;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            MSLogMessage(MS_ERROR, nullptr,
                         "The host could not check the stored credentials of %s within %d seconds (it is busy or "
                         "out of reach), so the message server cannot sign on. The credentials were not refused: "
                         "start the message server again once the host answers.",
                         id.c_str(), waitSeconds);
            return StoredSignOn::HostFailed;
        }
        if (!told)
            MSLogMessage(MS_WARN, nullptr,
                         "The host could not check the stored credentials of %s (it is busy or out of reach); the "
                         "message server tries again for up to %d seconds.",
                         id.c_str(), waitSeconds);
        told = true;
        if (!S_PauseBeforeRetry(std::min(deadline, now + std::chrono::seconds(1)))) return StoredSignOn::Stopped;
    }
}

void S_EndDesktop(void* desktop) {
    if (!desktop) return;
    RelayServerSettings* s = RELAY_GetSettings(desktop);
    if (s && s->mailSession) {   // a kept mail session ends with the program
        RELAY_Outside().terminateMailSession(desktop);
        RELAY_Outside().setEmailProtocolInfo(desktop, 0);
    }
    relay::SetMainWindow(nullptr);
    // A window never initialised (the scheduled run) gets no destroy event to free its error box.
    if (void* content = CWIN_GetEBoxContent(desktop)) {
        CWIN_SetEBoxContent(desktop, nullptr);
        EBOX_DestroyContent(content);
    }
    void* menuBar = WIN_GetMenuBar(desktop);   // made by RELAY_BindMainWin, so not the window's own
    CWIN_DesktopExit(desktop);
    RES_Destroy(desktop);
    if (menuBar) RES_Destroy(menuBar);
    if (s) {
        RELAY_SetSettings(desktop, nullptr);
        RELAY_FreeSettings(s);
    }
}

// The kit's clock: the service and the service-like mode run on the wall clock unless
// HL_KIT_CLOCK names one.
void S_ChooseClock(bool unattended) {
    const char* clock = std::getenv("HL_KIT_CLOCK");
    bool wall = clock && *clock ? strcasecmp(clock, "wall") == 0 : unattended;
    relay::SetWallClock(wall);
}

}  // namespace

int RELAY_ParseMode(int argc, char** argv) {
    if (argc < 2) return 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || arg[0] != '/') continue;
        if (strcasecmp(arg + 1, "NORMAL") == 0) return 0;
        if (strcasecmp(arg + 1, "NTSERVICE") == 0) return 1;
        if (strcasecmp(arg + 1, "NTSCHEDULE") == 0) return 2;
    }
    return 3;
}

int RELAY_StartRoutine(int build, int argc, char** argv) {
    ERR_Master();
    ERR_Init();
    S_CopyEnvironment();
    if (build == RELAY_BUILD_SERVICE) Beep(200, 200);
    for (const char* name : {"zi.vez", "oit.dbg", "error.log"}) os::RemoveFile(name);
    if (build == RELAY_BUILD_WINDOW) STR_SetPrintMode(0);
    GW_Init();
    GW_Install();
    WKRES_Init();
    S_RegisterClasses();
    // The exit status tells a scheduler, or the service's unit, that the run could not continue.
    int rc = RELAY_Main(build, argc, argv);
    GW_Exit();
    return build == RELAY_BUILD_WINDOW && rc == RELAY_EXIT_REFUSED ? 1 : rc;
}

int RELAY_Main(int build, int argc, char** argv) {
    void* desktop = nullptr;
    int mode = build == RELAY_BUILD_SERVICE ? 1 : RELAY_ParseMode(argc, argv);
    relay::SetUnattended(mode == 1 || mode == 2);
    TryFrame frame("relayd");
    try {
        const char* hlPath = std::getenv("HL_PATH");
        if (!hlPath || ParseIsStrSpaces(hlPath)) {
            char text[128];
            std::snprintf(text, sizeof text, hlPath ? "\nERROR : Environment variable %s not valid"
                                                    : "\nERROR : Environment variable %s not set", "HL_PATH");
            S_Tell(build, text);
            ERR_FailSilent();
        }
        DKL_LibInit();
        ROUTEVIEW_LibInit();
        GATEIN_LibInit();
        RES_LoadModule("SIGNON", "SIGNON.DAT");
        RES_LoadModule("relayd", "relayd.dat");
        WMGR_SetWaitState(nullptr, 1);
        _ProfileRec* profile = nullptr;
        if (ProfCreateProfile(&profile) != PROF_DONE) {
            WMGR_SetWaitState(nullptr, 0);
            S_Tell(build, "Unable to Create Profile Record \n");
            ERR_FailSilent();
        }
        WMGR_SetWaitState(nullptr, 0);
        bool signedOn = false;
        StoredSignOn stored = StoredSignOn::Done;
        if (mode == 3) {
            relay::Alert(ALRTW_INFO, kUnknownOptions);
        } else if (mode == 0) {
            signedOn = GATEIN_DesktopSignon(profile, nullptr, nullptr, "HALCYON Message Server") != 0;
        } else {
            stored = S_SignOnStored(profile);
            signedOn = stored == StoredSignOn::Done;
        }
        if (!signedOn) {
            ProfDestroyProfile(&profile);
            // A scheduler (and the service's unit) learns that the run could not sign on; a stop
            // asked for while the host was awaited is no failure.
            if (stored == StoredSignOn::Stopped || (mode != 1 && mode != 2)) return 0;
            return stored == StoredSignOn::Refused ? RELAY_EXIT_REFUSED : 1;
        }
        S_ChooseClock(mode == 1);
        WMGR_SetWaitState(nullptr, 1);
        desktop = CWIN_DesktopInitialize(profile, "DESKTOP", "RELAYD");
        if (!desktop) {
            WMGR_SetWaitState(nullptr, 0);
            ProfDestroyProfile(&profile);
            return 0;
        }
        S_SetLogFile(profile);
        RELAY_BindMainWin(desktop);
        RELAY_ReadSettings(desktop);
        if (mode == 2) {
            RELAY_PollAllOnce(desktop);
        } else {
            WIN_Init(desktop);
            if (build == RELAY_BUILD_SERVICE) {
                EVT_OpenPosting();
                RELAY_CheckStopEvent(nullptr);
            }
            WMGR_SetWaitState(nullptr, 0);
            if (mode == 1)
                RELAY_StartStopAll(desktop, 1);
            else
                WIN_Show(desktop);
            EVT_Flush();
            WMGR_SetWaitState(nullptr, 0);
            EVT_MainLoop();
            if (build == RELAY_BUILD_SERVICE) EVT_ClosePosting();
        }
        WMGR_SetWaitState(nullptr, 0);
        if (g_stopTimer) EVT_StopTimerId(g_stopTimer);
        g_stopTimer = 0;
        S_EndDesktop(desktop);
        return 0;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        if (desktop) S_EndDesktop(desktop);
        if (build == RELAY_BUILD_WINDOW)
            relay::Alert(ALRTW_INFO, kUnableToContinue);
        else
            MSLogMessage(MS_ERROR, nullptr, "%s", kUnableToContinue);
        return 1;
    }
}

void RELAY_CheckStopEvent(void*) {
    g_stopTimer = 0;
    if (relay::TestStopEvent() == 0) {
        g_stopTimer = EVT_StartTimer(RELAY_CheckStopEvent, nullptr, 5000);
        return;
    }
    void* window = relay::MainWindow();
    RELAY_StartStopAll(window, 0);
    RelayServerSettings* s = RELAY_GetSettings(window);
    if (window && (!s || s->applications.empty())) relay::CloseMainWindow(window);   // nothing to wait for
}
