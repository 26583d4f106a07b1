// Local time with hundredths of a second, date texts and small text helpers of the toolkit.
#include <sys/time.h>

#include <cstring>
#include <ctime>

#include "platform/os/utf8.h"
#include "utilbox/internal.h"

namespace utilbox {

// Reads the wall clock into calendar fields and turns them into a one-line date text, with a
// bounded text copy beside it. DateLine fills a LocalTime through GetLocalTime and looks its names
// up in these tables, which therefore keep the zero-based order of struct tm, January and Sunday
// first.
static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool GetLocalTime(LocalTime& out) {
    struct timeval now {};
    if (gettimeofday(&now, nullptr) != 0) return false;
    struct tm parts {};
    time_t seconds = now.tv_sec;
    if (!localtime_r(&seconds, &parts)) return false;
    out.year = parts.tm_year + 1900;
    // The month stays zero-based while the year is completed: March 2024 becomes 2024 and 2, as
    // MonthName expects.
    out.month = parts.tm_mon;
    out.day = parts.tm_mday;
    out.weekday = parts.tm_wday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    out.hundredths = static_cast<int>(now.tv_usec / 10000);
    return true;
}

const char* MonthName(int month) {
    return (month >= 0 && month < 12) ? kMonths[month] : "???";
}

std::string DateLine() {
    LocalTime t {};
    if (!GetLocalTime(t)) return "[time unavailable]";
    char line[64];
    snprintf(line, sizeof line, "%s %s %02d %02d:%02d:%02d %04d\n", kWeekdays[t.weekday % 7], MonthName(t.month),
             t.day, t.hour, t.minute, t.second, t.year);
    return line;
}

void CopyText(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    if (!text) text = "";
    // The scan stops after size + 3 bytes, so a long text is not measured to its end.
    os::Utf8CopyTo(out, size, std::string_view(text, strnlen(text, size + 3)));  // ends on a whole character
}

}  // namespace utilbox
