// A partner process for the session tests: "server NAME COUNT" echoes COUNT messages back;
// "client NAME SIZE..." sends a message of each size and checks its echo; "partial NAME" sends a
// part of a 100,000-byte message and is killed mid-message. Exit status 0 means all went well.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/usage.h"
#include "comm/bedrock/zmxos.h"
#include "comm/parley/zmxsession.h"

namespace {

class Session : public ZMXSingleSession {
public:
    using ZMXSingleSession::ZMXSingleSession;
    // Hands out the session's own pipe, so the partial role can write fewer bytes than a whole
    // send would.
    ZMXCommPipe* pipe() { return mpCommPipe; }
};

// Makes up to 100 attempts, closing the session and pausing after each failure, so a client may
// start before its server is ready. Returns 0 on success, otherwise the code of the last attempt.
uint32_t OpenClient(Session& session, const char* name) {
    uint32_t rc = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        rc = session.openWithName(name, SESS_BLOCKING_MODE, 0, 0);
        if (rc == 0) return 0;
        session.close();
        ZMXSleep(50);
    }
    return rc;
}

// Byte i is (i * 31 + seed) mod 256, so seed 3 gives 3, 34, 65. Because 31 is odd, the values
// repeat only after 256 bytes, and shifted or swapped data shows up in the comparison.
std::string Pattern(uint32_t size, uint32_t seed) {
    std::string data(size, '\0');
    for (uint32_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    const char usage[] = "usage: comm_session_driver server|<client role> <session name> [count]\n";
    if (os::AnswerHelp(argc, argv, usage)) return 0;
    if (argc < 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string role = argv[1];
    const char* name = argv[2];
    ZMXErrorStruct error{};
    Session session(&error);
    if (role == "server") {
        int count = argc > 3 ? std::atoi(argv[3]) : 1;
        if (uint32_t rc = session.openWithName(name, SESS_BLOCKING_MODE, 0, 1)) {
            std::fprintf(stderr, "server open: %u %s\n", rc, error.szPrimaryMsg);
            return 1;
        }
        for (int i = 0; i < count; ++i) {
            ZMXMessage message(&error);
            if (uint32_t rc = session.receive(&message)) {
                std::printf("%u\n", rc);  // the code the test expects, for a partner that goes away
                return 3;
            }
            // An exit status keeps eight bits, so a send failing with 6008 leaves as 120.
            if (uint32_t rc = session.send(&message)) return static_cast<int>(rc % 256);
        }
        return 0;
    }
    if (role == "client") {
        if (uint32_t rc = OpenClient(session, name)) {
            std::fprintf(stderr, "client open: %u %s\n", rc, error.szPrimaryMsg);
            return 1;
        }
        for (int i = 3; i < argc; ++i) {
            uint32_t size = static_cast<uint32_t>(std::atol(argv[i]));
            // The argument index is the seed, so two messages of equal size in one run still
            // differ and a stale echo is caught.
            std::string data = Pattern(size, static_cast<uint32_t>(i));
            ZMXMessage out(&error), back(&error);
            out.setMsgData(data.data(), size, 7);
            // A failed send skips the receive. Status 4 means the exchange failed, 5 that the echo
            // differed.
            if (session.send(&out) || session.receive(&back)) return 4;
            const void* got = nullptr;
            uint32_t gotSize = 0;
            back.getMsgData(&got);
            back.getMsgDataSize(&gotSize);
            if (gotSize != size || std::string(static_cast<const char*>(got), gotSize) != data) return 5;
        }
        return 0;
    }
    if (role == "partial") {
        if (OpenClient(session, name)) return 1;
        std::string data = Pattern(100000, 1);
        ZMXMessage out(&error);
        out.setMsgData(data.data(), 100000, 0);
        const void* network = nullptr;
        out.getNetworkMessage(&network);
        uint32_t written = 0;
        // The header announces the whole message but only 5000 bytes follow it down the pipe,
        // header included, which leaves the partner's receive waiting in mid-message.
        session.pipe()->writePipe(network, 5000, &written);
        // The pause lets those bytes travel before SIGKILL, which runs no destructors, so the
        // session is never closed in an orderly way.
        ZMXSleep(200);
        ::raise(SIGKILL);
    }
    return 2;
}
