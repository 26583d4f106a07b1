// The event loop: the queue of posted events, timers on the kit's clock (virtual unless the wall
// clock is chosen), the main loop that runs the interaction script, and the current event.
#include "platform/kit/display.h"
#include "platform/kit/internal.h"

#include <functional>
#include "platform/kit/kittest.h"
#include "platform/kit/later.h"
#include "platform/kit/person.h"

#include <algorithm>
#include <chrono>
#include <thread>

using kitcore::K;

namespace {

struct S_Posted {
    void* object;
    int event;
    void* data;
};

struct S_Timer {
    int id;
    int64_t due;
    void* object;                 // tick event 119 to this object, or
    void (*proc)(void*);          // a one-shot procedure with its argument
    void* argument;
};

std::deque<S_Posted> g_queue;
std::vector<S_Timer> g_timers;
int g_nextTimerId = 1;
int64_t g_clock = 0;
bool g_wall = false;
bool g_quit = false;
std::chrono::steady_clock::time_point g_wallStart = std::chrono::steady_clock::now();

struct S_Current {
    int key = 0;
    int character = 0;
    unsigned modifiers = 0;
    int button = 0;
    int doubleClick = 0;
    bool consumed = false;
    std::string text;   // the typed character whole (UTF-8)
} g_current;

int64_t S_Now() {
    if (!g_wall) return g_clock;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_wallStart).count();
}

// The earliest timer due at or before limit; -1 when none.
int S_NextDue(int64_t limit) {
    int best = -1;
    for (size_t i = 0; i < g_timers.size(); ++i)
        if (g_timers[i].due <= limit && (best < 0 || g_timers[i].due < g_timers[static_cast<size_t>(best)].due))
            best = static_cast<int>(i);
    return best;
}

void S_Fire(S_Timer timer) {
    kitcore::Pin pin;
    if (timer.object)
        kitcore::Guarded("timer", [&] { RES_Notify(timer.object, KEV_TIMER); });
    else if (timer.proc)
        kitcore::Guarded("timer", [&] { timer.proc(timer.argument); });
}

// Fires every timer due up to the time given, in due order, moving the clock to each.
void S_RunTimers(int64_t until) {
    for (int guard = 0; guard < 100000; ++guard) {
        int next = S_NextDue(until);
        if (next < 0) break;
        S_Timer timer = g_timers[static_cast<size_t>(next)];
        g_timers.erase(g_timers.begin() + next);
        if (!g_wall && timer.due > g_clock) g_clock = timer.due;
        S_Fire(timer);
        EVT_Flush();
    }
    if (!g_wall && until > g_clock) g_clock = until;
}

// How long until the next wall-clock timer falls due (0 when one is due); -1 when none will.
int64_t S_TimerWait() {
    int next = g_wall ? S_NextDue(INT64_MAX) : -1;
    return next < 0 ? -1 : std::max<int64_t>(0, g_timers[static_cast<size_t>(next)].due - S_Now());
}

// Waits for the next wall-clock timer or a post from another thread; false when neither can
// come (the main loop then ends).
bool S_WaitForInput() {
    int next = g_wall ? S_NextDue(INT64_MAX) : -1;
    if (next >= 0) {
        int64_t wait = g_timers[static_cast<size_t>(next)].due - S_Now();
        if (wait > 0) kitcore::WaitForeignPost(wait);
        return true;
    }
    if (!kitcore::PostingOpen()) return false;
    kitcore::WaitForeignPost(-1);
    return true;
}

}  // namespace

namespace kitcore {

unsigned long& Deliveries() {
    static unsigned long count = 0;
    return count;
}

void DropQueuedFor(void* object) {
    for (auto it = g_queue.begin(); it != g_queue.end();)
        it = it->object == object ? g_queue.erase(it) : it + 1;
}

void KillTimersFor(void* object) {
    for (auto it = g_timers.begin(); it != g_timers.end();)
        it = it->object == object ? g_timers.erase(it) : it + 1;
}

bool DeliverOneQueued() {
    if (g_queue.empty()) return false;
    S_Posted posted = g_queue.front();
    g_queue.pop_front();
    Guarded("event", [&] { RES_NotifyData(posted.object, posted.event, posted.data); });
    return true;
}

CurrentEventKeeper::CurrentEventKeeper()
    : key_(g_current.key), character_(g_current.character), button_(g_current.button),
      doubleClick_(g_current.doubleClick), modifiers_(g_current.modifiers), consumed_(g_current.consumed),
      text_(g_current.text) {}

CurrentEventKeeper::~CurrentEventKeeper() {
    g_current = {key_, character_, modifiers_, button_, doubleClick_, consumed_, text_};
}

void SetCurrentText(const std::string& character) {
    g_current.text = character;
    g_current.character = character.empty() ? 0 : static_cast<unsigned char>(character[0]);
}

void ResetEvents() {
    g_queue.clear();
    g_timers.clear();
    g_nextTimerId = 1;
    g_clock = 0;
    g_quit = false;
    g_current = S_Current();
    g_wallStart = std::chrono::steady_clock::now();
}

}  // namespace kitcore

void WIN_PostNfy(void* object, int event) { WIN_PostNfyData(object, event, nullptr); }

void WIN_PostNfyData(void* object, int event, void* data) {
    KitObject* k = K(object);
    if (!k || k->destroyed) return;
    g_queue.push_back({object, event, data});
}

void EVT_MainLoop() {
    g_quit = false;
    for (int guard = 0; !g_quit && (g_wall || guard < 10000000); ++guard) {
        kitcore::EndModalHolds(kitcore::NotifyDepth());   // the program is back in its loop
        kitcore::SettleFocus();
        if (kitcore::DeliverOneQueued() || kitcore::DeliverForeignPost()) continue;
        if (g_wall) S_RunTimers(S_Now());
        if (g_quit) break;
        if (kitcore::ScriptHasCommand()) {
            std::string line = kitcore::ScriptTakeCommand();
            kitcore::Guarded("main loop", [&] { kitcore::RunScriptCommand(line, nullptr); });
            continue;
        }
        // The script is used up: a person at the display gives the next commands; else wait for
        // what can still come (the next timer on the wall clock, posts from other threads while
        // posting is open); end when nothing can.
        std::string person;
        if (int got = kitcore::DisplayNextCommand(&person, S_TimerWait()); got >= 0) {
            if (got) kitcore::Guarded("main loop", [&] { kitcore::RunScriptCommand(person, nullptr); });
            --guard;
            continue;
        }
        if (!S_WaitForInput()) break;
    }
    if (!g_quit) kit::JournalLine("main loop ended: no more input");
    g_quit = false;
}

void EVT_Quit() { g_quit = true; }

void EVT_Flush() {
    for (int guard = 0; guard < 1000000 && (kitcore::DeliverOneQueued() || kitcore::DeliverForeignPost()); ++guard) {
    }
}

void EVT_Refresh() { EVT_Flush(); }

void EVT_DiscardInput() {}

namespace {
int g_beeps = 0;   // beeps so far: the crawl's text checks ask whether a person was told
}  // namespace

void EVT_Beep() {
    ++g_beeps;
    kit::JournalLine("beep");
}

int kitcore::BeepCount() { return g_beeps; }

void EVT_Wait(long ms) {
    if (ms <= 0) return;
    if (g_wall) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        S_RunTimers(S_Now());
    } else {
        S_RunTimers(g_clock + ms);
    }
}

int EVT_StartTimer(void (*proc)(void* argument), void* argument, long ms) {
    if (!proc) return 0;
    int id = g_nextTimerId++;
    g_timers.push_back({id, S_Now() + (ms < 0 ? 0 : ms), nullptr, proc, argument});
    return id;
}

void EVT_StopTimer(void* argument) {
    // Every pending one-shot timer started with this argument (object timers are not among them).
    for (auto it = g_timers.begin(); it != g_timers.end();)
        it = !it->object && it->proc && it->argument == argument ? g_timers.erase(it) : it + 1;
}

void EVT_StopTimerId(int id) {
    for (auto it = g_timers.begin(); it != g_timers.end(); ++it)
        if (it->id == id) {
            g_timers.erase(it);
            return;
        }
}

int64_t EVT_GetTime() { return S_Now(); }

void VOBJ_SetTimer(void* object, long ms) {
    KitObject* k = K(object);
    if (!k || k->destroyed) return;
    kitcore::KillTimersFor(object);
    g_timers.push_back({g_nextTimerId++, S_Now() + (ms < 0 ? 0 : ms), object, nullptr, nullptr});
}

void VOBJ_KillTimer(void* object) { kitcore::KillTimersFor(object); }

int EVT_GetKey() { return g_current.key; }
int EVT_GetChar() { return g_current.character; }
unsigned EVT_GetModifiers() { return g_current.modifiers; }
int EVT_GetButton() { return g_current.button; }
int EVT_IsDoubleClick() { return g_current.doubleClick; }

const char* EVT_GetText() { return g_current.text.c_str(); }

int EVT_GetKeySym() { return g_current.key; }

int EVT_KeyToChar(int key) { return key == KEY_CODE_CHAR ? g_current.character : 0; }

void EVT_SetCurrent(int key, int character, unsigned modifiers, int button, int doubleClick) {
    std::string text = character > 0 && character < 256 ? std::string(1, static_cast<char>(character)) : std::string();
    g_current = {key, character, modifiers, button, doubleClick, false, text};
}

void VOBJ_ConsumeKey(void* /*object*/) { g_current.consumed = true; }

void VOBJ_ConsumeMouse(void* /*object*/) { g_current.consumed = true; }

int VOBJ_IsConsumed() { return g_current.consumed ? 1 : 0; }

namespace kit {

void AdvanceClock(int64_t ms) {
    if (ms < 0) return;
    S_RunTimers(g_clock + ms);
}

void UseWallClock(bool wall) {
    if (wall == g_wall) return;
    if (wall) g_wallStart = std::chrono::steady_clock::now() - std::chrono::milliseconds(g_clock);
    else g_clock = S_Now();
    g_wall = wall;
}

}  // namespace kit

// ---- One turn at a time (long loops of a program keep the GUI alive) ---------------------------

int EVT_IsPending() {
    if (!g_queue.empty() || kitcore::PostingPending() || kitcore::ScriptBusyReady()) return 1;
    return g_wall && S_NextDue(S_Now()) >= 0 ? 1 : 0;
}

int EVT_DispatchOne() {
    if (kitcore::DeliverOneQueued() || kitcore::DeliverForeignPost() || kitcore::ScriptRunBusy()) return 1;
    if (!g_wall) return 0;
    int next = S_NextDue(S_Now());
    if (next < 0) return 0;
    S_Timer timer = g_timers[static_cast<size_t>(next)];
    g_timers.erase(g_timers.begin() + next);
    S_Fire(timer);
    return 1;
}

void EVT_Yield() {
    for (int guard = 0; guard < 100000 && EVT_DispatchOne(); ++guard) {
    }
}

namespace kitcore {

// Runs f with a fresh current event and answers whether a procedure consumed it; the event being
// handled before comes back afterwards.
bool NotifyConsumed(const std::function<void()>& f) {
    S_Current saved = g_current;
    g_current = S_Current();
    f();
    bool consumed = g_current.consumed;
    g_current = saved;
    return consumed;
}

}  // namespace kitcore
