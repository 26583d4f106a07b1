// Connecting and disconnecting a logical application by name: the desktop's form with the
// desktop sign-on, status-bar texts and questions, and the quiet form of the servers that writes
// to the message log.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/gatein/gatein.h"
#include "platform/routeview/routeview.h"
#include "utilbox/mslog.h"
#include "utilbox/parse.h"
#include "wkres/appwin/connect.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"

namespace {

// Takes a logical application from its name to an open session and back, once with sign-on,
// questions and status texts and once quietly. The connecting path finds the desktop record and
// the application, settles which user is signed on, then leaves the session itself to
// S_AppConnect; the disconnecting path ends in S_AppDisconnect. The application records in the
// desktop's list are the shared state, and their quorSession tells whether one is connected.
std::string S_Text(const char* text) { return text ? text : ""; }

// The format must hold exactly one %s. Longer results are cut to 511 characters, and a null name
// prints as empty text.
void S_Status(const char* format, const char* name, bool highlight) {
    char text[512];
    std::snprintf(text, sizeof text, format, name ? name : "");
    {
        STBAR_SetMessage1(text);
        if (highlight) STBAR_HighLightMsg();
    }
}

// True when the name is among the "Applications" of [DESKTOP] in the INI file.
bool S_ListedIn(const std::string& iniFile, const char* name) {
    char list[1024] = "";
    if (iniFile.empty() || ParseGetVarValue(iniFile.c_str(), "DESKTOP", "Applications", list, nullptr) != 0) return false;
    // The list text is turned into temporary application records so that it is split by the same
    // code as the desktop's own list. The records are freed one by one before the list.
    HlLst* apps = HlLstCreate();
    S_CreateAppRecords(apps, list);
    bool found = false;
    for (HlLstElt* e = apps->head; e; e = e->next) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        if (app->logicalName && STR_CompareNoCase(app->logicalName, name) == 0) found = true;
    }
    for (HlLstElt* e = apps->head; e; e = e->next) S_FreeAppRec(static_cast<LogicalAppRec*>(e->data));
    HlLstDestroy(apps);
    return found;
}

// The desktop sign-on before a connection: trusted servers take the desktop's credentials,
// others validate them (the desktop panel asked again after a failure, three validations).
bool S_DesktopSignonForApp(_ProfileRec* profile, LogicalAppRec* app) {
    std::string section = S_AppServerSection(ProfGetINIFile(profile), app);
    std::string uid = S_Text(ProfGetUserId(profile)), pwd = S_Text(ProfGetPassword(profile));
    // With this flag on, the desktop's user id and password are copied to the application and no
    // validation takes place here.
    if (wkres::IsYes(app->trustedServerAuthentication)) {
        ProfCloneDesktopUidPwd(profile, app->logicalName, uid.c_str(), pwd.c_str(),
                               section.empty() ? nullptr : section.c_str(), uid.c_str(), pwd.c_str());
        return true;
    }
    for (int attempt = 1; attempt <= 3; ++attempt) {
        uid = S_Text(ProfGetUserId(profile));
        pwd = S_Text(ProfGetPassword(profile));
        if (GATEIN_ValidateDesktopSecurity(profile, uid.c_str(), pwd.c_str())) return true;
        // The third failure ends the loop before the panel, so a user sees at most two retry
        // panels for three validations.
        if (attempt == 3) return false;
        if (!GATEIN_ProcessPanel("GATEIN_DESKTOP_1", profile, "DESKTOP", "Sign-on attempt failed.  Retry.", nullptr, 0, 0))
            return false;
        // The panel's answers come back as profile variables and are moved into the user id and
        // password, which the next pass reads. A value that cannot be read leaves the former one
        // in place.
        char* value = nullptr;
        if (ProfGetVarValue(profile, "DESKTOP", "USERID", &value) == PROF_DONE && value) ProfSetUserId(profile, value);
        if (ProfGetVarValue(profile, "DESKTOP", "PASSWORD", &value) == PROF_DONE && value) ProfSetPassword(profile, value);
    }
    return false;
}

}  // namespace

int CWIN_AppConnect(void* window, const char* name) {
    int result = 1;
    STBAR_SetMessage1(nullptr);
    DesktopRec* d = wkres::DesktopOf(window);
    if (!d) return 1;
    _ProfileRec* profile = d->profile;
    // Copies, not pointers, because GATEIN_VerifyDesktop below may change the signed-on user, and
    // the old id is needed for the comparisons after it.
    std::string userId = S_Text(ProfGetUserId(profile)), iniFile = S_Text(ProfGetINIFile(profile));
    LogicalAppRec* app = S_FindApp(window, name);
    if (!app || !GATEIN_VerifyDesktop(profile, 0)) return 1;
    bool available = true;
    std::string nowUser = S_Text(ProfGetUserId(profile));
    if (nowUser != userId) {
        WMGR_SetWaitState(window, 1);
        available = S_ListedIn(iniFile, name);
        if (available) {
            // The order matters: sessions are closed while the old records still exist, then the
            // list is reloaded. The earlier app pointer may no longer be valid after that, so the
            // name is looked up again, and it may be gone.
            CWIN_DisconnectOtherApps(nullptr);
            S_ReloadApplications(d);
            app = S_FindApp(window, name);
            available = app != nullptr;
        }
    }
    WMGR_SetWaitState(window, 1);
    if (!available) {
        std::string upper = nowUser;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        S_Status("This application is not available for %s.", upper.c_str(), true);
        WMGR_SetWaitState(window, 0);
        return 1;
    }
    if (!S_DesktopSignonForApp(profile, app)) {
        // Each return after the wait state was switched on has to switch it off again.
        WMGR_SetWaitState(window, 0);
        return 1;
    }
    result = S_AppConnect(profile, d->rlx, app, window, d->programType, 0);
    if (result == 0) {
        // The connection itself can change the user id too, so it is compared with the one from
        // the start before the title is renewed.
        if (S_Text(ProfGetUserId(profile)) != userId && d->mainWin) wkres::SetMainWinTitle(d, d->mainWin);
        if (d->programType == CWIN_TYPE_MAIN) {
            {
                void* navigator = HLNAV_GetMainNavigatorWin();
                WORKLIST_Refresh(navigator, HLNAV_GetActObjDetailContainer(navigator, 4), 0);
            }
            app->attInfo = ATTCH_Init(profile, app->quorSession, app->logicalName);
        }
    }
    WMGR_SetWaitState(window, 0);
    if (result == 0) {
        S_Status("%s connected successfully.", app->completeName, true);
        // Starts the idle count at the connection. Stamped at clock 1000 with a time-out of 300
        // seconds, the application is first seen as idle too long at 1301.
        RlxSetLastCommTime(app->quorSession, RlxGetClock());
    } else {
        S_Status("%s did not connect successfully.", app->completeName, true);
    }
    return result;
}

int CWIN_AppConnectWithNoMsgs(void* window, const char* name, int noPanels) {
    DesktopRec* d = wkres::DesktopOf(window);
    LogicalAppRec* app = S_FindApp(window, name);
    if (!d || !app) return 1;
    int rc = S_AppConnect(d->profile, d->rlx, app, window, d->programType, noPanels);
    WMGR_SetWaitState(window, 0);   // a success leaves the wait on for the caller; none follows here
    // The main program leaves here with its attachments set up on success; the log lines and the
    // clock stamp below are for the other program types.
    if (d->programType == CWIN_TYPE_MAIN) {
        if (rc == 0) app->attInfo = ATTCH_Init(d->profile, app->quorSession, app->logicalName);
        return rc;
    }
    if (rc == 0) {
        // noPanels silences the log lines as well as the panels, for success and failure alike;
        // the result code is then the only report.
        if (!noPanels) MSLogMessage(MS_INFO, app->logicalName, "Connection with application server successful");
        RlxSetLastCommTime(app->quorSession, RlxGetClock());
    } else if (!noPanels) {
        MSLogMessage(MS_ERROR, app->logicalName, "Failed to connect to application server");
    }
    return rc;
}

int CWIN_AppDisconnect(void* window, const char* name) {
    DesktopRec* d = wkres::DesktopOf(window);
    LogicalAppRec* app = S_FindApp(window, name);
    if (!d || !app) return 1;
    char question[512];
    std::snprintf(question, sizeof question, "Disconnecting will require closing all open %s windows.  Continue?",
                  S_Text(app->completeName).c_str());
    int answer = wkres::Alert(ALRTW_CAUTION, question);
    // Any answer but OK is handed back as the alert's own code, with the session and the windows
    // untouched.
    if (answer != ALRTW_OK) return answer;
    // Windows are closed before the session they work on. If one refuses, the session stays open,
    // though others may already be closed.
    if (CWIN_AppCloseOpenWindows(window, name, 0) == 0) {
        S_Status("%s was not disconnected.", app->completeName, false);
        return 3;
    }
    WMGR_SetWaitState(window, 1);
    int rc = S_AppDisconnect(d->rlx, app);
    WMGR_SetWaitState(window, 0);
    // The record outlives its session, so its complete name can still be shown.
    S_Status(rc == 0 ? "%s disconnected successfully." : "%s did not disconnect successfully.", app->completeName, true);
    return rc;
}

int CWIN_AppDisconnectWithNoMsgs(void* window, const char* name) {
    DesktopRec* d = wkres::DesktopOf(window);
    LogicalAppRec* app = S_FindApp(window, name);
    if (!d || !app) return 1;
    // The result is not looked at: unlike the form with questions, a window that stays open does
    // not stop the disconnection.
    if (d->programType == CWIN_TYPE_MAIN) CWIN_AppCloseOpenWindows(window, name, 0);
    int rc = S_AppDisconnect(d->rlx, app);
    if (d->programType == CWIN_TYPE_RELAYD) {
        if (rc == 0)
            MSLogMessage(MS_INFO, app->logicalName, "Disconnected from application server successfully");
        else
            MSLogMessage(MS_ERROR, app->logicalName, "Failed to disconnect from application server");
    }
    return rc;
}

void CWIN_DisconnectOtherApps(void* /*none*/) {
    void* mainWin = WMGR_GetMainWin();
    DesktopRec* d = wkres::DesktopOf(mainWin);
    if (!d) return;
    for (HlLstElt* e = d->applications->head; e; e = e->next) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        // Each application asks its own question, and a refusal only skips that one. The loop
        // reads e->next afterwards, so disconnecting must leave the list's elements in place.
        if (app->quorSession) CWIN_AppDisconnect(mainWin, app->logicalName);
    }
}
