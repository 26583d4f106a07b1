// One replacement for many settings: while a batch is open on a thread, the parse calls read and
// rewrite that file's text in memory, and Commit writes it whole once. A save of many keys then
// leaves the file with all of them or none, whatever fails or stops the process.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <deque>
#include <string>

#include "platform/os/os.h"
#include "utilbox/internal.h"
#include "utilbox/parse.h"

struct ParseBatchState {
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;                 // the file as found, for the final write
    std::string text;                 // the file's text with every change so far
    std::deque<std::string> reads;    // snapshots handed out as memory streams, kept until the end
    utilbox::FilePtr lock;            // the rewrite lock, held from the read to the write
    bool unreadable = false;          // the file could not be read: every call on it fails
};

namespace {

thread_local ParseBatchState* t_batch = nullptr;

bool S_InBatch(const std::string& path) {
    struct stat st;
    return t_batch && ::stat(path.c_str(), &st) == 0 && st.st_dev == t_batch->device && st.st_ino == t_batch->inode;
}

bool S_ReadBatchText(FILE* f, std::string& out) {
    out.clear();
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    return !std::ferror(f);
}

// Replaces the file's content (through a link, to its target) in one whole write.
bool S_WriteBatchText(const std::string& path, const std::string& content) {
    char* real = ::realpath(path.c_str(), nullptr);
    std::string target = real ? real : path;
    std::free(real);
    return os::WriteWholeFile(target, content);
}

}  // namespace

namespace utilbox {

bool OpenBatched(const std::string& path, FILE** out) {
    if (!S_InBatch(path)) return false;
    *out = nullptr;
    if (t_batch->unreadable) {
        errno = EIO;
        return true;
    }
    t_batch->reads.push_back(t_batch->text);
    std::string& snapshot = t_batch->reads.back();
    *out = ::fmemopen(snapshot.data(), snapshot.size(), "r");
    return true;
}

std::string RewriteFailureText() {
    int error = errno;
    std::string why = os::WriteRefusalText(error);
    if (why.empty() && error != 0) why = std::strerror(error);
    return why.empty() ? "rewriting the file failed" : "rewriting the file failed: " + why;
}

bool ReplaceFileText(const std::string& path, const std::string& content) {
    if (!S_InBatch(path)) return S_WriteBatchText(path, content);
    if (t_batch->unreadable) return false;
    t_batch->text = content;
    return true;
}

}  // namespace utilbox

ParseFileBatch::ParseFileBatch(const char* file) {
    if (t_batch) return;   // an enclosing batch already gathers this thread's rewrites
    std::string path = utilbox::FindAlongPath(utilbox::ParseFileName(file));
    if (path.empty()) return;
    auto batch = std::make_unique<ParseBatchState>();
    batch->lock.reset(utilbox::OpenForRewrite(path, "rb"));
    struct stat st;
    if (!batch->lock || ::fstat(fileno(batch->lock.get()), &st) != 0) {
        failed_ = true;
        return;
    }
    // A file that cannot be read is never written from what little was read of it.
    batch->unreadable = !S_ReadBatchText(batch->lock.get(), batch->text);
    batch->device = st.st_dev;
    batch->inode = st.st_ino;
    batch->path = path;
    batch_ = batch.release();
    t_batch = batch_;
}

ParseFileBatch::~ParseFileBatch() {
    if (!batch_) return;
    t_batch = nullptr;
    delete batch_;
}

bool ParseFileBatch::Commit() {
    if (!batch_) return !failed_;
    t_batch = nullptr;
    bool written = !batch_->unreadable && S_WriteBatchText(batch_->path, batch_->text);
    delete batch_;
    batch_ = nullptr;
    return written;
}
