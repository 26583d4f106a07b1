// A request service running in this process on 127.0.0.1 for the tests: a fresh working
// directory (for "ANNEXD.LOG" and "ERROR.LOG"), a TEMP directory, a Notes data directory with one
// attachment database, a catalog and an application with three attachment servers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "annex/annexd/atdbcom.h"
#include "annex/annexd/tests/protocol_client.h"
#include "platform/notes/notesdb.h"
#include "platform/nsfstore/nsfstore.h"
#include "platform/os/os.h"

namespace annextest {

// Runs the service inside the test process, so tests can talk to it over TCP and then look at its
// logs, temporary files and store. SetUp prepares the surroundings but opens no port; Start does,
// and keeps the port and listening socket for the client calls and for Stop. Working directory,
// TEMP, data root, faults and limits belong to the whole process, so TearDown resets them once the
// listener has been stopped.
constexpr const char* kApp = "CLAIMS";

// The net path is written last, when the server and file names are already in the entry; texts too
// long for a field are cut.
inline AttachmentDbEntry Entry(const char* id, const char* server, const char* file) {
    AttachmentDbEntry e{};
    std::snprintf(e.dbmsId, sizeof e.dbmsId, "%s", id);
    std::snprintf(e.serverName, sizeof e.serverName, "%s", server);
    std::snprintf(e.fileName, sizeof e.fileName, "%s", file);
    NSFSTORE_WriteNetPath(&e);
    return e;
}

// Waits (bounded) until the text holds the wanted part; returns the last text read.
template <class Read>
std::string WaitFor(Read read, const std::string& wanted, int ms = 5000) {
    std::string text;
    // Only the sleeps count towards the limit: 5000 ms gives at most 250 reads, and a limit of 0
    // returns an empty text without reading.
    for (int waited = 0; waited < ms; waited += 20) {
        text = read();
        if (text.find(wanted) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
}

struct Service : ::testing::Test {
    std::string dir, oldDir, tempDir;
    AttachmentServerList* servers = nullptr;
    // Handed to the listener, which frees it when it stops, so it must not be read after Stop.
    ListenRec* rec = nullptr;
    // -1 while no server runs, which makes Stop return at once.
    int listening = -1;
    uint16_t port = 0;

    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir = cwd;
        dir = os::MakeTempDirectory("annex_service");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        tempDir = os::JoinPath(dir, "tmp");
        os::MakeDirectories(tempDir);
        setenv("TEMP", tempDir.c_str(), 1);
        notes::SetDataRoot(os::JoinPath(dir, "notes"));
        std::unique_ptr<notes::Database> db;
        ASSERT_EQ(notes::Database::Create(notes::DatabaseFile("", "apps\\attach1.nsf"), "Claims", db), notes::Result::Ok);
        netport::SetBindAddress("127.0.0.1");
        // Comes after the data root is set, since initialization fails when that directory does
        // not exist.
        ASSERT_EQ(ATDBCOM_InitServer("clerk1"), 1);
        ASSERT_TRUE(os::WriteWholeFile("user.ini",
            "[CLAIMS]\nHOST_ADDRESS_1 = 10.1.1.1\nSERVER_PORT_1 = 5001\nHOST_ADDRESS_2 = 10.1.1.2\n"
            "SERVER_PORT_2 = 5002\nHOST_ADDRESS_3 = 10.1.1.3\nSERVER_PORT_3 = 5003\n"));
        servers = LDBAL_ReadServerList("user.ini", kApp);
        ASSERT_NE(servers, nullptr);
    }

    // Starts the server of the application (port chosen by the system).
    void Start(int timeoutMs = 10000, AttachmentServerList* list = nullptr, bool withList = true) {
        // Both blocks come from calloc because a started listener frees them itself; the zeroed
        // record also asks for port 0, which leaves the choice to the system.
        auto* args = static_cast<ListenerArgs*>(std::calloc(1, sizeof(ListenerArgs)));
        rec = static_cast<ListenRec*>(std::calloc(1, sizeof(ListenRec)));
        std::snprintf(rec->appName, sizeof rec->appName, "%s", kApp);
        rec->timeoutMs = timeoutMs;
        args->listenRec = rec;
        args->dbList = ATDBCOM_NewDbList();
        AttachmentDbEntry one = Entry("DB01", "", "apps\\attach1.nsf");
        AttachmentDbEntry gone = Entry("DB02", "CN=Gone/O=Acme", "gone.nsf");
        ATDBCOM_AddDbEntry(args->dbList, &one);
        ATDBCOM_AddDbEntry(args->dbList, &gone);
        args->serverList = withList ? (list ? list : servers) : nullptr;
        ASSERT_EQ(ATDBCOM_StartServer(args), 1);
        port = rec->port;
        listening = rec->socket;
    }

    void Stop() {
        // Lets TearDown call Stop again after a test has done so itself.
        if (listening < 0) return;
        ATDBCOM_CloseSocket(listening);
        listening = -1;
        // Closing the socket does not wait for the listener, so a connection is tried up to 250
        // times, about 5 seconds of sleeps, until one fails.
        for (int i = 0; i < 250; ++i) {   // the listener ends promptly
            wire::Client probe(port);
            if (!probe.Connected()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void TearDown() override {
        // The listener was given the server list, so it has to stop before the list is freed.
        Stop();
        ATDBCOM_TermServer();
        LDBAL_FreeServerList(servers);
        nsfstore::ClearFaults();
        annexd::SetServiceLimits(annexd::ServiceLimits{});
        unsetenv("TEMP");
        notes::SetDataRoot("");
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string Read(const char* name) {
        std::string text;
        os::ReadWholeFile(os::JoinPath(dir, name), text);
        return text;
    }
    std::string Log() { return Read("ANNEXD.LOG"); }
    std::string Errors() { return Read("ERROR.LOG"); }
    std::string WaitForError(const std::string& wanted) { return WaitFor([this] { return Errors(); }, wanted); }
    bool TempEmpty() {
        for (int i = 0; i < 250; ++i) {
            if (os::ListDirectory(os::JoinPath(tempDir, "$HLATTCH")).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The message-log line's text after the time: "|KIND|source|message" and the line end.
    std::string Line(const char* kind, const std::string& message) {
        return std::string("|") + kind + "|" + kApp + "|" + message + "\n";
    }
    std::string Client(const std::string& rest) {
        char head[64];
        std::snprintf(head, sizeof head, "Client:%16s - Port: %d - ", "127.0.0.1", port);
        return head + rest;
    }
};

}  // namespace annextest
