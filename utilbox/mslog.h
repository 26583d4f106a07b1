// The message log (the per-program activity log of the server and console programs), the time
// stamp text and the compatibility no-ops of the toolkit.
#pragma once

// Message-log line: "%s %s %s|%s %s|%s|%s|" completed with month, day, year, 12-hour time, AM/PM, kind ("INFO" level 0,
// "WARN" 1, "ERROR" 2) and source (cut to 14 characters, " " when null), then the formatted
// message (at most 256 characters) and "\n". Any other level writes the message alone.
enum MSLogLevel {
    MS_INFO = 0,
    MS_WARN = 1,
    MS_ERROR = 2,
};

// Sets the process-wide log path (at most 255 characters kept); returns the stored path.
char* MSSetLogFile(const char* path);
// The size in bytes past which the message log and ERROR.LOG are renamed to their one older copy
// ("<name>.1") before the next entry; 0 keeps them whole. 10 MB until a program sets its own.
int MSSetLogLimit(long long bytes);
// The stored path ("" until set).
char* MSGetLogFile();
// Appends one line. 0, or 8 when the log cannot be opened (also when no path was set).
int MSLogMessage(int level, const char* source, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Writes "Mon DD YYYY, hh:mm:ss AM" into buffer (at least 32 bytes); the number of characters.
int MSGetDateTime(char* buffer);
// Empties the log file (creates it when missing). 0, or 8 when it cannot be written.
int MSPurgeLog();

// Writes "hh:mm:ss:cc" (local time, hundredths last) into buffer (at least 12 bytes); returns buffer.
char* TimeStamp(char* buffer);

// Kept for compatibility: they do nothing.
void hugememcpy();
void hugememset();
void hugestrlen();
void hugestrcpy();
