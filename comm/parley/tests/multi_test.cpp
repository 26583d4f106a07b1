// The multi-session: its argument checks, a polling receive with nobody there, and a server
// process listening on two names that serves three client processes, drops the ones that quit
// and broadcasts to the rest.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "comm/ducts/tests/commtest.h"
#include "comm/parley/zmxmulti.h"
#include "platform/os/os.h"

namespace {

std::string Driver() { return std::string(HL_BINARY_DIR) + "/bin/comm_multi_driver"; }

int WaitFor(int pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(MultiSession, RefusesClientsAndBadModes) {
    ZMXErrorStruct error{};
    ZMXMultiSession multi(&error);
    EXPECT_EQ(multi.openWithNames("A", 0, 0), 6005u);
    EXPECT_EQ(multi.openWithNames("A", 2, 1), 6006u);
    EXPECT_EQ(multi.setMode(2), 6006u);
    EXPECT_STREQ(error.szPrimaryMsg, "The specified mode is incorrect.");
    ZMXMessage message(&error);
    ZMXChainSession* from = nullptr;
    EXPECT_EQ(multi.receive(&message, &from), 6003u);  // never opened: nothing to receive from
}

TEST(MultiSession, PollingReceiveWithNobodyThereAnswers6004) {
    commtest::WritePipesIni(commtest::TcpSection("A", commtest::FreePort()) +
                            commtest::TcpSection("B", commtest::FreePort()));
    ZMXErrorStruct error{};
    ZMXBroadcastSession multi(&error);
    ASSERT_EQ(multi.openWithNames("A  B", 1, 1), 0u) << error.szPrimaryMsg;
    ZMXMessage message(&error);
    ZMXChainSession* from = nullptr;
    EXPECT_EQ(multi.receive(&message, &from), 6004u);
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(multi.broadcast(&message), 0u);
    EXPECT_EQ(multi.openWithNames("A NOSUCH", 1, 1), 6009u);
}

TEST(MultiSession, ServesThreeClientsOnTwoNamesAndDropsTheOnesThatQuit) {
    commtest::WritePipesIni(commtest::TcpSection("ALPHA", commtest::FreePort(), "SESS_HANDSHAKE=YES") +
                            commtest::TcpSection("BETA", commtest::FreePort(), "SESS_HANDSHAKE=YES"));
    int server = os::StartProcess({Driver(), "server", "ALPHA BETA"}, false);
    int early = os::StartProcess({Driver(), "client", "ALPHA", "quit-early"}, false);
    int late = os::StartProcess({Driver(), "client", "ALPHA", "quit-late"}, false);
    int stay = os::StartProcess({Driver(), "client", "BETA", "stay"}, false);
    ASSERT_GT(server, 0);
    EXPECT_EQ(WaitFor(early), 0);
    EXPECT_EQ(WaitFor(late), 0);
    EXPECT_EQ(WaitFor(stay), 0);
    EXPECT_EQ(WaitFor(server), 0);
}

}  // namespace
