// Parse files: rewriting a file to set, add or remove a variable or to empty a section,
// adding a new section at its end, and writing a value whatever is missing. A rewritten file holds
// its lines as they now read: a value replaced by a shorter one leaves nothing behind.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/os.h"
#include "utilbox/internal.h"
#include "utilbox/parse.h"

using utilbox::FilePtr;

namespace {

const char* kSettingText = "setting value for a variable";

// A text that goes into a line of the file: line ends become blanks so that a value can never
// add lines (sections or variables) of its own.
std::string S_OneLine(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

bool S_IsBlankLine(const char* line) {
    for (; *line; ++line)
        if (!isspace(static_cast<unsigned char>(*line))) return false;
    return true;
}

bool S_ReadAll(FILE* f, std::string& out) {
    if (fseek(f, 0, SEEK_END) != 0) return false;
    long size = ftell(f);
    if (size < 0 || fseek(f, 0, SEEK_SET) != 0) return false;
    out.assign(static_cast<size_t>(size), '\0');
    return fread(out.data(), 1, out.size(), f) == out.size();
}

// Puts content in place of the file (through a link, to its target) in one whole write; inside a
// ParseFileBatch of the file, into the batch's text.
bool S_Replace(const std::string& path, const std::string& content) { return utilbox::ReplaceFileText(path, content); }

// Replaces [writePos, readPos) of the file by text.
// A new line appended after a last line without its line end gets one first. The new content
// goes to a temporary file renamed over the old one (through a link, to its target), so a
// rewrite that cannot finish leaves the old file whole.
bool S_Splice(FILE* f, const std::string& path, long writePos, long readPos, std::string text) {
    std::string content;
    if (!S_ReadAll(f, content)) return false;
    size_t from = static_cast<size_t>(writePos), to = static_cast<size_t>(readPos);
    if (from > content.size() || to > content.size() || from > to) return false;
    if (!text.empty() && from == content.size() && from > 0 && content[from - 1] != '\n') text.insert(0, "\n");
    std::string updated = content.substr(0, from) + text + content.substr(to);
    return S_Replace(path, updated);
}

enum class Edit { Set, Remove };

// Finds where the variable's line is (or where a new one goes) in the section the file is
// positioned in. Malformed lines are reported by the variable-line reader and passed over.
struct Place {
    long writePos;
    long readPos;
    bool found;
};

Place S_LocateVariable(FILE* f, const char* variable) {
    char line[256];
    char name[256];
    long lastStart = -1;
    bool lastBlank = false;
    for (;;) {
        long start = ftell(f);
        if (!utilbox::ReadPiece(f, line, sizeof line)) break;
        char* cursor = line;
        int kind = ParseGetVariable(&cursor, name, nullptr);
        if (kind == PARSE_TOKEN_SECTION) return {start, start, false};
        if (kind == PARSE_TOKEN_EQUALS && variable && strcmp(name, variable) == 0) return {start, ftell(f), true};
        lastStart = start;
        lastBlank = S_IsBlankLine(line);
    }
    long end = ftell(f);
    if (lastStart >= 0 && lastBlank) return {lastStart, end, false};  // the new line takes the blank line's place
    return {end, end, false};
}

int S_EditVariable(Edit edit, const char* file, const char* section, const char* variable, const char* value,
                   ElogRecord* caller, const char* function) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "parse", function, "UTILBOX", kSettingText);
    FilePtr f;
    return ElogCatch(&rec, [&]() -> int {
        int code = 0;
        std::string path;
        // Opened for update although the rewrite replaces it: a file the user may not write is refused.
        f.reset(utilbox::OpenParseFile(file, "r+b", &rec, &code, &path));
        if (!f) return code;
        if (ParseFindSection(f.get(), section, &rec) != 0)
            return ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_SECTION_NOT_FOUND, {section, section});
        Place place = S_LocateVariable(f.get(), variable);
        std::string text;
        if (edit == Edit::Remove) {
            if (!place.found) return PARSE_VAR_NOT_FOUND;
            text = "\n";
        } else if (value) {
            text = S_OneLine(variable) + " = " + S_OneLine(value) + "\n";
            if (text.size() > PARSE_MAX_LINE)
                return ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_GENERAL_FAILURE,
                                    {"the line of " + S_OneLine(variable) + " would be longer than " +
                                     std::to_string(PARSE_MAX_LINE) + " bytes; the value was not written"});
        }
        if (!S_Splice(f.get(), path, place.writePos, place.readPos, text))
            return ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_GENERAL_FAILURE, {utilbox::RewriteFailureText()});
        return 0;
    }, [&] { f.reset(); });
}

// Whether the file holds the section; asked quietly, since a section not there yet is what a
// creation expects, not a warning for the error log.
bool S_HasSection(FILE* file, const char* section) {
    char line[255];
    char token[256];
    while (file && utilbox::ReadPiece(file, line, sizeof line)) {
        char* cursor = line;
        if (ParseGetToken(&cursor, token, sizeof token) == PARSE_TOKEN_SECTION && section && strcmp(token, section) == 0)
            return true;
    }
    return false;
}

}  // namespace

bool ParseLineFits(const char* variable, const char* value) {
    return S_OneLine(variable).size() + 3 + S_OneLine(value).size() + 1 <= PARSE_MAX_LINE;
}

int ParseSetVarValue(const char* file, const char* section, const char* variable, const char* value,
                     ElogRecord* caller) {
    return S_EditVariable(Edit::Set, file, section, variable, value, caller, "ParseSetVarValue");
}

int ParseRemoveVar(const char* file, const char* section, const char* variable, ElogRecord* caller) {
    return S_EditVariable(Edit::Remove, file, section, variable, nullptr, caller, "ParseRemoveVar");
}

int ParseClearSection(const char* file, const char* section, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "parse", "ParseClearSection", "UTILBOX", kSettingText);
    FilePtr f;
    return ElogCatch(&rec, [&]() -> int {
        int code = 0;
        std::string path;
        f.reset(utilbox::OpenParseFile(file, "r+b", &rec, &code, &path));
        if (!f) return code;
        if (ParseFindSection(f.get(), section, &rec) != 0)
            return ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_SECTION_NOT_FOUND, {section, section});
        long writePos = ftell(f.get());
        long readPos = writePos;
        char line[256];
        char token[256];
        for (;;) {
            long start = ftell(f.get());
            if (!utilbox::ReadPiece(f.get(), line, sizeof line)) {
                readPos = ftell(f.get());
                break;
            }
            char* cursor = line;
            if (ParseGetToken(&cursor, token, sizeof token) == PARSE_TOKEN_SECTION) {
                readPos = start;
                break;
            }
        }
        if (!S_Splice(f.get(), path, writePos, readPos, "\n"))
            return ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_GENERAL_FAILURE, {utilbox::RewriteFailureText()});
        return 0;
    }, [&] { f.reset(); });
}

namespace {

// Adds the section's header at the end of the file. A file that holds the section already is a
// failure (237) for a caller that asked for a new section, and quietly 237 for one that only
// needs the section there (another process may have added it meanwhile). A name holding "]"
// is refused: its header would read back as another section.
int S_CreateSection(const char* file, const char* section, ElogRecord* caller, bool existingFails) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "parse", "ParseCreateSection", "UTILBOX", "creating a new section in an parse file");
    FilePtr f;
    return ElogCatch(&rec, [&]() -> int {
        std::string name = utilbox::ParseFileName(file);
        if (section && std::strchr(section, ']'))
            return ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_GENERAL_FAILURE, {"a section name may not hold \"]\""});
        std::string path = utilbox::FindAlongPath(name);
        if (path.empty()) path = name;
        f.reset(name.empty() ? nullptr : utilbox::OpenForRewrite(path, "a+b"));
        if (!f) return ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_FILE_NOT_OPENED, {name});
        fseek(f.get(), 0, SEEK_SET);
        if (S_HasSection(f.get(), section))
            return existingFails ? ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_SECTION_EXISTS, {section})
                                 : int(PARSE_SECTION_EXISTS);
        // The header goes at the end of a new whole copy of the file, so a write that cannot
        // finish leaves no part of a header behind.
        std::string content;
        if (!S_ReadAll(f.get(), content) || !S_Replace(path, content + "\n[" + S_OneLine(section) + "]\n"))
            return ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_FILE_NOT_OPENED, {name});
        return 0;
    }, [&] { f.reset(); });
}

}  // namespace

int ParseCreateSection(const char* file, const char* section, ElogRecord* caller) {
    return S_CreateSection(file, section, caller, true);
}

// Sets the value, adding its section first when the file has none. The answer is the truth on
// every road: 0 only when the value is in the file; a section another process added meanwhile
// is used as it is; a failure to add the section or to set the value answers its code.
int ParseWriteValueNoFail(const char* file, const char* section, const char* variable, const char* value,
                          ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "parse", "ParseWriteValueNoFail", "UTILBOX", "writing a value into INI file");
    // A file found gets its missing section first, so the set finds it: a first write into a new
    // section is no failure, and the error log hears of none.
    if (utilbox::FindAlongPath(utilbox::ParseFileName(file)).empty())
        return ParseSetVarValue(file, section, variable, value, nullptr);
    return ElogCatch(&rec, [&]() -> int {
        int created = S_CreateSection(file, section, &rec, false);
        if (created != 0 && created != PARSE_SECTION_EXISTS) return created;
        return ParseSetVarValue(file, section, variable, value, &rec);
    });
}
