// Path rules: caseless lookup, backslashes, drive letters, search paths and outside names.
#include <gtest/gtest.h>
#include <cstdlib>

#include "platform/os/os.h"

namespace {

struct TempTree {
    std::string root = os::MakeTempDirectory("os-paths-");
    ~TempTree() { std::system(("rm -rf '" + root + "'").c_str()); }
};

TEST(OsPaths, CaselessLookupFindsTheExistingSpelling) {
    TempTree t;
    ASSERT_TRUE(os::MakeDirectories(t.root + "/Data/Sub"));
    ASSERT_TRUE(os::WriteWholeFile(t.root + "/Data/Sub/error.log", "x"));
    EXPECT_EQ(os::ResolvePath(t.root + "\\DATA\\sub\\ERROR.LOG"), t.root + "/Data/Sub/error.log");
    // A missing file keeps the suite's spelling below the directories that do match.
    EXPECT_EQ(os::ResolvePath(t.root + "/data/SUB/New.INI"), t.root + "/Data/Sub/New.INI");
}

TEST(OsPaths, DriveLettersMapBelowTheDriveRoot) {
    TempTree t;
    setenv("HL_DRIVES", t.root.c_str(), 1);
    EXPECT_EQ(os::ResolvePath("c:\\$HLATTCH\\a.txt"), t.root + "/c/$HLATTCH/a.txt");
    EXPECT_EQ(os::ResolvePath("D:x"), t.root + "/d/x");
    unsetenv("HL_DRIVES");
}

TEST(OsPaths, SearchPathsSplitOnSemicolonsAndColons) {
    struct Case { const char* list; std::vector<std::string> dirs; } cases[] = {
        {"/a;/b:/c", {"/a", "/b", "/c"}},
        {"c:\\hl;d:/x", {"c:\\hl", "d:/x"}},
        {" /a ;;", {"/a"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(os::SplitSearchPath(c.list), c.dirs) << c.list;
}

TEST(OsPaths, FindFileWalksTheSearchPathInOrder) {
    TempTree t;
    os::MakeDirectories(t.root + "/one");
    os::MakeDirectories(t.root + "/two");
    os::WriteWholeFile(t.root + "/two/HL.INI", "2");
    EXPECT_EQ(os::FindFile("hl.ini", {t.root + "/one", t.root + "/two"}), t.root + "/two/HL.INI");
    EXPECT_EQ(os::FindFile("missing.ini", {t.root + "/one"}), "");
}

TEST(OsPaths, OutsideNamesAreChecked) {
    struct Case { std::string name; size_t max; bool ok; } cases[] = {
        {"JSMITH", 8, true},   {"", 8, false},         {"../etc", 0, false}, {"a/b", 0, false},
        {"a\\b", 0, false},    {"..", 0, false},        {"c:x", 0, false},    {"TOOLONGNAME", 8, false},
        {std::string("a\0b", 3), 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(os::IsSafeName(c.name, c.max), c.ok) << c.name;
}

}  // namespace
