// The desktop's to-do list window.
#pragma once

// Opens the user's to-do list, or brings the open one to the front; the window, or null.
void* TODO_LoadShow(const char* userId);
