// Front-end security sign-on: the start, logon and change-password requests of the front-end
// interface, the front end's numeric statuses turned into messages and result kinds, and the
// phase of a connection that signs the user on to the front end.
#include <cstring>
#include <ctime>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/gatein/gatein.h"
#include "utilbox/elog.h"
#include "utilbox/mslog.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"

namespace {

// The largest signed 32-bit value, stored as the session's last communication time before the
// start and logon requests. S_FrontendPhase puts the real clock back when the front end accepts
// the start request outright.
constexpr long kConnecting = 2147483647L;

// One row of the status table: the front end's number, the text for the user and the result kind
// on which the sign-on code branches.
struct FendStatus {
    int status;
    const char* message;   // null: the profile's message stays
    int kind;
};

// The search stops at the first match, so a status should have one row only. Several statuses
// share a kind: 7 and 9 both give 5. Numbers that are missing, such as 267 and 337, get the
// general error text, which S_FrontendPhase then replaces for those two.
const FendStatus kStatuses[] = {
    {0, nullptr, 1},
    {1, "Enter userid and password.", 3},
    {2, "No STAB for user.  Retry.", 3},
    {3, "Enter userid.", 3},
    {4, "Max logon attempts reached.", 2},
    {5, "Userid locked. Contact system administrator.", 6},
    {6, "Invalid userid. Please re-enter.", 3},
    {7, "Password expired. Change password now.", 5},
    {8, "Incorrect password. Please re-enter.", 3},
    {9, "Password expired.  Change password now.", 5},
    {10, "Password invalid.", 5},
    {11, "Password invalid.", 5},
    {12, "Front-end did not find XCTL.", 4},
    {13, "Run setup.", 5},
    {14, "Application not ready.", 4},
    {20, "Front-end logon failed.  Re-enter password.", 30},
    {31, "User ID is not an existing account.", 2},
    {32, "User's account(not password) has expired.", 2},
    {33, "Number of incorrect logins exceeded. Please contact the System Administrator.", 2},
    {34, "Access to this account is not permitted at the current time.", 2},
    {35, "System Error - a system error occured while performing security checks.", 2},
    {40, "New Password invalid - recently used.", 7},
    {41, "New Password invalid - previously used.", 7},
    {43, "New Password invalid because to much time has pased since expiration.", 2},
    {44, "Password invalid - to many repeated characters.", 7},
    {45, "Password was recently changed and cannot be changed again yet.", 7},
    {46, "Password invalid - to few alphabetic characters.", 7},
    {47, "Password invalid - too many characters from the old password are used.", 7},
    {48, "Password invalid - not long enough.", 7},
    {49, "Password invalid - to few non-alphabetic characters.", 7},
    {50, "New Pasword invalid for some other reason.", 7},
    {51, "Password has expired and an administrator must change it.", 2},
    {87, "Password will expire in 1 day.", 8},
    {88, "Password will expire in 2 days.", 8},
    {89, "Password will expire in 3 days.", 8},
};

// A failure of the phase: its text for the error log and the connection's result.
struct PhaseFailure {
    // Result 1 stands for a sign-on that failed, result 2 for one that ended because a panel was
    // not completed or panels are not allowed.
    std::string text;
    int result;
};

// Shows the text in an information alert and releases the alert once it has been processed.
void S_Info(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

// The session's user id is the first four characters of the front-end user id, its password
// characters five to eight (four blanks for a short id).
void S_SetSessionCredentials(QUORSESSION session, const std::string& frontendUser) {
    std::string userId = frontendUser.substr(0, 4);
    // An id of "ABCDEFGH" gives "ABCD" and "EFGH". With "ABCDEF" the second part is just "EF", as
    // blanks are put in only when nothing follows the fourth character.
    std::string password = frontendUser.size() > 4 ? frontendUser.substr(4, 4) : std::string("    ");
    RlxSetUserId(session, userId.c_str());
    RlxSetPassword(session, password.c_str());
}

// Sends one request and returns the front end's raw status, which S_InterpretFendResponse turns
// into a kind. The requests used are "01" to start, "02" to log on and "03" to change the
// password.
int S_Execute(FETIHANDLE fe, const char* request, ElogRecord* rec) {
    FetiSetRequest(fe, request, rec);
    int status = 0;
    FetiExecute(fe, &status, rec);
    return status;
}

void S_WaitState(int state) { WMGR_SetWaitState(WMGR_GetMainWin(), state); }

}  // namespace

// Translates a status into a message in the profile and a kind for the caller, who may pass null
// for kind. A row without a message, status 0, leaves the profile's earlier message standing. An
// unlisted status is treated as a refusal.
void S_InterpretFendResponse(int status, int* kind, _ProfileRec* profile, ElogRecord* rec) {
    ElogRecord own;
    ElogEnter(&own, rec, "fesignon", "S_InterpretFendResponse", "wkres", "checking fend return code");
    for (const FendStatus& s : kStatuses) {
        if (s.status != status) continue;
        if (s.message) ProfSetErrorMsg(profile, s.message);
        if (kind) *kind = s.kind;
        return;
    }
    ProfSetErrorMsg(profile, "Unknown Front-end error.");
    if (kind) *kind = FEND_REFUSED;
}

// Returns the raw status and not a kind, because S_FrontendPhase has to tell 0, 267 and 337 apart.
int S_InitFrontend(LogicalAppRec* app, FETIHANDLE fe, _ProfileRec*, ElogRecord* rec) {
    FetiSetRequest(fe, "01", rec);
    RlxSetLastCommTime(app->quorSession, kConnecting);
    int status = 0;
    FetiExecute(fe, &status, rec);
    return status;
}

// Logs on with the profile's front-end user id and password, each handed over only if the profile
// has it. The result is a kind, but a password about to expire is reported as logged on, so
// callers need not deal with that case.
int S_FrontendLogon(FETIHANDLE fe, _ProfileRec* profile, LogicalAppRec* app, ElogRecord* rec) {
    const char* name = app->logicalName;
    FetiSetRequest(fe, "02", rec);
    if (wkres::HasProfileValue(profile, name, "FEUID")) FetiSetUserid(fe, wkres::ProfileValue(profile, name, "FEUID").c_str(), rec);
    if (wkres::HasProfileValue(profile, name, "FEPWD")) FetiSetPassword(fe, wkres::ProfileValue(profile, name, "FEPWD").c_str(), rec);
    RlxSetLastCommTime(app->quorSession, kConnecting);
    int status = 0;
    FetiExecute(fe, &status, rec);
    int kind = FEND_REFUSED;
    S_InterpretFendResponse(status, &kind, profile, rec);
    if (kind == FEND_LOGGED_ON || kind == FEND_EXPIRES_SOON) {
        // From here the session carries credentials derived from the front-end user id, not from
        // the password that the user typed.
        S_SetSessionCredentials(app->quorSession, wkres::ProfileValue(profile, name, "FEUID"));
        FetiSetLoginStatus(fe, "Y", rec);
        // The expiry warning is left out when the profile already holds a new password.
        if (kind == FEND_EXPIRES_SOON && wkres::ProfileValue(profile, name, "FENEWPWD").empty()) S_Info(ProfGetErrorMsg(profile));
        return FEND_LOGGED_ON;
    }
    FetiSetLoginStatus(fe, "N", rec);
    if (kind == FEND_SERVER_FAILURE) ElogRaise(rec, ELOG_FAILURE, 0, "Frontend server failure during logon");
    return kind;
}

// Runs start, logon and password change as one sequence. It returns -1 when a needed value is
// missing, 12 when the password was changed and 20 when the logon or the change failed; otherwise
// it returns the kind of the start response. S_LogonLoop uses the number to choose between another
// logon and the sign-on panel.
int S_ChangeFrontEndPassword(_ProfileRec* profile, LogicalAppRec* app, RLXHANDLE, FETIHANDLE fe, ElogRecord* rec) {
    const char* name = app->logicalName;
    struct { const char* variable; const char* missing; } needed[] = {
        {"FEUID", "User ID must be entered."},
        {"FEPWD", "Password must be entered."},
        {"FENEWPWD", "New password must be entered."},
    };
    // Checked before the wait state is set and before any request goes out, so this early return
    // has nothing to undo. Only the first missing value is reported.
    for (auto& n : needed)
        if (wkres::ProfileValue(profile, name, n.variable).empty()) {
            S_Info(n.missing);
            return -1;
        }
    ElogRecord own;
    ElogEnter(&own, rec, "fesignon", "S_ChangeFrontEndPassword", "wkres", "Changing Front end password");
    S_WaitState(1);
    int result = 0;
    int rc = ElogCatch(&own, [&]() -> int {
        int kind = FEND_REFUSED;
        S_InterpretFendResponse(S_Execute(fe, "01", &own), &kind, profile, &own);
        if (kind == FEND_LOGGED_ON) FetiSetLoginStatus(fe, "Y", &own);
        if (kind == FEND_REFUSED || kind == FEND_SERVER_FAILURE) {
            ErrorLog(0, "S_ChangeFrontEndPassword", "Frontend server failure during init");
            result = kind;
            return 0;
        }
        FetiSetUserid(fe, wkres::ProfileValue(profile, name, "FEUID").c_str(), &own);
        FetiSetPassword(fe, wkres::ProfileValue(profile, name, "FEPWD").c_str(), &own);
        FetiSetNewPassword(fe, wkres::ProfileValue(profile, name, "FENEWPWD").c_str(), &own);
        result = kind;
        // The logon and change requests follow only if the start response asks for credentials;
        // any other kind ends the attempt and is returned as it is.
        if (kind != FEND_REENTER) return 0;
        S_InterpretFendResponse(S_Execute(fe, "02", &own), &kind, profile, &own);
        if (kind != FEND_LOGGED_ON) {
            FetiSetLoginStatus(fe, "N", &own);
            ErrorLog(0, "S_ChangeFrontEndPassword", "Frontend server failure during logon");
            result = 20;
            return 0;
        }
        FetiSetLoginStatus(fe, "Y", &own);
        S_InterpretFendResponse(S_Execute(fe, "03", &own), &kind, profile, &own);
        if (kind == FEND_LOGGED_ON || kind == FEND_MUST_CHANGE) {
            S_Info("Password has been successfully changed, and your profile updated!");
            // The profile's password is replaced only after the front end took the new one, so
            // that the logon following result 12 sends the password now in force.
            ProfUpdateVar(profile, name, "FEPWD", wkres::ProfileValue(profile, name, "FENEWPWD").c_str());
            result = 12;
        } else {
            result = 20;
        }
        return 0;
    });
    // The function run by ElogCatch returns 0 on each of its own paths, so another value means
    // that a failure was raised on the way.
    if (rc != 0) {
        STR_Printf("Abnormal Termination - some error occured ...\n");
        result = 20;
    }
    S_WaitState(0);
    return result;
}

namespace {

// The desktop sign-on checked again with the front-end values of a trusted application.
void S_TrustedRevalidate(_ProfileRec* profile, LogicalAppRec* app) {
    const char* name = app->logicalName;
    std::string uid = wkres::ProfileValue(profile, name, "FEUID"), pwd = wkres::ProfileValue(profile, name, "FEPWD");
    std::string newPwd = wkres::ProfileValue(profile, name, "FENEWPWD");
    // Goes on only for an application marked as trusted, and only if the new password equals the
    // current one or is all blanks. A really different new password is left to
    // S_ChangeFrontEndPassword.
    if (!wkres::IsYes(app->trustedServerAuthentication) || !(newPwd == pwd || newPwd == "        ")) return;
    if (GATEIN_ValidateDesktopSecurity(profile, uid.c_str(), pwd.c_str())) {
        ProfUpdateVar(profile, "DESKTOP", "NEWPASSWORD", pwd.c_str());
        ProfSetSaveCode(profile, 1);
        return;
    }
    // The first check failed, so the desktop values are reset from the front-end ones and checked
    // once more. On success FENEWPWD is removed, and S_LogonLoop then goes straight to the logon
    // without a password change.
    ProfResetDesktopUidPwd(profile, name, "FEUID", "FEPWD");
    if (GATEIN_ValidateDesktopSecurity(profile, uid.c_str(), pwd.c_str())) {
        ProfSetSaveCode(profile, 0);
        ProfRemoveVar(profile, name, "FENEWPWD");
    } else {
        ProfSetSaveCode(profile, 1);
    }
}

// The logon loop; returns normally when logged on, throws PhaseFailure otherwise.
void S_LogonLoop(_ProfileRec* profile, LogicalAppRec* app, RLXHANDLE rlx, FETIHANDLE fe, int programType, int panels,
                 int last, ElogRecord* rec) {
    const char* name = app->logicalName;
    int passwordRetry = 0;
    for (;;) {
        // Only 12 and 2 lead to a logon attempt. After another result, such as 20 from a failed
        // password change, the logon is skipped and the user sees the panel with the message now
        // in the profile.
        if (last == 12 || last == 2) {
            int kind = S_FrontendLogon(fe, profile, app, rec);
            if (kind == FEND_LOGGED_ON) return;
            if (kind == FEND_REFUSED) throw PhaseFailure{"Front-end sign-on failed.", 1};
            // Not an end of the loop: this message replaces the front end's own and is shown on
            // the panel below, where a new password can be entered.
            if (kind == FEND_MUST_CHANGE) ProfSetErrorMsg(profile, "Password has expired. Change password now.");
            if (kind == FEND_LOCKED) {
                ProfSetErrorMsg(profile, "Account Locked - contact system administrator.");
                throw PhaseFailure{"Front-end sign-on failed.", 1};
            }
            if (kind == FEND_RETRY_PASSWORD) passwordRetry = 1;
        }
        // A relay program does not get a panel, so the first unsuccessful logon ends the phase.
        // The cause is logged before the next call overwrites it in the profile.
        if (programType == CWIN_TYPE_RELAYD) {
            MSLogMessage(MS_ERROR, name, "Connection failure due to: %s", ProfGetErrorMsg(profile));
            ProfSetErrorMsg(profile, "Front-end sign-on failed.");
            MSLogMessage(MS_ERROR, name, "Logon to server failed for User ID: %s", wkres::ProfileValue(profile, name, "FEUID").c_str());
            throw PhaseFailure{"Connection attempt aborted.", 1};
        }
        if (!panels) throw PhaseFailure{"Front-end sign-on failed.", 2};
        // An old new-password value must go before the panel opens, or the test after it would
        // start a password change that the user did not ask for.
        ProfRemoveVar(profile, name, "FENEWPWD");
        if (!GATEIN_ReSignon(profile, name, app->completeName, ProfGetErrorMsg(profile), 0, passwordRetry))
            throw PhaseFailure{"Front-end sign-on failed.", 2};
        // The retry flag applies to one panel only; another logon has to set it again.
        passwordRetry = 0;
        S_TrustedRevalidate(profile, app);
        // The normal way on from the panel is a logon with the values just entered. If a new
        // password is present, the result of changing it takes the place of this 12.
        last = 12;
        if (wkres::HasProfileValue(profile, name, "FENEWPWD")) {
            last = S_ChangeFrontEndPassword(profile, app, rlx, fe, rec);
            // Fills in the desktop's new password only when it is absent, so a value already
            // stored there is kept.
            if (!wkres::HasProfileValue(profile, "DESKTOP", "NEWPASSWORD")) {
                const char* password = ProfGetPassword(profile);
                ProfUpdateVar(profile, "DESKTOP", "NEWPASSWORD", password ? password : "");
            }
            ProfSetSaveCode(profile, 1);
        }
    }
}

}  // namespace

// Opens the front-end interface, sends the start request and, unless that already signs the user
// on, takes the user through panel, password change and logon. It returns 0 when signed on, 1 on
// failure and 2 when the sign-on was given up or needed a panel that is not allowed.
int S_FrontendPhase(_ProfileRec* profile, LogicalAppRec* app, int programType, int panels, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "fesignon", "S_FrontendPhase", "wkres", "signing on to the front end");
    FETIHANDLE fe = nullptr;
    DesktopRec* d = wkres::DesktopOf(WMGR_GetMainWin());
    RLXHANDLE rlx = d ? d->rlx : nullptr;
    int result = 0;
    // Clears the handle after closing it, so it can be called on the normal paths and also be
    // handed to ElogCatch without closing the interface twice.
    auto close = [&] {
        if (fe) FetiCloseFrontendInterface(&fe);
        fe = nullptr;
    };
    int rc = ElogCatch(&rec, [&]() -> int {
        try {
            FetiOpenFrontendInterface(&fe, app->quorSession, &rec);
            int status = S_InitFrontend(app, fe, profile, &rec);
            // The front end accepted the start request without a logon, so the session credentials
            // come from the user id it reports and not from the profile. With no id reported, the
            // user id is empty and the password four blanks.
            if (status == 0) {
                const char* user = FetiGetUserid(fe);
                S_SetSessionCredentials(app->quorSession, user ? user : "");
                FetiSetLoginStatus(fe, "Y", &rec);
                close();
                S_WaitState(0);
                RlxSetLastCommTime(app->quorSession, RlxGetClock());
                return 0;
            }
            int kind = FEND_REFUSED;
            S_InterpretFendResponse(status, &kind, profile, &rec);
            if (kind == FEND_SERVER_FAILURE) throw PhaseFailure{"Frontend server failure during init", 1};
            // Both host statuses have already been given the unknown-error text by
            // S_InterpretFendResponse; the clearer message has to be set after that call to
            // remain.
            if (status == 267) {
                ProfSetErrorMsg(profile, "Connection error message returned from the host. \nPlease check error log for details. ");
                throw PhaseFailure{"Front-end sign-on failed.", 1};
            }
            if (status == 337) {
                ProfSetErrorMsg(profile, "System message returned from the host. \nPlease check error log for details.");
                throw PhaseFailure{"Front-end sign-on failed.", 1};
            }
            // The wait state is lifted while panels may be open and is set again once the logon
            // loop is done.
            S_WaitState(0);
            if (panels) {
                ProfRemoveVar(profile, app->logicalName, "FENEWPWD");
                if (!GATEIN_SectionSignon(profile, app->logicalName, 0, app->completeName, 0, 1, 0, 0))
                    throw PhaseFailure{"Connection attempt aborted.", 2};
            }
            // A new password entered on the panel is changed before the first logon of the loop,
            // which starts from the result. Without one, 12 makes the loop begin with a logon.
            int last = wkres::HasProfileValue(profile, app->logicalName, "FENEWPWD")
                           ? S_ChangeFrontEndPassword(profile, app, rlx, fe, &rec)
                           : 12;
            S_LogonLoop(profile, app, rlx, fe, programType, panels, last, &rec);
            S_WaitState(1);
            close();
            return 0;
        } catch (const PhaseFailure& failure) {
            ErrorLog(0, "S_FrontendPhase", "%s", failure.text.c_str());
            result = failure.result;
            S_WaitState(1);
            close();
            return result;
        }
    }, close);
    // A failure raised through the error record bypasses the handler above and leaves result at 0;
    // it must not be returned as a successful sign-on.
    if (rc != 0 && result == 0) result = 1;
    return result;
}
