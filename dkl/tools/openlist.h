// The open-window list of the desktop.
#pragma once

// Runs the list modally; the window the user chose to activate (brought forward), or null.
void* OPEN_LoadShow();
