// The folder lock (platform/os/folder_lock.h): one flock per folder and process, counted per
// thread, waited for a limited time, and let go while the program waits for a person.
#include "platform/os/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/os/os.h"

namespace os {

namespace {

struct FolderLockHolder {
    std::thread::id owner;
    int depth = 0;
    int fd = -1;
};

using FolderKey = std::pair<unsigned long long, unsigned long long>;

std::mutex g_folderLockMutex;
std::condition_variable g_folderLockFreed;
std::map<FolderKey, FolderLockHolder> g_folderLocks;

// Takes the flock of an open folder, trying again until the deadline; false when it stayed busy.
bool S_FlockUntil(int fd, std::chrono::steady_clock::time_point deadline) {
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        if (pause < std::chrono::milliseconds(50)) pause *= 2;
    }
}

// Takes the folder for this thread (the process's claim, then the flock) by the deadline: the
// holder's entry with depth, or false when it stayed busy. The caller holds the mutex.
bool S_Take(std::unique_lock<std::mutex>& guard, const FolderKey& key, int fd, int depth,
            std::chrono::steady_clock::time_point deadline) {
    while (g_folderLocks.count(key))
        if (g_folderLockFreed.wait_until(guard, deadline) == std::cv_status::timeout && g_folderLocks.count(key)) return false;
    g_folderLocks[key] = {std::this_thread::get_id(), depth, -1};
    guard.unlock();
    bool taken = S_FlockUntil(fd, deadline);
    guard.lock();
    if (!taken) {
        g_folderLocks.erase(key);
        g_folderLockFreed.notify_all();
        return false;
    }
    g_folderLocks[key].fd = fd;
    return true;
}

}  // namespace

std::chrono::milliseconds FolderLockWait() {
    const char* set = std::getenv("HL_FOLDER_LOCK_SECONDS");
    char* end = nullptr;
    long seconds = set && *set ? std::strtol(set, &end, 10) : -1;
    if (seconds < 0 || (end && *end)) seconds = 20;
    return std::chrono::seconds(seconds);
}

std::string FolderOf(const std::string& file) {
    std::string dir = DirName(ResolvePath(file));
    return dir.empty() ? "." : dir;
}

FolderLock::FolderLock(const std::string& dir) : FolderLock(dir, FolderLockWait()) {}

FolderLock::FolderLock(const std::string& dir, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int fd = ::open(ResolvePath(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) return;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    std::unique_lock<std::mutex> guard(g_folderLockMutex);
    FolderKey key{dev_, ino_};
    auto it = g_folderLocks.find(key);
    if (it != g_folderLocks.end() && it->second.owner == std::this_thread::get_id()) {   // taken again by its holder
        ++it->second.depth;
        held_ = true;
        ::close(fd);
        return;
    }
    held_ = S_Take(guard, key, fd, 1, deadline);
    timedOut_ = !held_;
    if (!held_) ::close(fd);
}

FolderLock::~FolderLock() {
    if (!held_) return;
    std::lock_guard<std::mutex> guard(g_folderLockMutex);
    auto it = g_folderLocks.find({dev_, ino_});
    if (it == g_folderLocks.end() || it->second.owner != std::this_thread::get_id() || --it->second.depth > 0) return;
    ::close(it->second.fd);   // closing lets the lock go
    g_folderLocks.erase(it);
    g_folderLockFreed.notify_all();
}

FolderLocksLetGo::FolderLocksLetGo() {
    std::lock_guard<std::mutex> guard(g_folderLockMutex);
    for (auto it = g_folderLocks.begin(); it != g_folderLocks.end();) {
        if (it->second.owner != std::this_thread::get_id() || it->second.fd < 0) {
            ++it;
            continue;
        }
        ::flock(it->second.fd, LOCK_UN);
        kept_.push_back({it->first.first, it->first.second, it->second.depth, it->second.fd});
        it = g_folderLocks.erase(it);
    }
    if (!kept_.empty()) g_folderLockFreed.notify_all();
}

FolderLocksLetGo::~FolderLocksLetGo() {
    if (kept_.empty()) return;
    std::unique_lock<std::mutex> guard(g_folderLockMutex);
    for (const Kept& k : kept_) {
        // Not had back in time: the holders go on without it (their destructors find no entry).
        if (!S_Take(guard, {k.dev, k.ino}, k.fd, k.depth, std::chrono::steady_clock::now() + FolderLockWait())) ::close(k.fd);
    }
}

}  // namespace os
