// The operating-system seam: every file, path, search-path, library-loading and process call of
// the suite goes through these functions, so the rules for Windows-style names live in one place.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// ---- Paths -------------------------------------------------------------------------------------

// Turns a name as the suite spells it into a host path: backslashes become "/", a drive-letter
// path ("c:\$HLATTCH") maps below DriveRoot() ("<root>/c/$HLATTCH"), and every component that does
// not exist exactly is matched without regard to letter case in its directory. Components that
// match nothing are kept as spelled, so a new file is created with the suite's own spelling.
std::string ResolvePath(std::string_view name);
// ResolvePath for a name the caller has just found missing as spelled (its stat failed), which
// saves looking for that spelling again.
std::string ResolveMissingPath(std::string_view name);

// The folder that stands for drive letters: $HL_DRIVES, else $TMPDIR (or /tmp) + "/halcyon-drives".
std::string DriveRoot();

// Splits a search-path list on ";" and ":" (a one-letter drive prefix such as "c:\" is kept).
std::vector<std::string> SplitSearchPath(std::string_view list);

// The search path held by an environment variable (empty when unset or blank).
std::vector<std::string> SearchPath(const char* envVar);

// Finds a file: an absolute or relative name that exists (caselessly) is returned resolved;
// otherwise each directory of the search path is tried in order. Empty when not found.
std::string FindFile(std::string_view name, const std::vector<std::string>& searchPath = {});

// Joins a directory and a file name with one "/".
std::string JoinPath(std::string_view dir, std::string_view name);

// The directory part of a path ("" when there is none) and the last component.
std::string DirName(std::string_view path);
std::string BaseName(std::string_view path);

// Checks a name that comes from outside (user id, document type, table or file name) before it
// becomes part of a file name: not empty, no "/", "\\" or ".." component, no NUL, no drive
// prefix, at most maxLength bytes (0: no limit).
bool IsSafeName(std::string_view name, size_t maxLength = 0);

// ---- Files -------------------------------------------------------------------------------------

// fopen on the resolved path. Modes are fopen's; "b" is accepted and ignored.
FILE* OpenFile(std::string_view name, const char* mode);

// OpenFile for plain files only: a FIFO, device, socket or folder under the name is refused
// (nullptr, errno EINVAL) without being waited on, and "w" modes truncate only a plain file.
FILE* OpenPlainFile(std::string_view name, const char* mode);

// Takes the exclusive advisory lock that every rewriter of the file at `path` holds from its read
// to its rename, on `file` (opened from `path`). Waits for a rewriter that holds it. False when
// the name was renamed over meanwhile: the caller closes `file` and opens the new one.
bool LockForRewrite(FILE* file, std::string_view path);

bool FileExists(std::string_view name);
bool IsDirectory(std::string_view name);
bool RemoveFile(std::string_view name);               // true when the file is gone afterwards
bool RenameFile(std::string_view from, std::string_view to);
bool MakeDirectories(std::string_view name);          // like mkdir -p
long long FileSize(std::string_view name);            // -1 when missing

// Reads a whole file as bytes. False when it cannot be opened or read.
bool ReadWholeFile(std::string_view name, std::string& out);

// Reads a text file into lines without their line ends (LF or CR LF).
bool ReadLines(std::string_view name, std::vector<std::string>& lines);

// Writes a file whole or not at all: the bytes go to a temporary file in the same directory,
// which is flushed and renamed over the target. On failure the old file stays as it was. The new
// copy keeps the old file's mode, owner and group. A file whose owner or group this user may not
// give (another user's file the user may write) or that has other names (hard links) is rewritten
// in place instead, under its folder's lock, with its old text in a safety copy beside it
// (".<name>.safe") until the new text is synced; the next open puts back a copy a kill left.
bool WriteWholeFile(std::string_view name, std::string_view bytes);
// Why a whole-file write failed, for a message (its errno; "" for an errno with no text of its own).
std::string WriteRefusalText(int error);

// The file's whole text as a read-only stream held in memory: a consistent view, never half of a
// rewrite in place. For readers of settings files that read a line at a time. Null when unreadable.
FILE* OpenReadSnapshot(std::string_view name);

// Creates a file whole or not at all: the bytes go to a temporary file in the same directory
// (with the mode), which is flushed and linked under the name. Fails (errno EEXIST) when the name
// exists, so a crash leaves either no file or the whole one.
bool WriteNewFile(std::string_view name, std::string_view bytes, unsigned mode);

// The template (for mkstemp) of the whole-file writer's temporary for path: a hidden file in the
// same folder named after the target and this process, ".<name>.tmp<pid>-XXXXXX".
std::string TemporaryTemplate(std::string_view path);
// A temporary for a file that is written piece by piece and then renamed over path (or read back
// and removed): made as the whole-file writer makes its own, beside path under TemporaryTemplate's
// name and locked while open, so that one left by a stopped process goes in the same sweeps.
// It has the mode the whole-file writer would give path (the file's own, else the umask's).
// Opened "wb"; the name goes to *temporary. Null (errno set) when it cannot be made.
FILE* OpenTemporaryFor(std::string_view path, std::string* temporary);
// Removes the whole-file writer's temporaries in the folder that were left by processes no longer
// running; each folder once per process. The current folder and the HL_PATH folders are swept
// when the process starts.
void RemoveStaleTemporaries(std::string_view dir);

// Names of the entries of a directory (without "." and ".."), sorted; empty when unreadable.
std::vector<std::string> ListDirectory(std::string_view dir);

// The entries of a directory with their kinds, sorted by name; empty when unreadable. The kinds
// come from the listing itself where the file system records them: only a link or an entry of
// unrecorded kind costs a look (which follows the link).
struct DirectoryEntry {
    std::string name;
    bool directory;
    bool special = false;  // a pipe, device or socket, or a link to one: never to be opened
};
std::vector<DirectoryEntry> ListDirectoryEntries(std::string_view dir);

// Bytes available to this process on the file system that holds path; -1 with errno set on failure.
long long FreeDiskSpace(std::string_view path);

// Changes the process's working directory. False (errno set) on failure.
bool SetCurrentDirectory(std::string_view dir);

// A fresh, empty temporary directory below $TMPDIR (or /tmp); empty string on failure.
std::string MakeTempDirectory(std::string_view prefix);

// ---- Run-time loaded libraries ----------------------------------------------------------------

// The installation's library directory: $HL_LIBDIR when set, else the directory that holds the
// suite's own shared libraries.
std::string LibraryDirectory();

// Maps a library name as the suite spells it ("CIPHERAID.dll", "MAPI32.DLL") to its file name
// ("libcipheraid.so", "libmapi32.so").
std::string LibraryFileName(std::string_view name);

// Loads a library by the suite's name from the library directory only. Null on failure.
void* LoadLibrary(std::string_view name);
void* GetProcAddress(void* library, const char* entry);
void FreeLibrary(void* library);
std::string LastLibraryError();

// ---- Processes ---------------------------------------------------------------------------------

// Splits a command line that the suite built by joining words on blanks (no quoting).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts a program with an argument vector (never through a shell). argv[0] is looked up on
// PATH when it has no "/". A ".BAT" file is run with /bin/sh. With wait, returns the exit status
// (-1 with errno set when it could not be started); without, returns the process id (or -1).
int StartProcess(const std::vector<std::string>& argv, bool wait, std::string_view workingDirectory = {});

}  // namespace os

namespace os {

// ---- Windows file attributes ------------------------------------------------------------------
// Read-only is the owner's write bit; hidden, system and archive are kept in the extended
// attribute "user.halcyon.attributes" where the file system allows it (otherwise they read as 0).
enum FileAttribute : unsigned {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrArchive = 0x20,
    kAttrDirectory = 0x10,
};
// The attribute bits of a file; -1 (as int) when it does not exist.
int GetFileAttributes(std::string_view name);
bool SetFileAttributes(std::string_view name, unsigned attributes);

}  // namespace os
