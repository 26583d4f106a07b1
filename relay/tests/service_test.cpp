// relaysvc's service control with the test playing the service manager: the service runs its
// GUI thread on a copy of the demo installation (signed on from the stored credentials), the
// test sends start, interrogate, pause twice, continue, shutdown, pause and a stop while paused,
// and moves the GUI thread's virtual clock by posting to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "platform/svcctl/svcctl.h"
#include "relay/relay_internal.h"
#include "relay/service.h"
#include "utilbox/prof.h"

namespace {

const std::string kDemo = std::string(HL_BINARY_DIR) + "/demo-image";
using Lines = std::vector<std::string>;

std::string Read(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

// Waits (up to 20 s of real time) until the condition holds.
template <typename Condition>
bool WaitFor(Condition condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

void WriteStoredCredentials(const std::string& dir) {
    _ProfileRec* profile = nullptr;
    ASSERT_EQ(ProfCreateProfile(&profile), PROF_DONE);
    ProfSetUserId(profile, "$HLRELAY");
    ProfSetPassword(profile, relay::CredentialsKey().c_str());
    ProfSetEncryptEnable(profile, 1);
    ProfSetProfileFile(profile, os::JoinPath(dir, "$HLRELAY.PRO").c_str());
    ProfUpdateVar(profile, "RELAYD", "USERID", "DEMO");
    ProfUpdateVar(profile, "RELAYD", "PASSWORD", "demo1234");
    ASSERT_EQ(ProfSaveProfileFile(profile), PROF_DONE);
    ProfDestroyProfile(&profile);
}

TEST(RelaySvc, PlaysStartPauseTwiceContinueAndStopWhilePaused) {
    std::string dir = os::MakeTempDirectory("relaysvc");
    for (const char* file : {"host.db", "DEMO.INI", "DEMO.PRO"})
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, file), Read(kDemo + "/" + file))) << file;
    WriteStoredCredentials(dir);
    setenv("HL_PATH", (dir + ":" + HL_BINARY_DIR + "/catalogues").c_str(), 1);
    setenv("HL_HOSTDB", os::JoinPath(dir, "host.db").c_str(), 1);
    setenv("HL_KIT_CLOCK", "virtual", 1);
    setenv("HL_DRIVES", os::JoinPath(dir, "drives").c_str(), 1);
    setenv("HL_SVCCTL_EVENTLOG", os::JoinPath(dir, "events.txt").c_str(), 1);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::string log = os::JoinPath(dir, "RELAYD.LOG");

    svcctl::Reset();
    svcctl::UseSignals(false);
    std::atomic<bool> ended{false};
    int entry = -2;
    std::thread service([&] {
        entry = RELAY_ServiceEntry(1, nullptr);
        ended = true;
    });
    auto reports = [] { return svcctl::StatusReports(); };
    auto reportCount = [&](size_t n) { return WaitFor([&] { return reports().size() >= n; }); };

    // Whatever happens below, the service thread is not left running.
    struct Joiner {
        std::thread& t;
        ~Joiner() {
            if (t.joinable()) t.detach();
        }
    } joiner{service};
    ASSERT_TRUE(reportCount(4));
    ASSERT_TRUE(WaitFor([&] { return Count(Read(log), "Message Server started for specified application") == 2; }))
        << Read(log) << "|" << reports().size() << Read(os::JoinPath(dir, "events.txt"));
    EXPECT_EQ(reports(), (Lines{"2 0 0 1 5000 0", "2 0 0 2 1000 0", "2 0 0 3 5000 0", "4 0 0 0 0 7"}));

    // Interrogate, pause twice (suspended once), continue, the system's shutdown (ignored), pause.
    svcctl::SendControl(SERVICE_CONTROL_INTERROGATE);
    ASSERT_TRUE(reportCount(5));
    svcctl::SendControl(SERVICE_CONTROL_PAUSE);
    ASSERT_TRUE(reportCount(7));
    svcctl::SendControl(SERVICE_CONTROL_PAUSE);
    ASSERT_TRUE(reportCount(8));
    svcctl::SendControl(SERVICE_CONTROL_CONTINUE);
    ASSERT_TRUE(reportCount(10));
    svcctl::SendControl(SERVICE_CONTROL_SHUTDOWN);
    svcctl::SendControl(SERVICE_CONTROL_INTERROGATE);
    ASSERT_TRUE(reportCount(11));
    svcctl::SendControl(SERVICE_CONTROL_PAUSE);
    ASSERT_TRUE(reportCount(13));
    Lines sofar = reports();
    EXPECT_EQ(Lines(sofar.begin() + 4, sofar.end()),
              (Lines{"4 0 0 0 0 7", "6 0 0 1 1000 7", "7 0 0 0 0 7", "7 0 0 0 0 7", "5 0 0 1 1000 7", "4 0 0 0 0 7",
                     "4 0 0 0 0 7", "6 0 0 1 1000 7", "7 0 0 0 0 7"}));

    // Stop while paused: the GUI thread is released, sees the stop at its next test (every 5 s on
    // its clock) and shuts every application down; the service then reports STOPPED.
    svcctl::SendControl(SERVICE_CONTROL_STOP);
    ASSERT_TRUE(reportCount(14));
    EXPECT_EQ(reports()[13], "3 0 0 1 100000 7");
    ASSERT_TRUE(WaitFor([&] {
        if (ended) return true;
        EVT_PostToGui([](void*) { kit::AdvanceClock(5000); }, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ended.load();
    }));
    service.join();
    EXPECT_EQ(entry, 0);
    EXPECT_EQ(reports().back(), "1 0 0 0 0 7");
    EXPECT_EQ(reports().size(), 15u);
    EXPECT_EQ(svcctl::Events(), (Lines{"4 1 0x40000100", "4 1 0x40000102"}));
    std::string text = Read(log);
    EXPECT_EQ(Count(text, "Message Server stopped for specified application"), 2u) << text;
    EXPECT_NE(text.find("|FIN|Message Server stopped"), std::string::npos) << text;
    EXPECT_NE(text.find("|HR|Message Server stopped"), std::string::npos) << text;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
