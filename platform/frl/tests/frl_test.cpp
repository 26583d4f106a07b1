// Tests of the FRL stand-in: comparing and copying files, the environment array, the stored
// entries, the run log and the splash-screen note.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/frl/frl.h"
#include "platform/os/listed_absence.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

namespace {

class Frl : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("frl-test");
        ASSERT_FALSE(dir_.empty());
        setenv("HL_FRL_HOME", (dir_ + "/frl").c_str(), 1);
        for (const char* name : {"HL_FRL_TRACE", "HL_FRL_VANISH_AFTER"}) unsetenv(name);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Put(const std::string& name, const std::string& text, int age = 0) {
        const std::string path = dir_ + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
        return path;
    }
    std::string Read(const std::string& path) {
        std::string text;
        os::ReadWholeFile(path, text);
        return text;
    }
    std::string dir_;
};

TEST_F(Frl, ComparisonCodes) {
    struct Case {
        const char* what;
        int localAge;   // -1: no local file
        int remoteAge;  // -1: no remote file
        const char* localText;
        int code;
    } cases[] = {
        {"remote missing", 0, -1, "x", FRL_REMOTE_MISSING},
        {"local missing", -1, 0, "x", FRL_LOCAL_MISSING},
        {"remote newer", 100, 0, "x", FRL_REMOTE_NEWER},
        {"local newer", 0, 100, "x", FRL_LOCAL_NEWER},
        {"same time and size", 50, 50, "x", FRL_LOCAL_CURRENT},
        {"same time, other size", 50, 50, "longer", FRL_REMOTE_NEWER},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_ + "/l");
        fs::remove_all(dir_ + "/r");
        const std::string local = dir_ + "/l/F.DAT", remote = dir_ + "/r/F.DAT";
        if (c.remoteAge >= 0) Put("r/F.DAT", "x", c.remoteAge);
        if (c.localAge >= 0) Put("l/F.DAT", c.localText, c.localAge);
        if (c.localAge == c.remoteAge) fs::last_write_time(local, fs::last_write_time(remote));
        EXPECT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), c.code) << c.what;
    }
    Put("r/SUB/x", "a directory is not a file");
    EXPECT_EQ(FRL_IsRemoteFileNewer((dir_ + "/l/F.DAT").c_str(), (dir_ + "/r/SUB").c_str(), nullptr), FRL_REMOTE_MISSING);
}

// A network file replaced by one of the same size within the same second is told apart by the
// nanoseconds of its time, and one put back with the very time of the copy by its change time.
TEST_F(Frl, ANetworkFileReplacedWithinTheSecondAtTheSameSizeIsCopied) {
    const std::string remote = Put("r/PRICE.DAT", "PRICE=100\n"), local = dir_ + "/l/PRICE.DAT";
    fs::create_directories(dir_ + "/l");
    const auto setTime = [&](long nanoseconds) {
        const struct timespec times[2] = {{1767225600, nanoseconds}, {1767225600, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, remote.c_str(), times, 0), 0);
    };
    setTime(100000000);
    ASSERT_EQ(FRL_CopyFileFromNetwork(local.c_str(), remote.c_str(), nullptr), FRL_COPIED);
    ASSERT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_LOCAL_CURRENT);

    Put("r/PRICE.DAT", "PRICE=200\n");
    setTime(600000000);  // the same second, half a second later
    EXPECT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_REMOTE_NEWER);
    ASSERT_EQ(FRL_CopyFileFromNetwork(local.c_str(), remote.c_str(), nullptr), FRL_COPIED);
    EXPECT_EQ(Read(local), "PRICE=200\n");
    ASSERT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_LOCAL_CURRENT);

    // Replaced again, with the time the copy has: until the change is later than the copy's by the
    // file system's clock.
    struct stat copied {}, now {};
    ASSERT_EQ(stat(local.c_str(), &copied), 0);
    do {
        Put("r/PRICE.DAT", "PRICE=300\n");
        setTime(600000000);
        ASSERT_EQ(stat(remote.c_str(), &now), 0);
    } while (now.st_ctim.tv_sec == copied.st_ctim.tv_sec && now.st_ctim.tv_nsec <= copied.st_ctim.tv_nsec);
    EXPECT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_REMOTE_NEWER);
    ASSERT_EQ(FRL_CopyFileFromNetwork(local.c_str(), remote.c_str(), nullptr), FRL_COPIED);
    EXPECT_EQ(Read(local), "PRICE=300\n");
    EXPECT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_LOCAL_CURRENT);
}

TEST_F(Frl, CopyReplacesTheFileWholeAndKeepsTheNetworkTime) {
    const std::string remote = Put("r/TOOL.EXE", "new program", 3600);
    fs::permissions(remote, fs::perms::owner_read | fs::perms::owner_exec);  // read-only on the network
    const std::string local = Put("l/TOOL.EXE", "old", 7200);
    ASSERT_EQ(FRL_CopyFileFromNetwork(local.c_str(), remote.c_str(), nullptr), FRL_COPIED);
    EXPECT_EQ(Read(local), "new program");
    EXPECT_EQ(fs::last_write_time(local), fs::last_write_time(remote));
    const fs::perms perms = fs::status(local).permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);  // the copy stays replaceable
    EXPECT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_LOCAL_CURRENT);
    EXPECT_EQ(os::ListDirectory(dir_ + "/l"), std::vector<std::string>{"TOOL.EXE"});
}

// A comparison that comes to "copy" opens the network file for the copy, and a copy lets the file
// it replaced go on a thread of its own: after many of both (more than wait at any one time), and a
// comparison with no copy after it, no descriptor is left open.
TEST_F(Frl, ComparisonsAndCopiesLeaveNoDescriptorOpen) {
    // The descriptors open on this case's files, replaced ones included: an earlier case's files
    // may still wait for the closing thread, and are not counted.
    const auto openHere = [this] {
        int open = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (fs::read_symlink(entry.path(), ec).string().rfind(dir_ + "/", 0) == 0 && !ec) ++open;
        }
        return open;
    };
    for (int i = 0; i < 300; ++i) {
        const std::string name = "F" + std::to_string(i) + ".DAT";
        const std::string remote = Put("r/" + name, "new " + name), local = Put("l/" + name, "old", 3600);
        ASSERT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_REMOTE_NEWER);
        ASSERT_EQ(FRL_CopyFileFromNetwork(local.c_str(), remote.c_str(), nullptr), FRL_COPIED);
        ASSERT_EQ(Read(local), "new " + name);
    }
    const std::string remote = Put("r/LAST.DAT", "new"), local = Put("l/LAST.DAT", "old", 3600);
    ASSERT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_REMOTE_NEWER);
    ASSERT_EQ(FRL_IsRemoteFileNewer(local.c_str(), (dir_ + "/r/NONE.DAT").c_str(), nullptr), FRL_REMOTE_MISSING);
    // The closing thread lets the last copies go a moment later; a busy machine may delay it.
    for (int wait = 0; wait < 1000 && openHere() != 0; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(openHere(), 0);
    EXPECT_EQ(os::ListDirectory(dir_ + "/l").size(), 301u) << "no temporary file left";
}

// A caller that listed the local folder itself says which files the listing lacked: they are taken
// as missing without a look, but a file someone made after the listing is never simply replaced by
// the copy: it is treated as the comparison would have treated it.
TEST_F(Frl, AFileMadeAfterTheCallersListingIsComparedBeforeItIsReplaced) {
    struct Case {
        const char* what;
        int localAge;  // -1: no local file; the network file is 100 seconds old
        int code;
        const char* after;
    } cases[] = {
        {"still missing", -1, FRL_COPIED, "network"},
        {"older local file", 3600, FRL_COPIED, "network"},
        {"the same file", 100, FRL_COPIED, "mine!!!"},
        {"newer local file", 0, FRL_LOCAL_NOT_REPLACED, "mine!!!"},
    };
    const std::string remote = Put("r/F.DAT", "network", 100);
    for (const Case& c : cases) {
        fs::remove_all(dir_ + "/l");
        fs::create_directories(dir_ + "/l");
        const std::string local = dir_ + "/l/F.DAT";
        os::NoteListedAsMissing(local, local);
        ASSERT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_LOCAL_MISSING) << c.what;
        if (c.localAge >= 0) Put("l/F.DAT", "mine!!!", c.localAge);  // the network file's size
        if (c.localAge == 100) fs::last_write_time(local, fs::last_write_time(remote));
        EXPECT_EQ(FRL_CopyFileFromNetwork(local.c_str(), remote.c_str(), nullptr), c.code) << c.what;
        EXPECT_EQ(Read(local), c.after) << c.what;
        EXPECT_EQ(os::ListDirectory(dir_ + "/l"), std::vector<std::string>{"F.DAT"}) << c.what;
    }
    // The note serves the one path it names, once: any other look asks the file system.
    const std::string local = Put("l/G.DAT", "mine");
    os::NoteListedAsMissing(dir_ + "/l/OTHER.DAT", dir_ + "/l/OTHER.DAT");
    EXPECT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_LOCAL_NEWER);
    os::NoteListedAsMissing(local, local);
    EXPECT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_LOCAL_MISSING);
    EXPECT_EQ(FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr), FRL_LOCAL_NEWER);
}

TEST_F(Frl, FailedCopiesLeaveTheLocalFileAndAreLogged) {
    const std::string local = Put("l/A.DAT", "precious");
    const std::string logPath = dir_ + "/log.txt";
    FILE* log = std::fopen(logPath.c_str(), "w");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(FRL_CopyFileFromNetwork(local.c_str(), (dir_ + "/r/MISSING.DAT").c_str(), log), FRL_REMOTE_MISSING);
    const std::string remote = Put("r/A.DAT", "new");
    EXPECT_EQ(FRL_CopyFileFromNetwork((dir_ + "/nodir/A.DAT").c_str(), remote.c_str(), log), FRL_LOCAL_UNWRITABLE);
    Put("l/D.DAT/inside", "a directory where the file should go");
    EXPECT_EQ(FRL_CopyFileFromNetwork((dir_ + "/l/D.DAT").c_str(), remote.c_str(), log), FRL_LOCAL_NOT_REPLACED);
    std::fclose(log);
    EXPECT_EQ(Read(local), "precious");
    EXPECT_EQ(os::ListDirectory(dir_ + "/l"), (std::vector<std::string>{"A.DAT", "D.DAT"}));
    const std::string text = Read(logPath);
    EXPECT_NE(text.find("Copy of \"" + dir_ + "/r/MISSING.DAT\" failed (1001): No such file or directory\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("failed (1002)"), std::string::npos) << text;
    EXPECT_NE(text.find("failed (1003)"), std::string::npos) << text;
}

TEST_F(Frl, EnvironmentArrayFromTheSettingsFile) {
    // Without a file: six empty places.
    char** array = FRL_ReadEnvVars();
    ASSERT_NE(array, nullptr);
    for (int i = 0; i < FRL_ENV_PLACES; ++i) EXPECT_STREQ(array[i], "NULL");
    EXPECT_EQ(array[FRL_ENV_PLACES], nullptr);
    FRL_FreeEnvArray(array);

    Put("frl/environment.txt", "; comment\nHL_PATH=/p\n\nNULL\nHL_RHOME=/old\nHL_CACHE=YES\nA=1\nB=2\nC=3\n");
    ASSERT_EQ(FRL_UpdateRegistryEntry("HL_RHOME", "/moved"), 1);
    array = FRL_ReadEnvVars(0);
    ASSERT_NE(array, nullptr);
    const char* expected[] = {"HL_PATH=/p", "NULL", "HL_RHOME=/moved", "HL_CACHE=YES", "A=1", "B=2"};
    for (int i = 0; i < FRL_ENV_PLACES; ++i) EXPECT_STREQ(array[i], expected[i]) << i;

    // A variable the process has is kept; the others are set.
    setenv("HL_CACHE", "NO", 1);
    unsetenv("HL_PATH");
    EXPECT_EQ(FRL_SetEnvVars(array), 1);
    EXPECT_STREQ(std::getenv("HL_PATH"), "/p");
    EXPECT_STREQ(std::getenv("HL_CACHE"), "NO");
    FRL_FreeEnvArray(array);

    char* refused[] = {const_cast<char*>("X=1"), const_cast<char*>("=bad"), nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(FRL_SetEnvVars(refused), 0);
    EXPECT_EQ(FRL_SetEnvVars(nullptr), 0);
    unsetenv("HL_PATH");
    unsetenv("HL_CACHE");
    unsetenv("X");
}

TEST_F(Frl, StoredEntries) {
    char buffer[FRL_REGISTRY_VALUE_SIZE];
    EXPECT_EQ(FRL_ReadRegistryEntry("HL_RHOME", buffer), 0);
    EXPECT_EQ(FRL_ReadRegistryEntries(), 0);
    EXPECT_EQ(FRL_UpdateRegistryEntry("HL_RHOME", "/net/one"), 1);
    EXPECT_EQ(FRL_UpdateRegistryEntry("OTHER", "x"), 1);
    EXPECT_EQ(FRL_UpdateRegistryEntry("hl_rhome", "/net/two"), 1);  // names ignore case
    ASSERT_NE(FRL_ReadRegistryEntry("HL_RHOME", buffer), 0);
    EXPECT_STREQ(buffer, "/net/two");
    EXPECT_EQ(FRL_ReadRegistryEntries(), 2);
    EXPECT_EQ(FRL_UpdateRegistryEntry("HL_RHOME", "two\nlines"), 0);
    EXPECT_EQ(FRL_UpdateRegistryEntry("A=B", "x"), 0);
    // A value that does not fit the caller's buffer is never handed back cut.
    ASSERT_EQ(FRL_UpdateRegistryEntry("LONG", std::string(FRL_REGISTRY_VALUE_SIZE, 'x').c_str()), 1);
    EXPECT_EQ(FRL_ReadRegistryEntry("LONG", buffer), 0);
}

TEST_F(Frl, RunLogIsOpenedInTheCurrentDirectory) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    FILE* log = FRL_OpenCacheLogFile("TIDEMARK.EXE");
    ASSERT_NE(log, nullptr);
    std::fputs("line\n", log);
    std::fclose(log);
    EXPECT_EQ(FRL_OpenCacheLogFile(nullptr), nullptr);
    fs::current_path(before);
    EXPECT_EQ(Read(dir_ + "/TIDEMARK.LOG"), "line\n");
}

TEST_F(Frl, SplashNoteHoldsForOneStartOfTheNamedProgram) {
    setenv("HL_LHOME", dir_.c_str(), 1);
    const std::string spool = Put("SYSTEM/$TIDEMARK.SPL", "MAIN.EXE HIDE_SPLASH_SCREEN");
    EXPECT_EQ(FRL_SkipLoadingSplashScreen("/opt/bin/other"), 0);
    EXPECT_EQ(FRL_SkipLoadingSplashScreen("/opt/bin/main"), 1);
    EXPECT_FALSE(fs::exists(spool));
    EXPECT_EQ(FRL_SkipLoadingSplashScreen("/opt/bin/main"), 0);
    unsetenv("HL_LHOME");
}

TEST_F(Frl, EnsureLatestVersionFollowsTheCacheSwitch) {
    setenv("HL_LHOME", (dir_ + "/l").c_str(), 1);
    setenv("HL_RHOME", (dir_ + "/r").c_str(), 1);
    Put("r/SYSTEM/HELP/MAIN.HLP", "help");
    fs::create_directories(dir_ + "/l/SYSTEM/HELP");
    setenv("HL_CACHE", "NO", 1);
    EXPECT_EQ(FRL_EnsureLatestVersion("MAIN.HLP", "SYSTEM\\HELP", "SYSTEM\\HELP", "CHELP"), 0);
    setenv("HL_CACHE", "yes", 1);
    EXPECT_EQ(FRL_EnsureLatestVersion("..\\MAIN.HLP", "SYSTEM\\HELP", "SYSTEM\\HELP", "CHELP"), 0);
    EXPECT_EQ(FRL_EnsureLatestVersion("MAIN.HLP", "SYSTEM\\HELP", "SYSTEM\\HELP", "CHELP"), FRL_COPIED);
    EXPECT_EQ(Read(dir_ + "/l/SYSTEM/HELP/MAIN.HLP"), "help");
    EXPECT_EQ(FRL_EnsureLatestVersion("MAIN.HLP", "SYSTEM\\HELP", "SYSTEM\\HELP", "CHELP"), FRL_LOCAL_CURRENT);
    for (const char* name : {"HL_LHOME", "HL_RHOME", "HL_CACHE"}) unsetenv(name);
}

}  // namespace
