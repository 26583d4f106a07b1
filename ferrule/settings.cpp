// Reading the update settings: INI values as the platform's INI functions give them, comma
// lists, file name patterns, stamps, and the check that a configured name stays inside its tree.
#include <strings.h>

#include <cctype>
#include <ctime>

#include "ferrule/update.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace ferrule {

namespace {

// Longest value the platform's INI functions hand back (a buffer of 32,767 characters).
constexpr size_t kIniValueMax = 32766;

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view S_Trim(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks ends here; going on with npos would make substr throw.
    if (start == std::string_view::npos) return {};
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

bool S_EqualsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first, so "BIN" does not equal "BINARY" and strncasecmp stays within
    // both views, which need not end in a null.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Matches the whole name, letter case aside, going back only to the latest "*". For "A.B.C" and
// "*.C" the star takes "A" and "." fits, but "B" is not "C", so the star grows to "A.B" and ".C"
// fits.
bool S_Glob(std::string_view name, std::string_view pattern) {
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || std::toupper(static_cast<unsigned char>(pattern[p])) ==
                                             std::toupper(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over means no match: "AB?" fails on "AB", since "?" needs a character.
    return p == pattern.size();
}

// The number at [at, at + width) read the way atoi reads it: blanks, then digits.
int S_Number(std::string_view text, size_t at, size_t width) {
    // Nothing here checks the text's length, so the caller must make sure that at + width lies
    // within it. " 7" gives 7, "1x" gives 1 and "ab" gives 0.
    int value = 0;
    size_t i = at;
    while (i < at + width && text[i] == ' ') ++i;
    for (; i < at + width && std::isdigit(static_cast<unsigned char>(text[i])); ++i) value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

// A run of commas counts as one separator, but an item of blanks is kept as an empty string:
// "A,,B" gives two items, "A, ,B" three. The leading comma of a suffix such as ", FRL.DLL"
// therefore adds no item to an empty list.
void SplitList(std::string_view text, std::vector<std::string>& out) {
    out.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(',', pos);
        if (start == std::string_view::npos) break;
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        out.emplace_back(S_Trim(text.substr(start, end - start)));
        pos = end;
    }
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern.empty()) return false;
    if (S_Glob(name, pattern)) return true;
    // "NAME.*" (and so "*.*") also matches a name that has no extension.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           name.find('.') == std::string_view::npos && S_Glob(name, pattern.substr(0, pattern.size() - 2));
}

bool ParseStamp(std::string_view text, struct tm& out) {
    // The last field read below ends at offset 20, so this check covers each S_Number call.
    if (text.size() < 20) return false;
    out = tm{};
    // Fields sit at fixed offsets and the characters between them are not checked. "03/15/2024
    // 10:20:30" gives tm_mon 2, tm_mday 15 and tm_year 124; a blank month gives -1 and is refused
    // at the end.
    out.tm_mon = S_Number(text, 0, 2) - 1;
    out.tm_mday = S_Number(text, 3, 2);
    out.tm_year = S_Number(text, 6, 4) - 1900;
    out.tm_hour = S_Number(text, 12, 2);
    out.tm_min = S_Number(text, 15, 2);
    out.tm_sec = S_Number(text, 18, 2);
    // A negative value leaves it to mktime to work out whether daylight saving time applies.
    out.tm_isdst = -1;
    const int year = out.tm_year + 1900;
    return year >= 1970 && year <= 2037 && out.tm_mon >= 0 && out.tm_mon <= 11 && out.tm_mday >= 1 && out.tm_mday <= 31;
}

// The result tells whether the section has any entry line, not whether the key was found: a
// section without the key gives true and the default. ReadApplicationSection relies on this to
// tell an unknown application from one that has no ApplicationName.
bool ReadIniFileValue(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view defaultValue, std::string& value) {
    value.assign(defaultValue);
    std::vector<std::string> lines;
    if (file.empty() || !os::ReadLines(file, lines)) return false;
    bool inSection = false, present = false, found = false;
    for (const std::string& raw : lines) {
        const std::string_view line = S_Trim(raw);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[') {
            if (present) break;  // only the first section of that name is read
            const size_t close = line.find(']');
            inSection = close != std::string_view::npos && S_EqualsNoCase(S_Trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        // Set even by a line without "=". A header with nothing below it does not count, so a
        // later section of the same name can still be read.
        present = true;
        const size_t equals = line.find('=');
        // The first line with the key wins, and an empty value there replaces the default.
        if (found || equals == std::string_view::npos || !S_EqualsNoCase(S_Trim(line.substr(0, equals)), key)) continue;
        std::string_view text = S_Trim(line.substr(equals + 1));
        // Quotes go after the trimming, so blanks inside them are kept. The size check keeps a
        // lone quote from counting as both ends.
        if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
            text = text.substr(1, text.size() - 2);
        value = os::Utf8Cut(text, kIniValueMax);
        found = true;
    }
    if (!present) value.assign(defaultValue);
    return present;
}

std::string FormatLogTime(time_t when) {
    struct tm local {};
    localtime_r(&when, &local);
    char text[128];
    // strftime returns 0 when the text does not fit, and the buffer's content is then unspecified.
    if (std::strftime(text, sizeof text, "%A, %B %d %Y at %I:%M:%S %p", &local) == 0) return {};
    return text;
}

std::string ApplicationSection(std::string_view applicationName) {
    std::string section(applicationName);
    for (char& c : section) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The name is in upper case by now, so "main.exe" becomes "MAIN". Everything from the first
    // ".EXE" on is dropped.
    if (const size_t exe = section.find(".EXE"); exe != std::string::npos) section.erase(exe);
    return section;
}

// Judges the text alone, without looking at the disk. Any ".." component is refused, even in
// "a/../b", while "a..b" passes. Both slashes separate, because callers turn backslashes into "/"
// only after this check.
bool StaysInTree(std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.front() == '\\') return false;
    if (relative.size() >= 2 && std::isalpha(static_cast<unsigned char>(relative[0])) && relative[1] == ':') return false;
    size_t pos = 0;
    while (pos <= relative.size()) {
        size_t end = relative.find_first_of("/\\", pos);
        if (end == std::string_view::npos) end = relative.size();
        if (S_Trim(relative.substr(pos, end - pos)) == "..") return false;
        pos = end + 1;
    }
    return true;
}

bool UpdateDialog::ReadIniValue(std::string_view section, std::string_view key, std::string_view defaultValue,
                                std::string& value) {
    return ReadIniFileValue(run_.settingsPath, section, key, defaultValue, value);
}

}  // namespace ferrule
