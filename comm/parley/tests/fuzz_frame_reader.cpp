// Fuzz target: the single session's own receive over a real loopback connection. For each input
// a raw partner sends the bytes and closes; the session receives messages until it answers an
// error, then closes for the next input. Every header check, length limit, partial-header retry,
// data read and the listener's error reply path run as in a real session.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "comm/parley/zmxsession.h"
#include "platform/os/os.h"

namespace {

// One raw listener and one client session for the whole run; the session is closed for the
// pipe only (tempClose) after each input and reopened for the next.
struct Rig {
    int listener = -1;
    ZMXErrorStruct error{};
    ZMXSingleSession session{&error};
    bool opened = false;

    Rig() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 4) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            std::abort();
        std::string dir = os::MakeTempDirectory("fuzzcomm");
        std::string ini = os::JoinPath(dir, "pipes.ini");
        os::WriteWholeFile(ini, "[FUZZ]\nPIPE_PROTOCOL=PIPE_WIN31_WINSOCK_PROTOCOL\nSERVER_PORT=" +
                                    std::to_string(ntohs(a.sin_port)) +
                                    "\nHOST_ADDRESS=127.0.0.1\nIN_BUFFER_SIZE=65536\nOUT_BUFFER_SIZE=65536\nSESS_HANDSHAKE=NO\n");
        session.setINIFileName(ini.c_str());
    }

    // Connects the session and answers the raw partner's end of the connection.
    int Connect() {
        uint32_t rc = opened ? session.reOpen() : session.openWithName("FUZZ", SESS_BLOCKING_MODE, 0, 0);
        if (rc != 0) {
            std::fprintf(stderr, "fuzz rig: the session does not open: %u %s (%u %s)\n", rc, error.szPrimaryMsg,
                         error.ulSecondaryCode, error.szSecondaryMsg);
            std::abort();
        }
        opened = true;
        session.setRecoveryRetries(1);  // a header cut short is looked at once more, not 500 times
        return ::accept(listener, nullptr, nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig* rig = new Rig;  // kept for the whole run: a closed session costs a pause
    int partner = rig->Connect();
    if (partner < 0) std::abort();
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = ::send(partner, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    ::close(partner);  // what was sent, then the end of the connection
    for (int messages = 0; messages < 64; ++messages) {
        ZMXMessage message(&rig->error);
        if (rig->session.receive(&message) != 0) break;
        const void* bytes = nullptr;
        uint32_t length = 0;
        message.getNetworkMessage(&bytes);
        message.getMessageSize(&length);
        if (length < 20 || !bytes) std::abort();  // a message received is at least its header
    }
    rig->session.tempClose();
    return 0;
}
