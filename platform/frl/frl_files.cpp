// FRL's file operations for an update run: the run's log, the comparison of a local file with its
// network copy, and the copy made through a temporary file renamed into place.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/frl/frl.h"
#include "platform/frl/frl_internal.h"
#include "platform/os/listed_absence.h"
#include "platform/os/os.h"

namespace {

// A network tree that goes away during a run, for tests: after $HL_FRL_VANISH_AFTER copies the
// directory named by $HL_RHOME is renamed to "<it>.gone".
void S_MaybeVanish() {
    static std::atomic<int> copies{0};
    const char* after = std::getenv("HL_FRL_VANISH_AFTER");
    const char* remoteHome = std::getenv("HL_RHOME");
    if (!after || !remoteHome || !*remoteHome) return;
    if (++copies == std::atoi(after)) {
        const std::string home = os::ResolvePath(remoteHome);
        os::RenameFile(home, home + ".gone");
    }
}

// stat of a file as the suite names it. A plain path that exists is used as it is; any other
// name goes through the caseless lookup. The host path is left in resolved.
bool S_Stat(const char* name, struct stat& info, std::string& resolved) {
    if (!name || !*name) return false;
    if (!std::strchr(name, '\\') && stat(name, &info) == 0) {
        resolved = name;
        return true;
    }
    resolved = os::ResolveMissingPath(name);
    // The same spelling was just looked for: only another spelling can be there.
    if (resolved == name) return false;
    return stat(resolved.c_str(), &info) == 0;
}

// The network file the last comparison on this thread found to be a plain file and no link, as
// the suite spelled it: the copy that follows checks no link again when it opens that very file.
struct LastPlain {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
};
thread_local LastPlain t_lastPlain;

// stat of a network file: looked at without following a link first, so a plain file (the usual
// case) takes one look and is noted as no link.
bool S_StatRemote(const char* name, struct stat& info, std::string& resolved) {
    t_lastPlain = {};
    if (name && *name && !std::strchr(name, '\\') && lstat(name, &info) == 0 && !S_ISLNK(info.st_mode)) {
        t_lastPlain = {name, info.st_dev, info.st_ino};
        resolved = name;
        return true;
    }
    return S_Stat(name, info, resolved);
}

// The local file the last comparison on this thread found missing, as the suite spelled it and as
// it resolved: the copy that follows at once uses it instead of looking again. listed: the caller's
// own listing of the folder said it was missing (see os::NoteListedAsMissing), nothing looked.
struct LastMissing {
    std::string asked;
    std::string resolved;
    bool listed = false;
};
thread_local LastMissing t_lastMissing;

std::string S_TakeLastMissing(const char* localPath, bool& missing, bool& listed) {
    LastMissing last = std::move(t_lastMissing);
    t_lastMissing = {};
    missing = last.asked == localPath;
    listed = missing && last.listed;
    return missing ? last.resolved : os::ResolvePath(localPath);
}

// The network file the last comparison on this thread found to be copied, opened there to learn
// that it can be read (as the suite spelled it and as it resolved): the copy that follows at once
// takes it instead of opening it again. Held at most until the next comparison on the thread.
struct LastOpened {
    std::string asked;
    std::string resolved;
    int fd = -1;
};
thread_local LastOpened t_lastOpened;

void S_DropLastOpened() {
    if (t_lastOpened.fd >= 0) close(t_lastOpened.fd);
    t_lastOpened = {};
}

// Opens a network file without waiting (a FIFO or device put there since it was looked at is not
// waited on) and keeps it for the copy; false when it cannot be read.
bool S_OpenForCopy(const char* asked, const std::string& resolved) {
    S_DropLastOpened();
    const int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    t_lastOpened = {asked, resolved, fd};
    return true;
}

// The descriptor S_OpenForCopy kept for remotePath (its resolved name in resolved), else -1.
int S_TakeLastOpened(const char* remotePath, std::string& resolved) {
    int fd = -1;
    if (t_lastOpened.fd >= 0 && t_lastOpened.asked == remotePath) {
        fd = t_lastOpened.fd;
        resolved = std::move(t_lastOpened.resolved);
        t_lastOpened.fd = -1;
    }
    S_DropLastOpened();
    return fd;
}

// Orders two file times: by the second, then by the nanosecond where both file systems keep it (one
// that keeps whole seconds only gives 0 there).
int S_CompareTimes(const struct timespec& a, const struct timespec& b) {
    if (a.tv_sec != b.tv_sec) return a.tv_sec > b.tv_sec ? 1 : -1;
    if (a.tv_nsec == 0 || b.tv_nsec == 0 || a.tv_nsec == b.tv_nsec) return 0;
    return a.tv_nsec > b.tv_nsec ? 1 : -1;
}

// What a comparison of a network file with its local copy comes to, both there.
int S_Compare(const struct stat& remote, const struct stat& local) {
    if (const int modified = S_CompareTimes(remote.st_mtim, local.st_mtim); modified != 0)
        return modified > 0 ? FRL_REMOTE_NEWER : FRL_LOCAL_NEWER;
    // Same time: a different size, or a network file changed after the local copy was made (put
    // back with its old time), still means the network copy was replaced.
    if (remote.st_size != local.st_size || S_CompareTimes(remote.st_ctim, local.st_ctim) > 0) return FRL_REMOTE_NEWER;
    return FRL_LOCAL_CURRENT;
}

// Logs a failed copy (ending the line the caller may have begun) and gives its code.
int S_CopyFailed(FILE* log, const char* remotePath, int code, int error) {
    if (log) std::fprintf(log, "Copy of \"%s\" failed (%d): %s\n", remotePath ? remotePath : "", code, std::strerror(error));
    return code;
}

// Copies from into to, the size the file had when it was opened (less when it has shrunk since):
// in the kernel where the file systems allow it, else (or for a file the kernel will not copy)
// through a buffer. A small file takes one call either way.
constexpr off_t kSmallFile = 64 * 1024;

// Set once the kernel refused a copy between the trees (another file system, say): small files
// then go through the buffer at once.
std::atomic<bool> g_smallByBuffer{false};

bool S_CopyBytes(int from, int to, off_t size) {
    off_t copied = 0;
    const bool inKernel = size > kSmallFile || !g_smallByBuffer.load(std::memory_order_relaxed);
    while (inKernel && copied < size) {
        const ssize_t moved = copy_file_range(from, nullptr, to, nullptr, size_t(size - copied), 0);
        if (moved == 0) return true;
        if (moved > 0) {
            copied += moved;
            continue;
        }
        if (errno == EINTR) continue;
        if (copied > 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP))
            return false;
        g_smallByBuffer.store(true, std::memory_order_relaxed);
        break;  // not here: through the buffer
    }
    if (copied >= size) return true;
    char buffer[kSmallFile];
    while (copied < size) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += put;
        }
        copied += got;
    }
    return true;
}

// Starts writing a large copy to the disk, on another thread so the copies go on meanwhile, so
// that the run's sync before it takes its stamp finds little left to write. Small copies are not
// started one by one (that costs more than writing them all at once): after every so many of them
// their file system is synced on that thread, so the sync before the stamp waits only for what
// came since (its own copies' writes or other programs'). Errors are left to the run's sync.
constexpr unsigned kSmallCopiesPerSync = 1024;
std::atomic<unsigned> g_smallCopies{0};

void S_StartWriteBack(int fd, off_t size) {
    if (size > kSmallFile)
        frl::WriteBackLater(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    else if (g_smallCopies.fetch_add(1, std::memory_order_relaxed) % kSmallCopiesPerSync == kSmallCopiesPerSync - 1)
        frl::SyncLater(fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

bool S_EndsWithNoCase(const std::string& name, std::string_view end) {
    return name.size() >= end.size() && frl::EqualsNoCase(std::string_view(name).substr(name.size() - end.size()), end);
}

// A file a run may start: a program (an execute bit, or a program's or script's name ending) or
// the post-update batch.
bool S_CodeName(const std::string& path) {
    for (std::string_view end : {".EXE", ".BAT", ".COM", ".CMD", ".SH", ".DLL"})
        if (S_EndsWithNoCase(path, end)) return true;
    // A shared library, versioned or not: "libx.so", "libx.so.1.2".
    const std::string name = os::BaseName(path);
    const size_t so = name.find(".so");
    return so != std::string::npos && (so + 3 == name.size() || name[so + 3] == '.');
}

std::string S_RealFolder(const std::string& path) {
    char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
    std::string folder = real ? real : "";
    std::free(real);
    return folder;
}

// What the suite may run or load: a file with an execute bit, a program, script or library by its
// network or local name, or any file that lands in the installation's library folder.
bool S_IsCode(const std::string& remote, const std::string& local, mode_t mode) {
    if (mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    if (S_CodeName(remote) || S_CodeName(local)) return true;
    // Files come folder by folder: the last folder's real path is kept (per thread).
    thread_local std::string lastLibraries, lastFolder, lastReal, libraries;
    const std::string libraryDirectory = os::LibraryDirectory();
    if (libraryDirectory != lastLibraries) {
        lastLibraries = libraryDirectory;
        libraries = S_RealFolder(libraryDirectory);
    }
    const std::string folder = os::DirName(local);
    if (folder != lastFolder) {
        lastFolder = folder;
        lastReal = S_RealFolder(folder);
    }
    return !libraries.empty() && lastReal == libraries;
}

// The owner of the installation: the owner of the running program's file.
uid_t S_InstallationOwner() {
    struct stat self {};
    return ::stat("/proc/self/exe", &self) == 0 ? self.st_uid : ::geteuid();
}

// Code from the network tree is taken only from a file that root or the installation's owner owns
// and that nobody else may change.
bool S_TrustedOwner(uid_t owner) { return owner == 0 || owner == S_InstallationOwner(); }

bool S_TrustedCode(const struct stat& info) {
    return S_TrustedOwner(info.st_uid) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A symbolic link in the network tree chooses what the local file becomes: it is followed only
// when root or the installation's owner made it and the file it leads to passes the program check.
bool S_TrustedLink(const std::string& remote, const struct stat& target) {
    const LastPlain& plain = t_lastPlain;
    if (plain.path == remote && plain.device == target.st_dev && plain.inode == target.st_ino) return true;
    struct stat link {};
    if (::lstat(remote.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    return S_TrustedOwner(link.st_uid) && S_TrustedCode(target);
}

// Gives the unnamed file `to` the name local: by its descriptor where the system lets this
// process do so, else by its name under /proc. 0 when linked, else the error.
int S_LinkUnnamed(int to, const std::string& local) {
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (linkat(to, "", AT_FDCWD, local.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT) return errno;  // ENOENT: not allowed, or no folder (/proc tells which)
    }
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", to);
    if (linkat(AT_FDCWD, self, AT_FDCWD, local.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
    byDescriptor = false;
    return 0;
}

// The process's file mode mask, read once from its status (asking umask() would change the mask
// for a moment under the other threads); -1 when it cannot be read.
int S_ModeMask() {
    static const int mask = [] {
        FILE* status = std::fopen("/proc/self/status", "re");
        if (!status) return -1;
        int found = -1;
        char line[256];
        unsigned value = 0;
        while (found < 0 && std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &value) == 1) found = int(value & 0777);
        std::fclose(status);
        return found;
    }();
    return mask;
}

// True when a file made in dir with mode gets that very mode: the mask takes none of its bits and
// the folder has no default access list (which would stand in for the mask). The folder's answer
// is kept for the last folder the thread asked about (files come folder by folder).
bool S_MadeWithMode(const std::string& dir, mode_t mode) {
    const int mask = S_ModeMask();
    if (mask < 0 || (mode & mode_t(mask)) != 0) return false;
    thread_local std::string lastFolder;
    thread_local bool lastWithoutDefaults = false;
    if (dir != lastFolder) {
        lastWithoutDefaults = getxattr(dir.c_str(), "system.posix_acl_default", nullptr, 0) < 0 &&
                              (errno == ENODATA || errno == EOPNOTSUPP);
        lastFolder = dir;
    }
    return lastWithoutDefaults;
}

// A file where there is none yet: written unnamed in its folder (O_TMPFILE) and given its name only
// when whole, so an interrupted copy leaves nothing behind; nobody else can open it meanwhile, so
// it is made with its mode where that comes out as asked. 1 when placed; 0 when not done this way
// (no unnamed files on this system or file system, or a file of that name is there by now); -1
// when the copy failed (error set).
int S_PlaceNew(int from, off_t size, const std::string& dir, const std::string& local, mode_t mode,
               const struct timespec times[2], int& error) {
    const bool withMode = S_MadeWithMode(dir, mode);
    const int to = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, withMode ? mode : 0600);
    if (to < 0) return 0;  // a folder that cannot take the file is reported by the named way
    if (!S_CopyBytes(from, to, size) || (!withMode && fchmod(to, mode) != 0) || futimens(to, times) != 0) {
        error = errno;
        close(to);
        return -1;
    }
    if (const int failed = S_LinkUnnamed(to, local); failed != 0) {
        close(to);
        if (failed == EEXIST || failed == ENOENT) return 0;  // there is a file now, or no /proc
        error = failed;
        return -1;
    }
    S_StartWriteBack(to, size);
    if (close(to) != 0) {
        error = errno;
        return -1;
    }
    return 1;
}

// A new temporary file beside local for a copy that replaces it (its name in temp), locked. Another
// run's sweep takes any such file it finds unlocked, so one removed between its making and its lock
// is made anew: once locked and still there, no sweep removes it. -1 when none can be made (error
// set).
int S_OpenTemporary(const std::string& dir, const std::string& local, std::string& temp, int& error) {
    for (int tries = 0; tries < 100; ++tries) {
        temp = os::JoinPath(dir, "." + os::BaseName(local) + ".frl-XXXXXX");
        const int to = mkostemp(temp.data(), O_CLOEXEC);
        if (to < 0) break;
        flock(to, LOCK_EX);
        struct stat made {};
        if (fstat(to, &made) == 0 && made.st_nlink > 0) return to;
        close(to);
        errno = EAGAIN;
    }
    error = errno;
    temp.clear();
    return -1;
}

// A local file that the caller's listing did not have, found there when the copy came to make it:
// someone made it since. It is treated as the comparison would have had it been there: replaced
// when the network file is newer (0), kept as it is when it is the same (FRL_COPIED: it is in step)
// or newer (a failed copy, so the run keeps the old stamp and the next run compares it).
int S_MadeSinceListing(const std::string& local, const struct stat& remote, const char* remotePath, FILE* log) {
    struct stat there {};
    if (stat(local.c_str(), &there) != 0) return 0;
    switch (S_Compare(remote, there)) {
        case FRL_LOCAL_CURRENT:
            return FRL_COPIED;
        case FRL_LOCAL_NEWER:
            return S_CopyFailed(log, remotePath, FRL_LOCAL_NOT_REPLACED, EEXIST);
        default:
            return 0;
    }
}

int S_Copy(const char* localPath, const char* remotePath, FILE* log) {
    if (!localPath || !*localPath || !remotePath || !*remotePath) return S_CopyFailed(log, remotePath, FRL_REMOTE_MISSING, ENOENT);
    // Opened without waiting, so a FIFO or device under the name is refused instead of hanging
    // every start; only a plain file is copied. O_NONBLOCK does nothing to the reads of a plain
    // file, so it stays set. The comparison that just came to "copy" has opened it already; else a
    // plain path that names the file as spelled needs no lookup.
    std::string remote;
    int from = S_TakeLastOpened(remotePath, remote);
    if (from < 0 && !std::strchr(remotePath, '\\')) {
        from = open(remotePath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (from >= 0) remote = remotePath;
    }
    if (from < 0) {
        remote = os::ResolvePath(remotePath);
        from = open(remote.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    struct stat info {};
    if (from < 0 || fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = from < 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        if (from >= 0) close(from);
        return S_CopyFailed(log, remotePath, FRL_REMOTE_MISSING, error);
    }
    // Checked on the opened file, so the file copied is the file checked.
    if (S_IsCode(remote, localPath, info.st_mode) && !S_TrustedCode(info)) {
        close(from);
        if (log)
            std::fprintf(log,
                         "Copy of \"%s\" refused (%d): a program, script or library must be owned by root or "
                         "the installation's owner and writable by no one else. The local copy was kept.\n",
                         remotePath, FRL_REMOTE_UNTRUSTED);
        return FRL_REMOTE_UNTRUSTED;
    }
    if (!S_TrustedLink(remote, info)) {
        close(from);
        if (log)
            std::fprintf(log,
                         "Copy of \"%s\" refused (%d): a link must be made by root or the installation's owner "
                         "and lead to a file writable by no one else. The local copy was kept.\n",
                         remotePath, FRL_REMOTE_UNTRUSTED);
        return FRL_REMOTE_UNTRUSTED;
    }

    bool missing = false, listed = false;
    const std::string local = S_TakeLastMissing(localPath, missing, listed);
    std::string dir = os::DirName(local);
    if (dir.empty()) dir = ".";
    // The copy keeps the network file's time and execute bits and stays writable by its owner.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    const mode_t mode = (info.st_mode & 0777) | S_IWUSR;
    struct stat existing {};
    if (missing || lstat(local.c_str(), &existing) != 0) {
        int error = 0;
        const int placed = S_PlaceNew(from, info.st_size, dir, local, mode, times, error);
        if (placed != 0) close(from);
        if (placed > 0) return FRL_COPIED;
        if (placed < 0) return S_CopyFailed(log, remotePath, FRL_LOCAL_UNWRITABLE, error);
        if (lseek(from, 0, SEEK_SET) != 0) {
            error = errno;
            close(from);
            return S_CopyFailed(log, remotePath, FRL_REMOTE_MISSING, error);
        }
        if (listed) {
            if (const int done = S_MadeSinceListing(local, info, remotePath, log); done != 0) {
                close(from);
                return done;
            }
        }
    }
    // A file that replaces one: written under a temporary name, private to this process (mode
    // 0600) until whole, and renamed over the old one then. The lock marks the temporary file as in
    // use until it is renamed or removed: a later run removes such a file only when no lock is
    // held, that is when the copy that made it has ended without finishing (see S_OpenTemporary).
    std::string temp;
    int error = 0;
    const int to = S_OpenTemporary(dir, local, temp, error);
    if (to < 0) {
        close(from);
        return S_CopyFailed(log, remotePath, FRL_LOCAL_UNWRITABLE, error);
    }
    const bool written = S_CopyBytes(from, to, info.st_size) && fchmod(to, mode) == 0 && futimens(to, times) == 0;
    error = errno;
    close(from);
    if (!written) {
        unlink(temp.c_str());
        close(to);
        return S_CopyFailed(log, remotePath, FRL_LOCAL_UNWRITABLE, error);
    }
    // The file replaced is held until after the rename and then let go on another thread: the
    // last close frees its blocks, which can wait for the device.
    const int replaced = open(local.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (rename(temp.c_str(), local.c_str()) != 0) {
        error = errno;
        unlink(temp.c_str());
        close(to);
        if (replaced >= 0) close(replaced);
        return S_CopyFailed(log, remotePath, FRL_LOCAL_NOT_REPLACED, error);
    }
    frl::CloseLater(replaced);
    S_StartWriteBack(to, info.st_size);
    // A local file system reports no write error at the close; one that does (a network file
    // system) fails the copy, so the run does not take the stamp and the next run copies again.
    if (close(to) != 0) return S_CopyFailed(log, remotePath, FRL_LOCAL_UNWRITABLE, errno);
    return FRL_COPIED;
}

}  // namespace

extern "C" FILE* FRL_OpenCacheLogFile(const char* programName) {
    if (!programName || !*programName) return nullptr;
    std::string name(programName);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    FILE* log = os::OpenFile(name + ".LOG", "ae");  // not inherited by the programs the run starts
    if (log) setvbuf(log, nullptr, _IOLBF, 0);
    return log;
}

extern "C" int FRL_IsRemoteFileNewer(const char* localPath, const char* remotePath, FILE*) {
    S_DropLastOpened();
    int result;
    struct stat remote {}, local {};
    std::string remoteFile, localFile;
    // A local file its caller's listing did not have is not looked for: the copy makes it only
    // where no file of its name is (see S_MadeSinceListing).
    const bool listed = localPath && os::TakeListedAsMissing(localPath, localFile);
    if (!S_StatRemote(remotePath, remote, remoteFile) || !S_ISREG(remote.st_mode))
        result = FRL_REMOTE_MISSING;
    else if (listed || !S_Stat(localPath, local, localFile))
        result = FRL_LOCAL_MISSING;
    else
        result = S_Compare(remote, local);
    // A network file that would be copied must also be readable: it is opened, for the copy.
    if ((result == FRL_LOCAL_MISSING || result == FRL_REMOTE_NEWER) && !S_OpenForCopy(remotePath, remoteFile))
        result = FRL_REMOTE_MISSING;
    t_lastMissing = {};
    if (result == FRL_LOCAL_MISSING && localPath) t_lastMissing = {localPath, localFile, listed};
    frl::Trace("FRL_IsRemoteFileNewer", localPath ? localPath : "", remotePath ? remotePath : "", result);
    return result;
}

extern "C" int FRL_CopyFileFromNetwork(const char* localPath, const char* remotePath, FILE* log) {
    const int result = S_Copy(localPath, remotePath, log);
    frl::Trace("FRL_CopyFileFromNetwork", localPath ? localPath : "", remotePath ? remotePath : "", result);
    if (result == FRL_COPIED) S_MaybeVanish();
    return result;
}

extern "C" int FRL_EnsureLatestVersion(const char* name, const char* localDir, const char* remoteDir, const char*) {
    const char* cache = std::getenv("HL_CACHE");
    const char* localHome = std::getenv("HL_LHOME");
    const char* remoteHome = std::getenv("HL_RHOME");
    if (!cache || !frl::EqualsNoCase(cache, "YES") || !localHome || !remoteHome || !name || !os::IsSafeName(name))
        return 0;
    const std::string local = os::JoinPath(os::JoinPath(localHome, localDir ? localDir : ""), name);
    const std::string remote = os::JoinPath(os::JoinPath(remoteHome, remoteDir ? remoteDir : ""), name);
    const int compared = FRL_IsRemoteFileNewer(local.c_str(), remote.c_str(), nullptr);
    if (compared != FRL_REMOTE_NEWER && compared != FRL_LOCAL_MISSING) return compared;
    return FRL_CopyFileFromNetwork(local.c_str(), remote.c_str(), nullptr);
}
