// The state machine and the poll on the virtual clock: the outside calls in order, the message-log
// lines, nested polls sharing one mail session, stops while busy, failed connects and shutdown.
#include "relay/tests/relay_fixture.h"

namespace {

using relaytest::RelayFixture;
using Lines = std::vector<std::string>;

// One poll of application `index` with the connection not kept between polls; only the first
// connect of an application may ask a person for its sign-on.
Lines PollNotKept(const std::string& app, int index, const std::string& get, bool first = true) {
    return {"connect " + app + (first ? "" : " quietly"), "sleep 5000", "init", "proto 7", "get " + std::to_string(index) + " " + get, "terminate",
            "proto 0", "disconnect " + app};
}

void Append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

class Poll : public RelayFixture {};

TEST_F(Poll, ThreeApplicationsForThreeMinutesWithoutKeptConnection) {
    RelayServerSettings* s = Server({"FIN", "HR", "OPS"}, 0);
    s->applications[1]->configForWorker = 1;
    s->applications[1]->worker = "CLERK";
    s->applications[2]->numNotifications = 25;
    RELAY_StartStopAll(window, 1);
    EXPECT_EQ(s->runningCount, 3);
    EXPECT_EQ(s->applications[0]->status.rfind("Started: ", 0), 0u);
    for (int second = 0; second < 179; ++second) kit::AdvanceClock(1000);   // polls at 0, 60 and 120 s

    Lines expected;
    for (int round = 0; round < 3; ++round) {
        Append(expected, PollNotKept("FIN", 0, "21 - 0", round == 0));
        Append(expected, PollNotKept("HR", 1, "22 CLERK 0", round == 0));
        Append(expected, PollNotKept("OPS", 2, "21 - 25", round == 0));
    }
    EXPECT_EQ(fakes.calls, expected);
    // The quiet connects are logged by the server itself.
    Lines log = {"INFO|FIN|Message Server started for specified application",
                 "INFO|HR|Message Server started for specified application",
                 "INFO|OPS|Message Server started for specified application"};
    for (int round = 1; round < 3; ++round)
        for (const char* app : {"FIN", "HR", "OPS"})
            log.push_back(std::string("INFO|") + app + "|Connection with application server successful");
    EXPECT_EQ(LogLines(), log);
    EXPECT_EQ(RELAY_PollDepth(), 0);
    EXPECT_EQ(s->mailSession, 0);
    EXPECT_EQ(s->busy, 0);
}

TEST_F(Poll, KeptConnectionOpensTheMailSessionOnceAndConnectsOncePerApplication) {
    RelayServerSettings* s = Server({"FIN", "HR", "OPS"}, 1);
    RELAY_StartStopAll(window, 1);
    for (int second = 0; second < 179; ++second) kit::AdvanceClock(1000);
    Lines expected = {"connect FIN", "sleep 5000", "init", "proto 7", "get 0 21 - 0",
                      "connect HR",  "sleep 5000", "proto 7", "get 1 21 - 0",
                      "connect OPS", "sleep 5000", "proto 7", "get 2 21 - 0"};
    for (int round = 1; round < 3; ++round)
        for (int i = 0; i < 3; ++i) Append(expected, {"sleep 5000", "proto 7", "get " + std::to_string(i) + " 21 - 0"});
    EXPECT_EQ(fakes.calls, expected);
    EXPECT_EQ(s->mailSession, 7);

    // A stop ends the desktop's one mail session and the application's connection.
    fakes.calls.clear();
    RELAY_SetAppMode(window, "hr", 1);
    EXPECT_EQ(fakes.calls, (Lines{"terminate", "proto 0", "disconnect HR"}));
    EXPECT_EQ(s->mailSession, 0);
    EXPECT_EQ(s->runningCount, 2);
    EXPECT_EQ(LogLines().back(), "INFO|HR|Message Server stopped for specified application");
}

TEST_F(Poll, NestedPollSharesTheOuterPollsMailSession) {
    RelayServerSettings* s = Server({"FIN", "HR"}, 0);
    fakes.duringFetch = [&](int index) {
        if (index == 0) RELAY_PollApplication(window, 1);   // a timer that fires inside the fetch
    };
    RELAY_PollApplication(window, 0);
    EXPECT_EQ(fakes.calls, (Lines{"connect FIN", "sleep 5000", "init", "proto 7", "get 0 21 - 0",
                                  "connect HR", "sleep 5000", "get 1 21 - 0", "disconnect HR",
                                  "terminate", "proto 0", "disconnect FIN"}));
    EXPECT_EQ(RELAY_PollDepth(), 0);
    EXPECT_EQ(s->mailSession, 0);
}

TEST_F(Poll, StopWhileBusyWaitsForThePollEveryTwoSeconds) {
    RelayServerSettings* s = Server({"FIN"}, 1);
    RELAY_SetAppMode(window, "FIN", 0);
    fakes.duringFetch = [&](int) {
        RELAY_SetAppMode(window, "FIN", 1);
        EXPECT_EQ(s->applications[0]->state, 2);
        kit::AdvanceClock(2000);   // the retry finds the poll still busy
        EXPECT_EQ(s->applications[0]->state, 2);
    };
    kit::AdvanceClock(0);
    fakes.duringFetch = nullptr;
    kit::AdvanceClock(2000);
    EXPECT_EQ(s->applications[0]->state, 1);
    EXPECT_EQ(s->runningCount, 0);
    EXPECT_EQ(LogLines(), (Lines{"INFO|FIN|Message Server started for specified application",
                                 "WARN|FIN|Wait for current processing to complete",
                                 "WARN|FIN|the last message repeated 1 times",   // a repeat is folded
                                 "INFO|FIN|Message Server stopped for specified application"}));
    kit::AdvanceClock(120000);   // a stopped application is not polled again
    EXPECT_EQ(std::count(fakes.calls.begin(), fakes.calls.end(), "get 0 21 - 0"), 1);
}

TEST_F(Poll, RepeatedStartOrStopChangesNothing) {
    RelayServerSettings* s = Server({"FIN"}, 1);
    RELAY_SetAppMode(window, "FIN", 1);
    EXPECT_TRUE(LogLines().empty());
    RELAY_SetAppMode(window, "FIN", 0);
    RELAY_SetAppMode(window, "FIN", 0);
    EXPECT_EQ(s->runningCount, 1);
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(Poll, FailedConnectStopsTheApplicationAndFailedMailSessionKeepsItRunning) {
    RelayServerSettings* s = Server({"FIN", "HR"}, 0);
    fakes.connectResult = 1;
    RELAY_SetAppMode(window, "FIN", 0);
    kit::AdvanceClock(0);
    EXPECT_EQ(s->applications[0]->state, 1);
    EXPECT_EQ(fakes.calls, (Lines{"connect FIN"}));

    fakes.connectResult = 0;
    fakes.mailSession = 0;
    fakes.calls.clear();
    RELAY_SetAppMode(window, "HR", 0);
    kit::AdvanceClock(0);
    EXPECT_EQ(s->applications[1]->state, 0);
    EXPECT_EQ(fakes.calls, (Lines{"connect HR", "sleep 5000", "init", "disconnect HR"}));
    fakes.calls.clear();
    kit::AdvanceClock(60000);   // tried again after its check time, with the first sign-on's credentials
    EXPECT_EQ(fakes.calls, (Lines{"connect HR quietly", "sleep 5000", "init", "disconnect HR"}));
    EXPECT_EQ(RELAY_PollDepth(), 0);
    Lines log = LogLines();
    EXPECT_EQ(log[1], "ERROR|FIN|Attempting to disconnect without retrieving messages.");
    EXPECT_EQ(log[2], "INFO|FIN|Message Server stopped for specified application");
    EXPECT_EQ(log[4], "ERROR| |Failed to initialize mail session. Attempting to disconnect without retrieving messages");
}

// An unattended run has nobody to ask: every connect is quiet from the first, and a refused one
// stops the application with its reason in the log.
TEST_F(Poll, UnattendedRunConnectsQuietlyFromTheFirstPoll) {
    relay::SetUnattended(true);
    RelayServerSettings* s = Server({"FIN", "HR"}, 0);
    fakes.connectResult = 1;
    RELAY_PollApplication(window, 0);
    fakes.connectResult = 0;
    RELAY_PollApplication(window, 1);
    EXPECT_EQ(fakes.calls, (Lines{"connect FIN quietly", "connect HR quietly", "sleep 5000", "init", "proto 7",
                                  "get 1 21 - 0", "terminate", "proto 0", "disconnect HR"}));
    EXPECT_EQ(LogLines(), (Lines{"ERROR|FIN|Failed to connect to application server",
                                 "ERROR|FIN|Attempting to disconnect without retrieving messages.",
                                 "INFO|HR|Connection with application server successful"}));
    EXPECT_EQ(s->busy, 0);
}

TEST_F(Poll, ShutdownClosesTheMainWindowOnceTheRunningApplicationStopped) {
    RelayServerSettings* s = Server({"FIN", "HR", "OPS"}, 1);
    RELAY_SetAppMode(window, "HR", 0);
    kit::AdvanceClock(0);
    s->busy = 1;   // a poll of HR still under way
    RELAY_StartStopAll(window, 0);
    EXPECT_EQ(s->runningCount, 1);
    EXPECT_FALSE(s->closed);
    s->busy = 0;
    kit::AdvanceClock(2000);
    EXPECT_EQ(s->runningCount, 0);
    EXPECT_TRUE(s->closed);
    // Under a kept connection every stop waits for the poll; the two stopped applications leave
    // the count alone.
    EXPECT_EQ(LogLines(), (Lines{"INFO|HR|Message Server started for specified application",
                                 "WARN|FIN|Wait for current processing to complete",
                                 "WARN|HR|Wait for current processing to complete",
                                 "WARN|OPS|Wait for current processing to complete",
                                 "INFO|HR|Message Server stopped for specified application"}));
}

}  // namespace
