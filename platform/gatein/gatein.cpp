// GATEIN: sign-on panels answered from a script (kept in a journal), and user ids and passwords
// checked against the host emulator. Passwords never reach the journal or a file.
#include "platform/gatein/gatein.h"

#include <deque>
#include <mutex>

#include "platform/os/os.h"
#include "platform/rlx/internal.h"

namespace gatein {

namespace {

struct PanelAnswer {
    std::string panel;
    bool ok = true;
    std::map<std::string, std::string> values;
};

std::mutex g_mutex;
std::deque<PanelAnswer> g_answers;
std::vector<std::string> g_journal;

}  // namespace

void ScriptPanel(const std::string& panel, bool ok, const std::map<std::string, std::string>& values) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answers.push_back({panel, ok, values});
}

void ClearPanelScript() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answers.clear();
}

std::vector<std::string> Journal() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_journal;
}

void ClearJournal() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_journal.clear();
}

namespace {

void S_Journal(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_journal.push_back(line);
}

// The scripted answer of the next panel of that name. Without one the panel takes its default
// answer: OK with the values the profile already holds, when it holds every one of them.
bool S_Answer(const std::string& panel, _ProfileRec* profile, const std::string& section,
              const std::vector<std::string>& variables, const std::vector<std::string>& required) {
    S_Journal("panel: " + panel);
    PanelAnswer answer;
    bool scripted = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (auto it = g_answers.begin(); it != g_answers.end(); ++it)
            if (it->panel == panel) {
                answer = *it;
                g_answers.erase(it);
                scripted = true;
                break;
            }
    }
    if (!scripted) {
        for (const std::string& v : required)
            if (rlx::TrimRight(rlx::ProfileValue(profile, section.c_str(), v.c_str())).empty()) return false;
        return true;
    }
    if (!answer.ok) return false;
    for (const std::string& v : variables) {
        auto it = answer.values.find(v);
        if (it == answer.values.end()) continue;
        if (it->second.size() > 8) return false;   // ids and passwords have at most 8 characters
        if (ProfUpdateVar(profile, section.c_str(), v.c_str(), it->second.c_str()) != PROF_DONE) return false;
    }
    return true;
}

bool S_Valid(const std::string& userId, const std::string& password) {
    try {
        return rlx::CheckUserPassword(userId, password) == rlx::SignonCheck::Ok;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

}  // namespace gatein

using namespace gatein;

int GATEIN_LibInit() {
    try {
        rlx::HostDb();
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

int GATEIN_VerifyDesktop(_ProfileRec* profile, int) {
    if (!profile) return 0;
    return S_Valid(rlx::ProfileValue(profile, "DESKTOP", "USERID"), rlx::ProfileValue(profile, "DESKTOP", "PASSWORD")) ? 1 : 0;
}

int GATEIN_ValidateDesktopSecurity(_ProfileRec*, char** userId, char** password) {
    if (!userId || !*userId || !password || !*password) return 0;
    return S_Valid(*userId, *password) ? 1 : 0;
}

int GATEIN_ProcessPanel(const char* panel, _ProfileRec* profile, const char* section, const char* message,
                        const char* completeName, int, int) {
    if (!panel || !profile || !section) return 0;
    std::string name = panel;
    if (message && *message) S_Journal("message: " + std::string(message));
    if (completeName && *completeName) S_Journal("application: " + std::string(completeName));
    if (name == "GATEIN_DESKTOP_1")
        return S_Answer(name, profile, section, {"USERID", "PASSWORD"}, {"USERID", "PASSWORD"}) ? 1 : 0;
    if (name == "GATEIN_SERVER_SIGNON_1")
        return S_Answer(name, profile, section, {"SERVERUID", "SERVERPWD", "SERVERNPWD"}, {"SERVERUID", "SERVERPWD"}) ? 1 : 0;
    S_Journal("unknown panel: " + name);
    return 0;
}

int GATEIN_SectionSignon(_ProfileRec* profile, const char* section, int rlxSection, const char* completeName, int,
                         int panels, int, int) {
    if (!profile || !section) return 0;
    if (completeName && *completeName) S_Journal("application: " + std::string(completeName));
    std::vector<std::string> variables, required;
    if (rlxSection) {
        variables = required = {"RLXUserid", "RLXPassword"};
    } else if (rlx::HasProfileValue(profile, section, "FEUID")) {
        variables = {"FEUID", "FEPWD", "FENEWPWD"};
        required = {"FEUID", "FEPWD"};
    } else {
        variables = required = {"STABUID", "STABPWD"};
    }
    if (!panels) {
        for (const std::string& v : required)
            if (rlx::TrimRight(rlx::ProfileValue(profile, section, v.c_str())).empty()) return 0;
        return 1;
    }
    return S_Answer("GATEIN_SECTION_SIGNON", profile, section, variables, required) ? 1 : 0;
}

int GATEIN_ReSignon(_ProfileRec* profile, const char* logicalName, const char* completeName, const char* message, int,
                    int passwordRetry) {
    if (!profile || !logicalName) return 0;
    if (message && *message) S_Journal("message: " + std::string(message));
    if (completeName && *completeName) S_Journal("application: " + std::string(completeName));
    if (passwordRetry) S_Journal("password retry");
    return S_Answer("GATEIN_RESIGNON", profile, logicalName, {"FEUID", "FEPWD", "FENEWPWD"}, {"FEUID", "FEPWD"}) ? 1 : 0;
}

int GATEIN_DesktopSignon(_ProfileRec* profile, const char* userId, const char* password, int) {
    if (!profile || !userId || !password || !S_Valid(userId, password)) return 0;
    try {
        std::string id = rlx::Upper(rlx::TrimRight(userId));
        std::string pwd = rlx::TrimRight(password);
        std::string ini = os::FindFile(id + ".INI", os::SearchPath("HL_PATH"));
        for (const rlx::HostApplication& app : rlx::HostApplications(id)) {
            const char* name = app.logicalName.c_str();
            if (app.frontend) {
                rlx::SetProfileValue(profile, name, "FEUID", id);
                rlx::SetProfileValue(profile, name, "FEPWD", pwd);
            } else {
                rlx::SetProfileValue(profile, name, "STABUID", id);
                rlx::SetProfileValue(profile, name, "STABPWD", pwd);
            }
            std::string communication = rlx::IniValue(ini, app.rlxSession, "CommunicationSession");
            std::string server = communication.empty() ? std::string() : rlx::IniValue(ini, communication, "INISection");
            if (!server.empty()) {
                rlx::SetProfileValue(profile, server.c_str(), "SERVERUID", id);
                rlx::SetProfileValue(profile, server.c_str(), "SERVERPWD", pwd);
            }
        }
        rlx::Statement st(rlx::HostDb(), "SELECT email_user FROM users WHERE user_id = ?");
        st.Bind(1, id);
        std::string email = st.Step() ? st.Text(0) : std::string();
        if (!email.empty()) rlx::SetProfileValue(profile, "WORKFLOW", "EmailUserID", email);
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

int GATEIN_CreateRunTimeINI(_ProfileRec* profile, const char* userId, const char* password) {
    if (!profile || !userId || !password) return 0;
    std::string id = rlx::Upper(rlx::TrimRight(userId));
    if (!os::IsSafeName(id, 8) || !S_Valid(id, password)) return 0;
    std::string ini = os::FindFile(id + ".INI", os::SearchPath("HL_PATH"));
    if (ini.empty()) return 0;
    if (ProfSetINIFile(profile, ini.c_str()) != PROF_DONE) return 0;
    if (ProfSetUserId(profile, id.c_str()) != PROF_DONE) return 0;
    return 1;
}

int GATEIN_DisplaySignonMessages(_ProfileRec* profile, const char* completeName) {
    if (!profile) return 0;
    const char* message = ProfGetErrorMsg(profile);
    S_Journal("sign-on message" + (completeName && *completeName ? " for " + std::string(completeName) : std::string()) + ": " +
              (message ? message : ""));
    return 1;
}
