// The message server (programs relayd and relaysvc): the settings records reached by attribute
// number, the start/stop state machine of each logical application, the notification poll on the
// kit's one-shot timers, the message-log trims, the settings file and stored credentials, the main
// window with its dialogs, the log viewer and the start-up of both builds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "utilbox/prof.h"

// One logical application of the server.
struct RelayAppSettings {
    std::string name;            // logical application name, also its INI section
    int numNotifications = 0;    // most notifications fetched per poll
    int checkTime = 60;          // seconds between polls
    int state = 1;               // 0 running, 1 stopped, 2 stopping
    std::string worker;
    int configForWorker = 0;
    std::string status;          // shown for the application
    int pollTimer = 0;           // id of the pending poll timer, 0 when none
    bool counted = false;        // counted in the server's runningCount
    bool signedOn = false;       // connected once: later connects sign on with the same credentials
};

// The server's settings, one per program, kept for its main window.
struct RelayServerSettings {
    std::vector<std::unique_ptr<RelayAppSettings>> applications;   // desktop's list order
    std::string selectedApp;
    std::string serverName = "<Default>";
    int logFileSize = 1;          // megabytes; 0 disables the size trim
    int logOptions = 0;           // read, kept, used by nothing
    bool logOptionsSet = false;
    void* logWindow = nullptr;    // open log viewer
    int dayTrimEnabled = 0;
    int dayTrimAfter = 7;
    int saveOnExit = 0;
    int runningCount = 0;
    int mailSession = 0;
    int busy = 0;
    int continuous = 1;
    bool closed = false;          // the main window was closed by a shutdown
};

// Attribute numbers of RELAY_GetAttr / RELAY_SetAttr (and the main window's widget kinds).
enum RelayAttr {
    RELAY_ATTR_SERVERNAME = 0,
    RELAY_ATTR_LOGFILESIZE = 1,
    RELAY_ATTR_NUMNOTIFICATIONS = 3,
    RELAY_ATTR_SELECTEDAPP = 4,
    RELAY_ATTR_CHECKTIME = 5,
    RELAY_ATTR_WORKER = 6,
    RELAY_ATTR_POSTOFFICE = 7,
    RELAY_ATTR_APPNAME = 8,
    RELAY_ATTR_PROTOCOL = 9,
    RELAY_ATTR_STATE = 10,
    RELAY_ATTR_CONFIGFORWORKER = 11,
    RELAY_ATTR_LOGWINDOW = 12,
    RELAY_ATTR_DAYTRIMAFTER = 14,
    RELAY_ATTR_DAYTRIMENABLED = 15,
    RELAY_ATTR_SAVEONEXIT = 16,
    RELAY_ATTR_STATUS = 17,
    RELAY_ATTR_RUNNINGCOUNT = 18,
    RELAY_ATTR_CONNECT = 19,
};

// Notification sent to the main window whenever the message log changed.
inline constexpr int RELAY_LOG_CHANGED = 10072;

// ---- Settings records (records.cpp) -----------------------------------------------------------
// The record kept for a main window (null when none); RELAY_ReadSettings makes it.
RelayServerSettings* RELAY_GetSettings(void* window);
void RELAY_SetSettings(void* window, RelayServerSettings* settings);
// A null window means the main window. Strings come back as const char*, ints as int*, 12 as the
// window; null when there is no window, record or application of that exact name.
void* RELAY_GetAttr(void* window, int attribute, const char* app);
void RELAY_SetAttr(void* window, int attribute, const char* app, const void* value);
// Index of the application named app ignoring case, or -1; the name at an index, or null.
int RELAY_AppIndex(void* window, const char* app);
const char* RELAY_AppNameAt(void* window, int index);

// ---- Polling (poll.cpp) -----------------------------------------------------------------------
// Mode 0 start, 1 (and 2) stop, 3 shutdown stop.
void RELAY_SetAppMode(void* window, const char* app, int mode);
void RELAY_StartStopAll(void* window, int start);
void RELAY_PollApplication(void* window, int index);
void RELAY_PollAllOnce(void* window);
// Polls in progress (polls nest when a callee runs the event loop).
int RELAY_PollDepth();

// ---- Log trims (logtrim.cpp) ------------------------------------------------------------------
void RELAY_TrimLogBySize(int megabytes);
void RELAY_TrimLogByAge(int days);

// ---- Settings and stored credentials (settings.cpp, credentials.cpp) -------------------------
void RELAY_ReadSettings(void* window);
int RELAY_AssignMsgVars(char* valueCursor, char* name, void* user);
int RELAY_AssignAppVars(char* valueCursor, char* name, void* user);
RelayAppSettings* RELAY_InitAppInfo(const char* file, const char* name);
void RELAY_FreeSettings(RelayServerSettings* settings);
void RELAY_FreeAppInfo(RelayAppSettings* app);
// True when the settings file and the credentials were written; a failure is in ERROR.LOG.
bool RELAY_SaveSettings(void* window);
int RELAY_SaveStoredCredentials(void* window);
int RELAY_LoadStoredCredentials(_ProfileRec* profile);

// ---- Main window, dialogs and log viewer (mainwin.cpp, dialogs.cpp, logview.cpp) -------------
void RELAY_BindMainWin(void* window);
void RELAY_RefreshMainWin(void* window);
void RELAY_ShowStatus(const char* text);
void RELAY_ClearStatus();
// The value of a numeric entry; *ok 1 when valid (an information alert tells why not).
int RELAY_ValidateValue(const char* text, int kind, void* widget, int* ok);
void RELAY_PasswordDialog(void* window);
void RELAY_EmailCredentialsDialog(void* window);
void RELAY_ShowLog(void* window);
void RELAY_LoadLogList(void* list);
void RELAY_ClearLogList(void* list);

// ---- Start-up (startup.cpp) -------------------------------------------------------------------
enum RelayBuild { RELAY_BUILD_WINDOW = 0, RELAY_BUILD_SERVICE = 1 };
// Run modes of relayd: 0 normal, 1 service-like, 2 scheduled, 3 refused.
int RELAY_ParseMode(int argc, char** argv);
// RELAY_Main's answer when the stored credentials are missing or refused: only a person storing
// them again helps, so the service's unit does not start it again (the window build answers 1).
inline constexpr int RELAY_EXIT_REFUSED = 2;
// The start routine of either build: RELAY_Main's result, the exit status of the program.
int RELAY_StartRoutine(int build, int argc, char** argv);
// 0 when the run ended normally; 1 after the unable-to-continue message or when the host could
// not check the stored credentials in time; RELAY_EXIT_REFUSED (unattended runs).
int RELAY_Main(int build, int argc, char** argv);
// The service's stop-event test, a kit timer procedure.
void RELAY_CheckStopEvent(void* unused);
