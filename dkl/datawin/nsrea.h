// Scroll bars of the desktop's scrollable widgets: a panel list's resize, which fits its area to
// the widget, and the showing or hiding of a widget's bars as its content needs them.
#pragma once

// The resize (event 111) of a panel list of a table or document window.
int NSPNL_ResizeNfy(void* list);
// Shows or hides the widget's scroll bars; with flag 1 the widget's rectangle follows the bars.
void NSREA_ResizeScrollArea(void* widget, int flag);
