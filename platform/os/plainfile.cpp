// Opening plain files without waiting on FIFOs or devices, and the lock whole-file rewriters of
// one file share across processes.
#include "platform/os/os.h"
#include "platform/os/safety_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {

namespace {

// open(2) flags for an fopen mode; "b" and "t" are ignored.
int S_Flags(const char* mode, bool* truncate) {
    bool plus = std::strchr(mode, '+') != nullptr;
    *truncate = false;
    switch (mode[0]) {
    case 'r': return plus ? O_RDWR : O_RDONLY;
    case 'w': *truncate = true; return (plus ? O_RDWR : O_WRONLY) | O_CREAT;
    case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
    }
}

std::string S_HostMode(const char* mode) {
    std::string host;
    for (const char* m = mode; *m; ++m)
        if (*m != 'b' && *m != 't') host += *m;
    // fdopen must not truncate again: the descriptor was truncated once it was known to be plain.
    if (!host.empty() && host[0] == 'w') host[0] = 'r';
    return host;
}

}  // namespace

FILE* OpenPlainFile(std::string_view name, const char* mode) {
    if (name.empty() || !mode) return nullptr;
    bool truncate = false;
    int flags = S_Flags(mode, &truncate);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    std::string path = ResolvePath(name);
    // A file being rewritten in place is read from its safety copy; one whose rewrite was stopped
    // is put back first (or read from the copy by a reader who may not put it back).
    if (safety::Settle(path, flags != O_RDONLY) && flags == O_RDONLY) path = safety::CopyName(path);
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0 || (truncate && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    FILE* file = ::fdopen(fd, S_HostMode(mode).c_str());
    if (!file) ::close(fd);
    return file;
}

bool LockForRewrite(FILE* file, std::string_view path) {
    if (!file) return false;
    int fd = ::fileno(file);
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0 || ::stat(ResolvePath(path).c_str(), &named) != 0) return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace os
