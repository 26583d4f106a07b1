// The toolkit's file lookup: the current directory first, then HL_PATH; plain files only, and
// the lock a rewrite of one holds.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/os/folder_lock.h"
#include "platform/os/os.h"
#include "utilbox/internal.h"

namespace utilbox {

std::string FindAlongPath(const std::string& name) {
    if (name.empty()) return {};
    std::string here = os::ResolvePath(name);
    if (os::FileExists(here) && !os::IsDirectory(here)) return here;
    return os::FindFile(name, os::SearchPath("HL_PATH"));
}

// A FIFO or device under a settings file's name is refused at once, never waited on or read for ever.
// A file opened only to be read is read whole at once, as one consistent text: another user's
// rewrite in place is never seen half done.
FILE* OpenRegularFile(const std::string& path, const char* mode) {
    FILE* batched = nullptr;
    if (OpenBatched(path, &batched)) return batched;
    FILE* plain = os::OpenPlainFile(path, mode);
    if (!plain || mode[0] != 'r' || std::strchr(mode, '+')) return plain;
    std::fclose(plain);
    return os::OpenReadSnapshot(path);
}

namespace {

// The folder locks of the files OpenForRewrite opened, until CloseFile closes them.
std::mutex g_rewriteLocksMutex;
std::map<FILE*, std::unique_ptr<os::FolderLock>> g_rewriteLocks;

}  // namespace

// A rewrite holds its folder's lock and the file's rewrite lock from its read to its rename, so
// two processes editing one file each keep their change, and a writer that waits has its turn
// when the holder is done (the folder's lock outlives the file the holder renames into place).
// A file another program replaced between the open and the lock (one not taking the folder's
// lock) is opened again.
FILE* OpenForRewrite(const std::string& path, const char* mode) {
    FILE* batched = nullptr;
    if (OpenBatched(path, &batched)) return batched;   // the batch holds the lock
    auto folder = std::make_unique<os::FolderLock>(os::FolderOf(path));
    FILE* f = os::OpenPlainFile(path, mode);
    for (int tries = 0; f && !os::LockForRewrite(f, path); ++tries) {
        std::fclose(f);
        f = tries < 1000 ? os::OpenPlainFile(path, mode) : nullptr;
    }
    if (f && folder->Held()) {
        std::lock_guard<std::mutex> guard(g_rewriteLocksMutex);
        g_rewriteLocks[f] = std::move(folder);
    }
    return f;
}

void CloseFile(FILE* f) {
    if (!f) return;
    std::unique_ptr<os::FolderLock> folder;
    {
        std::lock_guard<std::mutex> guard(g_rewriteLocksMutex);
        auto it = g_rewriteLocks.find(f);
        if (it != g_rewriteLocks.end()) {
            folder = std::move(it->second);
            g_rewriteLocks.erase(it);
        }
    }
    std::fclose(f);   // the file's own lock goes first, then the folder's
}

}  // namespace utilbox
