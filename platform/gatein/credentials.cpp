// Checks of user ids and passwords against the host emulator. Refused pairs are remembered in
// memory only as hashes, so that a panel's default answer can avoid them.
#include "platform/gatein/credentials.h"

#include <functional>
#include <mutex>
#include <set>

#include "platform/rlx/internal.h"

namespace gatein {

namespace {

// Guards g_refused, which CheckCredentials writes and WasRefused reads. CheckCredentials takes it
// only after the host has answered, so a slow host check does not hold up other callers.
std::mutex g_refusedMutex;
std::set<size_t> g_refused;

// The user id is trimmed and upper-cased, so "smith " and "SMITH" share one entry, while the
// password keeps its case. The newline keeps the two parts apart: without it "AB" with "C" would
// give the same key as "A" with "BC".
size_t S_Key(const std::string& userId, const std::string& password) {
    return std::hash<std::string>{}(rlx::Upper(rlx::TrimRight(userId)) + '\n' + password);
}

std::string S_Reason(rlx::SignonCheck check) {
    switch (check) {
    case rlx::SignonCheck::UnknownUser: return "SIGN02";
    case rlx::SignonCheck::WrongPassword: return "SIGN01";
    case rlx::SignonCheck::Locked: return "SIGN04";
    case rlx::SignonCheck::Expired: return "SIGN03";
    default: return "";
    }
}

// Used only when the host's message lookup gives an empty text, so that a refusal still carries a
// reason.
std::string S_DefaultText(rlx::SignonCheck check) {
    switch (check) {
    case rlx::SignonCheck::UnknownUser: return "USER ID NOT KNOWN TO THE HOST";
    case rlx::SignonCheck::WrongPassword: return "INVALID PASSWORD";
    case rlx::SignonCheck::Locked: return "USER ID IS LOCKED";
    case rlx::SignonCheck::Expired: return "PASSWORD EXPIRED";
    default: return "";
    }
}

}  // namespace

bool CheckCredentials(const std::string& userId, const std::string& password, std::string* message, bool* expired,
                      bool* hostFailed) {
    rlx::SignonCheck check = rlx::SignonCheck::UnknownUser;
    std::string text;
    bool failed = false;
    if (hostFailed) *hostFailed = false;
    try {
        std::string id = rlx::TrimRight(userId);
        // An empty user id is settled as unknown without asking the host.
        check = id.empty() ? rlx::SignonCheck::UnknownUser : rlx::CheckUserPassword(id, rlx::TrimRight(password));
        // This lookup is inside the try block as well: if it throws, the call ends as a host
        // failure even though the check had given its verdict.
        if (check != rlx::SignonCheck::Ok) text = rlx::HostMessageText(S_Reason(check));
    } catch (const std::exception& e) {
        text = e.what();
        failed = true;
    }
    if (expired) *expired = check == rlx::SignonCheck::Expired;
    if (failed) {
        if (hostFailed) *hostFailed = true;
        if (message) *message = text;
        return false;
    }
    // Passing the expired pointer changes the verdict: a caller that leaves it null has an expired
    // password refused and remembered.
    bool accepted = check == rlx::SignonCheck::Ok || (expired && check == rlx::SignonCheck::Expired);
    std::lock_guard<std::mutex> lock(g_refusedMutex);
    if (accepted) {
        // On acceptance the earlier refusal is forgotten and message is left unwritten.
        g_refused.erase(S_Key(userId, password));
        return true;
    }
    g_refused.insert(S_Key(userId, password));
    if (message) *message = text.empty() ? S_DefaultText(check) : text;
    return false;
}

std::string FailedSignonMessage(const std::string& reason, bool hostFailed) {
    if (hostFailed) return "The host could not check the sign-on (" + reason + ").  Retry.";
    return "Sign-on attempt failed.  Retry." + (reason.empty() ? std::string() : " (" + reason + ")");
}

bool ChangePassword(const std::string& userId, const std::string& oldPassword, const std::string& newPassword,
                    std::string* message) {
    std::string password = rlx::TrimRight(newPassword);
    // The old password is not verified here, so callers run CheckCredentials first. Only trailing
    // blanks were trimmed, so "AB CD" is refused, as is the nine-character "NEWPASS12".
    if (password.empty() || password.size() > 8 || password.find(' ') != std::string::npos ||
        password == rlx::TrimRight(oldPassword)) {
        if (message) *message = "NEW PASSWORD NOT ACCEPTED";
        return false;
    }
    try {
        rlx::SetUserPassword(rlx::TrimRight(userId), password);
        return true;
    } catch (const std::exception& e) {
        if (message) *message = e.what();
        return false;
    }
}

bool WasRefused(const std::string& userId, const std::string& password) {
    std::lock_guard<std::mutex> lock(g_refusedMutex);
    return g_refused.count(S_Key(userId, password)) != 0;
}

std::string Value(_ProfileRec* profile, const std::string& section, const std::string& variable) {
    return rlx::TrimRight(rlx::ProfileValue(profile, section.c_str(), variable.c_str()));
}

}  // namespace gatein
