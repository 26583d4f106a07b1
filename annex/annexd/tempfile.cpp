// Exclusive creation and deletion of the request service's temporary files.
#include "annex/annexd/tempfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/os/os.h"

namespace annexd {
namespace {

constexpr const char* kDefaultDirectory = "c:\\$HLATTCH";
constexpr int kMaxCounter = 1000000;

}  // namespace

std::string TempDirectory() {
    const char* temp = std::getenv("TEMP");
    if (temp && *temp) return os::ResolvePath(temp);
    std::string dir = os::ResolvePath(kDefaultDirectory);
    if (!os::IsDirectory(dir) && os::MakeDirectories(dir)) ::chmod(dir.c_str(), 0700);   // failure is ignored
    return dir;
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (reserved_) os::RemoveFile(path_);
}

bool TempFile::Reserve(std::time_t seconds) {
    std::string dir = TempDirectory();
    for (int counter = 1; counter <= kMaxCounter; ++counter) {
        char name[64];
        std::snprintf(name, sizeof name, "%ld.%d", static_cast<long>(seconds), counter);
        path_ = os::JoinPath(dir, name);
        // Creating the file is the reservation: a name in use by another connection exists.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            reserved_ = true;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool TempFile::Write(const char* bytes, size_t length) {
    if (fd_ < 0) return false;
    while (length > 0) {
        ssize_t n = ::write(fd_, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool TempFile::CloseForWriting() {
    if (fd_ < 0) return false;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
}

}  // namespace annexd
