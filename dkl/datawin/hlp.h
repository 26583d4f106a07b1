// Host help tables: the host's screen help and message explanations shown in table windows.
#pragma once

#include <string>

// Opens the application's help table on the help for a screen (a table name or a document type).
void HLP_ShowHostHelp(void* window, const char* topic);
// Opens the message explanation table on one message code; `window` is the main window.
void HLP_ShowHostMsgHelp(void* window, const char* code);
// The selection texts given to the host with the help views.
std::string HLP_ScreenHelpSelection(const char* topic);
std::string HLP_MessageHelpSelection(const char* code);
