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

#include <grp.h>
#include <signal.h>

#include <string>

#include "platform/os/os.h"
#include "tests/support/other_user.h"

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

// Runs work in a child process as uid and gid (with the gid as its only group); its exit status.
template <typename Work>
int AsOtherUser(unsigned uid, unsigned gid, Work work) {
    pid_t child = fork();
    if (child == 0) {
        gid_t groups[] = {static_cast<gid_t>(gid)};
        if (setgroups(1, groups) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) _exit(99);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Kept {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    nlink_t links;
    ino_t inode;
};
Kept KeptOf(const std::string& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_nlink, st.st_ino};
}
bool operator==(const Kept& a, const Kept& b) {
    return a.uid == b.uid && a.gid == b.gid && a.mode == b.mode && a.links == b.links && a.inode == b.inode;
}

std::string Text(const std::string& file) {
    std::string bytes;
    os::ReadWholeFile(file, bytes);
    return bytes;
}

// A file another user owns that this user may write (through their group), and a file with a
// second name, are written: in place, keeping owner, group, mode and every name, with no safety
// copy left beside them. A file of the group that the user may not write is still refused.
TEST(OsFiles, FilesAUserMayWriteAreWrittenKeepingOwnerGroupModeAndNames) {
    if (std::string why = other_user::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    FilesTempTree t;
    ASSERT_TRUE(other_user::OpenToAll(t.root));
    std::string shared = t.root + "/SITE.INI", linked = t.root + "/MINE.INI", backup = t.root + "/backup-MINE.INI";
    std::string closed = t.root + "/CLOSED.INI";
    ASSERT_TRUE(os::WriteWholeFile(shared, "[S]\nsite = 1\n"));
    ASSERT_TRUE(os::WriteWholeFile(closed, "[S]\nsite = 1\n"));
    ASSERT_EQ(::chown(shared.c_str(), 1001, 1500), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
    ASSERT_EQ(::chown(closed.c_str(), 1001, 1500), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0644), 0);
    ASSERT_TRUE(os::WriteWholeFile(linked, "[S]\nx = 1\n"));
    ASSERT_EQ(::chown(linked.c_str(), 1002, 1500), 0);
    ASSERT_EQ(::link(linked.c_str(), backup.c_str()), 0);
    Kept sharedBefore = KeptOf(shared), linkedBefore = KeptOf(linked);

    EXPECT_EQ(AsOtherUser(1002, 1500, [&] { return os::WriteWholeFile(shared, "[S]\nsite = 2\n"); }), 0);
    EXPECT_EQ(Text(shared), "[S]\nsite = 2\n");
    EXPECT_TRUE(KeptOf(shared) == sharedBefore);
    EXPECT_EQ(AsOtherUser(1002, 1500, [&] { return os::WriteWholeFile(linked, "[S]\nx = 2\n"); }), 0);
    EXPECT_EQ(Text(backup), "[S]\nx = 2\n");
    EXPECT_TRUE(KeptOf(linked) == linkedBefore);
    // Root writes the hard-linked file the same way: its other name keeps up.
    ASSERT_TRUE(os::WriteWholeFile(backup, "[S]\nx = 3\n"));
    EXPECT_EQ(Text(linked), "[S]\nx = 3\n");
    EXPECT_EQ(KeptOf(linked).links, 2u);

    EXPECT_EQ(AsOtherUser(1002, 1500, [&] {
        return !os::WriteWholeFile(closed, "[S]\nsite = 2\n") && errno == EACCES;
    }), 0);
    EXPECT_EQ(Text(closed), "[S]\nsite = 1\n");
    for (const std::string& name : os::ListDirectory(t.root)) EXPECT_EQ(name.find(".safe"), std::string::npos) << name;
}

// A writer killed at any moment of a rewrite in place leaves the old text or the new: a reader
// meanwhile reads the safety copy, and the next open puts it back; owner, group, mode and the
// second name stay.
TEST(OsFiles, AKilledRewriteInPlaceLeavesTheOldTextOrTheNew) {
    if (std::string why = other_user::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    FilesTempTree t;
    ASSERT_TRUE(other_user::OpenToAll(t.root));
    std::string file = t.root + "/SITE.INI", other = t.root + "/SITE.BAK";
    const std::string a(1 << 20, 'a'), b(3 << 18, 'b');   // long enough to be caught mid-write
    ASSERT_TRUE(os::WriteWholeFile(file, a));
    ASSERT_EQ(::chown(file.c_str(), 1001, 1500), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    Kept before = KeptOf(file);
    std::string copy = t.root + "/.SITE.INI.safe";
    int left = 0;
    for (int round = 0; round < 4; ++round) {
        pid_t writer = fork();
        if (writer == 0) {
            gid_t groups[] = {1500};
            if (setgroups(1, groups) != 0 || setresgid(1500, 1500, 1500) != 0 || setresuid(1002, 1002, 1002) != 0) _exit(99);
            for (int i = 0;; ++i) os::WriteWholeFile(file, i % 2 ? a : b);
        }
        // Killed once a rewrite has begun, a little later each round: before, during and after the
        // file's own write.
        while (::access(copy.c_str(), F_OK) != 0) sched_yield();
        for (int spin = 0; spin < round * 20000; ++spin) sched_yield();
        ::kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        left += ::access(copy.c_str(), F_OK) == 0;
        // A reader who may not write the file reads the old text from a copy the kill left.
        EXPECT_EQ(AsOtherUser(1003, 1003, [&] {
            std::string read = Text(file);
            return read == a || read == b;
        }), 0) << "round " << round;
        std::string seen = Text(file);
        EXPECT_TRUE(seen == a || seen == b) << "round " << round << ": " << seen.size() << " bytes";
        EXPECT_NE(::access(copy.c_str(), F_OK), 0) << "round " << round << ": the safety copy was not put back";
        EXPECT_EQ(Text(other), seen);
        EXPECT_TRUE(KeptOf(file) == before) << "round " << round;
    }
    EXPECT_GT(left, 0) << "no kill came during a rewrite";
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
