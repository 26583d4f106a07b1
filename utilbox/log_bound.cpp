// Log files that do not grow without bound: an entry that repeats the last one is counted rather
// than written, and the count goes in as one note ("the last message repeated N times") before the
// next different entry, after 1,000 repeats or a minute, or at the program's end; a log that has
// passed its size limit is renamed to its one older copy ("<name>.1") before the next entry. An
// entry is folded only into the log as this process left it: once another process wrote to it, or
// it was removed, emptied or replaced, the last entry is no longer the one before, so it goes in whole.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/os/os.h"
#include "utilbox/internal.h"

namespace {

constexpr long kFoldAtMost = 1000;    // repeats counted before their note is written anyway
constexpr time_t kFoldSeconds = 60;   // nor is a count held longer than this

struct Fold {
    std::string key;                              // the last entry written, without its time
    long repeats = 0;                             // entries like it counted since
    time_t since = 0;                             // when the first of them came
    std::function<std::string(long)> note;        // the note for a count, in the log's own format
    std::string resolved;                         // the log's path as last written, for the end
    bool placed = false;                          // the file as this process left it is known:
    dev_t device = 0;                             //   its device, node and size
    ino_t node = 0;
    off_t size = 0;
};

std::mutex g_foldLock;
std::map<std::string, Fold> g_folds;
long long g_limit = 10LL * 1024 * 1024;   // bytes; a setting of the program

// Appends to the log at a host path, first renaming it to its older copy when the bytes would take
// it past the limit.
bool S_Append(const std::string& resolved, const std::string& bytes) {
    struct stat st;
    if (g_limit > 0 && ::stat(resolved.c_str(), &st) == 0 && st.st_size > 0 &&
        st.st_size + static_cast<long long>(bytes.size()) > g_limit)
        std::rename(resolved.c_str(), (resolved + ".1").c_str());   // a failed rename keeps appending
    FILE* log = std::fopen(resolved.c_str(), "a");
    if (!log) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), log) == bytes.size();
    ok = std::fflush(log) == 0 && ok;
    return std::fclose(log) == 0 && ok;
}

// Notes the log file as this process left it after a write.
void S_RememberFile(Fold& fold) {
    struct stat st;
    fold.placed = ::stat(fold.resolved.c_str(), &st) == 0;
    if (!fold.placed) return;
    fold.device = st.st_dev;
    fold.node = st.st_ino;
    fold.size = st.st_size;
}

// True when the log file is still the one this process last wrote, as it left it.
bool S_AsLeft(const Fold& fold) {
    struct stat st;
    return fold.placed && ::stat(fold.resolved.c_str(), &st) == 0 && st.st_dev == fold.device &&
           st.st_ino == fold.node && st.st_size == fold.size;
}

// Writes the note of a count held for the log, if any.
bool S_WriteNote(Fold& fold) {
    if (fold.repeats == 0) return true;
    long repeats = fold.repeats;
    fold.repeats = 0;
    bool ok = S_Append(fold.resolved, fold.note(repeats));
    S_RememberFile(fold);
    return ok;
}

// At the program's end the counts still held are written (no lookup of names any more: the paths
// were resolved when their logs were last written).
void S_WriteNotesAtExit() {
    std::lock_guard<std::mutex> hold(g_foldLock);
    for (auto& entry : g_folds) S_WriteNote(entry.second);
}

}  // namespace

namespace utilbox {

void SetLogLimit(long long bytes) {
    std::lock_guard<std::mutex> hold(g_foldLock);
    g_limit = bytes;
}

bool AppendBoundedLog(const std::string& path, const std::string& entry, const std::string& key,
                      std::function<std::string(long)> note) {
    std::lock_guard<std::mutex> hold(g_foldLock);
    static bool registered = std::atexit(S_WriteNotesAtExit) == 0;
    (void)registered;
    Fold& fold = g_folds[path];
    std::string resolved = os::ResolvePath(path);
    if (resolved != fold.resolved) {   // another folder now: what was counted belongs to the old log
        S_WriteNote(fold);
        fold.key.clear();
        fold.resolved = resolved;
    }
    time_t now = std::time(nullptr);
    if (!key.empty() && key == fold.key && S_AsLeft(fold)) {
        if (fold.repeats == 0) fold.since = now;
        ++fold.repeats;
        fold.note = std::move(note);
        if (fold.repeats >= kFoldAtMost || now - fold.since >= kFoldSeconds) return S_WriteNote(fold);
        return true;
    }
    bool noted = S_WriteNote(fold);
    fold.key = key;
    bool written = S_Append(resolved, entry);
    S_RememberFile(fold);
    return written && noted;
}

void ForgetLogFolds(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_foldLock);
    g_folds.erase(path);
}

}  // namespace utilbox
