// The temporary files of Insert and Retrieve: named from the time and a counter in the server's own
// folder "$HLATTCH" below the "TEMP" directory (else "c:\$HLATTCH"), and reserved for their
// connection by creating them exclusively.
// A file is used through its open descriptor only: created in the directory held open, read and
// written through the descriptor, handed to the store as the descriptor, removed in the directory
// held open. Renaming or replacing the directory or the file by name cannot change the bytes.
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

    // Writes to the reserved file; false on failure. Every 8 MB written are handed to the disk at
    // once (without waiting), so that making the whole file durable later waits only for the rest.
    bool Write(const char* bytes, size_t length);
    // Ends the writing; false when a write could not be completed. The file stays open.
    bool FinishWriting();
    // The open file (read and write), or -1.
    int Fd() const { return fd_; }

private:
    std::string path_;
    std::string name_;
    int dir_ = -1;    // the directory the file was created in
    int fd_ = -1;     // the file, locked while it exists (the lock ends with the process)
    bool writeFailed_ = false;
    long long written_ = 0;   // bytes written
    long long handed_ = 0;    // of them, bytes already handed to the disk
};

// The directory temporary files go to (host path): "$HLATTCH" below "TEMP", else the default one,
// created private (0700) when missing ("TEMP" itself is never created). It is used only when it is
// this user's and closed to others; otherwise the answer is empty and ERROR.LOG says why.
std::string TempDirectory();

// Deletes the temporary files of the server's folder that no running request holds: those a killed
// server left. Nothing outside that folder is touched.
void RemoveStaleTempFiles();

}  // namespace annexd
