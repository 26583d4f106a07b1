// Each thread's message queue, standing in for the window-message queue that waits keep flowing:
// other code posts calls to a thread's queue, and the thread runs them when it dispatches.
#pragma once

#include <chrono>
#include <functional>

namespace threadmsg {

class Queue;

// The calling thread's queue (created on first use, lives as long as the thread).
Queue* CurrentQueue();

// Posts a call to a queue; it runs on the queue's thread at its next dispatch.
void Post(Queue* queue, std::function<void()> call);

// Takes one posted call off the calling thread's queue and runs it; false when none waits.
bool DispatchOne();

// Waits until a call is posted to the calling thread's queue or the deadline passes; true when
// a call waits.
bool WaitUntil(std::chrono::steady_clock::time_point deadline);

}  // namespace threadmsg
