// Parse files: the token scanner, value texts, file lookup and the readers.
#include <cstdlib>
#include <map>
#include <vector>

#include "utilbox/parse.h"
#include "utilbox/tests/workspace.h"

namespace {

// The kinds are 0 for a name or quoted text, 1 for digits, 2 for text in parentheses, 3 for a
// section header, 4 and 5 for braces, 6 for "=", 7 for a comment or nothing left, and 8 for
// another character. A name stops before "=", which stays for the next call. An unclosed quote or
// bracket ends at the line end, which is consumed.
TEST(ParseGetToken, KindsTextsAndCursor) {
    struct Case {
        const char* text;
        int kind;
        const char* token;
        const char* rest;
    } cases[] = {
        {"  name=value", 0, "name", "=value"},
        {"&Menu.Item rest", 0, "&Menu.Item", " rest"},
        {"\"quoted text\" x", 0, "quoted text", " x"},
        {"\"a&b\"", 0, "a", "b\""},                  // "&" ends a quoted text and is consumed
        {"\"open to the end", 0, "open to the end", ""},
        {"\"line\nnext", 0, "line", "next"},
        {"123abc", 1, "123", "abc"},
        {"(inner) x", 2, "inner", " x"},
        {"[Section] ; c", 3, "Section", " ; c"},
        {"[No close\nx", 3, "No close", "x"},
        {"[open to the end", 3, "open to the end", ""},
        {"{", 4, "", ""},
        {"}", 5, "", ""},
        {" = 5", 6, "", " 5"},
        {"; comment = x", 7, "", ""},
        {"\n\t  ", 7, "", ""},
        {"*x", 8, "", "x"},
    };
    for (const Case& c : cases) {
        char token[256];
        // The call advances this copy, so c.text still names the case in the failure messages.
        const char* cursor = c.text;
        EXPECT_EQ(ParseGetToken(&cursor, token), c.kind) << c.text;
        EXPECT_STREQ(token, c.token) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
}

TEST(ParseGetToken, TokenLongerThanTheBufferIsCutAndSkipped) {
    std::string text(600, 'a');
    text += " next";
    char token[16];
    char* cursor = text.data();
    // Of the 600 letters, 15 and the closing null fill the buffer; the other 585 are skipped, so
    // that the next call starts at " next" and not in the middle of a word.
    EXPECT_EQ(ParseGetToken(&cursor, token, sizeof token), 0);
    EXPECT_EQ(std::string(token), std::string(15, 'a'));
    EXPECT_STREQ(cursor, " next");
}

TEST(ParseGetCompleteValue, StripsBlanksAndOneQuotePair) {
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"value", "value"},
        {"  \"quoted value\"  \n", "quoted value"},
        {" \"no closing quote", "no closing quote"},
        {"a b  \r\n", "a b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char value[256];
        // Only the ends are trimmed: "a b" keeps its inner blank. An empty text is a valid value
        // and also answers 0.
        EXPECT_EQ(ParseGetCompleteValue(c.text, value), 0);
        EXPECT_STREQ(value, c.value) << c.text;
    }
}

using ParseGetVariableTest = Workspace;  // malformed lines are reported to the error log

TEST_F(ParseGetVariableTest, LineKinds) {
    struct Case {
        const char* line;
        int result;
        const char* name;
    } cases[] = {
        {"name=value", 6, "name"},
        {"[Section]", 3, "Section"},
        {"; comment", 7, ""},
        {"   ", 7, ""},
        {"9lives = x", 1, "9lives"},      // not a name: the offending token's kind
        {"name value", 0, "name"},          // no "=": the offending token's kind
    };
    for (const Case& c : cases) {
        char name[256];
        // The cast only satisfies the parameter type. The lines are string literals, so the call
        // may move the cursor but must not write through it.
        char* cursor = const_cast<char*>(c.line);
        // The results reuse the token kinds: 6 means that "=" was found after a name, 3 a header
        // and 7 a line without content. The name buffer also receives a section's name or the
        // offending token.
        EXPECT_EQ(ParseGetVariable(&cursor, name, nullptr), c.result) << c.line;
    }
}

TEST(ParseHelpers, BlanksLineEndsAndEnvironment) {
    EXPECT_EQ(ParseIsStrSpaces(nullptr), 1);
    EXPECT_EQ(ParseIsStrSpaces(""), 1);
    EXPECT_EQ(ParseIsStrSpaces("   "), 1);
    // Only the space character counts as blank here; a tab makes the answer 0.
    EXPECT_EQ(ParseIsStrSpaces(" \t "), 0);
    char text[] = "abc   \0zz";
    ParseStripTrailingSpaces(text, 6);
    EXPECT_STREQ(text, "abc");
    char lines[] = "a\nb\r\nc";
    // The length limits the work to the first four characters, "a\nb\r", whose line ends become
    // blanks; the "\n" at index 4 lies outside and stays.
    ParseStripNewLines(lines, 4);
    EXPECT_STREQ(lines, "a b \nc");

    const char* env[] = {"HL_UB_A=1", "null", "NULL", "HL_UB_B=two=2", "Null", "nULL"};
    // An entry reading "null" in any mix of cases is passed over and does not end the array, so
    // HL_UB_B is still set after two of them.
    EXPECT_EQ(ParseSetEnvVars(env), 1);
    EXPECT_STREQ(getenv("HL_UB_A"), "1");
    // The entry is split at its first "=", so the value keeps the second one.
    EXPECT_STREQ(getenv("HL_UB_B"), "two=2");
    const char* bad[] = {"HL_UB_C=3", "no equals sign", "HL_UB_D=4", "NULL", "NULL", "NULL"};
    // 0 reports the refused entry, but nothing is undone: HL_UB_C, set before it, stays.
    EXPECT_EQ(ParseSetEnvVars(bad), 0);
    EXPECT_STREQ(getenv("HL_UB_C"), "3");
    EXPECT_EQ(getenv("HL_UB_D"), nullptr) << "the rest is skipped after a refused entry";
    EXPECT_EQ(ParseSetEnvVars(nullptr), 0);
}

using ParseFiles = Workspace;

// BrowseSeesEveryLine counts these seven lines, so a line added here changes its expected number.
const char* kSample =
    "; site settings\n"
    "[A]\n"
    "x=1\n"
    "  name = \"quoted value\"  \n"
    "\n"
    "[B]\n"
    "y = 2\n";

TEST_F(ParseFiles, GetVarValueFindsFilesAsNamedOrAlongThePath) {
    Write("SITE.INI", kSample);
    // The file exists only in searchDir, so finding it proves the search along the path; its name
    // has a "." and gets no ".INI".
    Write(searchDir + "/other.cfg", "[S]\nv = found along the path\n");
    char value[256];
    EXPECT_EQ(ParseGetVarValue("SITE", "A", "x", value, nullptr), 0) << "\".INI\" is added to a name without \".\"";
    EXPECT_STREQ(value, "1");
    EXPECT_EQ(ParseGetVarValue("SITE.INI", "A", "name", value, nullptr), 0);
    EXPECT_STREQ(value, "quoted value");
    EXPECT_EQ(ParseGetVarValue("other.cfg", "S", "v", value, nullptr), 0);
    EXPECT_STREQ(value, "found along the path");
    // x exists in [A] but not in [B], so the search must stop at the section's bounds. The value
    // is emptied on failure, and the text of the previous read does not linger.
    EXPECT_EQ(ParseGetVarValue("SITE", "B", "x", value, nullptr), 204);
    EXPECT_STREQ(value, "");
}

TEST_F(ParseFiles, MissingSectionWritesTwoWarnings) {
    Write("SITE.INI", kSample);
    char value[256] = "stale";
    // A missing section gives the same 204 as a missing variable; the inner code 32 shows only in
    // the log.
    EXPECT_EQ(ParseGetVarValue("SITE", "Nope", "x", value, nullptr), 204);
    EXPECT_STREQ(value, "");
    std::string log = ErrorLogText();
    EXPECT_NE(log.find("   WARNING: ParseFindSection in UTILBOX returned 32,\n            Section [Nope] not found\n"
                       "      while ParseGetVarValue in UTILBOX getting value for a variable\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("   WARNING: ParseGetVarValue in UTILBOX returned 204,\n"
                       "            Variable x not found in [Nope]\n"),
              std::string::npos)
        << log;
}

TEST_F(ParseFiles, MissingAndUnreadableFilesGiveTheirCodes) {
    char value[256];
    EXPECT_EQ(ParseGetVarValue("NOWHERE", "A", "x", value, nullptr), 143);
    EXPECT_NE(ErrorLogText().find("FAILURE: ParseGetVarValue in UTILBOX returned 143,\n"
                                  "            File NOWHERE.INI not found in HL_PATH\n"),
              std::string::npos);
    // Found along the path but not a file that can be opened.
    ASSERT_TRUE(os::MakeDirectories(searchDir + "/LOCKED.INI"));
    // 176 sets a file that was found but cannot be opened apart from 143, one that was not found;
    // setting and creating answer the same.
    EXPECT_EQ(ParseGetVarValue("LOCKED", "A", "x", value, nullptr), 176);
    EXPECT_EQ(ParseSetVarValue("LOCKED", "A", "x", "1", nullptr), 176);
    EXPECT_EQ(ParseCreateSection("LOCKED", "A", nullptr), 176);
    EXPECT_NE(ErrorLogText().find("            Cannot open file LOCKED.INI\n"), std::string::npos);
    // The null callback does no harm because the missing file is answered before a line is read.
    EXPECT_EQ(ParseAssignVariables("NOWHERE", "A", nullptr, nullptr, nullptr), 143);
    EXPECT_EQ(ParseBrowseINI("NOWHERE", nullptr, nullptr, nullptr), 143);
}

// Callback for ParseAssignVariables: the cursor stands at the value's text, and user is the vector
// that receives "name=value". Returning PARSE_STOP_WALK at exactly three entries ends the walk; 0
// lets it go on.
int Collect(char* cursor, char* name, void* user) {
    char value[256];
    ParseGetCompleteValue(cursor, value);
    auto* seen = static_cast<std::vector<std::string>*>(user);
    seen->push_back(std::string(name) + "=" + value);
    return seen->size() == 3 ? PARSE_STOP_WALK : 0;
}

TEST_F(ParseFiles, AssignVariablesWalksOneSectionAndStopsOn272) {
    Write("SITE.INI", "[A]\na=1\n; c\n\nb = 2\n[B]\nc=3\n[C]\nd=1\ne=2\nf=3\ng=4\n");
    std::vector<std::string> seen;
    // The comment and the blank line are not passed to the callback, and the walk ends at [B], so
    // c is not seen.
    EXPECT_EQ(ParseAssignVariables("SITE", "A", &seen, Collect, nullptr), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=2"}));
    // Without this the two entries of [A] would count as well, and the next walk would stop after
    // d.
    seen.clear();
    // Stopping by the callback is no failure: the result is 0, and g is left unvisited.
    EXPECT_EQ(ParseAssignVariables("SITE", "C", &seen, Collect, nullptr), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"d=1", "e=2", "f=3"}));
    // Here a missing section answers 32, not the 204 of ParseGetVarValue.
    EXPECT_EQ(ParseAssignVariables("SITE", "Z", &seen, Collect, nullptr), 32);
}

TEST_F(ParseFiles, ALineThatIsNoVariableFailsTheReaders) {
    Write("SITE.INI", "[A]\n9 = x\nname = y\n");
    char value[256];
    std::vector<std::string> seen;
    // The bad line comes before name, so the read fails although the wanted variable is in the
    // section.
    EXPECT_EQ(ParseGetVarValue("SITE", "A", "name", value, nullptr), 66);
    EXPECT_EQ(ParseAssignVariables("SITE", "A", &seen, Collect, nullptr), 66);
    // The bad first line ends the walk before the callback is called even once.
    EXPECT_TRUE(seen.empty());
    EXPECT_NE(ErrorLogText().find("variable assignment: a variable name was expected"), std::string::npos);
}

TEST_F(ParseFiles, LongLinesAreReadInPiecesWithoutOverflow) {
    std::string longValue(600, 'v');
    Write("SITE.INI", "[A]\nlong = " + longValue + "\nshort = s\n");
    char value[256];
    EXPECT_EQ(ParseGetVarValue("SITE", "A", "long", value, nullptr), 0);
    // The prefix "long = " takes 7 of the 254 characters, which leaves 247 for the value.
    EXPECT_EQ(strlen(value), 254u - 7u) << "the first piece of 254 characters holds the value's start";
    // The rest of the long line reads as a line of its own, which is no variable line.
    EXPECT_EQ(ParseGetVarValue("SITE", "A", "short", value, nullptr), 118);
    EXPECT_NE(ErrorLogText().find("Failure: variable assignment expected"), std::string::npos);
}

// The browse callback gets the caller's list as its context; the list's first item points to the
// counter.
int CountLines(char*, HlLst* list) {
    ++*static_cast<int*>(HlLstGetElementData(HlLstGetFirstElt(list)));
    return 0;
}

TEST_F(ParseFiles, BrowseSeesEveryLine) {
    Write("SITE.INI", kSample);
    int lines = 0;
    HlLst* list = HlLstCreate();
    // The list stores only the address, so the counter has to outlive the browse.
    HlLstAdd(list, &lines);
    EXPECT_EQ(ParseBrowseINI("SITE", list, CountLines, nullptr), 0);
    // One comment, two headers, three variables and one blank line make 7.
    EXPECT_EQ(lines, 7);
    HlLstDestroy(list);
}

}  // namespace

namespace {

// With a caller's record a failure does not return to the calling line: control leaves the lambda,
// and ElogCatch answers the code, 143. With nullptr in place of the record, the same failure is an
// ordinary return value, as the other tests use it.
TEST_F(ParseFiles, FailureJumpsToTheCallersCatchPoint) {
    ElogRecord rec;
    // This has to come before ElogCatch, since the names given here make up the "while Caller in
    // APP reading settings" line of the log.
    ElogEnter(&rec, nullptr, "app", "Caller", "APP", "reading settings");
    bool carriedOn = false;
    int result = ElogCatch(&rec, [&] {
        char value[256];
        ParseGetVarValue("NOWHERE", "A", "x", value, &rec);
        // Reached only if the failure returned normally, which the check after the catch rules
        // out.
        carriedOn = true;
        return 0;
    });
    EXPECT_EQ(result, 143);
    EXPECT_FALSE(carriedOn);
    // The record keeps the failure's text, so the caller can show it without reading the log.
    EXPECT_STREQ(rec.text, "File NOWHERE.INI not found in HL_PATH");
    EXPECT_NE(ErrorLogText().find("            File NOWHERE.INI not found in HL_PATH\n"
                                  "      while Caller in APP reading settings\n"),
              std::string::npos);
}

}  // namespace
