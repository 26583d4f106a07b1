// A message server on a bare kit window with the desktop and workflow calls replaced by recording
// fakes, a message log in a fresh folder and the kit's virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "relay/outside.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "utilbox/mslog.h"

namespace relaytest {

// The fakes append to one shared call list, so a test can compare the exact order of calls across
// the desktop, mail and sleep functions.
struct Fakes {
    std::vector<std::string> calls;
    std::vector<std::string> names;
    std::map<std::string, int> connected;
    int connectResult = 0;
    // FakeInit returns this. Tests set 0 for a mail session that fails to open, and the 7 shows up
    // again as "proto 7".
    int mailSession = 7;
    // Runs inside FakeGet, which lets a test start a nested poll or request a stop while a fetch
    // is under way. An empty function is skipped.
    std::function<void(int index)> duringFetch;
};

// The fakes have no parameter leading to the fixture, so they reach it through this pointer, which
// is set only between SetUp and TearDown.
inline Fakes* g_fakes = nullptr;

inline void FakeNames(void*, HlLst* list) {
    for (const std::string& n : g_fakes->names) HlLstAdd(list, const_cast<char*>(n.c_str()));
}
// An application that was never connected gets a new entry of 0, so it reads as not connected.
inline int FakeIsConnected(void*, const char* app) { return g_fakes->connected[app]; }
// A connect that may not ask a person for the application's sign-on is recorded as "quietly".
inline int FakeConnect(void*, const char* app, int noPanels) {
    g_fakes->calls.push_back(std::string("connect ") + app + (noPanels ? " quietly" : ""));
    // A non-zero result leaves the entry as it was, so a refused connect does not count as
    // connected.
    if (g_fakes->connectResult == 0) g_fakes->connected[app] = 1;
    return g_fakes->connectResult;
}
inline int FakeDisconnect(void*, const char* app) {
    g_fakes->calls.push_back(std::string("disconnect ") + app);
    g_fakes->connected[app] = 0;
    return 0;
}
inline int FakeInit(void*) {
    g_fakes->calls.push_back("init");
    return g_fakes->mailSession;
}
// Request 22 for worker CLERK on application 1 with count 0 is recorded as "get 1 22 CLERK 0"; a
// null worker becomes "-". The last argument is not recorded.
inline int FakeGet(void*, int index, int request, const char* worker, int count, int) {
    g_fakes->calls.push_back("get " + std::to_string(index) + " " + std::to_string(request) + " " +
                             (worker ? worker : "-") + " " + std::to_string(count));
    // Called after the "get" line is recorded, so whatever a nested poll calls is listed behind
    // the fetch that it interrupted.
    if (g_fakes->duringFetch) g_fakes->duringFetch(index);
    return 0;
}
inline void FakeTerminate(void*) { g_fakes->calls.push_back("terminate"); }
inline void FakeProto(void*, int session) { g_fakes->calls.push_back("proto " + std::to_string(session)); }
// Returns at once and leaves the virtual clock alone; tests move time with kit::AdvanceClock.
inline void FakeSleep(long ms) { g_fakes->calls.push_back("sleep " + std::to_string(ms)); }

class RelayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        g_fakes = &fakes;
        RelayOutside& o = RELAY_Outside();
        // The order must match the members of RelayOutside. FakeIsConnected and FakeDisconnect
        // have the same signature, so swapping them would still compile.
        o = {FakeNames, FakeIsConnected, FakeConnect, FakeDisconnect, FakeInit, FakeGet, FakeTerminate, FakeProto, FakeSleep};
        dir = os::MakeTempDirectory("relaytest");
        log = os::JoinPath(dir, "RELAYD.LOG");
        MSSetLogFile(log.c_str());
        window = WIN_Create("Message Server");
        relay::SetMainWindow(window);
    }
    void TearDown() override {
        if (RelayServerSettings* s = RELAY_GetSettings(window)) {
            // Detached before being freed, so the window never holds a pointer to deleted
            // settings.
            RELAY_SetSettings(window, nullptr);
            RELAY_FreeSettings(s);
        }
        relay::SetMainWindow(nullptr);
        relay::SetUnattended(false);
        // Must come before g_fakes is cleared, because the fakes dereference it without a check.
        RELAY_ResetOutside();
        MSSetLogFile("");
        g_fakes = nullptr;
        kit::Reset();
        os::StartProcess({"rm", "-rf", dir}, true);
    }
    // TearDown frees the settings through the window, so a test must not delete the returned
    // pointer. An application's index is its position in apps.
    RelayServerSettings* Server(const std::vector<std::string>& apps, int continuous) {
        auto* s = new RelayServerSettings;
        for (const std::string& name : apps) {
            auto a = std::make_unique<RelayAppSettings>();
            a->name = name;
            s->applications.push_back(std::move(a));
        }
        s->continuous = continuous;
        s->selectedApp = apps.empty() ? "" : apps.front();
        fakes.names = apps;
        RELAY_SetSettings(window, s);
        return s;
    }
    // The log's lines without their date and time: "KIND|source|text".
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines, out;
        os::ReadLines(log, lines);
        for (const std::string& line : lines) {
            size_t first = line.find('|');
            // Without the check, npos + 1 would wrap to 0 and restart the search at the beginning.
            size_t second = first == std::string::npos ? first : line.find('|', first + 1);
            // "date|time|INFO|FIN|text" becomes "INFO|FIN|text"; a line with fewer than two bars
            // is kept whole.
            out.push_back(second == std::string::npos ? line : line.substr(second + 1));
        }
        return out;
    }
    Fakes fakes;
    std::string dir, log;
    void* window = nullptr;
};

}  // namespace relaytest
