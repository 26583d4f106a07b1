// Merging a base and an override parse file into a generated file with banners.
#include <algorithm>
#include <ctime>

#include "utilbox/parse.h"
#include "utilbox/tests/workspace.h"

namespace {

using ParseMerge = Workspace;

const std::string kStars = ";******************************************************\n";
const std::string kHead = kStars + ";***MERGE: THIS INI FILE IS A GENERATED, MERGED INI ***\n" + kStars + "\n" + kStars +
                          ";***MERGE: BASE (OVERRIDEN) INI SECTIONS BEGIN HERE ***\n" + kStars + "\n";
const std::string kBaseVars = kStars + ";***MERGE: BASE INI VARIABLES FOLLOW:               ***\n" + kStars;
const std::string kOverVars = kStars + ";***MERGE: OVERRIDE INI VARIABLES FOLLOW:           ***\n" + kStars;
const std::string kOverOnly = kStars + ";***MERGE: SECTIONS ONLY IN OVERRIDE INI FOLLOW:    ***\n" + kStars + "\n";

TEST_F(ParseMerge, OverrideReplacesVariablesAndAddsItsOwnSections) {
    Write("BASE.INI", "; base comment\n[A]\nx = 1\n\ny = 2\n");
    Write("OVER.INI", "[A]\ny = 20\n; dropped\n[B]\nz = 3\n");
    ASSERT_EQ(ParseMergeINIFiles("BASE", "OVER", "OUT.INI", nullptr), 0);
    EXPECT_EQ(Read("OUT.INI"),
              kHead + "\n\n[A]\n" + kBaseVars + "x = 1\n" + kOverVars + "y = 20\n" + "\n" + kOverOnly + "[B]\nz = 3\n");
}

TEST_F(ParseMerge, OnlyAnOverrideOfTheSameNameHidesABaseVariable) {
    // "x" is not hidden by "xy", and an indented override line still hides "y".
    Write("BASE.INI", "[A]\nx = 1\nxy = 2\ny = 3\n");
    Write("OVER.INI", "[A]\nxy = 20\n  y = 30\n");
    ASSERT_EQ(ParseMergeINIFiles("BASE", "OVER", "OUT.INI", nullptr), 0);
    EXPECT_EQ(Read("OUT.INI"), kHead + "\n\n[A]\n" + kBaseVars + "x = 1\n" + kOverVars + "xy = 20\n  y = 30\n" + "\n" +
                                   kOverOnly);
}

TEST_F(ParseMerge, WithoutOverrideTheBaseIsCopiedWithoutComments) {
    Write("BASE.INI", "[A]\nx = 1\n; c\n[B]\ny = 2\n");
    ASSERT_EQ(ParseMergeINIFiles("BASE", nullptr, "OUT.INI", nullptr), 0);
    EXPECT_EQ(Read("OUT.INI"), kHead + "\n\n[A]\n" + kBaseVars + "x = 1\n" + "\n\n[B]\n" + kBaseVars + "y = 2\n");
}

TEST_F(ParseMerge, FailuresGive118AndLeaveTheOutputAlone) {
    Write("OUT.INI", "previous output\n");
    Write("BASE.INI", "x = 1\n[A]\n");
    EXPECT_EQ(ParseMergeINIFiles("BASE", nullptr, "OUT.INI", nullptr), 118);
    EXPECT_NE(ErrorLogText().find("Failure: section expected"), std::string::npos);
    EXPECT_EQ(ParseMergeINIFiles("MISSING", nullptr, "OUT.INI", nullptr), 118);
    EXPECT_NE(ErrorLogText().find("Failure: cannot load base INI"), std::string::npos);
    Write("BASE.INI", "[A]\n");
    EXPECT_EQ(ParseMergeINIFiles("BASE", "MISSING", "OUT.INI", nullptr), 118);
    EXPECT_EQ(Read("OUT.INI"), "previous output\n");
}

// Merging a file of n sections with itself: the time grows with n, not with n squared (8,000
// sections once took 75 times as long as 1,000). The process's CPU time, the least of three runs
// of each size, so that a loaded machine's other work does not count.
TEST_F(ParseMerge, TimeGrowsLinearlyWithTheSections) {
    auto seconds = [&](int sections) {
        std::string text;
        for (int i = 0; i < sections; ++i) text += "[S" + std::to_string(i) + "]\na = 1\nb = 2\n";
        Write("BIG.INI", text);
        double least = 1e9;
        for (int run = 0; run < 3; ++run) {
            std::clock_t start = std::clock();
            EXPECT_EQ(ParseMergeINIFiles("BIG", "BIG", "OUT.INI", nullptr), 0);
            least = std::min(least, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
        }
        return least;
    };
    double small = seconds(1000), large = seconds(8000);
    EXPECT_LT(large, 24 * small + 0.05) << "1,000 sections " << small << " s, 8,000 sections " << large << " s";
    EXPECT_NE(Read("OUT.INI").find("[S7999]\n" + kBaseVars + kOverVars + "a = 1\nb = 2\n"), std::string::npos);
}

}  // namespace
