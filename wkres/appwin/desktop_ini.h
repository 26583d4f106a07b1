// Reading the desktop section of the user's INI file (shared by start-up and the reload of a
// new user's applications).
#pragma once

#include "wkres/wkres.h"

// What CwinDesktopAssignVariables fills: the record and a 256-character buffer for the
// "Applications" list.
struct DesktopIniTarget {
    DesktopRec* desktop;
    char* applications;
};

// Reads [section] of the INI file into the record and the application list buffer (256 bytes);
// the result of ParseAssignVariables.
int S_ReadDesktopSection(DesktopRec* desktop, const char* iniFile, const char* section, char* applications);
// The unset texts become empty, with a trace for each.
void S_SetDesktopDefaults(DesktopRec* desktop);
// Tells the user, in an information alert, of each line of [section] longer than the 254
// characters an INI line may hold: reading stopped there, and the section's later lines were
// not read. Nothing is shown when the section has no such line.
void S_ReportLongIniLines(const char* iniFile, const char* section);
