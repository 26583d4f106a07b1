// The folder lock of saves, held work files and the same-file test (prefkit/savelock.h).
#include "prefkit/savelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/os.h"

PK_FolderLock::PK_FolderLock(const std::string& file) : lock_(os::FolderOf(file)) {}

PK_HeldFile::~PK_HeldFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Also false when another open of the file holds the lock; any file held before is released first.
bool PK_HeldFile::Hold(const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    // A link as the last path part fails to open, a FIFO cannot block the open, and an exec'd
    // program does not inherit the lock.
    fd_ = ::open(os::ResolvePath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
}

bool PK_RemoveUnheldFile(const std::string& path) {
    std::string host = os::ResolvePath(path);
    int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A file already gone counts as removed; other open errors give false.
    if (fd < 0) return errno == ENOENT;
    // A refused lock skips the unlink, so a held file stays.
    bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(host.c_str()) == 0;
    ::close(fd);
    return removed;
}

bool PK_SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa {}, sb {};
    if (::stat(os::ResolvePath(a).c_str(), &sa) != 0 || ::stat(os::ResolvePath(b).c_str(), &sb) != 0) return false;
    // Inode numbers are unique only within one device.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
