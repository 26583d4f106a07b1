// Parse files: the suite's INI-style text files. The token scanner, reading a section or a value,
// rewriting a file in place to set, add or remove a variable or empty a section, appending a
// section, merging two files, and putting an environment array into the process environment.
//
// Syntax: "[name]" opens a section; "name = value" is a variable line; a line whose first
// non-blank character is ";" is a comment. Names are compared exactly. Lines are read in pieces
// of at most 254 characters; the rest of a longer line reads as a line of its own.
//
// File lookup: a name without "." gets ".INI"; it is tried as it stands, then along HL_PATH.
// Not found: 143. Found but not openable: 176. Guarded functions take the caller's ElogRecord as
// their last argument (null allowed), label their records "UTILBOX" and raise as elog.h describes.
#pragma once

#include <cstddef>
#include <cstdio>

#include "utilbox/elog.h"
#include "utilbox/hllst.h"

// Token kinds of ParseGetToken.
enum ParseTokenKind {
    PARSE_TOKEN_WORD = 0,      // a letter or "&" and what follows up to blank, line end or "="; or a "quoted" text
    PARSE_TOKEN_NUMBER = 1,    // digits
    PARSE_TOKEN_PAREN = 2,     // "(" ... ")" or line end: the text between
    PARSE_TOKEN_SECTION = 3,   // "[" ... "]" or line end: the text between
    PARSE_TOKEN_OPEN_BRACE = 4,
    PARSE_TOKEN_CLOSE_BRACE = 5,
    PARSE_TOKEN_EQUALS = 6,
    PARSE_TOKEN_END = 7,       // end of the text or a ";" comment; the cursor moves to the end
    PARSE_TOKEN_OTHER = 8,     // any other character, consumed
};

// Result codes: catalogue offsets of the "UTILBOX" catalogue.
enum ParseCode {
    PARSE_OK = 0,
    PARSE_SECTION_NOT_FOUND = 32,
    PARSE_NAME_EXPECTED = 66,
    PARSE_GENERAL_FAILURE = 118,
    PARSE_FILE_NOT_FOUND = 143,
    PARSE_FILE_NOT_OPENED = 176,
    PARSE_VAR_NOT_FOUND = 204,
    PARSE_SECTION_EXISTS = 237,
    PARSE_STOP_WALK = 272,     // a callback of ParseAssignVariables returns this to stop the walk
};

// Callback of ParseAssignVariables: (cursor just after "=", variable name, user value).
typedef int (*ParseAssignFunc)(char* valueCursor, char* name, void* user);
// Callback of ParseBrowseINI: (the raw line, the list); its result is ignored.
typedef int (*ParseBrowseFunc)(char* line, HlLst* list);

// Scans one token from *cursor (leading white space and line ends skipped), copies its text into
// token (at most tokenSize - 1 characters; the rest of a longer token is skipped) and moves the
// cursor past it. Returns the ParseTokenKind.
int ParseGetToken(char** cursor, char* token, size_t tokenSize = 256);
int ParseGetToken(const char** cursor, char* token, size_t tokenSize = 256);

// Reads a variable line: 7 for an end or comment line, 3 for a section header, 6 for a variable
// line (name in the 256-byte buffer, cursor just after "="). A line that is none of these fails
// with 66 or 118; without a chain the function catches that itself and returns the kind of the
// offending token.
int ParseGetVariable(char** cursor, char* name, ElogRecord* caller);

// Reads lines from the file's position until the header of the section: 0, file positioned after
// the header; 32 (reported as a WARNING, not raised) when the file ends first.
int ParseFindSection(FILE* file, const char* section, ElogRecord* caller);

// Calls back for every variable line of the section until the next header or a result of 272.
// 0; 32 when the section is missing.
int ParseAssignVariables(const char* file, const char* section, void* user, ParseAssignFunc callback,
                         ElogRecord* caller);

// Calls back with every line of the file (comments and blank lines included). 0.
int ParseBrowseINI(const char* file, HlLst* list, ParseBrowseFunc callback, ElogRecord* caller);

// The value of the variable in the section into value (at least 256 bytes; emptied first).
// 0; 204 (reported as a WARNING, not raised) when not found.
int ParseGetVarValue(const char* file, const char* section, const char* variable, char* value,
                     ElogRecord* caller);

// The value text after "=": blanks and one leading double quote skipped, up to the line end,
// trailing white space and then one trailing double quote removed. At most valueSize - 1
// characters are copied. 0.
int ParseGetCompleteValue(char* cursor, char* value, size_t valueSize = 256);
int ParseGetCompleteValue(const char* cursor, char* value, size_t valueSize = 256);

// The longest line the readers take whole, in bytes, its line end included.
inline constexpr size_t PARSE_MAX_LINE = 254;
// Whether "variable = value" fits in one line that reads back whole (the value as written, its
// quotes included). A program refuses a longer value before it writes, and says why.
bool ParseLineFits(const char* variable, const char* value);

// Rewrites the file in place so that the section holds "name = value" (replacing the variable's
// line, else adding one at the end of the section); with a null value the line disappears.
// The file then holds its lines as they now read (nothing pads a shorter one). 0; 32 raised when the
// section is missing; 118 raised, and the file left as it was, when the line would not fit
// (ParseLineFits): a value is never written cut.
int ParseSetVarValue(const char* file, const char* section, const char* variable, const char* value,
                     ElogRecord* caller);
// Replaces the variable's line by an empty line. 0; 204 when missing (nothing reported).
int ParseRemoveVar(const char* file, const char* section, const char* variable, ElogRecord* caller);
// Replaces everything between the section's header and the next header by one empty line. 0.
int ParseClearSection(const char* file, const char* section, ElogRecord* caller);
// Appends "\n[section]\n" (creating the file when it exists nowhere). 0; 237 raised when present.
int ParseCreateSection(const char* file, const char* section, ElogRecord* caller);
// Sets the value, adding the section first when it is missing. Without a chain failures of that
// second step are reported and 0 is returned; with one they go outward.
int ParseWriteValueNoFail(const char* file, const char* section, const char* variable, const char* value,
                          ElogRecord* caller);

// Gathers the rewrites that the parse calls of this thread make to one existing file, from here
// to Commit, into one replacement of the file: a save of many values then leaves the file with
// all of them or with none, whatever fails or stops the process. Reads in between see the
// changes. Without Commit nothing is written. A file not found is left to the calls themselves.
struct ParseBatchState;
class ParseFileBatch {
public:
    explicit ParseFileBatch(const char* file);
    ~ParseFileBatch();
    ParseFileBatch(const ParseFileBatch&) = delete;
    ParseFileBatch& operator=(const ParseFileBatch&) = delete;
    // Writes the file whole; false when it could not be read or written (it stays as it was).
    bool Commit();

private:
    ParseBatchState* batch_ = nullptr;
    bool failed_ = false;
};

// Merges a base file and an optional override file into the output file. 0; 118 on failure.
int ParseMergeINIFiles(const char* baseFile, const char* overrideFile, const char* outputFile,
                       ElogRecord* caller);

// 1 when text is null, empty or only blanks (" "), else 0.
int ParseIsStrSpaces(const char* text);
// From index n down to 0, every blank or terminator becomes a terminator until another character
// is met. 0.
int ParseStripTrailingSpaces(char* buffer, int n);
// Every line end among the first length characters becomes a blank. 0.
int ParseStripNewLines(char* buffer, int length);
// Puts the six "name=value" entries into the process environment, skipping "NULL" in any case.
// 1 when all were applied; 0 for a null array or at the first entry the environment refuses.
int ParseSetEnvVars(const char* const* envArray);
