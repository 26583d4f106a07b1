// GATEIN's checks and panels: desktop validation, the named panels, section sign-on, front-end
// re-sign-on and sign-on messages. Passwords never reach the journal or a file.
#include "platform/gatein/gatein.h"

#include "platform/gatein/credentials.h"
#include "platform/gatein/panels.h"
#include "platform/rlx/internal.h"

using gatein::ChangePassword, gatein::CheckCredentials, gatein::FailedSignonMessage, gatein::JournalLine,
      gatein::PanelAnswer, gatein::PanelRequest, gatein::Value, gatein::WasRefused;

namespace {

// Given as the reason by the caller itself, because CheckCredentials accepts an expired pair and
// then writes no reason.
constexpr const char* kExpiredText = "PASSWORD EXPIRED - ENTER A NEW PASSWORD";

// Building a std::string from a null pointer is undefined, so optional C texts pass through here.
std::string S_Text(const char* text) { return text ? text : ""; }

// Stricter than S_Required: the pair must be present and also not be among the remembered
// refusals. It decides whether a panel may be answered by default, and it does not ask the host.
bool S_Holds(_ProfileRec* profile, const std::string& section, const std::string& userVar, const std::string& passwordVar) {
    std::string userId = Value(profile, section, userVar);
    std::string password = Value(profile, section, passwordVar);
    return !userId.empty() && !password.empty() && !WasRefused(userId, password);
}

// A panel nobody answers takes OK only when it is not asked again after a refusal and the profile
// holds a pair the host has not refused.
PanelRequest S_Request(const std::string& panel, _ProfileRec* profile, const std::string& section, const char* message,
                       const char* completeName, const std::string& userVar, const std::string& passwordVar,
                       const std::string& newPasswordVar) {
    PanelRequest r;
    r.panel = panel;
    r.message = rlx::TrimRight(S_Text(message));
    r.application = S_Text(completeName);
    r.section = section;
    r.userVar = userVar;
    r.passwordVar = passwordVar;
    r.newPasswordVar = newPasswordVar;
    r.shownUserId = Value(profile, section, userVar);
    // The message was trimmed above, so one made of blanks counts as no message and does not block
    // the default answer.
    r.defaultOk = r.message.empty() && S_Holds(profile, section, userVar, passwordVar);
    return r;
}

// Tests presence only: a pair the host has refused still passes. The entry points use it for their
// result, so a 1 from them means that values are there, not that the host accepted them.
bool S_Required(_ProfileRec* profile, const std::string& section, const std::string& userVar, const std::string& passwordVar) {
    return !Value(profile, section, userVar).empty() && !Value(profile, section, passwordVar).empty();
}

// The host session's sign-on: typed values become the session's own and its server section's.
int S_RlxSectionSignon(_ProfileRec* profile, const std::string& section, const char* completeName, int panels) {
    std::string server = rlx::ServerSectionOf(profile, section);
    // Read before the panel is shown, because it feeds the panel's default answer; the server pair
    // is read again at the end for the result.
    bool serverHolds = !server.empty() && S_Holds(profile, server, "SERVERUID", "SERVERPWD");
    if (panels) {
        PanelRequest r = S_Request("GATEIN_SECTION_SIGNON", profile, section, nullptr, completeName, "RLXUserid",
                                   "RLXPassword", "");
        // A session without its own user id shows the server section's, so the user sees which id
        // is already in place.
        if (r.shownUserId.empty() && !server.empty()) r.shownUserId = Value(profile, server, "SERVERUID");
        r.defaultOk = r.defaultOk || serverHolds;
        if (ShowPanel(profile, r) != PanelAnswer::Ok) return 0;
        std::string userId = Value(profile, section, "RLXUserid");
        std::string password = Value(profile, section, "RLXPassword");
        // Copied only when both values are present, so a half-filled panel cannot overwrite one
        // half of a working server pair.
        if (!userId.empty() && !password.empty() && !server.empty()) {
            rlx::SetProfileValue(profile, server.c_str(), "SERVERUID", userId);
            rlx::SetProfileValue(profile, server.c_str(), "SERVERPWD", password);
        }
    }
    // Either pair is enough. A session with no "RLXUserid" still succeeds when its server section
    // holds both "SERVERUID" and "SERVERPWD".
    bool serverPair = !server.empty() && S_Required(profile, server, "SERVERUID", "SERVERPWD");
    return serverPair || S_Required(profile, section, "RLXUserid", "RLXPassword") ? 1 : 0;
}

}  // namespace

int GATEIN_LibInit() {
    try {
        // Called only to find out whether the database can be reached; the result is dropped, and
        // an exception becomes a zero return instead of leaving the library.
        rlx::HostDb();
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

// No expired pointer is passed, so an expired password counts as a refusal. The pair is then
// remembered, and later panels for it no longer take OK by default.
int GATEIN_VerifyDesktop(_ProfileRec* profile, int) {
    if (!profile) return 0;
    return CheckCredentials(Value(profile, "DESKTOP", "USERID"), Value(profile, "DESKTOP", "PASSWORD")) ? 1 : 0;
}

int GATEIN_ValidateDesktopSecurity(_ProfileRec* profile, const char* userId, const char* password) {
    if (!userId || !password || !*userId || !*password) return 0;
    std::string reason;
    bool hostFailed = false, expired = false;
    // Asking for the expired flag keeps a right but expired pair out of the remembered refusals,
    // although the function still returns 0 for it. The flag must therefore be tested before
    // success is reported.
    if (CheckCredentials(userId, password, &reason, &expired, &hostFailed)) {
        if (!expired) return 1;
        if (profile) ProfSetErrorMsg(profile, FailedSignonMessage(kExpiredText, false).c_str());
        return 0;
    }
    // A host that failed is said as such in the profile's message, which the next panel shows.
    if (hostFailed && profile) ProfSetErrorMsg(profile, FailedSignonMessage(reason, true).c_str());
    // A plain refusal also ends here, with the profile's message left as it was; only expiry and
    // host failure set it. The profile may be null, in which case just the result tells the
    // caller.
    return 0;
}

int GATEIN_ChangeDesktopPassword(_ProfileRec* profile, const char* userId, const char* password, const char* newPassword) {
    // Missing or empty arguments return before anything is touched: no message is set and
    // "NEWPASSWORD" stays. A new password of blanks only passes this test, is trimmed to nothing
    // in ChangePassword and takes the refusal path below.
    if (!profile || !userId || !password || !newPassword || !*userId || !*password || !*newPassword) return 0;
    std::string reason;
    bool hostFailed = false, expired = false;
    // The order matters: ChangePassword does not verify the old password, so the && lets it run
    // only after the host has accepted the pair. The expired pointer is what lets an expired old
    // password through. Whichever step fails has written reason.
    bool done = CheckCredentials(userId, password, &reason, &expired, &hostFailed) &&
                ChangePassword(userId, password, newPassword, &reason);
    if (!done) {
        // Removed so that a rejected new password is not found in the profile later and taken for
        // one in force.
        ProfRemoveVar(profile, "DESKTOP", "NEWPASSWORD");
        ProfSetErrorMsg(profile, FailedSignonMessage(reason, hostFailed).c_str());
        JournalLine("password change refused for " + rlx::Upper(rlx::TrimRight(userId)) + ": " + reason);
        return 0;
    }
    // Trimmed the same way as in ChangePassword, so the profile holds exactly the text that was
    // set at the host.
    std::string fresh = rlx::TrimRight(newPassword);
    ProfSetPassword(profile, rlx::TrimRight(password).c_str());
    rlx::SetProfileValue(profile, "DESKTOP", "PASSWORD", fresh);
    rlx::SetProfileValue(profile, "DESKTOP", "NEWPASSWORD", fresh);
    JournalLine("password changed for " + rlx::Upper(rlx::TrimRight(userId)));
    return 1;
}

// Returns 1 only when the panel ended with OK and both the user id and the password are then
// present, so OK on an empty field gives 0. The typed pair is not checked against the host here.
// The name must match exactly; any other is journaled and gives 0.
int GATEIN_ProcessPanel(const char* panel, _ProfileRec* profile, const char* section, const char* message,
                        const char* completeName, int, int) {
    if (!panel || !profile || !section) return 0;
    std::string name = panel;
    if (name == "GATEIN_DESKTOP_1") {
        PanelRequest r = S_Request(name, profile, section, message, completeName, "USERID", "PASSWORD", "NEWPASSWORD");
        if (ShowPanel(profile, r) != PanelAnswer::Ok) return 0;
        return S_Required(profile, section, "USERID", "PASSWORD") ? 1 : 0;
    }
    if (name == "GATEIN_SERVER_SIGNON_1") {
        PanelRequest r = S_Request(name, profile, section, message, completeName, "SERVERUID", "SERVERPWD", "SERVERNPWD");
        if (ShowPanel(profile, r) != PanelAnswer::Ok) return 0;
        return S_Required(profile, section, "SERVERUID", "SERVERPWD") ? 1 : 0;
    }
    JournalLine("unknown panel " + name);
    return 0;
}

int GATEIN_SectionSignon(_ProfileRec* profile, const char* section, int rlxSection, const char* completeName, int,
                         int panels, int, int) {
    if (!profile || !section) return 0;
    if (rlxSection) return S_RlxSectionSignon(profile, section, completeName, panels);
    // The presence of "FEUID" alone picks the variable set. A section without it is handled as
    // "STABUID"/"STABPWD", even if it holds an "FEPWD".
    bool frontend = rlx::HasProfileValue(profile, section, "FEUID");
    std::string userVar = frontend ? "FEUID" : "STABUID";
    std::string passwordVar = frontend ? "FEPWD" : "STABPWD";
    // With panels zero nothing is shown, and the result depends only on what the section already
    // holds.
    if (panels) {
        // Only front-end sections have a variable for a new password; the empty name is passed for
        // the others.
        PanelRequest r = S_Request("GATEIN_SECTION_SIGNON", profile, section, nullptr, completeName, userVar, passwordVar,
                                   frontend ? "FENEWPWD" : "");
        if (ShowPanel(profile, r) != PanelAnswer::Ok) return 0;
    }
    return S_Required(profile, section, userVar, passwordVar) ? 1 : 0;
}

int GATEIN_ReSignon(_ProfileRec* profile, const char* logicalName, const char* completeName, const char* message, int,
                    int passwordRetry) {
    if (!profile || !logicalName) return 0;
    // The retry flag adds this journal line and has no other effect on the panel or the result.
    if (passwordRetry) JournalLine("password retry");
    // Uses the front-end variables without looking at what the section holds, unlike
    // GATEIN_SectionSignon.
    PanelRequest r = S_Request("GATEIN_RESIGNON", profile, logicalName, message, completeName, "FEUID", "FEPWD", "FENEWPWD");
    // Asked after the front end refused: never answered with the refused values by default.
    r.defaultOk = false;
    if (ShowPanel(profile, r) != PanelAnswer::Ok) return 0;
    return S_Required(profile, logicalName, "FEUID", "FEPWD") ? 1 : 0;
}

int GATEIN_DisplaySignonMessages(_ProfileRec* profile, const char* completeName) {
    if (!profile) return 0;
    const char* message = ProfGetErrorMsg(profile);
    // The message goes to the journal and no panel is opened. With the name "X" and the message
    // "M" the line reads "sign-on message for X: M"; a null or empty name drops the " for X" part,
    // and a null message leaves the end blank.
    JournalLine("sign-on message" + (completeName && *completeName ? " for " + std::string(completeName) : std::string()) +
                ": " + (message ? message : ""));
    return 1;
}
