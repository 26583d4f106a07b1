// Error records: the "ERROR.LOG" layout, the filter, the catch chain and the catalogues.
#include <cstdlib>
#include <gmock/gmock.h>

#include "utilbox/tests/workspace.h"

namespace {

using ElogTest = Workspace;

// Time stamp line such as "Mon Jan 05 10:20:30 2024" with its line feed. The day must have two
// digits, so a day padded with a space would not match.
const char* kDate = "[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n";

TEST_F(ElogTest, ReportWritesTheBlockWithOneWhileLinePerOuterRecord) {
    ElogRecord outer, middle, inner;
    // The second argument links a record to its caller's, and null ends the chain. The report
    // follows these links outwards from the record it is given.
    ElogEnter(&outer, nullptr, "app", "AppMain", "APP", "starting the application");
    ElogEnter(&middle, &outer, "dlg", "DlgOpen", "wkres", "opening the dialog");
    ElogEnter(&inner, &middle, "parse", "ParseGetVarValue", "UTILBOX", "getting value for a variable");
    inner.line = 212;
    inner.severity = ELOG_WARNING;
    inner.code = 204;
    strcpy(inner.text, "Variable x not found in [A]");
    ASSERT_EQ(ElogReport(&inner), 0);
    // MatchesRegex must match the whole log, so this also shows that nothing else was written. The
    // brackets of the message are escaped to stand for themselves.
    std::string block(std::string("\n") + kDate +
                     " in parse, line 212\n"
                     "   WARNING: ParseGetVarValue in UTILBOX returned 204,\n"
                     "            Variable x not found in \\[A\\]\n"
                     "      while DlgOpen in wkres opening the dialog\n"
                     "      while AppMain in APP starting the application\n");
    EXPECT_THAT(ErrorLogText(), testing::MatchesRegex(block));
}

TEST_F(ElogTest, FilterAndErrorLogEntry) {
    // The braces zero the fields not set below, so the filter's code is 0 when ErrorLog is tried
    // further down.
    ElogRecord filter {};
    filter.severity = ELOG_FAILURE;
    ElogSetGlobalFilterLevel(&filter);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "src", "Fn", "MOD", "working");
    rec.severity = ELOG_WARNING;
    ElogReport(&rec);
    EXPECT_EQ(ErrorLogText(), "") << "a WARNING is below the threshold";
    // The same record now stands exactly at the threshold and is written, so the limit is
    // inclusive. No code was set on it, hence "returned 0".
    rec.severity = ELOG_FAILURE;
    ElogReport(&rec);
    EXPECT_NE(ErrorLogText().find("   FAILURE: Fn in MOD returned 0,\n"), std::string::npos);

    // The FAILURE block would otherwise still be in the log and spoil the comparison with empty
    // text.
    ElogPurgeErrorLog();
    EXPECT_EQ(ErrorLog(-1, "TLIST", "nothing"), 0);
    EXPECT_EQ(ErrorLogText(), "") << "a negative level is below the code threshold 0";
    // ErrorLog adds the closing full stop itself, and its entry has no blank line in front, unlike
    // a block from ElogReport.
    EXPECT_EQ(ErrorLog(1, "BHIR", "%d%% of %s", 50, "rows"), 0);
    EXPECT_THAT(ErrorLogText(), testing::MatchesRegex(std::string(kDate) + " BHIR\\(1\\):50% of rows\\.\n"));
}

// Three guarded levels; only the outermost holds a catch point.
int Innermost(ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "c", "Innermost", "UTILBOX", "reading");
    return ElogRaiseMsg(&rec, ELOG_FAILURE, 176, {"DEEP.INI"});
}
int Middle(ElogRecord* caller, bool* carriedOn) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "b", "Middle", "UTILBOX", "in the middle");
    // The result is dropped on purpose: the flag below is set only if control comes back here,
    // which tells a jump from an ordinary return.
    Innermost(&rec);
    *carriedOn = true;
    return 0;
}
// The record belongs to the test, which can therefore still read its text and catch point after
// this function has returned.
int Outermost(ElogRecord* rec, bool* carriedOn) {
    ElogEnter(rec, nullptr, "a", "Outermost", "APP", "at the top");
    return ElogCatch(rec, [&] { return Middle(rec, carriedOn); });
}

TEST_F(ElogTest, FailureReachesTheOutermostCatchPointWithTheInnermostMessage) {
    ElogRecord top;
    bool carriedOn = false;
    // Middle can only return 0, so 176 must be the raised code handed over by ElogCatch.
    EXPECT_EQ(Outermost(&top, &carriedOn), 176);
    EXPECT_FALSE(carriedOn) << "control went straight to the catch point";
    EXPECT_STREQ(top.text, "Cannot open file DEEP.INI");
    // The catch point is cleared once the failure has been caught, so the record no longer counts
    // as one.
    EXPECT_EQ(top.catchPoint, 0);
    std::string log = ErrorLogText();
    EXPECT_NE(log.find("   FAILURE: Innermost in UTILBOX returned 176,\n            Cannot open file DEEP.INI\n"
                       "      while Middle in UTILBOX in the middle\n      while Outermost in APP at the top\n"),
              std::string::npos)
        << log;

    // Without any catch point in the chain the failing function carries on with the code.
    ElogRecord head;
    // This record is entered but never given to ElogCatch, so the raise finds no target and
    // returns through Innermost to Middle.
    ElogEnter(&head, nullptr, "a", "NoCatch", "APP", "at the top");
    carriedOn = false;
    EXPECT_EQ(Middle(&head, &carriedOn), 0);
    EXPECT_TRUE(carriedOn);
}

TEST_F(ElogTest, JumpsAimedElsewherePassThroughACatchPoint) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "a", "Fn", "APP", "working");
    int kitFrame = 0;
    try {
        // The jump's target is null and not this record's catch point, so ElogCatch must let it
        // through. The return type is spelled out because the lambda only throws.
        ElogCatch(&rec, []() -> int { throw os::NonLocalJump(nullptr, 5); });
        FAIL() << "the jump should have passed";
    } catch (const os::NonLocalJump& jump) {
        kitFrame = jump.Code();
    }
    EXPECT_EQ(kitFrame, 5);
    // The catch point must also be cleared when a foreign jump leaves ElogCatch.
    EXPECT_EQ(rec.catchPoint, 0);
}

// A number missing from a catalogue still gives 0 with a substitute text, while a catalogue that
// cannot be found or opened gives 2. Texts that are found keep their line feed.
TEST_F(ElogTest, CatalogueLookup) {
    struct Case {
        long offset;
        const char* module;
        int result;
        const char* text;
    } cases[] = {
        {176, "UTILBOX", 0, "Cannot open file %s\n"},
        {204, "utilbox", 0, "Variable %s not found in [%s]\n"},   // the name matches without letter case
        {99999, "UTILBOX", 0, "UTILBOX message #99999 not found"},
        {32, "NOSUCH", 2, "NOSUCH message #32 not found"},
    };
    for (const Case& c : cases) {
        char buffer[80];
        EXPECT_EQ(ElogRetrieveMsg(c.offset, buffer, c.module), c.result) << c.offset;
        EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_NE(ErrorLogText().find("\nERROR : File NOSUCHmsg.txt could not be located in the Env Var HL_PATH\n"),
              std::string::npos);
    // A catalogue line longer than the buffer is cut to 79 characters; an unopenable one is logged.
    Write("LONGmsg.txt", std::string(200, 'x') + "\n");
    char buffer[80];
    EXPECT_EQ(ElogRetrieveMsg(0, buffer, "LONG"), 0);
    EXPECT_EQ(std::string(buffer), std::string(79, 'x'));
    Write("WIDEmsg.txt", std::string(78, 'x') + "\xC3\x9C tail\n");  // Ü across the 79th byte
    // Only 79 bytes fit before the terminator. After 78 x's, one byte is left for a two-byte
    // character, so it is dropped whole.
    EXPECT_EQ(ElogRetrieveMsg(0, buffer, "WIDE"), 0);
    EXPECT_EQ(std::string(buffer), std::string(78, 'x'));
    // A directory under the catalogue's name is found in the search but cannot be opened as a
    // file, which gives a different log line from a missing catalogue.
    ASSERT_TRUE(os::MakeDirectories(searchDir + "/DIRmsg.txt"));
    EXPECT_EQ(ElogRetrieveMsg(0, buffer, "DIR"), 2);
    EXPECT_NE(ErrorLogText().find("\nERROR : Could not open File - " + searchDir + "/DIRmsg.txt\n"), std::string::npos);

    char* text = ElogCreateMsg(204, "UTILBOX", "x", "A");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Variable x not found in [A]\n");
    // The caller owns the text from ElogCreateMsg and releases it with free.
    free(text);
}

TEST(ElogFormat, OnlyHonoursTextAndNumberConversions) {
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%s and %s", "one and 2"},
        {"[%5s|%-4d]", "[  one|2   ]"},
        {"%n%p%f", "%n%p%f"},              // anything else is copied as it stands
        {"%s %s %s", "one 2 "},            // a missing argument reads as empty text
        {"100%% %ld", "100% one"},
    };
    for (const Case& c : cases) {
        char out[64];
        // The argument's own type decides how it is shown: "%s" prints the number 2, and "%ld"
        // prints the text "one".
        ElogFormat(out, sizeof out, c.format, {"one", 2});
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    char small[8];
    ElogFormat(small, sizeof small, "%s", {"a much longer text"});
    // Eight bytes hold seven characters and the terminator.
    EXPECT_STREQ(small, "a much ");
}

// Widths and precisions count characters, and a message cut to its buffer ends on a whole one.
TEST(ElogFormat, MultibyteTextIsCountedAndCutInCharacters) {
    struct Case {
        const char* format;
        size_t size;
        const char* expected;
    } cases[] = {
        {"[%-6s]", 64, "[\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F  ]"},  // äöüß padded to 6
        {"[%.3s]", 64, "[\xC3\xA4\xC3\xB6\xC3\xBC]"},              // äöü, not ä and a broken byte
        {"[%5.2s]", 64, "[   \xC3\xA4\xC3\xB6]"},
        {"a%s", 5, "a\xC3\xA4"},                                   // ö would need bytes 4 and 5
    };
    for (const Case& c : cases) {
        char out[64];
        // The argument has 4 characters in 8 bytes. Counted in bytes, "%-6s" would add no padding;
        // counted in characters, it adds two spaces. For "%5.2s" the text is first cut to 2
        // characters, then padded with 3 spaces. The size passed is the case's, not that of the
        // array.
        ElogFormat(out, c.size, c.format, {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"});
        EXPECT_STREQ(out, c.expected) << c.format;
    }
}

}  // namespace
