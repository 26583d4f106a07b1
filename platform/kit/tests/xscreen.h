// Helpers of the tests that drive programs in real windows on a virtual X server: finding a
// tool, running a shell command for its output, reading a file, and an X window dump (xwd) as RGB
// pixels.
#pragma once

#include <unistd.h>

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

// An X window dump (xwd: 32-bit pixels, blue first) as RGB pixels.
inline Screen ReadXwd(const std::string& d) {
    Screen s;
    if (d.size() < 100) return s;
    uint32_t header = Be32(d, 0), width = Be32(d, 16), height = Be32(d, 20), bitsPerPixel = Be32(d, 44);
    uint32_t bytesPerLine = Be32(d, 48), colours = Be32(d, 76);
    size_t at = header + colours * 12;
    if (bitsPerPixel != 32 || d.size() < at + static_cast<size_t>(bytesPerLine) * height) return s;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    s.rgb.reserve(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(d.data()) + at + y * bytesPerLine + x * 4;
            s.rgb.push_back((static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0]);
        }
    return s;
}

}  // namespace xscreen
