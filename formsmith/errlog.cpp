// UTIL_ErrorLog: writes a time-stamped, named entry to "ERROR.LOG", opening and closing the file on
// every call so that the log is complete after each entry.
#include "formsmith/errlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/os/os.h"

int UTIL_ErrorLog(const char* mode, int number, const char* name, const char* format, ...) {
    // Only the two documented modes: anything else could open the log for reading or worse.
    if (!mode || (std::strcmp(mode, "w") != 0 && std::strcmp(mode, "a") != 0)) return 8;
    FILE* log = nullptr;
    try {
        log = os::OpenFile("ERROR.LOG", mode);
    } catch (...) {
        return 8;  // nothing is thrown past an exported call
    }
    if (!log) return 8;

    char timeText[64] = "[time unavailable]";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now != static_cast<std::time_t>(-1) && localtime_r(&now, &local)) {
        // The standard local-time text: 24 characters and a line feed.
        std::strftime(timeText, sizeof timeText, "%a %b %e %H:%M:%S %Y\n", &local);
    }

    if (!name) {
        std::fputs("\n", log);
    } else {
        std::fprintf(log, "%s %s(%d):", timeText, name, number);
        if (format) {
            va_list args;
            va_start(args, format);
            std::vfprintf(log, format, args);
            va_end(args);
        }
        std::fputs(".\n", log);
    }
    std::fclose(log);
    return 0;
}
