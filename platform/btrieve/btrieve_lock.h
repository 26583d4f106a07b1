// Record locks of one open record file, shared by every process on the machine: an open file
// description lock on one byte of the record file per record id, far above the bytes SQLite locks.
// A lock belongs to the open file (one BTRV Open) that took it and lasts until that file closes.
#pragma once

#include <cstdint>
#include <string>

namespace btrv {

class RecordLocks {
public:
    RecordLocks() = default;
    RecordLocks(const RecordLocks&) = delete;
    RecordLocks& operator=(const RecordLocks&) = delete;
    RecordLocks(RecordLocks&& other) noexcept;
    RecordLocks& operator=(RecordLocks&& other) noexcept;
    ~RecordLocks();

    bool Open(const std::string& path, bool writable);
    void Close();  // releases every lock of this open file
    // Takes the record's lock; false when another open file (of any process) holds it.
    bool Lock(int64_t recordId);
    // True when another open file holds the record's lock.
    bool HeldElsewhere(int64_t recordId) const;

private:
    int fd_ = -1;
    bool writable_ = false;
};

}  // namespace btrv
