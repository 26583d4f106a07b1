// The plain INI-file functions: reading a key by prefix within its section, and rewriting a file
// with one key set. Rewriting keeps every line (also a last one without a line end, and lines of
// any length) and replaces the file whole, so a failure leaves the old file as it was.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comm/bedrock/zmxos.h"
#include "platform/os/os.h"

// Finds the key's line: the file is open at its start. False when the section or key is missing.
static bool S_FindKeyLine(FILE* file, const char* section, const char* key, std::string& line) {
    char buffer[256];
    std::string header = std::string("[") + (section ? section : "") + "]";
    bool inSection = false;
    while (!inSection && ZMXReadLine(file, buffer)) inSection = header == buffer;
    if (!inSection) return false;
    size_t keyLength = key ? std::strlen(key) : 0;
    while (ZMXReadLine(file, buffer)) {
        if (buffer[0] == '\0') return false;  // an empty line ends the section
        if (std::strncmp(buffer, key ? key : "", keyLength) == 0) {
            line = buffer;
            return true;
        }
    }
    return false;
}

// The text after the last "=" with leading blanks removed.
static std::string S_ValueOf(const std::string& line) {
    size_t equals = line.rfind('=');
    std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    size_t first = value.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : value.substr(first);
}

extern "C" int ZMXGetProfileInt(const char* section, const char* key, int defaultValue, const char* path) {
    FILE* file = path ? os::OpenFile(path, "r") : nullptr;
    if (!file) return 0;
    std::string line;
    bool found = S_FindKeyLine(file, section, key, line);
    std::fclose(file);
    if (!found) return defaultValue;
    std::string value = S_ValueOf(line);
    return value.empty() ? defaultValue : std::atoi(value.c_str());
}

extern "C" uint32_t ZMXGetProfileString(const char* section, const char* key, const char* defaultValue,
                                        char* buffer, uint32_t length, const char* path) {
    FILE* file = path ? os::OpenFile(path, "r") : nullptr;
    if (!file || !buffer) {
        if (file) std::fclose(file);
        return 0;
    }
    std::string line;
    bool found = S_FindKeyLine(file, section, key, line);
    std::fclose(file);
    std::string value = found ? S_ValueOf(line) : std::string(defaultValue ? defaultValue : "");
    size_t n = std::min<size_t>(value.size(), length);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
}

static std::string S_Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

extern "C" int ZMXWriteProfileString(const char* section, const char* key, const char* value, const char* path) {
    if (!section || !key || !value || !path) return 0;
    std::string header = std::string("[") + section + "]";
    std::string keyLine = std::string(key) + "=" + value + "\n";
    if (!os::FileExists(path)) return os::WriteWholeFile(path, header + "\n" + keyLine) ? 1 : 0;

    std::string old;
    if (!os::ReadWholeFile(path, old)) return 0;
    std::vector<std::string> lines;
    for (size_t start = 0; start < old.size();) {
        size_t end = old.find('\n', start);
        if (end == std::string::npos) end = old.size();
        lines.push_back(S_Trim(old.substr(start, end - start)));
        start = end + 1;
    }
    enum { Before, Inside, Done } state = Before;
    std::string out;
    size_t keyLength = std::strlen(key);
    for (const std::string& line : lines) {
        if (state == Inside && line.compare(0, keyLength, key) == 0) {
            out += keyLine;  // the key's line is replaced
            state = Done;
            continue;
        }
        if (state == Inside && line.empty()) {
            out += keyLine;  // the key goes in front of the section's first empty line
            state = Done;
        }
        out += line + "\n";
        if (state == Before && line == header) state = Inside;
    }
    if (state == Inside) out += keyLine;
    if (state == Before) out += "\n" + header + "\n" + keyLine;
    return os::WriteWholeFile(path, out) ? 1 : 0;
}
