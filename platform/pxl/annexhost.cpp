// annexhost: a small attachments host for tests and the demo. Listens on TCP, takes length-
// framed attachments messages (platform/pxl/framing.h) and answers each through a session of
// hostcore.h, one thread per connection.
//   annexhost [--bind ADDR] [--port N] [--port-file FILE] [--users FILE] [--journal FILE]
//             [--force CODE=RC]... [--refuse-terminate] [--data-on CODE]... [--answer-error CODE=N]...
// --answer-error 11=1 answers the first id of the first restore exchange file (code 9, 10 or 11)
// with the error "E0000010"; later files of the code are answered as usual. --users names a file of "userid password" lines; tokens are then checked. --port 0 (the
// default) takes a free port, written to --port-file and to standard output. --data-on 4 makes
// every reply to a file send of code 4 carry a few bytes of data.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/os.h"
#include "platform/os/usage.h"
#include "platform/pxl/framing.h"
#include "platform/pxl/hostcore.h"

namespace {

std::atomic<bool> g_stop{false};

void S_OnSignal(int) { g_stop = true; }

bool S_ReadUsers(const std::string& file, pxlhost::Options& options) {
    std::vector<std::string> lines;
    if (!os::ReadLines(file, lines)) return false;
    for (const auto& line : lines) {
        std::istringstream words(line);
        std::string user, password;
        if (words >> user >> password) options.users[user] = password;
    }
    return true;
}

void S_Serve(int fd, const pxlhost::Options* options, pxlhost::Store* store) {
    pxlhost::Session session(*options, *store);
    std::string request;
    while (!session.Ended()) {
        uint32_t length = 0;
        if (!pxl::ReadFrameLength(fd, &length)) break;
        request.resize(length);
        if (length && !pxl::ReadAll(fd, request.data(), length)) break;
        if (!pxl::SendFrame(fd, session.Handle(request))) break;
    }
    ::close(fd);
}

constexpr const char* kUsage =
    "usage: annexhost [--bind ADDR] [--port N] [--port-file FILE] [--users FILE] [--journal FILE]\n"
    "                 [--force CODE=RC]... [--refuse-terminate] [--data-on CODE]...\n"
    "                 [--answer-error CODE=N]...\n"
    "A small attachments host for tests and the demo, on 127.0.0.1 unless --bind says otherwise.\n"
    "  --port N              port to listen on (0, the default: a free one, printed and written to\n"
    "                        --port-file)\n"
    "  --users FILE          \"userid password\" lines: tokens are then checked\n"
    "  --journal FILE        every request header is appended to the file\n"
    "  --force CODE=RC       function CODE is answered with return code RC\n"
    "  --refuse-terminate    function 17 is answered 0003\n"
    "  --data-on CODE        every reply to a file send of CODE carries data\n"
    "  --answer-error CODE=N the N-th id of the first exchange file of CODE (9, 10, 11) is answered\n"
    "                        \"E0000010\"\n"
    "Environment: none.\n";

int S_Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    pxlhost::Options options;
    std::string bind = "127.0.0.1", portFile;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--bind") bind = next();
        else if (a == "--port") port = std::atoi(next().c_str());
        else if (a == "--port-file") portFile = next();
        else if (a == "--journal") options.journal = next();
        else if (a == "--refuse-terminate") options.refuseTerminate = true;
        else if (a == "--data-on") options.dataOn.insert(std::atoi(next().c_str()));
        else if (a == "--users") {
            std::string file = next();
            if (!S_ReadUsers(file, options)) {
                std::fprintf(stderr, "annexhost: cannot read %s\n", file.c_str());
                return 1;
            }
        } else if (a == "--answer-error") {
            std::string rule = next();
            size_t eq = rule.find('=');
            if (eq == std::string::npos) return S_Usage();
            options.errorAnswer[std::atoi(rule.substr(0, eq).c_str())] = std::atoi(rule.substr(eq + 1).c_str());
        } else if (a == "--force") {
            std::string rule = next();
            size_t eq = rule.find('=');
            if (eq == std::string::npos) return S_Usage();
            options.forced[std::atoi(rule.substr(0, eq).c_str())] = std::atoi(rule.substr(eq + 1).c_str());
        } else {
            return S_Usage();
        }
    }
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, bind.c_str(), &address.sin_addr) != 1 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 128) != 0) {
        std::fprintf(stderr, "annexhost: cannot listen on %s:%d: %s\n", bind.c_str(), port, std::strerror(errno));
        return 1;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    if (!portFile.empty() && !os::WriteWholeFile(portFile, std::to_string(port) + "\n")) {
        std::fprintf(stderr, "annexhost: cannot write %s\n", portFile.c_str());
        return 1;
    }
    std::printf("annexhost listening on %s:%d\n", bind.c_str(), port);
    std::fflush(stdout);
    std::signal(SIGTERM, S_OnSignal);
    std::signal(SIGINT, S_OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    pxlhost::Store store;
    while (!g_stop) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::thread(S_Serve, fd, &options, &store).detach();
    }
    ::close(listener);
    return 0;
}
