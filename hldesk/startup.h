// The start-up steps of the desktop program, one function each, in the order the program runs
// them (hldesk.cpp).
#pragma once

#include "utilbox/prof.h"

namespace hldesk {

// Error frames, old trace and error files removed, the library started and the classes registered.
void StartRoutine();
// HL_PATH is set and not blank; the libraries are started and the resource libraries loaded.
// False (with the reason on the diagnostic output) when the program cannot go on.
bool PrepareLibraries();
// The user signs on: the desktop panel, the desktop's validation (three attempts), the user's INI
// file and profile file. False when the user cancelled or failed.
bool SignOn(_ProfileRec* profile);
// The user's display options and applications ([User Options] of the user's INI file) into the
// desktop record; the desktop writes them back when it ends.
void ReadUserOptions(_ProfileRec* profile);
// The default toolbar ([DESKTOP] DefaultToolBarName) shown when DefaultToolBarOpen is set.
void OpenDefaultToolbar(void* mainWin);
// The default window the user set ([DESKTOP] DefaultWin), opened over the navigator.
void OpenDefaultWindow(void* mainWin);
// The main window's error box, loaded and registered in the desktop record; the desktop runs on
// without one (with the reason on the diagnostic output) when it cannot be loaded.
void OpenErrorBox(void* mainWin);
// The signed-on desktop's main window shown with what opens with it: the user's options, the
// Find Code toolbar, the error box, the default toolbar, the navigator and the default window.
void ShowDesktop(void* mainWin, _ProfileRec* profile);
// Unloads the resource libraries whose kept instances would otherwise outlive the program.
void ReleaseLibraries();
// Ends a desktop the event loop left open (the script ran out): nothing is saved.
void EndOpenDesktop(void* mainWin);

}  // namespace hldesk
