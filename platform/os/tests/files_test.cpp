// Whole-file writes, line reading, attributes and library names.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Temporaries that a stopped writer left are removed at the next whole-file write into their
// folder: only names of the writer's own pattern, only of processes no longer running, and never
// one whose lock is held.
TEST(OsFiles, TemporariesOfStoppedWritersGoAtTheNextWriteIntoTheirFolder) {
    FilesTempTree t;
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    std::string dead = std::to_string(gone), mine = std::to_string(getpid());
    const std::vector<std::string> left = {".A.INI.tmp" + dead + "-abcdef", ".B.PRO.tmp" + dead + "-x1y2z3"};
    const std::vector<std::string> kept = {".A.INI.tmp" + mine + "-abcdef", ".C.tmp" + dead + "-locked",
                                           ".D.tmpXXXXXX", "E.INI.tmp" + dead + "-abcdef",
                                           ".F.tmp" + dead + "-toolong1", "notes.txt"};
    // Made by hand: the first whole-file write into the folder is the one that sweeps it.
    for (const auto* names : {&left, &kept})
        for (const std::string& name : *names) close(open((t.root + "/" + name).c_str(), O_WRONLY | O_CREAT, 0600));
    int holder = open((t.root + "/.C.tmp" + dead + "-locked").c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);   // a writer in another process space still writing it

    ASSERT_TRUE(os::WriteWholeFile(t.root + "/out.dat", "new"));
    std::vector<std::string> expected = kept;
    expected.push_back("out.dat");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(os::ListDirectory(t.root), expected);
    close(holder);
}

// A temporary for a file written piece by piece is one of the writer's own: a stopped process's
// goes in the next sweep of its folder, a live process's (this one's, still open) stays.
TEST(OsFiles, PieceByPieceTemporariesAreSweptLikeTheWritersOwn) {
    FilesTempTree t;
    std::string target = t.root + "/ABCD.seq";
    int names[2];
    ASSERT_EQ(pipe(names), 0);
    pid_t child = fork();
    if (child == 0) {
        std::string left;
        FILE* f = os::OpenTemporaryFor(target, &left);
        if (f) std::fputs("part", f), std::fflush(f);
        ssize_t ignored = write(names[1], left.data(), left.size());
        (void)ignored;
        _exit(f ? 0 : 1);   // stopped midway: neither renamed nor removed
    }
    close(names[1]);
    char buffer[4096] = {};
    ssize_t n = read(names[0], buffer, sizeof buffer - 1);
    close(names[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    std::string left(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(os::BaseName(left).rfind(".ABCD.seq.tmp" + std::to_string(child) + "-", 0), 0u) << left;
    ASSERT_TRUE(os::FileExists(left));

    std::string mine;
    FILE* open = os::OpenTemporaryFor(target, &mine);
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(os::FileExists(left));   // the first making of one in the folder swept it
    struct stat made {};
    ASSERT_EQ(stat(mine.c_str(), &made), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(made.st_mode & 07777, 0666 & ~mask);   // a new file's mode, not the private 0600
    ASSERT_TRUE(os::WriteWholeFile(t.root + "/other.dat", "x"));
    EXPECT_TRUE(os::FileExists(mine));
    std::fclose(open);
    os::RemoveFile(mine);
    EXPECT_EQ(os::OpenTemporaryFor(t.root + "/missing/ABCD.seq", &mine), nullptr);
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

TEST(OsFiles, NewFileIsCreatedWholeOnlyWhereNoneIs) {
    FilesTempTree t;
    std::string file = t.root + "/USER.PRO";
    ASSERT_TRUE(os::WriteNewFile(file, "profile", 0600));
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    errno = 0;
    EXPECT_FALSE(os::WriteNewFile(file, "other", 0600));
    EXPECT_EQ(errno, EEXIST);
    std::string bytes;
    os::ReadWholeFile(file, bytes);
    EXPECT_EQ(bytes, "profile");
    EXPECT_EQ(os::ListDirectory(t.root), std::vector<std::string>{"USER.PRO"});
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
