// Saved settings: a widget's resource name "SECTION_key" places its value in "formsmith.ini";
// the main window's own widgets ("FORMSMITH", "UTIL") are never stored.
#include <strings.h>

#include <string>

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

}  // namespace

const char* FS_SettingsFile() { return "formsmith.ini"; }

void FS_SaveWidgetValue(void* widget, const char* value) {
    std::string section, key;
    if (!S_Place(widget, &section, &key)) return;
    int result = ParseSetVarValue(FS_SettingsFile(), section.c_str(), key.c_str(), value, nullptr);
    if (result == 32 || result == 143) {
        ParseCreateSection(FS_SettingsFile(), section.c_str(), nullptr);
        ParseSetVarValue(FS_SettingsFile(), section.c_str(), key.c_str(), value, nullptr);
    }
}

bool FS_LoadWidgetValue(void* widget, std::string* value) {
    std::string section, key;
    if (!S_Place(widget, &section, &key)) return false;
    char buffer[256] = {};
    if (ParseGetVarValue(FS_SettingsFile(), section.c_str(), key.c_str(), buffer, nullptr) != 0) return false;
    buffer[254] = '\0';
    *value = buffer;
    return true;
}
