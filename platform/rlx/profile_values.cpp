// Values RLX reads from and writes to the user's profile, and the lookup of a session's server
// section in the user's INI file ([RLXSession] "CommunicationSession", then its "INISection").
#include "platform/os/os.h"
#include "platform/rlx/internal.h"

namespace rlx {

namespace {

std::string S_Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string ProfileValue(_ProfileRec* profile, const char* section, const char* variable) {
    char* value = nullptr;
    if (!profile || ProfGetVarValue(profile, section, variable, &value) != PROF_DONE || !value) return std::string();
    return value;
}

bool HasProfileValue(_ProfileRec* profile, const char* section, const char* variable) {
    char* value = nullptr;
    return profile && ProfGetVarValue(profile, section, variable, &value) == PROF_DONE;
}

void SetProfileValue(_ProfileRec* profile, const char* section, const char* variable, const std::string& value) {
    if (!profile) return;
    if (ProfUpdateVar(profile, section, variable, value.c_str()) != PROF_DONE)
        Fail(std::string("cannot write [") + section + "] " + variable + " into the profile");
}

std::string IniValue(const std::string& iniFile, const std::string& section, const std::string& variable) {
    if (iniFile.empty() || section.empty()) return std::string();
    std::string path = os::FindFile(iniFile, os::SearchPath("HL_PATH"));
    std::vector<std::string> lines;
    if (path.empty() || !os::ReadLines(path, lines)) return std::string();
    std::string wanted = std::string("[").append(Upper(section)).append("]");
    bool inSection = false;
    for (const std::string& raw : lines) {
        std::string line = S_Trim(raw);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            inSection = Upper(line) == wanted;
            continue;
        }
        size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos || S_Trim(line.substr(0, eq)) != variable) continue;
        std::string value = S_Trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::string();
}

std::string ServerSectionOf(_ProfileRec* profile, const std::string& rlxSession) {
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    if (!ini) return std::string();
    std::string communication = IniValue(ini, rlxSession, "CommunicationSession");
    return communication.empty() ? std::string() : IniValue(ini, communication, "INISection");
}

}  // namespace rlx
