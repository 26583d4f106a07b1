// The window builder's error log writer: one entry (or one empty line) per call, appended to or
// starting "ERROR.LOG" in the current directory.
#pragma once

#define MOTB_EXPORT extern "C" __attribute__((visibility("default")))

// mode "w" starts a new log, "a" appends. number goes in the parentheses after name. With no name
// only "\n" is written. Returns 0 when written, 8 when the file cannot be opened.
MOTB_EXPORT int UTIL_ErrorLog(const char* mode, int number, const char* name, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
