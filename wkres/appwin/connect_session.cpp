// Opening and closing an application's host session: the server sign-on loop over the host's
// [ZEPH_ERROR] answers, the whole connection (server, session credentials or front end) and the
// disconnection.
#include <cstring>
#include <ctime>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/gatein/gatein.h"
#include "platform/routeview/routeview.h"
#include "utilbox/elog.h"
#include "utilbox/mslog.h"
#include "wkres/appwin/connect.h"
#include "wkres/appwin/cwinattdb.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"
#include "platform/os/utf8.h"

namespace {

// Opens an application's host session, signs the user on and closes the session again.
// S_AppConnect collects the session credentials, lets S_OpenQuorSession try the server sign-on
// until the host accepts or the attempt is given up, then applies the application's own
// credentials or runs the front-end phase. The steps share the profile, which carries passwords,
// the host's answer and the error text between them. A failed step throws to one handler that
// closes the session. S_AppDisconnect releases the session and what was loaded for it.
constexpr long kSessionConnecting = 2147483647L;

// A missing variable and a null value both come back as an empty string; only found tells them
// from a variable that is stored empty.
std::string S_ProfileGet(_ProfileRec* profile, const char* section, const char* key, bool* found = nullptr) {
    char* value = nullptr;
    bool ok = ProfGetVarValue(profile, section, key, &value) == PROF_DONE && value;
    if (found) *found = ok;
    return ok ? value : "";
}

bool S_Has(_ProfileRec* profile, const char* section, const char* key) {
    bool found = false;
    S_ProfileGet(profile, section, key, &found);
    return found;
}

void S_Wait(int state) { WMGR_SetWaitState(WMGR_GetMainWin(), state); }

// Leading and trailing blanks removed.
std::string S_Strip(const std::string& text) {
    // The length is e - b + 1: for "  AB " b is 2 and e is 3, so two characters are kept. Text of
    // blanks alone gives an empty string.
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

bool S_ShowsAlerts(int programType) { return programType == CWIN_TYPE_MAIN || programType == CWIN_TYPE_WFMAIN; }

// Takes over a waiting new server password and, with trusted authentication, makes the server
// credentials the desktop's. False when a step fails.
bool S_TakeOverServerCredentials(_ProfileRec* profile, LogicalAppRec* app, const char* section) {
    if (S_Has(profile, section, "SERVERNPWD")) {
        // Copied before the variable is removed. The new password replaces SERVERPWD only here,
        // after the host has accepted the sign-on.
        std::string npwd = S_ProfileGet(profile, section, "SERVERNPWD");
        ProfRemoveVar(profile, section, "SERVERNPWD");
        if (ProfUpdateVar(profile, section, "SERVERPWD", npwd.c_str()) != PROF_DONE) return false;
    }
    if (std::strcmp(app->trustedServerAuthentication, "Y") != 0) return true;
    bool hasPwd = false;
    std::string uid = S_ProfileGet(profile, section, "SERVERUID"), pwd = S_ProfileGet(profile, section, "SERVERPWD", &hasPwd);
    if (!hasPwd) return false;
    ProfCloneDesktopUidPwd(profile, app->logicalName, uid.c_str(), pwd.c_str(), section, uid.c_str(), pwd.c_str());
    return ProfUpdateVar(profile, "DESKTOP", "USERID", uid.c_str()) == PROF_DONE &&
           ProfUpdateVar(profile, "DESKTOP", "PASSWORD", pwd.c_str()) == PROF_DONE &&
           ProfSetUserId(profile, uid.c_str()) == PROF_DONE && ProfSetPassword(profile, pwd.c_str()) == PROF_DONE;
}

// After new server credentials were typed: sets the save code (trusted servers swap the
// credentials with the desktop's when the desktop sign-on no longer validates).
void S_AfterServerPanel(_ProfileRec* profile, LogicalAppRec* app, const char* section) {
    if (std::strcmp(app->trustedServerAuthentication, "Y") != 0) {
        ProfSetSaveCode(profile, 1);
        return;
    }
    std::string uid = ProfGetUserId(profile) ? ProfGetUserId(profile) : "";
    std::string pwd = ProfGetPassword(profile) ? ProfGetPassword(profile) : "";
    // The desktop sign-on still holds, so it is kept and the server's password is only recorded as
    // the desktop's new one, the freshly typed password before the stored one.
    if (GATEIN_ValidateDesktopSecurity(profile, uid.c_str(), pwd.c_str())) {
        std::string npwd = S_ProfileGet(profile, section, "SERVERNPWD");
        if (npwd.empty()) npwd = S_ProfileGet(profile, section, "SERVERPWD");
        ProfUpdateVar(profile, "DESKTOP", "NEWPASSWORD", npwd.c_str());
        ProfSetSaveCode(profile, 1);
        return;
    }
    ProfResetDesktopUidPwd(profile, section, "SERVERUID", "SERVERPWD");
    uid = ProfGetUserId(profile) ? ProfGetUserId(profile) : "";
    pwd = ProfGetPassword(profile) ? ProfGetPassword(profile) : "";
    // Kept as the suite has always done it: the save code is 1 when the swapped-in credentials
    // do not validate, 0 when they do.
    ProfSetSaveCode(profile, GATEIN_ValidateDesktopSecurity(profile, uid.c_str(), pwd.c_str()) ? 0 : 1);
}

// Thrown inside S_AppConnect only. A null text means there is no reason to record here; result
// becomes the return value.
struct ConnectFailure {
    const char* text;
    int result;
};

}  // namespace

// Returns 1 with the session open, 0 when given up. Each pass reads the section and credentials
// afresh, so what was typed in the panel is used by the next attempt.
int S_OpenQuorSession(_ProfileRec* profile, RLXHANDLE rlx, LogicalAppRec* app, int programType, int noPanels) {
    const char* name = app->logicalName;
    for (;;) {
        std::string section = S_AppServerSection(ProfGetINIFile(profile), app);
        if (section.empty()) return 0;
        // Marks the answer as not given, so a code or text left from the previous pass cannot be
        // taken for this one's.
        if (ProfUpdateVar(profile, "ZEPH_ERROR", "ErrorCode", "NE") != PROF_DONE ||
            ProfUpdateVar(profile, "ZEPH_ERROR", "ErrorMsg", "NMSG") != PROF_DONE)
            return 0;
        // With no SERVERUID the host is not called: opened stays 1 and the code NE, which leads
        // past the success test to the retry path.
        bool hasUser = S_Has(profile, section.c_str(), "SERVERUID");
        int opened = 1;
        std::string message = "User Id not found in the profile,It could be blank";
        if (hasUser) {
            opened = RlxOpenQUORSession(rlx, &app->quorSession, app->rlxSession, nullptr);
            bool found = false;
            message = S_ProfileGet(profile, "ZEPH_ERROR", "ErrorMsg", &found);
            if (!found) return 0;
        }
        bool found = false;
        std::string code = S_ProfileGet(profile, "ZEPH_ERROR", "ErrorCode", &found);
        if (!found) return 0;
        message = S_Strip(message);
        if (code == "01") message += " - USE THE PASSWORD BUTTON ";
        // Needs both a good code and a zero result from the open. A code of 00 with a failed open
        // is not retried either and ends with the administrator text.
        if ((code == "00" || code == "NE") && opened == 0 && hasUser) {
            // The session is already open here, so a failure relies on S_AppConnect's handler to
            // close it.
            if (!S_TakeOverServerCredentials(profile, app, section.c_str())) return 0;
            if (message != "NMSG") {
                if (S_ShowsAlerts(programType))
                    wkres::Alert(ALRTW_INFO, message.c_str());
                else
                    MSLogMessage(MS_INFO, name, "%s", message.c_str());
            }
            return 1;
        }
        bool retryable = code == "01" || code == "08" || code == "02" || code == "03" || !hasUser;
        if (!retryable) {
            ProfSetSaveCode(profile, 0);
            // NE means the host gave no code; no message is set and S_AppConnect fills in its own
            // text.
            if (code != "NE") {
                message += " - CONTACT SYSTEM ADMINISTRATOR ";
                ProfSetErrorMsg(profile, message.c_str());
            }
            return 0;
        }
        if (programType == CWIN_TYPE_RELAYD) {
            ProfSetErrorMsg(profile, message.c_str());
            return 0;
        }
        if (noPanels) return 0;
        // Dropped before the panel so that a password typed in an earlier pass is not taken over
        // after this one.
        ProfRemoveVar(profile, section.c_str(), "SERVERNPWD");
        if (!GATEIN_ProcessPanel("GATEIN_SERVER_SIGNON_1", profile, section.c_str(), message.c_str(),
                                 app->completeName, 0, 0)) {
            ProfSetSaveCode(profile, 0);
            ProfSetErrorMsg(profile, "Server sign on aborted.");
            return 0;
        }
        S_AfterServerPanel(profile, app, section.c_str());
    }
}

// Returns 0 when connected, 1 when the server sign-on failed, 2 when a sign-on was aborted or
// front-end security is required, or else the front-end phase's own code.
int S_AppConnect(_ProfileRec* profile, RLXHANDLE rlx, LogicalAppRec* app, void* /*window*/, int programType,
                 int noPanels) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "connect", "S_AppConnect", "wkres", "connecting an application");
    const char* name = app->logicalName;
    bool panels = !noPanels;
    ProfSetErrorMsg(profile, "");   // a reason left from an earlier attempt is not this one's
    ProfUpdateVar(profile, app->rlxSession, "RLXUserid", "        ");
    ProfUpdateVar(profile, app->rlxSession, "RLXPassword", "        ");
    S_Wait(0);
    try {
        if (panels) {
            std::string section = S_AppServerSection(ProfGetINIFile(profile), app);
            if (!section.empty()) ProfRemoveVar(profile, section.c_str(), "SERVERNPWD");
            if (!GATEIN_SectionSignon(profile, app->rlxSession, 1, app->completeName, 0, 1, 0, 0))
                throw ConnectFailure{"Connection attempt aborted.", 2};
        }
        S_Wait(1);
        if (!S_OpenQuorSession(profile, rlx, app, programType, noPanels)) throw ConnectFailure{"Server sign on failed.", 1};
        // The stamp stays at the largest signed 32-bit value while the remaining steps run; the
        // real clock replaces it on success.
        RlxSetLastCommTime(app->quorSession, kSessionConnecting);
        if (!wkres::IsYes(app->frontendSecEnabled)) {
            S_Wait(0);
            if (std::strcmp(app->trustedServerAuthentication, "Y") == 0)
                throw ConnectFailure{"Connection failed! VKT currently requires FrontEnd Security to be enabled.", 2};
            if (panels && !GATEIN_SectionSignon(profile, name, 0, app->completeName, 0, 1, 0, 0))
                throw ConnectFailure{"Connection attempt aborted.", 2};
            S_Wait(1);
            bool found = false;
            std::string uid = S_ProfileGet(profile, name, "STABUID", &found);
            if (found) RlxSetUserId(app->quorSession, uid.c_str());
            std::string pwd = S_ProfileGet(profile, name, "STABPWD", &found);
            if (found) RlxSetPassword(app->quorSession, pwd.c_str());
        } else {
            int rc = S_FrontendPhase(profile, app, programType, panels ? 1 : 0, &rec);
            // Null text skips the handler's error record, while the session is still closed and
            // the code returned.
            if (rc != 0) throw ConnectFailure{nullptr, rc};
        }
        RlxSetLastCommTime(app->quorSession, RlxGetClock());
        return 0;
    } catch (const ConnectFailure& failure) {
        if (failure.text) {
            // The host's reason, when there is one, stays the profile's message.
            const char* reason = ProfGetErrorMsg(profile);
            if (!reason || !*reason) ProfSetErrorMsg(profile, failure.text);
            rec.severity = ELOG_FAILURE;
            rec.code = 777;
            os::Utf8CopyTo(rec.text, sizeof rec.text, failure.text);
            ElogReport(&rec);
        }
        // The session may never have opened. The pointer is cleared so that S_AppDisconnect does
        // not close it a second time.
        if (app->quorSession) RlxCloseQUORSession(rlx, &app->quorSession, nullptr);
        app->quorSession = nullptr;
        S_Wait(0);
        // This program type writes the reason to the log and then clears it. Without panels the
        // others leave it in the profile for the caller.
        if (programType == CWIN_TYPE_RELAYD) {
            const char* error = ProfGetErrorMsg(profile);
            MSLogMessage(MS_ERROR, name, "Connection failure due to: %s", error ? error : "");
            MSLogMessage(MS_ERROR, name, "Logon to server failed for User ID: %s", S_ProfileGet(profile, name, "FEUID").c_str());
            ProfSetErrorMsg(profile, "");
        } else if (panels) {
            GATEIN_DisplaySignonMessages(profile, app->completeName);
        }
        return failure.result;
    }
}

// Releases everything even when the close fails and returns the close's code. Pointers are
// cleared, so a second call has no session to close and returns 0.
int S_AppDisconnect(RLXHANDLE rlx, LogicalAppRec* app) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "connect", "S_AppDisconnect", "wkres", "disconnecting an application");
    int rc = 0;
    if (app->quorSession) rc = RlxCloseQUORSession(rlx, &app->quorSession, nullptr);
    app->quorSession = nullptr;
    S_FreeAttDBInfo(app->attDbInfo);   // the catalog read through the session is gone with it
    app->attDbInfo = nullptr;
    if (app->attInfo) ATTCH_Terminate(app->attInfo);
    app->attInfo = nullptr;
    return rc == 0 ? 0 : rc;
}
