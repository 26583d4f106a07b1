// The archive database list file: locating it, replacing, reading and removing a section.
#include "annex/annexd/archive_ini.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/folder_lock.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"
#include "platform/os/utf8.h"

namespace {

constexpr const char* kFileName = "hl_archv.ini";
constexpr size_t kPathBlock = 257;
constexpr int kMaxServers = 10000;            // "SERVER_" and at most four digits
constexpr size_t kMaxDatabaseKey = 19;        // a database key is at most 19 characters

char* S_PathBlock(const std::string& path) {
    if (path.size() >= kPathBlock) return nullptr;
    auto* block = static_cast<char*>(PTR_New(kPathBlock));
    if (block) std::snprintf(block, kPathBlock, "%s", path.c_str());
    return block;
}

// Opens the file for reading: true when it opened; *empty tells whether its length is 0.
bool S_Probe(const std::string& path, bool* empty) {
    FILE* f = os::OpenFile(path, "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    *empty = std::ftell(f) == 0;
    std::fclose(f);
    return true;
}

std::string S_ServerKey(int i) { return "SERVER_" + std::to_string(i); }
std::string S_DatabaseKey(int i, int j) { return S_ServerKey(i) + "_DB" + std::to_string(j); }

// True when a line of the file is the section's header line, "[" name "]" as the toolkit's
// scanner reads it, compared exactly.
bool S_IsSectionLine(const std::string& line, const char* section) {
    const char* cursor = line.c_str();
    char token[256];
    return ParseGetToken(&cursor, token, sizeof token) == PARSE_TOKEN_SECTION && std::strcmp(token, section) == 0;
}

bool S_StartsSection(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '[';
}

}  // namespace

char* ArchiveIniLocate(int* created) {
    bool empty = false;
    if (S_Probe(kFileName, &empty)) {
        if (empty && created) *created = 1;
        return S_PathBlock(kFileName);
    }
    std::string found = os::FindFile(kFileName, os::SearchPath("HL_PATH"));
    if (!found.empty() && found.find_first_not_of(' ') != std::string::npos) {
        if (S_Probe(found, &empty) && empty && created) *created = 1;
        return S_PathBlock(found);
    }
    if (created) *created = 1;
    char cwd[260];
    if (!getcwd(cwd, sizeof cwd)) return nullptr;
    std::string dir = cwd;
    while (!dir.empty() && dir.back() == ' ') dir.pop_back();
    std::string path = os::JoinPath(dir, kFileName);
    if (path.size() >= kPathBlock) return nullptr;
    FILE* f = os::OpenFile(path, "w");
    if (!f) return nullptr;
    std::fclose(f);
    return S_PathBlock(path);
}

namespace {

// The text without the section whose header line is `header`; false when the section is absent.
// The section is found and ended by whole lines only: a header text or a "[" inside a value never
// moves the cut, so no other section's text is lost.
bool S_WithoutSection(const std::string& text, const char* header, std::string* kept) {
    std::string line;
    bool removing = false, removed = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        line.assign(text, at, next - at);
        std::string bare = line;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
        size_t first = bare.find_first_not_of(" \t");
        std::string trimmed = first == std::string::npos ? "" : bare.substr(first);
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
        if (removing && S_StartsSection(bare)) removing = false;
        if (!removed && trimmed == header) {
            removing = true;
            removed = true;
        }
        if (!removing) *kept += line;
        at = next;
    }
    return removed;
}

// A variable line of the file holds this many bytes, its line end not counted.
constexpr size_t kMaxLine = 253;

// One variable line as the toolkit writes it: "name = value" (never longer than kMaxLine: a list
// with a longer one is refused before anything is written).
std::string S_VarLine(const std::string& name, const char* value) { return name + " = " + (value ? value : "") + "\n"; }

// The first server or database name of the list whose line would not fit, or none.
const char* S_FirstTooLong(ArchiveServerList* list, size_t* room) {
    for (int i = 0; list && i < ARR_Count(list) && i < kMaxServers; ++i) {
        auto* entry = static_cast<ArchiveServerEntry*>(ARR_Get(list, i));
        auto fits = [&](const std::string& key, const char* value) {
            *room = kMaxLine - key.size() - 3;
            return S_VarLine(key, value).size() - 1 <= kMaxLine;
        };
        if (!fits(S_ServerKey(i), entry->name)) return entry->name;
        for (int j = 0; j < ARR_Count(entry->databases); ++j) {
            std::string key = S_DatabaseKey(i, j);
            if (key.size() > kMaxDatabaseKey) break;
            auto* database = static_cast<const char*>(ARR_Get(entry->databases, j));
            if (!fits(key, database)) return database;
        }
    }
    return nullptr;
}

// True only when the file is known not to be there (a failing look is not "missing").
bool S_IsMissing(const char* path) {
    struct stat st;
    return ::stat(os::ResolvePath(path).c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

void ArchiveIniRemoveSection(const char* path, const char* header) {
    if (!path || !header) return;
    // The folder's lock while a section is replaced, so that two programs sharing the file never
    // lose each other's section.
    os::FolderLock lock(os::FolderOf(path));
    std::string text, kept;
    if (!os::ReadWholeFile(path, text)) return;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
    if (S_WithoutSection(text, header, &kept)) os::WriteWholeFile(path, kept);
}

namespace {

// The text with the section put in place: the old section taken out, the new one at the end, its
// keys in list order.
void S_PutSection(std::string& text, ArchiveServerList* list, const char* section) {
    std::string header = std::string("[") + section + "]";
    std::string kept;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos || !S_WithoutSection(text, header.c_str(), &kept)) kept = text;
    kept += "\n" + header + "\n";
    for (int i = 0; i < ARR_Count(list) && i < kMaxServers; ++i) {
        auto* entry = static_cast<ArchiveServerEntry*>(ARR_Get(list, i));
        kept += S_VarLine(S_ServerKey(i), entry->name);
        for (int j = 0; j < ARR_Count(entry->databases); ++j) {
            std::string key = S_DatabaseKey(i, j);
            if (key.size() > kMaxDatabaseKey) break;
            kept += S_VarLine(key, static_cast<const char*>(ARR_Get(entry->databases, j)));
        }
    }
    text = std::move(kept);
}

}  // namespace

int ArchiveIniWriteSection(const char* path, ArchiveServerList* list, const char* section) {
    if (!list) return 1;
    return ArchiveIniWriteSections(path, {{list, section}});
}

std::string ArchiveIniTooLong(const std::vector<ArchiveIniSection>& sections) {
    for (const ArchiveIniSection& s : sections) {
        size_t room = 0;
        if (const char* name = S_FirstTooLong(s.list, &room))
            return "Too long to be saved: " + std::string(name) + " (a name here holds at most " + std::to_string(room) +
                   " plain letters and digits, fewer of other characters). Nothing was saved.";
    }
    return {};
}

int ArchiveIniWriteSections(const char* path, const std::vector<ArchiveIniSection>& sections) {
    if (!path || !ArchiveIniTooLong(sections).empty()) return 0;
    // The folder's lock while a section is replaced, so that two programs sharing the file never
    // lose each other's section.
    os::FolderLock lock(os::FolderOf(path));
    std::string text;
    // A file that is there but cannot be read is never taken for an empty one: its other
    // sections would be lost with it.
    if (!os::ReadWholeFile(path, text) && !S_IsMissing(path)) return 0;
    for (const ArchiveIniSection& s : sections) {
        if (!s.section) return 0;
        if (s.list) S_PutSection(text, s.list, s.section);
    }
    // Every section is replaced in one step, or the file is left as it was.
    return os::WriteWholeFile(path, text) ? 1 : 0;
}

ArchiveServerList* ArchiveIniReadSection(const char* path, const char* section) {
    if (!path || !section) return nullptr;
    std::vector<std::string> lines;
    if (!os::ReadLines(path, lines)) return nullptr;
    bool found = false;
    for (const auto& line : lines) {
        if (S_IsSectionLine(os::Utf8Cut(line, std::string::npos, 255), section)) {
            found = true;
            break;
        }
    }
    if (!found) return nullptr;
    ArchiveServerList* list = ARR_New();
    if (!list) return nullptr;
    for (int i = 0; i < kMaxServers; ++i) {
        ArchiveServerEntry* entry = ArchiveServerEntryNew();
        if (!entry) break;
        char value[260];
        if (ParseGetVarValue(path, section, S_ServerKey(i).c_str(), value, nullptr) != 0) {
            ArchiveServerEntryFree(entry);   // the entry started last and never filled
            break;
        }
        std::snprintf(entry->name, sizeof entry->name, "%.256s", value);
        for (int j = 0;; ++j) {
            std::string key = S_DatabaseKey(i, j);
            if (key.size() > kMaxDatabaseKey) break;
            if (ParseGetVarValue(path, section, key.c_str(), value, nullptr) != 0) break;
            char* copy = strdup(value);
            if (!copy) break;
            ARR_Set(entry->databases, ARR_Append(entry->databases, sizeof(char*)), copy);
        }
        ARR_Set(list, ARR_Append(list, sizeof(ArchiveServerEntry*)), entry);
    }
    if (ARR_Count(list) == 0) {
        ARR_Dispose(list);
        return nullptr;
    }
    return list;
}
