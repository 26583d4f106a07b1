// Parse files: finding a file and a section, and the readers (walking a section, browsing every
// line, looking up one value).
#include "utilbox/parse.h"

#include <cstring>
#include <string>

#include "platform/os/os.h"
#include "utilbox/internal.h"

using utilbox::FilePtr;

namespace utilbox {

// A dot anywhere in the name, even in a folder part, keeps the extension from being added: "APP"
// becomes "APP.INI", "conf.d/APP" stays as it is.
std::string ParseFileName(const char* name) {
    std::string file = name ? name : "";
    if (file.find('.') == std::string::npos) file += ".INI";
    return file;
}

// On success *code is left untouched, so callers test the returned file and read the code only
// when it is null. The path goes to pathOut only when the file is open.
FILE* OpenParseFile(const char* name, const char* mode, ElogRecord* rec, int* code, std::string* pathOut, int line) {
    std::string file = ParseFileName(name);
    std::string path = FindAlongPath(file);
    if (path.empty()) {
        *code = ElogRaiseMsg(rec, ELOG_FAILURE, PARSE_FILE_NOT_FOUND, {file}, line);
        return nullptr;
    }
    // A mode with "+" means the caller will write back, so the file is opened under its folder's
    // lock, which is held until CloseFile.
    FILE* f = std::strchr(mode, '+') ? OpenForRewrite(path, mode) : OpenRegularFile(path, mode);
    if (!f) {
        *code = ElogRaiseMsg(rec, ELOG_FAILURE, PARSE_FILE_NOT_OPENED, {file}, line);
        return nullptr;
    }
    if (pathOut) *pathOut = path;
    return f;
}

bool ReadPiece(FILE* file, char* buffer, int size) {
    // The position has to be taken before fgets moves it; afterwards the first line could not be
    // told from the others.
    bool atStart = ftell(file) == 0;
    if (!fgets(buffer, size, file)) return false;
    // A UTF-8 byte-order mark that an editor put before the first line is not part of it.
    if (atStart && std::strncmp(buffer, "\xEF\xBB\xBF", 3) == 0) std::memmove(buffer, buffer + 3, std::strlen(buffer + 3) + 1);
    return true;
}

}  // namespace utilbox

// The search starts at the file's current position and does not rewind, so a section that lies
// before it is not found. A null file or a null section ends in the same warning as a missing one.
int ParseFindSection(FILE* file, const char* section, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "parse", "ParseFindSection", "UTILBOX", "finding .INI file section");
    char line[255];
    char token[256];
    while (file && utilbox::ReadPiece(file, line, sizeof line)) {
        char* cursor = line;
        if (ParseGetToken(&cursor, token, sizeof token) == PARSE_TOKEN_SECTION && section && strcmp(token, section) == 0)
            return 0;
    }
    return ElogReportMsg(&rec, ELOG_WARNING, PARSE_SECTION_NOT_FOUND, {section, section});
}

int ParseAssignVariables(const char* file, const char* section, void* user, ParseAssignFunc callback,
                         ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "parse", "ParseAssignVariables", "UTILBOX", "locating and assigning variables");
    // Declared outside the guarded body so that the cleanup function passed to ElogCatch can reach
    // the file and close it.
    FilePtr f;
    return ElogCatch(&rec, [&]() -> int {
        int code = 0;
        f.reset(utilbox::OpenParseFile(file, "rb", &rec, &code));
        if (!f) return code;
        // Success leaves the file just behind the header line, so the loop below begins with the
        // section's first line.
        if (ParseFindSection(f.get(), section, &rec) != 0) return PARSE_SECTION_NOT_FOUND;
        char line[255];
        char name[256];
        while (utilbox::ReadPiece(f.get(), line, sizeof line)) {
            char* cursor = line;
            // With rec as its chain, a malformed line fails outward to ElogCatch and ends the
            // walk, instead of coming back as a token kind.
            int kind = ParseGetVariable(&cursor, name, &rec);
            if (kind == PARSE_TOKEN_SECTION) break;
            if (kind != PARSE_TOKEN_EQUALS) continue;
            // The cursor points into the line buffer, which the next read overwrites; a callback
            // that wants to keep the value must copy it.
            if (callback && callback(cursor, name, user) == PARSE_STOP_WALK) break;
        }
        return 0;
    }, [&] { f.reset(); });
}

int ParseBrowseINI(const char* file, HlLst* list, ParseBrowseFunc callback, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "parse", "ParseBrowseINI", "UTILBOX", "browsing INI sections and variables");
    FilePtr f;
    return ElogCatch(&rec, [&]() -> int {
        int code = 0;
        f.reset(utilbox::OpenParseFile(file, "rb", &rec, &code));
        if (!f) return code;
        char line[255];
        // The callback gets pieces, not always whole lines: 300 characters and a line end arrive
        // as 254 bytes, then 47. It may change the buffer, as each read refills it.
        while (utilbox::ReadPiece(f.get(), line, sizeof line))
            if (callback) callback(line, list);
        return 0;
    }, [&] { f.reset(); });
}

int ParseGetVarValue(const char* file, const char* section, const char* variable, char* value, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "parse", "ParseGetVarValue", "UTILBOX", "getting value for a variable");
    // Emptied before the file is opened, so a missing file, section or variable leaves an empty
    // string and not an older value.
    if (value) value[0] = '\0';
    FilePtr f;
    return ElogCatch(&rec, [&]() -> int {
        int code = 0;
        f.reset(utilbox::OpenParseFile(file, "rb", &rec, &code));
        if (!f) return code;
        if (ParseFindSection(f.get(), section, &rec) == 0) {
            char line[255];
            char name[256];
            while (utilbox::ReadPiece(f.get(), line, sizeof line)) {
                char* cursor = line;
                int kind = ParseGetVariable(&cursor, name, &rec);
                // The next header ends the search, even if a section of the same name comes again
                // further down.
                if (kind == PARSE_TOKEN_SECTION) break;
                // The first matching line wins; a later duplicate in the section is not read.
                if (kind == PARSE_TOKEN_EQUALS && variable && strcmp(name, variable) == 0) {
                    if (value) ParseGetCompleteValue(cursor, value);
                    return 0;
                }
            }
        }
        // A missing section ends here too, so it is reported twice, first as 32 by
        // ParseFindSection and then as 204, and the caller gets 204.
        return ElogReportMsg(&rec, ELOG_WARNING, PARSE_VAR_NOT_FOUND, {variable, section});
    }, [&] { f.reset(); });
}
