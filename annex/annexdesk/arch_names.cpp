// Work-file names and the small file operations of the archive code: unique names of the day,
// names with extensions, creating, locating and measuring files, and replacing a list file by
// its rewritten copy.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "annex/annexdesk/arch_internal.h"
#include "platform/os/os.h"

using namespace arch;

namespace {

// A negative year means the system clock is used; month and day are then ignored.
int g_year = -1, g_month = 0, g_day = 0;

// (year modulo 100) * 10000 + month * 100 + day of the local date.
long S_DateNumber() {
    // For 2031, 4, 7 this gives 31 * 10000 + 400 + 7 = 310407.
    if (g_year >= 0) return (g_year % 100) * 10000L + g_month * 100L + g_day;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 2031 is 131 and modulo 100 leaves 31, the same as the pinned
    // date gives. tm_mon counts from 0, hence the + 1.
    return (local.tm_year % 100) * 10000L + (local.tm_mon + 1) * 100L + local.tm_mday;
}

}  // namespace

namespace arch {
void SetDateForTests(int year, int month, int day) {
    g_year = year;
    g_month = month;
    g_day = day;
}
}  // namespace arch

// The name is only found free, not reserved, so a caller that shares the directory must claim it
// with an exclusive write, as ARCH_CreateFileList does. The caller frees the result.
char* S_GetUniqueFileName(const char* extension, ElogRecord* caller) {
    ElogRecord rec;
    Enter(&rec, caller, "S_GetUniqueFileName", "Getting a unique file name.");
    char* name = nullptr;
    ElogCatch(&rec, [&] {
        std::string dir = WorkDir();
        if (dir.empty() || dir.size() > 260) return Fail(&rec, ARCH_INVALID, "Invalid data received.");
        if (dir.back() != '/') dir += '/';
        // Two digits allow 100 names per date and extension. Date number 310407, sequence 3 and
        // ".cpy" give "31040703.cpy". When all are taken the function returns null without raising
        // a failure.
        for (int sequence = 0; sequence < 100; ++sequence) {
            char tail[64];
            std::snprintf(tail, sizeof tail, "%ld%02d%s", S_DateNumber(), sequence, extension ? extension : "");
            std::string candidate = dir + tail;
            if (!Readable(candidate)) {
                name = Dup(candidate, 260);
                if (!name) return Fail(&rec, ARCH_NO_MEMORY, "Memory could not be allocated.");
                return 0;
            }
        }
        return 0;
    });
    return name;
}

// Returns the full path on the heap when the file can be read. Every other outcome is null, with
// nothing logged.
char* ARCH_FindFileInWorkDir(const char* name, const char* extension) {
    std::string dir = WorkDir();
    if (dir.empty() || !name || !extension) return nullptr;
    if (dir.back() != '/') dir += '/';
    std::string path = dir + name + extension;
    return Readable(path) ? Dup(path, 260) : nullptr;
}

// The result is a heap text the caller must free. The extension is added as it stands, so it has
// to bring its own dot.
char* ARCH_AddExtension(const char* name, const char* extension) {
    if (!name) {
        Log(ARCH_INVALID, "File name not valid");
        return nullptr;
    }
    if (!extension) {
        Log(ARCH_INVALID, "File extension not valid");
        return nullptr;
    }
    char* result = Dup(std::string(name) + extension, 256);
    if (!result) Log(ARCH_NO_MEMORY, "Error during memory allocation");
    return result;
}

FILE* ARCH_CreateFile(const char* path) {
    if (!path) {
        Log(ARCH_INVALID, "Invalid information received");
        return nullptr;
    }
    if (Readable(path)) {
        Log(ARCH_NO_FILE_WRITE, "File already exists");
        return nullptr;
    }
    // The x in the mode refuses an existing file, which covers one that appears after the test
    // above.
    FILE* file = os::OpenFile(path, "wx");
    if (!file) Log(ARCH_NO_FILE_WRITE, "File could not created.");
    return file;
}

FILE* ARCH_LocateFile(const char* path) {
    if (!path) {
        Log(ARCH_INVALID, "Invalid file name received");
        return nullptr;
    }
    // The path as given wins; only then are the working directory and the HL_PATH directories
    // searched, in that order.
    FILE* file = os::OpenFile(path, "r");
    if (file) return file;
    std::vector<std::string> dirs = {"."};
    for (const std::string& dir : os::SearchPath("HL_PATH")) dirs.push_back(dir);
    std::string found = os::FindFile(path, dirs);
    if (!found.empty()) file = os::OpenFile(found, "r");
    if (!file) Log(ARCH_INVALID, "File does not exist.");
    return file;
}

// Returns -1 for a null file or a failed seek, so 0 does mean an empty file.
long ARCH_CalcFileSize(FILE* file) {
    if (!file) {
        Log(ARCH_NO_FILE_READ, "Invalid information received");
        return -1;
    }
    long at = std::ftell(file);
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(file);
    // Puts the position back so the caller can go on reading where it was, or at the start if the
    // old position was unknown.
    std::fseek(file, at < 0 ? 0 : at, SEEK_SET);
    return size;
}

// Success has two values: 0 when both files were removed, and ARCH_RENAMED (414) when the copy
// took the list's place. Callers must not treat every nonzero result as an error.
int ARCH_DeleteArchFileAndRenameTempFile(const char* path, const char* tempPath) {
    if (!path) {
        Log(ARCH_INVALID, "Invalid file name received");
        return ARCH_INVALID;
    }
    if (!tempPath) {
        Log(ARCH_INVALID, "Invalid temp file name received");
        return ARCH_INVALID;
    }
    long size = os::FileSize(tempPath);
    if (size == 0) {
        // Nothing is left to keep: both files go.
        if (!os::RemoveFile(path)) {
            Log(ARCH_DELETE_FAILED, "Error in deleting file");
            return ARCH_DELETE_FAILED;
        }
        // The result is not checked, so an empty temporary file that stays behind does not turn
        // the call into a failure.
        os::RemoveFile(tempPath);
        return 0;
    }
    // The rewritten copy replaces the list in one step, so a failure leaves the list as it was.
    if (size < 0 || !os::RenameFile(tempPath, path)) {
        Log(ARCH_RENAME_FAILED, "Error while renaming temp file");
        return ARCH_RENAME_FAILED;
    }
    return ARCH_RENAMED;
}
