// Per-thread message queues of posted calls.
#include "platform/comm/threadmsg.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace threadmsg {

// mutex guards calls; posted signals that a call was added.
class Queue {
public:
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> calls;
};

// The pointer dies with its thread, so whoever keeps it for Post must stop using it before that
// thread ends.
Queue* CurrentQueue() {
    static thread_local std::unique_ptr<Queue> t_queue = std::make_unique<Queue>();
    return t_queue.get();
}

void Post(Queue* queue, std::function<void()> call) {
    if (!queue || !call) return;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->calls.push_back(std::move(call));
    }
    queue->posted.notify_all();
}

// Runs the oldest call first.
bool DispatchOne() {
    Queue* queue = CurrentQueue();
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        if (queue->calls.empty()) return false;
        call = std::move(queue->calls.front());
        queue->calls.pop_front();
    }
    // Runs without the lock and already off the queue, so the call may itself post or dispatch.
    call();
    return true;
}

bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
    Queue* queue = CurrentQueue();
    std::unique_lock<std::mutex> lock(queue->mutex);
    // The condition is checked before sleeping, so a call posted earlier returns at once, and a
    // wake-up without a call goes back to waiting.
    return queue->posted.wait_until(lock, deadline, [queue] { return !queue->calls.empty(); });
}

}  // namespace threadmsg
