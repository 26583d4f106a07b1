// Reading the desktop section of the user's INI file into the desktop record, and the defaults
// of the texts that stay unset.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/os.h"

#include "utilbox/parse.h"
#include "wkres/appwin/desktop_ini.h"
#include "wkres/internal.h"

namespace {

// Keeps the first character of the value, so "Yes" is stored as "Y" and an empty value as an empty
// flag. False means the key is not a flag, and S_StoreValue then tries the texts.
bool S_StoreFlag(DesktopRec* d, const char* key, const char* value) {
    struct { const char* key; char* field; } flags[] = {
        {"SingleMenuBar", d->singleMenuBar},
        {"FirstDocLineSelected", d->firstDocLineSelected},
        {"DefaultToolBarOpen", d->defaultToolBarOpen},
        {"AutoTabbingOn", d->autoTabbingOn},
        {"ShowSelectionInView", d->showSelectionInView},
    };
    for (auto& f : flags) {
        // Keys must match in upper and lower case, unlike the ScriptMode values.
        if (std::strcmp(key, f.key) != 0) continue;
        f.field[0] = value[0];
        f.field[1] = '\0';
        return true;
    }
    return false;
}

bool S_StoreText(DesktopRec* d, const char* key, const char* value) {
    // Holds the addresses of the record's pointers, so that Replace can exchange the text in the
    // record itself.
    struct { const char* key; char** field; } texts[] = {
        {"Subsystems", &d->subSystems},
        {"DefaultToolBarName", &d->defaultToolBarName},
        {"ApplicationHelpFile", &d->applicationHelpFile},
        {"HelpOnHelpFile", &d->helpOnHelpFile},
        {"HelpFileExtension", &d->helpFileExtension},
        {"GotoDatabaseFile", &d->gotoDatabaseFile},
        {"DefaultDocSelFile", &d->defaultDocSelFile},
        {"DefaultWin", &d->defaultWin},
    };
    for (auto& t : texts) {
        if (std::strcmp(key, t.key) != 0) continue;
        // A key given twice ends with its last value.
        wkres::Replace(*t.field, value);
        return true;
    }
    return false;
}

void S_StoreValue(DesktopIniTarget* target, const char* key, const char* value) {
    DesktopRec* d = target->desktop;
    if (std::strcmp(key, "Applications") == 0) {
        // The 256 is the buffer size agreed in desktop_ini.h; sizeof would give the size of the
        // pointer. A longer list is cut to 255 characters.
        std::snprintf(target->applications, 256, "%s", value);
    } else if (std::strcmp(key, "ScriptMode") == 0) {
        // Case is ignored, and any value other than these two gives mode 2.
        d->globalScriptMode = STR_CompareNoCase(value, "SCRIPTNONE") == 0   ? 0
                              : STR_CompareNoCase(value, "SCRIPTONLY") == 0 ? 1
                                                                            : 2;
    } else if (std::strcmp(key, "GotoOptionFlags") == 0) {
        unsigned long flags = 0;
        STR_ScanFlags(value, &flags);
        // The low 16 bits are kept: 65537 would be stored as 1.
        d->gotoOptionFlags = static_cast<uint16_t>(flags);
    } else if (!S_StoreFlag(d, key, value)) {
        S_StoreText(d, key, value);
    }
}

}  // namespace

// Handles one setting for ParseAssignVariables; user is the DesktopIniTarget. It returns 0 on
// every path, so a value it cannot use is reported and left out but is not returned as an error.
int CwinDesktopAssignVariables(char* valueCursor, char* name, void* user) {
    auto* target = static_cast<DesktopIniTarget*>(user);
    char value[256];
    int kind = ParseGetToken(&valueCursor, value, sizeof value);
    // A key without a value leaves the record as it was, so an unset text can still get its
    // default later.
    if (kind == PARSE_TOKEN_END) return 0;
    // Numbers have to stand in quotes in the file, as S_SaveDesktopSettings writes
    // GotoOptionFlags.
    if (kind == PARSE_TOKEN_NUMBER) {
        wkres::ReportCatalogue("CwinDesktopAssignVariables", 66, name);
        return 0;
    }
    if (kind != PARSE_TOKEN_WORD) {
        wkres::ReportCatalogue("CwinDesktopAssignVariables", 118, name);
        return 0;
    }
    S_StoreValue(target, name, value);
    return 0;
}

// Must run after the section is read, since it fills what is still null. The Go To database,
// document selection and default window texts are not covered and may stay null.
void S_SetDesktopDefaults(DesktopRec* d) {
    struct { const char* key; char** field; } traced[] = {
        {"Subsystems", &d->subSystems},
        {"DefaultToolBarName", &d->defaultToolBarName},
        {"ApplicationHelpFile", &d->applicationHelpFile},
        {"HelpOnHelpFile", &d->helpOnHelpFile},
        {"HelpFileExtension", &d->helpFileExtension},
    };
    for (auto& t : traced) {
        // A text the file sets to empty is not null, so it is kept without a warning.
        if (*t.field) continue;
        *t.field = wkres::Dup("");
        STR_Printf("Warning: %s not set in DESKTOP section of .INI file.\n", t.key);
    }
}

int S_ReadDesktopSection(DesktopRec* d, const char* iniFile, const char* section, char* applications) {
    DesktopIniTarget target{d, applications};
    // Emptied before reading, so a missing section or "Applications" key leaves an empty list and
    // not stray bytes.
    applications[0] = '\0';
    return ParseAssignVariables(iniFile, section, &target, CwinDesktopAssignVariables, nullptr);
}

void S_ReportLongIniLines(const char* iniFile, const char* section) {
    std::string text;
    // Null arguments or an unreadable file end the check without a message.
    if (!iniFile || !section || !os::ReadWholeFile(iniFile, text)) return;
    const std::string header = std::string("[") + section + "]";
    bool inSection = false;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; start then moves past the end of the text and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        ++number;
        start = end + 1;
        // The carriage return is dropped before measuring; with it, a line of 254 characters would
        // count as 255 and be reported.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '[') {
            // Only as many characters as the header has are compared, ignoring case: "[desktop] ;
            // note" matches [DESKTOP], but "[DESKTOP2]" does not, because the closing bracket is
            // part of the header.
            inSection = STR_CompareNoCase(line.substr(first, header.size()).c_str(), header.c_str()) == 0;
            continue;
        }
        // A line of 254 characters passes and one of 255 is reported. Long lines in other sections
        // are ignored, though they still count towards the line number.
        if (!inSection || line.size() <= 254) continue;
        char message[512];
        std::snprintf(message, sizeof message,
                      "Line %d of %s is longer than 254 characters; the settings of [%s] from that line on "
                      "were not read.",
                      number, os::BaseName(iniFile).c_str(), section);
        wkres::Alert(ALRTW_INFO, message);
        // Ends at the first long line, because reading stopped there and later ones make no
        // difference.
        return;
    }
}
