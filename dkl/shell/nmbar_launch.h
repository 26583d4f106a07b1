// The menu bar's commands that leave the desktop's windows: starting configured programs (the
// Applications cascade, "LAUNCH.INI", a manual viewer, a fax form filler), printing a window and
// printing a picture of the screen.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/wkscr/wkscr.h"

// Runs command id (1542, 1544, 1712 to 1727, 3002 to 3014) for the dispatcher's window w with
// the chosen item's data.
void NMBAR_RunLaunchCommand(void* w, int id, const void* data);

// A command line's program and arguments: blank-separated words, the leading ones joined again
// when only together they name an existing file (a program path holding blanks).
std::vector<std::string> NMBAR_CommandWords(const std::string& commandLine);

// Starts a program from a command line (split on blanks, never through a shell) with a show mode
// (5 normal, 6 minimised): 32 or more when it started, else the reason (an errno value below 32).
int NMBAR_StartProgram(const std::string& commandLine, int showMode);
// The command of the first line of "LAUNCH.INI" that begins with the key; empty when none.
std::string NMBAR_LaunchCommand(const std::string& launchFile, char key);

// The screen rectangles of a print screen: a whole window, and a child window of the main window
// clipped to the main window above its status bar.
WkScrRect NMBAR_WholeWindowRect(void* window);
WkScrRect NMBAR_ChildWindowRect(void* child, void* mainWin);

// The image information window of the demonstration (the data-window services).
void IMDEMO_OpenDemoTaxWin(void* mainWin);
