// Helpers of the tests that drive programs in real windows on a virtual X server: finding a
// tool, starting a program or the server, running a shell command for its output, waiting for a
// condition, reading a file, and an X window dump (xwd) as RGB pixels.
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

#include "platform/os/os.h"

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

// Starts a program in a folder with more environment, its output to a descriptor (-1: kept).
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                   int outFd) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    unsetenv("HL_KIT_SCRIPT");
    if (outFd >= 0) {
        dup2(outFd, 1);
        dup2(outFd, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

inline void Stop(pid_t* pid, int signal) {
    if (*pid > 0) {
        kill(*pid, signal);
        waitpid(*pid, nullptr, 0);
    }
    *pid = -1;
}

// Runs a shell command and answers its output.
inline std::string Output(const std::string& command);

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
        if (!number.empty() &&
            Output("DISPLAY=:" + number + " timeout 30 xdotool getdisplaygeometry 2>/dev/null").find(' ') != std::string::npos)
            return ":" + number;
        Stop(server, SIGKILL);
    }
    return "";
}

// Asks until the condition holds (true) or the time is up (false): a busy machine gets the whole
// time, a quick one goes on at once. It asks every 50 ms at first, then less often the longer the
// wait has lasted (a quarter of it, at most every 250 ms): an answer that comes at once is seen at
// once, and a long wait, which a busy machine makes, leaves the processors to the programs under
// test instead of asking X tools over and over.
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

// The words of a command line as a shell splits them: blanks part words; single quotes keep
// everything up to the next one, a backslash the character after it, and double quotes keep all
// but a backslash before one of \ " $ `.
inline std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            size_t close = line.find('\'', i + 1);
            if (close == std::string::npos) close = line.size();
            word += line.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && std::string("\\\"$`").find(line[i + 1]) != std::string::npos) ++i;
                word += line[i];
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// Runs an X tool (found along PATH) on a display and answers its output, with its complaints
// when asked for (else they are dropped); a tool still running after that many seconds is ended
// (SIGTERM). The tool is started directly, without a shell and the timeout program: the waits
// ask X tools many times a second, and the two extra programs cost as much as the tool.
inline std::string Tool(const std::string& display, const std::vector<std::string>& argv, int seconds = 30,
                        bool complaints = false) {
    int fds[2];
    if (argv.empty() || pipe2(fds, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (complaints) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    else posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = {"DISPLAY=" + display};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (spawned != 0) {
        close(fds[0]);
        return out;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool ended = false;
    for (;;) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        pollfd p{fds[0], POLLIN, 0};
        if (!ended && (left <= 0 || poll(&p, 1, std::max(left, 0)) == 0)) {
            kill(pid, SIGTERM);
            ended = true;
            continue;
        }
        char buffer[65536];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return out;
}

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

// xdotool on a display with the arguments of a command line (quoted as a shell quotes them);
// answers what it said, its complaints too.
inline std::string Xdotool(const std::string& display, const std::string& args, int seconds) {
    std::vector<std::string> argv = Words(args);
    argv.insert(argv.begin(), "xdotool");
    return Tool(display, argv, seconds, true);
}

// The first window number in xdotool's output; its complaints (warnings, errors) are never one.
inline std::string FirstWindowNumber(const std::string& out) {
    for (size_t start = 0; start < out.size();) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
        start = end + 1;
    }
    return "";
}

// The first shown window whose title matches the pattern (a regular expression), asked again
// until it comes (a search can fail while other windows come and go); "" when the time is up.
inline std::string FindWindow(const std::string& display, const std::string& pattern, int milliseconds) {
    std::string found;
    Until([&] {
        found = FirstWindowNumber(Tool(display, {"xdotool", "search", "--onlyvisible", "--name", pattern}, 10, true));
        return !found.empty();
    }, milliseconds);
    return found;
}

inline std::string Read(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

// A scratch copy of what a test saw (a screen dump), for a look after a failure: written as it
// is, with no care for a crash half way.
inline void Keep(const std::string& path, const std::string& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;   // 0xRRGGBB
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y * width + x)]; }
};

inline uint32_t Be32(const std::string& d, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
    return v;
}

// An X window dump (xwd: 32-bit pixels of a window, 24-bit ones of the root, blue first) as RGB
// pixels.
inline Screen ReadXwd(const std::string& d) {
    Screen s;
    if (d.size() < 100) return s;
    uint32_t header = Be32(d, 0), width = Be32(d, 16), height = Be32(d, 20), bitsPerPixel = Be32(d, 44);
    uint32_t bytesPerLine = Be32(d, 48), colours = Be32(d, 76);
    size_t at = header + colours * 12;
    if ((bitsPerPixel != 32 && bitsPerPixel != 24) || d.size() < at + static_cast<size_t>(bytesPerLine) * height) return s;
    uint32_t step = bitsPerPixel / 8;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    // Filled through plain pointers: this runs over whole screens many times a test, and the
    // test build is unoptimised.
    s.rgb.resize(static_cast<size_t>(width) * height);
    uint32_t* out = s.rgb.data();
    const unsigned char* line = reinterpret_cast<const unsigned char*>(d.data()) + at;
    for (uint32_t y = 0; y < height; ++y, line += bytesPerLine)
        for (const unsigned char *p = line, *end = line + static_cast<size_t>(width) * step; p != end; p += step)
            *out++ = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    return s;
}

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

// Where a window lies on the screen and its size (xwininfo); all 0 when it is not there.
struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

inline Place WindowPlace(const std::string& display, const std::string& window) {
    std::string out = Tool(display, {"xwininfo", "-id", window});
    auto field = [&](const std::string& name) {
        size_t at = out.find(name);
        return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + name.size());
    };
    return Place{field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")};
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
        bool gone = false;
        bool up = Until([&] {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) gone = true;
            return gone || Tool(display, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 10)
                                   .find("window id") != std::string::npos;
        }, 60000);
        if (up && !gone) return pid;
        if (!gone) Stop(&pid, SIGKILL);
    }
    return -1;
}

}  // namespace xscreen
