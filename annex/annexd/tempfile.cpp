// Exclusive creation and deletion of the request service's temporary files, the check that their
// directory is the server's own and private, and the removal of files that an ended server left
// behind. The files live in a folder of the server's own ("$HLATTCH") so that the removal at start
// can never reach a file another program keeps in the shared temporary folder.
#include "annex/annexd/tempfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/os/os.h"
#include "utilbox/elog.h"

namespace annexd {
namespace {

constexpr const char* kOwnFolder = "$HLATTCH";
constexpr const char* kDefaultDirectory = "c:\\$HLATTCH";
constexpr int kMaxCounter = 1000000;
constexpr long long kHandOverBytes = 8 << 20;   // written bytes handed to the disk together

// The server's folder lies in a folder every local user may write to (the shared temporary folder,
// or the default drive), so it is used only when it is a real directory of this user that nobody
// else may write to or read from.
bool S_IsPrivate(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool S_IsPrivateDirectory(const std::string& dir) {
    struct stat info {};
    return ::lstat(dir.c_str(), &info) == 0 && S_IsPrivate(info);
}

// Opens the temporary directory for creating files in it; -1 when it cannot be opened or is no
// longer private. The check is made on the directory opened, so what happens to the name
// afterwards does not matter.
int S_OpenDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_IsPrivate(info)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// "<seconds>.<counter>": the names Reserve gives.
bool S_IsTempName(const std::string& name) {
    size_t dot = name.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dot && !std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace

std::string TempDirectory() {
    const char* temp = std::getenv("TEMP");
    const bool named = temp && *temp;
    std::string dir = named ? os::JoinPath(os::ResolvePath(temp), kOwnFolder) : os::ResolvePath(kDefaultDirectory);
    std::string parent = os::DirName(dir);
    if (!os::IsDirectory(dir)) {
        if (!named) os::MakeDirectories(parent);   // a folder named by TEMP is never created
        if (os::IsDirectory(parent)) ::mkdir(dir.c_str(), 0700);   // a failure shows in the check below
    }
    if (named && !os::IsDirectory(parent)) return dir;   // Reserve fails and reports the path
    if (!S_IsPrivateDirectory(dir)) {
        ErrorLog(0, "ATDBCOM", "The temporary directory %s is refused: it must be a directory of this user that "
                 "no other user may read or write.", dir.c_str());
        return {};
    }
    return dir;
}

void RemoveStaleTempFiles() {
    std::string dir = TempDirectory();
    if (dir.empty()) return;
    for (const std::string& name : os::ListDirectory(dir)) {
        if (!S_IsTempName(name)) continue;
        std::string path = os::JoinPath(dir, name);
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        // A file whose lock is free belongs to no running request (of this or another server).
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

TempFile::~TempFile() {
    if (fd_ >= 0) {
        // Removed only when the name still stands for this file.
        struct stat mine {}, named {};
        if (::fstat(fd_, &mine) == 0 && ::fstatat(dir_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
            ::unlinkat(dir_, name_.c_str(), 0);
        ::close(fd_);
    }
    if (dir_ >= 0) ::close(dir_);
}

bool TempFile::Reserve(std::time_t seconds) {
    std::string dir = TempDirectory();
    if (dir.empty()) return false;
    dir_ = S_OpenDirectory(dir);
    for (int counter = 1; counter <= kMaxCounter; ++counter) {
        char name[64];
        std::snprintf(name, sizeof name, "%ld.%d", static_cast<long>(seconds), counter);
        path_ = os::JoinPath(dir, name);
        if (dir_ < 0) return false;
        // Creating the file is the reservation: a name in use by another connection exists.
        fd_ = ::openat(dir_, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            name_ = name;
            ::flock(fd_, LOCK_EX);   // marks the file as in use for RemoveStaleTempFiles
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool TempFile::Write(const char* bytes, size_t length) {
    if (fd_ < 0 || writeFailed_) return false;
    while (length > 0) {
        ssize_t n = ::write(fd_, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeFailed_ = true;
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
        written_ += n;
    }
    if (written_ - handed_ >= kHandOverBytes) {
        ::sync_file_range(fd_, handed_, written_ - handed_, SYNC_FILE_RANGE_WRITE);   // a hint: failure is harmless
        handed_ = written_;
    }
    return true;
}

bool TempFile::FinishWriting() { return fd_ >= 0 && !writeFailed_; }

}  // namespace annexd
