// Posting work to the GUI thread from any thread: one locked queue delivered in order by the
// GUI thread's loops, and the wait of the wall-clock main loop for the next post.
#include "platform/kit/internal.h"
#include "platform/kit/later.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

struct S_Post {
    EVT_PostProc proc;
    void* argument;
    void* object;
    int event;
    void* data;
};

std::mutex g_mutex;
std::condition_variable g_posted;
std::deque<S_Post> g_posts;
int g_open = 0;
std::atomic<void (*)()> g_waker{nullptr};

void S_PushPost(const S_Post& post) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_posts.push_back(post);
    }
    g_posted.notify_all();
    if (void (*waker)() = g_waker.load()) waker();
}

}  // namespace

void EVT_PostToGui(EVT_PostProc proc, void* argument) {
    if (proc) S_PushPost({proc, argument, nullptr, 0, nullptr});
}

void EVT_PostNfyToGui(void* object, int event, void* data) {
    if (object) S_PushPost({nullptr, nullptr, object, event, data});
}

void EVT_OpenPosting() {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_open;
}

void EVT_ClosePosting() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_open > 0) --g_open;
    }
    g_posted.notify_all();
}

namespace kitcore {

bool DeliverForeignPost() {
    S_Post post;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_posts.empty()) return false;
        post = g_posts.front();
        g_posts.pop_front();
    }
    if (post.proc) {
        Guarded("post", [&] { post.proc(post.argument); });
    } else if (IsLive(post.object)) {
        Guarded("post", [&] { RES_NotifyData(post.object, post.event, post.data); });
    }
    return true;
}

void SetPostWaker(void (*waker)()) { g_waker.store(waker); }

void WaitForeignPost(int64_t ms) {
    std::unique_lock<std::mutex> lock(g_mutex);
    if (ms < 0)
        g_posted.wait(lock, [] { return !g_posts.empty() || g_open == 0; });
    else
        g_posted.wait_for(lock, std::chrono::milliseconds(ms), [] { return !g_posts.empty(); });
}

bool PostingOpen() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_open > 0 || !g_posts.empty();
}

bool PostingPending() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return !g_posts.empty();
}

// A destroyed object's posts go with it: its address may serve a new object before they are due.
void DropPostsFor(void* object) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_posts.begin(); it != g_posts.end();)
        it = !it->proc && it->object == object ? g_posts.erase(it) : it + 1;
}

void ResetPosts() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_posts.clear();
    g_open = 0;
}

}  // namespace kitcore
