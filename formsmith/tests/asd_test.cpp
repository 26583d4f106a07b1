// The ASD vocabulary and parser: the keyword table's shape, value kinds and option words, keyword
// resolution by group, and every error and warning with its line.
#include <algorithm>
#include <cstring>

#include "formsmith/asd.h"
#include "formsmith/tests/fixture.h"

namespace {

using fsmtest::LogEntries;

// Writes small ASD texts to a scratch file, parses them, and compares the entries, the error and
// warning counts and the logged lines with what each text should give. The parse tree and the
// counts belong to the process, not to a test, so the fixture resets them and frees the parsed
// values at the end. A test that parses twice must call ASD_FreeValues in between, because the
// tree is zeroed before a parse without being freed.
class Asd : public fsmtest::WorkDir {
protected:
    // Parses the first block of text; returns its entry count.
    int Parse(const std::string& text) {
        fsmtest::Write("in.asd", text);
        FILE* f = os::OpenFile("in.asd", "r");
        EXPECT_NE(f, nullptr);
        ASD_LinkKeywordTable();
        // Starts the counts afresh, so the totals a test compares come from this parse alone, even
        // when it is the second one in the test.
        ASD_Counts() = AsdCounts{};
        // Wipes the value pointers along with everything else: text still held from an earlier
        // parse would be lost here.
        std::memset(static_cast<void*>(ASD_ParseTree()), 0, sizeof(SyntaxNode) * kParseTreeSize);
        int count = ASD_ParseBlock(f);
        std::fclose(f);
        return count;
    }
    void SetUp() override {
        fsmtest::WorkDir::SetUp();
        ASD_Counts() = AsdCounts{};   // the counts are the process's: nothing carries over between tests
    }
    // Covers the whole tree rather than the last count, so values are released even when a failed
    // ASSERT ends a test early. Entries a test has already freed are passed again, so a second
    // release must do no harm.
    void TearDown() override {
        ASD_FreeValues(ASD_ParseTree(), kParseTreeSize);
        fsmtest::WorkDir::TearDown();
    }
    // Refers into the shared tree: the entry is overwritten by the next parse. Index 0 is the
    // first keyword line of the block, usually @TABLE.
    const SyntaxNode& Entry(int i) { return ASD_ParseTree()[i]; }
};

TEST(AsdKeywordTable, LevelsParentsAndSiblingLinks) {
    ASD_LinkKeywordTable();
    const SyntaxNode* t = ASD_KeywordTable();
    // Parent, next and child are positions in the same table. A parent of -1 marks the top level,
    // and 0 as next or child means there is none. For example, HEADER at 7 leads to its sibling
    // LINE at 65 and to its first child at 8. One keyword may stand in several groups with
    // different rules: JUST is optional at 19 but required at 81.
    struct Case { int pos; const char* keyword; int level, action, kind, required, parent, next, child; } cases[] = {
        {0, "TABLE", 0, 1, kAsdLiteral, 1, -1, 100, 1},
        {1, "LABEL", 1, 22, kAsdLiteral, 1, 0, 2, 0},
        {7, "HEADER", 1, 6, kAsdNone, 0, 0, 65, 8},
        {12, "TEXTEDIT", 2, 25, kAsdNone, 0, 7, 26, 13},
        {15, "WIDTH", 3, 8, kAsdInteger, 1, 12, 16, 0},
        {19, "JUST", 3, 12, kAsdOption, 0, 12, 20, 0},
        {29, "VALUE", 3, 18, kAsdLiteral, 1, 26, 31, 30},
        {30, "LABEL", 4, 24, kAsdLiteral, 0, 29, 0, 0},
        {50, "FIELD", 3, 30, kAsdLiteral, 1, 48, 51, 0},
        {64, "YCOORD", 3, 35, kAsdInteger, 0, 57, 0, 0},
        {65, "LINE", 1, 19, kAsdNone, 0, 0, 0, 66},
        {68, "XCOORD", 2, 38, kAsdInteger, 0, 65, 69, 0},
        {81, "JUST", 3, 12, kAsdOption, 1, 73, 82, 0},
        {86, "COLX", 2, 32, kAsdInteger, 0, 65, 0, 87},
        {100, "END", 0, 20, kAsdNone, 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_STREQ(t[c.pos].keyword, c.keyword);
        EXPECT_EQ(t[c.pos].level, c.level);
        EXPECT_EQ(t[c.pos].action, c.action);
        EXPECT_EQ(t[c.pos].kind, c.kind);
        EXPECT_EQ(t[c.pos].required, c.required);
        EXPECT_EQ(t[c.pos].parent, c.parent);
        EXPECT_EQ(t[c.pos].next, c.next);
        EXPECT_EQ(t[c.pos].child, c.child);
    }
    // COLX at 86 lies under LINE at 65, whose first child is 66, so the search returns the start
    // of that sibling chain.
    EXPECT_EQ(ASD_FirstOfLevel(t, 86), 66);
}

TEST_F(Asd, ValueKindsAndOptionWords) {
    // A null text means the number is compared instead. Doubled quotes come back as a backslash
    // and a quote, a minus sign is dropped (-3 gives 3), and a number too large stops at
    // 2147483647. Trailing words cost a warning, but a trailing "*" comment does not.
    struct Case { const char* line; int kind; const char* text; int number; int warnings; } cases[] = {
        {"@LABEL=\"A \"\"B\"\"\"", kAsdLiteral, "A \\\"B\\\"", 0, 0},
        {"@LABEL=\"open to the end", kAsdLiteral, "open to the end", 0, 0},
        {"@WIDTH=12  * a comment", kAsdInteger, nullptr, 12, 0},
        {"@YCOORD=-3", kAsdInteger, nullptr, 3, 0},
        {"@WIDTH=99999999999", kAsdInteger, nullptr, 2147483647, 0},
        {"@WIDTH=5 wide", kAsdInteger, nullptr, 5, 1},
        {"@KEY=Y", kAsdOption, nullptr, 1, 0},
        {"@KEY=yes", kAsdOption, nullptr, 2, 0},
        {"@KEY=\"Y\"", kAsdOption, nullptr, 2, 1},
        {"@MASK=num", kAsdOption, nullptr, 4, 0},
        {"@JUST=X", kAsdOption, nullptr, 1, 0},
        {"@JUST=r", kAsdOption, nullptr, 3, 0},
        {"@EDIT=None", kAsdOption, nullptr, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Three opening lines put the tested line at entry 3, and @END makes five. Required
        // keywords are left out, such as @WIDTH in the @KEY cases, so only warnings are compared
        // below, not errors.
        int count = Parse(std::string("@TABLE=\"T\"\n@HEADER\n@TEXTEDIT\n") + c.line + "\n@END\n");
        ASSERT_EQ(count, 5);
        EXPECT_EQ(Entry(3).kind, c.kind);
        if (c.text) EXPECT_STREQ(Entry(3).value.text, c.text);
        else EXPECT_EQ(Entry(3).value.number, c.number);
        EXPECT_EQ(ASD_Counts().warnings, c.warnings);
        ASD_FreeValues(ASD_ParseTree(), count);
    }
}

TEST_F(Asd, SmallBlockCommentsAndFutureLinesLeaveNoEntries) {
    // Eight lines give three entries. An empty line is skipped without complaint, unlike a line of
    // blanks only, which is an error in the table of errors below.
    int count = Parse("* a comment\n@TABLE=\"ORDERS\"\n\n   @FUTURE0\n@FUTURE6=\"x\"\n@FUTURES\n@LABEL=\"Orders\"\n@END\n");
    ASSERT_EQ(count, 3);
    EXPECT_EQ(Entry(0).action, 1);
    EXPECT_EQ(Entry(1).action, 22);
    EXPECT_EQ(Entry(2).action, 20);
    EXPECT_EQ(ASD_Counts().errors, 0);
    // "HEADER" with or without "=" and with text after it is the same keyword.
    ASD_FreeValues(ASD_ParseTree(), count);
    count = Parse("@TABLE=\"T\"\n@LABEL=\"L\"\n@HEADER\n@HEADER=whatever\n@END");
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Entry(2).action, 6);
    EXPECT_EQ(Entry(3).action, 6);
    EXPECT_EQ(ASD_Counts().errors + ASD_Counts().warnings, 0);
}

TEST_F(Asd, KeywordsResolveByGroupAndLeavingAGroupChecksIt) {
    int count = Parse(
        "@TABLE=\"T\"\n@LABEL=\"L\"\n@LINE\n@XCOORD=1\n@ROWS=5\n"
        "@COLUMN=1\n@FIELD=\"F\"\n@XCOORD=2\n@END\n");
    ASSERT_EQ(count, 9);
    EXPECT_EQ(Entry(3).action, 38);
    EXPECT_EQ(Entry(7).action, 38);  // climbed out of the column group
    EXPECT_EQ(ASD_Counts().errors, 1);  // the column lacks its required JUST
    EXPECT_EQ(LogEntries().back(),
              " FORMBAKE(1):ERROR - Required key word @JUST= not found in @COLUMN= syntax. Line = 8.");
    ASD_FreeValues(ASD_ParseTree(), count);

    // Within @TEXTEDIT the same word @XCOORD resolves to action 34 instead of 38.
    count = Parse("@TABLE=\"T\"\n@LABEL=\"L\"\n@HEADER\n@TEXTEDIT\n@XCOORD=4\n@FIELD=\"F\"\n@LABEL=\"x\"\n@END\n");
    EXPECT_EQ(Entry(4).action, 34);
    EXPECT_EQ(LogEntries().back(),
              " FORMBAKE(1):ERROR - Required key word @WIDTH= not found in @TEXTEDIT= syntax. Line = 8.");
}

TEST_F(Asd, EveryErrorIsCountedAndLoggedWithItsLine) {
    // The log is compared whole and in order. Keywords are case-sensitive: "@label" is searched
    // for outward, which leaves the table's group and reports LABEL missing, then it fails with
    // two more errors, and @END reports LABEL again, four in all.
    struct Case { const char* text; int errors; int warnings; std::vector<std::string> log; } cases[] = {
        {"@TABLE=\"T\"\n@LABEL=\"L\"\n   \n@END\n", 1, 0,
         {" FORMBAKE(1):Internal ERROR - Unknown Parser State. Line = 3."}},
        // The failed search leaves the table's group, clearing its marks, so "END" finds LABEL missing.
        {"@TABLE=\"T\"\n@LABEL=\"L\"\n@BOGUS=\"x\"\n@END\n", 3, 0,
         {" FORMBAKE(1):ERROR - Unrecognized Token :BOGUS: Line = 3.",
          " FORMBAKE(1):ERROR - Unexpected character, Line = 3.",
          " FORMBAKE(1):ERROR - Required key word @LABEL= not found in @TABLE= syntax. Line = 4."}},
        {"@TABLE=\"T\"\n@LABEL=\"L\"\nLABEL\n@END\n", 2, 0,
         {" FORMBAKE(1):ERROR - Unexpected character, Line = 3.",
          " FORMBAKE(1):Internal ERROR - Unknown Parser State. Line = 3."}},
        {"@TABLE=T\n@LABEL=\"L\"\n@END\n", 1, 0, {" FORMBAKE(1):ERROR - Literal Expected :T: Line = 1."}},
        {"@TABLE=\"T\" extra\n@LABEL=\"L\"\n@END\n", 0, 1,
         {" FORMBAKE(1):WARNING - Extra after Result ignored :extra: Line = 1."}},
        {"@TABLE=\"T\"\n@TABLE=\"U\"\n@END\n", 3, 0,
         {" FORMBAKE(1):ERROR - Required key word @LABEL= not found in @TABLE= syntax. Line = 2.",
          " FORMBAKE(1):Missing required @END before @TABLE. Line = 2.",
          " FORMBAKE(1):ERROR - Required key word @LABEL= not found in @TABLE= syntax. Line = 3."}},
        {"@LABEL=\"L\"\n@END\n", 2, 0,
         {" FORMBAKE(1):ERROR - Unrecognized Token :LABEL: Line = 1.",
          " FORMBAKE(1):ERROR - Unexpected character, Line = 1."}},
        // A definition cut off before its @END (a copy cut short) is not built silently.
        {"@TABLE=\"TR\"\n@HEADER\n@TEXTEDIT\n@FIELD=\"F\"\n", 0, 1,
         {" FORMBAKE(1):WARNING - File ends before @END. Line = 4."}},
        {"@TABLE=\"T\"\n@label=\"L\"\n@END\n", 4, 0,
         {" FORMBAKE(1):ERROR - Required key word @LABEL= not found in @TABLE= syntax. Line = 2.",
          " FORMBAKE(1):ERROR - Unrecognized Token :label: Line = 2.",
          " FORMBAKE(1):ERROR - Unexpected character, Line = 2.",
          " FORMBAKE(1):ERROR - Required key word @LABEL= not found in @TABLE= syntax. Line = 3."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The log grows from parse to parse, so it is removed to leave only this case's lines.
        os::RemoveFile("ERROR.LOG");
        int count = Parse(c.text);
        EXPECT_EQ(ASD_Counts().errors, c.errors);
        EXPECT_EQ(ASD_Counts().warnings, c.warnings);
        EXPECT_EQ(LogEntries(), c.log);
        ASD_FreeValues(ASD_ParseTree(), count);
    }
}

TEST_F(Asd, OptionWithoutWordSetAndTheDiagnosticDump) {
    // The last argument is the line number that goes into the message; the failed lookup returns 0
    // and counts one error.
    EXPECT_EQ(ASD_OptionCode(3, "Y", 7), 0);
    EXPECT_EQ(ASD_Counts().errors, 1);
    EXPECT_EQ(LogEntries(), std::vector<std::string>{" FORMBAKE(1):ERROR - Unrecognized Option :Y: Line = 7."});
    int count = Parse("@TABLE=\"T\"\n@LABEL=\"L\"\n@LINE\n@ROWS=4\n@END\n");
    kit::ClearDiagnostics();
    EXPECT_EQ(ASD_DumpTree(count), 5);
    EXPECT_NE(kit::DiagnosticText().find("  0: ID = 1  Result = T.\n  1: ID = 22  Result = L.\n"), std::string::npos)
        << kit::DiagnosticText();
    EXPECT_NE(kit::DiagnosticText().find("  3: ID = 4  Result = 4.\n"), std::string::npos);
}

TEST_F(Asd, SecondBlockCountsLinesFromItsOwnStart) {
    fsmtest::Write("in.asd", "@TABLE=\"A\"\n@LABEL=\"L\"\n@END\n@TABLE=\"B\"\n@LABEL=\"L\"\n@WHAT\n@END\n");
    FILE* f = os::OpenFile("in.asd", "r");
    ASD_LinkKeywordTable();
    int first = ASD_ParseBlock(f);
    ASD_FreeValues(ASD_ParseTree(), first);
    std::memset(static_cast<void*>(ASD_ParseTree()), 0, sizeof(SyntaxNode) * kParseTreeSize);
    int second = ASD_ParseBlock(f);
    std::fclose(f);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);
    std::vector<std::string> log = LogEntries();
    EXPECT_NE(std::find(log.begin(), log.end(), " FORMBAKE(1):ERROR - Unrecognized Token :WHAT: Line = 3."), log.end());
}

TEST_F(Asd, BlockOfMoreThan2047EntriesIsTooLarge) {
    std::string text = "@TABLE=\"T\"\n@LABEL=\"L\"\n@LINE\n@ROWS=1\n";
    // Four opening lines and 2043 columns fill 2047 entries, so @END is the one too many.
    for (int i = 4; i < 2047; ++i) text += "@COLUMN=1\n";  // no column fields: errors, but counted
    text += "@END\n@TABLE=\"NEXT\"\n";
    int count = Parse(text);
    EXPECT_EQ(count, kParseTreeSize);
    EXPECT_EQ(LogEntries().back(), " FORMBAKE(1):ASD File is too large..");
}

TEST_F(Asd, LongLineIsReadAsTwoLinesAndLastLineNeedsNoTerminator) {
    std::string label(300, 'x');
    int count = Parse("@TABLE=\"T\"\n@LABEL=\"" + label + "\"\n@END");
    // The first 255 characters make one line; the rest starts with a letter.
    EXPECT_EQ(std::strlen(Entry(1).value.text), 255u - 8u);
    // The 53 characters left over and the closing quote form a line without "@", which gives two
    // errors, as the bare LABEL line does above.
    EXPECT_EQ(ASD_Counts().errors, 2);
    EXPECT_EQ(Entry(count - 1).action, 20);
}

}  // namespace
