// Path rules: caseless lookup, backslashes, drive letters, search paths and outside names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/os/folder_index.h"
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

// Many new names looked up and created one after the other in one folder read the folder at most
// twice (once plainly, once for its index), not once per name.
TEST(OsPaths, NewNamesInOneFolderDoNotReadItForEachName) {
    TempTree t;
    ASSERT_TRUE(os::MakeDirectories(t.root + "/Many"));
    const size_t before = os::FolderIndex::Shared().Listings();
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "F" + std::to_string(i) + ".DAT";
        ASSERT_EQ(os::ResolvePath(t.root + "/many/" + name), t.root + "/Many/" + name);
        ASSERT_TRUE(os::WriteWholeFile(t.root + "/Many/" + name, "x"));
    }
    EXPECT_LE(os::FolderIndex::Shared().Listings() - before, 2u);
    EXPECT_EQ(os::ResolvePath(t.root + "/MANY/f1999.dat"), t.root + "/Many/F1999.DAT");
}

// The index answers as a fresh listing would while another process creates, renames and removes
// entries, and a forked process keeps its own index without taking the parent's notices.
TEST(OsPaths, CaselessLookupSeesOtherProcessesChanges) {
    TempTree t;
    const std::string dir = t.root + "/Shared";
    ASSERT_TRUE(os::MakeDirectories(dir));
    EXPECT_EQ(os::ResolvePath(dir + "/report.txt"), dir + "/report.txt");  // indexed now, no match

    auto inChild = [&dir](const std::string& command) {
        pid_t child = fork();
        if (child == 0) {
            // The child looks names up in the folder too, with an index of its own.
            const bool own = os::ResolvePath(dir + "/NOTHING-HERE") == dir + "/NOTHING-HERE";
            _exit(own && std::system(command.c_str()) == 0 ? 0 : 1);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    const struct {
        const char* command;  // run in dir by another process
        const char* lookedUp;
        const char* expected;
    } steps[] = {
        {"touch REPORT.TXT", "report.txt", "REPORT.TXT"},
        {"mv REPORT.TXT Report.Txt", "REPORT.txt", "Report.Txt"},
        {"rm Report.Txt", "report.txt", "report.txt"},
        {"mkdir SUB && touch SUB/Inner", "sub/INNER", "SUB/Inner"},
        {"mv SUB Other", "other/inner", "Other/Inner"},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(inChild("cd '" + dir + "' && " + step.command)) << step.command;
        EXPECT_EQ(os::ResolvePath(dir + "/" + step.lookedUp), dir + "/" + step.expected) << step.command;
    }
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
