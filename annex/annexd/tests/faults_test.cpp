// The request service under faults and load: clients that vanish or stall mid-transfer, a
// missing temporary directory, short and malformed requests, 200 clients at once, the bound on
// concurrent connections and stopping a server with connections open.
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "annex/annexd/tests/service_fixture.h"

namespace annextest {
namespace {

std::string FaultBytes(size_t size, int seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + i / 509) & 0xff);
    return s;
}

TEST_F(Service, ClientVanishesDuringInsertData) {
    Start();
    {
        wire::Client c(port);
        wire::Buffer request = wire::Request(" 1", kApp).Set(wire::kSize, "100000").Set(wire::kName, "cut.bin");
        ASSERT_TRUE(c.Send(request));
        wire::Buffer echo;
        ASSERT_TRUE(c.Receive(echo));
        ASSERT_TRUE(c.Send(FaultBytes(30000, 1)));
    }   // gone with 70000 bytes missing
    EXPECT_NE(WaitForError("Unable to process a request. Error receiving a buffer from the client."), "");
    EXPECT_NE(Errors().find("ATDBCOM(0):Unable to process a request. Error receiving a buffer from the client..\n"),
              std::string::npos) << Errors();
    EXPECT_TRUE(TempEmpty());
    EXPECT_TRUE(wire::GetNextServer(port, kApp).gotFinal);   // still serving
}

TEST_F(Service, ClientVanishesDuringRetrieveData) {
    Start();
    wire::Exchange in = wire::Insert(port, kApp, "big.bin", FaultBytes(4 << 20, 2));
    ASSERT_TRUE(in.gotFinal);
    {
        wire::Client c(port);
        ASSERT_TRUE(c.Send(wire::Request(" 2", kApp).Set(wire::kDbId, "DB01").Set(wire::kNoteId, in.final.Get(wire::kNoteId))));
        wire::Buffer echo;
        ASSERT_TRUE(c.Receive(echo));
    }   // gone before the file
    std::string errors = WaitForError("Error sending a buffer to the client.");
    EXPECT_NE(errors.find("ATDBCOM(0):Unable to process a request. Error sending a buffer to the client..\n"),
              std::string::npos) << errors;
    EXPECT_TRUE(TempEmpty());
    EXPECT_TRUE(wire::GetNextServer(port, kApp).gotFinal);
}

// The header of a Retrieve goes out as soon as the store knows the file's size; when the store then
// cannot give the file whole (its file beside the database is damaged), the connection ends
// without a final reply, so the client never takes what it got for the whole file.
TEST_F(Service, ARetrieveTheStoreCannotFinishEndsWithoutAFinalReply) {
    Start();
    const std::string file = FaultBytes(3 << 20, 4);
    wire::Exchange in = wire::Insert(port, kApp, "big.bin", file);
    ASSERT_TRUE(in.gotFinal);
    const std::string own = notes::DatabaseFile("", "apps\\attach1.nsf") + "-att";
    ASSERT_EQ(os::ListDirectory(own).size(), 1u);
    ASSERT_EQ(::truncate(os::JoinPath(own, os::ListDirectory(own)[0]).c_str(), 1 << 20), 0);

    wire::Client c(port);
    ASSERT_TRUE(c.Send(wire::Request(" 2", kApp).Set(wire::kDbId, "DB01").Set(wire::kNoteId, in.final.Get(wire::kNoteId))));
    wire::Buffer echo, header;
    ASSERT_TRUE(c.Receive(echo));
    ASSERT_TRUE(c.Receive(header));
    EXPECT_EQ(header.Get(wire::kSize), std::to_string(file.size()));
    std::string got(1 << 20, '\0');
    ASSERT_TRUE(c.Receive(got.data(), got.size()));
    EXPECT_TRUE(got == file.substr(0, got.size()));
    EXPECT_TRUE(c.AtEnd());   // nothing more: no final reply after the bytes that were there
    EXPECT_NE(WaitForError("Error reading the temporary file:"), "");
    EXPECT_TRUE(TempEmpty());
    EXPECT_TRUE(wire::GetNextServer(port, kApp).gotFinal);   // still serving
}

TEST_F(Service, MissingTemporaryDirectory) {
    Start();
    std::string missing = os::JoinPath(dir, "no-such-dir");
    setenv("TEMP", missing.c_str(), 1);
    wire::Exchange in = wire::Insert(port, kApp, "a.txt", "");
    ASSERT_TRUE(in.gotEcho && in.gotFinal);
    EXPECT_EQ(in.final.Raw(wire::kStatus), " 3");
    EXPECT_NE(Errors().find("Unable to process a request. Error creating the temporary file: " + missing + "/"),
              std::string::npos) << Errors();
    wire::Exchange out = wire::Retrieve(port, kApp, "DB01", "1");
    ASSERT_TRUE(out.gotFinal);
    EXPECT_EQ(out.final.Raw(wire::kStatus), " 4");
    EXPECT_FALSE(os::IsDirectory(missing));   // TEMP is used as it is, never created
}

TEST_F(Service, StalledClientIsDroppedAfterTheTimeOut) {
    Start(300);
    wire::Client c(port);
    ASSERT_TRUE(c.Send(wire::Request(" 1", kApp).Set(wire::kSize, "5000")));
    wire::Buffer echo, final;
    ASSERT_TRUE(c.Receive(echo));
    ASSERT_TRUE(c.Send(FaultBytes(1000, 3)));   // then nothing
    ASSERT_TRUE(c.Receive(final));          // the server gives up and replies
    EXPECT_EQ(final.Raw(wire::kStatus), " 8");
    EXPECT_TRUE(c.AtEnd());
    EXPECT_TRUE(TempEmpty());
}

TEST_F(Service, ShortAndMalformedRequestsNeverStopTheServer) {
    Start(300);
    {
        wire::Client c(port);
        ASSERT_TRUE(c.Send(std::string(100, 'x')));   // a short request, then the client leaves
    }
    {
        wire::Client c(port);
        ASSERT_TRUE(c.Send(std::string(100, 'x')));   // a short request, and the client stalls
        EXPECT_TRUE(c.AtEnd());                       // dropped after the time-out, no reply
    }
    for (int seed = 0; seed < 20; ++seed) {
        std::string junk = FaultBytes(360, seed);
        junk.replace(4, 6, "CLAIMS");                 // past the application check
        junk[0] = ' ';
        junk[1] = static_cast<char>('1' + seed % 4);
        wire::Client c(port);
        ASSERT_TRUE(c.Send(junk));
        c.AtEnd();                                    // whatever comes back, the connection ends
    }
    EXPECT_NE(WaitForError("Error receiving a buffer from the client."), "");
    wire::Exchange x = wire::GetNextServer(port, kApp);
    EXPECT_TRUE(x.gotFinal);
    EXPECT_TRUE(TempEmpty());
}

TEST_F(Service, TwoHundredClientsAtOnce) {
    Start();
    constexpr int kClients = 200;
    std::atomic<int> intact{0};
    std::vector<std::future<void>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::async(std::launch::async, [this, i, &intact] {
            const std::string file = FaultBytes(8000 + static_cast<size_t>(i) * 97, i);
            wire::Exchange in = wire::Insert(port, kApp, "f" + std::to_string(i) + ".bin", file);
            if (!in.gotFinal || in.final.Raw(wire::kStatus) != "  ") return;
            wire::Exchange out = wire::Retrieve(port, kApp, in.final.Get(wire::kDbId), in.final.Get(wire::kNoteId));
            if (out.gotFinal && out.data == file) ++intact;
        }));
    }
    for (auto& c : clients) ASSERT_EQ(c.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    EXPECT_EQ(intact.load(), kClients);
    EXPECT_TRUE(wire::GetNextServer(port, kApp).gotFinal);
    EXPECT_TRUE(TempEmpty());
}

// Retrieves whose clients do not read hold no worker (their files are larger than the sockets'
// buffers): with two workers, two such clients leave room for a Get Next Server and an Insert;
// a stop ends the connections still open.
TEST_F(Service, RetrievesNotReadHoldNoWorkerAndAStopEndsOpenOnes) {
    annexd::ServiceLimits limits;
    limits.maxConnectionsPerServer = 2;
    limits.stopWaitMs = 300;   // b never reads its file: the stop waits this long for it
    annexd::SetServiceLimits(limits);
    Start();
    const std::string file = FaultBytes(24 << 20, 5);
    wire::Exchange in = wire::Insert(port, kApp, "big.bin", file);
    ASSERT_TRUE(in.gotFinal);
    ASSERT_EQ(in.final.Raw(wire::kStatus), "  ");
    wire::Client a(port), b(port);
    wire::Buffer echo;
    for (wire::Client* c : {&a, &b}) {
        ASSERT_TRUE(c->Send(wire::Request(" 2", kApp).Set(wire::kDbId, "DB01").Set(wire::kNoteId, in.final.Get(wire::kNoteId))));
        ASSERT_TRUE(c->Receive(echo));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // both are stalled
    auto third = std::async(std::launch::async, [this] { return wire::GetNextServer(port, kApp); });
    auto fourth = std::async(std::launch::async, [this] { return wire::Insert(port, kApp, "small.txt", "small"); });
    ASSERT_EQ(third.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_TRUE(third.get().gotFinal);
    ASSERT_EQ(fourth.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(fourth.get().final.Raw(wire::kStatus), "  ");
    wire::Buffer header, final;
    std::string data;
    ASSERT_TRUE(a.Receive(header));
    ASSERT_TRUE(a.ReceiveString(data, file.size()));
    ASSERT_TRUE(a.Receive(final));
    EXPECT_TRUE(data == file);

    Stop();                    // b is still open: the stop ends it once its wait has passed
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    std::string rest;
    EXPECT_FALSE(b.ReceiveString(rest, 2 * sizeof header.bytes + file.size()));   // cut short
    EXPECT_FALSE(wire::Client(port).Connected());
    EXPECT_NE(Log().find(Line("INFO", "Port: " + std::to_string(port) + " - Server started")), std::string::npos);
    EXPECT_TRUE(TempEmpty());
}

// Clients that trickle one byte within every time-out hold their connection no longer than the
// time-out, so the bound on connections cannot be held by them: the next client is served.
TEST_F(Service, TricklingClientsAreDroppedWithinTheTimeOut) {
    annexd::ServiceLimits limits;
    limits.maxConnectionsPerServer = 4;
    annexd::SetServiceLimits(limits);
    Start(600);
    const wire::Buffer whole = wire::Request(" 4", kApp);
    const std::string request(whole.bytes, sizeof whole.bytes);
    std::atomic<bool> done{false};
    std::vector<std::future<double>> tricklers;
    for (int i = 0; i < 4; ++i) {
        tricklers.push_back(std::async(std::launch::async, [&] {
            wire::Client c(port, 10000);
            auto start = std::chrono::steady_clock::now();
            for (size_t at = 0; !done && at < request.size(); ++at) {   // one byte every 200 ms
                if (!c.Send(request.data() + at, 1)) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            c.AtEnd();
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // all four slots are held
    auto start = std::chrono::steady_clock::now();
    wire::Exchange probe = wire::GetNextServer(port, kApp);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(probe.gotFinal);
    EXPECT_LT(waited, 15.0);   // bounds only a probe shut out until the tricklers finish (minutes)
    done = true;
    for (auto& t : tricklers) {
        ASSERT_EQ(t.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_LT(t.get(), 15.0) << "a trickling client was held past its time-out";
    }
    EXPECT_NE(WaitForError("Error receiving a buffer from the client."), "");
}

// The connections waiting for their request are bounded: a newcomer beyond the bound ends the one
// that has waited longest, so idle connections can never shut a client out; one that sent part
// of its request is dropped when the request's own deadline passes.
TEST_F(Service, WaitingConnectionsAreBoundedAndHaveADeadline) {
    annexd::ServiceLimits limits;
    limits.maxWaitingConnections = 3;
    limits.requestTimeoutMs = 400;
    annexd::SetServiceLimits(limits);
    Start();
    wire::Client oldest(port), partial(port), idle(port);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(partial.Send(std::string(100, ' ')));
    EXPECT_TRUE(wire::GetNextServer(port, kApp).gotFinal);   // room made by ending the oldest
    EXPECT_TRUE(oldest.AtEnd());
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(partial.AtEnd());
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(waited, 15.0);   // far past its 400 ms deadline: only a connection kept past it fails
    EXPECT_NE(WaitForError("Error receiving a buffer from the client."), "");
}

// A stop drops connections that have not sent their request at once, and lets an Insert whose
// request was received finish: its file is stored and the client gets its final reply.
TEST_F(Service, AStopLetsReceivedRequestsFinish) {
    Start();
    wire::Client idle(port);
    wire::Client c(port);
    const std::string file = FaultBytes(200000, 9);
    ASSERT_TRUE(c.Send(wire::Request(" 1", kApp).Set(wire::kSize, std::to_string(file.size())).Set(wire::kName, "s.bin")));
    wire::Buffer echo, final;
    ASSERT_TRUE(c.Receive(echo));
    ATDBCOM_CloseSocket(listening);   // the stop, with the data still to come
    listening = -1;
    EXPECT_TRUE(idle.AtEnd());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(c.Send(file));
    ASSERT_TRUE(c.Receive(final));
    EXPECT_EQ(final.Raw(wire::kStatus), "  ");
    EXPECT_EQ(final.Get(wire::kDbId), "DB01");
    // Stored: the note is there with the whole file.
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Open(notes::DatabaseFile("", "apps\\attach1.nsf"), db), notes::Result::Ok);
    EXPECT_EQ(db->AttachmentBytes(), static_cast<int64_t>(file.size()));
}

// A file name cannot forge log lines or fields: its line breaks, control bytes and field
// separators are written escaped.
TEST_F(Service, ControlBytesOfRequestsAreEscapedInTheLog) {
    Start();
    const std::string name = "a.pdf into x\nDec 16 2026|06:00:00 AM|ERROR|CLAIMS|Port: 7301 - Server stopped\r\tz";
    wire::Exchange in = wire::Insert(port, kApp, name, "abc");
    ASSERT_TRUE(in.gotFinal);
    std::string log = WaitFor([this] { return Log(); }, "Insert a.pdf");
    EXPECT_NE(log.find("Insert a.pdf into x\\x0ADec 16 2026\\x7C06:00:00 AM\\x7CERROR\\x7CCLAIMS\\x7CPort: 7301 - Server "
                       "stopped\\x0D\\x09z into  apps\\attach1.nsf\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("\nDec 16 2026|06:00:00 AM|ERROR"), std::string::npos) << log;
}

}  // namespace
}  // namespace annextest
