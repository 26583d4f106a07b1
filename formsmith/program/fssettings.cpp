// Saved settings: a widget's resource name "SECTION_key" places its value in "formsmith.ini";
// the main window's own widgets ("FORMSMITH", "UTIL") are never stored.
#include <strings.h>

#include <cstdlib>
#include <string>

#include "platform/os/os.h"

#include "formsmith/program/fsprogram.h"
#include "platform/kit/kit.h"
#include "utilbox/parse.h"

namespace {

// Section and key of a widget, or false for the widgets that are never stored.
bool S_Place(void* widget, std::string* section, std::string* key) {
    const char* rest = RES_GetName(widget);
    if (!FS_SplitName(&rest, section)) section->clear();
    *key = rest;
    return strcasecmp(section->c_str(), "FORMSMITH") != 0 && strcasecmp(section->c_str(), "UTIL") != 0;
}

// Whether the settings file is there to read (as named, or in a directory of HL_PATH), so that a
// first run without it reads nothing and logs nothing.
bool S_SettingsExist() {
    if (os::FileExists(FS_SettingsFile())) return true;
    const char* path = std::getenv("HL_PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start < dirs.size()) {
        size_t end = dirs.find_first_of(":;", start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && os::FileExists(dir + "/" + FS_SettingsFile())) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

const char* FS_SettingsFile() { return "formsmith.ini"; }

void FS_SaveWidgetValue(void* widget, const char* value) {
    std::string section, key;
    if (!S_Place(widget, &section, &key)) return;
    // With no file anywhere the section (and with it the file) is made first.
    int result = S_SettingsExist() ? ParseSetVarValue(FS_SettingsFile(), section.c_str(), key.c_str(), value, nullptr)
                                   : 143;
    if (result == 32 || result == 143) {
        ParseCreateSection(FS_SettingsFile(), section.c_str(), nullptr);
        ParseSetVarValue(FS_SettingsFile(), section.c_str(), key.c_str(), value, nullptr);
    }
}

bool FS_LoadWidgetValue(void* widget, std::string* value) {
    std::string section, key;
    if (!S_Place(widget, &section, &key) || !S_SettingsExist()) return false;
    char buffer[256] = {};
    if (ParseGetVarValue(FS_SettingsFile(), section.c_str(), key.c_str(), buffer, nullptr) != 0) return false;
    buffer[254] = '\0';
    *value = buffer;
    return true;
}
