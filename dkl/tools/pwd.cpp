// The password window: the signed-on user changes the passwords the desktop keeps for them, for
// one logical application at a time: locally in the enciphered profile, or on the host (the
// server password through a reconnection that sends the new password, the front-end password
// through the front-end requests). Passwords go only to the profile and to the host: never to a
// plain file, a log or the screen.
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/tools/pwd.h"
#include "platform/os/os.h"
#include "platform/rlx/rlx.h"
#include "utilbox/elog.h"
#include "utilbox/hllst.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
#include "wkres/appwin/connect.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// The values index the title table in S_PwdChangeLocal, so the two must keep the same order; 0
// stands for no choice yet.
enum Kind { kDesktop = 1, kServer = 2, kFrontEnd = 3, kStandard = 4, kEmail = 5 };

// The state of one run of the password window (the client slot's flag and what the change
// windows need).
struct PwdState {
    // The main password window; S_PwdButtonPressed reads the chosen application from it.
    void* window = nullptr;
    // Set once the desktop password was entered correctly, so that it is asked for at most once
    // more only after a cancel or in a new run.
    bool desktopEntered = false;
    // Set by the function that opens a change window, before its modal loop, because the button
    // handlers receive no other word of which password is meant.
    int kind = 0;
    std::string app;   // logical name of the chosen application
    std::string hostFailure;   // the host's words when it failed a front-end change
};
PwdState g_state;

std::string S_Upper(std::string text) {
    // toupper is defined only for unsigned char values and EOF; a plain char with the high bit set
    // could be negative.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

_ProfileRec* S_PwdProfile() { return CWIN_GetProfile(WMGR_GetMainWin()); }

// Follows a dotted path one object at a time: "Tab pages.Server.ServerPanel2" takes three lookups.
// The result is null as soon as one part is not found. Names may contain blanks or slashes but no
// dot.
void* S_Obj(void* window, const char* dotted) {
    void* o = window;
    std::string rest = dotted;
    while (o && !rest.empty()) {
        size_t dot = rest.find('.');
        o = PANEL_FindObject(o, rest.substr(0, dot).c_str());
        rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
    }
    return o;
}

// A missing field and a field without text both read as empty, so callers need no null checks.
std::string S_PwdText(void* window, const char* name) {
    void* field = S_Obj(window, name);
    return field && TED_GetText(field) ? TED_GetText(field) : "";
}

void S_PwdStatus(void* window, const char* field, const char* text) {
    if (void* f = S_Obj(window, field)) TED_SetText(f, text);
}

// Gives empty text for a missing value as well as an empty one. S_LocalChange must tell the two
// apart to undo a change, and so has its own lookup.
std::string S_ProfValue(const std::string& section, const char* variable) {
    char* value = nullptr;
    if (section.empty() || ProfGetVarValue(S_PwdProfile(), section.c_str(), variable, &value) != PROF_DONE || !value) return "";
    return value;
}

// Changes the profile in memory; the file changes only with ProfSaveProfileFile.
bool S_Store(const std::string& section, const char* variable, const std::string& value) {
    return ProfUpdateVar(S_PwdProfile(), section.c_str(), variable, value.c_str()) == PROF_DONE;
}

// Reads the INI file that the profile names, not the profile itself. A missing file name, an empty
// section and a failed lookup all give empty text.
std::string S_Ini(const std::string& section, const char* variable) {
    const char* ini = ProfGetINIFile(S_PwdProfile());
    char value[256] = "";
    if (!ini || section.empty() || ParseGetVarValue(ini, section.c_str(), variable, value, nullptr) != 0) return "";
    return value;
}

// The chain application -> RLXSession -> CommunicationSession -> INISection.
std::string S_ServerSection(const std::string& app) {
    // If the application's section has RLXSession = S1, section S1 has CommunicationSession = C1
    // and C1 has INISection = P1, the answer is P1. A gap at any step gives an empty name, which
    // callers must test before they store anything.
    std::string session = S_Ini(app, "RLXSession");
    std::string comm = session.empty() ? "" : S_Ini(session, "CommunicationSession");
    return comm.empty() ? "" : S_Ini(comm, "INISection");
}

// Answers 1 and fills the output, or answers 0 and leaves it untouched.
int S_PwdGetPipeProtocol(const std::string& app, std::string* out) {
    std::string pipe = S_ServerSection(app);
    std::string protocol = pipe.empty() ? "" : S_Ini(pipe, "PIPE_PROTOCOL");
    if (protocol.empty()) return 0;
    *out = protocol;
    return 1;
}

// The answer is in the negative: 1 means no listener. A missing variable counts as FALSE and gives
// 1, but an application without a server section gives 0.
int S_PwdNoSocketsListener(const std::string& app) {
    std::string pipe = S_ServerSection(app);
    if (pipe.empty()) return 0;
    std::string listener = S_Ini(pipe, "CICS_SOCKETS_LISTENER");
    return listener.empty() || S_Upper(listener) == "FALSE" ? 1 : 0;
}

// The list shows complete names while the profile and INI sections go by logical names, so the
// choice is translated here. Without a valid choice the result is empty.
std::string S_ChosenApp(void* window) {
    void* list = S_Obj(window, "List of Apps");
    const char* complete = list && CBOX_IsValid(list) ? CBOX_GetCurText(list) : nullptr;
    const char* logical = complete ? CWIN_GetLogicalAppNameGivenCompleteName(complete, WMGR_GetMainWin()) : nullptr;
    return logical ? logical : "";
}

void S_ShowPanel(void* window, const char* name, bool shown) {
    if (void* panel = S_Obj(window, name)) {
        if (shown) VOBJ_Show(panel);
        else VOBJ_Hide(panel);
    }
}

void S_EnablePanel(void* window, const char* name, bool enabled) {
    if (void* panel = S_Obj(window, name)) {
        if (enabled) VOBJ_Enable(panel);
        else VOBJ_Disable(panel);
    }
}

// Fits the pages to the chosen application. Front-end security decides which application panels
// are visible, VKT mode which panels are enabled, and the connection settings whether the server
// password can be changed on the host.
void S_ApplyApp(void* window) {
    std::string app = S_ChosenApp(window);
    bool frontEnd = CWIN_AppIsFrontEndSecurity(WMGR_GetMainWin(), app.c_str()) != 0;
    S_ShowPanel(window, "Tab pages.Application.AppPanel1", frontEnd);
    S_ShowPanel(window, "Tab pages.Application.AppPanel2", frontEnd);
    S_ShowPanel(window, "Tab pages.Application.AppPanel3", !frontEnd);
    bool vkt = CWIN_IsVKTOn(app.c_str()) != 0;
    for (const char* p : {"Tab pages.Desktop/E-Mail.DesktopPanel", "Tab pages.Server.ServerPanel2",
                          "Tab pages.Application.AppPanel2", "Tab pages.Application.AppPanel3"})
        S_EnablePanel(window, p, !vkt);
    std::string protocol;
    // The protocol text is filled only when the lookup answers 1, so the call has to stand before
    // the comparison.
    bool hostx = S_PwdGetPipeProtocol(app, &protocol) && S_Upper(protocol) == "PIPE_WIN31_HOSTX_PROTOCOL";
    // This button sits in ServerPanel1, which the loop above leaves alone, so its state follows
    // the connection settings and not VKT mode.
    void* button = S_Obj(window, "Tab pages.Server.ServerPanel1.ChgServerPwdServerPBut2");
    if (button) {
        if (hostx || S_PwdNoSocketsListener(app)) VOBJ_Disable(button);
        else VOBJ_Enable(button);
    }
}

// ---- The desktop password ---------------------------------------------------------------------

int S_DesktopOk(void* button, int) {
    // A wrong password leaves the modal loop running for another try; only a match ends it with 1,
    // the result S_PwdCheckDesktopPassword looks for. A profile without a password is refused as
    // well.
    void* window = VOBJ_GetWindow(button);
    const char* stored = ProfGetPassword(S_PwdProfile());
    // Compared without regard to case: the password is kept as the user typed it at sign-on and in
    // upper case after a local change.
    if (!stored || S_Upper(S_PwdText(window, "DesktopPwdTEd")) != S_Upper(stored)) {
        S_PwdStatus(window, "Statusbar", "Incorrect password. Please re-enter");
        // Selects the wrong text so that typing replaces it.
        if (void* f = S_Obj(window, "DesktopPwdTEd")) TED_SelectAll(f);
        return 1;
    }
    S_PwdStatus(window, "Statusbar", "");
    WIN_EndModal(window, 1);
    return 1;
}

// Shared by the cancel buttons and the main window's close button; callers take the zero as
// nothing confirmed or changed.
int S_EndWithZero(void* button, int) {
    WIN_EndModal(VOBJ_GetWindow(button), 0);
    return 1;
}

// Asks for the desktop password unless it was already given in this run. A cancel is not
// remembered, so the next button that needs the password asks again.
int S_PwdCheckDesktopPassword() {
    if (g_state.desktopEntered) return 1;
    void* window = WIN_Load("pwd", "DesktopPwdReq");
    if (!window) return 0;
    WIN_AddNfyHandler(window, "DesktopOkBut", 150, S_DesktopOk);
    WIN_AddNfyHandler(window, "DesktopCancelBut", 150, S_EndWithZero);
    WIN_Init(window);
    intptr_t result = WIN_RunModal(window);
    WIN_Close(window);
    if (result == 1) g_state.desktopEntered = true;
    return result == 1 ? 1 : 0;
}

// ---- Local changes ----------------------------------------------------------------------------

int S_FieldLength(int kind) { return kind == kStandard ? 4 : kind == kEmail ? 64 : 8; }

// Where a kind of password lives in the profile: one section with a variable for the password and
// one for the user id.
struct LocalKeys {
    std::string section;
    const char* password;
    const char* user;
};

// The desktop password has no entry here because the profile keeps it through its own calls; it
// gets an empty section and null names. The server section is also empty when the INI chain has a
// gap, and S_LocalChange then refuses to store. The e-mail section does not depend on the
// application.
LocalKeys S_LocalKeys(int kind, const std::string& app) {
    switch (kind) {
    case kServer: return {S_ServerSection(app), "SERVERPWD", "SERVERUID"};
    case kFrontEnd: return {app, "FEPWD", "FEUID"};
    case kStandard: return {app, "STABPWD", "STABUID"};
    case kEmail: return {"WORKFLOW", "EmailPassword", "EmailUserID"};
    default: return {"", nullptr, nullptr};
    }
}

// Works in a fixed order: compare the two entries, remember the old values, change the profile in
// memory, write the file. A failure in either of the last two steps puts the old values back and
// keeps the window open.
int S_LocalChange(void* button, int) {
    void* window = VOBJ_GetWindow(button);
    std::string fresh = S_PwdText(window, "NewPwdTEd");
    if (fresh != S_PwdText(window, "ConfirmPwdTEd")) {
        S_PwdStatus(window, "Statusbar", "Could not confirm password please re-enter");
        return 1;
    }
    // What the profile held, put back when the change cannot be saved: a later save of the
    // profile must not store a password the user was told was not changed.
    const char* oldPassword = ProfGetPassword(S_PwdProfile());
    // A copy, so that what is put back does not depend on the profile's own text once
    // ProfSetPassword has replaced it.
    std::string keptPassword = oldPassword ? oldPassword : "";
    // The encryption switch is remembered too, because a desktop change turns it on and undoing
    // the password alone would leave it changed.
    int keptEncrypt = 0;
    ProfGetEncryptEnable(S_PwdProfile(), &keptEncrypt);
    LocalKeys keys = S_LocalKeys(g_state.kind, g_state.app);
    // A value of the section, or none when the profile lacks it.
    auto held = [&](const char* variable) -> std::optional<std::string> {
        char* value = nullptr;
        // The section and name are tested before the call, since the desktop kind has an empty
        // section and null names.
        if (keys.section.empty() || !variable ||
            ProfGetVarValue(S_PwdProfile(), keys.section.c_str(), variable, &value) != PROF_DONE || !value)
            return std::nullopt;
        return std::string(value);
    };
    // A value that was absent before is removed again rather than stored as empty text, so the
    // section ends up as it was.
    auto put = [&](const char* variable, const std::optional<std::string>& value) {
        if (value) S_Store(keys.section, variable, *value);
        else ProfRemoveVar(S_PwdProfile(), keys.section.c_str(), variable);
    };
    // Must be read before the new values are stored, or restore would put back the new ones.
    std::optional<std::string> keptSecret = held(keys.password), keptUser = held(keys.user);
    auto restore = [&] {
        if (g_state.kind == kDesktop) {
            ProfSetPassword(S_PwdProfile(), keptPassword.c_str());
            ProfSetEncryptEnable(S_PwdProfile(), keptEncrypt);
        } else if (!keys.section.empty()) {
            put(keys.password, keptSecret);
            put(keys.user, keptUser);
        }
    };
    bool stored;
    if (g_state.kind == kDesktop) {
        // The desktop password is stored in upper case; the other kinds are kept exactly as typed.
        stored = ProfSetPassword(S_PwdProfile(), S_Upper(fresh).c_str()) == PROF_DONE;
        ProfSetEncryptEnable(S_PwdProfile(), 1);
    } else {
        // Stops at the first failure: without a section nothing is stored, and if the password
        // fails the user id is not tried. If only the user id fails, restore takes the password
        // back as well.
        stored = !keys.section.empty() && S_Store(keys.section, keys.password, fresh) &&
                 S_Store(keys.section, keys.user, S_PwdText(window, "UseridTEd"));
    }
    if (!stored) {
        restore();
        S_PwdStatus(window, "Statusbar", "Could not update password");
        return 1;
    }
    // Until this succeeds the change exists only in memory, so the user is told of success only
    // afterwards.
    if (ProfSaveProfileFile(S_PwdProfile()) != PROF_DONE) {
        // Told in place; the window stays open, with what was typed, to try again.
        restore();
        S_PwdStatus(window, "Statusbar", "Could not update password: the profile file could not be written");
        return 1;
    }
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("Password updated locally");
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    WIN_EndModal(window, 1);
    return 1;
}

// Opens one window for all five kinds and adapts its title, field lengths and user id. Answers 1
// only when S_LocalChange ended the window after saving.
int S_PwdChangeLocal(int kind) {
    void* window = WIN_Load("pwd", "ChangePwdLocWin");
    if (!window) return 0;
    g_state.kind = kind;
    WIN_AddNfyHandler(window, "ChangeBut", 150, S_LocalChange);
    WIN_AddNfyHandler(window, "CancelBut", 150, S_EndWithZero);
    WIN_Init(window);
    // One limit covers the user id and both password fields: 4 characters for the standard kind,
    // 64 for e-mail, 8 for the others.
    for (const char* f : {"UseridTEd", "NewPwdTEd", "ConfirmPwdTEd"}) TED_SetMaxChars(S_Obj(window, f), S_FieldLength(kind));
    // Indexed by Kind, with an empty entry for the unused 0; a new kind needs a title here.
    static const char* const titles[] = {"", "Change Desktop Password locally", "Change Server Password locally",
                                         "Change Front End Password locally", "Change Standard Password locally",
                                         "Enter E-Mail Security Information"};
    WIN_SetTitle(window, titles[kind]);
    void* user = S_Obj(window, "UseridTEd");
    if (kind == kDesktop) {
        const char* id = ProfGetUserId(S_PwdProfile());
        // For the desktop kind the user id is only shown: S_LocalChange does not store it, so the
        // field is disabled and takes the status bar's background colour.
        TED_SetText(user, id ? id : "");
        VOBJ_Disable(user);
        VOBJ_SetBgColor(user, VOBJ_GetBgColor(S_Obj(window, "Statusbar")));
    } else {
        LocalKeys keys = S_LocalKeys(kind, g_state.app);
        std::string id = S_ProfValue(keys.section, keys.user);
        if (!id.empty()) TED_SetText(user, id.c_str());
    }
    intptr_t result = WIN_RunModal(window);
    WIN_Close(window);
    return result != 0 ? 1 : 0;
}

// ---- Host changes -----------------------------------------------------------------------------

// The front end's answer to a password change through requests "01", "02" and "03"; -1 when no
// session could be had.
int S_FrontEndChange(const std::string& user, const std::string& old, const std::string& fresh) {
    void* mainWin = WMGR_GetMainWin();
    const char* app = g_state.app.c_str();
    // Uses the application's session when it is already initialised; otherwise the lines below
    // open one for this change alone.
    QUORSESSION session = CWIN_IsQUORSessionInit(app) ? CWIN_AppGetQUORSession(mainWin, app) : nullptr;
    RLXHANDLE rlx = nullptr;
    // Records who must close the session: a borrowed one still belongs to the running application
    // and has to stay open.
    bool own = false;
    if (!session) {
        std::string rlxSession = S_Ini(g_state.app, "RLXSession");
        if (RlxInitialize(&rlx, S_PwdProfile(), nullptr) != 0) return -1;
        if (RlxOpenQUORSession(rlx, &session, rlxSession.c_str(), nullptr) != 0) {
            // The first handle was already obtained, so it is released before giving up; when
            // RlxInitialize itself fails there is no session to clean up.
            RlxTerminate(&rlx, nullptr);
            return -1;
        }
        own = true;
    }
    FETIHANDLE fe = nullptr;
    // Starts at -1, so a front-end interface that cannot be opened is reported like a failed
    // request and not as success.
    int code = -1;
    // Words left from an earlier attempt would otherwise decide the message S_HostChange shows for
    // this one.
    g_state.hostFailure.clear();
    // A request the front end could not carry out (the host failed to store the change among
    // them) answers no code: the change is then unknown, never taken as made. The host's words
    // are kept for the user.
    auto execute = [&](const char* request) {
        // Errors can arrive in two ways, as a nonzero answer from a call or through ElogCatch's
        // second function; both set the same flag.
        ElogRecord rec;
        ElogEnter(&rec, nullptr, "pwd", "S_FrontEndChange", "dkl", "changing the password on the host");
        bool failed = false;
        ElogCatch(&rec, [&] {
            if (FetiSetRequest(fe, request, &rec) != 0 || FetiExecute(fe, &code, &rec) != 0) failed = true;
            return 0;
        }, [&] { failed = true; });
        if (failed) {
            // Overwrites whatever code an earlier request or a half-finished one left behind.
            code = -1;
            g_state.hostFailure = rec.text;
        }
        return code;
    };
    if (FetiOpenFrontendInterface(&fe, session, nullptr) == 0) {
        execute("01");
        if (code == 0) FetiSetLoginStatus(fe, "Y", nullptr);
        // Only these answers to "01" lead on to the password change; any other code is returned to
        // the caller as it stands.
        if (code == 1 || code == 2 || code == 3 || code == 6 || code == 8) {
            // The user id and both passwords are set before request "02" is executed.
            FetiSetUserid(fe, user.c_str(), nullptr);
            FetiSetPassword(fe, old.c_str(), nullptr);
            FetiSetNewPassword(fe, fresh.c_str(), nullptr);
            // Request "03" follows only when "02" answered 0. execute writes the shared code, so
            // the answer to "03" becomes the result of the whole function.
            if (execute("02") == 0) {
                FetiSetLoginStatus(fe, "Y", nullptr);
                // The wait state covers the last request. execute turns a failure into -1 instead
                // of leaving the function, so the state is taken off again on the next line.
                WMGR_SetWaitState(mainWin, 1);
                execute("03");
                WMGR_SetWaitState(mainWin, 0);
            }
        }
        FetiCloseFrontendInterface(&fe);
    }
    // The session is closed before the handle it was opened with is terminated.
    if (own) {
        RlxCloseQUORSession(rlx, &session, nullptr);
        RlxTerminate(&rlx, nullptr);
    }
    return code;
}

// The caller has already dealt with 0 and 10 as success. Code 42 is not in the rejected-password
// group, which skips from 41 to 43, and gets the general message.
const char* S_FrontEndRefusal(int code) {
    if (code == 8) return "Invalid old password";
    if (code == 3) return "No password is required - password not changed";
    if (code == 40 || code == 41 || (code >= 43 && code <= 50)) return "New Password is not valid - Select another";
    return "Unable to change password on host";
}

// The server password through a reconnection that sends the new password; the host's answer
// code, or "" when the user chose not to disconnect.
std::string S_ServerChange(const std::string& user, const std::string& old, const std::string& fresh) {
    void* mainWin = WMGR_GetMainWin();
    const char* app = g_state.app.c_str();
    // The new password travels with the connection request, so an application that is already
    // connected must first be disconnected, and the user may decline.
    if (CWIN_AppIsConnected(mainWin, app)) {
        const char* complete = CWIN_GetCompleteLogicalAppName(app, mainWin);
        std::string text = std::string("To change password on server, ") + (complete ? complete : app) +
                           " will be disconnected; this will close all related windows.\n Please indicate if you "
                           "wish to continue.";
        ALRTW_Alert* alert = ALRTW_DefCautionAlrtW(text.c_str());
        int answer = ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        if (answer != 4) return "";
        CWIN_AppDisconnectWithNoMsgs(mainWin, app);
    }
    std::string section = S_ServerSection(g_state.app);
    // Puts known values in place before connecting, so that an error left by an earlier connection
    // is not read as this one's answer. S_HostChange takes an unchanged "NE" as success.
    S_Store("ZEPH_ERROR", "ErrorCode", "NE");
    S_Store("ZEPH_ERROR", "ErrorMsg", "NMSG");
    // Lays out what the connection needs in the server section: the user, the old password and,
    // under SERVERNPWD, the new one.
    S_Store(section, "SERVERUID", user);
    S_Store(section, "SERVERPWD", old);
    S_Store(section, "SERVERNPWD", fresh);
    CWIN_AppConnectWithNoMsgs(mainWin, app, 1);
    // Removed whatever the outcome, so that a later connection does not find a password change
    // still waiting and a later save does not write it out.
    ProfRemoveVar(S_PwdProfile(), section.c_str(), "SERVERNPWD");
    return S_ProfValue("ZEPH_ERROR", "ErrorCode");
}

// Codes are compared as text, so the leading zero counts: "04" matches and "4" would get the
// general message. The caller has already dealt with "00" and "NE".
const char* S_ServerRefusal(const std::string& code) {
    if (code == "19") return "Your ID has been revoked - Contact Administrator";
    if (code == "04") return "New Password is not valid - Select another";
    if (code == "08") return "Userid not known - Select another";
    if (code == "02") return "Incorrect old password - Select another";
    return "Server error occurred - Contact Administrator";
}

// Runs only after the host has accepted the new password. Nothing here can undo that change; it
// only decides whether the local copy follows.
void S_Synchronize(int kind, const std::string& user, const std::string& fresh) {
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(
        "Your password was successfully changed on the server and your\napplication was connected with the new "
        "password. Do you\nwish to synchronize your local password with the new password?");
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    // This question goes on with the answer 2, whereas the warning and caution alerts elsewhere go
    // on with 4.
    if (answer != 2) return;
    if (CWIN_IsVKTOn(g_state.app.c_str())) {
        const char* file = ProfGetProfileFile(S_PwdProfile());
        // Looks for the profile under its own name first, then for its base name along HL_PATH.
        // The path found only decides whether to go on; saving works through the profile itself.
        std::string found = file ? (os::FileExists(file) ? std::string(file)
                                                          : os::FindFile(os::BaseName(file), os::SearchPath("HL_PATH")))
                                 : "";
        if (found.empty()) {
            ALRTW_Alert* info = ALRTW_DefInfoAlrtW("Could not find profile to synchronize password locally");
            ALRTW_Process(info, nullptr);
            ALRTW_Release(info);
            return;
        }
        // Stored as S_LocalChange does it, in upper case with encryption on, which matches the
        // comparison in S_DesktopOk.
        ProfSetPassword(S_PwdProfile(), S_Upper(fresh).c_str());
        ProfSetEncryptEnable(S_PwdProfile(), 1);
    } else if (kind == kFrontEnd) {
        S_Store(g_state.app, "FEPWD", fresh);
        S_Store(g_state.app, "FEUID", user);
    }
    // The host already has the new password, so a failed save gets its own message and is not
    // reported as a failed change.
    if (ProfSaveProfileFile(S_PwdProfile()) != PROF_DONE) {
        ALRTW_Alert* info = ALRTW_DefInfoAlrtW("The new password could not be saved in your profile file.");
        ALRTW_Process(info, nullptr);
        ALRTW_Release(info);
    }
}

// Checks the fields, has the change made by the front end or the server according to g_state.kind,
// and shows a refusal in the window. The window closes only after success, and the offer to
// synchronize follows.
int S_HostChange(void* button, int) {
    void* window = VOBJ_GetWindow(button);
    // Despite its name, the field OldServerUserid holds the old password.
    std::string user = S_PwdText(window, "ServerUserid"), old = S_PwdText(window, "OldServerUserid");
    std::string fresh = S_PwdText(window, "NewServerPwd"), confirm = S_PwdText(window, "ConfirmServerPwd");
    // Empty fields are tested by name for the server only; for the front end the check below still
    // refuses two empty passwords, as they are equal.
    if (g_state.kind == kServer && (old.empty() || fresh.empty() || confirm.empty())) {
        S_PwdStatus(window, "ServerStatusbar", "Cannot use blank password(s) - Retype");
        return 1;
    }
    // A new password equal to the old one is refused with the same message as a failed
    // confirmation.
    if (fresh != confirm || fresh == old) {
        S_PwdStatus(window, "ServerStatusbar", "Could not confirm new password please re-enter");
        return 1;
    }
    S_PwdStatus(window, "ServerStatusbar", " ");
    if (g_state.kind == kFrontEnd) {
        int code = S_FrontEndChange(user, old, fresh);
        // Negative means that no session or interface could be had or that a request failed. The
        // kept host words then decide whether the user is told that the password was not changed
        // or that the outcome is unknown.
        if (code < 0) {
            // A host that could not even refuse the change durably does not know its outcome.
            bool unknown = g_state.hostFailure.find("not known whether") != std::string::npos;
            S_PwdStatus(window, "ServerStatusbar",
                     unknown ? "Unknown server error - it is not known whether the password was changed"
                             : "Unknown server error - Password not changed");
            return 1;
        }
        // 0 and 10 both count as success; other codes are put into words and leave the window
        // open.
        if (code != 0 && code != 10) {
            S_PwdStatus(window, "ServerStatusbar", S_FrontEndRefusal(code));
            return 1;
        }
    } else {
        std::string code = S_ServerChange(user, old, fresh);
        if (code.empty()) return 1;   // the user kept the connection
        // "NE" is the value S_ServerChange stored before connecting, so finding it again means the
        // connection reported no error.
        if (code != "00" && code != "NE") {
            S_PwdStatus(window, "ServerStatusbar", S_ServerRefusal(code));
            return 1;
        }
    }
    // The user id and password were copied out of the fields above, so they can still be used
    // after the window's modal run has ended.
    WIN_EndModal(window, 1);
    S_Synchronize(g_state.kind, user, fresh);
    return 1;
}

// Opens the window for a change on the host; S_HostChange reads the kind set here. Answers 1 only
// when the change went through.
int S_PwdChangeOnServer(int kind) {
    void* window = WIN_Load("pwd", "ChgPwdServerWin");
    if (!window) return 0;
    g_state.kind = kind;
    WIN_AddNfyHandler(window, "ChangeBut", 150, S_HostChange);
    WIN_AddNfyHandler(window, "CancelBut", 150, S_EndWithZero);
    WIN_Init(window);
    for (const char* f : {"ServerUserid", "OldServerUserid", "NewServerPwd", "ConfirmServerPwd"})
        TED_SetMaxChars(S_Obj(window, f), 8);
    WIN_SetTitle(window, kind == kServer ? "Change Server Password on Server" : "Change Front End Password on Server");
    // The server's user id comes from the section at the end of the INI chain, the front end's
    // from the application's own section.
    std::string id = kind == kServer ? S_ProfValue(S_ServerSection(g_state.app), "SERVERUID")
                                     : S_ProfValue(g_state.app, "FEUID");
    // In VKT mode the desktop user id stands in when the profile has none for this password.
    if (id.empty() && CWIN_IsVKTOn(g_state.app.c_str()) && ProfGetUserId(S_PwdProfile())) id = ProfGetUserId(S_PwdProfile());
    TED_SetText(S_Obj(window, "ServerUserid"), id.c_str());
    intptr_t result = WIN_RunModal(window);
    WIN_Close(window);
    return result != 0 ? 1 : 0;
}

// ---- The main window --------------------------------------------------------------------------

struct ButtonAction {
    // Resource name of the button, compared exactly, so case counts.
    const char* name;
    int ask;    // 1 always, 2 only when VKT mode is off
    // True opens the window for a change on the host, false the one for a local change.
    bool host;
    int kind;
};

// This table drives both the registration of handlers in PASSWD_LoadShow and the dispatch in
// S_PwdButtonPressed, so a further password button needs only a row here.
const ButtonAction kButtons[] = {
    {"ChgDesktopPwdPBut", 1, false, kDesktop},      {"ChgEmailPwdPBut1", 2, false, kEmail},
    {"ChgServerPwdLocPBut3", 1, false, kServer},    {"ChgFrontEndPwdLocPBut2", 1, false, kFrontEnd},
    {"ChgStandardPwdLocPBut1", 1, false, kStandard}, {"ChgServerPwdServerPBut2", 2, true, kServer},
    {"ChgFrontEndPwdSerPBut1", 2, true, kFrontEnd},
};

int S_PwdButtonPressed(void* button, int) {
    const char* name = RES_GetName(button);
    for (const ButtonAction& a : kButtons) {
        if (std::strcmp(name, a.name) != 0) continue;
        // The application is read at the moment of the press and must be set before the lines
        // below, since the VKT test and the change windows all go by g_state.app.
        g_state.app = S_ChosenApp(g_state.window);
        bool ask = a.ask == 1 || !CWIN_IsVKTOn(g_state.app.c_str());
        // Without the desktop password no change window opens. With ask 2 and VKT mode on, the
        // question is skipped.
        if (ask && !S_PwdCheckDesktopPassword()) return 1;
        if (a.host) S_PwdChangeOnServer(a.kind);
        else S_PwdChangeLocal(a.kind);
        return 1;
    }
    return 1;
}

// The default handling comes first, so that S_ApplyApp sees the new choice.
int S_AppChosen(void* list, int event) {
    int result = CBOX_DefNfy(list, event);
    S_ApplyApp(VOBJ_GetWindow(list));
    return result;
}

void S_FillApps(void* window) {
    void* list = S_Obj(window, "List of Apps");
    if (!list) return;
    // Goes back to the first item before each deletion, until the box is empty.
    while (CBOX_GetCount(list) > 0) {
        CBOX_First(list);
        CBOX_DeleteItem(list);
    }
    HlLst* names = HlLstCreate();
    CWIN_ProvideLogicalAppNameList(WMGR_GetMainWin(), names);
    for (HlLstElt* e = names->head; e; e = e->next) {
        const char* complete = CWIN_GetCompleteLogicalAppName(static_cast<const char*>(e->data), WMGR_GetMainWin());
        // Shows the complete name where there is one and otherwise the logical name.
        CBOX_AppendItem(list, complete ? complete : static_cast<const char*>(e->data), 0, 0);
    }
    // The function passed does nothing with the entries, so only the list is given up here and not
    // the names it points to.
    HlLstDestroyCustom(names, [](void*) {});
    if (CBOX_GetCount(list) > 0) {
        // Chooses the first application, so that the pages have one to go by when PASSWD_LoadShow
        // calls S_ApplyApp.
        CBOX_GoToIndex(list, 0);
        CBOX_SelectCur(list);
    }
}

}  // namespace

intptr_t PASSWD_LoadShow() {
    RES_LoadModule("pwd", "pwd.DAT");   // nothing to do once loaded
    void* window = WIN_Load("pwd", "Main Password Prop Win");
    if (!window) return 0;
    // The state is cleared before the window is recorded in it; the other way round would lose the
    // pointer.
    g_state = PwdState{};
    g_state.window = window;
    for (const ButtonAction& a : kButtons) WIN_AddNfyHandler(window, a.name, 150, S_PwdButtonPressed);
    WIN_AddNfyHandler(window, "Close Button", 150, S_EndWithZero);
    WIN_AddNfyHandler(window, "List of Apps", 172, S_AppChosen);
    WIN_AddNfyHandler(window, "List of Apps", 104, S_AppChosen);
    WIN_Init(window);
    S_FillApps(window);
    // Needs the filled list, because it reads the chosen application from it.
    S_ApplyApp(window);
    intptr_t result = WIN_RunModal(window);
    WIN_Close(window);
    // Forgets that the desktop password was entered, so the next run asks again, and drops the
    // pointer to the closed window.
    g_state = PwdState{};
    return result;
}
