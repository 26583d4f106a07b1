// Host sign-on and application connection: RLX started for the signed-on user, the application's
// settings read from the user's INI file, the desktop identity validated, the QUOR session opened
// and, with front-end security, the user logged on to the host front end.
#include <cctype>
#include <cstring>
#include <ctime>

#include "overseer/tool.h"
#include "platform/gatein/gatein.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"
#include "platform/os/utf8.h"

namespace {

// Signs the user on in stages: RLXInit starts RLX, loads the chosen application's settings through
// PCITI_AppAssignVariables, settles the desktop identity and hands over to S_AppConnect. With
// front-end security that function first tries S_InitFrontend, then repeats S_FrontendLogon, both
// reading the host's status through S_InterpretFendResponse. Credentials and error texts pass
// between the steps through g_profile, which must exist, as must g_selectedAppId, before RLXInit
// runs. RLXEnd takes down what RLXInit built, in reverse order.
constexpr const char* kModule = "QDCOMTI";

// Settings of the one application being connected, filled key by key and then read by the
// connection steps. The single-character settings keep the first letter of their text, or 0 when
// it is empty; frontendSecurity and trustedServer count as on for Y in either case.
struct AppVariables {
    std::string name, applicationId, moduleSuffix, customCodeType, subsystems, helpTable, extendedErrorTable;
    char openOnInit = 0, frontendSecurity = 0, trustedServer = 0;
    std::string sessionName;
    QUORSESSION session = nullptr;
    long timeout = 0;
    int noCentury = 1;
    // Record that the key was present, even with an empty value; RLXInit logs a warning for each
    // one missing.
    bool haveName = false, haveSuffix = false;
};

RLXHANDLE g_rlx = nullptr;
// Owned here: allocated by RLXInit and deleted by RLXEnd.
AppVariables* g_app = nullptr;
std::string g_destination, g_commSession, g_commSection;

// A missing variable and a null value both give an empty text; HasProfileValue tells whether the
// variable exists at all.
std::string ProfileValue(const char* section, const char* variable) {
    char* value = nullptr;
    if (ProfGetVarValue(g_profile, section, variable, &value) != PROF_DONE || !value) return {};
    return value;
}
bool HasProfileValue(const char* section, const char* variable) {
    char* value = nullptr;
    return ProfGetVarValue(g_profile, section, variable, &value) == PROF_DONE;
}

std::string IniValue(const std::string& section, const char* variable) {
    char value[256] = "";
    // Without an INI file the buffer keeps its initial empty text, which is returned.
    const char* ini = ProfGetINIFile(g_profile);
    if (ini) ParseGetVarValue(ini, section.c_str(), variable, value, nullptr);
    return value;
}

// The QUOR user id (first four characters) and password (characters 5 to 8, else blanks) of a
// front-end user id.
void SetQuorIdentity(QUORSESSION session, const std::string& feUser) {
    RlxSetUserId(session, feUser.substr(0, 4).c_str());
    // ABCDEFGHIJ gives the id ABCD and the password EFGH. ABCDE gives the password E, not padded,
    // and ABCD gives four blanks.
    RlxSetPassword(session, feUser.size() > 4 ? feUser.substr(4, 4).c_str() : "    ");
}

}  // namespace

// Null both before RLXInit has made g_app and while no session is open.
QUORSESSION Overseer_QuorSession() { return g_app ? g_app->session : nullptr; }
const std::string& Overseer_Destination() { return g_destination; }

// Callback of ParseAssignVariables, given one key and its value; user is the AppVariables to fill.
// The kind of the first token decides how the value is taken, and unknown keys of an accepted kind
// are ignored.
int PCITI_AppAssignVariables(char* value, char* key, void* user) {
    auto* app = static_cast<AppVariables*>(user);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, __FILE__, "PCITI_AppAssignVariables", kModule, "reading Desktop variables");
    return ElogCatch(&rec, [&] {
        char token[256] = "";
        // The tokenizer gets its own cursor, so value still points at the start when
        // ParseGetCompleteValue reads the whole text.
        char* cursor = value;
        int kind = ParseGetToken(&cursor, token, sizeof token);
        std::string k = key ? key : "";
        if (kind == 0) {
            char whole[256] = "";
            ParseGetCompleteValue(value, whole, sizeof whole);
            std::string v = whole;
            if (k == "Name") { app->name = v; app->haveName = true; }
            else if (k == "ModuleSuffix") { app->moduleSuffix = v; app->haveSuffix = true; }
            else if (k == "CustomCodeType") app->customCodeType = v;
            else if (k == "Subsystems") app->subsystems = v;
            else if (k == "HelpTable") app->helpTable = v;
            else if (k == "ExtendedErrorTable") app->extendedErrorTable = v;
            else if (k == "OpenOnInit") app->openOnInit = v.empty() ? 0 : v[0];
            else if (k == "FrontendSecEnabled") app->frontendSecurity = v.empty() ? 0 : v[0];
            else if (k == "TrustedServerAuthentication") app->trustedServer = v.empty() ? 0 : v[0];
            else if (k == "RLXSession") app->sessionName = os::Utf8Cut(v, 255);
            else if (k == "NoCentury") app->noCentury = !v.empty() && std::toupper(static_cast<unsigned char>(v[0])) == 'N' ? 0 : 1;
            else if (k == "BrowseLimit") return ElogRaiseMsg(&rec, ELOG_FAILURE, 91, {k});
            return 0;
        }
        if (kind == 1) {
            // Timeout is taken only from this kind of token; given as a text it passes through the
            // chain above without effect.
            if (k == "Timeout") app->timeout = std::atol(token);
            return 0;
        }
        if (kind == 7) return 0;
        // A quoted empty text ("") reads as a name token; anything else is refused.
        return ElogRaiseMsg(&rec, ELOG_FAILURE, 118, {k});
    });
}

// Turns a front-end status into the outcome the callers branch on: 1 accepted, 2 give up, 3 ask
// again, 4 server failure, 5 password expired or setup needed, 6 locked. Status 8, for instance,
// stores its text in the profile and gives 3. The return value is 0 in each case, so the answer is
// in *outcome alone.
int S_InterpretFendResponse(int status, int* outcome, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_InterpretFendResponse", kModule, "checking fend return code");
    static const struct { int status; const char* text; int outcome; } table[] = {
        {1, "Enter userid and password.", 3}, {2, "No STAB for user.  Retry.", 3}, {3, "Enter userid.", 3},
        {4, "Max logon attempts reached.", 2}, {5, "Userid locked. Contact system administrator.", 6},
        {6, "Invalid userid. Please re-enter.", 3}, {7, "Password expired. Please run setup.", 5},
        {8, "Incorrect password. Please re-enter.", 3}, {9, "Password expired.  Please run setup.", 5},
        {10, "Run setup.", 5}, {11, "Run setup.", 5}, {12, "Front-end did not find XCTL.", 4},
        {13, "Run setup.", 5}, {14, "Application not ready.", 4}};
    // Success stores no text, so an earlier error message stays in the profile.
    if (status == 0) {
        *outcome = 1;
        return 0;
    }
    for (auto& row : table)
        if (row.status == status) {
            ProfSetErrorMsg(g_profile, row.text);
            *outcome = row.outcome;
            return 0;
        }
    // A status outside the table gives up rather than asking the user again.
    ProfSetErrorMsg(g_profile, "Unknown Front-end error.");
    *outcome = 2;
    return 0;
}

// Asks the front end whether it accepts the user without a logon. A return of 0 means yes and
// spares S_AppConnect the logon loop; another status is passed back so that the loop follows.
int S_InitFrontend(AppVariables* app, FETIHANDLE fe, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_InitFrontend", kModule, "starting connection to host front-end");
    return ElogCatch(&rec, [&] {
        int status = 0;
        FetiSetRequest(fe, "01", &rec);
        FetiExecute(fe, &status, &rec);
        // The last communication time is held at the largest 32-bit value during sign-on and set
        // again after each exchange; S_AppConnect puts in the clock time once connected.
        RlxSetLastCommTime(app->session, 2147483647);
        if (status != 0) {
            int outcome = 0;
            S_InterpretFendResponse(status, &outcome, &rec);
            // Statuses 12 and 14 lead here: asking for a password would not help when the server
            // itself is not available.
            if (outcome == 4) return ElogRaise(&rec, ELOG_FAILURE, 777, "Frontend server failure during init");
            return status;
        }
        const char* user = FetiGetUserid(fe);
        SetQuorIdentity(app->session, user ? user : "");
        FetiSetLoginStatus(fe, "Y", nullptr);
        return 0;
    });
}

// Makes one logon attempt with the FEUID and FEPWD of the application's section and returns the
// outcome, not the raw status. The texts are read afresh on each call, so what the user has
// entered since the last attempt is used.
int S_FrontendLogon(FETIHANDLE fe, AppVariables* app, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_FrontendLogon", kModule, "calling front-end for logon");
    return ElogCatch(&rec, [&] {
        const char* section = app->applicationId.c_str();
        FetiSetRequest(fe, "02", &rec);
        // Tested for presence first, so an absent variable leaves the field of the interface
        // untouched, while a present but empty one is set.
        if (HasProfileValue(section, "FEUID")) FetiSetUserid(fe, ProfileValue(section, "FEUID").c_str(), &rec);
        if (HasProfileValue(section, "FEPWD")) FetiSetPassword(fe, ProfileValue(section, "FEPWD").c_str(), &rec);
        int status = 0;
        FetiExecute(fe, &status, &rec);
        RlxSetLastCommTime(app->session, 2147483647);
        int outcome = 0;
        S_InterpretFendResponse(status, &outcome, &rec);
        if (outcome == 1) {
            // The session takes its identity from the user id just accepted, so this must come
            // after the outcome is known.
            SetQuorIdentity(app->session, ProfileValue(section, "FEUID"));
            FetiSetLoginStatus(fe, "Y", nullptr);
        } else {
            FetiSetLoginStatus(fe, "N", nullptr);
            if (outcome == 4) return ElogRaise(&rec, ELOG_FAILURE, 777, "Frontend server failure during logon");
        }
        return outcome;
    });
}

int S_AppDisconnect(AppVariables* app) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, __FILE__, "S_AppDisconnect", kModule, "disconnecting an application");
    int r = ElogCatch(&rec, [&] {
        RlxReleaseMessagingHandle(app->session);
        return RlxCloseQUORSession(g_rlx, &app->session, &rec);
    });
    // Cleared whatever the close returned, so neither RLXEnd nor a failure handler closes the same
    // session twice.
    app->session = nullptr;
    return r ? 1 : 0;
}

// Returns 0 when connected, else the outcome: 2 when the application sign-on was given up or
// refused, 1 for the other failures.
int S_AppConnect(AppVariables* app) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, __FILE__, "S_AppConnect", kModule, "connecting an application");
    FETIHANDLE fe = nullptr;
    int outcome = 1;
    const char* appName = app->name.c_str();
    const char* section = app->applicationId.c_str();
    int r = ElogCatch(&rec, [&] {
        // Blanks replace the session's user id and password before its sign-on, so values left
        // from an earlier connection are not in the profile then.
        ProfUpdateVar(g_profile, app->sessionName.c_str(), "RLXUserid", "        ");
        ProfUpdateVar(g_profile, app->sessionName.c_str(), "RLXPassword", "        ");
        if (!GATEIN_SectionSignon(g_profile, app->sessionName.c_str(), 1, appName, 0, 1, 0, 0)) {
            ProfSetErrorMsg(g_profile, "Connection attempt aborted.");
            return ElogRaise(&rec, ELOG_FAILURE, 777, "Connection attempt aborted.");
        }
        // A null session counts as a failure even when the call reports success.
        if (RlxOpenQUORSession(g_rlx, &app->session, app->sessionName.c_str(), &rec) != 0 || !app->session)
            return ElogRaise(&rec, ELOG_FAILURE, 777, "The host session could not be opened.");
        RlxSetLastCommTime(app->session, 2147483647);
        bool frontEnd = std::toupper(static_cast<unsigned char>(app->frontendSecurity)) == 'Y';
        if (!frontEnd) {
            if (!GATEIN_SectionSignon(g_profile, section, 0, appName, 0, 1, 0, 0)) {
                outcome = 2;
                return ElogRaise(&rec, ELOG_FAILURE, 777, "Connection attempt aborted.");
            }
            if (HasProfileValue(section, "STABUID")) RlxSetUserId(app->session, ProfileValue(section, "STABUID").c_str());
            if (HasProfileValue(section, "STABPWD")) RlxSetPassword(app->session, ProfileValue(section, "STABPWD").c_str());
        } else {
            FetiOpenFrontendInterface(&fe, app->session, &rec);
            // The user is already accepted, so no panel appears: the interface is closed, the
            // clock time set and the connection is complete.
            if (S_InitFrontend(app, fe, &rec) == 0) {
                FetiCloseFrontendInterface(&fe);
                RlxSetLastCommTime(app->session, static_cast<long>(std::time(nullptr)));
                return 0;
            }
            if (!GATEIN_SectionSignon(g_profile, section, 0, appName, 0, 1, 0, 0)) {
                outcome = 2;
                return ElogRaise(&rec, ELOG_FAILURE, 777, "Connection attempt aborted.");
            }
            // Outcomes 1, 2, 5 and 6 leave the loop; 3 asks again. A wrong password on attempts 1,
            // 2 and 3 brings up the panel, and on attempt 4 the first half of the test ends it,
            // making four logons and three panels at most.
            for (int attempt = 1;; ++attempt) {
                int result = S_FrontendLogon(fe, app, &rec);
                if (result == 1) break;
                if (result == 2) { outcome = 2; return ElogRaise(&rec, ELOG_FAILURE, 777, "Front-end sign-on failed."); }
                if (result == 5) {
                    ProfSetErrorMsg(g_profile, "Password Expired - change password.");
                    return ElogRaise(&rec, ELOG_FAILURE, 777, "Front-end sign-on failed.");
                }
                if (result == 6) {
                    ProfSetErrorMsg(g_profile, "Account Locked - contact system administrator.");
                    return ElogRaise(&rec, ELOG_FAILURE, 777, "Account Locked - contact system administrator.");
                }
                // The panel shows the text S_InterpretFendResponse has just stored, so it must be
                // read before the general message replaces it.
                if (attempt >= 4 || !GATEIN_ReSignon(g_profile, section, appName, ProfGetErrorMsg(g_profile))) {
                    // Done only when the attempts are used up, not when the user declines the
                    // panel.
                    if (attempt >= 4) ProfSetSaveCode(g_profile, 0);
                    ProfSetErrorMsg(g_profile, "Front-end sign-on failed.");
                    outcome = 2;
                    return ElogRaise(&rec, ELOG_FAILURE, 777, "Front-end sign-on failed.");
                }
            }
            FetiCloseFrontendInterface(&fe);
        }
        RlxSetLastCommTime(app->session, static_cast<long>(std::time(nullptr)));
        return 0;
    }, [&] {
        // Failure path: the interface was opened on the session, so it is closed before the
        // session is. The messages come last, when the profile holds the final text.
        if (fe) FetiCloseFrontendInterface(&fe);
        if (app->session) S_AppDisconnect(app);
        GATEIN_DisplaySignonMessages(g_profile, appName);
    });
    return r == 0 ? 0 : outcome;
}

int RLXInit() {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, __FILE__, "RLXInit", kModule, "Initializing host session");
    GuiEffec_SetBusy(1);
    int r = ElogCatch(&rec, [&] {
        if (RlxInitialize(&g_rlx, g_profile, &rec) != 0) return ElogRaise(&rec, ELOG_FAILURE, 777, "RLX could not be started.");
        const char* ini = ProfGetINIFile(g_profile);
        g_app = new AppVariables;
        g_app->applicationId = g_selectedAppId;
        // Has to precede the lookups below, which start from the sessionName it fills in.
        ParseAssignVariables(ini, g_app->applicationId.c_str(), g_app, PCITI_AppAssignVariables, &rec);
        if (!g_app->haveName) ErrorLog(0, "RLXInit", "Warning: %s not set for %s logical application", "Name", g_app->applicationId.c_str());
        if (!g_app->haveSuffix) ErrorLog(0, "RLXInit", "Warning: %s not set for %s logical application", "ModuleSuffix", g_app->applicationId.c_str());
        g_destination = IniValue(g_app->sessionName, "QdProgram");
        // The pointer returns to normal before the panels that may now ask the user for input.
        GuiEffec_SetBusy(0);
        g_commSession = IniValue(g_app->sessionName, "CommunicationSession");
        // A chain of lookups: the session's section names a communication session, and that
        // section in turn names the INI section kept here.
        g_commSection = IniValue(g_commSession, "INISection");
        std::string user = ProfGetUserId(g_profile) ? ProfGetUserId(g_profile) : "";
        std::string password = ProfGetPassword(g_profile) ? ProfGetPassword(g_profile) : "";
        // With trusted authentication the desktop user id and password are copied to the
        // application and communication sections, and the validation below is skipped.
        if (std::toupper(static_cast<unsigned char>(g_app->trustedServer)) == 'Y') {
            ProfCloneDesktopUidPwd(g_profile, g_app->applicationId.c_str(), user.c_str(), password.c_str(),
                                   g_commSection.c_str(), user.c_str(), password.c_str());
        } else {
            bool valid = GATEIN_ValidateDesktopSecurity(g_profile, user.c_str(), password.c_str()) != 0;
            // The first check is made above, so the loop adds at most two panels and two checks,
            // three checks in all.
            for (int attempt = 1; !valid && attempt < 3; ++attempt) {
                if (!GATEIN_ProcessPanel("GATEIN_DESKTOP_1", g_profile, "DESKTOP", "Sign-on attempt failed.  Retry.", 0, 0, 0))
                    return ElogRaise(&rec, ELOG_FAILURE, 777, "Sign-on abandoned.");
                // The panel leaves its entries in the DESKTOP section, so both must be read again
                // before the next check.
                user = ProfileValue("DESKTOP", "USERID");
                password = ProfileValue("DESKTOP", "PASSWORD");
                valid = GATEIN_ValidateDesktopSecurity(g_profile, user.c_str(), password.c_str()) != 0;
            }
            if (!valid) return ElogRaise(&rec, ELOG_FAILURE, 777, "The desktop identity is not valid.");
        }
        int connected = S_AppConnect(g_app);
        // A failed connection is logged and its outcome returned; S_AppConnect has already shown
        // the user the messages.
        if (connected != 0) ErrorLog(0, "RLXInit", "Error occurred while connecting application");
        return connected;
    }, [&] {
        GuiEffec_SetBusy(0);
        if (g_rlx) {
            GuiEffec_SetBusy(1);
            RlxTerminate(&g_rlx, nullptr);
            GuiEffec_SetBusy(0);
        }
    });
    GuiEffec_SetBusy(0);
    return r;
}

// Can be called after an RLXInit that failed partway, since each piece is tested before it is
// released. Returns 0 even when the shutdown failed, which the user sees as an alert.
int RLXEnd() {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, __FILE__, "RLXEnd", kModule, "Terminating host session");
    GuiEffec_SetBusy(1);
    ElogCatch(&rec, [&] {
        if (g_app) {
            // The session goes first because closing it needs g_rlx, which is terminated below.
            if (g_app->session) S_AppDisconnect(g_app);
            delete g_app;
            g_app = nullptr;
        }
        if (g_rlx) RlxTerminate(&g_rlx, nullptr);
        return 0;
    }, [&] { Alrt_ShowText(rec.text); });
    GuiEffec_SetBusy(0);
    return 0;
}
