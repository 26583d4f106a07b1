// Saved settings: a widget's resource name "SECTION_key" places its value in "formsmith.ini";
// the main window's own widgets ("FORMSMITH", "UTIL") are never stored.
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/os.h"

#include "formsmith/program/fsprogram.h"
#include "platform/kit/kit.h"
#include "utilbox/parse.h"

namespace {

int g_failures = 0;   // values of the save under way that could not be written

// Section and key of a widget, or false for the widgets that are never stored.
bool S_Place(void* widget, std::string* section, std::string* key) {
    const char* rest = RES_GetName(widget);
    if (!FS_SplitName(&rest, section)) section->clear();
    *key = rest;
    return strcasecmp(section->c_str(), "FORMSMITH") != 0 && strcasecmp(section->c_str(), "UTIL") != 0;
}

// The settings file as found (as named, or in a directory of HL_PATH); empty when there is none,
// so that a first run without it reads nothing and logs nothing.
std::string S_SettingsPath() {
    if (os::FileExists(FS_SettingsFile())) return FS_SettingsFile();
    const char* path = std::getenv("HL_PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start < dirs.size()) {
        size_t end = dirs.find_first_of(":;", start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && os::FileExists(dir + "/" + FS_SettingsFile())) return dir + "/" + FS_SettingsFile();
        start = end + 1;
    }
    return "";
}


std::string S_Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Whether the file holds the section and (when key is given) the key in it. Looked up here
// first, so that a value not stored yet is no warning in the error log.
bool S_Holds(const std::string& section, const char* key) {
    std::string path = S_SettingsPath();
    if (path.empty()) return false;
    // Read through the toolkit, so that the values a save has not written out yet are seen.
    thread_local std::vector<std::string>* t_lines = nullptr;
    std::vector<std::string> lines;
    t_lines = &lines;
    ParseBrowseINI(path.c_str(), nullptr, [](char* line, HlLst*) {
        t_lines->push_back(line);
        return 0;
    }, nullptr);
    t_lines = nullptr;
    bool inside = false;
    for (const std::string& raw : lines) {
        std::string line = S_Trim(raw);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line = S_Trim(line.substr(0, line.size() - 1));
        if (!line.empty() && line.front() == '[') {
            if (inside) return false;
            inside = line == "[" + section + "]";
            if (inside && !key) return true;
        } else if (inside && line.find('=') != std::string::npos && S_Trim(line.substr(0, line.find('='))) == key) {
            return true;
        }
    }
    return false;
}

// The text written for a value. The settings reader drops the blanks around a value and one
// pair of enclosing quotes, so a value whose outer blanks or quotes are its own is written in
// quotes that the reader takes off again; any other value is written as it stands.
std::string S_StoredForm(const char* value) {
    std::string text = value ? value : "";
    if (text.empty()) return text;
    auto outer = [](char c) { return c == '"' || std::isspace(static_cast<unsigned char>(c)); };
    return outer(text.front()) || outer(text.back()) ? "\"" + text + "\"" : text;
}

}  // namespace

const char* FS_SettingsFile() { return "formsmith.ini"; }

void FS_SaveWidgetValue(void* widget, const char* value) {
    std::string section, key;
    if (!S_Place(widget, &section, &key)) return;
    // A section the file lacks (and with it a file that is missing) is made first.
    if (!S_Holds(section, nullptr) && ParseCreateSection(FS_SettingsFile(), section.c_str(), nullptr) != 0) ++g_failures;
    if (ParseSetVarValue(FS_SettingsFile(), section.c_str(), key.c_str(), S_StoredForm(value).c_str(), nullptr) != 0) ++g_failures;
}

bool FS_SaveSettings(void* target, int event) {
    // The file is made first when it is missing, so that the values go in with one replacement.
    std::string path = S_SettingsPath();
    if (path.empty() && os::WriteWholeFile(FS_SettingsFile(), "")) path = FS_SettingsFile();
    g_failures = path.empty() ? 1 : 0;
    if (!path.empty()) {
        ParseFileBatch batch(path.c_str());
        RES_Notify(target, event);
        if (!batch.Commit()) ++g_failures;
    }
    if (g_failures == 0) return true;
    FP_Info("The settings could not be saved to formsmith.ini. Please check the error log.");
    return false;
}

bool FS_LoadWidgetValue(void* widget, std::string* value) {
    std::string section, key;
    if (!S_Place(widget, &section, &key) || !S_Holds(section, key.c_str())) return false;
    char buffer[256] = {};
    if (ParseGetVarValue(FS_SettingsFile(), section.c_str(), key.c_str(), buffer, nullptr) != 0) return false;
    buffer[254] = '\0';
    *value = buffer;
    return true;
}
