// Partner processes for the multi-session test. "server NAMES" runs a broadcast session on the
// blank-separated names: it answers three "hello" messages one by one, broadcasts "all", drops
// the client that quits (on receive), answers two "again" messages, broadcasts "bye", then drops
// a second client that quits (on broadcast) while the last still gets "last". "client NAME ROLE"
// says hello and follows the server's script; ROLE "quit-early" leaves after "all", "quit-late"
// after "bye", "stay" stays to the end. Exit status 0 means all went well.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/usage.h"
#include "comm/bedrock/zmxos.h"
#include "comm/parley/zmxmulti.h"

namespace {

class Server : public ZMXBroadcastSession {
public:
    using ZMXBroadcastSession::ZMXBroadcastSession;
    uint32_t connected() const { return mConnectedList.count(); }
};

std::string Text(ZMXMessage& message) {
    const void* data = nullptr;
    uint32_t size = 0;
    message.getMsgData(&data);
    message.getMsgDataSize(&size);
    return std::string(static_cast<const char*>(data), size);
}

void Put(ZMXMessage& message, const std::string& text) {
    message.setMsgData(text.data(), static_cast<uint32_t>(text.size()), 0);
}

int Fail(const char* what, uint32_t rc, const ZMXErrorStruct& error) {
    std::fprintf(stderr, "%s: %u %s\n", what, rc, error.szPrimaryMsg);
    return 1;
}

// Receives `count` messages starting with `prefix`, answering each with "ack".
int Answer(Server& server, ZMXErrorStruct& error, int count, const std::string& prefix) {
    for (int i = 0; i < count; ++i) {
        ZMXMessage message(&error);
        ZMXChainSession* from = nullptr;
        if (uint32_t rc = server.receive(&message, &from)) return Fail("receive", rc, error);
        if (Text(message).rfind(prefix, 0) != 0) return Fail(("unexpected " + Text(message)).c_str(), 0, error);
        Put(message, "ack");
        if (uint32_t rc = from->send(&message)) return Fail("answer", rc, error);
        from->returnToList();
    }
    return 0;
}

// Polls until the server holds `want` partners (bounded).
bool Settles(Server& server, ZMXErrorStruct& error, uint32_t want, bool byBroadcast) {
    for (int round = 0; round < 200 && server.connected() != want; ++round) {
        ZMXMessage message(&error);
        Put(message, "probe");
        if (byBroadcast) {
            server.broadcast(&message);
        } else {
            ZMXChainSession* from = nullptr;
            if (server.receive(&message, &from) == 0) return false;  // nobody is to send now
        }
        ZMXSleep(10);
    }
    return server.connected() == want;
}

int RunServer(const char* names) {
    ZMXErrorStruct error{};
    Server server(&error);
    if (uint32_t rc = server.openWithNames(names, 0, 1)) return Fail("open", rc, error);
    if (int rc = Answer(server, error, 3, "hello")) return rc;
    if (server.connected() != 3) return Fail("three partners", server.connected(), error);
    ZMXMessage all(&error);
    Put(all, "all");
    server.broadcast(&all);
    if (int rc = Answer(server, error, 2, "again")) return rc;
    server.setMode(1);
    if (!Settles(server, error, 2, false)) return Fail("dropped on receive", server.connected(), error);
    ZMXMessage bye(&error);
    Put(bye, "bye");
    server.broadcast(&bye);
    server.setMode(0);
    if (int rc = Answer(server, error, 1, "done")) return rc;  // the late quitter is gone after this
    ZMXSleep(200);
    if (!Settles(server, error, 1, true)) return Fail("dropped on broadcast", server.connected(), error);
    ZMXMessage last(&error);
    Put(last, "last");
    server.broadcast(&last);
    server.close();
    return 0;
}

// Waits for the message `want`, skipping the server's probes.
bool Expect(ZMXSingleSession& session, ZMXErrorStruct& error, const std::string& want) {
    for (;;) {
        ZMXMessage message(&error);
        if (session.receive(&message) != 0) return false;
        if (Text(message) == "probe") continue;
        return Text(message) == want;
    }
}

bool Say(ZMXSingleSession& session, ZMXErrorStruct& error, const std::string& text, bool acked) {
    ZMXMessage message(&error);
    Put(message, text);
    return session.send(&message) == 0 && (!acked || Expect(session, error, "ack"));
}

int RunClient(const char* name, const std::string& role) {
    ZMXErrorStruct error{};
    ZMXSingleSession session(&error);
    uint32_t rc = 1;
    for (int attempt = 0; attempt < 100 && rc != 0; ++attempt) {
        rc = session.openWithName(name, SESS_BLOCKING_MODE, 0, 0);
        if (rc != 0) {
            session.close();
            ZMXSleep(50);
        }
    }
    if (rc != 0) return Fail("client open", rc, error);
    if (!Say(session, error, "hello " + role, true)) return 2;
    if (!Expect(session, error, "all")) return 3;
    if (role == "quit-early") return 0;
    ZMXSleep(300);  // the early quitter is gone by now
    if (!Say(session, error, "again " + role, true)) return 4;
    if (!Expect(session, error, "bye")) return 5;
    if (role == "quit-late") return Say(session, error, "done", true) ? 0 : 6;
    return Expect(session, error, "last") ? 0 : 7;
}

}  // namespace

int main(int argc, char** argv) {
    const char usage[] = "usage: comm_multi_driver server <session name> | client <session name> <role>\n";
    if (os::AnswerHelp(argc, argv, usage)) return 0;
    if (argc >= 3 && std::strcmp(argv[1], "server") == 0) return RunServer(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "client") == 0) return RunClient(argv[2], argv[3]);
    std::fputs(usage, stderr);
    return 2;
}
