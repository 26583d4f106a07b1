// Parse files: the token scanner, the variable-line reader, value texts and the small text
// helpers (blank tests, trailing blanks, line ends, environment entries).
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/utf8.h"
#include "utilbox/internal.h"
#include "utilbox/parse.h"

// Splits parse file text into tokens one call at a time: a call moves the caller's cursor past
// what it read, and the next call goes on from there. ParseGetVariable reads a name and its "="
// this way and leaves the cursor where ParseGetCompleteValue, which does not move it, can take the
// rest of the line as the value. The other functions test or change a caller's text in place, or
// set environment variables. Nothing is remembered between calls except through the cursor.
static bool S_IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

static bool S_IsWordChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (isalnum(u) || ispunct(u)) && c != '=';
}

// Copies [from, to) into the token buffer, at most size - 1 bytes ending on a whole character.
static void S_CopyToken(char* token, size_t size, const char* from, const char* to) {
    os::Utf8CopyTo(token, size, std::string_view(from, static_cast<size_t>(to - from)));
}

// Scans up to the closing character or a line end; the stopping character is consumed unless it
// is the end of the text.
static const char* S_ScanEnclosed(const char* p, char closing, bool ampersandEnds, const char** textEnd) {
    while (*p && *p != closing && !S_IsLineEnd(*p) && !(ampersandEnds && *p == '&')) ++p;
    *textEnd = p;
    return *p ? p + 1 : p;
}

// Meant for one line at a time: leading line ends are skipped like blanks, and a ";" before a
// token drops all the text that is left.
int ParseGetToken(const char** cursor, char* token, size_t tokenSize) {
    if (token && tokenSize) token[0] = '\0';
    if (!cursor || !*cursor) return PARSE_TOKEN_END;
    const char* p = *cursor;
    while (*p && isspace(static_cast<unsigned char>(*p))) ++p;
    const char* start = p;
    const char* textEnd = p;
    int kind;
    char c = *p;
    if (c == '\0' || c == ';') {
        p += strlen(p);  // a comment runs to the end of the text; the cursor stays on the terminator
        *cursor = p;
        return PARSE_TOKEN_END;
    }
    // Only the first character must be a letter or "&"; digits and punctuation such as ";" may
    // follow, so "A1;x=2" gives the word "A1;x" and then the equals sign.
    if (isalpha(static_cast<unsigned char>(c)) || c == '&') {
        ++p;
        while (*p && S_IsWordChar(*p)) ++p;
        textEnd = p;
        kind = PARSE_TOKEN_WORD;
    } else if (c == '"') {
        start = p + 1;
        // An "&" ends quoted text too and is consumed, so "ab&cd" in quotes gives "ab" and leaves
        // the cursor on "cd".
        p = S_ScanEnclosed(start, '"', true, &textEnd);
        kind = PARSE_TOKEN_WORD;
    } else if (isdigit(static_cast<unsigned char>(c))) {
        while (isdigit(static_cast<unsigned char>(*p))) ++p;
        textEnd = p;
        kind = PARSE_TOKEN_NUMBER;
    } else if (c == '(' || c == '[') {
        start = p + 1;
        p = S_ScanEnclosed(start, c == '(' ? ')' : ']', false, &textEnd);
        kind = c == '(' ? PARSE_TOKEN_PAREN : PARSE_TOKEN_SECTION;
    } else {
        // textEnd still equals start here, so the token text is empty and only the kind tells what
        // was read.
        ++p;
        kind = c == '{' ? PARSE_TOKEN_OPEN_BRACE
             : c == '}' ? PARSE_TOKEN_CLOSE_BRACE
             : c == '=' ? PARSE_TOKEN_EQUALS
                        : PARSE_TOKEN_OTHER;
    }
    S_CopyToken(token, tokenSize, start, textEnd);
    *cursor = p;
    return kind;
}

int ParseGetToken(char** cursor, char* token, size_t tokenSize) {
    if (!cursor) return ParseGetToken(static_cast<const char**>(nullptr), token, tokenSize);
    const char* p = *cursor;
    int kind = ParseGetToken(&p, token, tokenSize);
    *cursor = const_cast<char*>(p);
    return kind;
}

// On success name is filled and the cursor stands just after "=". A section header is no error:
// its kind is returned with the section's name in name.
int ParseGetVariable(char** cursor, char* name, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "parse", "ParseGetVariable", "UTILBOX", "getting variable assignment");
    int offending = PARSE_TOKEN_END;
    auto body = [&]() -> int {
        int kind = ParseGetToken(cursor, name);
        if (kind == PARSE_TOKEN_END || kind == PARSE_TOKEN_SECTION) return kind;
        offending = kind;
        if (kind != PARSE_TOKEN_WORD) {
            ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_NAME_EXPECTED, {"variable assignment"});
            return kind;
        }
        char equals[8];
        offending = ParseGetToken(cursor, equals, sizeof equals);
        if (offending != PARSE_TOKEN_EQUALS) {
            ElogRaiseMsg(&rec, ELOG_FAILURE, PARSE_GENERAL_FAILURE, {"variable assignment expected"});
            return offending;
        }
        return PARSE_TOKEN_EQUALS;
    };
    if (caller) return body();
    // Without a chain the function is its own catch point and answers with the offending token.
    int result = ElogCatch(&rec, body);
    // Turns the two raised codes back into the kind that stood in the way: "12 = x" answers
    // PARSE_TOKEN_NUMBER, and a name alone on its line answers PARSE_TOKEN_END.
    return (result == PARSE_NAME_EXPECTED || result == PARSE_GENERAL_FAILURE) ? offending : result;
}

int ParseGetCompleteValue(const char* cursor, char* value, size_t valueSize) {
    if (!value || valueSize == 0) return 0;
    value[0] = '\0';
    if (!cursor) return 0;
    const char* p = cursor;
    while (*p && isspace(static_cast<unsigned char>(*p)) && !S_IsLineEnd(*p)) ++p;
    if (*p == '"') ++p;
    const char* end = p;
    while (*end && !S_IsLineEnd(*end)) ++end;
    while (end > p && isspace(static_cast<unsigned char>(end[-1]))) --end;
    // Trailing blanks are already gone, so this quote closes the value and blanks inside the
    // quotes stay. The end > p test keeps a lone opening quote from being counted twice.
    if (end > p && end[-1] == '"') --end;
    S_CopyToken(value, valueSize, p, end);
    return 0;
}

int ParseGetCompleteValue(char* cursor, char* value, size_t valueSize) {
    return ParseGetCompleteValue(static_cast<const char*>(cursor), value, valueSize);
}

// Only the space character counts, so a tab or line end answers 0; null and empty text answer 1.
int ParseIsStrSpaces(const char* text) {
    if (!text) return 1;
    for (; *text; ++text)
        if (*text != ' ') return 0;
    return 1;
}

// n is the index of the last byte to look at, not a count, so buffer[n] must exist. With "ab  "
// and n = 4, bytes 4, 3 and 2 become terminators and "b" stops the loop.
int ParseStripTrailingSpaces(char* buffer, int n) {
    if (!buffer) return 0;
    for (int i = n; i >= 0; --i) {
        if (buffer[i] != ' ' && buffer[i] != '\0') break;
        buffer[i] = '\0';
    }
    return 0;
}

// Covers exactly length bytes without stopping at a terminator; CR LF becomes two blanks, so the
// text keeps its length.
int ParseStripNewLines(char* buffer, int length) {
    if (!buffer) return 0;
    for (int i = 0; i < length; ++i)
        if (S_IsLineEnd(buffer[i])) buffer[i] = ' ';
    return 0;
}

// The array must have six slots; null or "NULL" marks an unused one. The first bad entry answers
// 0, and variables set before it stay set.
int ParseSetEnvVars(const char* const* envArray) {
    if (!envArray) return 0;
    for (int i = 0; i < 6; ++i) {
        const char* entry = envArray[i];
        if (!entry || strcasecmp(entry, "NULL") == 0) continue;
        // The first "=" divides the entry, so "A=b=c" sets A to "b=c".
        const char* equals = strchr(entry, '=');
        if (!equals || equals == entry) return 0;
        std::string name(entry, equals);
        if (setenv(name.c_str(), equals + 1, 1) != 0) return 0;
    }
    return 1;
}
