// The whole-file writer's temporary files: named ".<name>.tmp<pid>-XXXXXX" after the process that
// writes them and locked while written, so that one left by a process that was stopped midway can
// be told from one being written, and removed: in a folder when this process first writes a whole
// file into it, and in the current folder and the HL_PATH folders when the process starts.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/os/os.h"

namespace {

constexpr const char* kMark = ".tmp";
constexpr size_t kRandom = 6;   // mkstemp's letters
constexpr size_t kSweptKept = 64;  // folders remembered as swept

// The writer's process id from a temporary's name, or 0 when the name is not one of ours.
pid_t S_WriterOf(const char* name) {
    if (name[0] != '.') return 0;
    const char* mark = nullptr;
    for (const char* at = std::strstr(name + 1, kMark); at; at = std::strstr(at + 1, kMark)) mark = at;
    if (!mark || mark == name + 1) return 0;
    const char* digits = mark + std::strlen(kMark);
    const char* dash = digits;
    while (*dash >= '0' && *dash <= '9') ++dash;
    if (dash == digits || dash - digits > 9 || *dash != '-' || std::strlen(dash + 1) != kRandom) return 0;
    return static_cast<pid_t>(std::atol(std::string(digits, dash).c_str()));
}

bool S_IsRunning(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// Removes the temporary when its writer is gone and nobody holds its lock.
void S_RemoveIfStale(int dirFd, const char* name) {
    pid_t writer = S_WriterOf(name);
    if (writer <= 0 || S_IsRunning(writer)) return;
    int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, name, 0);
    ::close(fd);
}

void S_Sweep(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d))
        if (e->d_type == DT_REG || e->d_type == DT_UNKNOWN) S_RemoveIfStale(::dirfd(d), e->d_name);
    ::closedir(d);
}

// At start: the folders a program of the suite writes its settings into.
__attribute__((constructor)) void S_SweepAtStart() {
    S_Sweep(".");
    if (const char* path = std::getenv("HL_PATH"))
        for (const std::string& dir : os::SplitSearchPath(path)) S_Sweep(dir);
}

}  // namespace

namespace os {

std::string TemporaryTemplate(std::string_view path) {
    std::string dir = DirName(path);
    return JoinPath(dir.empty() ? "." : dir,
                    "." + BaseName(path) + kMark + std::to_string(::getpid()) + "-" + std::string(kRandom, 'X'));
}

void RemoveStaleTemporaries(std::string_view dir) {
    static std::mutex lock;
    static std::set<std::string> swept;
    std::string key(dir.empty() ? "." : dir);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (swept.count(key)) return;
        // Folders gone since are forgotten, so a program that writes into a new folder for each
        // job (a staging folder) keeps no name per job; beyond a bound the set starts afresh
        // (a folder swept twice is only read again).
        std::erase_if(swept, [](const std::string& folder) { return !os::IsDirectory(folder); });
        if (swept.size() >= kSweptKept) swept.clear();
        swept.insert(key);
    }
    S_Sweep(key);
}

}  // namespace os
