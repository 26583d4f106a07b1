// End-to-end runs of the update program on local and network trees made by each test: the
// synchronisation rules, the log, the post-update batch, the launch, relocation and bad input.
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ferrule/tests/ferrule_fixture.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

namespace {

using ferruletest::FerruleRelocation;
using ferruletest::FerruleRun;

const std::string kStamp = "12/16/2026  03:04:05";

const char* const kSettings =
    "[MAIN]\n"
    "ApplicationName=Main Ledger\n"
    "SpecialCopyList=LIB\\A.DAT, LIB\\B.DAT, LIB\\C.DAT\n"
    "ExecutablesList=TOOL.EXE\n"
    "[MISC]\nUpdateHelpFiles=N\n"
    "[BIN]\nINCLUDE=*.*\nEXCLUDE=SKIP.*\n"
    "[LIB]\nINCLUDE=*.DAT\nRECURSION=N\n"
    "[MAP]\nINCLUDE=*.*\n"
    "[SYSTEM]\nINCLUDE=*.*\n";

TEST_F(FerruleRun, SynchronisesTheTreeRunsTheBatchAndStartsTheApplication) {
    WriteSettings(remote_, kSettings);
    Put(remote_ + "/BIN/PROG.EXE", "program");
    Put(remote_ + "/BIN/TOOL.EXE", "tool");
    Put(remote_ + "/BIN/SKIP.ME", "skipped");
    Put(remote_ + "/BIN/FRL.DLL", "never copied");
    Put(remote_ + "/BIN/KEEP.DAT", "new keep", 10);
    Put(remote_ + "/BIN/OLD.DAT", "older on the network", 7200);
    Put(remote_ + "/LIB/A.DAT", "alpha");
    Put(remote_ + "/LIB/README.TXT", "not a .DAT");
    Put(remote_ + "/LIB/SUB/X.DAT", "not recursed");
    Put(remote_ + "/MAP/SUB/Y.MAP", "recursed");
    Put(remote_ + "/SYSTEM/NOTES.TXT", "notes");
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    Put(remote_ + "/SYSTEM/TIDEPOST.BAT", "echo ran > batch-ran.txt\n");
    Put(remote_ + "/SYSTEM/HELP/A.HLP", "help");
    Put(remote_ + "/SYSTEM/HELP/STYLES.HLP", "styles");
    Put(local_ + "/BIN/KEEP.DAT", "kept", 3600);
    ASSERT_TRUE(os::SetFileAttributes(local_ + "/BIN/KEEP.DAT", os::kAttrReadOnly | os::kAttrArchive));
    Put(local_ + "/BIN/OLD.DAT", "newer here", 60);
    Put(remote_ + "/BIN/SYS.DAT", "new system file", 10);
    Put(local_ + "/BIN/SYS.DAT", "system file", 3600);
    ASSERT_TRUE(os::SetFileAttributes(local_ + "/BIN/SYS.DAT", os::kAttrReadOnly | os::kAttrSystem));

    ASSERT_EQ(Run({"MAIN", "/x", "y"}), 0);
    const std::string app = AppRecord();
    EXPECT_EQ(app, fs::canonical(local_ + "/SYSTEM").string() + "\t/x\ty\n");
    EXPECT_EQ(WaitFor(local_ + "/SYSTEM/batch-ran.txt"), "ran\n");

    const struct {
        const char* path;
        const char* content;  // null: must not exist
    } expected[] = {
        {"BIN/SYS.DAT", "system file"},
        {"BIN/PROG.EXE", "program"},     {"BIN/TOOL.EXE", "tool"},        {"BIN/SKIP.ME", nullptr},
        {"BIN/FRL.DLL", nullptr},        {"BIN/KEEP.DAT", "kept"},        {"BIN/OLD.DAT", "newer here"},
        {"LIB/A.DAT", "alpha"},          {"LIB/B.DAT", "alpha"},          {"LIB/C.DAT", nullptr},
        {"LIB/README.TXT", nullptr},     {"LIB/SUB", nullptr},            {"MAP/SUB/Y.MAP", "recursed"},
        {"SYSTEM/NOTES.TXT", "notes"},   {"SYSTEM/HELP/A.HLP", nullptr},  {"SYSTEM/HELP/STYLES.HLP", "styles"},
        {"SYSTEM/TIDEMARK.STP", nullptr},   // not taken while SYS.DAT could not be erased
        {"SYSTEM/TIDEPOST.BAT", "echo ran > batch-ran.txt\n"},
        {"SYSTEM/$TIDEMARK.SPL", "MAIN.EXE HIDE_SPLASH_SCREEN"},
    };
    for (const auto& e : expected) {
        const std::string path = local_ + "/" + e.path;
        if (e.content) EXPECT_EQ(Read(path), e.content) << e.path;
        else EXPECT_FALSE(fs::exists(path)) << e.path;
    }
    EXPECT_EQ(os::GetFileAttributes(local_ + "/BIN/KEEP.DAT"), int(os::kAttrReadOnly | os::kAttrArchive));

    const std::string log = Log();
    for (const std::string& line : {
             "Local file \"" + local_ + "/BIN/PROG.EXE\" not found. Getting from remote\t...\tSuccessful.\n",
             "Remote file \"" + remote_ + "/BIN/KEEP.DAT\" is newer. Getting from remote\t...\tLocal file \"" + local_ +
                 "/BIN/KEEP.DAT\" is marked as READ-ONLY and wasn't replaced.\n",
             "Local file \"" + local_ + "/BIN/OLD.DAT\" is newer. Local file left untouched.\n",
             "/BIN/SYS.DAT\" is newer. Getting from remote\t...\tUnable to erase existing file \"" + local_ +
                 "/BIN/SYS.DAT\".\nPermission denied\n",
             "Local file \"" + local_ + "/LIB/B.DAT\" not found. Getting from remote\t...\tSuccessful.\n",
             "\n\"" + local_ + "/SYSTEM/TIDEPOST.BAT\" was launched successfully.\n",
             std::string("/tests/ferrule-apps/main /x y\" was launched successfully.\n"),
             std::string("\nTIDEMARK: End log: "),
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
    EXPECT_EQ(log.back(), '\n');
    // TOOL.EXE came down once, through the executables list, before the BIN section saw it current.
    const std::string toolLine = "Local file \"" + local_ + "/BIN/TOOL.EXE\" not found.";
    EXPECT_EQ(log.find(toolLine), log.rfind(toolLine));
    EXPECT_NE(Record().find("STATUS\tStarting Main Ledger...\n"), std::string::npos);

    // Once the system mark is gone the next run replaces SYS.DAT and takes the stamp; the run after
    // finds the stamps equal: nothing is compared or copied and the batch stays put.
    ASSERT_TRUE(os::SetFileAttributes(local_ + "/BIN/SYS.DAT", 0));
    fs::remove(root_ + "/app.txt");
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_EQ(Read(local_ + "/BIN/SYS.DAT"), "new system file") << Log();
    EXPECT_EQ(Read(local_ + "/SYSTEM/TIDEMARK.STP"), kStamp);
    fs::remove(root_ + "/app.txt");
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    const std::string second = Log();
    EXPECT_NE(second.find("Time stamp matches in TIDEMARK.STP ("), std::string::npos) << second;
    EXPECT_EQ(second.find("Getting from remote"), std::string::npos) << second;
    EXPECT_EQ(second.find("TIDEPOST.BAT\" was launched"), std::string::npos) << second;
}

TEST_F(FerruleRun, DesignTreeAndHelpFilesFollowTheirSwitches) {
    struct Case {
        const char* application;
        const char* updateHelpFiles;
        bool designTree, allHelp;
    } cases[] = {{"MAIN", "N", false, false}, {"PLANSKETCH", "y", true, true}};
    for (const Case& c : cases) {
        fs::remove_all(local_);
        WriteSettings(remote_, std::string("[MAIN]\nApplicationName=Main\n[PLANSKETCH]\nApplicationName=Plans\n") +
                                   "[MISC]\nUpdateHelpFiles=" + c.updateHelpFiles +
                                   "\n[DD]\nINCLUDE=*.*\n[SYSTEM]\nINCLUDE=*.*\n");
        Put(remote_ + "/DD/PLAN.DD", "plan");
        Put(remote_ + "/SYSTEM/HELP/A.HLP", "help");
        Put(remote_ + "/SYSTEM/HELP/STYLES.HLP", "styles");
        EXPECT_EQ(Run({c.application}), 0);
        EXPECT_EQ(fs::exists(local_ + "/DD/PLAN.DD"), c.designTree) << c.application;
        EXPECT_EQ(fs::exists(local_ + "/SYSTEM/HELP/A.HLP"), c.allHelp) << c.application;
        EXPECT_TRUE(fs::exists(local_ + "/SYSTEM/HELP/STYLES.HLP")) << c.application;
    }
}

TEST_F(FerruleRun, WithoutTheCacheSwitchTheApplicationStartsUnsynchronised) {
    unsetenv("HL_CACHE");
    WriteSettings(local_, kSettings);
    WriteSettings(remote_, kSettings);
    Put(remote_ + "/BIN/PROG.EXE", "program");
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_NE(Log().find("HL_CACHE variable is set = NO. Ferrule skipped...\n"), std::string::npos) << Log();
    EXPECT_FALSE(fs::exists(local_ + "/BIN"));
}

TEST_F(FerruleRun, BadInputIsLoggedAndTheRunGoesOn) {
    WriteSettings(remote_,
                  "garbage without a section\n[unclosed\n=no key\n"
                  "[MAIN]\nSpecialCopyList=..\\..\\outside.txt, LIB\\IN.DAT, LIB\\OK.DAT, ..\\..\\escaped.txt\n"
                  "ExecutablesList=..\\EVIL.EXE, GOOD.EXE\n"
                  "[BIN]\nINCLUDE=*.*\n");
    Put(root_ + "/outside.txt", "outside the tree");
    Put(remote_ + "/LIB/OK.DAT", "ok");
    Put(remote_ + "/BIN/GOOD.EXE", "good");
    Put(remote_ + "/EVIL.EXE", "evil");
    fs::create_symlink(remote_ + "/BIN/nowhere", remote_ + "/BIN/GONE.DAT");
    // A network name holding backslashes would otherwise be looked up as a path into SYSTEM.
    Put(remote_ + "/BIN/..\\SYSTEM\\SNEAK.DAT", "sneaked in");
    Put(remote_ + "/SYSTEM/SNEAK.DAT", "sneaked in");
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", "12/31/1969  00:00:00");  // out of range: the run synchronises
    Put(local_ + "/SYSTEM/TIDEMARK.STP", "12/31/1969  00:00:00");

    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_EQ(Read(local_ + "/BIN/GOOD.EXE"), "good");
    EXPECT_FALSE(fs::exists(local_ + "/EVIL.EXE"));
    EXPECT_FALSE(fs::exists(root_ + "/escaped.txt"));
    EXPECT_FALSE(fs::exists(local_ + "/LIB/IN.DAT"));
    EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/SNEAK.DAT"));
    const std::string log = Log();
    for (const std::string& line : {
             "Invalid format in file " + local_ + "/SYSTEM/TIDEMARK.STP.\n",
             std::string("SpecialCopyList entry \"..\\..\\outside.txt\" to \"LIB\\IN.DAT\" leaves the product tree"),
             std::string("ExecutablesList entry \"..\\EVIL.EXE\" is not a file name in BIN and was refused.\n"),
             "Remote file \"" + remote_ + "/BIN/GONE.DAT\" was not found or could not be opened.\n",
             "Remote entry \"..\\SYSTEM\\SNEAK.DAT\" in \"" + remote_ + "/BIN\" is not a plain file name and was skipped.\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
}

TEST_F(FerruleRun, ANetworkTreeThatVanishesMidRunLosesNoLocalFile) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[BIN]\nINCLUDE=*.*\n");
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT", "E.DAT"}) {
        Put(remote_ + "/BIN/" + name, std::string("new ") + name);
        Put(local_ + "/BIN/" + name, "old", 3600);
    }
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    setenv("HL_FRL_VANISH_AFTER", "3", 1);  // the settings file and two files, then the tree is gone

    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_EQ(Read(local_ + "/BIN/A.DAT"), "new A.DAT");
    EXPECT_EQ(Read(local_ + "/BIN/B.DAT"), "new B.DAT");
    for (const char* name : {"C.DAT", "D.DAT", "E.DAT"}) EXPECT_EQ(Read(local_ + "/BIN/" + name), "old") << name;
    EXPECT_EQ(os::ListDirectory(local_ + "/BIN").size(), 5u);  // no half-copied files left behind
    EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/TIDEMARK.STP"));  // the next run synchronises again
    EXPECT_NE(Log().find("Remote file \"" + remote_ + "/BIN/C.DAT\" was not found or could not be opened.\n"),
              std::string::npos)
        << Log();
}

// A link back up the network tree is not followed round, and hidden temporary files of copies
// that an ended run left are removed, while one that a running copy holds is kept.
TEST_F(FerruleRun, LinkLoopsAndLeftoverTemporaryFiles) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[BIN]\nINCLUDE=*.*\n");
    Put(remote_ + "/BIN/A.DAT", "alpha");
    Put(remote_ + "/BIN/SUB/B.DAT", "beta");
    fs::create_directory_symlink(".", remote_ + "/BIN/SELF");
    fs::create_directory_symlink("..", remote_ + "/BIN/SUB/UP");
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    Put(local_ + "/BIN/.A.DAT.frl-Ab12Cd", "left by a killed run");
    Put(local_ + "/BIN/SUB/.B.DAT.frl-Xy34Zw", "left by a killed run");
    Put(local_ + "/BIN/.C.DAT.frl-Held01", "being written");
    const int held = ::open((local_ + "/BIN/.C.DAT.frl-Held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_EQ(Run({"MAIN"}), 0);
    ::close(held);
    EXPECT_EQ(Read(local_ + "/BIN/A.DAT"), "alpha");
    EXPECT_EQ(Read(local_ + "/BIN/SUB/B.DAT"), "beta");
    EXPECT_FALSE(fs::exists(local_ + "/BIN/SELF"));
    EXPECT_FALSE(fs::exists(local_ + "/BIN/SUB/UP"));
    EXPECT_FALSE(fs::exists(local_ + "/BIN/.A.DAT.frl-Ab12Cd"));
    EXPECT_FALSE(fs::exists(local_ + "/BIN/SUB/.B.DAT.frl-Xy34Zw"));
    EXPECT_TRUE(fs::exists(local_ + "/BIN/.C.DAT.frl-Held01"));
    const std::string log = Log();
    for (const std::string& line : {
             "Remote folder \"" + remote_ + "/BIN/SELF\" leads back to a folder being synchronised and was skipped.\n",
             "Remote folder \"" + remote_ + "/BIN/SUB/UP\" leads back to a folder being synchronised and was skipped.\n",
             "Temporary file \"" + local_ + "/BIN/.A.DAT.frl-Ab12Cd\" of an interrupted copy was removed.\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
}

// Programs and scripts that others may change on the network are neither copied nor run; the old
// local copy stays and the stamp is not taken, so the run after the administrator's mend copies them.
TEST_F(FerruleRun, CodeOthersMayChangeIsNotCopiedOrRun) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[BIN]\nINCLUDE=*.*\n[SYSTEM]\nINCLUDE=*.*\n");
    Put(remote_ + "/BIN/PROG.EXE", "new program");
    Put(remote_ + "/BIN/TOOL", "new tool");
    Put(remote_ + "/BIN/DATA.DAT", "data");
    Put(remote_ + "/SYSTEM/TIDEPOST.BAT", "echo ran > batch-ran.txt\n");
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    Put(local_ + "/BIN/PROG.EXE", "old program", 3600);
    fs::permissions(remote_ + "/BIN/PROG.EXE", fs::perms::group_write, fs::perm_options::add);
    fs::permissions(remote_ + "/BIN/TOOL", fs::perms::owner_exec | fs::perms::others_write, fs::perm_options::add);
    fs::permissions(remote_ + "/SYSTEM/TIDEPOST.BAT", fs::perms::others_write, fs::perm_options::add);

    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_EQ(Read(local_ + "/BIN/PROG.EXE"), "old program");
    EXPECT_FALSE(fs::exists(local_ + "/BIN/TOOL"));
    EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/TIDEPOST.BAT"));
    EXPECT_EQ(Read(local_ + "/BIN/DATA.DAT"), "data");
    EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/TIDEMARK.STP"));
    std::string log = Log();
    for (const std::string& line : {
             "Copy of \"" + remote_ + "/BIN/PROG.EXE\" refused (1004): a program, script or library must be owned by root",
             "Copy of \"" + remote_ + "/BIN/TOOL\" refused (1004)",
             "Copy of \"" + remote_ + "/SYSTEM/TIDEPOST.BAT\" refused (1004)",
             std::string("2 file(s) could not be updated; TIDEMARK.STP was left as it was"),
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
    EXPECT_EQ(log.find("TIDEPOST.BAT\" was launched"), std::string::npos) << log;

    for (const char* name : {"/BIN/PROG.EXE", "/BIN/TOOL", "/SYSTEM/TIDEPOST.BAT"})
        fs::permissions(remote_ + name, fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    fs::remove(root_ + "/app.txt");
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_EQ(Read(local_ + "/BIN/PROG.EXE"), "new program");
    EXPECT_EQ(Read(local_ + "/BIN/TOOL"), "new tool");
    EXPECT_EQ(WaitFor(local_ + "/SYSTEM/batch-ran.txt"), "ran\n");
    EXPECT_EQ(Read(local_ + "/SYSTEM/TIDEMARK.STP"), kStamp);
}

// A copy that fails (a file-size limit standing in for a full disk) keeps the old stamp, so the
// next run copies the file instead of reporting the tree as current.
TEST_F(FerruleRun, AFailedCopyIsTriedAgainByTheNextRun) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[LIB]\nINCLUDE=*.*\n");
    Put(remote_ + "/LIB/BIG.DAT", std::string(64 * 1024, 'b'));
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    const std::string ferrule = std::string(HL_BINARY_DIR) + "/bin/ferrule";
    ASSERT_EQ(os::StartProcess({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" MAIN", ferrule}, true, cwd_), 0);
    EXPECT_TRUE(os::ListDirectory(local_ + "/LIB").empty()) << "no part of the copy is left";
    EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/TIDEMARK.STP"));

    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_EQ(Read(local_ + "/LIB/BIG.DAT").size(), 64u * 1024);
    EXPECT_EQ(Read(local_ + "/SYSTEM/TIDEMARK.STP"), kStamp);
}

// A release published while a run is going (its files, then its stamp) is not taken as done: the
// run takes the stamp it compared at its start, so the next run brings the new release's files.
TEST_F(FerruleRun, AReleasePublishedDuringTheRunIsTheNextRunsToTake) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[LIB]\nINCLUDE=*.*\n");
    constexpr int kFiles = 1500;
    auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "F%04d.DAT", i);
        return std::string(text);
    };
    for (int i = 0; i < kFiles; ++i) Put(remote_ + "/LIB/" + name(i), "release 2");
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    const std::string ferrule = std::string(HL_BINARY_DIR) + "/bin/ferrule";
    const pid_t run = os::StartProcess({ferrule, "MAIN"}, false, cwd_);
    ASSERT_GT(run, 0);
    // Once the run has brought down its first files, release 3 replaces them and moves the stamp.
    for (int i = 0; i < 20000 && !fs::exists(local_ + "/LIB/" + name(0)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 5; ++i) Put(remote_ + "/LIB/" + name(i), "release 3");
    const std::string newStamp = "12/17/2026  03:04:05";
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", newStamp);
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    EXPECT_EQ(Read(local_ + "/SYSTEM/TIDEMARK.STP"), kStamp) << Log();

    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_EQ(Log().find("Time stamp matches"), std::string::npos) << Log();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Read(local_ + "/LIB/" + name(i)), "release 3") << name(i);
    EXPECT_EQ(Read(local_ + "/SYSTEM/TIDEMARK.STP"), newStamp);
}

// Two runs started at once on the same trees (two starts of the application) both bring the tree
// in step: a file the other run made after this one listed the folder is found the same and kept,
// a temporary file the other run is writing is not taken for a killed run's, and neither run
// reports a failure or leaves a file behind.
TEST_F(FerruleRun, TwoRunsAtOnceBothBringTheTreeInStep) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[BIN]\nINCLUDE=*.*\n");
    constexpr int kFiles = 500;
    auto twoRunsName = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "T%04d.DAT", i);
        return std::string(text);
    };
    for (int i = 0; i < kFiles; ++i) {
        Put(remote_ + "/BIN/" + twoRunsName(i), "network " + std::to_string(i));
        if (i % 3 == 0) Put(local_ + "/BIN/" + twoRunsName(i), "old", 3600);  // replaced by both
    }
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    const std::string ferrule = std::string(HL_BINARY_DIR) + "/bin/ferrule";
    const std::string otherCwd = root_ + "/cwd2";
    fs::create_directories(otherCwd);
    const pid_t first = os::StartProcess({ferrule, "MAIN"}, false, cwd_);
    const pid_t second = os::StartProcess({ferrule, "MAIN"}, false, otherCwd);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (pid_t run : {first, second}) {
        int status = -1;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(Read(local_ + "/BIN/" + twoRunsName(i)), "network " + std::to_string(i)) << twoRunsName(i);
    EXPECT_EQ(os::ListDirectory(local_ + "/BIN").size(), size_t(kFiles)) << "no temporary file left";
    EXPECT_EQ(Read(local_ + "/SYSTEM/TIDEMARK.STP"), kStamp);
    for (const std::string& log : {Log(), Read(otherCwd + "/TIDEMARK.LOG")})
        for (const char* failure : {"could not be updated", "failed (1002)", "failed (1003)"})
            EXPECT_EQ(log.find(failure), std::string::npos) << failure << "\n--- log:\n" << log;
}

// A network folder that cannot be listed (no right to read it, a failing disk) is not taken for an
// empty one: the run logs it and keeps the old stamp, and the run after the mend brings it in step.
TEST_F(FerruleRun, AFolderThatCannotBeListedKeepsTheStamp) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[LIB]\nINCLUDE=*.*\nRECURSION=Y\n");
    Put(remote_ + "/LIB/TOP.DAT", "top");
    Put(remote_ + "/LIB/D03/F.DAT", "new");
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    const std::string ferrule = std::string(HL_BINARY_DIR) + "/bin/ferrule";
    const std::string shim = "LD_PRELOAD=" + std::string(HL_BINARY_DIR) + "/lib/libhlfault.so";
    for (const char* error : {"EACCES", "EIO"}) {
        fs::remove_all(local_);
        ASSERT_EQ(os::StartProcess({"env", shim, "HL_FAULT_CALL=opendir", std::string("HL_FAULT_ERRNO=") + error,
                                    "HL_FAULT_MATCH=" + remote_ + "/LIB/D03", ferrule, "MAIN"},
                                   true, cwd_),
                  0)
            << error;
        EXPECT_EQ(Read(local_ + "/LIB/TOP.DAT"), "top") << error;
        EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/TIDEMARK.STP")) << error << "\n" << Log();
        EXPECT_NE(Log().find("Remote folder \"" + remote_ + "/LIB/D03\" could not be read"), std::string::npos)
            << error << "\n" << Log();
    }
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_EQ(Read(local_ + "/LIB/D03/F.DAT"), "new") << Log();
    EXPECT_EQ(Read(local_ + "/SYSTEM/TIDEMARK.STP"), kStamp);
}

// The copies are on the disk before the stamp says the tree is in step: when the local file system
// cannot write them out, the stamp stays old and the next run writes them out and takes it.
TEST_F(FerruleRun, TheStampIsTakenOnlyOnceTheCopiesAreOnTheDisk) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[LIB]\nINCLUDE=*.*\n");
    Put(remote_ + "/LIB/PRICE.DAT", "PRICE=200\n");
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    const std::string ferrule = std::string(HL_BINARY_DIR) + "/bin/ferrule";
    const std::string shimLog = root_ + "/shim.log";
    const std::string failing = "LD_PRELOAD=" + std::string(HL_BINARY_DIR) + "/lib/libhlfault.so";
    ASSERT_EQ(os::StartProcess({"env", failing, "HL_FAULT_CALL=fsync", "HL_FAULT_ERRNO=EIO",
                                "HL_FAULT_MATCH=" + local_ + "*", "HL_FAULT_LOG=" + shimLog, ferrule, "MAIN"},
                               true, cwd_),
              0);
    EXPECT_NE(Read(shimLog).find("fail fsync " + local_), std::string::npos) << "the copies were not synced";
    EXPECT_EQ(Read(local_ + "/LIB/PRICE.DAT"), "PRICE=200\n");
    EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/TIDEMARK.STP")) << Log();
    EXPECT_NE(Log().find("could not be written to the disk (Input/output error); TIDEMARK.STP was left"),
              std::string::npos)
        << Log();

    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_EQ(Read(local_ + "/SYSTEM/TIDEMARK.STP"), kStamp) << Log();
}

// A folder that cannot be made keeps the old stamp, so the next run (once the way is clear) brings
// the folder in step; pipes in the network tree, the relocation file among them, are skipped with
// a log line instead of holding the run for ever.
TEST_F(FerruleRun, UnmadeFoldersKeepTheStampAndPipesAreSkipped) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[LIB]\nINCLUDE=*.*\nRECURSION=Y\n");
    Put(remote_ + "/LIB/SUB/X.DAT", "x");
    Put(remote_ + "/LIB/TOP.DAT", "top");
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    ASSERT_EQ(mkfifo((remote_ + "/LIB/PIPE.DAT").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((remote_ + "/SYSTEM/TIDEMARK.MOV").c_str(), 0600), 0);
    Put(local_ + "/LIB/SUB", "a file where the folder goes");
    const std::string ferrule = std::string(HL_BINARY_DIR) + "/bin/ferrule";
    ASSERT_EQ(os::StartProcess({"timeout", "20", ferrule, "MAIN"}, true, cwd_), 0);
    EXPECT_EQ(Read(local_ + "/LIB/TOP.DAT"), "top");
    EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/TIDEMARK.STP")) << Log();
    EXPECT_NE(Log().find("PIPE.DAT\" is not a plain file"), std::string::npos) << Log();

    fs::remove(local_ + "/LIB/SUB");
    ASSERT_EQ(os::StartProcess({"timeout", "20", ferrule, "MAIN"}, true, cwd_), 0);
    EXPECT_EQ(Read(local_ + "/LIB/SUB/X.DAT"), "x") << Log();
    EXPECT_EQ(Read(local_ + "/SYSTEM/TIDEMARK.STP"), kStamp);
    EXPECT_FALSE(fs::exists(local_ + "/LIB/PIPE.DAT"));
}

// Libraries are code too: one others may change is not copied, by its name ("*.so*") or because it
// lands in the installation's library folder. A link is followed only when root or the
// installation's owner made it and what it leads to passes the program check.
TEST_F(FerruleRun, LibrariesAndLinksPassTheProgramCheck) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[LIB]\nINCLUDE=*.*\n");
    Put(remote_ + "/LIB/libvendor.so.1", "library");
    Put(remote_ + "/LIB/PLAIN.DAT", "data");
    Put(remote_ + "/LIB/OPEN.DAT", "anyone may change this");
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    fs::permissions(remote_ + "/LIB/libvendor.so.1", fs::perms::group_write, fs::perm_options::add);
    fs::permissions(remote_ + "/LIB/OPEN.DAT", fs::perms::others_write, fs::perm_options::add);
    fs::create_symlink(remote_ + "/LIB/OPEN.DAT", remote_ + "/LIB/LINKED.DAT");
    fs::create_symlink(remote_ + "/LIB/PLAIN.DAT", remote_ + "/LIB/SAFE.DAT");
    const bool root = geteuid() == 0;
    if (root) {   // a link made by another user, to a file that passes
        fs::create_symlink(remote_ + "/LIB/PLAIN.DAT", remote_ + "/LIB/THEIRS.DAT");
        ASSERT_EQ(lchown((remote_ + "/LIB/THEIRS.DAT").c_str(), 65534, 65534), 0);
    }
    // The library folder is the one the update fills: any file landing there is code. The
    // update's own library is there already.
    setenv("HL_LIBDIR", (local_ + "/LIB").c_str(), 1);
    fs::create_directories(local_ + "/LIB");
    fs::copy_file(std::string(HL_BINARY_DIR) + "/lib/libfrl.so", local_ + "/LIB/libfrl.so");
    ASSERT_EQ(Run({"MAIN"}), 0);
    unsetenv("HL_LIBDIR");
    EXPECT_FALSE(fs::exists(local_ + "/LIB/libvendor.so.1"));
    EXPECT_FALSE(fs::exists(local_ + "/LIB/OPEN.DAT")) << "group or others may write it, in the library folder";
    EXPECT_FALSE(fs::exists(local_ + "/LIB/LINKED.DAT"));
    EXPECT_FALSE(fs::exists(local_ + "/LIB/THEIRS.DAT"));
    EXPECT_EQ(Read(local_ + "/LIB/PLAIN.DAT"), "data");
    EXPECT_EQ(Read(local_ + "/LIB/SAFE.DAT"), "data");
    EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/TIDEMARK.STP"));
    const std::string log = Log();
    for (const std::string& line : {
             "Copy of \"" + remote_ + "/LIB/libvendor.so.1\" refused (1004)",
             "Copy of \"" + remote_ + "/LIB/LINKED.DAT\" refused (1004)",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n--- log:\n" << log;
    if (root) EXPECT_NE(log.find("/LIB/THEIRS.DAT\" refused (1004): a link must be made by root"), std::string::npos) << log;
}

// A folder of many files is brought in step several files at once, and comes out as if its files
// were taken one by one: every file is in step, the log keeps the folder's order, a refusal among
// them keeps the stamp, and two network names that differ only in letter case give one local file,
// as does a network name and a local file spelled in other letters.
TEST_F(FerruleRun, AFolderOfManyFilesComesOutAsIfTakenOneByOne) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[BIN]\nINCLUDE=*.*\n");
    enum Kind { kReplaced, kCurrent, kLocalNewer, kMissing };
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.DAT", i);
        names.push_back(name);
        const std::string remote = remote_ + "/BIN/" + name, local = local_ + "/BIN/" + name;
        switch (i % 4) {
            case kReplaced: Put(remote, "new"); Put(local, "old", 3600); break;
            case kCurrent:
                Put(remote, "new");
                Put(local, "new");
                fs::last_write_time(local, fs::last_write_time(remote));
                break;
            case kLocalNewer: Put(remote, "new", 3600); Put(local, "mine"); break;
            case kMissing: Put(remote, "new"); break;
        }
    }
    Put(remote_ + "/BIN/PROG.EXE", "program");
    fs::permissions(remote_ + "/BIN/PROG.EXE", fs::perms::group_write, fs::perm_options::add);
    // A local file spelled in other letters is the one compared and replaced: no second file.
    Put(remote_ + "/BIN/MIXED.DAT", "new");
    Put(local_ + "/BIN/Mixed.dat", "old", 3600);
    // Pairs of names listed one right after the other: the later (and newer) replaces the first.
    std::vector<std::string> pairs;
    for (int i = 0; i < 16; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.DA", i);
        pairs.push_back(name);
        Put(remote_ + "/BIN/" + name + "T", "upper", 100);
        Put(remote_ + "/BIN/" + name + "t", "lower");
    }
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);

    ASSERT_EQ(Run({"MAIN"}), 0);
    const std::string log = Log();
    size_t last = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(Read(local_ + "/BIN/" + names[i]), i % 4 == kLocalNewer ? "mine" : "new") << names[i];
        if (i % 4 == kCurrent) continue;
        const size_t at = log.find("/BIN/" + names[i] + "\" ");
        ASSERT_NE(at, std::string::npos) << names[i] << "\n--- log:\n" << log;
        EXPECT_GT(at, last) << names[i] << " is logged out of the folder's order\n--- log:\n" << log;
        last = at;
    }
    EXPECT_EQ(Read(local_ + "/BIN/Mixed.dat"), "new");
    EXPECT_FALSE(fs::exists(local_ + "/BIN/MIXED.DAT"));
    EXPECT_FALSE(fs::exists(local_ + "/BIN/PROG.EXE"));
    for (const std::string& pair : pairs) {
        EXPECT_EQ(Read(local_ + "/BIN/" + pair + "T"), "lower") << pair << "T: the later, newer name replaces it";
        EXPECT_FALSE(fs::exists(local_ + "/BIN/" + pair + "t")) << pair << "t";
    }
    EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/TIDEMARK.STP"));
    EXPECT_NE(log.find("Copy of \"" + remote_ + "/BIN/PROG.EXE\" refused (1004)"), std::string::npos) << log;
    EXPECT_NE(log.find("1 file(s) could not be updated;"), std::string::npos) << log;
}

// The files of a tree of small folders are brought in step while the walk goes on into the next
// folders, and the log still reads as the walk: each file in its place, and a line of the walk's
// own (a pipe skipped) after the files before it and before the files after it.
TEST_F(FerruleRun, ATreeOfSmallFoldersIsLoggedInTheWalksOrder) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[BIN]\nINCLUDE=*.*\n");
    std::vector<std::string> walk;  // names below BIN in the order the walk meets them
    const auto add = [&](const std::string& name) {
        Put(remote_ + "/BIN/" + name, "new " + name);
        walk.push_back(name);
    };
    for (const char* prefix : {"A", "D1/F", "D2/F", "D3/F", "M"}) {
        for (int i = 0; i < 8; ++i) {
            add(prefix + std::string("0") + char('0' + i) + ".DAT");
            if (std::string(prefix) == "D2/F" && i == 4) {
                ASSERT_EQ(mkfifo((remote_ + "/BIN/D2/F04P").c_str(), 0600), 0);
                walk.push_back("D2/F04P");
            }
        }
    }
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);

    ASSERT_EQ(Run({"MAIN"}), 0);
    const std::string log = Log();
    size_t last = 0;
    for (const std::string& name : walk) {
        const bool pipe = name == "D2/F04P";
        if (!pipe) EXPECT_EQ(Read(local_ + "/BIN/" + name), "new " + name);
        const size_t at = pipe ? log.find("\"" + remote_ + "/BIN/" + name + "\" is not a plain file")
                               : log.find("/BIN/" + name + "\" not found");
        ASSERT_NE(at, std::string::npos) << name << "\n--- log:\n" << log;
        EXPECT_GT(at, last) << name << " is logged out of the walk's order\n--- log:\n" << log;
        last = at;
    }
    EXPECT_EQ(Read(local_ + "/SYSTEM/TIDEMARK.STP"), kStamp) << log;
}

// A copy has the network file's mode (writable by its owner) whatever the program's file mode
// mask or the local folder's default access list would give a file made there.
TEST_F(FerruleRun, CopiesKeepTheNetworkModeWhateverTheMaskOrTheFolderDefaults) {
    WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[BIN]\nINCLUDE=*.*\n");
    Put(remote_ + "/BIN/TOOL", "tool");
    Put(remote_ + "/BIN/DATA.DAT", "data");
    Put(remote_ + "/BIN/NOTE.TXT", "read only");
    ::chmod((remote_ + "/BIN/TOOL").c_str(), 0755);
    ::chmod((remote_ + "/BIN/DATA.DAT").c_str(), 0644);
    ::chmod((remote_ + "/BIN/NOTE.TXT").c_str(), 0444);
    Put(remote_ + "/SYSTEM/TIDEMARK.STP", kStamp);
    // A default access list "u::rwx,g::---,o::---", in the form the kernel keeps it.
    const unsigned char owner_only[] = {2, 0, 0, 0,                           // version
                                        0x01, 0, 07, 0, 0xff, 0xff, 0xff, 0xff,  // owner
                                        0x04, 0, 0, 0, 0xff, 0xff, 0xff, 0xff,   // group
                                        0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};  // others
    const std::string ferrule = std::string(HL_BINARY_DIR) + "/bin/ferrule";
    for (const char* mask : {"022", "077"}) {
        for (bool defaults : {false, true}) {
            fs::remove_all(local_);
            fs::create_directories(local_ + "/BIN");
            if (defaults && ::setxattr((local_ + "/BIN").c_str(), "system.posix_acl_default", owner_only,
                                       sizeof owner_only, 0) != 0)
                continue;  // no access lists on this file system
            const std::string script = std::string("umask ") + mask + "; exec \"$0\" MAIN";
            ASSERT_EQ(os::StartProcess({"/bin/sh", "-c", script, ferrule}, true, cwd_), 0);
            const std::string when = std::string("mask ") + mask + (defaults ? ", default access list" : "");
            struct stat info {};
            for (auto [name, mode] : {std::pair{"TOOL", 0755}, {"DATA.DAT", 0644}, {"NOTE.TXT", 0644}}) {
                ASSERT_EQ(::stat((local_ + "/BIN/" + name).c_str(), &info), 0) << name << ", " << when << "\n" << Log();
                EXPECT_EQ(info.st_mode & 07777, mode_t(mode)) << name << ", " << when;
            }
        }
    }
}

// Started from a folder whose name holds a blank, with an argument holding one: each stays one word.
TEST_F(FerruleRun, AProgramPathWithABlankStartsTheApplication) {
    setenv("HL_CACHE", "NO", 1);
    fs::create_directories(root_ + "/my apps");
    fs::create_symlink(std::string(HL_BINARY_DIR) + "/bin/ferrule", root_ + "/my apps/ferrule");
    ASSERT_EQ(os::StartProcess({root_ + "/my apps/ferrule", "MAIN", "two words", "x"}, true, cwd_), 0);
    EXPECT_EQ(AppRecord(), fs::canonical(cwd_).string() + "\ttwo words\tx\n");
    EXPECT_NE(Log().find("main two words x\" was launched successfully.\n"), std::string::npos) << Log();
}

TEST_F(FerruleRun, AnswersHelpAndStartsNothing) {
    const std::string ferrule = std::string(HL_BINARY_DIR) + "/bin/ferrule";
    ASSERT_EQ(os::StartProcess({"/bin/sh", "-c", "exec \"$0\" --help > help.txt", ferrule}, true, cwd_), 0);
    EXPECT_EQ(Read(cwd_ + "/help.txt").rfind("usage: ferrule APPLICATION", 0), 0u) << Read(cwd_ + "/help.txt");
    EXPECT_FALSE(fs::exists(cwd_ + "/TIDEMARK.LOG"));
    EXPECT_FALSE(fs::exists(root_ + "/record.txt"));
}

TEST_F(FerruleRun, LaunchOutcomes) {
    setenv("HL_CACHE", "NO", 1);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string inRecord;
        std::string inLog;
        bool started;
    } cases[] = {
        {{}, 0, "There is no application to launch.\\nProgram terminating.", "There is no application to launch. Program terminating.\n", false},
        {{"TIDEMARK"}, 1, "HALCYON Ferrule\tINFORMATION\tOK\tHALCYON Ferrule cannot be used to updated itself.", "", false},
        {{"nope"}, 0, "Application not started. NOPE not found.", "Application not started. NOPE not found.\n", false},
        {{"MAIN.EXE", "a"}, 0, "STATUS\tStarting HALCYON MAIN...", "main a\" was launched successfully.\n", true},
        {{"main.exe"}, 0, "STATUS\tStarting HALCYON main.exe...", "main\" was launched successfully.\n", true},
    };
    for (const Case& c : cases) {
        fs::remove(root_ + "/record.txt");
        fs::remove(root_ + "/app.txt");
        EXPECT_EQ(Run(c.args), c.exitCode) << c.inRecord;
        EXPECT_NE(Record().find(c.inRecord), std::string::npos) << c.inRecord << "\n" << Record();
        EXPECT_NE(Log().find(c.inLog), std::string::npos) << c.inLog << "\n" << Log();
        EXPECT_NE(Log().find("TIDEMARK: End log: "), std::string::npos);
        if (c.started) {
            EXPECT_FALSE(AppRecord().empty()) << c.inRecord;
        }
    }
}

TEST_F(FerruleRun, AMissingOrIncompleteLibraryEndsTheRun) {
    const std::string empty = root_ + "/nolib";
    fs::create_directories(empty);
    struct Case {
        std::string libraryDirectory;
        int exitCode;
        std::string message;
    } cases[] = {
        {empty, 1, "MESSAGEBOX\tferrule\tNONE\tOK\tUnable to load Ferrule DLL.\\n Program terminating\tOK\n"},
        {std::string(HL_BINARY_DIR) + "/tests/frl-incomplete", 0,
         "MESSAGEBOX\tHALCYON Ferrule\tEXCLAMATION\tOK\tIncorrect FRL.DLL version.\\nA required function could not be "
         "loaded.\tOK\n"},
    };
    for (const Case& c : cases) {
        fs::remove(root_ + "/record.txt");
        setenv("HL_LIBDIR", c.libraryDirectory.c_str(), 1);
        EXPECT_EQ(Run({"MAIN"}), c.exitCode);
        EXPECT_EQ(Record(), "BITMAP\tbuiltin:ferrule-splash\n" + c.message);
        EXPECT_FALSE(fs::exists(cwd_ + "/TIDEMARK.LOG"));
    }
}


TEST_F(FerruleRelocation, AcceptedMoveIsStoredAndFollowed) {
    setenv("HL_APPFRAME_ANSWERS", "YES", 1);
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_EQ(Stored(), "HL_RHOME=" + moved_ + "\n");
    EXPECT_EQ(Read(local_ + "/BIN/NEW_TREE.DAT"), "new tree");
    EXPECT_FALSE(fs::exists(local_ + "/BIN/OLD_TREE.DAT"));
    EXPECT_FALSE(fs::exists(local_ + "/SYSTEM/TIDEMARK.MOV"));
    const std::string log = Log();
    EXPECT_NE(log.find("Prompting user to accept changes for HL_RHOME environment variable:\n\tfrom\t" + remote_ +
                       "\n\tto\t" + moved_ + "\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Registry was updated successfully with:\n\tHL_RHOME = \"" + moved_ + "\".\n\n"), std::string::npos);
    EXPECT_NE(Record().find("QUESTION\tYESNO\tYour administrator has changed the directory\\nto obtain software "
                            "updates from. Do you wish\\nto accept the change? If so, your registry\\n will be "
                            "updated.\\n\\nOLD:\\t" + remote_ + "\\nNEW:\\t" + moved_ + "\\n\tYES\n"),
              std::string::npos)
        << Record();

    // Next time the stored home is the network home, and a move file naming it asks nothing.
    fs::remove(root_ + "/record.txt");
    fs::remove(root_ + "/app.txt");
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_EQ(Record().find("MESSAGEBOX"), std::string::npos) << Record();
    EXPECT_NE(Record().find("Starting Moved..."), std::string::npos) << Record();
}

// A move file naming a directory longer than the registry keeps is refused whole: cut (inside a
// character here), it would name another directory, which the user would be asked to accept.
TEST_F(FerruleRelocation, AMoveLongerThanTheRegistryKeepsIsRefusedNotCut) {
    std::string longHome = root_ + "/";
    while (longHome.size() < 1100) longHome += "\u00E9";
    Put(remote_ + "/SYSTEM/TIDEMARK.MOV", longHome + "\n");
    setenv("HL_APPFRAME_ANSWERS", "YES", 1);
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_FALSE(fs::exists(root_ + "/frl/registry.txt")) << Stored();
    EXPECT_EQ(Record().find("QUESTION"), std::string::npos) << Record();
    EXPECT_NE(Log().find("TIDEMARK.MOV is longer than 1023 bytes; the move is not followed."), std::string::npos) << Log();
    EXPECT_EQ(Read(local_ + "/BIN/OLD_TREE.DAT"), "old tree");
}

// A registry with a second name (a hard-link backup of the home folder leaves one) takes the
// accepted move: both names read the new home.
TEST_F(FerruleRelocation, AcceptedMoveIsStoredInAHardLinkedRegistry) {
    fs::create_directories(root_ + "/frl");
    {
        std::ofstream registry(root_ + "/frl/registry.txt");
        registry << "OTHER=kept\n";
    }
    fs::create_hard_link(root_ + "/frl/registry.txt", root_ + "/registry-backup.txt");
    setenv("HL_APPFRAME_ANSWERS", "YES", 1);
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_EQ(Record().find("Unexpected Error updating the registry."), std::string::npos) << Record();
    EXPECT_NE(Stored().find("HL_RHOME=" + moved_ + "\n"), std::string::npos) << Stored();
    EXPECT_NE(Stored().find("OTHER=kept\n"), std::string::npos) << Stored();
    EXPECT_EQ(Read(root_ + "/registry-backup.txt"), Stored());
    EXPECT_EQ(fs::hard_link_count(root_ + "/frl/registry.txt"), 2u);
}

TEST_F(FerruleRelocation, DeclinedMoveKeepsTheOldTree) {
    setenv("HL_APPFRAME_ANSWERS", "NO", 1);
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_FALSE(fs::exists(root_ + "/frl/registry.txt"));
    EXPECT_EQ(Read(local_ + "/BIN/OLD_TREE.DAT"), "old tree");
    EXPECT_NE(Log().find("Registry update was cancelled by the user.\n\n"), std::string::npos);
}

// Without a terminal or a scripted answer the question cannot be asked: the move is not followed,
// and the log says it was not asked rather than that the user declined.
TEST_F(FerruleRelocation, AQuestionNobodyCouldAnswerIsNotTakenForNo) {
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(fs::exists(root_ + "/frl/registry.txt"));
    EXPECT_EQ(Log().find("cancelled by the user"), std::string::npos) << Log();
    EXPECT_NE(Log().find("the question could not be asked (no terminal or display)"), std::string::npos) << Log();
    EXPECT_NE(Record().find("\tNOT ASKED\n"), std::string::npos) << Record();
}

TEST_F(FerruleRelocation, ALocalDefinitionOfTheNetworkHomeStopsTheSynchronisation) {
    setenv("HL_RHOME", remote_.c_str(), 1);
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_FALSE(fs::exists(local_ + "/BIN/OLD_TREE.DAT"));
    EXPECT_FALSE(fs::exists(root_ + "/frl/registry.txt"));
    EXPECT_NE(Log().find("overriding the registry entry. Please modify your local \nvariable to the new settings "
                         "before continuing ( Current:" + remote_ + " New:" + moved_ + " ).\n"),
              std::string::npos)
        << Log();
    EXPECT_NE(Record().find("HALCYON Ferrule\tSTOP\tOK\t"), std::string::npos);
}

TEST_F(FerruleRelocation, AMoveToAMissingTreeStartsTheApplicationUnsynchronised) {
    Put(remote_ + "/SYSTEM/TIDEMARK.MOV", root_ + "/nowhere");
    setenv("HL_APPFRAME_ANSWERS", "YES", 1);
    ASSERT_EQ(Run({"MAIN"}), 0);
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_FALSE(fs::exists(local_ + "/BIN/OLD_TREE.DAT"));
    EXPECT_NE(Log().find("Cannot find or access HL_RHOME ( \"" + root_ + "/nowhere\" ). Ferrule skipped...\n"),
              std::string::npos)
        << Log();
}

}  // namespace
