// The folder lock: writers that rewrite files of one folder take turns. The lock is an exclusive
// flock on the folder itself, which outlives any file a rewrite renames into it, so a writer that
// waits gets its turn when the holder lets go rather than racing for the new file. Within a
// process the lock is per thread and may be taken again by the thread that holds it (a batch
// holding it writes other files of the folder); another thread waits as another process does.
// A writer waits a limited time (FolderLockWait) and is then told the folder is busy; a program
// never keeps a folder locked while it waits for a person (FolderLocksLetGo).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace os {

// How long a writer waits for a folder another one holds: HL_FOLDER_LOCK_SECONDS when set (a
// whole number of seconds, 0 and more), else 20 seconds.
std::chrono::milliseconds FolderLockWait();

class FolderLock {
public:
    // Waits until the folder is free, at most the time limit, then holds it until destroyed. A
    // folder that cannot be opened is not locked (the caller goes on without it); one still busy
    // when the time runs out is not held and TimedOut() says so (the caller refuses its write).
    explicit FolderLock(const std::string& dir);
    FolderLock(const std::string& dir, std::chrono::milliseconds limit);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return held_; }
    bool TimedOut() const { return timedOut_; }

private:
    unsigned long long dev_ = 0, ino_ = 0;
    bool held_ = false, timedOut_ = false;
};

// While it lives, the folder locks this thread holds are let go, and taken again (waiting at
// most the time limit) when it ends: a program puts one around every wait for a person (an
// alert, a modal window), so no writer elsewhere waits on that person.
class FolderLocksLetGo {
public:
    FolderLocksLetGo();
    ~FolderLocksLetGo();
    FolderLocksLetGo(const FolderLocksLetGo&) = delete;
    FolderLocksLetGo& operator=(const FolderLocksLetGo&) = delete;

private:
    struct Kept {
        unsigned long long dev, ino;
        int depth, fd;
    };
    std::vector<Kept> kept_;
};

// The folder lock of the folder holding a file (its path as the caller has it).
std::string FolderOf(const std::string& file);

}  // namespace os
