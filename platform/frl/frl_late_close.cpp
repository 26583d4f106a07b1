// Closing, on a thread of its own, the last reference to a file a copy has just replaced: freeing
// the old file's blocks can wait for the device (a file system that discards freed blocks at
// once does so in that close), and the copies need not wait with it. The same thread starts
// writing new copies to the disk, which can wait for the device too. The thread is started at the
// first file and kept, waiting, until the process ends, which waits for it.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/frl/frl_internal.h"

namespace frl {

namespace {

constexpr size_t kMostWaiting = 256;  // beyond this a reference is closed at once
// After this many copies started on their way to the disk, the thread syncs their file system, so
// the many small writes of their inodes are spread over the run instead of waiting for its end.
constexpr int kCopiesPerSync = 1024;
constexpr size_t kBatch = 32;  // copies waiting before the thread is woken for them
constexpr std::chrono::milliseconds kGather{20};  // the longest a copy waits for its batch

// What the thread does with a descriptor before it closes it.
enum class Before { kNothing, kWriteBack, kSync };

struct Waiting {
    int fd;
    Before before;  // kWriteBack: start writing the file's data to the disk; kSync: sync its file system
};

class LateCloser {
public:
    static LateCloser& Shared() {
        static LateCloser* closer = [] {
            g_closer = new LateCloser;  // never destroyed: the process's end waits for its thread
            ::pthread_atfork(nullptr, nullptr, [] { g_closer->Forked(); });
            std::atexit([] { g_closer->Finish(); });
            return g_closer;
        }();
        return *closer;
    }

    void Close(int fd, Before before) {
        std::unique_lock<std::mutex> guard(lock_);
        if (!forked_ && !ending_ && waiting_.size() < kMostWaiting && Started()) {
            waiting_.push_back({fd, before});
            const bool writeBack = before != Before::kNothing;
            // Copies wait to be written out in batches, so the thread is not woken for each one; a
            // replaced file is let go at once. The first one waiting starts the thread's short
            // wait for the rest of its batch.
            const bool now = idle_ && (!writeBack || waiting_.size() >= kBatch);
            const bool first = waiting_.size() == 1;
            if (now) idle_ = false;
            guard.unlock();
            if (now || first) wake_.notify_one();
            return;
        }
        guard.unlock();
        ::close(fd);
    }

private:
    // The thread, started at the first file given to it and kept to the process's end.
    bool Started() {
        if (thread_.joinable()) return true;
        try {
            thread_ = std::thread(&LateCloser::Serve, this);
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    // Closes what is waiting, then waits for more, until the process ends. Copies gather into a
    // batch, but none waits longer than a moment: a caller's descriptors are all closed soon after
    // its last copy.
    void Serve() {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            idle_ = true;
            wake_.wait(guard, [this] { return !waiting_.empty() || ending_; });
            if (waiting_.empty()) return;  // the process is ending
            wake_.wait_for(guard, kGather, [this] { return !idle_ || ending_; });
            idle_ = false;
            std::vector<Waiting> closing;
            closing.swap(waiting_);
            guard.unlock();
            for (const Waiting& item : closing) {
                if (item.before == Before::kSync) ::syncfs(item.fd);  // its answer: as below
                if (item.before == Before::kWriteBack) {
                    ::sync_file_range(item.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
                    // Its answer is left to the caller's own sync, which reports any write error
                    // of the run when its folders were opened before the copies.
                    if (++writtenBack_ % kCopiesPerSync == 0) ::syncfs(item.fd);
                }
                ::close(item.fd);
            }
            guard.lock();
        }
    }

    // At the process's end: its thread closes what is left and ends.
    void Finish() {
        std::unique_lock<std::mutex> guard(lock_);
        if (forked_) return;
        ending_ = true;
        std::thread ending = std::move(thread_);
        guard.unlock();
        wake_.notify_one();
        if (ending.joinable()) ending.join();
    }

    // A child made by fork has no such thread: it closes its references itself.
    void Forked() {
        new (&lock_) std::mutex;      // another thread may have held it at the fork
        new (&wake_) std::condition_variable;
        new (&thread_) std::thread;   // the parent's thread is not the child's to join
        waiting_.clear();
        forked_ = true;
    }

    static inline LateCloser* g_closer = nullptr;
    std::mutex lock_;
    std::vector<Waiting> waiting_;
    std::condition_variable wake_;
    std::thread thread_;
    int writtenBack_ = 0;  // copies started on their way to the disk (the thread's own)
    bool idle_ = false;    // the thread waits for work
    bool ending_ = false;  // the process is ending
    bool forked_ = false;
};

}  // namespace

void CloseLater(int fd) {
    if (fd >= 0) LateCloser::Shared().Close(fd, Before::kNothing);
}

void WriteBackLater(int fd) {
    if (fd >= 0) LateCloser::Shared().Close(fd, Before::kWriteBack);
}

void SyncLater(int fd) {
    if (fd >= 0) LateCloser::Shared().Close(fd, Before::kSync);
}

}  // namespace frl
