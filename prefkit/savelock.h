// Saving settings files when several editors may run at once: a save holds an exclusive lock on
// the folder of the file it writes, so two editors saving there take turns and each save (the
// edited file, the split into the user file) is done whole before the next begins.
#pragma once

#include <string>

class PK_FolderLock {
public:
    // Waits until the folder holding the file is free, then holds it until destroyed. A folder
    // that cannot be opened is not locked (the save goes on as before).
    explicit PK_FolderLock(const std::string& file);
    ~PK_FolderLock();
    PK_FolderLock(const PK_FolderLock&) = delete;
    PK_FolderLock& operator=(const PK_FolderLock&) = delete;

private:
    int fd_ = -1;
};

// Whether two names lead to the same existing file (however each is spelled: relative, absolute,
// another letter case or through a link).
bool PK_SameFile(const std::string& a, const std::string& b);
