// The entries of the update program's window face (libferrulekit.so, "FERRULEKIT.DLL"): its
// progress window and message boxes in the GUI kit. The program binds them by name only when it
// shows a window, so a run on a terminal never loads the kit.
#pragma once

extern "C" {

// The answers of FerruleKitAsk (those of the kit's alerts).
constexpr int kFerruleKitNotAsked = 0, kFerruleKitNo = 1, kFerruleKitYes = 2, kFerruleKitOk = 4;

// Loads the resource library FERRULE and makes its window "Update" (shown with the first state
// it is given); 1 when it is made.
typedef int (*FerruleKitOpen)();
// Puts the run's state into the window: the status line, the progress bar's position in its
// range and the splash picture's name. Drawn on a display at once when `now`, else at most every
// tenth of a second; the interaction script's busy lines are taken meanwhile.
typedef void (*FerruleKitShow)(const char* status, int position, int low, int high, const char* picture, int now);
// A message box as a kit alert titled `title`: an OK box (`warning` for a stop or exclamation
// mark) or, with `yesNo`, a Yes/No question (No when nobody picks). Answers kFerruleKitYes,
// kFerruleKitNo or kFerruleKitOk; kFerruleKitNotAsked for a question nobody could be asked (no
// display showing the window and no script).
typedef int (*FerruleKitAsk)(const char* text, const char* title, int yesNo, int warning);
// Closes the window.
typedef void (*FerruleKitClose)();

}
