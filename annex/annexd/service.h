// Bookkeeping shared by a started server's listener and its connection threads (internal).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include "annex/annexd/atdbcom.h"

// One started server: whether it was stopped, how many connections it serves, and the sockets of
// those still open. A connection socket is closed only by its own thread, under `lock`, so the
// listener can shut the open ones down at its end without touching a reused descriptor.
struct ServerState {
    std::mutex lock;
    std::condition_variable changed;
    bool stopped = false;
    int active = 0;
    std::set<int> open;
    std::set<int> busy;   // open connections whose request was received: a stop lets them finish
    std::atomic<int> references{1};
};

namespace annexd {

void AcquireServer(ServerState* state);
void ReleaseServer(ServerState* state);

// Marks the connection as serving a received request (a stop then waits for it, bounded).
void MarkBusy(ConnectionRec* connection);

// Closes the connection's socket (once, under its server's lock) and frees the record; the
// server's count of active connections goes down and its listener is woken.
void EndConnection(ConnectionRec* connection);

}  // namespace annexd
