// Bookkeeping shared by a started server's event loop and its worker threads (internal).
#pragma once

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include "annex/annexd/atdbcom.h"

// The source the service's error log lines name, and the line of a receive that failed.
inline constexpr const char* kServiceLogSource = "ATDBCOM";
inline constexpr const char* kReceiveFailed = "Error receiving a buffer from the client.";

// One started server: whether it was stopped, how many workers serve its requests, and the
// sockets those workers hold. A worker's socket is closed only by the worker, under `lock`, so the
// loop can shut the open ones down at its end without touching a reused descriptor. Connections
// still waiting for their request or their Insert data belong to the loop alone.
struct ServerState {
    std::mutex lock;
    std::condition_variable changed;
    bool stopped = false;
    int active = 0;       // workers running
    int extracting = 0;   // of those, the ones extracting a Retrieve's file (they hold no socket)
    std::set<int> open;   // sockets of the workers
    std::set<int> busy;   // of those, the ones serving a request (all of them: a stop waits for these)
    int wakeFd = -1;      // an eventfd that tells the loop a worker ended
    std::atomic<int> references{1};

    ~ServerState() {
        if (wakeFd >= 0) ::close(wakeFd);
    }
};

namespace annexd {

void AcquireServer(ServerState* state);
void ReleaseServer(ServerState* state);

// Counts the service's threads (loops and workers) for program end.
void ThreadStarted();
void ThreadEnded();

// Closes the connection's socket (once, under its server's lock) and frees the record. For a
// worker's connection the count of workers goes down and the loop is woken.
void EndConnection(ConnectionRec* connection);

// Wakes the server's loop (it looks at its queue and at the Retrieves it sends).
void WakeLoop(ServerState* state);

// A Retrieve's extraction (a worker that holds no connection) has ended: the counts of workers go
// down and the loop is woken.
void EndExtraction(ServerState* state);

// The event loop of a started server, on its listener thread: accepts connections, waits for
// their requests and Insert data, hands complete requests to workers, and at a stop ends them.
// Returns once the listening socket is released.
void RunListener(ListenerArgs* args, ServerState* state);

}  // namespace annexd
