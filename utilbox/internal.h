// Helpers shared by the toolkit's own sources: local time, bounded copies, the error log file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <functional>
#include <string>

struct ElogRecord;

namespace utilbox {

// Local time with hundredths of a second; false when the clock cannot be read.
struct LocalTime {
    int year, month, day, weekday, hour, minute, second, hundredths;
};
bool GetLocalTime(LocalTime& out);

// "Www Mmm DD hh:mm:ss YYYY\n", or "[time unavailable]" (no line end).
std::string DateLine();

// Three-letter English month abbreviation of month 0..11.
const char* MonthName(int month);

// A signed 32-bit little-endian number stored at p.
inline int32_t ReadInt32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Copies at most size - 1 bytes of text (null reads as "") and terminates.
void CopyText(char* out, size_t size, const char* text);

// Closes a file, and lets go of the folder lock OpenForRewrite took for it.
void CloseFile(FILE* f);
// Closes a FILE* on every way out.
struct FileCloser {
    void operator()(FILE* f) const { CloseFile(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Appends bytes to "ERROR.LOG" in one write; false when it cannot be opened.
bool AppendErrorLog(const std::string& bytes);
// Appends an entry to a log file: one whose key (the entry without its time) is the last entry's
// is counted, and note(count) goes in before the next different entry; a log past the limit is
// renamed to "<name>.1" first (log_bound.cpp). An empty key never folds.
bool AppendBoundedLog(const std::string& path, const std::string& entry, const std::string& key,
                      std::function<std::string(long)> note);
// A purged log starts again: its last entry is forgotten.
void ForgetLogFolds(const std::string& path);
// The size in bytes past which a log is renamed to its older copy (0: no limit).
void SetLogLimit(long long bytes);


// Parse-file lookup: ".INI" added to a name without "."; the name as it stands, then along
// HL_PATH. Raises 143 (not found) or 176 (cannot be opened) through rec; null when the raise
// returns (no catch point in the chain), with *code set.
FILE* OpenParseFile(const char* name, const char* mode, ElogRecord* rec, int* code, std::string* path = nullptr,
                    int line = __builtin_LINE());

// The suite's file lookup: the name as given (relative to the current directory), then each
// directory of HL_PATH. Empty when not found.
std::string FindAlongPath(const std::string& name);

// fopen through the seam for plain files only: a folder, FIFO or device is refused unopened.
FILE* OpenRegularFile(const std::string& path, const char* mode);
FILE* OpenForRewrite(const std::string& path, const char* mode);   // plain file, rewrite lock held

// Inside a settings batch (ParseFileBatch) of the file at path: true, with *out a stream over the
// batch's text (null, errno set, when the file could not be read). False outside one.
bool OpenBatched(const std::string& path, FILE** out);
// Puts content in place of the file's: into the batch's text inside one, else written whole.
bool ReplaceFileText(const std::string& path, const std::string& content);
// "rewriting the file failed" with the reason of the last failed write (from errno), for the error record.
std::string RewriteFailureText();

// The name with ".INI" added when it holds no ".".
std::string ParseFileName(const char* name);

// Reads one piece of a line (at most size - 1 characters) like fgets; false at the end.
bool ReadPiece(FILE* file, char* buffer, int size);

}  // namespace utilbox
