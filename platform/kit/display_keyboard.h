// Giving a real window of the display the keyboard (kept apart from display.cpp: the X headers'
// macros would clash with its names).
#pragma once

typedef struct _GtkWidget GtkWidget;

namespace kitcore {

// Brings the toolkit window to the front with the keyboard focus.
void GiveKeyboard(GtkWidget* window);

}  // namespace kitcore
