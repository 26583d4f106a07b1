// Tests of the update program's readers: comma lists, file name patterns, stamps, INI values and
// the check that configured names stay in their tree.
#include <gtest/gtest.h>

#include <ctime>

#include "ferrule/update.h"
#include "platform/os/os.h"

using namespace ferrule;

// Blanks are trimmed after the split, so a run of bare commas yields nothing while "a, ,b" still
// keeps an empty middle item.
TEST(FerruleSettings, SplitListTrimsItemsAndSkipsRunsOfCommas) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"", {}},
        {"A.DLL", {"A.DLL"}},
        {" a , b ,c ", {"a", "b", "c"}},
        {",,a,,,b,", {"a", "b"}},
        {"a, ,b", {"a", "", "b"}},  // an item of blanks becomes an empty item
        {", FRL.DLL", {"FRL.DLL"}},
    };
    for (const Case& c : cases) {
        // The list starts with an entry so that a SplitList which appended, or left its output
        // alone for empty text, would fail.
        std::vector<std::string> items = {"stale"};
        SplitList(c.text, items);
        EXPECT_EQ(items, c.items) << c.text;
    }
}

// A pattern must cover the whole name, with case ignored: "*.DAT" refuses "A.DATA" and "SKIP.*"
// refuses "NOSKIP.ME". As in the platform's search, "*.*" also takes a name without a dot, and
// "LIB.*" takes plain "LIB". An empty pattern matches nothing.
TEST(FerruleSettings, PatternsFollowThePlatformFileSearch) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"MAIN.EXE", "*.*", true},   {"README", "*.*", true},       {"main.exe", "MAIN.EXE", true},
        {"A.DAT", "*.dat", true},    {"A.DATA", "*.DAT", false},    {"AB.DAT", "?.DAT", false},
        {"A.DAT", "?.DAT", true},    {"LIB", "LIB.*", true},        {"X.TXT", "", false},
        {"SKIP.ME", "SKIP.*", true}, {"NOSKIP.ME", "SKIP.*", false}, {"a.b.c", "*.c", true},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

// Years 1970 to 2037, months 1 to 12 and days 1 to 31 pass, with either "/" or "-" between them,
// and a date without its time is refused. The time's digits are not range checked: 99:99:99 is
// accepted, so a caller cannot rely on the hour, minute or second being in range.
TEST(FerruleSettings, StampsAreValidOnlyInTheirRange) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"12/16/2026  03:04:05", true},  {"01-01-1970  00:00:00", true}, {"12/31/2037  23:59:59", true},
        {"12/31/1969  23:59:59", false}, {"01/01/2038  00:00:00", false}, {"13/01/2026  00:00:00", false},
        {"00/10/2026  00:00:00", false}, {"01/32/2026  00:00:00", false}, {"01/00/2026  00:00:00", false},
        {"ab/cd/efgh  ij:kl:mn", false}, {"12/16/2026", false},          {"02/03/2026  99:99:99", true},
    };
    for (const Case& c : cases) {
        struct tm parsed {};
        EXPECT_EQ(ParseStamp(c.text, parsed), c.valid) << c.text;
    }
    // struct tm counts years from 1900 and months from 0, so 2026 is stored as 126 and December as
    // 11.
    struct tm parsed {};
    ASSERT_TRUE(ParseStamp("12/16/2026  03:04:05", parsed));
    EXPECT_EQ(parsed.tm_year, 126);
    EXPECT_EQ(parsed.tm_mon, 11);
    EXPECT_EQ(parsed.tm_mday, 16);
    EXPECT_EQ(parsed.tm_hour, 3);
    EXPECT_EQ(parsed.tm_min, 4);
    EXPECT_EQ(parsed.tm_sec, 5);
}

// The result tells whether the section was found with entries, not whether the key was:
// SplashScreenBMP is missing from MAIN, yet the call returns true and hands back the default.
TEST(FerruleSettings, IniValuesIgnoreCaseAndAnEmptySectionIsAbsent) {
    const std::string dir = os::MakeTempDirectory("ferrule-ini");
    const std::string file = os::JoinPath(dir, "TIDEMARK.INI");
    ASSERT_TRUE(os::WriteWholeFile(file,
                                   "; settings\r\n[Main]\r\napplicationname = \"Main Ledger\"\r\nExecutablesList=A.EXE\r\n"
                                   "[EMPTY]\r\n[bin]\r\nINCLUDE=*.*\r\nINCLUDE=second\r\n[MAIN]\r\nLater=1\r\n"));
    struct Case {
        const char* section;
        const char* key;
        bool present;
        const char* value;
    } cases[] = {
        {"MAIN", "ApplicationName", true, "Main Ledger"},
        {"MAIN", "SplashScreenBMP", true, "default"},
        {"MAIN", "Later", true, "default"},  // only the first section of a name is read
        {"BIN", "include", true, "*.*"},     // the first of two keys
        {"EMPTY", "x", false, "default"},
        {"NOPE", "x", false, "default"},
    };
    for (const Case& c : cases) {
        std::string value;
        EXPECT_EQ(ReadIniFileValue(file, c.section, c.key, "default", value), c.present) << c.section << c.key;
        EXPECT_EQ(value, c.value) << c.section << c.key;
    }
    // A file that cannot be read counts as an absent section, and the default is still written to
    // the output.
    std::string value;
    EXPECT_FALSE(ReadIniFileValue(os::JoinPath(dir, "MISSING.INI"), "MAIN", "x", "d", value));
    EXPECT_EQ(value, "d");
}

// Both slash directions separate parts, and a part of two dots counts even with blanks around it,
// while dots inside a name, as in "A..B", are harmless. Rooted, drive and empty names are refused.
TEST(FerruleSettings, ConfiguredNamesMustStayInTheirTree) {
    struct Case {
        const char* name;
        bool stays;
    } cases[] = {
        {"LIB\\A.DAT", true},   {"LIB/SUB/B.DAT", true},    {"..\\..\\etc\\x", false}, {"LIB\\..\\..\\x", false},
        {"/etc/passwd", false}, {"\\WINDOWS\\X", false},    {"c:\\x", false},          {"", false},
        {"A..B", true},         {"LIB\\ .. \\x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(StaysInTree(c.name), c.stays) << c.name;
}

// The name is cut at ".exe" in either case, dropping whatever follows, so "PlanSketch.Exe.old"
// gives PLANSKETCH; without it the whole name is used.
TEST(FerruleSettings, ApplicationSectionIsTheUpperCaseNameBeforeItsExe) {
    const struct {
        const char* application;
        const char* section;
    } cases[] = {{"main", "MAIN"}, {"main.exe", "MAIN"}, {"PlanSketch.Exe.old", "PLANSKETCH"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ApplicationSection(c.application), c.section) << c.application;
}
