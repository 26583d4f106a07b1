// Bringing a run of files of one folder in step on a few threads: each thread takes the next file
// as it becomes free, and the dialog's thread hands the log lines, the progress bar and the run
// record their files in the folder's order as soon as the files before them are done.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "ferrule/update.h"

namespace ferrule {

namespace {

constexpr size_t kSharedFrom = 32;  // a shorter run is not worth sharing out
constexpr int kMostThreads = 4;
constexpr size_t kLogPiece = 32 * 1024;

// The threads that help the dialog's thread, started at the first long run and kept (waiting)
// until the run ends, so each folder does not pay for starting threads.
class Helpers {
public:
    // The helpers of the process: one fewer than the processors it may use, up to kMostThreads.
    static Helpers& Shared() {
        if (!g_helpers) g_helpers = new Helpers;  // the dialog's thread only
        return *g_helpers;
    }

    // Ends the helpers, when there are any.
    static void EndAll() {
        if (g_helpers) g_helpers->End();
    }

    size_t Count() const { return threads_.size(); }

    // Offers work to the helpers while the caller runs it too; returns once the caller's own part
    // is done and every helper that joined in has left it. A helper the system has not run by then
    // no longer joins: the caller does not wait for it.
    void RunWith(const std::function<void()>& work, const std::function<void()>& own) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            work_ = &work;
            ++round_;
        }
        wake_.notify_all();
        own();
        std::unique_lock<std::mutex> guard(lock_);
        work_ = nullptr;
        idle_.wait(guard, [this] { return joined_ == 0; });
    }

private:
    Helpers() {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        const int wanted = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? std::min(CPU_COUNT(&cpus), kMostThreads) : 1;
        for (int t = 1; t < wanted; ++t) {
            try {
                threads_.emplace_back(&Helpers::Serve, this);
            } catch (const std::system_error&) {
                break;  // no more threads to be had: fewer do the work
            }
        }
    }

    void Serve() {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [&] { return round_ != seen || ending_; });
            if (ending_) return;
            seen = round_;
            const std::function<void()>* work = work_;
            if (!work) continue;  // that round is over
            ++joined_;
            guard.unlock();
            (*work)();
            guard.lock();
            if (--joined_ == 0) idle_.notify_one();
        }
    }

    void End() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            ending_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

    static inline Helpers* g_helpers = nullptr;
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    const std::function<void()>* work_ = nullptr;
    unsigned long round_ = 0;
    size_t joined_ = 0;  // helpers inside the work of this round
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

// A log in memory, one per thread, emptied for each file.
struct MemoryLog {
    char* text = nullptr;
    size_t size = 0;
    FILE* file = nullptr;
    ~MemoryLog() {
        if (file) std::fclose(file);
        std::free(text);
    }
};
thread_local MemoryLog t_memoryLog;

// Checks one file, its log lines kept in memory until the log takes them in order.
void S_Check(UpdateDialog& dialog, FileJob& file, bool logged, bool showStatus) {
    MemoryLog& memory = t_memoryLog;
    FILE* log = nullptr;
    if (logged) {
        if (!memory.file) memory.file = open_memstream(&memory.text, &memory.size);
        if (memory.file) std::rewind(memory.file);
        log = memory.file;
    }
    file.outcome = dialog.CheckFile(file.localPath, file.remotePath, log, showStatus);
    if (!log || std::fflush(log) != 0) return;
    file.logText.assign(memory.text, memory.size);
}

}  // namespace

void EndFileHelpers() { Helpers::EndAll(); }

bool UpdateDialog::UpdateFiles(std::vector<FileJob>& files) {
    bool failedHard = false;
    if (files.size() < kSharedFrom || Helpers::Shared().Count() == 0) {
        for (FileJob& file : files) {
            StepProgress();
            if (UpdateFile(file.localPath, file.remotePath, run_.log) > 1000) failedHard = true;
        }
        return failedHard;
    }

    std::atomic<size_t> next{0};
    const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[files.size()]());
    size_t taken = 0;
    std::string lines;
    // The dialog's thread: the files done so far, in order, into the record and the bar, and their
    // lines into the log in pieces of some size (at the latest when the run ends).
    const auto takeDone = [&](bool last) {
        for (; taken < files.size() && done[taken].load(std::memory_order_acquire); ++taken) {
            const FileJob& file = files[taken];
            lines += file.logText;
            if (file.outcome.failed) ++run_.failedUpdates;
            if (file.outcome.code == kUpdateCopied) ++run_.copiedFiles;
            if (file.outcome.code > 1000) failedHard = true;
            StepProgress();
        }
        if (!last && lines.size() < kLogPiece) return;
        if (run_.log && !lines.empty()) std::fwrite(lines.data(), 1, lines.size(), run_.log);
        lines.clear();
    };
    const auto work = [&](bool dialogThread) {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            S_Check(*this, files[i], run_.log != nullptr, dialogThread);
            done[i].store(true, std::memory_order_release);
            if (dialogThread) takeDone(false);
        }
    };

    Helpers::Shared().RunWith([&] { work(false); }, [&] { work(true); });
    takeDone(true);
    return failedHard;
}

}  // namespace ferrule
