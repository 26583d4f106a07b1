// The folder lock (platform/os/folder_lock.h): one flock per folder and process, counted per thread.
#include "platform/os/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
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

std::mutex g_folderLockMutex;
std::condition_variable g_folderLockFreed;
std::map<std::pair<unsigned long long, unsigned long long>, FolderLockHolder> g_folderLocks;

}  // namespace

std::string FolderOf(const std::string& file) {
    std::string dir = DirName(ResolvePath(file));
    return dir.empty() ? "." : dir;
}

FolderLock::FolderLock(const std::string& dir) {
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
    auto key = std::make_pair(dev_, ino_);
    for (;;) {
        auto it = g_folderLocks.find(key);
        if (it == g_folderLocks.end()) break;
        if (it->second.owner == std::this_thread::get_id()) {   // taken again by its holder
            ++it->second.depth;
            held_ = true;
            ::close(fd);
            return;
        }
        g_folderLockFreed.wait(guard);
    }
    g_folderLocks[key] = {std::this_thread::get_id(), 1, -1};
    guard.unlock();
    int rc;
    do rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    guard.lock();
    if (rc != 0) {
        g_folderLocks.erase(key);
        g_folderLockFreed.notify_all();
        ::close(fd);
        return;
    }
    g_folderLocks[key].fd = fd;
    held_ = true;
}

FolderLock::~FolderLock() {
    if (!held_) return;
    std::lock_guard<std::mutex> guard(g_folderLockMutex);
    auto it = g_folderLocks.find({dev_, ino_});
    if (it == g_folderLocks.end() || --it->second.depth > 0) return;
    ::close(it->second.fd);   // closing lets the lock go
    g_folderLocks.erase(it);
    g_folderLockFreed.notify_all();
}

}  // namespace os
