// What every RLX call goes through: the call log, injected failures and scripted results for
// tests, the register of live handles, and handing a failure to the caller's error record.
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/rlx/internal.h"

namespace rlx {

namespace {

struct Injection {
    std::string message;
    int times = 0;
};
struct Scripted {
    int result = 0;
    int times = 0;
};

// The call log holds each call's name once (a long run makes millions of calls of a few hundred
// names) and keeps the newest calls.
std::unordered_set<std::string> g_callNames;
std::vector<const char*> g_log;
bool g_keepLog = false;   // kept once a test clears or reads the log: a program keeps none
std::map<std::string, Injection> g_failures;
std::map<std::string, Scripted> g_results;
std::unordered_map<const void*, HandleKind> g_handles;

constexpr size_t kCallLogLimit = 100000;   // the log keeps the newest calls of a long run
constexpr int kRlxFailureCode = 1;

}  // namespace

std::vector<std::string> CallLog() {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    g_keepLog = true;
    return {g_log.begin(), g_log.end()};
}

void ClearCallLog() {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    g_log.clear();
    g_keepLog = true;
}

void InjectFailure(const std::string& call, const std::string& message, int times) {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    g_failures[call] = {message, times};
}

void ScriptResult(const std::string& call, int result, int times) {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    g_results[call] = {result, times};
}

void ClearInjections() {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    g_failures.clear();
    g_results.clear();
}

void EnterCall(const char* call) {
    if (g_keepLog) {
        if (g_log.size() >= kCallLogLimit) g_log.erase(g_log.begin(), g_log.begin() + kCallLogLimit / 2);
        g_log.push_back(g_callNames.insert(call ? call : "").first->c_str());
    }
    auto it = g_failures.find(call);
    if (it == g_failures.end() || it->second.times <= 0) return;
    std::string message = it->second.message;
    if (--it->second.times == 0) g_failures.erase(it);
    throw HostError(message);
}

std::optional<int> ScriptedResult(const char* call) {
    auto it = g_results.find(call);
    if (it == g_results.end() || it->second.times <= 0) return std::nullopt;
    int result = it->second.result;
    if (--it->second.times == 0) g_results.erase(it);
    return result;
}

void RegisterHandle(const void* handle, HandleKind kind) { g_handles[handle] = kind; }

void ForgetHandle(const void* handle) { g_handles.erase(handle); }

bool IsLiveHandle(const void* handle, HandleKind kind) {
    auto it = g_handles.find(handle);
    return it != g_handles.end() && it->second == kind;
}

void Fail(const std::string& message) { throw HostError(message); }

void RaiseThroughRecord(ElogRecord* rec, const std::string& message) {
    ElogRecord* catcher = rec ? ElogFindCatchPoint(rec) : nullptr;
    if (!catcher) return;
    CopyOut(catcher->text, sizeof catcher->text, message);
    throw os::NonLocalJump(catcher, kRlxFailureCode);
}

QuorSessionRec* LiveSession(QuorSessionRec* session) {
    if (!session || !IsLiveHandle(session, HandleKind::Session)) Fail("the host session is not open");
    return session;
}

namespace {
long (*g_clock)() = nullptr;   // the program's clock, when it keeps its own
}  // namespace

long NowSeconds() { return g_clock ? g_clock() : static_cast<long>(std::time(nullptr)); }

}  // namespace rlx

void RlxSetClock(long (*now)()) { rlx::g_clock = now; }
long RlxGetClock() { return rlx::NowSeconds(); }
