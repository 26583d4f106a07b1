// Two processes, a server and a client, open a session by its symbolic name from one real pipes
// INI file and exchange messages, with the open handshake on and off.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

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
// The host-exchange pipe is client-only: its partner is the host transaction, which relays to a
// server session over TCP/IP.
class SessionProcesses : public ::testing::TestWithParam<const char*> {
protected:
    const char* serverProtocol() {
        return std::string(GetParam()) == "PIPE_WIN31_HOSTX_PROTOCOL" ? "PIPE_WIN31_WINSOCK_PROTOCOL" : GetParam();
    }
    int StartServer(int port, const std::string& extra, const std::vector<std::string>& argv) {
        commtest::WritePipesIni(commtest::AnySection("ECHO", serverProtocol(), port, extra));
        commtest::WriteSideInfo({port});
        commtest::WriteHostTransactions({port});
        return os::StartProcess(argv, false);
    }
    int StartClient(int port, const std::string& extra, const std::vector<std::string>& argv) {
        commtest::WritePipesIni(commtest::AnySection("ECHO", GetParam(), port, extra));
        return os::StartProcess(argv, false, os::MakeTempDirectory("client"));  // its ERROR.LOG goes there
    }
    void TearDown() override {
        for (const char* name : {"ZMXPIPESINI", "HL_WINCPIC_SIDEINFO", "HL_HOSTX_HOSTS"}) ::unsetenv(name);
    }
};

INSTANTIATE_TEST_SUITE_P(Transports, SessionProcesses,
                         ::testing::Values("PIPE_WIN31_WINSOCK_PROTOCOL", "PIPE_WIN31_WINCPIC_PROTOCOL",
                                           "PIPE_WIN31_HOSTX_PROTOCOL"));

TEST_P(SessionProcesses, ExchangeMessagesWithHandshakeOnAndOff) {
    for (const char* handshake : {"YES", "NO"}) {
        int port = commtest::FreePort();
        std::string extra = std::string("SESS_HANDSHAKE=") + handshake;
        int server = StartServer(port, extra, {Driver(), "server", "ECHO", "3"});
        int client = StartClient(port, extra, {Driver(), "client", "ECHO", "0", "20", "100000"});
        ASSERT_GT(server, 0);
        ASSERT_GT(client, 0);
        EXPECT_EQ(WaitFor(client), 0) << "handshake " << handshake;
        EXPECT_EQ(WaitFor(server), 0) << "handshake " << handshake;
    }
}

TEST_P(SessionProcesses, ClientKilledMidMessageBreaksTheSession) {
    int port = commtest::FreePort();
    std::string out = os::JoinPath(os::MakeTempDirectory("comm"), "server.out");
    // The server's receive reports the session code on its standard output.
    int server = StartServer(port, "SESS_HANDSHAKE=YES",
                             {"/bin/sh", "-c", "exec \"$0\" server ECHO 1 > \"$1\"", Driver(), out});
    int client = StartClient(port, "SESS_HANDSHAKE=YES", {Driver(), "partial", "ECHO"});
    EXPECT_EQ(WaitFor(client), 128 + SIGKILL);
    EXPECT_EQ(WaitFor(server), 3);
    std::string printed;
    os::ReadWholeFile(out, printed);
    EXPECT_EQ(printed, "6015\n");
}

}  // namespace
