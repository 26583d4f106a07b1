// The plain INI-file functions: reading a key by prefix within its section, and rewriting a file
// with one key set. Rewriting keeps every line (also a last one without a line end, and lines of
// any length) and replaces the file whole under its rewrite lock, so a failure leaves the old file
// as it was and two writers never lose each other's key.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comm/bedrock/zmxos.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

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
    FILE* file = path ? os::OpenReadSnapshot(path) : nullptr;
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
    FILE* file = path ? os::OpenReadSnapshot(path) : nullptr;
    if (!file || !buffer) {
        if (file) std::fclose(file);
        return 0;
    }
    std::string line;
    bool found = S_FindKeyLine(file, section, key, line);
    std::fclose(file);
    std::string value = found ? S_ValueOf(line) : std::string(defaultValue ? defaultValue : "");
    size_t n = os::Utf8Fit(value, value.size(), length);  // ends on a whole character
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

// The file's text with the key's line set: each line trimmed; in the section, the first line that
// begins with the key is replaced, else the line goes before the section's first empty line or at
// the end; a missing section is added at the end after an empty line.
static std::string S_WithKey(const std::string& old, const std::string& header, const char* key,
                             const std::string& keyLine) {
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
    return out;
}

// Opens the file for a rewrite with its rewrite lock held (created empty when missing), so two
// processes setting keys in one file each keep their key. Null when it cannot be opened.
static FILE* S_OpenLocked(const char* path) {
    FILE* file = os::OpenPlainFile(path, "a+");
    for (int tries = 0; file && !os::LockForRewrite(file, path); ++tries) {
        std::fclose(file);
        file = tries < 1000 ? os::OpenPlainFile(path, "a+") : nullptr;
    }
    return file;
}

static std::string S_ReadAll(FILE* file) {
    std::string text;
    std::rewind(file);
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    return text;
}

// A value or key is one line of the file: its line ends become blanks, so no text given can add
// a line or a section of its own.
static std::string S_OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

extern "C" int ZMXWriteProfileString(const char* section, const char* key, const char* value, const char* path) {
    if (!section || !key || !value || !path) return 0;
    std::string header = "[" + S_OneLine(section) + "]";
    std::string keyLine = S_OneLine(key) + "=" + S_OneLine(value) + "\n";
    bool existed = os::FileExists(path);
    FILE* file = S_OpenLocked(path);
    if (!file) return 0;
    std::string old = S_ReadAll(file);
    bool written = os::WriteWholeFile(path, !existed && old.empty() ? header + "\n" + keyLine
                                                                     : S_WithKey(old, header, key, keyLine));
    std::fclose(file);   // the lock goes with it, after the new file took the name
    return written ? 1 : 0;
}
