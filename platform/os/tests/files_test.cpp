// Whole-file writes, line reading, attributes and library names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>

#include "platform/os/os.h"

namespace {

struct FilesTempTree {
    std::string root = os::MakeTempDirectory("os-files-");
    ~FilesTempTree() { std::system(("chmod -R u+w '" + root + "'; rm -rf '" + root + "'").c_str()); }
};

TEST(OsFiles, WholeFileWriteReplacesAndLeavesNoTemporary) {
    FilesTempTree t;
    std::string file = t.root + "/out.dat";
    ASSERT_TRUE(os::WriteWholeFile(file, "first"));
    ASSERT_TRUE(os::WriteWholeFile(file, std::string("se\0cond", 7)));
    std::string bytes;
    ASSERT_TRUE(os::ReadWholeFile(file, bytes));
    EXPECT_EQ(bytes, std::string("se\0cond", 7));
    EXPECT_EQ(os::ListDirectory(t.root), std::vector<std::string>{"out.dat"});
}

TEST(OsFiles, FailedWriteKeepsWhatWasThereAndLeavesNoTemporary) {
    FilesTempTree t;
    // The rename over a non-empty folder fails, so the write must fail without side effects.
    std::string target = t.root + "/keep.ini";
    ASSERT_TRUE(os::MakeDirectories(target));
    ASSERT_TRUE(os::WriteWholeFile(target + "/inner", "old"));
    EXPECT_FALSE(os::WriteWholeFile(target, "new"));
    EXPECT_EQ(os::ListDirectory(t.root), std::vector<std::string>{"keep.ini"});
    std::string bytes;
    os::ReadWholeFile(target + "/inner", bytes);
    EXPECT_EQ(bytes, "old");
}

TEST(OsFiles, ReadLinesAcceptsBothLineEnds) {
    FilesTempTree t;
    os::WriteWholeFile(t.root + "/a.txt", "one\r\ntwo\nthree");
    std::vector<std::string> lines;
    ASSERT_TRUE(os::ReadLines(t.root + "/A.TXT", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_FALSE(os::ReadLines(t.root + "/none.txt", lines));
}

TEST(OsFiles, AttributesRoundTrip) {
    FilesTempTree t;
    std::string file = t.root + "/f";
    os::WriteWholeFile(file, "x");
    EXPECT_EQ(os::GetFileAttributes(file) & os::kAttrReadOnly, 0);
    ASSERT_TRUE(os::SetFileAttributes(file, os::kAttrReadOnly));
    EXPECT_NE(os::GetFileAttributes(file) & os::kAttrReadOnly, 0);
    ASSERT_TRUE(os::SetFileAttributes(file, 0));
    EXPECT_EQ(os::GetFileAttributes(file) & os::kAttrReadOnly, 0);
    EXPECT_EQ(os::GetFileAttributes(t.root + "/missing"), -1);
}

TEST(OsLibraries, NamesMapToSharedObjectsInTheLibraryDirectory) {
    EXPECT_EQ(os::LibraryFileName("CIPHERAID.dll"), "libcipheraid.so");
    EXPECT_EQ(os::LibraryFileName("MAPI32.DLL"), "libmapi32.so");
    EXPECT_EQ(os::LibraryDirectory(), std::string(HL_BINARY_DIR) + "/lib");
    EXPECT_EQ(os::LoadLibrary("NOSUCHLIB.dll"), nullptr);
    EXPECT_FALSE(os::LastLibraryError().empty());
}

}  // namespace
