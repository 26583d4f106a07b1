// annexsrv: runs the attachment servers of logical applications without the server windows.
// For each application named on the command line it reads the catalog and the server list,
// starts a server for every address of the list that names this machine, and serves until
// SIGINT or SIGTERM, then stops the servers and ends the layers.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "annex/annexd/atdbcom.h"
#include "annex/annexd/catalog.h"
#include "annex/annexd/catalog_file.h"
#include "platform/os/usage.h"
#include "utilbox/mslog.h"
#include "utilbox/parse.h"

namespace {

// Turns the command line into Options, then main takes one fixed path: set limits and catalog
// name, block the stop signals, start the network and Notes layers, start the servers, wait, shut
// down. S_StartOne adds what shutdown needs to the Started vector, which also decides whether main
// waits at all. Catalog and server lists are read once per application and kept until the layers
// have ended, as running servers may use them. A bad command-line value ends the program, while a
// bad INI timeout falls back and a bad port skips its address.
struct Options {
    std::string ini;
    std::string catalog;
    std::string user = "annexd";
    std::string localIp;
    std::vector<std::string> apps;
    annexd::ServiceLimits limits;
};

// One running server as shutdown needs it, kept apart because the listener's own record is out of
// reach after the start. The port is the one really bound, the socket the listening one that main
// closes.
struct Started {
    std::string app;
    int port;
    int socket;
};

constexpr const char* kUsage =
    "usage: annexsrv --ini FILE --catalog FILE [--user ID] [--local-ip ADDRESS]\n"
    "                [--max-connections N] [--max-waiting N] [--max-insert-bytes N]\n"
    "                [--request-timeout MS] [--min-rate BYTES] [--log-limit KB] APPLICATION...\n"
    "Runs the attachment servers of the applications (without windows) until SIGINT or SIGTERM.\n"
    "  --ini FILE             the INI file: each application's section with its HOST_ADDRESS_n and\n"
    "                         SERVER_PORT_n pairs and WinsockTimeout (seconds)\n"
    "  --catalog FILE         the database catalog, one line APPLICATION|DBMS_ID|SERVER|FILE|SIZE\n"
    "  --user ID              the user the Notes layer starts for (default annexd)\n"
    "  --local-ip ADDRESS     this machine's address in the server lists (default: its own)\n"
    "  --max-connections N    requests served at once per server (default 64)\n"
    "  --max-waiting N        connections waiting for their request or Insert data (default 1024)\n"
    "  --max-insert-bytes N   the largest Insert taken (default 1000000000)\n"
    "  --request-timeout MS   the time a client has to send its 360-byte request (default 5000)\n"
    "  --min-rate BYTES       the slowest average rate of file data, bytes a second (default 65536)\n"
    "  --log-limit KB         ANNEXD.LOG or ERROR.LOG past this size is renamed to its one older copy\n"
    "                         \"<name>.1\" (default 10240)\n"
    "Environment: HL_NOTES_DATA (Notes data directory), TEMP (temporary files), HL_DRIVES,\n"
    "HL_NETPORT_BIND (listening address), HL_NETPORT_LOCAL_IP (this machine's address).\n";

int S_Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// A limit given on the command line: a whole number of at least 1, else the option is refused.
template <typename T>
bool S_Limit(const std::string& text, T& out) {
    // strtoll reports overflow only through errno, so errno is cleared first. The end pointer
    // catches trailing text: "12x" stops at the x and is refused. The last test uses the range of
    // the target field, so 2147483648 is refused for a 32-bit int although strtoll reads it.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || value < 1 ||
        value > static_cast<long long>(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(value);
    return true;
}

bool S_ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop never
        // sees that value as an option or application, even when it starts with a dash. False when
        // the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string number;
        auto limit = [&](auto& out) { return value(number) && S_Limit(number, out); };
        if (arg == "--ini") {
            if (!value(o.ini)) return false;
        } else if (arg == "--catalog") {
            if (!value(o.catalog)) return false;
        } else if (arg == "--user") {
            if (!value(o.user)) return false;
        } else if (arg == "--local-ip") {
            if (!value(o.localIp)) return false;
        } else if (arg == "--max-connections") {
            if (!limit(o.limits.maxConnectionsPerServer)) return false;
        } else if (arg == "--max-waiting") {
            if (!limit(o.limits.maxWaitingConnections)) return false;
        } else if (arg == "--max-insert-bytes") {
            if (!limit(o.limits.maxInsertBytes)) return false;
        } else if (arg == "--request-timeout") {
            if (!limit(o.limits.requestTimeoutMs)) return false;
        } else if (arg == "--min-rate") {
            if (!limit(o.limits.minTransferBytesPerSecond)) return false;
        } else if (arg == "--log-limit") {
            if (!limit(o.limits.logLimitKb)) return false;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            o.apps.push_back(arg);
        }
    }
    // Only the INI file, the catalog and one application are required; main prints the usage and
    // returns 2 without them.
    return !o.ini.empty() && !o.catalog.empty() && !o.apps.empty();
}

// "WinsockTimeout" in seconds: digits only, above 0, at most 11 characters; else 10 seconds.
int S_TimeoutMs(const std::string& ini, const std::string& app) {
    char value[256] = {};
    if (ParseGetVarValue(ini.c_str(), app.c_str(), "WinsockTimeout", value, nullptr) != 0) return 10000;
    size_t length = std::strlen(value);
    // The length cap keeps atoll far from overflow, and the digit test refuses signs, blanks and
    // decimals.
    if (length == 0 || length > 11 || std::strspn(value, "0123456789") != length) return 10000;
    long long seconds = std::atoll(value);
    // 2147483 is the largest number of seconds whose milliseconds fit a 32-bit int: 2147483000 is
    // below 2147483647, while 2147484 seconds would pass it.
    if (seconds <= 0 || seconds > 2147483) return 10000;
    return static_cast<int>(seconds * 1000);
}

// A port text of digits only naming a port from 1 to 65535; 0 otherwise.
int S_Port(const char* text) {
    size_t length = std::strlen(text);
    // Five characters are enough for 65535 and keep atoi in range. "65536" passes here and is
    // refused below; "0" comes out as 0, which the caller already takes for invalid.
    if (length == 0 || length > 5 || std::strspn(text, "0123456789") != length) return 0;
    int port = std::atoi(text);
    return port <= 65535 ? port : 0;
}

// Builds the zeroed argument blocks for one listener and starts it. On success the server is added
// to started; on failure nothing is added and the arguments are released here.
bool S_StartOne(const std::string& app, int port, int timeoutMs, AttachmentDbList* catalog,
                AttachmentServerList* servers, std::vector<Started>& started) {
    auto* args = static_cast<ListenerArgs*>(std::calloc(1, sizeof(ListenerArgs)));
    auto* rec = static_cast<ListenRec*>(std::calloc(1, sizeof(ListenRec)));
    // Either allocation may have failed alone; free ignores the null one.
    if (!args || !rec) {
        std::free(args);
        std::free(rec);
        return false;
    }
    // The cast loses nothing, because S_Port lets through only 1 to 65535.
    rec->port = static_cast<uint16_t>(port);
    std::snprintf(rec->appName, sizeof rec->appName, "%s", app.c_str());
    rec->timeoutMs = timeoutMs;
    args->listenRec = rec;
    // Each listener gets a list from ATMAIN_CopyDBList, but the server list is passed as it is and
    // shared by the application's listeners, so main must keep it until they are done.
    args->dbList = ATMAIN_CopyDBList(catalog);
    args->serverList = servers;
    int listening = -1, bound = 0;
    if (!annexd::StartServer(args, &bound, &listening)) {
        ATDBCOM_FreeListenerArgs(args);
        return false;
    }
    // From here the listener owns rec: only the values taken at the start are used.
    started.push_back({app, bound, listening});
    std::printf("%s: serving on port %d\n", app.c_str(), bound);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    Options options;
    if (!S_ParseOptions(argc, argv, options)) return S_Usage();
    // Limits and catalog name are set before a server starts and before the first catalog is read
    // in the loop below.
    annexd::SetServiceLimits(options.limits);
    annexd::UseCatalogFile(options.catalog.c_str());

    // sigwait needs both signals blocked. In a thread that left them open, SIGINT or SIGTERM would
    // take its default action and end the process without the shutdown below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);   // every thread started below inherits it

    if (!ATDBCOM_InitServer(options.user.c_str())) {
        std::fprintf(stderr, "annexsrv: the socket or Notes layer could not be started (see ERROR.LOG)\n");
        return 1;
    }
    // Room for the longest dotted IPv4 address, 15 characters, and its terminator.
    char localIp[16] = {};
    if (options.localIp.empty()) {
        ATDBCOM_GetLocalIP(localIp);
    } else {
        std::snprintf(localIp, sizeof localIp, "%s", options.localIp.c_str());
    }

    std::vector<AttachmentServerList*> serverLists;
    std::vector<AttachmentDbList*> catalogs;
    std::vector<Started> started;
    for (const std::string& app : options.apps) {
        AttachmentDbList* catalog = S_GetAppDBList(const_cast<char*>(app.c_str()));
        AttachmentServerList* servers = LDBAL_ReadServerList(options.ini.c_str(), app.c_str());
        // Both lists are kept before the catalog is checked, so the server list of a skipped
        // application is released at the end too.
        catalogs.push_back(catalog);
        serverLists.push_back(servers);
        if (!catalog) {
            std::fprintf(stderr, "%s: Database catalog not present.\n", app.c_str());
            continue;
        }
        int timeoutMs = S_TimeoutMs(options.ini, app);
        for (HlLstElt* node = servers ? servers->addresses->head : nullptr; node; node = node->next) {
            auto* address = static_cast<AttachmentServerAddress*>(node->data);
            // The comparison is by text, not by address: a list entry holding a host name does not
            // match this machine's numeric address.
            if (std::strcmp(address->hostText, localIp) != 0) continue;
            int port = S_Port(address->portText);
            if (port == 0) {
                std::fprintf(stderr, "%s: Invalid port number. (%s)\n", app.c_str(), address->portText);
                continue;
            }
            // A failed start is reported and the loop goes on, so the exit code stays 0 as long as
            // one server runs.
            if (!S_StartOne(app, port, timeoutMs, catalog, servers, started)) {
                std::fprintf(stderr, "%s: Error starting HALCYON Attachments Server on port %d.\n", app.c_str(), port);
            }
        }
    }
    // Output to a pipe or file is buffered, and the wait below may last for days; without the
    // flush the "serving on port" lines would stay unseen until the end.
    std::fflush(stdout);

    int exitCode = 0;
    // With nothing started there is nothing to wait for, but the layers are still ended and the
    // lists released below.
    if (started.empty()) {
        std::fprintf(stderr, "annexsrv: no server was started\n");
        exitCode = 1;
    } else {
        int signal = 0;
        // A signal that arrived while the servers were starting is still pending and ends this
        // wait at once.
        sigwait(&stopSignals, &signal);
    }
    // The listening sockets are closed before the layers they belong to are ended.
    for (const Started& s : started) {
        MSLogMessage(MS_INFO, s.app.c_str(), "Port: %d - Server stopped", s.port);
        ATDBCOM_CloseSocket(s.socket);
    }
    ATDBCOM_TermServer();
    if (annexd::ServiceThreadsRunning() == 0) {   // a connection that outlived the wait may still use them
        for (AttachmentDbList* catalog : catalogs) ATDBCOM_FreeDbList(catalog);
        for (AttachmentServerList* servers : serverLists) LDBAL_FreeServerList(servers);
    }
    return exitCode;
}
