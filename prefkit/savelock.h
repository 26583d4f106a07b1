// Saving settings files when several editors may run at once: a save holds an exclusive lock on
// the folder of the file it writes, so two editors saving there take turns and each save (the
// edited file, the split into the user file) is done whole before the next begins. A work file of
// a fixed name is held (locked) by the editor that made it until it is removed, so that one a
// killed editor left can be told from one in use.
#pragma once

#include <string>

#include "platform/os/folder_lock.h"

// The folder lock that every rewrite of the suite's settings files takes (os::FolderLock), so an
// editor's save and another program's settings write in that folder take turns.
class PK_FolderLock {
public:
    // Waits until the folder holding the file is free (at most os::FolderLockWait), then holds
    // it until destroyed. A folder that cannot be opened is not locked (the save goes on as
    // before); one still busy when the time runs out is not held, and TimedOut() says so.
    explicit PK_FolderLock(const std::string& file);
    bool TimedOut() const { return lock_.TimedOut(); }
    PK_FolderLock(const PK_FolderLock&) = delete;
    PK_FolderLock& operator=(const PK_FolderLock&) = delete;

private:
    os::FolderLock lock_;
};

// Holds the work file at a path, made by the caller under the folder's lock, until destroyed.
class PK_HeldFile {
public:
    PK_HeldFile() = default;
    ~PK_HeldFile();
    PK_HeldFile(const PK_HeldFile&) = delete;
    PK_HeldFile& operator=(const PK_HeldFile&) = delete;
    bool Hold(const std::string& path);   // false when the file cannot be opened

private:
    int fd_ = -1;
};

// Removes the work file at path unless an editor holds it (call under the folder's lock); true
// when no file is there afterwards.
bool PK_RemoveUnheldFile(const std::string& path);

// Whether two names lead to the same existing file (however each is spelled: relative, absolute,
// another letter case or through a link).
bool PK_SameFile(const std::string& a, const std::string& b);
