// The workflow subject, the 12-hour clock and the function-name lookup shared by the mail libraries.
#include "pst/common/pstreport.h"
#include "pst/common/pstsubject.h"
#include "pst/common/psttext.h"
#include "pst/pst.h"

#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Checks the fixed-column workflow subject in both directions, building and parsing, together with
// the twelve-hour conversion, the byte-limited copy and the lookup of function names by line
// number. The two directions must agree on one layout: 8 columns of prefix, 2 of priority, 8 of
// worker, 30 of worker name, 11 of application, then up to 44 of user subject. The filler helper
// spells out padding by count, so a changed column width shows up as a mismatch in the expected
// string.
std::string Stars(size_t n) {
    return std::string(n, '*');
}

TEST(WorkflowSubject, IsBuiltInFixedColumns) {
    std::string sixty(60, 'x'), longName(31, 'n');
    struct Case { int priority; const char* worker; const char* workerName; const char* app; const char* subject; std::string expected; } cases[] = {
        {1, "AB", nullptr, "APP", "hello world",
         "HLMAIL:*01AB" + Stars(6) + Stars(30) + "APP" + Stars(8) + "hello*world"},
        {7, nullptr, nullptr, nullptr, "", "HLMAIL:*01" + Stars(49)},
        {0, "WORKER123", longName.c_str(), "APPLICATION1", "s", ""},
        {2, nullptr, "Jo Bloggs", nullptr, sixty.c_str(), "HLMAIL:*02" + Stars(8) + "Jo*Bloggs" + Stars(21) + Stars(11) + std::string(44, 'x')},
        {-3, nullptr, nullptr, nullptr, nullptr, "HLMAIL:*01" + Stars(49)},
    };
    // Inputs longer than their columns are cut: WORKER123 loses its ninth character, the 31 n's
    // lose one and APPLICATION1 loses its twelfth, so no filler is left. Priority 0 is kept as 00,
    // whereas 7 and -3 fall back to 01.
    cases[2].expected = "HLMAIL:*00WORKER12" + std::string(30, 'n') + "APPLICATION" + "s";
    for (const auto& c : cases) {
        std::string built = pst::BuildWorkflowSubject(c.priority, c.worker, c.workerName, c.app, c.subject);
        EXPECT_EQ(built, c.expected);
    }
    // The fixed part is 59 columns, so 11 characters of text give 70; below, 60 x's are cut to 44
    // and give 103.
    EXPECT_EQ(pst::BuildWorkflowSubject(1, "AB", nullptr, "APP", "hello world").size(), 70u);
    EXPECT_EQ(pst::BuildWorkflowSubject(1, nullptr, nullptr, nullptr, sixty.c_str()).size(), 103u);
}

TEST(WorkflowSubject, IsRecognisedByItsPrefixAlone) {
    EXPECT_TRUE(pst::IsWorkflowSubject("HLMAIL:*"));
    EXPECT_FALSE(pst::IsWorkflowSubject("HLMAIL:x and more"));
    EXPECT_FALSE(pst::IsWorkflowSubject("hlmail:*01"));
    EXPECT_FALSE(pst::IsWorkflowSubject(nullptr));
}

TEST(WorkflowSubject, IsSplitIntoItsFields) {
    std::string base = "HLMAIL:*01AB" + Stars(6) + "Jo*Bloggs" + Stars(21) + "APP" + Stars(8);  // 59 columns
    struct Case { std::string subject; int status; int priority; const char* userSubject; } cases[] = {
        {base + "hello*world", 0, 1, "hello world"},
        {base, 0, 1, "<No subject>"},
        {base.substr(0, 58), 8, 0, ""},
        {"HLMAIL:*07" + base.substr(10) + "x", 0, 1, "x"},      // 7 is no priority: the default
        {"HLMAIL:*ab" + base.substr(10) + "x", 0, 0, "x"},      // letters read as 0
        {"HLMAIL:*02" + base.substr(10) + "a*b" + std::string(50, 'z'), 0, 2, nullptr},
    };
    for (const auto& c : cases) {
        pst::WorkflowFields f;
        // A wrong status ends the test here, before any field is compared. 58 columns are one too
        // few and give 8, while exactly 59 parse and yield the text for a missing subject.
        ASSERT_EQ(pst::ParseWorkflowSubject(c.subject, f), c.status) << c.subject;
        if (c.status != 0) continue;
        EXPECT_EQ(f.priority, c.priority) << c.subject;
        EXPECT_EQ(f.worker, "AB      ");
        // Fields come back at full column width with filler turned to blanks: 9 characters of name
        // plus 21 blanks make 30.
        EXPECT_EQ(f.workerName, "Jo Bloggs" + std::string(21, ' '));
        EXPECT_EQ(f.application, "APP        ");
        if (c.userSubject) {
            EXPECT_EQ(f.userSubject, c.userSubject);
        } else {
            EXPECT_EQ(f.userSubject, "a b" + std::string(41, 'z'));  // cut to 44
        }
    }
}

TEST(WorkflowSubject, HoursGoOnTheTwelveHourClock) {
    // Half 1 covers hours 0 to 11 and half 2 hours 12 to 23. Midnight and noon both read 12, so
    // only the half tells them apart; 13 becomes 1 in half 2.
    struct Case { int hour24, hour12, half; } cases[] = {{0, 12, 1}, {1, 1, 1}, {11, 11, 1}, {12, 12, 2}, {13, 1, 2}, {18, 6, 2}, {23, 11, 2}};
    for (const auto& c : cases) {
        int hour = 0, half = 0;
        pst::ToTwelveHourClock(c.hour24, hour, half);
        EXPECT_EQ(hour, c.hour12) << c.hour24;
        EXPECT_EQ(half, c.half) << c.hour24;
    }
}

// A name or subject copied into a caller's field of so many bytes ends on a whole character.
TEST(CopyCut, EndsOnAWholeCharacter) {
    struct Case {
        const char* text;
        size_t width;
        const char* expected;
    } cases[] = {
        {"M\xC3\xBCller", 2, "M"},             // ü would run past the field
        {"M\xC3\xBCller", 3, "M\xC3\xBC"},
        {"\xE2\x82\xAC" "5", 2, ""},            // not one byte of the euro sign
        {nullptr, 4, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        // With no zero byte in the buffer beforehand, the comparison can succeed only if CopyCut
        // writes the terminator itself, also for null text.
        std::memset(out, 'x', sizeof out);
        // The width counts text bytes without the terminator: width 3 takes M and the two bytes of
        // ü, so the buffer needs a fourth byte.
        pst::CopyCut(out, c.text, c.width);
        EXPECT_STREQ(out, c.expected) << (c.text ? c.text : "null") << " in " << c.width;
    }
}

TEST(FunctionNames, AreLinesOfTheNameFileAlongTheSearchPath) {
    std::string dir = os::MakeTempDirectory("pstnames");
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, "NAMES.TXT"), "First\r\nSecond\nLast"));
    // The path is a semicolon-separated list, and a directory that does not exist must not stop
    // the search. The file is stored in capitals but asked for in small letters.
    setenv("HL_PATH", ("/nonexistent;" + dir).c_str(), 1);
    pst::ReporterTexts blank{"names.txt", "<none>", "src", "Mod", "doing", "see above", true};
    pst::ReporterTexts keep = blank;
    keep.newlineToBlank = false;
    bool found = false;
    EXPECT_EQ(pst::FunctionName(blank, 1, found), "First ");
    EXPECT_TRUE(found);
    EXPECT_EQ(pst::FunctionName(keep, 2, found), "Second\n");
    EXPECT_EQ(pst::FunctionName(blank, 3, found), "Last");
    // A number past the last line gives the fallback text, yet found stays true because it reports
    // on the file, not the line.
    EXPECT_EQ(pst::FunctionName(blank, 4, found), "<none>");
    EXPECT_TRUE(found);
    setenv("HL_PATH", "/nonexistent", 1);
    // The earlier successful lookups must not hide the changed path: the file is now out of reach
    // and found has to be reset to false.
    EXPECT_EQ(pst::FunctionName(blank, 1, found), "<none>");
    EXPECT_FALSE(found);
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
