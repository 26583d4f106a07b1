// Desktop help: the help window kept by the application window, help for the application, for a
// window and for a field, each from a help file chosen by the application's module suffixes.
#pragma once

#include <string>

void* CHELP_CreateInitHelpW();
void CHELP_InitAppHelp(void* window);
void CHELP_ExitAppHelp(void* window);
int CHELP_TerminateHelpWinWgt(void* window);
void CHELP_QueryWindowHelp(void* window);
void CHELP_QueryFieldHelp(void* widget);
int CHELP_QueryContentsHelpFromMBar(void* window, const char* base, const char* title);
int CHELP_QueryHelpOnHelp(void* window, const char* base, const char* title);
int CHELP_MatchHelpKey(void* window);

// The product information window of the resource module (blank: "AABOUT"), run modally.
void WMGR_ShowProductInfoWin(void* window, const char* module);

// The help file for a base name (custom module suffix, module suffix, then none), looked for in
// the current directory, the local product tree's SYSTEM/HELP and the directories of HL_PATH;
// empty after the alert when there is none or it cannot be read.
std::string S_LocateHelpFile(const std::string& base, void* window);
// The base name of a window's help file; empty (after the alert) when the window has none.
std::string S_HelpBaseName(void* window);
