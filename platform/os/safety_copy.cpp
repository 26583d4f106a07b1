// Rewriting a file in place with a safety copy beside it, putting back a copy a stopped writer left,
// and reading a file so that a rewrite in place is never seen half done.
#include "platform/os/safety_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/os/folder_lock.h"
#include "platform/os/os.h"

namespace os::safety {

namespace {

std::string S_FolderOfPath(const std::string& path) {
    std::string dir = DirName(path);
    return dir.empty() ? "." : dir;
}

void S_SyncFolder(const std::string& path) {
    int fd = ::open(S_FolderOfPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool S_ReadFd(int fd, std::string& out) {
    out.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

// Writes the bytes over the file's own blocks from its start, cuts it to their length and syncs.
bool S_WriteOver(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size();) {
        ssize_t n = ::pwrite(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) at += static_cast<size_t>(n);
    }
    ok = ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) errno = error ? error : EIO;
    return ok;
}

// A copy some writer is still working with: it holds the copy's lock for the whole rewrite.
bool S_InUse(int copyFd) {
    if (::flock(copyFd, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    ::flock(copyFd, LOCK_UN);
    return false;
}

bool S_SameFile(int fd, const std::string& path) {
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Puts a copy left by a stopped writer back into the file, under the folder's lock; the copy goes
// once the file holds its text again. False when it is still there.
bool S_PutBack(const std::string& path) {
    FolderLock folder(S_FolderOfPath(path));
    std::string copy = CopyName(path);
    int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return true;
    std::string text;
    bool back = ::flock(fd, LOCK_EX) == 0 && S_SameFile(fd, copy) && S_ReadFd(fd, text) &&
                ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 && S_WriteOver(path, text);
    if (back) {
        ::unlink(copy.c_str());
        S_SyncFolder(path);
    }
    ::close(fd);
    return back;
}

}  // namespace

std::string CopyName(const std::string& path) { return JoinPath(S_FolderOfPath(path), "." + BaseName(path) + ".safe"); }

bool Settle(const std::string& path, bool write) {
    std::string copy = CopyName(path);
    int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool inUse = S_InUse(fd);
    ::close(fd);
    if (inUse && !write) return true;     // the reader reads the copy: the file is being rewritten
    if (inUse) FolderLock wait(S_FolderOfPath(path));   // the writer holds the folder until it is done
    return !S_PutBack(path);
}

bool ReadWhole(const std::string& path, std::string& out) {
    std::string copy = CopyName(path);
    for (int tries = 0; tries < 50; ++tries) {
        if (Settle(path, false)) {
            int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd >= 0) {
                bool read = S_ReadFd(fd, out);
                ::close(fd);
                if (read) return true;
            }
            continue;   // the copy went meanwhile: the file is whole again
        }
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat before, after;
        if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
            bool read = S_ReadFd(fd, out);
            ::close(fd);
            return read;
        }
        bool read = S_ReadFd(fd, out) && ::fstat(fd, &after) == 0;
        int error = errno;
        ::close(fd);
        if (!read) {
            errno = error;
            return false;
        }
        // Unchanged while it was read, and no rewrite began: the text is whole.
        if (::access(copy.c_str(), F_OK) != 0 && before.st_size == after.st_size &&
            before.st_ctim.tv_sec == after.st_ctim.tv_sec && before.st_ctim.tv_nsec == after.st_ctim.tv_nsec)
            return true;
    }
    FolderLock folder(S_FolderOfPath(path));   // rewritten again and again: read in a writer's turn
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool read = S_ReadFd(fd, out);
    ::close(fd);
    return read;
}

bool RewriteInPlace(const std::string& path, std::string_view bytes) {
    FolderLock folder(S_FolderOfPath(path));
    std::string copy = CopyName(path);
    std::string old;
    FILE* held = nullptr;   // the copy, locked while the rewrite runs
    int keep = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (keep >= 0) {
        // Left by a stopped writer: it holds the last whole text, which the file may not.
        if (::flock(keep, LOCK_EX) != 0 || !S_ReadFd(keep, old)) {
            int error = errno;
            ::close(keep);
            errno = error;
            return false;
        }
    } else {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        bool read = S_ReadFd(fd, old);
        ::close(fd);
        std::string temporary;
        held = read ? OpenTemporaryFor(path, &temporary) : nullptr;
        if (!held) return false;
        bool ok = std::fwrite(old.data(), 1, old.size(), held) == old.size() && std::fflush(held) == 0 &&
                  ::fsync(::fileno(held)) == 0 && ::rename(temporary.c_str(), copy.c_str()) == 0;
        if (!ok) {
            int error = errno;
            std::fclose(held);
            ::unlink(temporary.c_str());
            errno = error;
            return false;
        }
        S_SyncFolder(path);
    }
    bool ok = S_WriteOver(path, bytes);
    int error = errno;
    if (ok || S_WriteOver(path, old)) {
        ::unlink(copy.c_str());
        S_SyncFolder(path);
    }
    if (held) std::fclose(held);
    if (keep >= 0) ::close(keep);
    errno = error;
    return ok;
}

}  // namespace os::safety
