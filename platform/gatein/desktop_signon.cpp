// The desktop sign-on of GATEIN: the start-up form that asks the desktop panel and loads the
// user's profile file, the form that fills a temporary profile with every application's
// credentials, and the run-time INI file.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/gatein/credentials.h"
#include "platform/gatein/gatein.h"
#include "platform/gatein/panels.h"
#include "platform/os/os.h"
#include "platform/rlx/internal.h"

using gatein::ChangePassword, gatein::CheckCredentials, gatein::FailedSignonMessage, gatein::JournalLine,
      gatein::PanelAnswer, gatein::PanelRequest, gatein::Value, gatein::WasRefused;

namespace {

constexpr int kMaxRefusedAttempts = 3;

// Sets a value only where the profile holds none, so values the user saved are kept.
void S_SetIfAbsent(_ProfileRec* profile, const std::string& section, const char* variable, const std::string& value) {
    if (Value(profile, section, variable).empty()) rlx::SetProfileValue(profile, section.c_str(), variable, value);
}

// Every application's credentials of the user ("STAB" or front-end pair, the server pair of its
// session) and the workflow e-mail user; with onlyAbsent, values already held are kept.
void S_FillApplications(_ProfileRec* profile, const std::string& id, const std::string& password, const std::string& ini,
                        bool onlyAbsent) {
    auto set = [&](const std::string& section, const char* variable, const std::string& value) {
        if (onlyAbsent)
            S_SetIfAbsent(profile, section, variable, value);
        else
            rlx::SetProfileValue(profile, section.c_str(), variable, value);
    };
    for (const rlx::HostApplication& app : rlx::HostApplications(id)) {
        set(app.logicalName, app.frontend ? "FEUID" : "STABUID", id);
        set(app.logicalName, app.frontend ? "FEPWD" : "STABPWD", password);
        std::string communication = ini.empty() ? std::string() : rlx::IniValue(ini, app.rlxSession, "CommunicationSession");
        std::string server = communication.empty() ? std::string() : rlx::IniValue(ini, communication, "INISection");
        if (!server.empty()) {
            set(server, "SERVERUID", id);
            set(server, "SERVERPWD", password);
        }
    }
    rlx::Statement st(rlx::HostDb(), "SELECT email_user FROM users WHERE user_id = ?");
    st.Bind(1, id);
    std::string email = st.Step() ? st.Text(0) : std::string();
    if (!email.empty()) set("WORKFLOW", "EmailUserID", email);
}

std::string S_UserIni(const std::string& id) {
    if (!os::IsSafeName(id, 8)) return std::string();
    return os::FindFile(id + ".INI", os::SearchPath("HL_PATH"));
}

// Asks the desktop panel until the host accepts the pair, the user cancels or the third refusal.
// A new password typed into the panel replaces the old one at the host (an expired one must be
// replaced); the old one, which the saved profile file is enciphered under, goes to filePassword.
bool S_AskDesktop(_ProfileRec* profile, const std::string& title, std::string* filePassword) {
    std::string message;
    for (int refused = 0; refused < kMaxRefusedAttempts;) {
        ProfRemoveVar(profile, "DESKTOP", "NEWPASSWORD");   // only a new password typed now counts
        PanelRequest r;
        r.panel = "GATEIN_DESKTOP_1";
        r.title = title;
        r.message = message;
        r.section = "DESKTOP";
        r.userVar = "USERID";
        r.passwordVar = "PASSWORD";
        r.newPasswordVar = "NEWPASSWORD";
        r.shownUserId = Value(profile, "DESKTOP", "USERID");
        std::string storedPassword = Value(profile, "DESKTOP", "PASSWORD");
        r.defaultOk = message.empty() && !r.shownUserId.empty() && !storedPassword.empty() &&
                      !WasRefused(r.shownUserId, storedPassword);
        if (ShowPanel(profile, r) != PanelAnswer::Ok) return false;
        std::string userId = Value(profile, "DESKTOP", "USERID");
        std::string password = Value(profile, "DESKTOP", "PASSWORD");
        std::string newPassword = Value(profile, "DESKTOP", "NEWPASSWORD");
        std::string reason;
        bool expired = false, hostFailed = false;
        if (CheckCredentials(userId, password, &reason, &expired, &hostFailed)) {
            *filePassword = password;
            if (newPassword.empty() && !expired) return true;
            if (!newPassword.empty() && ChangePassword(userId, password, newPassword, &reason)) {
                rlx::SetProfileValue(profile, "DESKTOP", "PASSWORD", newPassword);
                JournalLine("password changed for " + rlx::Upper(userId));
                return true;
            }
            if (newPassword.empty()) reason = "PASSWORD EXPIRED - ENTER A NEW PASSWORD";
            ProfRemoveVar(profile, "DESKTOP", "NEWPASSWORD");
        }
        ++refused;
        message = FailedSignonMessage(reason, hostFailed);
        JournalLine("sign-on refused for " + rlx::Upper(userId) + ": " + reason);
        rlx::SetProfileValue(profile, "DESKTOP", "PASSWORD", "");
    }
    JournalLine("sign-on ended: too many unsuccessful sign-on attempts");
    return false;
}

// The signed-on user's profile: user id, password, INI file, then "<USER>.PRO" when there is one
// (opened with the password it was saved under).
bool S_SetUpProfile(_ProfileRec* profile, const std::string& id, const std::string& password,
                    const std::string& filePassword) {
    std::string ini = S_UserIni(id);
    if (ini.empty()) {
        JournalLine("sign-on ended: no INI file " + id + ".INI along HL_PATH");
        return false;
    }
    if (ProfSetUserId(profile, id.c_str()) != PROF_DONE || ProfSetPassword(profile, filePassword.c_str()) != PROF_DONE ||
        ProfSetINIFile(profile, ini.c_str()) != PROF_DONE)
        return false;
    ProfSetEncryptEnable(profile, 1);
    int loaded = ProfLoadProfileFile(profile);
    if (loaded == PROF_DONE) {
        JournalLine("profile " + id + ".PRO loaded");
    } else {
        if (loaded != PROF_USER_NOT_FOUND) JournalLine("profile " + id + ".PRO not readable with this password: not loaded");
        ProfSetProfileFile(profile, os::JoinPath(os::DirName(ini), id + ".PRO").c_str());
    }
    // The values just checked are the desktop's, whatever the profile file held.
    ProfSetUserId(profile, id.c_str());
    ProfSetPassword(profile, password.c_str());
    ProfSetINIFile(profile, ini.c_str());
    rlx::SetProfileValue(profile, "DESKTOP", "USERID", id);
    rlx::SetProfileValue(profile, "DESKTOP", "PASSWORD", password);
    S_FillApplications(profile, id, password, ini, true);
    return true;
}

int S_StartUpSignon(_ProfileRec* profile, const char* title) {
    std::string filePassword;
    if (!S_AskDesktop(profile, title ? title : "", &filePassword)) return 0;
    std::string id = rlx::Upper(Value(profile, "DESKTOP", "USERID"));
    std::string password = Value(profile, "DESKTOP", "PASSWORD");
    std::string newPassword = Value(profile, "DESKTOP", "NEWPASSWORD");
    if (!S_SetUpProfile(profile, id, password, filePassword)) return 0;
    // The desktop saves the profile under the new password when [DESKTOP] "NEWPASSWORD" is set.
    if (!newPassword.empty()) rlx::SetProfileValue(profile, "DESKTOP", "NEWPASSWORD", newPassword);
    JournalLine("signed on " + id);
    return 1;
}

// A run-time file named by a bare "$" name is built from the user's INI file in a private folder.
constexpr const char* kRunTimePrefix = "gatein-runtime";

// The process id in the name of a private folder ("gatein-runtime<pid>-XXXXXX"), or 0.
pid_t S_RunTimeOwner(const std::string& name) {
    size_t length = std::strlen(kRunTimePrefix);
    if (name.compare(0, length, kRunTimePrefix) != 0) return 0;
    size_t dash = name.find('-', length);
    if (dash == std::string::npos || dash == length || dash - length > 9 ||
        name.find_first_not_of("0123456789", length) != dash)
        return 0;
    return static_cast<pid_t>(std::atol(name.substr(length, dash - length).c_str()));
}

// The names in the temporary folder that look like private folders: the folder is shared by every
// program of the machine and may hold thousands of entries, so only names are read, unsorted.
std::vector<std::string> S_RunTimeFolderNames(const std::string& parent) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (S_RunTimeOwner(name) > 0) names.push_back(std::move(name));
    }
    return names;
}

// Removes this user's private folders whose processes were stopped before they could remove them.
void S_RemoveLeftRunTimeFolders(const std::string& parent) {
    for (const std::string& name : S_RunTimeFolderNames(parent)) {
        pid_t owner = S_RunTimeOwner(name);
        if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::string path = os::JoinPath(parent, name);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

// The process's private folder of run-time files ("gatein-runtime<pid>-XXXXXX" in the temporary
// folder), removed when the process ends, and by the next process that makes one when a kill
// left it.
class RunTimeFolder {
public:
    ~RunTimeFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    std::string Path() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (path_.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            S_RemoveLeftRunTimeFolders(tmp && *tmp ? tmp : "/tmp");
            path_ = os::MakeTempDirectory(kRunTimePrefix + std::to_string(::getpid()) + "-");
        }
        return path_;
    }

private:
    std::mutex mutex_;
    std::string path_;
};

bool S_BuildRunTimeIni(_ProfileRec* profile, const std::string& runTimeName, const std::string& userIni) {
    static RunTimeFolder folder;
    std::string bytes;
    if (!os::ReadWholeFile(userIni, bytes)) return false;
    std::string directory = folder.Path();
    if (directory.empty()) return false;
    std::string path = os::JoinPath(directory, runTimeName);
    if (!os::WriteWholeFile(path, bytes)) return false;
    return ProfSetINIFile(profile, path.c_str()) == PROF_DONE;
}

}  // namespace

int GATEIN_DesktopSignon(_ProfileRec* profile, const char* userId, const char* password, const char* title) {
    if (!profile) return 0;
    try {
        if (!userId && !password) return S_StartUpSignon(profile, title);
        if (!userId || !password || !CheckCredentials(userId, password)) return 0;
        std::string id = rlx::Upper(rlx::TrimRight(userId));
        S_FillApplications(profile, id, rlx::TrimRight(password), S_UserIni(id), false);
        return 1;
    } catch (const std::exception& e) {
        JournalLine(std::string("sign-on failed: ") + e.what());
        return 0;
    }
}

int GATEIN_CreateRunTimeINI(_ProfileRec* profile, const char* userId, const char* password, int* hostFailed) {
    if (hostFailed) *hostFailed = 0;
    if (!profile || !userId || !password) return 0;
    std::string id = rlx::Upper(rlx::TrimRight(userId));
    bool failed = false;
    if (!os::IsSafeName(id, 8) || !CheckCredentials(id, password, nullptr, nullptr, &failed)) {
        if (hostFailed) *hostFailed = failed ? 1 : 0;
        return 0;
    }
    std::string ini = S_UserIni(id);
    if (ini.empty()) return 0;
    const char* current = ProfGetINIFile(profile);
    std::string runTime = current ? current : "";
    bool built = !runTime.empty() && runTime[0] == '$' && os::IsSafeName(runTime, 255)
                     ? S_BuildRunTimeIni(profile, runTime, ini)
                     : ProfSetINIFile(profile, ini.c_str()) == PROF_DONE;
    if (!built) return 0;
    return ProfSetUserId(profile, id.c_str()) == PROF_DONE ? 1 : 0;
}
