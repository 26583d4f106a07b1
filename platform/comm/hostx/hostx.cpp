// The host-exchange wrapper over a simulated host: terminal start and stop, sessions, the screen,
// and transactions that echo each message or relay it to a partner on loopback.
#include "platform/comm/hostx/hostx.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

using namespace hostx;

namespace {

// Plays the host side of two call interfaces, each taking a byte record with a function code and
// answering with a return code. A conversation in hostxwrap runs connect (1), send blocks (2), end
// of message (5), receive (6) and disconnect (9), with one Transaction for each device number.
// xapiwrap handles the terminal, session numbers and the screen, which shows one of those
// transactions. All state is shared in one Host under its mutex, held for the whole call,
// including the wait for a partner's reply.
struct Transaction {
    std::string tranCode;
    int relay = -1;         // the partner's socket, or -1 for echo
    std::string request;    // prefix and data as sent
    std::string reply;      // the reply not yet received, prefix first
    bool replyReady = false;
    uint32_t lastLength = 0;
    // Erasing the map entry closes the socket. A Transaction must not be copied, since both copies
    // would close the same descriptor; it is built in place in the map.
    ~Transaction() {
        if (relay >= 0) ::close(relay);
    }
};

struct Host {
    std::mutex mutex;
    bool terminal = false;
    uint32_t nextSession = 1;
    std::map<uint32_t, Transaction> transactions;  // by device number
    std::string log;
    bool keepLog = false;   // the call log is kept once a test reads it
};

Host& H() {
    static Host host;
    return host;
}

// Cuts the text to kMessageSize with its terminator. Both wrappers use it, so both record layouts
// need the message at kXapiMessage.
void Message(unsigned char* record, const char* text) {
    std::snprintf(reinterpret_cast<char*>(record) + kXapiMessage, kMessageSize, "%s", text);
}

// Reads lines such as "PAY1=echo" or "PAY2=7001" and returns the part after the first '='. The
// first line with exactly this code wins, and the file is read anew at each connect. An empty
// result makes Connect refuse the transaction.
std::string HostFor(const std::string& tranCode) {
    const char* path = std::getenv("HL_HOSTX_HOSTS");
    if (!path) return "";
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        size_t equals = line.find('=');
        if (equals != std::string::npos && line.substr(0, equals) == tranCode) return line.substr(equals + 1);
    }
    return "";
}

void TraceLine(const unsigned char* call, const std::string& line) {
    if (call[kHostxTrace] != 'Y' && call[kHostxTrace] != 'y') return;
    const char* path = std::getenv("HL_HOSTX_TRACE");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());  // sizes and codes only, never the data
        std::fclose(f);
    }
}

// The partner's reply: what arrives within the timeout, until the line has been quiet a moment.
std::string Collect(int fd, int timeoutMs) {
    std::string out;
    char chunk[65536];
    int wait = timeoutMs;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The full timeout covers only the wait for the first bytes. After that, 50 ms of silence
        // ends the reply, so a partner that pauses longer has its text split into two replies.
        if (::poll(&p, 1, wait) <= 0) break;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        out.append(chunk, static_cast<size_t>(n));
        wait = 50;
    }
    return out;
}

uint16_t Connect(unsigned char* call, Transaction& t) {
    // The ninth byte stays 0 and ends a code that fills all 8; trailing blanks are then dropped,
    // so "PAY1    " is looked up as "PAY1".
    char tran[9] = {};
    std::memcpy(tran, call + kHostxTran, 8);
    t.tranCode = tran;
    while (!t.tranCode.empty() && t.tranCode.back() == ' ') t.tranCode.pop_back();
    std::string host = HostFor(t.tranCode);
    if (host.empty()) {
        Message(call, "transaction not defined on the host");
        return 12;
    }
    // Echo needs no socket: relay stays -1, which EndOfMessage and Receive test for.
    if (host == "echo") return 0;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(std::atoi(host.c_str())));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        Message(call, "host transaction not available");
        return 12;
    }
    // Set only after a successful connect. The failure path closes fd itself, and the destructor
    // must not close it again.
    t.relay = fd;
    return 0;
}

// Splits the collected text into an 8-digit decimal length and the data, which must agree:
// "00000005HELLO" passes, "00000006HELLO" returns 8. The prefix is not passed on; an echo or a
// partner gets only the data.
uint16_t EndOfMessage(unsigned char* call, Transaction& t) {
    if (t.request.size() < 8) {
        Message(call, "message without its length");
        return 8;
    }
    uint32_t length = static_cast<uint32_t>(std::strtoul(t.request.substr(0, 8).c_str(), nullptr, 10));
    std::string data = t.request.substr(8);
    // Emptied before the length check, so the next message starts from nothing even after a
    // mismatch.
    t.request.clear();
    if (data.size() != length) {
        Message(call, "message length does not match its prefix");
        return 8;
    }
    t.lastLength = length;
    if (t.relay < 0) {
        t.reply = data;
        t.replyReady = true;
        return 0;
    }
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE that could end the process.
        ssize_t n = ::send(t.relay, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            Message(call, "host transaction ended");
            return 9;
        }
        sent += static_cast<size_t>(n);
    }
    // Gives up an earlier reply that was not fully read; the next Receive collects a new one over
    // it.
    t.replyReady = false;
    return 0;
}

// Hands out a reply over several calls, the 8-digit length first and then the data in blocks. A
// 12-byte reply read with a buffer size of 5 gives "00000012", then 5, 5 and 2 bytes.
uint16_t Receive(unsigned char* call, unsigned char* buffer, Transaction& t, bool* first) {
    if (!t.replyReady && t.relay >= 0) {
        uint32_t seconds = Get32(call, kHostxTimeout);
        // A timeout of 0 in the record means 30 seconds.
        t.reply = Collect(t.relay, static_cast<int>((seconds ? seconds : 30) * 1000));
        if (t.reply.empty()) {
            Message(call, "no reply from the host transaction");
            return 9;
        }
        t.replyReady = true;
        *first = true;
    }
    // Only an echo transaction gets here without a reply, as a relay has either collected one or
    // returned above.
    if (!t.replyReady) {
        Message(call, "no reply waiting");
        return 9;
    }
    uint32_t size = std::min(Get32(call, kHostxBufferSize), kBlockSize);
    if (*first) {
        char prefix[9];
        std::snprintf(prefix, sizeof prefix, "%.8u", static_cast<unsigned>(t.reply.size()));
        std::memcpy(buffer, prefix, 8);
        Put32(call, kHostxCount, 8);
        *first = false;
        return 0;
    }
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(size, t.reply.size()));
    std::memcpy(buffer, t.reply.data(), n);
    t.reply.erase(0, n);
    Put32(call, kHostxCount, n);
    // Once the data is used up, the next call waits for another reply from a partner, or returns 9
    // for an echo.
    if (t.reply.empty()) t.replyReady = false;
    return 0;
}

// The simulated terminal's screen: a status area, no field contents.
void Screen(unsigned char* out, uint32_t device, const Transaction* t) {
    // Rows are 80 bytes wide and carry no terminators; what the text does not cover stays 0.
    std::memset(out, 0, kScreenSize);
    char row[81];
    std::snprintf(row, sizeof row, "HOST EXCHANGE TERMINAL   DEVICE %u", static_cast<unsigned>(device));
    std::memcpy(out, row, std::strlen(row));
    std::snprintf(row, sizeof row, "TRANSACTION %s   LAST MESSAGE %u BYTES", t ? t->tranCode.c_str() : "NONE",
                  t ? static_cast<unsigned>(t->lastLength) : 0u);
    std::memcpy(out + 80, row, std::strlen(row));
    std::memcpy(out + 160, "USERID ===>          PASSWORD ===>", 34);  // the password field never shows
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) uint16_t xapiwrap(void* callRecord, void* argument) {
    auto* call = static_cast<unsigned char*>(callRecord);
    if (!call) return 1;
    uint32_t code = Get32(call, kXapiCode);
    std::lock_guard<std::mutex> lock(H().mutex);
    if (H().keepLog) H().log += "X " + std::to_string(code) + "\n";
    switch (code) {
    case 1024: H().terminal = true; return 0;
    case 1025: H().terminal = false; return 0;
    case 29: Put32(call, kXapiTableSize, 256); return 0;
    case 30: Put32(call, kXapiSession, H().nextSession++); return 0;
    case 4: {
        if (!argument) return 1;
        uint32_t device = 0;
        const Transaction* t = nullptr;
        // The map is ordered, so the screen shows the connected device with the lowest number.
        if (!H().transactions.empty()) {
            device = H().transactions.begin()->first;
            t = &H().transactions.begin()->second;
        }
        Screen(static_cast<unsigned char*>(argument), device, t);
        return 0;
    }
    // Refused with 5 unless code 1024 has started the terminal and 1025 has not stopped it since.
    case 38:
        if (!H().terminal) {
            Message(call, "terminal not started");
            return 5;
        }
        return 0;
    default: return 0;  // open, go home, close, select and end session
    }
}

__attribute__((visibility("default"))) uint16_t hostxwrap(void* callRecord, void* buffer) {
    auto* call = static_cast<unsigned char*>(callRecord);
    if (!call) return 1;
    uint32_t code = Get32(call, kHostxCode);
    uint32_t device = Get32(call, kHostxDevice);
    std::lock_guard<std::mutex> lock(H().mutex);
    std::string line = "H " + std::to_string(code);
    if (code == 2) line += " " + std::to_string(Get32(call, kHostxCount));
    if (H().keepLog) H().log += line + "\n";
    TraceLine(call, line);
    // Tells for each device whether the next receive owes the length prefix. It is shared by all
    // calls and guarded by the lock above.
    static std::map<uint32_t, bool> first;
    switch (code) {
    case 1: {
        // Connecting again on a device drops its old conversation and closes that socket first.
        H().transactions.erase(device);
        uint16_t rc = Connect(call, H().transactions[device]);
        // A failed connect leaves no entry, so later sends and receives on the device answer 9.
        if (rc) H().transactions.erase(device);
        return rc;
    }
    case 9:
        H().transactions.erase(device);
        return 0;
    case 7: return 0;
    case 4: return 0;
    }
    // Uses find, because operator[] would create a transaction for a device that never connected.
    auto it = H().transactions.find(device);
    if (it == H().transactions.end()) {
        Message(call, "not connected to a host transaction");
        return 9;
    }
    Transaction& t = it->second;
    if (code == 2) {
        uint32_t count = Get32(call, kHostxCount);
        if (count > kBlockSize || (count && !buffer)) {
            Message(call, "block too large");
            return 8;
        }
        // Blocks are simply joined, so a message may be cut anywhere, even inside its prefix:
        // "0000" and "0005HELLO" make one message.
        t.request.append(static_cast<char*>(buffer), count);
        return 0;
    }
    if (code == 5) {
        uint16_t rc = EndOfMessage(call, t);
        first[device] = rc == 0;
        return rc;
    }
    if (code == 6) {
        if (!buffer) return 1;
        bool isFirst = first[device];
        uint16_t rc = Receive(call, static_cast<unsigned char*>(buffer), t, &isFirst);
        first[device] = isFirst;
        return rc;
    }
    Message(call, "unknown function");
    return 1;
}

__attribute__((visibility("default"))) uint16_t dialwrap(void*, void*) { return 0; }

// Logging starts with the first call, so call this once before the calls to be watched. It returns
// the full length without the terminator, which shows a cut: a 10-character log with size 8 copies
// 7 and returns 10. Clearing drops the whole log, including what did not fit.
__attribute__((visibility("default"))) size_t HLHostXCallLog(char* out, size_t size, int clear) {
    std::lock_guard<std::mutex> lock(H().mutex);
    H().keepLog = true;
    size_t whole = H().log.size();
    if (out && size) {
        size_t n = std::min(whole, size - 1);
        std::memcpy(out, H().log.data(), n);
        out[n] = '\0';
    }
    if (clear) H().log.clear();
    return whole;
}

}  // extern "C"
