// Desktop sign-on during start-up: validating the desktop user again (three attempts), signing on
// as another user, handing the desktop credentials to each application, and reloading the
// applications of a new user.
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/gatein/gatein.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"
#include "wkres/appwin/desktop_ini.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"

namespace {

// Checks the desktop user at start-up, lets the user correct the sign-on, and passes the resulting
// credentials on to each application's sections of the profile. The profile is the shared state:
// the panel writes into it, and each attempt reads the user ID and password from it again. A
// changed user ID can lead to a new run-time INI file and, through S_ReloadApplications, to a new
// set of application records. Application credentials are fetched into a temporary profile first,
// so only chosen values reach the real one.
bool S_HasValue(_ProfileRec* profile, const char* section, const char* variable) {
    char* value = nullptr;
    return ProfGetVarValue(profile, section, variable, &value) == PROF_DONE && value;
}

// The credentials of a new user: a run-time INI file for them and their applications.
bool S_SwitchUser(_ProfileRec* profile, DesktopRec* desktop, const std::string& userId, const std::string& password) {
    std::string name = userId + ".INI";
    // The typed user ID becomes a file name, "USER1" giving "USER1.INI", so it is checked before
    // the search. An empty or refused ID, or one without a file on the path, counts as nothing to
    // switch and not as a failure.
    if (userId.empty() || !os::IsSafeName(name)) return true;
    if (os::FindFile(name, os::SearchPath("HL_PATH")).empty()) return true;
    if (!GATEIN_CreateRunTimeINI(profile, userId.c_str(), password.c_str())) return false;
    // The reload must follow the creation of the run-time INI file, since it reads whatever INI
    // file the desktop's profile names at that moment.
    if (desktop) S_ReloadApplications(desktop);
    return true;
}

// The desktop pair checked; a new password typed on the desktop panel (and not yet the password)
// replaces the old one at the host first.
bool S_DesktopSignonValid(_ProfileRec* profile, const std::string& userId, const std::string& password) {
    std::string newPassword = wkres::ProfileValue(profile, "DESKTOP", "NEWPASSWORD");
    if (newPassword.empty() || newPassword == password)
        return GATEIN_ValidateDesktopSecurity(profile, userId.c_str(), password.c_str()) != 0;
    // A successful change counts as a valid sign-on; the pair is not validated separately
    // afterwards.
    return GATEIN_ChangeDesktopPassword(profile, userId.c_str(), password.c_str(), newPassword.c_str()) != 0;
}

}  // namespace

// Follows two references: if the application's RLXSession is S1, section S1 has
// CommunicationSession=C1 and section C1 has INISection=SRV1, the result is "SRV1". A break
// anywhere in the chain gives an empty string.
std::string S_AppServerSection(const char* iniFile, const LogicalAppRec* app) {
    if (!iniFile || !app || !app->rlxSession[0]) return std::string();
    char communication[256] = "";
    if (ParseGetVarValue(iniFile, app->rlxSession, "CommunicationSession", communication, nullptr) != 0 ||
        !communication[0])
        return std::string();
    char section[256] = "";
    if (ParseGetVarValue(iniFile, communication, "INISection", section, nullptr) != 0) return std::string();
    return section;
}

// Returns 1 once the pair is accepted, and 0 after a third failure, when the panel returns 0 or
// when switching the user fails. Three checks mean at most two panels.
int S_SignonRetry(_ProfileRec* profile, DesktopRec* desktop) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // The sign-on library puts its own words here when the host, not the password, failed.
        ProfSetErrorMsg(profile, "Sign-on attempt failed.  Retry.");
        std::string userId = wkres::ProfileValue(profile, "DESKTOP", "USERID");
        std::string password = wkres::ProfileValue(profile, "DESKTOP", "PASSWORD");
        if (S_DesktopSignonValid(profile, userId, password)) return 1;
        // The third failure leaves before the panel, as there would be no check left for what is
        // typed.
        if (attempt == 3) break;
        if (!GATEIN_ProcessPanel("GATEIN_DESKTOP_1", profile, "DESKTOP", ProfGetErrorMsg(profile), nullptr, 0, 0))
            return 0;
        std::string newUserId = wkres::ProfileValue(profile, "DESKTOP", "USERID");
        std::string newPassword = wkres::ProfileValue(profile, "DESKTOP", "PASSWORD");
        // Only a different user ID switches the INI file and applications; a corrected password
        // alone just goes round to the next check.
        if (newUserId != userId && !S_SwitchUser(profile, desktop, newUserId, newPassword)) return 0;
    }
    wkres::InfoAlert("Terminating application: Too many unsuccessful login attempts.");
    return 0;
}

int S_FirstAppCredentials(_ProfileRec* profile, LogicalAppRec* app, DesktopRec* desktop, const char* iniSection) {
    if (wkres::IsYes(app->trustedServerAuthentication)) {
        std::string userId = wkres::ProfileValue(profile, "DESKTOP", "USERID");
        std::string password = wkres::ProfileValue(profile, "DESKTOP", "PASSWORD");
        // The desktop pair is used twice, once for the application's section and once for the
        // server section.
        ProfCloneDesktopUidPwd(profile, app->logicalName, userId.c_str(), password.c_str(), iniSection, userId.c_str(),
                               password.c_str());
        return 1;
    }
    // The retry may reload the applications, which frees the existing records, so app must not be
    // used after this call.
    return S_SignonRetry(profile, desktop);
}

// Nothing is reported back: if the temporary profile or the sign-on fails, the real profile simply
// keeps what it had.
void S_AppCredentials(_ProfileRec* profile, LogicalAppRec* app, DesktopRec* desktop, const char* iniSection) {
    if (wkres::IsYes(app->trustedServerAuthentication)) {
        S_FirstAppCredentials(profile, app, desktop, iniSection);
        return;
    }
    std::string userId = wkres::ProfileValue(profile, "DESKTOP", "USERID");
    std::string password = wkres::ProfileValue(profile, "DESKTOP", "PASSWORD");
    _ProfileRec* temporary = nullptr;
    if (ProfCreateProfile(&temporary) != PROF_DONE) return;
    if (GATEIN_DesktopSignon(temporary, userId.c_str(), password.c_str(), nullptr)) {
        bool frontend = std::strcmp(app->frontendSecEnabled, "Y") == 0;
        const char* appUid = frontend ? "FEUID" : "STABUID";
        const char* appPwd = frontend ? "FEPWD" : "STABPWD";
        // The presence of SERVERUID alone picks the pair, so ID and password come from the same
        // set. With frontendSecEnabled "Y" and a SERVERUID in the section, the values read are
        // FEUID, FEPWD, SERVERUID and SERVERPWD.
        bool server = iniSection && S_HasValue(temporary, iniSection, "SERVERUID");
        const char* srvUid = server ? "SERVERUID" : "NVUID";
        const char* srvPwd = server ? "SERVERPWD" : "NVPWD";
        auto get = [&](const char* section, const char* variable) -> std::string {
            return section ? wkres::ProfileValue(temporary, section, variable) : std::string();
        };
        std::string au = get(app->logicalName, appUid), ap = get(app->logicalName, appPwd);
        std::string su = get(iniSection, srvUid), sp = get(iniSection, srvPwd);
        // Values not found are passed as nullptr instead of as empty strings.
        ProfCloneDesktopUidPwd(profile, app->logicalName, au.empty() ? nullptr : au.c_str(),
                               ap.empty() ? nullptr : ap.c_str(), iniSection, su.empty() ? nullptr : su.c_str(),
                               sp.empty() ? nullptr : sp.c_str());
    }
    ProfDestroyProfile(&temporary);
}

// Makes one attempt with no panel or retry. The sign-on fills a temporary profile, and just the
// two e-mail variables are copied from it into the caller's.
int S_TrustedDesktopSignon(_ProfileRec* profile) {
    std::string userId = wkres::ProfileValue(profile, "DESKTOP", "USERID");
    std::string password = wkres::ProfileValue(profile, "DESKTOP", "PASSWORD");
    _ProfileRec* temporary = nullptr;
    if (ProfCreateProfile(&temporary) != PROF_DONE) return 0;
    int ok = GATEIN_DesktopSignon(temporary, userId.c_str(), password.c_str(), nullptr);
    if (ok) {
        ProfUpdateVar(profile, "WORKFLOW", "EmailUserID", wkres::ProfileValue(temporary, "WORKFLOW", "EmailUserID").c_str());
        ProfUpdateVar(profile, "WORKFLOW", "EmailPassword", wkres::ProfileValue(temporary, "WORKFLOW", "EmailPassword").c_str());
    }
    ProfDestroyProfile(&temporary);
    return ok ? 1 : 0;
}

// Replaces the desktop's whole application list, so record and list pointers taken earlier are
// invalid afterwards.
void S_ReloadApplications(DesktopRec* d) {
    if (!d) return;
    for (HlLstElt* e = d->applications ? d->applications->head : nullptr; e; e = e->next) {
        S_FreeAppRec(static_cast<LogicalAppRec*>(e->data));
    }
    HlLstDestroy(d->applications);
    d->applications = HlLstCreate();
    const char* iniFile = ProfGetINIFile(d->profile);
    char applications[256];
    // This fills the applications text, so it has to come before S_CreateAppRecords.
    S_ReadDesktopSection(d, iniFile, "DESKTOP", applications);
    S_CreateAppRecords(d->applications, applications);
    HlLstElt* e = d->applications->head;
    while (e) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        int rc = ParseAssignVariables(iniFile, app->logicalName, app, CwinAppAssignVariables, nullptr);
        // Assigned before the result is checked, so that S_FreeAppRec also terminates it for a
        // record that is dropped below.
        app->wfInfo = ROUTEVIEW_InitAppInfo(iniFile, app->logicalName);
        // An application without a readable section is removed: for "A;B" with only section A in
        // the file, just A remains.
        if (rc == PARSE_SECTION_NOT_FOUND || rc == PARSE_FILE_NOT_FOUND || rc == PARSE_FILE_NOT_OPENED) {
            // The successor is taken first, because the element is gone after the removal.
            HlLstElt* next = e->next;
            HlLstRemoveElt(d->applications, e);
            S_FreeAppRec(app);
            e = next;
            continue;
        }
        app->attInfo = nullptr;
        app->sectionRead = true;
        // Must follow the reading of the section, or the defaults would take the place of values
        // not yet read, and precede the next line, which needs subSystems to be set.
        S_SetAppDefaults(app);
        WMGR_LoadSubSystems(app->subSystems);
        e = e->next;
    }
}
