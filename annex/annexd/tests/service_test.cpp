// The request service over real TCP connections on 127.0.0.1: each request's byte sequence,
// statuses and log lines, the edge cases of the protocol, and the store's failures.
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "annex/annexd/tests/service_fixture.h"

namespace annextest {
namespace {

std::string Bytes(size_t size, int seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7919 + seed * 31 + i / 251) & 0xff);
    return s;
}

TEST_F(Service, InsertRetrieveDeleteRoundTrip) {
    Start();
    const std::string file = Bytes(40000, 1);
    wire::Exchange in = wire::Insert(port, kApp, "claim.pdf", file);
    ASSERT_TRUE(in.gotEcho && in.gotFinal);
    EXPECT_TRUE(in.echo == in.sent);
    EXPECT_EQ(in.final.Raw(wire::kStatus), "  ");         // the status as the client sent it
    EXPECT_EQ(in.final.Get(wire::kDbId), "DB01");
    const std::string noteId = in.final.Get(wire::kNoteId);
    EXPECT_GT(std::stol(noteId), 0);
    EXPECT_EQ(in.final.Get(wire::kKey), "SUSP-0001");      // other fields as they were

    wire::Exchange out = wire::Retrieve(port, kApp, "DB01", noteId);
    ASSERT_TRUE(out.gotEcho && out.gotHeader && out.gotFinal);
    EXPECT_TRUE(out.echo == out.sent);
    EXPECT_EQ(out.header.Get(wire::kSize), "40000");
    EXPECT_TRUE(out.data == file);
    EXPECT_EQ(out.final.Raw(wire::kStatus), "  ");

    wire::Exchange del = wire::Delete(port, kApp, "DB01", noteId);
    ASSERT_TRUE(del.gotEcho && del.gotFinal);
    EXPECT_EQ(del.final.Raw(wire::kDbId), std::string(10, '\0'));
    EXPECT_EQ(del.final.Raw(wire::kNoteId), std::string(10, '\0'));
    EXPECT_EQ(del.final.Raw(wire::kStatus), "  ");

    std::string log = Log();
    EXPECT_NE(log.find(Line("INFO", "Port: " + std::to_string(port) + " - Server started")), std::string::npos) << log;
    EXPECT_NE(log.find(Line("INFO", Client("Insert claim.pdf into  apps\\attach1.nsf"))), std::string::npos) << log;
    EXPECT_NE(log.find(Line("INFO", Client("Retrieve claim.pdf from  apps\\attach1.nsf"))), std::string::npos) << log;
    EXPECT_NE(log.find(Line("INFO", Client("Delete claim.pdf from  apps\\attach1.nsf"))), std::string::npos) << log;
    EXPECT_TRUE(TempEmpty());
}

// A client with a small receive buffer that reads a little at a time gets the file whole, byte for
// byte: a large one (stored in a file of its own, more than the sockets hold) goes first as the
// file's pages, then, once the client has taken a part, through the server's buffer; a small one
// from its extraction.
TEST_F(Service, ARetrieveReadInSmallPiecesArrivesWhole) {
    Start();
    for (size_t size : {size_t{12} << 20, size_t{200000}}) {
        const std::string file = Bytes(size, 6);
        wire::Exchange in = wire::Insert(port, kApp, "pieces.bin", file);
        ASSERT_EQ(in.final.Raw(wire::kStatus), "  ");
        wire::Client c(port, 90000, 4096);
        ASSERT_TRUE(c.Send(wire::Request(" 2", kApp).Set(wire::kDbId, "DB01").Set(wire::kNoteId, in.final.Get(wire::kNoteId))));
        wire::Buffer echo, header, final;
        ASSERT_TRUE(c.Receive(echo) && c.Receive(header));
        ASSERT_EQ(header.Get(wire::kSize), std::to_string(size));
        std::string data(size, '\0');
        for (size_t at = 0, n; at < size; at += n) {
            n = c.ReceiveSome(data.data() + at, std::min<size_t>(3000, size - at));
            ASSERT_GT(n, 0u) << at;
        }
        EXPECT_TRUE(data == file);
        ASSERT_TRUE(c.Receive(final));
        EXPECT_EQ(final.Raw(wire::kStatus), "  ");
    }
}

// Insert data comes off the socket in receives of at most 1 MB (what a receive takes whole is
// recorded); a Retrieve's file goes out whole.
TEST_F(Service, FileDataMovesInChunks) {
    Start();
    const std::string file = Bytes(2600000, 4);
    netport::RecordTransfers(true);
    wire::Exchange in = wire::Insert(port, kApp, "six.bin", file);
    std::vector<netport::Transfer> insert = netport::RecordedTransfers();
    netport::RecordTransfers(false);
    ASSERT_TRUE(in.gotFinal);
    auto text = [](const std::vector<netport::Transfer>& ts) {
        std::string s;
        for (const auto& t : ts) s += std::string(1, t.direction) + std::to_string(t.length) + " ";
        return s;
    };
    ASSERT_GE(insert.size(), 3u);
    EXPECT_EQ(text({insert[0], insert[1]}) + text({insert.back()}), "R360 S360 S360 ");
    for (size_t i = 2; i + 1 < insert.size(); ++i) {
        EXPECT_EQ(insert[i].direction, 'R');
        EXPECT_LE(insert[i].length, 1 << 20);
    }

    // A Retrieve's file leaves straight from the temporary file, past the socket layer's sends.
    netport::RecordTransfers(true);
    wire::Exchange out = wire::Retrieve(port, kApp, "DB01", in.final.Get(wire::kNoteId));
    std::vector<netport::Transfer> retrieve = netport::RecordedTransfers();
    netport::RecordTransfers(false);
    ASSERT_TRUE(out.gotFinal);
    EXPECT_TRUE(out.data == file);
    EXPECT_EQ(text(retrieve), "R360 S360 ");
}

TEST_F(Service, StartFailuresAreLogged) {
    Start();
    auto* args = static_cast<ListenerArgs*>(std::calloc(1, sizeof(ListenerArgs)));
    auto* busy = static_cast<ListenRec*>(std::calloc(1, sizeof(ListenRec)));
    busy->port = port;   // taken by the running server
    std::snprintf(busy->appName, sizeof busy->appName, "%s", kApp);
    args->listenRec = busy;
    EXPECT_EQ(ATDBCOM_StartServer(args), 0);
    ATDBCOM_FreeListenerArgs(args);   // the caller keeps the arguments of a failed start
    const std::string message = "Error starting HALCYON Attachments Server on port " + std::to_string(port) + ".";
    EXPECT_NE(Errors().find("ATDBCOM(0):" + message + " Address already in use.\n"), std::string::npos) << Errors();
    EXPECT_NE(Log().find(Line("ERROR", message)), std::string::npos) << Log();

    notes::SetDataRoot(os::JoinPath(dir, "no-notes"));
    EXPECT_EQ(ATDBCOM_InitServer("clerk1"), 0);
    EXPECT_NE(Errors().find("ATDBCOM(0):Error initializing HALCYON Attachments Server. Unable to initialize Lotus Notes..\n"),
              std::string::npos) << Errors();
}

// The caller of a start gets the port and the listening socket without reading the ListenRec,
// which the listener owns from then on and frees as soon as it stops (here at once).
TEST_F(Service, StartGivesPortAndSocketBeforeTheListenerOwnsThem) {
    for (int round = 0; round < 20; ++round) {
        auto* args = static_cast<ListenerArgs*>(std::calloc(1, sizeof(ListenerArgs)));
        args->listenRec = static_cast<ListenRec*>(std::calloc(1, sizeof(ListenRec)));
        std::snprintf(args->listenRec->appName, sizeof args->listenRec->appName, "%s", kApp);
        int started = 0, socket = -1;
        ASSERT_EQ(annexd::StartServer(args, &started, &socket), 1);
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        ASSERT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length), 0);
        EXPECT_EQ(ntohs(bound.sin_port), started);
        ATDBCOM_CloseSocket(socket);   // the listener ends and frees its arguments
    }
}

TEST_F(Service, AStoppedServerStartsAgainOnItsPort) {
    Start();
    uint16_t first = port;
    Stop();
    EXPECT_FALSE(wire::Client(first).Connected());
    auto* args = static_cast<ListenerArgs*>(std::calloc(1, sizeof(ListenerArgs)));
    rec = static_cast<ListenRec*>(std::calloc(1, sizeof(ListenRec)));
    rec->port = first;
    std::snprintf(rec->appName, sizeof rec->appName, "%s", kApp);
    args->listenRec = rec;
    args->serverList = servers;
    ASSERT_EQ(ATDBCOM_StartServer(args), 1);
    listening = rec->socket;
    EXPECT_TRUE(wire::GetNextServer(first, kApp).gotFinal);
    // Logged at both starts: the second repeats the first's line, so the log counts it and says so
    // before its next line (the request's).
    std::string log = Log();
    std::string started = Line("INFO", "Port: " + std::to_string(first) + " - Server started");
    size_t at = log.find(started);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.rfind(started), at) << log;
    size_t noted = log.find(Line("INFO", "the last message repeated 1 times"), at);
    ASSERT_NE(noted, std::string::npos) << log;
    EXPECT_LT(noted, log.find("Get Next Server", at)) << log;
}

TEST_F(Service, RequestsAnsweredByTheFinalReplyAlone) {
    Start();
    struct Case { std::string code; std::string app; std::string status; std::string warn; } cases[] = {
        {" 1", "CLAIMS    ", " 1", ""},                 // blank padding counts
        {" 1", "claims", " 1", ""},                     // case counts
        {" 0", kApp, " 5", "Unknown Request (0)"},
        {" 5", kApp, " 5", "Unknown Request (5)"},
        {"ab", kApp, " 5", "Unknown Request (0)"},
    };
    for (const auto& c : cases) {
        wire::Exchange x = wire::FinalOnly(port, wire::Request(c.code, c.app));
        ASSERT_TRUE(x.gotFinal) << c.code << "/" << c.app;
        EXPECT_EQ(x.final.Raw(wire::kStatus), c.status) << c.code << "/" << c.app;
        wire::Buffer expected = x.sent;
        expected.Set(wire::kStatus, c.status);
        EXPECT_TRUE(x.final == expected);                // nothing else changes
        if (!c.warn.empty()) {
            EXPECT_NE(Log().find(Line("WARN", Client(c.warn))), std::string::npos) << Log();
        }
    }
    // NUL padding is no padding: the request is served.
    wire::Exchange served = wire::GetNextServer(port, std::string("CLAIMS\0\0\0\0", 10));
    EXPECT_TRUE(served.gotEcho && served.gotFinal);
}

TEST_F(Service, InsertSizes) {
    annexd::ServiceLimits limits;
    limits.maxInsertBytes = 100000;
    annexd::SetServiceLimits(limits);
    Start();
    struct Case { std::string sizeText; std::string status; } cases[] = {
        {"-5", " 2"},          // negative: no data is read
        {"100001", " 2"},      // beyond the service's maximum
        {"9999999999", " 2"},  // beyond what a 32-bit size holds
    };
    for (const auto& c : cases) {
        wire::Exchange x = wire::Insert(port, kApp, "big.bin", "", c.sizeText);
        ASSERT_TRUE(x.gotEcho && x.gotFinal) << c.sizeText;
        EXPECT_EQ(x.final.Raw(wire::kStatus), c.status) << c.sizeText;
    }
    wire::Exchange empty = wire::Insert(port, kApp, "empty.txt", "");
    ASSERT_TRUE(empty.gotFinal);
    EXPECT_EQ(empty.final.Raw(wire::kStatus), "  ");
    wire::Exchange back = wire::Retrieve(port, kApp, "DB01", empty.final.Get(wire::kNoteId), "empty.txt");
    ASSERT_TRUE(back.gotHeader && back.gotFinal);
    EXPECT_EQ(back.header.Get(wire::kSize), "0");
    EXPECT_TRUE(back.data.empty());
    EXPECT_TRUE(TempEmpty());
}

TEST_F(Service, StoreResultsBecomeStatuses) {
    Start();
    wire::Exchange missing = wire::Retrieve(port, kApp, "DB01", "4711");
    ASSERT_TRUE(missing.gotEcho && missing.gotFinal);
    EXPECT_FALSE(missing.gotHeader);
    EXPECT_EQ(missing.final.Raw(wire::kStatus), std::to_string(10 + NSF_ERR_NOTE_NOT_FOUND));

    wire::Exchange unknown = wire::Delete(port, kApp, "NOPE", "1");
    EXPECT_EQ(unknown.final.Raw(wire::kStatus), std::to_string(10 + NSF_ERR_UNKNOWN_DATABASE));
    EXPECT_EQ(unknown.final.Get(wire::kDbId), "NOPE");   // a failed request keeps its fields
    EXPECT_NE(Log().find(Line("INFO", Client("Delete claim.pdf from  "))), std::string::npos) << Log();

    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 42, -1}) {
        std::string status = code >= 1 && code <= 13 ? std::to_string(10 + code) : " 7";
        nsfstore::SetFault("AddAttachment", code);
        nsfstore::SetFault("RetrieveAttachment", code);
        nsfstore::SetFault("DeleteAttachment", code);
        EXPECT_EQ(wire::Insert(port, kApp, "a.txt", "abc").final.Raw(wire::kStatus), status) << code;
        EXPECT_EQ(wire::Retrieve(port, kApp, "DB01", "1").final.Raw(wire::kStatus), status) << code;
        EXPECT_EQ(wire::Delete(port, kApp, "DB01", "1").final.Raw(wire::kStatus), status) << code;
    }
    EXPECT_TRUE(TempEmpty());
}

TEST_F(Service, GetNextServerRotatesThroughTheApplicationsServers) {
    Start();
    const char* expected[][2] = {{"10.1.1.1", "5001"}, {"10.1.1.2", "5002"}, {"10.1.1.3", "5003"}, {"10.1.1.1", "5001"}};
    for (const auto& e : expected) {
        wire::Exchange x = wire::GetNextServer(port, kApp);
        ASSERT_TRUE(x.gotEcho && x.gotFinal);
        ASSERT_EQ(x.data.size(), 268u);
        EXPECT_EQ(wire::EntryHost(x.data), e[0]);
        EXPECT_EQ(wire::EntryPort(x.data), e[1]);
        EXPECT_EQ(wire::EntryCount(x.data), " 3");
        EXPECT_EQ(x.final.Raw(wire::kStatus), "  ");
        std::string line = Client(std::string("Get Next Server - Server: ") + e[0] + " Port: " + e[1]);
        EXPECT_NE(Log().find(Line("INFO", line)), std::string::npos) << Log();
    }
}

TEST_F(Service, GetNextServerWithoutAList) {
    Start(10000, nullptr, false);
    wire::Exchange x = wire::GetNextServer(port, kApp);
    ASSERT_TRUE(x.gotFinal);
    EXPECT_EQ(x.data, std::string(268, '\0'));
    EXPECT_EQ(x.final.Raw(wire::kStatus), "  ");
}

}  // namespace
}  // namespace annextest
