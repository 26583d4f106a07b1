// The request service as a process: annexsrv started on a small installation (INI file, catalog
// file, Notes data directory) and driven by a real TCP client over 127.0.0.1, then stopped with
// SIGTERM. The client side knows only the protocol's table of fields.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "annex/annexd/tests/process_fixture.h"
#include "annex/annexd/tests/protocol_client.h"
#include "platform/notes/notesdb.h"
#include "platform/os/os.h"

namespace {

using annextest::FreePort;

std::string Bytes(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 2654435761u) >> 13);
    return s;
}

struct AnnexsrvProcess : ::testing::Test {
    std::string dir;
    uint16_t port = 0;
    pid_t pid = -1;

    std::string Read(const char* name) {
        std::string text;
        os::ReadWholeFile(os::JoinPath(dir, name), text);
        return text;
    }
    bool WaitForLog(const std::string& wanted) {
        return annextest::WaitForFileText(os::JoinPath(dir, "ANNEXD.LOG"), wanted, [] { return false; });
    }
    std::string Line(const char* kind, const std::string& message) {
        return std::string("|") + kind + "|CLAIMS|" + message + "\n";
    }
    std::string Client(const std::string& rest) {
        char head[64];
        std::snprintf(head, sizeof head, "Client:%16s - Port: %d - ", "127.0.0.1", port);
        return head + rest;
    }

    std::string notesDir;
    int winsockTimeout = 5;   // seconds a client has for each step (the server's WinsockTimeout)

    void SetUp() override {
        dir = os::MakeTempDirectory("annexsrv_e2e");
        port = FreePort();
        notesDir = annextest::MakeClaimsNotesData(dir);
        os::MakeDirectories(os::JoinPath(dir, "tmp"));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, "catalog.txt"),
            "CLAIMS|DB01||apps\\claims1.nsf|4096\nOTHER|DB09||apps\\other.nsf|0\n"));
        pid = StartServer(dir, port);
        ASSERT_GT(pid, 0);
    }

    // Starts annexsrv with its working directory (its logs and INI file) in `where`, serving CLAIMS
    // on `serverPort`, over the test's Notes data, catalog and temporary directory.
    pid_t StartServer(const std::string& where, uint16_t serverPort, const std::string& drives = "",
                      std::vector<std::string> command = {}, const std::vector<std::string>& options = {}) {
        std::string p = std::to_string(serverPort);
        os::MakeDirectories(where);
        os::RemoveFile(os::JoinPath(where, "ANNEXD.LOG"));   // a killed run's log names the same port
        EXPECT_TRUE(os::WriteWholeFile(os::JoinPath(where, "user.ini"),
            "[CLAIMS]\nWinsockTimeout = " + std::to_string(winsockTimeout) + "\nHOST_ADDRESS_1 = 127.0.0.1\nSERVER_PORT_1 = " + p +
            "\nHOST_ADDRESS_2 = 10.20.0.2\nSERVER_PORT_2 = 7301\nHOST_ADDRESS_3 = 10.20.0.3\nSERVER_PORT_3 = 7302\n"));
        setenv("HL_NOTES_DATA", notesDir.c_str(), 1);
        if (drives.empty()) {
            setenv("TEMP", os::JoinPath(dir, "tmp").c_str(), 1);
        } else {
            setenv("HL_DRIVES", drives.c_str(), 1);   // the default temporary directory lies below it
        }
        setenv("HL_NETPORT_BIND", "127.0.0.1", 1);
        for (std::string arg : {std::string(HL_BINARY_DIR) + "/bin/annexsrv", std::string("--ini"), std::string("user.ini"),
                                std::string("--catalog"), os::JoinPath(dir, "catalog.txt"), std::string("--local-ip"),
                                std::string("127.0.0.1"), std::string("CLAIMS")})
            command.push_back(arg);   // after what `command` runs it with
        command.insert(command.end(), options.begin(), options.end());
        pid_t started = os::StartProcess(command, false, where);
        unsetenv("HL_NOTES_DATA");
        unsetenv("TEMP");
        unsetenv("HL_DRIVES");
        unsetenv("HL_NETPORT_BIND");
        std::string log;
        for (int i = 0; i < 500 && started > 0; ++i) {
            os::ReadWholeFile(os::JoinPath(where, "ANNEXD.LOG"), log);
            if (log.find("Port: " + p + " - Server started") != std::string::npos) return started;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "annexsrv did not start on port " << p << "\n" << log;
        return started;
    }

    // Ends a server with SIGTERM (bounded wait); its exit status.
    static int StopServer(pid_t server) {
        ::kill(server, SIGTERM);
        int status = -1;
        for (int i = 0; i < 500 && ::waitpid(server, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return status;
    }

    // The server's own temporary files (its folder below TEMP).
    std::vector<std::string> TempFiles() { return os::ListDirectory(os::JoinPath(dir, "tmp/$HLATTCH")); }

    // Waits (bounded) until the temporary directory holds a file.
    bool WaitForTempFile() {
        for (int i = 0; i < 500; ++i) {
            if (!TempFiles().empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void TearDown() override {
        if (pid > 0) {
            int status = StopServer(pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_NE(Read("ANNEXD.LOG").find(Line("INFO", "Port: " + std::to_string(port) + " - Server stopped")),
                      std::string::npos);
            EXPECT_TRUE(TempFiles().empty());
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

TEST_F(AnnexsrvProcess, OneMegabyteRoundTripAndServerRotation) {
    const std::string file = Bytes(1 << 20);
    wire::Exchange in = wire::Insert(port, "CLAIMS", "scan.tif", file);
    ASSERT_TRUE(in.gotEcho && in.gotFinal);
    EXPECT_TRUE(in.echo == in.sent);
    EXPECT_EQ(in.final.Raw(wire::kStatus), "  ");
    EXPECT_EQ(in.final.Get(wire::kDbId), "DB01");
    std::string noteId = in.final.Get(wire::kNoteId);

    wire::Exchange out = wire::Retrieve(port, "CLAIMS", "DB01", noteId, "scan.tif");
    ASSERT_TRUE(out.gotHeader && out.gotFinal);
    EXPECT_EQ(out.header.Get(wire::kSize), std::to_string(1 << 20));
    EXPECT_TRUE(out.data == file);

    wire::Exchange del = wire::Delete(port, "CLAIMS", "DB01", noteId);
    ASSERT_TRUE(del.gotFinal);
    EXPECT_EQ(del.final.Raw(wire::kStatus), "  ");
    EXPECT_EQ(del.final.Raw(wire::kDbId) + del.final.Raw(wire::kNoteId), std::string(20, '\0'));
    EXPECT_EQ(wire::Retrieve(port, "CLAIMS", "DB01", noteId).final.Raw(wire::kStatus), "13");   // gone

    const std::string p = std::to_string(port);
    const char* rotation[][2] = {{"127.0.0.1", ""}, {"10.20.0.2", "7301"}, {"10.20.0.3", "7302"}, {"127.0.0.1", ""}};
    for (const auto& r : rotation) {
        wire::Exchange x = wire::GetNextServer(port, "CLAIMS");
        ASSERT_TRUE(x.gotEcho && x.gotFinal);
        EXPECT_EQ(wire::EntryHost(x.data), r[0]);
        EXPECT_EQ(wire::EntryPort(x.data), *r[1] ? r[1] : p);
        EXPECT_EQ(wire::EntryCount(x.data), " 3");
    }

    std::string log = Read("ANNEXD.LOG");
    EXPECT_NE(log.find(Line("INFO", Client("Insert scan.tif into  apps\\claims1.nsf"))), std::string::npos) << log;
    EXPECT_NE(log.find(Line("INFO", Client("Retrieve scan.tif from  apps\\claims1.nsf"))), std::string::npos);
    EXPECT_NE(log.find(Line("INFO", Client("Delete claim.pdf from  apps\\claims1.nsf"))), std::string::npos);
    EXPECT_NE(log.find(Line("INFO", Client("Get Next Server - Server: 10.20.0.3 Port: 7302"))), std::string::npos);
}

TEST_F(AnnexsrvProcess, EdgeCasesOfTheProtocol) {
    // Wrong application and unknown codes: the final reply alone.
    EXPECT_EQ(wire::FinalOnly(port, wire::Request(" 4", "CLAIMS ")).final.Raw(wire::kStatus), " 1");
    EXPECT_EQ(wire::FinalOnly(port, wire::Request("x", "CLAIMS")).final.Raw(wire::kStatus), " 5");
    EXPECT_EQ(wire::FinalOnly(port, wire::Request(" 9", "CLAIMS")).final.Raw(wire::kStatus), " 5");
    EXPECT_TRUE(WaitForLog(Line("WARN", Client("Unknown Request (9)"))));
    EXPECT_NE(Read("ANNEXD.LOG").find(Line("WARN", Client("Unknown Request (0)"))), std::string::npos);

    // Sizes: negative is refused without data; zero stores an empty file.
    wire::Exchange negative = wire::Insert(port, "CLAIMS", "n.txt", "", "-1");
    EXPECT_EQ(negative.final.Raw(wire::kStatus), " 2");
    wire::Exchange zero = wire::Insert(port, "CLAIMS", "z.txt", "");
    ASSERT_EQ(zero.final.Raw(wire::kStatus), "  ");
    wire::Exchange empty = wire::Retrieve(port, "CLAIMS", "DB01", zero.final.Get(wire::kNoteId));
    EXPECT_TRUE(empty.gotHeader && empty.data.empty());
    EXPECT_EQ(empty.header.Get(wire::kSize), "0");

    // A missing note: no header, status 10 + the store's code.
    wire::Exchange missing = wire::Retrieve(port, "CLAIMS", "DB01", "999");
    EXPECT_FALSE(missing.gotHeader);
    EXPECT_EQ(missing.final.Raw(wire::kStatus), "13");

    // 40,000 bytes come back whole after a header that announces them.
    const std::string forty = Bytes(40000);
    wire::Exchange in = wire::Insert(port, "CLAIMS", "forty.bin", forty);
    wire::Exchange out = wire::Retrieve(port, "CLAIMS", "DB01", in.final.Get(wire::kNoteId), "forty.bin");
    EXPECT_EQ(out.header.Get(wire::kSize), "40000");
    EXPECT_TRUE(out.data == forty);

    // A database id outside the catalog: status 11 and a log line with empty names.
    EXPECT_EQ(wire::Delete(port, "CLAIMS", "DB09", "1").final.Raw(wire::kStatus), "11");
    EXPECT_NE(Read("ANNEXD.LOG").find(Line("INFO", Client("Delete claim.pdf from  "))), std::string::npos);
}

// Hostile traffic does not grow the log without bound: a request repeated is one line and a note
// of its repeats, and a log past the limit the server was given goes to its one older copy; every
// line keeps its format.
TEST_F(AnnexsrvProcess, TheLogFoldsRepeatsAndKeepsToItsLimit) {
    const std::string where = os::JoinPath(dir, "small");
    const uint16_t second = FreePort();
    pid_t small = StartServer(where, second, "", {}, {"--log-limit", "2"});
    ASSERT_GT(small, 0);
    for (int i = 0; i < 300; ++i) wire::FinalOnly(second, wire::Request("97", "CLAIMS"));
    wire::FinalOnly(second, wire::Request("96", "CLAIMS"));
    std::string folded;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(where, "ANNEXD.LOG"), folded));
    size_t at = folded.find("Unknown Request (97)");
    ASSERT_NE(at, std::string::npos) << folded;
    EXPECT_EQ(folded.find("Unknown Request (97)", at + 1), std::string::npos) << folded;
    EXPECT_NE(folded.find("|WARN|CLAIMS|the last message repeated 299 times\n"), std::string::npos) << folded;
    for (int round = 0; round < 3; ++round)
        for (int code = 60; code < 96; ++code) wire::FinalOnly(second, wire::Request(std::to_string(code), "CLAIMS"));
    EXPECT_EQ(StopServer(small), 0);
    std::string log, older;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(where, "ANNEXD.LOG"), log));
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(where, "ANNEXD.LOG.1"), older)) << "the log was never rotated";
    EXPECT_LE(log.size(), 2048u);
    EXPECT_LE(older.size(), 2048u);
    std::string both = older + log;
    size_t lines = 0;
    for (size_t at = 0; at < both.size(); at = both.find('\n', at) + 1, ++lines) {
        std::string line = both.substr(at, both.find('\n', at) - at);
        EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 4) << line;
    }
    EXPECT_GT(lines, 10u);
    std::vector<std::string> found;
    for (const std::string& name : os::ListDirectory(where))
        if (name.rfind("ANNEXD.LOG", 0) == 0) found.push_back(name);
    EXPECT_EQ(found, (std::vector<std::string>{"ANNEXD.LOG", "ANNEXD.LOG.1"}));
}

// A server killed in the middle of an Insert keeps every file it stored; the next start removes
// what the killed request left in its temporary folder (and nothing of others' in TEMP, whatever
// its name), and its first write to the database what a store killed before its commit left
// beside it (a file of its own no note names).
TEST_F(AnnexsrvProcess, AKilledServerKeepsWhatItStoredAndItsLeftoversGo) {
    const std::string stored = Bytes(1200000);   // kept in a file of its own
    wire::Exchange in = wire::Insert(port, "CLAIMS", "kept.bin", stored);
    ASSERT_EQ(in.final.Raw(wire::kStatus), "  ");
    {
        wire::Client c(port, 10000);
        ASSERT_TRUE(c.Send(wire::Request(" 1", "CLAIMS").Set(wire::kSize, "4000000").Set(wire::kName, "cut.bin")));
        wire::Buffer echo;
        ASSERT_TRUE(c.Receive(echo));
        ASSERT_TRUE(c.Send(Bytes(1000000)));
        ASSERT_TRUE(WaitForTempFile());
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
    }
    EXPECT_EQ(TempFiles().size(), 1u);
    const std::vector<std::string> others = {"1702800000.1", "2024.1", "3.14", "notes.txt"};
    for (const std::string& name : others)
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, "tmp/" + name), "someone else's"));
    const std::string own = os::JoinPath(notesDir, "local/apps/claims1.nsf-att");
    ASSERT_EQ(os::ListDirectory(own).size(), 1u);
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(own, "aCRASH1"), Bytes(2000)));

    pid = StartServer(dir, port);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(TempFiles().empty());
    for (const std::string& name : others) EXPECT_TRUE(os::FileExists(os::JoinPath(dir, "tmp/" + name))) << name;
    wire::Exchange out = wire::Retrieve(port, "CLAIMS", "DB01", in.final.Get(wire::kNoteId), "kept.bin");
    ASSERT_TRUE(out.gotFinal);
    EXPECT_TRUE(out.data == stored);
    EXPECT_EQ(wire::Insert(port, "CLAIMS", "after.bin", "small").final.Raw(wire::kStatus), "  ");
    EXPECT_EQ(os::ListDirectory(own).size(), 1u);   // the leftover went, the stored file stayed
}

// An Insert refused because its commit could not be synced (the disk said EIO, through the tests'
// fault shim) is not in the database when the server has been restarted: refused means not stored.
TEST_F(AnnexsrvProcess, AnInsertRefusedOnAFailedSyncIsNotFoundAfterARestart) {
    StopServer(pid);
    pid = StartServer(dir, port, "",
                      {"/usr/bin/env", "LD_PRELOAD=" + std::string(HL_BINARY_DIR) + "/lib/libhlfault.so",
                       "HL_FAULT_MATCH=*claims1.nsf*", "HL_FAULT_CALL=fsync", "HL_FAULT_ERRNO=EIO", "HL_FAULT_COUNT=1"});
    ASSERT_GT(pid, 0);
    wire::Exchange refused = wire::Insert(port, "CLAIMS", "refused.bin", Bytes(100000));
    ASSERT_TRUE(refused.gotFinal);
    EXPECT_NE(refused.final.Raw(wire::kStatus), "  ");
    StopServer(pid);
    pid = StartServer(dir, port);
    ASSERT_GT(pid, 0);
    notes::SetDataRoot(notesDir);
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Open(notes::DatabaseFile("", "apps\\claims1.nsf"), db), notes::Result::Ok);
    for (int32_t id : db->NoteIds("Attachment")) EXPECT_NE(db->GetItem(id, "FileName").value_or(""), "refused.bin") << id;
    db.reset();
    notes::SetDataRoot("");
    EXPECT_EQ(wire::Insert(port, "CLAIMS", "after.bin", "small").final.Raw(wire::kStatus), "  ");
}

// A Retrieve whose file cannot be written into the temporary folder (the disk full, through the
// tests' fault shim) ends without a final reply, and ERROR.LOG says the write failed.
TEST_F(AnnexsrvProcess, ARetrieveWithTheTemporaryFolderFullSaysTheWriteFailed) {
    const std::string stored = Bytes(900000);   // kept in chunks: the store writes it out
    wire::Exchange in = wire::Insert(port, "CLAIMS", "full.bin", stored);
    ASSERT_TRUE(in.gotFinal);
    StopServer(pid);
    pid = StartServer(dir, port, "",
                      {"/usr/bin/env", "LD_PRELOAD=" + std::string(HL_BINARY_DIR) + "/lib/libhlfault.so",
                       "HL_FAULT_MATCH=*/$HLATTCH/*", "HL_FAULT_CALL=write", "HL_FAULT_ERRNO=ENOSPC"});
    ASSERT_GT(pid, 0);
    wire::Exchange out = wire::Retrieve(port, "CLAIMS", "DB01", in.final.Get(wire::kNoteId), "full-out.bin");
    EXPECT_FALSE(out.gotFinal && out.data == stored);
    std::string errors;
    for (int i = 0; i < 500 && errors.find("temporary file") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        os::ReadWholeFile(os::JoinPath(dir, "ERROR.LOG"), errors);
    }
    EXPECT_NE(errors.find("Error writing the file into the temporary file:"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Error reading the temporary file"), std::string::npos) << errors;
    EXPECT_TRUE(wire::GetNextServer(port, "CLAIMS").gotFinal);   // still serving
}

// Two server processes share the Notes databases and the temporary directory: the second one's
// start leaves the first one's request alone, and what either stores the other retrieves, small
// files (chunks in the database) and large ones (files of their own beside it) alike.
TEST_F(AnnexsrvProcess, TwoServerProcessesShareTheStore) {
    const uint16_t otherPort = FreePort();
    const std::string pending = Bytes(2000000);
    wire::Client c(port, 30000);
    ASSERT_TRUE(c.Send(wire::Request(" 1", "CLAIMS").Set(wire::kSize, std::to_string(pending.size())).Set(wire::kName, "p.bin")));
    wire::Buffer echo, final;
    ASSERT_TRUE(c.Receive(echo));
    ASSERT_TRUE(c.Send(pending.substr(0, 500000)));
    ASSERT_TRUE(WaitForTempFile());

    pid_t other = StartServer(os::JoinPath(dir, "second"), otherPort);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(c.Send(pending.substr(500000)));
    ASSERT_TRUE(c.Receive(final));
    EXPECT_EQ(final.Raw(wire::kStatus), "  ");

    std::vector<std::future<bool>> clients;
    for (int i = 0; i < 12; ++i) {
        clients.push_back(std::async(std::launch::async, [this, i, otherPort] {
            const uint16_t into = i % 2 ? port : otherPort, from = i % 2 ? otherPort : port;
            const size_t size = (i == 6 ? 1100000 : 50000) + static_cast<size_t>(i) * 1000;   // 6: a file of its own
            const std::string file = Bytes(size) + std::to_string(i);
            wire::Exchange x = wire::Insert(into, "CLAIMS", "f" + std::to_string(i), file);
            if (!x.gotFinal || x.final.Raw(wire::kStatus) != "  ") return false;
            wire::Exchange y = wire::Retrieve(from, "CLAIMS", "DB01", x.final.Get(wire::kNoteId));
            return y.gotFinal && y.data == file;
        }));
    }
    for (auto& client : clients) {
        ASSERT_EQ(client.wait_for(std::chrono::seconds(120)), std::future_status::ready);
        EXPECT_TRUE(client.get());
    }
    wire::Exchange back = wire::Retrieve(otherPort, "CLAIMS", "DB01", final.Get(wire::kNoteId), "p.bin");
    EXPECT_TRUE(back.data == pending);
    int status = StopServer(other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// At SIGTERM an Insert whose data has come is stored and answered, not cut off.
TEST_F(AnnexsrvProcess, SigtermAnswersAnInsertInProgress) {
    const std::string file = Bytes(3000000);   // within the database's room
    wire::Client c(port, 60000);
    ASSERT_TRUE(c.Send(wire::Request(" 1", "CLAIMS").Set(wire::kSize, std::to_string(file.size())).Set(wire::kName, "t.bin")));
    wire::Buffer echo, final;
    ASSERT_TRUE(c.Receive(echo));
    ASSERT_TRUE(c.Send(file));
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(c.Receive(final));
    EXPECT_EQ(final.Raw(wire::kStatus), "  ");
    EXPECT_EQ(final.Get(wire::kDbId), "DB01");
    int status = StopServer(pid);
    pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    notes::SetDataRoot(notesDir);
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Open(notes::DatabaseFile("", "apps\\claims1.nsf"), db), notes::Result::Ok);
    EXPECT_EQ(db->AttachmentBytes(), static_cast<int64_t>(file.size()));
    db.reset();
    notes::SetDataRoot("");
}

// Seconds a fresh Get Next Server takes to be answered.
double ProbeSeconds(uint16_t port) {
    auto start = std::chrono::steady_clock::now();
    wire::Exchange probe = wire::GetNextServer(port, "CLAIMS");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(probe.gotFinal);
    return seconds;
}

// A server whose waiting clients have a minute for each step: a probe answered in half of it was
// not kept waiting for them, however loaded the machine is.
constexpr int kPatientTimeout = 60;
constexpr double kNotKeptWaiting = kPatientTimeout / 2.0;

// Waiting clients cost the server no worker: behind 512 connections that send nothing, and behind
// 64 Inserts whose data trickles in at 10 KB/s, a fresh client is answered before their time-out.
TEST_F(AnnexsrvProcess, IdleAndSlowClientsShutNobodyOut) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &limit);   // the test holds a socket per client
    StopServer(pid);
    winsockTimeout = kPatientTimeout;
    pid = StartServer(dir, port);
    ASSERT_GT(pid, 0);
    {
        std::vector<std::unique_ptr<wire::Client>> idle;
        for (int i = 0; i < 512; ++i) {
            idle.push_back(std::make_unique<wire::Client>(port, 10000));
            ASSERT_TRUE(idle.back()->Connected()) << i;
        }
        ASSERT_TRUE(idle[0]->Send(std::string(100, ' ')));   // one of them a part of a request
        // Under the waiting clients' time-out: a probe that had to wait for it fails.
        EXPECT_LT(ProbeSeconds(port), kNotKeptWaiting) << "behind 512 idle connections";
    }
    std::atomic<bool> done{false};
    std::atomic<int> sending{0};
    std::vector<std::future<void>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::async(std::launch::async, [&] {
            wire::Client c(port, 10000);
            wire::Buffer echo;
            if (!c.Send(wire::Request(" 1", "CLAIMS").Set(wire::kSize, "100000000").Set(wire::kName, "slow.bin")) ||
                !c.Receive(echo))
                return;
            ++sending;
            const std::string kilobyte(1024, 'z');
            while (!done && c.Send(kilobyte)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }));
    }
    for (int i = 0; i < 500 && sending < 64; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sending.load(), 64);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));   // all 64 in their data phase
    EXPECT_LT(ProbeSeconds(port), kNotKeptWaiting) << "behind 64 slow senders";
    done = true;
    for (auto& f : slow) f.wait();
}

// A client that sends a Retrieve and never reads costs no worker: behind 200 of them a fresh
// client's Get Next Server is answered long before their time-out, an Insert and a Retrieve are served (the
// Retrieve after the store's work for those ahead of it, never after their clients), and a client
// that reads still gets the whole file.
TEST_F(AnnexsrvProcess, ClientsThatNeverReadTheirRetrieveShutNobodyOut) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    StopServer(pid);   // again, with room for the file
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, "catalog.txt"), "CLAIMS|DB01||apps\\claims1.nsf|0\n"));
    winsockTimeout = kPatientTimeout;
    pid = StartServer(dir, port);
    ASSERT_GT(pid, 0);
    const std::string file = Bytes(8 << 20);   // more than a stalled client's buffers (and the server's) take
    wire::Exchange big = wire::Insert(port, "CLAIMS", "big.bin", file);
    ASSERT_EQ(big.final.Raw(wire::kStatus), "  ");
    wire::Exchange small = wire::Insert(port, "CLAIMS", "small.txt", "small");
    ASSERT_EQ(small.final.Raw(wire::kStatus), "  ");
    std::vector<std::unique_ptr<wire::Client>> stalled;
    for (int i = 0; i < 200; ++i) {
        stalled.push_back(std::make_unique<wire::Client>(port, 10000, 4096));
        ASSERT_TRUE(stalled.back()->Send(wire::Request(" 2", "CLAIMS").Set(wire::kDbId, big.final.Get(wire::kDbId))
                                             .Set(wire::kNoteId, big.final.Get(wire::kNoteId)).Set(wire::kName, "big.bin")))
            << i;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));   // every one of them stalled
    EXPECT_LT(ProbeSeconds(port), kNotKeptWaiting) << "Get Next Server";   // long before their time-out
    wire::Exchange in = wire::Insert(port, "CLAIMS", "fresh.txt", "fresh");
    EXPECT_EQ(in.final.Raw(wire::kStatus), "  ");
    wire::Exchange out = wire::Retrieve(port, "CLAIMS", "DB01", small.final.Get(wire::kNoteId), "small.txt");
    EXPECT_EQ(out.data, "small");
    wire::Exchange whole = wire::Retrieve(port, "CLAIMS", "DB01", big.final.Get(wire::kNoteId), "big.bin");
    ASSERT_TRUE(whole.gotFinal);
    EXPECT_TRUE(whole.data == file);
}

// Idle connections cannot take the descriptors that requests need for their files: with a limit of
// 1,024 descriptors, behind 1,020 connections that send nothing, an Insert and a Retrieve of a
// file of its own (temporary file, database, the stored file) are served.
TEST_F(AnnexsrvProcess, IdleConnectionsLeaveDescriptorsForRequests) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 2200) GTEST_SKIP() << "the test needs 2,200 descriptors";
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    StopServer(pid);
    pid = StartServer(dir, port, "", {"prlimit", "--nofile=1024:1024", "--"});
    ASSERT_GT(pid, 0);
    std::vector<std::unique_ptr<wire::Client>> idle;
    for (int i = 0; i < 1020; ++i) idle.push_back(std::make_unique<wire::Client>(port, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // all of them accepted (or refused)
    const std::string file = Bytes(2 << 20);
    wire::Exchange in = wire::Insert(port, "CLAIMS", "room.bin", file);
    ASSERT_TRUE(in.gotFinal);
    EXPECT_EQ(in.final.Raw(wire::kStatus), "  ");
    wire::Exchange out = wire::Retrieve(port, "CLAIMS", "DB01", in.final.Get(wire::kNoteId), "room.bin");
    ASSERT_TRUE(out.gotFinal);
    EXPECT_EQ(out.final.Raw(wire::kStatus), "  ");
    EXPECT_TRUE(out.data == file);
}

// The temporary directory is swapped by another process while an Insert's data comes in, with
// files planted under every name the server could give: the Insert still stores the client's
// bytes, since the server uses the file it created through its descriptor only.
TEST_F(AnnexsrvProcess, ASwappedTemporaryDirectoryCannotChangeAnInsert) {
    StopServer(pid);
    const std::string drives = os::JoinPath(dir, "drives");
    pid = StartServer(dir, port, drives);
    ASSERT_GT(pid, 0);
    const std::string temp = os::JoinPath(drives, "c/$HLATTCH");
    ASSERT_TRUE(os::IsDirectory(temp));   // created private by the server

    const std::string secret = os::JoinPath(dir, "secret.txt");
    ASSERT_TRUE(os::WriteWholeFile(secret, "NOT FOR CLIENTS\n"));
    const std::string file = Bytes(200000);
    wire::Client c(port, 20000);
    ASSERT_TRUE(c.Send(wire::Request(" 1", "CLAIMS").Set(wire::kSize, std::to_string(file.size())).Set(wire::kName, "contract.pdf")));
    wire::Buffer echo, final;
    ASSERT_TRUE(c.Receive(echo));
    ASSERT_TRUE(c.Send(file.substr(0, 100000)));
    pid_t other = ::fork();
    if (other == 0) {   // the other process: swaps the directory and plants files and links
        std::rename(temp.c_str(), (temp + ".old").c_str());
        ::mkdir(temp.c_str(), 0700);
        long now = static_cast<long>(std::time(nullptr));
        for (long sec = now - 30; sec <= now + 30; ++sec)
            for (int n = 1; n <= 3; ++n) {
                std::string name = temp + "/" + std::to_string(sec) + "." + std::to_string(n);
                if (n == 2) {
                    os::WriteWholeFile(name, "ATTACKER CONTENT");
                } else if (::symlink(secret.c_str(), name.c_str()) != 0) {
                    ::_exit(1);
                }
            }
        ::_exit(0);
    }
    ASSERT_GT(other, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(c.Send(file.substr(100000)));
    ASSERT_TRUE(c.Receive(final));
    ASSERT_EQ(final.Raw(wire::kStatus), "  ");
    wire::Exchange out = wire::Retrieve(port, "CLAIMS", final.Get(wire::kDbId), final.Get(wire::kNoteId), "contract.pdf");
    ASSERT_TRUE(out.gotFinal);
    EXPECT_EQ(out.final.Raw(wire::kStatus), "  ");
    EXPECT_TRUE(out.data == file) << out.data.size() << " bytes: " << out.data.substr(0, 40);
    int stopped = StopServer(pid);
    pid = -1;
    EXPECT_TRUE(WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0) << stopped;
    // Nothing of the server's is left, and what was planted was not removed by it.
    EXPECT_TRUE(os::ListDirectory(temp + ".old").empty());
    EXPECT_EQ(os::ListDirectory(temp).size(), 61u * 3u);
}

// The demo script runs the server on its installation with the message catalogue found: the
// INI reader's report of the missing fourth address reads in words, not as a bare number. The
// script runs from a copy of the demo folder whose INI names a free port, so the test holds while
// the demo itself (or anything else) listens on the demo's port 7301.
TEST(AnnexDemo, RunsWithItsMessageCatalogue) {
    const std::string work = os::MakeTempDirectory("annex_demo");
    const std::string demoFolder = os::JoinPath(work, "demo");
    std::filesystem::create_directories(demoFolder);
    const std::string shipped = std::string(HL_TEST_DATA) + "/../../../demo";
    for (const char* name : {"run.sh", "catalog.txt"})
        std::filesystem::copy_file(shipped + "/" + name, os::JoinPath(demoFolder, name));
    std::string ini;
    ASSERT_TRUE(os::ReadWholeFile(shipped + "/annexd.ini", ini));
    const std::string port = std::to_string(FreePort());
    for (size_t at = ini.find("= 7301"); at != std::string::npos; at = ini.find("= 7301", at))
        ini.replace(at, 6, "= " + port);
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demoFolder, "annexd.ini"), ini));
    const std::string script = os::JoinPath(demoFolder, "run.sh");
    setenv("TMPDIR", work.c_str(), 1);
    // Its own session, so that the test can stop the script and the server together, as Ctrl-C does.
    pid_t demo = os::StartProcess({"setsid", "bash", script, HL_BINARY_DIR}, false, work);
    unsetenv("TMPDIR");
    ASSERT_GT(demo, 0);
    std::string run, log;
    for (int i = 0; i < 500 && log.find("Server started") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (const std::string& name : os::ListDirectory(work))
            if (name.rfind("annexd-demo.", 0) == 0) run = os::JoinPath(work, name);
        if (!run.empty()) os::ReadWholeFile(os::JoinPath(run, "ANNEXD.LOG"), log);
    }
    ::kill(-demo, SIGINT);
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(demo, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(log.find("Port: " + port + " - Server started"), std::string::npos) << log;
    std::string errors;
    os::ReadWholeFile(os::JoinPath(run, "ERROR.LOG"), errors);
    EXPECT_EQ(errors.find("could not be located"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Variable HOST_ADDRESS_4 not found in [CLAIMS]"), std::string::npos) << errors;
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
}

}  // namespace

// A limit that is not a whole number of at least 1 is refused with the usage, before anything
// starts (a bare atoi once made "abc" a limit of 0).
TEST(AnnexsrvOptions, LimitsThatAreNotPositiveWholeNumbersAreRefused) {
    const std::string program = std::string(HL_BINARY_DIR) + "/bin/annexsrv";
    for (const char* option : {"--max-connections", "--max-waiting", "--max-insert-bytes", "--request-timeout", "--min-rate"})
        for (const char* value : {"abc", "0", "-5", "12x", "99999999999999999999"})
            EXPECT_EQ(os::StartProcess({program, "--ini", "none.ini", "--catalog", "none.txt", option, value, "CLAIMS"}, true), 2)
                << option << " " << value;
}
