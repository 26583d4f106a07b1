// Values RLX reads from and writes to the user's profile, and the lookup of a session's server
// section in the user's INI file ([RLXSession] "CommunicationSession", then its "INISection").
#include "platform/rlx/internal.h"
#include "utilbox/parse.h"

namespace rlx {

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

// Read through UTILBOX's parse functions, so the emulator and the suite read one INI file alike
// (names compared exactly, the file looked up as it stands, then along HL_PATH).
std::string IniValue(const std::string& iniFile, const std::string& section, const std::string& variable) {
    if (iniFile.empty() || section.empty() || variable.empty()) return std::string();
    char value[512] = {};
    if (ParseGetVarValue(iniFile.c_str(), section.c_str(), variable.c_str(), value, nullptr) != PARSE_OK) return std::string();
    return value;
}

std::string ServerSectionOf(_ProfileRec* profile, const std::string& rlxSession) {
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    if (!ini) return std::string();
    std::string communication = IniValue(ini, rlxSession, "CommunicationSession");
    return communication.empty() ? std::string() : IniValue(ini, communication, "INISection");
}

}  // namespace rlx
