// Work-field definition files: finding "<category>.FLD", reading its lines into records and
// splitting a field's allowed values.
#include "rulepad/fld.h"

#include "platform/os/utf8.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace rulepad {
namespace {

// Locates a category's definition file and turns its text lines into fixed-size records. The
// category name is checked before it becomes a file name, which is then tried in the current
// directory and along HL_PATH, and the first regular file wins. A caller opens the file, reads
// records until the reader answers 1, and closes it. The only state between reads is the file
// position. A record's values text is split separately, on request.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CategoryIsSafe(const std::string& category) {
    return !category.empty() && category.find('/') == std::string::npos &&
           category.find('\\') == std::string::npos && category.find("..") == std::string::npos;
}

std::vector<std::string> SearchDirectories() {
    std::vector<std::string> dirs{"."};
    const char* path = std::getenv("HL_PATH");
    if (!path) return dirs;
    std::string entry;
    for (const char* p = path;; ++p) {
        // The terminating null counts as a separator too, so the last entry is stored before the
        // loop ends. Empty or all-blank entries are dropped: "/a;;/b" gives ".", "/a" and "/b".
        if (*p == ';' || *p == ':' || *p == '\0') {
            if (entry.find_first_not_of(' ') != std::string::npos) dirs.push_back(entry);
            entry.clear();
            if (*p == '\0') break;
        } else {
            entry += *p;
        }
    }
    return dirs;
}

void CopyWord(const std::string& word, char* target, size_t room) {
    os::Utf8CopyTo(target, room, word);   // a longer word ends on a whole character
}

bool ParseInt(const std::string& word, int* value) {
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a number, so "12x" fails at the 'x'. A long can be wider than an int,
    // hence the separate range test before the cast.
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    *value = static_cast<int>(number);
    return true;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (words.size() < 5) {
        at = line.find_first_not_of(" \t\r\n\v\f", at);
        if (at == std::string::npos) break;
        size_t end = line.find_first_of(" \t\r\n\v\f", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // After the last word this is npos, and the next search from there finds nothing and ends
        // the loop.
        at = end;
    }
    return words;
}

}  // namespace

std::string FLD_FindFile(const std::string& category) {
    if (!CategoryIsSafe(category)) return {};
    std::string name = category + ".FLD";
    if (name.size() > 255) return {};
    for (const std::string& dir : SearchDirectories()) {
        std::string path = dir == "." ? name : dir + "/" + name;
        if (IsRegularFile(path)) return path;
    }
    return {};
}

FILE* FLD_OpenFile(const std::string& category) {
    std::string path = FLD_FindFile(category);
    return path.empty() ? nullptr : std::fopen(path.c_str(), "r");
}

void FLD_ParseLine(const std::string& line, FldRecord* record) {
    // Clearing first lets the early returns below leave all later items empty or 0. For "AMT x WK"
    // only the name is filled.
    std::memset(record, 0, sizeof *record);
    std::vector<std::string> words = Words(line);
    if (words.size() > 0) CopyWord(words[0], record->name, sizeof record->name);
    if (words.size() > 1 && !ParseInt(words[1], &record->number1)) return;
    if (words.size() > 2) CopyWord(words[2], record->type, sizeof record->type);
    if (words.size() > 3 && !ParseInt(words[3], &record->number2)) return;
    if (words.size() > 4) CopyWord(words[4], record->values, sizeof record->values);
}

int FLD_ReadRecord(FILE* file, FldRecord* record) {
    if (!file || !record) return 1;
    // fgets stores at most 254 characters plus the null here and leaves the rest of a longer line
    // for the next call.
    char line[kFldLineWidth + 1];
    if (!std::fgets(line, sizeof line, file)) return 1;
    FLD_ParseLine(line, record);
    return 0;
}

std::vector<std::string> FLD_SplitValues(const std::string& values) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= values.size()) {
        size_t end = values.find('\\', start);
        if (end == std::string::npos) end = values.size();
        std::string piece = values.substr(start, end - start);
        piece.erase(piece.find_last_not_of(' ') + 1);
        if (!piece.empty()) {
            size_t comma = piece.find(',');
            if (comma != std::string::npos) piece[comma] = ' ';
            pieces.push_back(piece);
        }
        start = end + 1;
    }
    return pieces;
}

}  // namespace rulepad
