// INI lookups and writers of the auxiliary modules: a line cache, the plain file form and the
// settings file "QDPE_2.INI". A key matches a line whose name before "=" is the key (blanks around
// the name ignored), so "Timeout" does not find "TimeoutMax=5". A section ends at its first empty
// line or at the next section header, so a key is never read from or written into the next section.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "overseer/auxmod.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

constexpr size_t kMaxCacheLines = 1200 * 50;
constexpr size_t kMaxLineLength = 1499;

std::vector<std::string> g_cache;

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

bool IsHeader(const std::string& line) {
    std::string t = Trim(line);
    return !t.empty() && t[0] == '[';
}

// The end of a section's lines: an empty line or the next header.
bool EndsSection(const std::string& line) { return Trim(line).empty() || IsHeader(line); }

// The value of the key in the section: false when the section, the key or a value is missing.
bool Lookup(const std::vector<std::string>& lines, const char* section, const char* key, std::string& value) {
    std::string head = std::string("[") + section + "]";
    size_t i = 0;
    while (i < lines.size() && Trim(lines[i]) != head) ++i;
    for (++i; i < lines.size() && !EndsSection(lines[i]); ++i) {
        size_t eq = lines[i].find('=');
        if (eq == std::string::npos || Trim(lines[i].substr(0, eq)) != key) continue;
        value = Trim(lines[i].substr(eq + 1));
        return !value.empty();
    }
    return false;
}

int ToInt(const std::string& value, int def) {
    if (value.empty() || value[0] < '0' || value[0] > '9') return def;
    return std::atoi(value.c_str());
}

void CopyOut(const std::string& value, char* out, int size) {
    if (!out || size <= 0) return;
    os::Utf8CopyTo(out, static_cast<size_t>(size), value);
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The file's lines as written (a leading byte-order mark set apart in bom, so that it does not
// hide the first header); false when it cannot be read.
bool ReadWholeLines(const char* path, std::vector<std::string>& lines, bool* bom = nullptr) {
    lines.clear();
    if (!os::ReadLines(path, lines)) return false;
    for (auto& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    bool marked = !lines.empty() && lines[0].compare(0, kBom.size(), kBom) == 0;
    if (marked) lines[0].erase(0, kBom.size());
    if (bom) *bom = marked;
    return true;
}

// The lines for lookups: each cut at the line length the lookups read.
bool ReadLines(const char* path, std::vector<std::string>& lines) {
    if (!ReadWholeLines(path, lines)) return false;
    for (auto& l : lines)
        if (l.size() > kMaxLineLength) l = os::Utf8Cut(l, kMaxLineLength);
    return true;
}

std::string SettingsFile() {
    std::string found = os::FindFile("QDPE_2.INI", os::SearchPath("HL_PATH"));
    return found.empty() ? "QDPE_2.INI" : found;
}

}  // namespace

int IniCache_Load(const char* path) {
    if (!ReadLines(path, g_cache)) return 1;
    if (g_cache.size() > kMaxCacheLines) g_cache.resize(kMaxCacheLines);
    return 0;
}

void IniCache_Free() { g_cache.clear(); }

int IniCache_GetInt(const char* section, const char* key, int def) {
    std::string v;
    return Lookup(g_cache, section, key, v) ? ToInt(v, def) : def;
}

void IniCache_GetString(const char* section, const char* key, const char* def, char* out, int size) {
    std::string v;
    if (!Lookup(g_cache, section, key, v)) v = def ? def : "";
    else if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    CopyOut(v, out, size);
}

int IniFile_GetInt(const char* section, const char* key, int def, const char* path) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines)) return -1;
    std::string v;
    return Lookup(lines, section, key, v) ? ToInt(v, def) : def;
}

void IniFile_GetString(const char* section, const char* key, const char* def, char* out, int size,
                       const char* path) {
    std::vector<std::string> lines;
    std::string v;
    if (!ReadLines(path, lines) || !Lookup(lines, section, key, v)) v = def ? def : "";
    CopyOut(v, out, size);
}

int IniFile_SetString(const char* path, const char* section, const char* key, const char* value) {
    // Every other line is written back whole, however long.
    std::vector<std::string> lines;
    bool bom = false;
    bool exists = ReadWholeLines(path, lines, &bom);
    std::string head = std::string("[") + section + "]";
    std::string entry = std::string(key) + "=" + value;
    std::string out(bom ? kBom : std::string_view());
    bool inSection = false, done = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (!done && inSection) {
            size_t eq = l.find('=');
            if (EndsSection(l)) {
                out += entry + "\n";
                done = true;
            } else if (eq != std::string::npos && Trim(l.substr(0, eq)) == key) {
                out += entry + "\n";
                done = true;
                continue;
            }
        }
        if (Trim(l) == head) inSection = true;
        out += l + "\n";
    }
    if (!done) {
        if (inSection) out += entry + "\n";
        else out += std::string(exists ? "\n" : "") + head + "\n" + entry + "\n";
    }
    // Written whole through a temporary file that takes the old file's name.
    return os::WriteWholeFile(path, out) ? 0 : 1;
}

int IniFile_SetInt(const char* path, const char* section, const char* key, int value) {
    return IniFile_SetString(path, section, key, std::to_string(value).c_str());
}

int Settings_SetInt(const char* section, const char* key, int value) {
    return IniFile_SetInt(SettingsFile().c_str(), section, key, value);
}

int Settings_SetString(const char* section, const char* key, const char* value) {
    return IniFile_SetString(SettingsFile().c_str(), section, key, value);
}

void Settings_GetString(const char* section, const char* key, char* out, int size) {
    IniFile_GetString(section, key, "", out, size, SettingsFile().c_str());
}
