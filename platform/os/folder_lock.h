// The folder lock: writers that rewrite files of one folder take turns. The lock is an exclusive
// flock on the folder itself, which outlives any file a rewrite renames into it, so a writer that
// waits gets its turn when the holder lets go rather than racing for the new file. Within a
// process the lock is per thread and may be taken again by the thread that holds it (a batch
// holding it writes other files of the folder); another thread waits as another process does.
#pragma once

#include <string>

namespace os {

class FolderLock {
public:
    // Waits until the folder is free, then holds it until destroyed. A folder that cannot be
    // opened is not locked (the caller goes on without it).
    explicit FolderLock(const std::string& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return held_; }

private:
    unsigned long long dev_ = 0, ino_ = 0;
    bool held_ = false;
};

// The folder lock of the folder holding a file (its path as the caller has it).
std::string FolderOf(const std::string& file);

}  // namespace os
