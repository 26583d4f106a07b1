// Every program in <build>/bin, asked "--help", prints its usage on the standard output and ends
// with status 0 at once, touching nothing: no file appears in its working folder, its home or its
// temporary folder, and it neither waits for input nor opens a window.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/os.h"

namespace {

namespace fs = std::filesystem;

struct Answer {
    int status = -1;        // exit status, or -1 when killed or not ended in time
    std::string output;
};

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> words;
    std::stringstream in(list);
    for (std::string word; std::getline(in, word, ',');)
        if (!word.empty()) words.push_back(word);
    return words;
}

// Runs `program --help` in `run` with HOME and TMPDIR inside it, no display and no input.
Answer AskHelp(const std::string& program, const std::string& run) {
    const std::string out = run + ".out";
    fs::create_directories(run + "/home");
    fs::create_directories(run + "/tmp");
    pid_t child = fork();
    if (child == 0) {
        if (chdir(run.c_str()) != 0) _exit(127);
        int in = open("/dev/null", O_RDONLY), to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(to, 1);
        dup2(to, 2);
        setenv("HOME", (run + "/home").c_str(), 1);
        setenv("TMPDIR", (run + "/tmp").c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("HL_KIT_DISPLAY");
        execl(program.c_str(), program.c_str(), "--help", static_cast<char*>(nullptr));
        _exit(127);
    }
    Answer answer;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            os::ReadWholeFile(out, answer.output);
            return answer;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) answer.status = WEXITSTATUS(status);
    os::ReadWholeFile(out, answer.output);
    fs::remove(out);
    return answer;
}

bool Executable(const fs::directory_entry& entry) {
    return entry.is_regular_file() && access(entry.path().c_str(), X_OK) == 0;
}

TEST(Usage, EveryProgramInBinAnswersHelpAndTouchesNothing) {
    const std::string bin = std::string(HL_BINARY_DIR) + "/bin";
    std::vector<std::string> programs;
    for (const auto& entry : fs::directory_iterator(bin))
        if (Executable(entry)) programs.push_back(entry.path().filename().string());
    std::sort(programs.begin(), programs.end());
    // Every program the build defines is there (a missing one would pass unseen).
    for (const std::string& name : Split(HL_PROGRAMS))
        EXPECT_TRUE(std::find(programs.begin(), programs.end(), name) != programs.end()) << name << " not in bin";

    const std::string root = os::MakeTempDirectory("usage");
    for (const std::string& name : programs) {
        SCOPED_TRACE(name);
        const std::string run = root + "/" + name;
        Answer answer = AskHelp(bin + "/" + name, run);
        EXPECT_EQ(answer.status, 0) << answer.output;
        EXPECT_FALSE(answer.output.empty());
        std::string lower = answer.output;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // Benchmark programs answer with their framework's list of options.
        bool bench = name.size() > 6 && name.compare(name.size() - 6, 6, "_bench") == 0;
        if (!bench) {
            EXPECT_NE(lower.find("usage"), std::string::npos) << answer.output;
        }
        for (const char* folder : {"", "/home", "/tmp"}) {
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(run + folder))
                if (entry.path().filename() != "home" && entry.path().filename() != "tmp")
                    left.push_back(entry.path().filename().string());
            EXPECT_TRUE(left.empty()) << "left behind in " << (*folder ? folder + 1 : ".") << ": " << left.front();
        }
    }
    fs::remove_all(root);
}

}  // namespace
