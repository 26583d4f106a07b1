// Record locks over open file description locks (F_OFD_*): they conflict between two opens of the
// same file even inside one process, unlike classic POSIX record locks, and vanish with the
// descriptor, so a crashed holder never leaves a record locked.
#include "platform/btrieve/btrieve_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace btrv {

namespace {

// SQLite locks bytes near 1 GiB; record locks live from 2^40 on.
constexpr off_t kLockBase = static_cast<off_t>(1) << 40;

struct flock LockRange(int64_t recordId, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase + static_cast<off_t>(recordId);
    fl.l_len = 1;
    fl.l_pid = 0;  // required by the OFD calls
    return fl;
}

}  // namespace

RecordLocks::RecordLocks(RecordLocks&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), writable_(other.writable_) {}

RecordLocks& RecordLocks::operator=(RecordLocks&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        writable_ = other.writable_;
    }
    return *this;
}

RecordLocks::~RecordLocks() { Close(); }

bool RecordLocks::Open(const std::string& path, bool writable) {
    Close();
    fd_ = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    writable_ = writable;
    return fd_ >= 0;
}

void RecordLocks::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RecordLocks::Lock(int64_t recordId) {
    if (fd_ < 0) return false;
    struct flock fl = LockRange(recordId, writable_ ? F_WRLCK : F_RDLCK);
    return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
}

bool RecordLocks::HeldElsewhere(int64_t recordId) const {
    if (fd_ < 0) return false;
    struct flock fl = LockRange(recordId, F_WRLCK);
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace btrv
