// The temporary files of Insert and Retrieve: named from the time and a counter in the "TEMP"
// directory (else "c:\$HLATTCH"), and reserved for their connection by creating them exclusively.
#pragma once

#include <ctime>
#include <string>

namespace annexd {

class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();   // closes and deletes the file

    // Chooses "<dir>\<seconds>.<n>" with the first n from 1 under which no file exists and creates
    // it empty, readable by the owner only, never through a symbolic link. False when no file
    // could be created; Path() then names the last name tried.
    bool Reserve(std::time_t seconds);
    const std::string& Path() const { return path_; }
    bool Named() const { return !path_.empty(); }

    // Writes to the reserved file; false on failure.
    bool Write(const char* bytes, size_t length);
    // Closes the file for writing; false when a write could not be completed.
    bool CloseForWriting();

private:
    std::string path_;
    int fd_ = -1;
    int lock_ = -1;   // a lock on the file while it exists, released when the process ends
    bool reserved_ = false;
};

// The directory temporary files go to (host path): "TEMP", else the default one, created private
// (0700) when missing. The default directory is used only when it is this user's and closed to
// others; otherwise the answer is empty and ERROR.LOG says why.
std::string TempDirectory();

// Deletes the temporary files that no running request holds: those a killed server left.
void RemoveStaleTempFiles();

}  // namespace annexd
