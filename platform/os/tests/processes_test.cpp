// Programs start from an argument vector; words are never re-read by a shell.
#include <gtest/gtest.h>
#include <cerrno>
#include <cstdlib>

#include "platform/os/os.h"

namespace {

TEST(OsProcesses, CommandLinesSplitOnBlanksOnly) {
    EXPECT_EQ(os::SplitCommandLine("  prog  a;b  'c d' "),
              (std::vector<std::string>{"prog", "a;b", "'c", "d'"}));
}

TEST(OsProcesses, ArgumentsReachTheProgramUnchanged) {
    std::string dir = os::MakeTempDirectory("os-proc-");
    std::string out = dir + "/out";
    // A word with shell syntax is passed as one argument, not run.
    int rc = os::StartProcess({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", "$(touch x);", out}, true);
    EXPECT_EQ(rc, 0);
    std::string bytes;
    os::ReadWholeFile(out, bytes);
    EXPECT_EQ(bytes, "$(touch x);");
    EXPECT_FALSE(os::FileExists("x"));
    os::WriteWholeFile(dir + "/POST.BAT", "exit 7\n");
    EXPECT_EQ(os::StartProcess({dir + "/post.bat"}, true), 7);
    errno = 0;
    EXPECT_EQ(os::StartProcess({dir + "/no-such-program"}, true), -1);
    EXPECT_EQ(errno, ENOENT);
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
