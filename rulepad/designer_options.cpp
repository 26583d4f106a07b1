// The designer's settings in the section "WF DESIGNER" of the user's INI file: the listing's show
// flags and the setup navigator's default application and leaf option.
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/os.h"
#include "rulepad/rulepad.h"
#include "utilbox/parse.h"

namespace rulepad {

namespace {

constexpr const char* kSection = "WF DESIGNER";

bool FirstIsY(const char* token) { return std::toupper(static_cast<unsigned char>(token[0])) == 'Y'; }

}  // namespace

// Reads one word of a value; a number or another token is reported (66 or 118) and skipped.
int ReadSettingWord(char* cursor, const char* function, char* token, size_t size) {
    int kind = ParseGetToken(&cursor, token, size);
    if (kind == PARSE_TOKEN_WORD) return 0;
    if (kind == PARSE_TOKEN_END) return -1;
    ElogRecord rec{};
    ElogEnter(&rec, nullptr, "designer_options", function, "RULEPAD", "reading WF variables");
    int code = kind == PARSE_TOKEN_NUMBER ? 66 : 118;
    ElogReportMsg(&rec, ELOG_FAILURE, code, {});
    return code;
}

namespace {

int AssignListingFlags(char* cursor, char* name, void* user) {
    auto* o = static_cast<DesignerOptions*>(user);
    char token[256];
    int rc = ReadSettingWord(cursor, "S_WFAssignVariables", token, sizeof token);
    if (rc != 0) return rc < 0 ? 0 : rc;
    int flag = FirstIsY(token) ? 1 : 0;
    if (strcasecmp(name, "ShowCommonProcess") == 0) o->showCommonProcess = flag;
    else if (strcasecmp(name, "ShowCommonStage") == 0) o->showCommonStage = flag;
    else if (strcasecmp(name, "ShowAgingRule") == 0) o->showAgingRule = flag;
    return 0;
}

}  // namespace

}  // namespace rulepad

// The setup navigator's two keys of "WF DESIGNER": "LeafOption" (first character "Y" sets it) and
// "DefaultApplication"; names are compared exactly.
int WDSETUP_WFAssignVariables(char* cursor, char* name, void* settings) {
    using namespace rulepad;
    auto* o = static_cast<DesignerOptions*>(settings);
    char token[256];
    int rc = rulepad::ReadSettingWord(cursor, "WDSETUP_WFAssignVariables", token, sizeof token);
    if (rc != 0) return rc < 0 ? 0 : rc;
    if (std::strcmp(name, "LeafOption") == 0) o->leafOption = FirstIsY(token) ? 1 : 0;
    else if (std::strcmp(name, "DefaultApplication") == 0) o->defaultApplication = token;
    return 0;
}

namespace rulepad {

// The user's INI file beside a settings file: the file's name up to its first "." with ".INI" after
// it. Only the name is cut: a dot in a folder ("./", "my.site/") stays part of the path.
std::string UserIniFile(const std::string& path) {
    size_t name = path.find_last_of("/\\");
    name = name == std::string::npos ? 0 : name + 1;
    size_t dot = path.find('.', name);
    return path.substr(0, dot) + ".INI";
}

DesignerOptions ReadDesignerOptions(const std::string& iniFile) {
    DesignerOptions o;
    if (iniFile.empty()) return o;
    std::string file = UserIniFile(iniFile);
    ParseAssignVariables(file.c_str(), kSection, &o, AssignListingFlags, nullptr);
    ParseAssignVariables(file.c_str(), kSection, &o, WDSETUP_WFAssignVariables, nullptr);
    return o;
}

namespace {

// Writes the values into the file's section in one replacement of the file; true when all were
// written (a failure is in the error log).
bool S_WriteValues(const std::string& file, const std::vector<std::pair<const char*, std::string>>& values) {
    ParseFileBatch batch(file.c_str());
    bool written = true;
    for (const auto& [name, value] : values)
        if (ParseWriteValueNoFail(file.c_str(), kSection, name, value.c_str(), nullptr) != 0) written = false;
    return batch.Commit() && written;
}

}  // namespace

bool SaveSetupSettings(const std::string& profileFile, const DesignerOptions& o) {
    if (profileFile.empty()) return true;
    return S_WriteValues(UserIniFile(profileFile),
                         {{"LeafOption", o.leafOption ? "Y" : "N"}, {"DefaultApplication", o.defaultApplication}});
}

bool SaveListingFlags(const std::string& profileFile, const std::string& iniFile, const DesignerOptions& o) {
    bool written = true;
    std::string done;
    for (const std::string& path : {profileFile, iniFile}) {
        if (path.empty()) continue;
        if (os::ResolvePath(UserIniFile(path)) == done) continue;   // both names lead to one file
        done = os::ResolvePath(UserIniFile(path));
        written = S_WriteValues(UserIniFile(path), {{"ShowCommonProcess", o.showCommonProcess ? "Y" : "N"},
                                                    {"ShowCommonStage", o.showCommonStage ? "Y" : "N"},
                                                    {"ShowAgingRule", o.showAgingRule ? "Y" : "N"}}) &&
                  written;
    }
    return written;
}

}  // namespace rulepad
