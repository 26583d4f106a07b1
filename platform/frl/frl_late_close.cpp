// Closing, on a thread of its own, the last reference to a file a copy has just replaced: freeing
// the old file's blocks can wait for the device (a file system that discards freed blocks at
// once does so in that close), and the copies need not wait with it.
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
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
            g_closer = new LateCloser;  // never destroyed: its thread waits to the end
            ::pthread_atfork(nullptr, nullptr, [] { g_closer->Forked(); });
            return g_closer;
        }();
        return *closer;
    }

    void Close(int fd) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (Running() && waiting_.size() < kMostWaiting) {
                waiting_.push_back(fd);
                ready_.notify_one();
                return;
            }
        }
        ::close(fd);
    }

private:
    // True when the thread runs (started at the first call); a forked child has none.
    bool Running() {
        if (!started_) {
            started_ = true;
            try {
                std::thread(&LateCloser::Serve, this).detach();
                running_ = true;
            } catch (const std::system_error&) {
                running_ = false;
            }
        }
        return running_;
    }

    // In a child made by fork the thread is gone: the child closes its references itself (the
    // waiting ones are its parent's to close; the child's copies go with the child).
    void Forked() {
        new (&lock_) std::mutex;  // another thread may have held it at the fork
        waiting_.clear();
        running_ = false;
    }

    void Serve() {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            ready_.wait(guard, [this] { return !waiting_.empty(); });
            std::vector<int> closing;
            closing.swap(waiting_);
            guard.unlock();
            for (int fd : closing) ::close(fd);
            guard.lock();
        }
    }

    static inline LateCloser* g_closer = nullptr;
    std::mutex lock_;
    std::condition_variable ready_;
    std::vector<int> waiting_;
    bool started_ = false;
    bool running_ = false;
};

}  // namespace

void CloseLater(int fd) {
    if (fd >= 0) LateCloser::Shared().Close(fd);
}

}  // namespace frl
