// Helpers of the tests that drive programs in real windows on a virtual X server: finding a
// tool, starting a program or the server, running a shell command for its output, waiting for a
// condition, reading a file, and an X window dump (xwd) as RGB pixels.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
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

// Asks until the condition holds (true) or the time is up (false), every 50 ms: a busy machine
// gets the whole time, a quick one goes on at once.
inline bool Until(const std::function<bool()>& holds, int milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (holds()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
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
        found = FirstWindowNumber(Output("DISPLAY=" + display + " timeout 10 xdotool search --onlyvisible --name '" + pattern + "' 2>&1"));
        return !found.empty();
    }, milliseconds);
    return found;
}

inline std::string Read(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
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
    std::string out = Output("DISPLAY=" + display + " timeout 30 xwininfo -id " + window + " 2>/dev/null");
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
            return gone || Output("DISPLAY=" + display + " timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                                   .find("window id") != std::string::npos;
        }, 60000);
        if (up && !gone) return pid;
        if (!gone) Stop(&pid, SIGKILL);
    }
    return -1;
}

}  // namespace xscreen
