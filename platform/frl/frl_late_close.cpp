// Closing, on a thread of its own, the last reference to a file a copy has just replaced: freeing
// the old file's blocks can wait for the device (a file system that discards freed blocks at
// once does so in that close), and the copies need not wait with it. The thread lives while there
// is something to close, and the process waits for it at its end.
#include <pthread.h>
#include <unistd.h>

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

    void Close(int fd) {
        std::unique_lock<std::mutex> guard(lock_);
        if (!forked_ && waiting_.size() < kMostWaiting) {
            waiting_.push_back(fd);
            if (serving_) return;  // the thread takes it
            if (thread_.joinable()) thread_.join();  // the last one has ended its work
            try {
                thread_ = std::thread(&LateCloser::Serve, this);
                serving_ = true;
                return;
            } catch (const std::system_error&) {
                waiting_.pop_back();
            }
        }
        guard.unlock();
        ::close(fd);
    }

private:
    // Closes what is waiting until nothing is; the thread then ends.
    void Serve() {
        std::unique_lock<std::mutex> guard(lock_);
        while (!waiting_.empty()) {
            std::vector<int> closing;
            closing.swap(waiting_);
            guard.unlock();
            for (int fd : closing) ::close(fd);
            guard.lock();
        }
        serving_ = false;
    }

    // At the process's end: its thread has closed everything and ended.
    void Finish() {
        std::unique_lock<std::mutex> guard(lock_);
        if (forked_) return;
        std::thread ending = std::move(thread_);
        guard.unlock();
        if (ending.joinable()) ending.join();
    }

    // A child made by fork has no such thread: it closes its references itself.
    void Forked() {
        new (&lock_) std::mutex;      // another thread may have held it at the fork
        new (&thread_) std::thread;   // the parent's thread is not the child's to join
        waiting_.clear();
        serving_ = false;
        forked_ = true;
    }

    static inline LateCloser* g_closer = nullptr;
    std::mutex lock_;
    std::vector<int> waiting_;
    std::thread thread_;
    bool serving_ = false;
    bool forked_ = false;
};

}  // namespace

void CloseLater(int fd) {
    if (fd >= 0) LateCloser::Shared().Close(fd);
}

}  // namespace frl
