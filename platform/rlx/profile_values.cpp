// Values RLX reads from and writes to the user's profile, and the lookup of a session's server
// section in the user's INI file ([RLXSession] "CommunicationSession", then its "INISection").
#include "platform/os/os.h"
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

namespace {

std::vector<std::string>* g_lines = nullptr;   // the lines ParseBrowseINI hands back (under the host lock)

int S_CollectLine(char* line, HlLst*) {
    if (g_lines && line) g_lines->push_back(line);
    return 0;
}

}  // namespace

// Read with UTILBOX's parse functions (its file walk, tokens and value rules), so the emulator and
// the suite read one INI file alike: names compared exactly, the file looked up as it stands, then
// along HL_PATH, ".INI" added to a name without ".". A missing file, section or variable reads as
// empty without an entry in the error log (the emulator only asks).
std::string IniValue(const std::string& iniFile, const std::string& section, const std::string& variable) {
    if (iniFile.empty() || section.empty() || variable.empty()) return std::string();
    std::string name = iniFile.find('.') == std::string::npos ? iniFile + ".INI" : iniFile;
    std::string path = os::FindFile(name, os::SearchPath("HL_PATH"));
    if (path.empty()) return std::string();
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    std::vector<std::string> lines;
    g_lines = &lines;
    int result = ParseBrowseINI(path.c_str(), nullptr, S_CollectLine, nullptr);
    g_lines = nullptr;
    if (result != PARSE_OK) return std::string();
    bool inSection = false;
    char token[256];
    for (const std::string& line : lines) {
        const char* cursor = line.c_str();
        int kind = ParseGetToken(&cursor, token, sizeof token);
        if (kind == PARSE_TOKEN_SECTION) {
            inSection = section == token;
            continue;
        }
        if (!inSection || kind != PARSE_TOKEN_WORD || variable != token) continue;
        if (ParseGetToken(&cursor, token, sizeof token) != PARSE_TOKEN_EQUALS) continue;
        char value[512] = {};
        ParseGetCompleteValue(cursor, value, sizeof value);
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
