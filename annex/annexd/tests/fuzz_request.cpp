// Fuzz target: arbitrary request bytes (and whatever follows them) handed to the request
// handling over a socket pair, with a Notes data directory, a catalog and a server list in place.
// The first input byte chooses whether the application field is forced to the served one, so
// the handlers behind the application check are reached too.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "annex/annexd/atdbcom.h"
#include "platform/notes/notesdb.h"
#include "platform/os/os.h"

namespace {

std::string g_dir;

void S_RemoveDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
}

struct Setup {
    AttachmentDbList* catalog = nullptr;
    AttachmentServerList* servers = nullptr;
    Setup() {
        std::string dir = os::MakeTempDirectory("fuzz_annex_request");
        if (dir.empty() || chdir(dir.c_str()) != 0) std::abort();
        g_dir = dir;
        std::atexit(S_RemoveDirectory);
        os::MakeDirectories(os::JoinPath(dir, "tmp"));
        setenv("TEMP", os::JoinPath(dir, "tmp").c_str(), 1);
        notes::SetDataRoot(os::JoinPath(dir, "notes"));
        std::unique_ptr<notes::Database> db;
        notes::Database::Create(notes::DatabaseFile("", "a.nsf"), "A", db);
        if (!ATDBCOM_InitServer("fuzz")) std::abort();
        annexd::ServiceLimits limits;
        limits.maxInsertBytes = 65536;
        annexd::SetServiceLimits(limits);
        catalog = ATDBCOM_NewDbList();
        AttachmentDbEntry entry{};
        std::strcpy(entry.dbmsId, "DB01");
        std::strcpy(entry.fileName, "a.nsf");
        NSFSTORE_WriteNetPath(&entry);
        ATDBCOM_AddDbEntry(catalog, &entry);
        os::WriteWholeFile("fuzz.ini", "[CLAIMS]\nHOST_ADDRESS_1 = h1\nSERVER_PORT_1 = 1\n");
        servers = LDBAL_ReadServerList("fuzz.ini", "CLAIMS");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    bool forceApp = data[0] & 1;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (forceApp && input.size() >= 14) input.replace(4, 10, std::string("CLAIMS\0\0\0\0", 10));

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    timeval tv{0, 100000};
    setsockopt(pair[0], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(pair[0], SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (!input.empty() && write(pair[1], input.data(), input.size()) < 0) {
        close(pair[0]);
        close(pair[1]);
        return 0;
    }
    shutdown(pair[1], SHUT_WR);

    auto* connection = static_cast<ConnectionRec*>(std::calloc(1, sizeof(ConnectionRec)));
    connection->socket = pair[0];
    connection->dbList = ATMAIN_CopyDBList(setup.catalog);
    connection->serverList = setup.servers;
    std::strcpy(connection->appName, "CLAIMS");
    connection->port = 1;
    connection->timeoutMs = 100;
    std::strcpy(connection->clientAddress, "127.0.0.1");
    annexd::ServeConnection(connection);   // closes pair[0] and frees the record
    close(pair[1]);
    return 0;
}
