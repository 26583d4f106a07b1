// The timed splash window a desktop program shows while it signs on.
#pragma once

// Shows the window for the time the "About" module's "TIMEOUT" text gives in milliseconds (4000
// when it is missing or not a number); a time of 0 shows nothing. The window stays up until the
// program closes it.
void SPLASH_ShowTimed(void* window);
// The splash window's procedure: arms the window's timer with the kept time on creation.
int SPLASH_WinNfy(void* window, int event);
