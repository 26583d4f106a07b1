// Two processes, a server and a client, open a session by its symbolic name from one real pipes
// INI file and exchange messages, with the open handshake on and off.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "comm/ducts/tests/commtest.h"
#include "platform/os/os.h"

namespace {

std::string Driver() { return std::string(HL_BINARY_DIR) + "/bin/comm_session_driver"; }

int WaitFor(int pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The same tests run over every transport that carries a session; only PIPE_PROTOCOL differs.
class SessionProcesses : public ::testing::TestWithParam<const char*> {
protected:
    void WriteIni(int port, const std::string& extra) {
        commtest::WritePipesIni(commtest::AnySection("ECHO", GetParam(), port, extra));
        commtest::WriteSideInfo({port});
    }
    void TearDown() override {
        ::unsetenv("ZMXPIPESINI");
        ::unsetenv("HL_WINCPIC_SIDEINFO");
    }
};

INSTANTIATE_TEST_SUITE_P(Transports, SessionProcesses,
                         ::testing::Values("PIPE_WIN31_WINSOCK_PROTOCOL", "PIPE_WIN31_WINCPIC_PROTOCOL"));

TEST_P(SessionProcesses, ExchangeMessagesWithHandshakeOnAndOff) {
    for (const char* handshake : {"YES", "NO"}) {
        int port = commtest::FreePort();
        WriteIni(port, std::string("SESS_HANDSHAKE=") + handshake);
        int server = os::StartProcess({Driver(), "server", "ECHO", "3"}, false);
        int client = os::StartProcess({Driver(), "client", "ECHO", "0", "20", "100000"}, false);
        ASSERT_GT(server, 0);
        ASSERT_GT(client, 0);
        EXPECT_EQ(WaitFor(client), 0) << "handshake " << handshake;
        EXPECT_EQ(WaitFor(server), 0) << "handshake " << handshake;
    }
}

TEST_P(SessionProcesses, ClientKilledMidMessageBreaksTheSession) {
    int port = commtest::FreePort();
    WriteIni(port, "SESS_HANDSHAKE=YES");
    std::string out = os::JoinPath(os::MakeTempDirectory("comm"), "server.out");
    // The server's receive reports the session code on its standard output.
    int server = os::StartProcess({"/bin/sh", "-c", "exec \"$0\" server ECHO 1 > \"$1\"", Driver(), out}, false);
    int client = os::StartProcess({Driver(), "partial", "ECHO"}, false);
    EXPECT_EQ(WaitFor(client), 128 + SIGKILL);
    EXPECT_EQ(WaitFor(server), 3);
    std::string printed;
    os::ReadWholeFile(out, printed);
    EXPECT_EQ(printed, "6015\n");
}

}  // namespace
