// Terminated-text helpers (STR_) and the kit's diagnostic output stream.
#include "platform/kit/internal.h"
#include "platform/kit/kitjournal.h"
#include "platform/kit/kittest.h"
#include "platform/os/utf8.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

// Wraps the C text functions so that null arguments are mostly harmless, turns text into numbers
// and times, and collects diagnostic output. The copying calls take no target size, so the caller
// must supply enough room. The scanning calls answer 1 or 0 and write their result only on
// success; a null result pointer just tests the text. STR_Printf writes to stderr and, while a
// journal is kept, appends to a shared string that the mutex guards for the kit functions at the
// end.
std::mutex g_diagnosticMutex;
std::string g_diagnostics;

// The cast matters: tolower is undefined for negative values, which a plain char above 127 may be.
int S_LowerChar(int c) { return std::tolower(static_cast<unsigned char>(c)); }

}  // namespace

char* STR_Copy(char* target, const char* source) {
    if (!target) return target;
    std::strcpy(target, source ? source : "");
    return target;
}

char* STR_Cat(char* target, const char* source) {
    if (target && source) std::strcat(target, source);
    return target;
}

// Copies at most n bytes and then the terminator, so the target needs up to n + 1 bytes. "hello"
// with n 3 gives "hel"; unlike strncpy it does not pad.
char* STR_NCopy(char* target, const char* source, int n) {
    if (!target) return target;
    size_t length = source ? std::strlen(source) : 0;
    // Must come before the cast below, where a negative count would turn into a huge one.
    if (n < 0) n = 0;
    if (length > static_cast<size_t>(n)) length = static_cast<size_t>(n);
    if (length) std::memcpy(target, source, length);
    target[length] = '\0';
    return target;
}

// n limits what is added, not the total: "ab" with "cdef" and n 2 becomes "abcd".
char* STR_NCat(char* target, const char* source, int n) {
    if (!target) return target;
    STR_NCopy(target + std::strlen(target), source, n);
    return target;
}

int STR_Len(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// A negative n copies the whole text. The caller owns the copy and releases it with STR_Dispose.
char* STR_Dup(const char* text, int n) {
    size_t length = text ? std::strlen(text) : 0;
    // A count that falls inside a character or a grapheme is moved back to its start.
    if (n >= 0 && static_cast<size_t>(n) < length) length = os::Utf8Boundary(std::string_view(text, length), static_cast<size_t>(n));
    char* copy = static_cast<char*>(PTR_New(length + 1));
    if (length) std::memcpy(copy, text, length);
    return copy;
}

void STR_Dispose(char* text) { PTR_Dispose(text); }

int STR_VSprintf(char* target, const char* format, va_list args) {
    if (!target) return 0;
    // The caller sized the target for the text, as with sprintf.
    if (!format) {
        *target = '\0';
        return 0;
    }
    return std::vsprintf(target, format, args);
}

int STR_Sprintf(char* target, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = STR_VSprintf(target, format, args);
    va_end(args);
    return n;
}

int STR_Equal(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

int STR_NEqual(const char* a, const char* b, int n) {
    return n <= 0 || std::strncmp(a ? a : "", b ? b : "", static_cast<size_t>(n)) == 0;
}

int STR_Compare(const char* a, const char* b) {
    int d = std::strcmp(a ? a : "", b ? b : "");
    // strcmp promises only the sign of its result; this narrows it to -1, 0 or 1.
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int STR_CompareNoCase(const char* a, const char* b) {
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        int d = S_LowerChar(*a) - S_LowerChar(*b);
        // Equal characters with a at its end mean that b has ended too. A shorter text sorts
        // first, as the terminator is below any other character.
        if (d || !*a) return d;
    }
}

// Compares only up to the end of the shorter text, so a prefix counts as equal: "Tool" and
// "toolbar" give 0, and so does an empty text with anything.
int STR_NCompareNoCase(const char* a, const char* b) {
    a = a ? a : "";
    b = b ? b : "";
    for (; *a && *b; ++a, ++b) {
        int d = S_LowerChar(*a) - S_LowerChar(*b);
        if (d) return d;
    }
    return 0;
}

int STR_Index(const char* text, const char* part) {
    if (!text || !part) return -1;
    const char* hit = std::strstr(text, part);
    return hit ? static_cast<int>(hit - text) : -1;
}

int STR_IndexChar(const char* text, int character) {
    if (!text) return -1;
    const char* hit = std::strchr(text, character);
    // strchr finds the terminator when asked for character 0; that hit is turned into -1.
    return hit && character ? static_cast<int>(hit - text) : -1;
}

int STR_ScanLong(const char* text, long* value) {
    if (!text) return 0;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would look like a
    // failure.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // Text after the number is accepted: "12px" gives 12.
    if (end == text || errno == ERANGE) return 0;
    if (value) *value = v;
    return 1;
}

int STR_ScanFlags(const char* text, unsigned long* flags) {
    if (!text) return 0;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (*text == '"') ++text;   // a quoted value as written back to a file
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10. A closing quote
    // simply ends the number.
    unsigned long v = std::strtoul(text, &end, 0);
    if (end == text || errno == ERANGE) return 0;
    if (flags) *flags = v;
    return 1;
}

// The strict reading: apart from blanks around it, the whole text must be the number, so "12.5kg"
// is refused.
int STR_ScanValue(const char* text, double* value) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    if (!*text) return 0;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // The finite check also refuses a number too large for a double, such as 1e999.
    if (end == text || !std::isfinite(v)) return 0;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return 0;
    // Only decimal forms: no hexadecimal numbers, infinities or NaNs.
    for (const char* c = text; c < end; ++c)
        if (*c == 'x' || *c == 'X' || *c == 'n' || *c == 'N' || *c == 'i' || *c == 'I') return 0;
    if (value) *value = v;
    return 1;
}

// The loose counterpart of STR_ScanValue: trailing text is ignored, so "3.5cm" gives 3.5.
int STR_ToDouble(const char* text, double* value) {
    if (!text) return 0;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text) return 0;
    if (value) *value = v;
    return 1;
}

char* STR_FromDouble(char* target, double value, int decimals) {
    if (target) std::sprintf(target, "%.*f", decimals < 0 ? 0 : decimals, value);
    return target;
}

int STR_ToTime(const char* text, int64_t* seconds) {
    if (!text) return 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int n = std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second);
    // A date alone is enough, and the time fields then stay 0. "20240305" yields only the year
    // here, as no dash follows, and is read again in the compact form.
    if (n < 3) {
        n = std::sscanf(text, "%4d%2d%2d", &year, &month, &day);
        if (n != 3) return 0;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return 0;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm takes the fields as UTC, so the result does not depend on the machine's time zone.
    if (seconds) *seconds = static_cast<int64_t>(timegm(&tm));
    return 1;
}

int STR_Printf(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    buffer[0] = '\0';
    // Text beyond 2047 bytes is cut, yet n is the full length: a message of 3000 bytes returns
    // 3000.
    int n = format ? std::vsnprintf(buffer, sizeof buffer, format, args) : 0;
    va_end(args);
    std::fputs(buffer, stderr);
    if (!kit::KeepsJournal()) return n;   // a program's diagnostics go to its output only (kitjournal.h)
    std::lock_guard<std::mutex> lock(g_diagnosticMutex);
    g_diagnostics += buffer;
    return n;
}

const char* STR_Load(const char* module, const char* name, int /*flags*/) { return RES_GetString(module, name); }

// The target stays untouched when there is no such entry; the return value tells.
const char* STR_LoadNth(const char* module, const char* list, int n, char* target) {
    const char* text = RES_GetListString(module, list, n);
    if (text && target) std::strcpy(target, text);
    return text;
}

namespace kit {

std::string DiagnosticText() {
    std::lock_guard<std::mutex> lock(g_diagnosticMutex);
    // Returns a copy made under the lock, so later output cannot change it.
    return g_diagnostics;
}

void ClearDiagnostics() {
    std::lock_guard<std::mutex> lock(g_diagnosticMutex);
    g_diagnostics.clear();
}

}  // namespace kit
