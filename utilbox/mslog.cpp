// The message log of the server and console programs, the time-stamp text and the no-op
// compatibility exports.
#include "utilbox/mslog.h"

#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/os/os.h"
#include "utilbox/internal.h"

namespace {

// The log path is process-wide; several threads log at once, so the path and each line's write
// are guarded, and a line is written with one call so lines never interleave.
std::mutex g_logLock;
char g_logPath[256];

struct Clock12 {
    int hour;
    const char* half;
};

Clock12 S_TwelveHour(int hour) {
    int h = hour % 12;
    return {h == 0 ? 12 : h, hour < 12 ? "AM" : "PM"};
}

const char* S_Kind(int level) {
    switch (level) {
    case MS_INFO: return "INFO";
    case MS_WARN: return "WARN";
    case MS_ERROR: return "ERROR";
    default: return nullptr;
    }
}

// A line's time, kind and source, as "Dec 18 2026|10:10:44 AM|INFO|CLAIMS|"; nothing for a
// line of no kind.
std::string S_Prefix(const char* kind, const std::string& source) {
    if (!kind) return {};
    utilbox::LocalTime t {};
    utilbox::GetLocalTime(t);
    Clock12 c = S_TwelveHour(t.hour);
    char prefix[128];
    snprintf(prefix, sizeof prefix, "%s %02d %04d|%02d:%02d:%02d %s|%s|%.14s|", utilbox::MonthName(t.month), t.day,
             t.year, c.hour, t.minute, t.second, c.half, kind, source.c_str());
    return prefix;
}

}  // namespace

int MSSetLogLimit(long long bytes) {
    utilbox::SetLogLimit(bytes);
    return 0;
}

char* MSSetLogFile(const char* path) {
    std::lock_guard<std::mutex> hold(g_logLock);
    utilbox::CopyText(g_logPath, sizeof g_logPath, path);
    return g_logPath;
}

char* MSGetLogFile() {
    return g_logPath;
}

int MSLogMessage(int level, const char* source, const char* format, ...) {
    char message[257] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    const char* kind = S_Kind(level);
    std::string from = source ? source : " ";
    std::string key = std::string(kind ? kind : "") + "|" + from + "|" + message;
    std::string line = S_Prefix(kind, from) + message + "\n";
    auto note = [kind, from](long repeats) {
        return S_Prefix(kind, from) + "the last message repeated " + std::to_string(repeats) + " times\n";
    };
    std::lock_guard<std::mutex> hold(g_logLock);
    if (!g_logPath[0]) return 8;
    return utilbox::AppendBoundedLog(g_logPath, line, key, note) ? 0 : 8;
}

int MSGetDateTime(char* buffer) {
    if (!buffer) return 0;
    utilbox::LocalTime t {};
    if (!utilbox::GetLocalTime(t)) return snprintf(buffer, 32, "[time unavailable]");
    Clock12 c = S_TwelveHour(t.hour);
    return snprintf(buffer, 32, "%s %02d %04d, %02d:%02d:%02d %s", utilbox::MonthName(t.month), t.day, t.year, c.hour,
                    t.minute, t.second, c.half);
}

int MSPurgeLog() {
    std::lock_guard<std::mutex> hold(g_logLock);
    if (!g_logPath[0]) return 8;
    utilbox::ForgetLogFolds(g_logPath);
    utilbox::FilePtr log(os::OpenFile(g_logPath, "w"));
    return log ? 0 : 8;
}

char* TimeStamp(char* buffer) {
    if (!buffer) return buffer;
    utilbox::LocalTime t {};
    utilbox::GetLocalTime(t);
    snprintf(buffer, 12, "%-2.2d:%-2.2d:%-2.2d:%-2.2d", t.hour, t.minute, t.second, t.hundredths);
    return buffer;
}

void hugememcpy() {}
void hugememset() {}
void hugestrlen() {}
void hugestrcpy() {}
