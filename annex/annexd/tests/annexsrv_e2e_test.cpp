// The request service as a process: annexsrv started on a small installation (INI file, catalog
// file, Notes data directory) and driven by a real TCP client over 127.0.0.1, then stopped with
// SIGTERM. The client side knows only the protocol's table of fields.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "annex/annexd/tests/protocol_client.h"
#include "platform/notes/notesdb.h"
#include "platform/os/os.h"

namespace {

uint16_t FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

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
        for (int i = 0; i < 500; ++i) {
            if (Read("ANNEXD.LOG").find(wanted) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string Line(const char* kind, const std::string& message) {
        return std::string("|") + kind + "|CLAIMS|" + message + "\n";
    }
    std::string Client(const std::string& rest) {
        char head[64];
        std::snprintf(head, sizeof head, "Client:%16s - Port: %d - ", "127.0.0.1", port);
        return head + rest;
    }

    void SetUp() override {
        dir = os::MakeTempDirectory("annexsrv_e2e");
        port = FreePort();
        std::string notesDir = os::JoinPath(dir, "notesdata");
        notes::SetDataRoot(notesDir);
        std::unique_ptr<notes::Database> db;
        ASSERT_EQ(notes::Database::Create(notes::DatabaseFile("", "apps\\claims1.nsf"), "Claims", db), notes::Result::Ok);
        db.reset();
        notes::SetDataRoot("");
        os::MakeDirectories(os::JoinPath(dir, "tmp"));
        std::string p = std::to_string(port);
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, "user.ini"),
            "[CLAIMS]\nWinsockTimeout = 5\nHOST_ADDRESS_1 = 127.0.0.1\nSERVER_PORT_1 = " + p +
            "\nHOST_ADDRESS_2 = 10.20.0.2\nSERVER_PORT_2 = 7301\nHOST_ADDRESS_3 = 10.20.0.3\nSERVER_PORT_3 = 7302\n"));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, "catalog.txt"),
            "CLAIMS|DB01||apps\\claims1.nsf|4096\nOTHER|DB09||apps\\other.nsf|0\n"));
        setenv("HL_NOTES_DATA", notesDir.c_str(), 1);
        setenv("TEMP", os::JoinPath(dir, "tmp").c_str(), 1);
        setenv("HL_NETPORT_BIND", "127.0.0.1", 1);
        pid = os::StartProcess({std::string(HL_BINARY_DIR) + "/bin/annexsrv", "--ini", "user.ini", "--catalog",
                                "catalog.txt", "--local-ip", "127.0.0.1", "CLAIMS"},
                               false, dir);
        unsetenv("HL_NOTES_DATA");
        unsetenv("TEMP");
        unsetenv("HL_NETPORT_BIND");
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForLog("Port: " + p + " - Server started")) << Read("ANNEXD.LOG") << Read("ERROR.LOG");
    }

    void TearDown() override {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = -1;
        for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_NE(Read("ANNEXD.LOG").find(Line("INFO", "Port: " + std::to_string(port) + " - Server stopped")),
                  std::string::npos);
        EXPECT_TRUE(os::ListDirectory(os::JoinPath(dir, "tmp")).empty());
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

}  // namespace
