// Bringing files in step on a few threads while the dialog's thread walks on: the files of each
// folder join one queue, helper threads take the next file as they become free, and the dialog's
// thread hands the log lines, the progress bar and the run record their files in the order they
// were queued as soon as the files before them are done. The queue is finished (every file done
// and taken) before anything that must see the files before it: a log line of the walk's own, a
// file brought in step alone, a name met twice, the end of a tree.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "ferrule/update.h"

namespace ferrule {

namespace {

constexpr size_t kSharedFrom = 32;  // helpers are started once this many files wait
constexpr int kMostThreads = 4;
constexpr size_t kLogPiece = 32 * 1024;

// A queued file and whether it is done (set by whichever thread did it).
struct QueuedFile {
    QueuedFile(FileJob&& job, size_t end) : file(std::move(job)), pieceEnd(end) {}
    FileJob file;
    size_t pieceEnd;  // the end of the files queued with it (of one folder): a thread takes them together
    std::atomic<bool> done{false};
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
    file.outcome = dialog.CheckFile(file.localPath, file.remotePath, log, showStatus, file.listedMissingAt);
    if (!log || std::fflush(log) != 0) return;
    file.logText.assign(memory.text, memory.size);
}

// The queue and its helper threads: one queue per process (there is one dialog), the helpers
// started at the first long run and kept (waiting) until the run ends.
class FileQueue {
public:
    static FileQueue& Shared() {
        if (!g_queue) g_queue = new FileQueue;  // the dialog's thread only
        return *g_queue;
    }
    static void EndAll() {
        if (g_queue) g_queue->EndHelpers();
    }

    // False when the process may use one processor only: files are then done as they come.
    bool SharedOut() {
        if (processors_ == 0) {
            cpu_set_t cpus;
            CPU_ZERO(&cpus);
            processors_ = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
        }
        return processors_ > 1;
    }

    // Queues files; the helpers are started once enough files wait.
    void Add(UpdateDialog& dialog, std::vector<FileJob>& files, bool logged) {
        bool start = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            dialog_ = &dialog;
            logged_ = logged;
            const size_t end = queued_.size() + files.size();
            for (FileJob& file : files) queued_.emplace_back(std::move(file), end);
            start = !started_ && queued_.size() - next_ >= kSharedFrom;
        }
        if (start) StartHelpers();
        if (waitingHelpers_.load()) wake_.notify_all();
    }

    // The next files no thread has taken, queued together (empty when there are none): the files
    // of one folder go to one thread, so threads seldom wait for each other on one folder.
    bool TakePiece(std::vector<QueuedFile*>& piece) {
        piece.clear();
        std::lock_guard<std::mutex> guard(lock_);
        TakePieceLocked(piece);
        return !piece.empty();
    }

    // The next file in order when it is done (null when it is not, or when there is none).
    QueuedFile* NextDone() {
        std::lock_guard<std::mutex> guard(lock_);
        if (handed_ >= queued_.size() || !queued_[handed_].done.load(std::memory_order_acquire)) return nullptr;
        return &queued_[handed_++];
    }

    bool AllHanded() {
        std::lock_guard<std::mutex> guard(lock_);
        return handed_ >= queued_.size();
    }

    // Waits until the next file in order is done (another thread has it).
    void WaitForNext() {
        std::unique_lock<std::mutex> guard(lock_);
        dialogWaiting_.store(true);
        done_.wait(guard, [this] { return handed_ >= queued_.size() || queued_[handed_].done.load(); });
        dialogWaiting_.store(false);
    }

    // Empties the queue once every file was handed over (no thread holds one then).
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        queued_.clear();
        next_ = handed_ = 0;
    }

    // Marks a file done and tells the dialog's thread when it waits for one.
    void MarkDone(QueuedFile& queued) {
        queued.done.store(true);
        if (dialogWaiting_.load()) {
            std::lock_guard<std::mutex> guard(lock_);
            done_.notify_one();
        }
    }

private:
    // The helpers: one fewer than the processors the process may use, up to kMostThreads.
    void StartHelpers() {
        started_ = true;
        const int wanted = std::min(processors_, kMostThreads);
        for (int t = 1; t < wanted; ++t) {
            try {
                helpers_.emplace_back(&FileQueue::Serve, this);
            } catch (const std::system_error&) {
                break;  // no more threads to be had: fewer do the work
            }
        }
    }

    void TakePieceLocked(std::vector<QueuedFile*>& piece) {
        if (next_ >= queued_.size()) return;
        const size_t end = queued_[next_].pieceEnd;
        for (; next_ < end; ++next_) piece.push_back(&queued_[next_]);
    }

    void Serve() {
        std::vector<QueuedFile*> piece;
        for (;;) {
            UpdateDialog* dialog = nullptr;
            bool logged = false;
            {
                std::unique_lock<std::mutex> guard(lock_);
                while (!ending_ && next_ >= queued_.size()) {
                    ++waitingHelpers_;
                    wake_.wait(guard);
                    --waitingHelpers_;
                }
                if (ending_) return;
                piece.clear();
                TakePieceLocked(piece);
                dialog = dialog_;
                logged = logged_;
            }
            for (QueuedFile* queued : piece) {
                S_Check(*dialog, queued->file, logged, false);
                MarkDone(*queued);
            }
        }
    }

    void EndHelpers() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            ending_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : helpers_) thread.join();
        helpers_.clear();
        ending_ = false;
        started_ = false;
    }

    static inline FileQueue* g_queue = nullptr;
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::deque<QueuedFile> queued_;  // its elements stay in place as more are added
    size_t next_ = 0;                // the first file no thread has taken
    size_t handed_ = 0;              // the first file not yet handed to the run record
    UpdateDialog* dialog_ = nullptr;
    bool logged_ = false;
    bool ending_ = false;
    bool started_ = false;
    int processors_ = 0;
    std::atomic<int> waitingHelpers_{0};
    std::atomic<bool> dialogWaiting_{false};
    std::vector<std::thread> helpers_;
};

}  // namespace

void EndFileHelpers() { FileQueue::EndAll(); }

void UpdateDialog::TakeFile(const FileJob& file) {
    pendingLines_ += file.logText;
    if (file.outcome.failed) ++run_.failedUpdates;
    if (file.outcome.code == kUpdateCopied) ++run_.copiedFiles;
    StepProgress();
}

void UpdateDialog::TakeDoneFiles(bool all) {
    FileQueue& queue = FileQueue::Shared();
    while (QueuedFile* queued = queue.NextDone()) TakeFile(queued->file);
    if (!all && pendingLines_.size() < kLogPiece) return;
    if (run_.log && !pendingLines_.empty()) std::fwrite(pendingLines_.data(), 1, pendingLines_.size(), run_.log);
    pendingLines_.clear();
}

void UpdateDialog::QueueFiles(std::vector<FileJob>& files) {
    if (files.empty()) return;
    FileQueue& queue = FileQueue::Shared();
    if (!queue.SharedOut()) {
        // Brought in step here and now, one after the other.
        for (FileJob& file : files) {
            StepProgress();
            UpdateListedFile(file, run_.log);
        }
        files.clear();
        return;
    }
    queue.Add(*this, files, run_.log != nullptr);
    files.clear();
    TakeDoneFiles(false);
}

void UpdateDialog::FinishQueuedFiles() {
    FileQueue& queue = FileQueue::Shared();
    // The dialog's thread does its share of what is left, then waits for the files others hold.
    std::vector<QueuedFile*> piece;
    while (queue.TakePiece(piece)) {
        for (QueuedFile* queued : piece) {
            S_Check(*this, queued->file, run_.log != nullptr, true);
            queue.MarkDone(*queued);
            TakeDoneFiles(false);
        }
    }
    while (!queue.AllHanded()) {
        queue.WaitForNext();
        TakeDoneFiles(false);
    }
    TakeDoneFiles(true);
    queue.Clear();
}

}  // namespace ferrule
