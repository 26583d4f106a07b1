// Helpers of the tests that drive programs in real windows on a virtual X server: finding a
// tool, starting a program or the server, running a shell command for its output, waiting for a
// condition, reading a file, and the server's windows, pixels and a person's input through the
// tests' own X client (xclient.h), windows named by their numbers.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kit/tests/xclient.h"
#include "platform/os/os.h"
#include "platform/os/tests/run_program.h"

namespace xscreen {

inline bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (access((dirs.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts a program (found along PATH) in a folder with more environment, its output to a
// descriptor (-1: kept); -1 when it could not be started. Spawned, not forked: a sanitized test
// process maps a great deal of memory, and a fork would mark it all copy-on-write.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                   int outFd) {
    std::vector<std::string> environment = ostest::EnvironmentWith(env, {"HL_KIT_SCRIPT="});
    std::vector<char*> args = ostest::VectorOf(argv), envp = ostest::VectorOf(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    }
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

inline void Stop(pid_t* pid, int signal) {
    if (*pid > 0) {
        kill(*pid, signal);
        waitpid(*pid, nullptr, 0);
    }
    *pid = -1;
}

// A virtual X server on a display no other server holds (the server picks the number itself and
// tells it once it listens); its display name (":N"), "" when it did not start. A server that
// does not take a client's connection is stopped and another started, up to three times.
inline std::string StartXvfb(pid_t* server) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fds[2];
        if (pipe(fds) != 0) return "";
        int quiet = open("/dev/null", O_WRONLY);
        *server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                        "", {}, quiet);
        close(quiet);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // A server of that name before this one has gone: its connection goes with it.
        if (!number.empty()) xclient::Forget(":" + number);
        if (!number.empty() && xclient::Reaches(":" + number)) return ":" + number;
        Stop(server, SIGKILL);
    }
    return "";
}

// Asks until the condition holds (true) or the time is up (false): a busy machine gets the whole
// time, a quick one goes on at once. It asks every 50 ms at first, then less often the longer the
// wait has lasted (a quarter of it, at most every 250 ms): an answer that comes at once is seen at
// once, and a long wait, which a busy machine makes, leaves the processors to the programs under
// test instead of asking the server over and over.
inline bool Until(const std::function<bool()>& holds, int milliseconds) {
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (holds()) return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
        std::this_thread::sleep_for(std::clamp(waited / 4, std::chrono::milliseconds(50), std::chrono::milliseconds(250)));
    }
}

// Runs a shell command and answers its output.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A person's input on a display (see xclient::Act for the steps); answers what went wrong, ""
// when nothing did.
inline std::string Act(const std::string& display, const std::string& steps, int seconds = 30) {
    return xclient::Act(display, steps, seconds);
}

inline unsigned long WindowId(const std::string& window) { return std::strtoul(window.c_str(), nullptr, 10); }

// The shown windows whose title matches the pattern (a regular expression that ignores case), as
// numbers; with byClass, those whose class does ("." any window with a class).
inline std::vector<std::string> Windows(const std::string& display, const std::string& pattern, bool byClass = false) {
    std::vector<std::string> ids;
    for (unsigned long w : xclient::Shown(display, pattern, byClass)) ids.push_back(std::to_string(w));
    return ids;
}

inline std::string FirstWindow(const std::string& display, const std::string& pattern) {
    std::vector<std::string> ids = Windows(display, pattern);
    return ids.empty() ? "" : ids.front();
}

// The first shown window whose title matches the pattern (a regular expression), asked again
// until it comes (a search can fail while other windows come and go); "" when the time is up.
inline std::string FindWindow(const std::string& display, const std::string& pattern, int milliseconds) {
    std::string found;
    Until([&] {
        found = FirstWindow(display, pattern);
        return !found.empty();
    }, milliseconds);
    return found;
}

inline std::string WindowName(const std::string& display, const std::string& window) {
    return xclient::Name(display, WindowId(window));
}

// Whether the window has the keyboard (what a person sees as its being active).
inline bool HasKeyboard(const std::string& display, const std::string& window) {
    return xclient::HasKeyboard(display, WindowId(window));
}

inline std::string Read(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

using Screen = xclient::Pixels;

// Whether the pixels hold more than n different colours (stops counting once they do).
inline bool ManyColours(const Screen& s, size_t n) {
    std::vector<uint32_t> seen;
    for (const uint32_t* p = s.rgb.data(), *end = p + s.rgb.size(); p != end; ++p) {
        if (!seen.empty() && seen.back() == *p) continue;
        if (std::find(seen.begin(), seen.end(), *p) != seen.end()) continue;
        seen.push_back(*p);
        if (seen.size() > n) return true;
    }
    return false;
}

// Where a window lies on the screen and its size; all 0 when it is not there.
using Place = xclient::Box;

inline Place WindowPlace(const std::string& display, const std::string& window) {
    return xclient::Place(display, WindowId(window));
}

// The screen of a display as it is now, into the caller's pixels (kept from one look to the next).
inline bool RootShot(const std::string& display, Screen* into) { return xclient::Shot(display, 0, into); }

// The pixels of a window as the screen shows them.
inline Screen WindowShot(const std::string& display, const std::string& window) {
    Screen shot;
    xclient::Shot(display, WindowId(window), &shot);
    return shot;
}

// A window manager on the display, waited for until it manages the screen (it names itself on
// the root window); -1 when it did not come. Its settings go to a folder of the caller's.
inline pid_t StartWindowManager(const std::string& display, const std::string& manager, const std::string& home) {
    // A manager that ended before it took the screen (a busy machine) is started again; what it
    // said is kept in <home>/<manager>.log.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int log = open((home + "/" + manager + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        pid_t pid = Spawn({manager}, home, {"DISPLAY=" + display, "HOME=" + home}, log);
        close(log);
        if (pid < 0) return -1;
        bool gone = false;
        bool up = Until([&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) gone = true;
            return gone || xclient::RootHas(display, "_NET_SUPPORTING_WM_CHECK");
        }, 60000);
        if (up && !gone) return pid;
        if (!gone) Stop(&pid, SIGKILL);
    }
    return -1;
}

}  // namespace xscreen
