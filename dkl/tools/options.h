// The desktop options window.
#pragma once

// Runs the options window modally; the argument is not used.
void OPTIONS_LoadShow(void* window);
