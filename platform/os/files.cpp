// File operations on resolved paths: open, test, remove, rename, whole-file reads and writes
// through a temporary file, directory listing, temporary directories and file attributes.
#include "platform/os/os.h"
#include "platform/os/listing.h"
#include "platform/os/protection.h"
#include "platform/os/folder_lock.h"
#include "platform/os/safety_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace os {

FILE* OpenFile(std::string_view name, const char* mode) {
    if (name.empty() || !mode) return nullptr;
    std::string path = ResolvePath(name);
    std::string hostMode;
    for (const char* m = mode; *m; ++m)
        if (*m != 'b' && *m != 't') hostMode += *m;
    // While the file is rewritten in place (or after such a rewrite was stopped, for a reader who
    // may not put it back), its last whole text is the safety copy's.
    bool reading = hostMode == "r";
    if (safety::Settle(path, !reading) && reading) return std::fopen(safety::CopyName(path).c_str(), "r");
    return std::fopen(path.c_str(), hostMode.c_str());
}

FILE* OpenReadSnapshot(std::string_view name) {
    std::string text;
    if (name.empty() || !ReadWholeFile(name, text)) return nullptr;
    struct Snapshot {
        std::string text;
        size_t at = 0;
    };
    cookie_io_functions_t io{};
    io.read = [](void* c, char* buffer, size_t size) -> ssize_t {
        auto* s = static_cast<Snapshot*>(c);
        size_t n = std::min(size, s->text.size() - s->at);
        std::memcpy(buffer, s->text.data() + s->at, n);
        s->at += n;
        return static_cast<ssize_t>(n);
    };
    io.seek = [](void* c, off64_t* offset, int whence) -> int {
        auto* s = static_cast<Snapshot*>(c);
        off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(s->at)
                                                                    : static_cast<off64_t>(s->text.size());
        off64_t to = base + *offset;
        if (to < 0) return -1;
        s->at = std::min(static_cast<size_t>(to), s->text.size());
        *offset = to;
        return 0;
    };
    io.close = [](void* c) -> int {
        delete static_cast<Snapshot*>(c);
        return 0;
    };
    auto* snapshot = new Snapshot{std::move(text)};
    FILE* file = ::fopencookie(snapshot, "r", io);
    if (!file) delete snapshot;
    return file;
}

bool FileExists(std::string_view name) {
    struct stat st;
    return !name.empty() && ::stat(ResolvePath(name).c_str(), &st) == 0;
}

bool IsDirectory(std::string_view name) {
    struct stat st;
    return !name.empty() && ::stat(ResolvePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(std::string_view name) {
    if (name.empty()) return false;
    std::string path = ResolvePath(name);
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool RenameFile(std::string_view from, std::string_view to) {
    return ::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

bool MakeDirectories(std::string_view name) {
    std::string path = ResolvePath(name);
    if (path.empty()) return false;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string prefix = path.substr(0, pos);
            if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    return IsDirectory(path);
}

long long FileSize(std::string_view name) {
    struct stat st;
    if (name.empty() || ::stat(ResolvePath(name).c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool ReadWholeFile(std::string_view name, std::string& out) {
    out.clear();
    if (name.empty()) return false;
    return safety::ReadWhole(ResolvePath(name), out);
}

bool ReadLines(std::string_view name, std::vector<std::string>& lines) {
    lines.clear();
    std::string text;
    if (!ReadWholeFile(name, text)) return false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return true;
}

static bool S_WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A new temporary beside path, named after this process and locked until it is closed, so a
// sweep never takes a temporary being written; stale ones of stopped processes go first. -1 when
// it cannot be made.
static int S_OpenTemporary(const std::string& path, std::vector<char>* tmpName) {
    RemoveStaleTemporaries(DirName(path));
    std::string tmpl = TemporaryTemplate(path);
    tmpName->assign(tmpl.begin(), tmpl.end());
    tmpName->push_back('\0');
    int fd = ::mkostemp(tmpName->data(), O_CLOEXEC);
    if (fd >= 0) ::flock(fd, LOCK_EX);
    return fd;
}

// The mode a rewrite of path gets: the file's own, else what a new file gets under the umask.
static mode_t S_ModeFor(const std::string& path) {
    struct stat old;
    return ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0666 & ~[] {
        mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
}

// Gives the new copy of a file the old one's owner and group (when they differ from what the new
// copy got) and then the old one's mode, which a change of owner may have cut. False (errno
// EPERM) when this user may not give that owner or group: a rename would take the file from
// its owner.
static bool S_KeepOwnerAndMode(int fd, const struct stat* old, mode_t mode) {
    struct stat now;
    if (old && ::fstat(fd, &now) == 0 && (now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
        ::fchown(fd, old->st_uid, old->st_gid) != 0)
        return false;
    return ::fchmod(fd, mode) == 0;
}

std::string WriteRefusalText(int error) {
    switch (error) {
        case EPERM:
            return "The file belongs to another user, and this user may not change it.";
        default:
            return "";
    }
}

FILE* OpenTemporaryFor(std::string_view name, std::string* temporary) {
    if (name.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    std::string path = ResolvePath(name);
    std::vector<char> tmpName;
    int fd = S_OpenTemporary(path, &tmpName);
    if (fd < 0) return nullptr;
    // Owner and group as the whole-file writer keeps them, where this user may give them (the
    // caller's rename decides; a temporary read back and removed replaces nothing).
    struct stat old;
    bool existed = ::stat(path.c_str(), &old) == 0;
    if (!existed || !S_KeepOwnerAndMode(fd, &old, old.st_mode & 07777)) ::fchmod(fd, S_ModeFor(path));
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        int error = errno;
        ::close(fd);
        ::unlink(tmpName.data());
        errno = error;
        return nullptr;
    }
    if (temporary) *temporary = tmpName.data();
    return file;
}

// The file a name leads to: a symbolic link's target (a chain of them followed, a relative one
// from the link's own folder), else the name itself.
static std::string S_FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;
        std::string to(target.data(), static_cast<size_t>(n));
        path = to[0] == '/' ? to : JoinPath(DirName(path), to);
    }
    return path;
}

bool IsWriteProtected(std::string_view name) {
    std::string path = ResolvePath(name);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // The read-only attribute holds for everyone, root too; beyond it the user's own rights.
    return !(st.st_mode & S_IWUSR) || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Whether a new copy made by this user could be given the old file's owner and group.
static bool S_CanGiveOwner(const struct stat& old) {
    if (::geteuid() == 0) return true;
    if (old.st_uid != ::geteuid()) return false;
    if (old.st_gid == ::getegid()) return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
    int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return n >= 0 && std::find(groups.begin(), groups.begin() + n, old.st_gid) != groups.begin() + n;
}

// The new copy renamed over the old file. False with errno; EPERM when the owner or group could not be given.
static bool S_ReplaceWhole(const std::string& path, std::string_view bytes, const struct stat* old) {
    std::vector<char> tmpName;
    int fd = S_OpenTemporary(path, &tmpName);
    if (fd < 0) return false;
    mode_t mode = S_ModeFor(path);
    bool ok = S_WriteAll(fd, bytes) && S_KeepOwnerAndMode(fd, old, mode) && ::fsync(fd) == 0;
    int error = errno;
    if (ok) {
        ok = ::close(fd) == 0 && ::rename(tmpName.data(), path.c_str()) == 0;
        error = errno;
    } else {
        ::close(fd);
    }
    if (!ok) ::unlink(tmpName.data());
    errno = error;
    return ok;
}

bool WriteWholeFile(std::string_view name, std::string_view bytes) {
    if (name.empty()) return false;
    std::string path = S_FollowLinks(ResolvePath(name));
    if (IsWriteProtected(path)) {
        errno = EACCES;
        return false;
    }
    // A file with other names, or whose owner or group a new copy could not be given, is rewritten
    // in place (it keeps its owner, group, mode and names); any other is replaced by a new copy.
    struct stat old;
    bool existed = ::stat(path.c_str(), &old) == 0;
    bool inPlace = existed && S_ISREG(old.st_mode) && (old.st_nlink > 1 || !S_CanGiveOwner(old));
    if (inPlace) return safety::RewriteInPlace(path, bytes);
    std::string copy = safety::CopyName(path);
    if (::access(copy.c_str(), F_OK) != 0) {
        if (S_ReplaceWhole(path, bytes, existed ? &old : nullptr)) return true;
        if (errno != EPERM || !existed || !S_ISREG(old.st_mode)) return false;
        return safety::RewriteInPlace(path, bytes);   // the owner could not be given after all
    }
    // A safety copy beside the file: a rewrite in place runs (its end is waited for) or was
    // stopped; the new text replaces the file, and the copy, which readers would take, goes.
    FolderLock folder(FolderOf(path));
    bool ok = S_ReplaceWhole(path, bytes, existed ? &old : nullptr);
    int error = errno;
    if (ok) ::unlink(copy.c_str());
    errno = error;
    return ok;
}

bool WriteNewFile(std::string_view name, std::string_view bytes, unsigned mode) {
    if (name.empty()) return false;
    std::string path = ResolvePath(name);
    std::vector<char> tmpName;
    int fd = S_OpenTemporary(path, &tmpName);
    if (fd < 0) return false;
    bool ok = S_WriteAll(fd, bytes) && ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // Linked under the name only when none is there: never an empty or partial file under it.
    ok = ok && ::link(tmpName.data(), path.c_str()) == 0;
    int error = errno;
    ::unlink(tmpName.data());
    errno = error;
    return ok;
}

std::vector<std::string> ListDirectory(std::string_view dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(ResolvePath(dir).c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// An entry's kind from its listing; a link (or an entry the file system gives no kind) is looked
// up. A link that leads nowhere counts as a plain file: opening it fails as for a missing file.
static DirectoryEntry S_EntryKind(const std::string& dir, const dirent& e) {
    switch (e.d_type) {
        case DT_REG:
            return {e.d_name, false, false};
        case DT_DIR:
            return {e.d_name, true, false};
        case DT_FIFO:
        case DT_CHR:
        case DT_BLK:
        case DT_SOCK:
            return {e.d_name, false, true};
        default:
            break;
    }
    struct stat st;
    if (::stat(JoinPath(dir, e.d_name).c_str(), &st) != 0) return {e.d_name, false, false};
    return {e.d_name, S_ISDIR(st.st_mode), !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)};
}

int ReadDirectoryEntries(std::string_view dir, std::vector<DirectoryEntry>& out) {
    out.clear();
    std::string path = ResolvePath(dir);
    DIR* d = ::opendir(path.c_str());
    if (!d) return errno ? errno : EIO;
    int error = 0;
    for (;;) {
        errno = 0;
        dirent* e = ::readdir(d);
        if (!e) {
            error = errno;
            break;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        out.push_back(S_EntryKind(path, *e));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return error;
}

std::vector<DirectoryEntry> ListDirectoryEntries(std::string_view dir) {
    std::vector<DirectoryEntry> entries;
    ReadDirectoryEntries(dir, entries);
    return entries;
}

long long FreeDiskSpace(std::string_view path) {
    struct statvfs fs;
    if (::statvfs(ResolvePath(path).c_str(), &fs) != 0) return -1;
    return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

bool SetCurrentDirectory(std::string_view dir) { return ::chdir(ResolvePath(dir).c_str()) == 0; }

std::string MakeTempDirectory(std::string_view prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = JoinPath((tmp && *tmp) ? tmp : "/tmp", std::string(prefix) + "XXXXXX");
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    return ::mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// Hidden, system and archive live in one extended attribute as a decimal number.
static const char kAttributeName[] = "user.halcyon.attributes";
static const unsigned kExtendedBits = kAttrHidden | kAttrSystem | kAttrArchive;

int GetFileAttributes(std::string_view name) {
    std::string path = ResolvePath(name);
    struct stat st;
    if (name.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    unsigned bits = 0;
    if (!(st.st_mode & S_IWUSR)) bits |= kAttrReadOnly;
    if (S_ISDIR(st.st_mode)) bits |= kAttrDirectory;
    char value[16] = {};
    ssize_t n = ::getxattr(path.c_str(), kAttributeName, value, sizeof value - 1);
    if (n > 0) bits |= static_cast<unsigned>(std::strtoul(value, nullptr, 10)) & kExtendedBits;
    return static_cast<int>(bits);
}

bool SetFileAttributes(std::string_view name, unsigned attributes) {
    std::string path = ResolvePath(name);
    struct stat st;
    if (name.empty() || ::stat(path.c_str(), &st) != 0) return false;
    mode_t mode = (attributes & kAttrReadOnly) ? (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    if (::chmod(path.c_str(), mode & 07777) != 0) return false;
    unsigned extended = attributes & kExtendedBits;
    if (extended == 0) {
        ::removexattr(path.c_str(), kAttributeName);
        return true;
    }
    std::string value = std::to_string(extended);
    // A file system without user attributes keeps only the read-only bit; that is not an error.
    ::setxattr(path.c_str(), kAttributeName, value.data(), value.size(), 0);
    return true;
}

}  // namespace os
