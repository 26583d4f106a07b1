// Tests of the resource-compiler launcher: the environment from FRL and the start of the
// compiler (a stand-in that records its arguments and environment).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/os/os.h"
#include "rclaunch/rclaunch.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

class RcLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("rclaunch-test");
        fs::create_directories(dir_ + "/frl");
        setenv("HL_FRL_HOME", (dir_ + "/frl").c_str(), 1);
        setenv("FAKE_PANELCC_RECORD", (dir_ + "/panelcc.txt").c_str(), 1);
        setenv("PATH", (std::string(HL_BINARY_DIR) + "/tests/rclaunch-tools:/usr/bin:/bin").c_str(), 1);
        // Values from the shell that started the tests would otherwise reach the compiler and
        // spoil the "(unset)" lines expected in its record.
        for (const char* name : {"HL_LIBDIR", "HL_PATH", "VE_VEVO", "HL_LHOME", "HL_RHOME", "HL_CACHE", "ZMXPIPESINI"})
            unsetenv(name);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the launcher; its standard output goes to out.
    int Run(const std::vector<std::string>& args, std::string& out) {
        const std::string program = std::string(HL_BINARY_DIR) + "/bin/rclaunch";
        std::vector<std::string> words = {program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of words, so words must not change until the child is
        // started.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const std::string outPath = dir_ + "/stdout.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opened as descriptor 1 in the child only. O_TRUNC drops the output of an earlier run in
        // the same test.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        os::ReadWholeFile(outPath, out);
        // -1 stands for a launcher that did not start or did not exit normally; it cannot be
        // mistaken for an exit code, which is 0 to 255.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string CompilerRecord() {
        std::string text;
        for (int i = 0; i < 200 && !os::ReadWholeFile(dir_ + "/panelcc.txt", text); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return text;
    }
    std::string dir_;
};

TEST_F(RcLaunch, StartsTheCompilerWithItsArgumentsAndTheSuiteEnvironment) {
    // The two null entries count as places: HL_PATH, null, VE_VEVO, NULL, HL_CACHE and ZMXPIPESINI
    // make six, so HL_LHOME is seventh and must stay unset.
    ASSERT_TRUE(os::WriteWholeFile(dir_ + "/frl/environment.txt",
                                   "HL_PATH=/suite/path\nnull\nVE_VEVO=/suite/res\nNULL\nHL_CACHE=YES\nZMXPIPESINI=/x\n"
                                   "HL_LHOME=/a/seventh/entry/is/not/used\n"));
    struct Case {
        std::vector<std::string> args;
        std::string arguments;
    } cases[] = {
        {{}, ""},
        {{"form one.rc", "-o", "out"}, "arg=form\narg=one.rc\narg=-o\narg=out\n"},  // joined with blanks
    };
    for (const Case& c : cases) {
        // Without this the second case could read the first one's record before its own compiler
        // has written.
        fs::remove(dir_ + "/panelcc.txt");
        std::string out;
        EXPECT_EQ(Run(c.args, out), 0);
        EXPECT_EQ(out, "");
        EXPECT_EQ(CompilerRecord(), c.arguments +
                                        "env HL_PATH=/suite/path\nenv VE_VEVO=/suite/res\nenv HL_LHOME=(unset)\n"
                                        "env HL_RHOME=(unset)\nenv HL_CACHE=YES\nenv ZMXPIPESINI=/x\n");
    }
}

TEST_F(RcLaunch, FailuresPrintOneMessageAndSetTheExitCode) {
    // One empty folder serves as a library folder without FRL and as a PATH without a compiler.
    const std::string empty = dir_ + "/empty";
    fs::create_directories(empty);
    struct Case {
        const char* what;
        const char* environmentFile;  // null: none
        const char* libraryDirectory;  // null: the build's
        const char* path;              // null: the stand-in compiler's folder
        int exitCode;
        std::string out;
    } cases[] = {
        {"no FRL", nullptr, empty.c_str(), nullptr, 2, "ERROR: Required component (FRL.DLL) could not be loaded\n"},
        {"refused entry", "A=1\n=bad\n", nullptr, nullptr, 2, "ERROR: An entry of the suite's environment could not be set\n"},
        {"no compiler", nullptr, nullptr, empty.c_str(), 1, "ERROR: Unable to locate PANELCC.EXE in PATH.\n"},
    };
    for (const Case& c : cases) {
        fs::remove(dir_ + "/frl/environment.txt");
        // The last case has no environment file, yet expects exit code 1 and not 2: a missing file
        // is no failure of the environment.
        if (c.environmentFile) {
            ASSERT_TRUE(os::WriteWholeFile(dir_ + "/frl/environment.txt", c.environmentFile));
        }
        if (c.libraryDirectory) setenv("HL_LIBDIR", c.libraryDirectory, 1);
        else unsetenv("HL_LIBDIR");
        const std::string oldPath = std::getenv("PATH");
        if (c.path) setenv("PATH", c.path, 1);
        std::string out;
        EXPECT_EQ(Run({"x.rc"}, out), c.exitCode) << c.what;
        setenv("PATH", oldPath.c_str(), 1);
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_FALSE(fs::exists(dir_ + "/panelcc.txt")) << c.what;
    }
}

TEST_F(RcLaunch, ACompilerThatCannotStartIsReported) {
    const std::string tools = dir_ + "/tools";
    ASSERT_TRUE(os::MakeDirectories(tools));
    ASSERT_TRUE(os::WriteWholeFile(tools + "/panelcc", "not a program"));
    // Without the execute permission the file can be found but not started, which leads to the
    // second failure of LaunchCompiler.
    fs::permissions(tools + "/panelcc", fs::perms::owner_read | fs::perms::owner_write);
    setenv("PATH", tools.c_str(), 1);
    std::string out;
    EXPECT_EQ(Run({"x.rc", "y"}, out), 1);
    // Only the beginning is compared, since the reason after it is the system's text.
    EXPECT_EQ(out.rfind("Launching x.rc failed with Winerror=", 0), 0u) << out;
}

TEST_F(RcLaunch, EntriesBeforeARefusedOneAreAlreadySet) {
    char* array[] = {const_cast<char*>("RCL_A=1"), const_cast<char*>("NULL"), const_cast<char*>("RCL_B=2"),
                     const_cast<char*>("null"),    const_cast<char*>("=refused"), const_cast<char*>("RCL_C=3"),
                     nullptr};
    EXPECT_EQ(rclaunch::ApplyEnvironment(array), 0);
    EXPECT_STREQ(std::getenv("RCL_A"), "1");
    EXPECT_STREQ(std::getenv("RCL_B"), "2");
    EXPECT_EQ(std::getenv("RCL_C"), nullptr);
    EXPECT_EQ(rclaunch::ApplyEnvironment(nullptr), 0);
    // With the refused fifth entry replaced, the loop reaches RCL_C in the sixth and last place.
    array[4] = const_cast<char*>("RCL_D=4");
    EXPECT_EQ(rclaunch::ApplyEnvironment(array), 1);
    EXPECT_STREQ(std::getenv("RCL_C"), "3");
}

TEST_F(RcLaunch, AnswersHelpAndStartsNothing) {
    std::string out;
    EXPECT_EQ(Run({"--help"}, out), 0);
    EXPECT_EQ(out.rfind("usage: rclaunch", 0), 0u) << out;
    // The absence of a record cannot be polled for, so a compiler started by mistake gets 200 ms
    // to write one.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(dir_ + "/panelcc.txt"));
}

}  // namespace
