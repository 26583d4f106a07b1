// The fault shim, preloaded into a sanitized probe: each call kind fails for matching paths only,
// after the calls it lets through and for as many calls as it is told, and a kill at a rename
// leaves the file of the renames before.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/os.h"

namespace {

// Runs the probe in a child process with the shim preloaded, then judges the run by its exit
// status, its captured output, the shim's log and the file it wrote. The fixture keeps all of
// these in a temporary folder of its own. Fault settings are set only in the child's environment,
// so the checks in the test process use the real file calls. Each run truncates the output file,
// while the log grows until a test removes it.
const std::string kShim = std::string(HL_BINARY_DIR) + "/lib/libhlfault.so";
const std::string kProbe = std::string(HL_BINARY_DIR) + "/tests/faultshim_probe";

// The result of the read is dropped: a log the shim never had reason to create reads as empty
// text, which the first test relies on.
std::string ReadFile(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

struct ProbeRun {
    int status;  // exit code, or 128 + signal
    std::string output;
};

class FaultShim : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("faultshim");
        ASSERT_FALSE(dir_.empty());
        log_ = dir_ + "/faults.log";
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    ProbeRun Probe(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        std::string out = dir_ + "/out.txt";
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            std::vector<std::string> all = env;
            all.push_back("LD_PRELOAD=" + kShim);
            all.push_back("HL_FAULT_LOG=" + log_);
            // putenv keeps the pointer it is given instead of copying, so the vector must be
            // complete before this loop and stay alive until execv.
            for (const std::string& e : all) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv{const_cast<char*>(kProbe.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails; _exit keeps the forked copy from running the test
            // program's exit handlers.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A probe killed by SIGKILL (9) gives 137, distinct from its own exit codes 0, 1 and 2.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(out)};
    }

    std::string dir_, log_;
};

TEST_F(FaultShim, EachCallFailsForMatchingPathsOnly) {
    struct Case {
        const char* how;
        const char* call;
        const char* err;
        const char* said;
    } cases[] = {
        {"whole", "open", "ENOSPC", "No space left on device"},
        {"whole", "write", "ENOSPC", "No space left on device"},
        {"whole", "fsync", "EIO", "Input/output error"},
        {"whole", "rename", "EIO", "Input/output error"},
        {"stream", "open", "EIO", "Input/output error"},
        {"stream", "write", "ENOSPC", "No space left on device"},
        {"copy", "write", "EIO", "Input/output error"},
        {"sqlite", "write", "ENOSPC", ""},
        {"sqlite", "fsync", "EIO", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.call);
        std::string file = dir_ + "/KEEP.DAT";
        std::filesystem::remove(file);
        std::filesystem::remove(log_);
        std::vector<std::string> env = {"HL_FAULT_MATCH=*KEEP.DAT*", std::string("HL_FAULT_CALL=") + c.call,
                                        std::string("HL_FAULT_ERRNO=") + c.err};
        // Another file passes untouched.
        ProbeRun other = Probe({c.how, dir_ + "/OTHER.DAT", "x"}, env);
        EXPECT_EQ(other.status, 0) << other.output;
        EXPECT_EQ(ReadFile(log_), "");
        // SQLite has to start without the file, as plain text is not a database it could open.
        if (std::string(c.how) != "sqlite") ASSERT_TRUE(os::WriteWholeFile(file, "old"));
        ProbeRun run = Probe({c.how, file, "new"}, env);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_NE(ReadFile(log_).find(std::string("fail ") + c.call + " "), std::string::npos) << ReadFile(log_);
        // Only this writer is held to keeping the old content: the stream and copy writers
        // truncate the target on opening it. The exact listing also catches a temporary file left
        // behind.
        if (std::string(c.how) == "whole") {
            EXPECT_EQ(ReadFile(file), "old");
            EXPECT_EQ(os::ListDirectory(dir_), (std::vector<std::string>{"KEEP.DAT", "OTHER.DAT", "faults.log", "out.txt"}));
        }
    }
}

TEST_F(FaultShim, LetsCallsThroughThenFailsOrKills) {
    std::string file = dir_ + "/KEEP.DAT";
    // The saves write v, v1 and v2. Renames 0 and 1 pass and rename 2 fails, so v1 stays. The
    // pattern needs no stars because a rename is also matched on its target name.
    ProbeRun failed = Probe({"whole", file, "v", "3"},
                       {"HL_FAULT_MATCH=KEEP.DAT", "HL_FAULT_CALL=rename", "HL_FAULT_ERRNO=EIO", "HL_FAULT_AFTER=2"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.output, "ok\nok\nfailed Input/output error\n");
    EXPECT_EQ(ReadFile(file), "v1");
    // Only the first write fails; the saves of x1 and x2 then land.
    ProbeRun passing = Probe({"whole", file, "x", "3"}, {"HL_FAULT_MATCH=*KEEP.DAT*", "HL_FAULT_CALL=write", "HL_FAULT_COUNT=1"});
    EXPECT_EQ(passing.output, "failed No space left on device\nok\nok\n");
    EXPECT_EQ(ReadFile(file), "x2");
    std::string arm = dir_ + "/armed";
    std::vector<std::string> armed = {"HL_FAULT_MATCH=*KEEP.DAT*", "HL_FAULT_CALL=write", "HL_FAULT_ARMED_BY=" + arm};
    EXPECT_EQ(Probe({"whole", file, "y"}, armed).output, "ok\n") << "idle until armed";
    ASSERT_TRUE(os::WriteWholeFile(arm, ""));
    EXPECT_EQ(Probe({"whole", file, "z"}, armed).output, "failed No space left on device\n");
    EXPECT_EQ(ReadFile(file), "y");
    std::filesystem::remove(log_);
    // The slash makes the shim match the whole path. The first rename lands w; the second kills
    // the probe before w1 replaces it, after the log line is written.
    ProbeRun killed = Probe({"whole", file, "w", "3"}, {"HL_FAULT_MATCH=" + dir_ + "/KEEP*", "HL_FAULT_CALL=kill", "HL_FAULT_AFTER=1"});
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    EXPECT_EQ(ReadFile(file), "w");
    EXPECT_EQ(ReadFile(log_), "pass rename " + file + "\nkill rename " + file + "\n");
}

// A disk that breaks at a sync: the sync fails, and so does every write and sync after it, while
// the writes before went through.
TEST_F(FaultShim, ABrokenDiskFailsEveryWriteAfterItsFirstFailedSync) {
    std::string file = dir_ + "/KEEP.DAT";
    // The first save fails at its sync, before any rename, and the next two at their writes, so
    // the file never appears.
    ProbeRun run = Probe({"whole", file, "d", "3"}, {"HL_FAULT_MATCH=*KEEP.DAT*", "HL_FAULT_CALL=disk", "HL_FAULT_ERRNO=EIO"});
    EXPECT_EQ(run.output, "failed Input/output error\nfailed Input/output error\nfailed Input/output error\n");
    std::string log = ReadFile(log_);
    EXPECT_LT(log.find("pass write"), log.find("fail fsync")) << log;
    EXPECT_NE(log.find("fail write", log.find("fail fsync")), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
