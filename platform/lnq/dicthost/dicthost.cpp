// dicthost: the dictionary host of our own. Serves the "PCI" transaction over loopback TCP:
// handshake ("07"), table download in plain ("01") or compressed ("21") blocks from fixture
// tables, stop ("11") and upload ("03"/"23") into an upload folder; scenario lines make it answer
// with host system messages, failures, odd statuses or oversized lengths, and every request is
// recorded (without credentials) in a log for tests.
//
//   dicthost --dir <tables> --identity <user>:<password> [--port N] [--port-file F] [--log F]
//            [--script F] [--appl ID] [--once]
//
// With --port 0 (the default) the host listens on a free port, prints "dicthost listening on
// <port>" and writes the port to the port file. The service identity is the one the handshake
// and the stop must carry; it is required, so the host never runs without a check.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "overseer/compress.h"
#include "platform/lnq/dicthost/tables.h"
#include "platform/lnq/tran_defs.h"
#include "platform/lnq/wire.h"
#include "platform/os/os.h"
#include "platform/os/usage.h"
#include "platform/os/utf8.h"

namespace {

struct Options {
    std::string dir, identityUser, identityPassword, logFile, scriptFile, appl, portFile;
    int port = 0;
};

struct Scenario {
    std::map<std::string, std::string> systemMessage;   // table -> text of an "SM##" answer
    std::map<std::string, std::string> status;          // table -> first reply status
    std::map<std::string, bool> oversize, fail;
    std::map<std::string, bool> breakOff;               // table -> fails after its first block
    std::map<std::string, int> reject;                  // table -> error records after an upload
    int delayMs = 0;
};

// Both are filled in main before the first connection thread starts and are only read after that,
// so the threads use them without a lock. Keep it so: test a scenario map with count() before
// indexing it, because operator[] on a missing key would insert into a map that other threads are
// reading.
Options g_options;
Scenario g_scenario;
std::mutex g_logMutex;

// Connection threads log at the same time; the lock keeps their lines whole. The file is opened
// for appending and closed again for each line, so a reader sees a request as soon as it is
// logged.
void Log(const std::string& line) {
    if (g_options.logFile.empty()) return;
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::ofstream out(g_options.logFile, std::ios::app);
    out << line << "\n";
}

// Each line is a verb, a table code and the rest, so "reject T001 3" stores 3 under "T001";
// "delay" takes a number and no table. Blank lines and lines starting with # are skipped. An
// unknown verb fails the whole load, and main then ends before it listens.
bool LoadScenario(const std::string& file) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb, table;
        words >> verb;
        if (verb.empty() || verb[0] == '#') continue;
        if (verb == "delay") {
            words >> g_scenario.delayMs;
            continue;
        }
        words >> table;
        std::string rest;
        std::getline(words, rest);
        // Only the one separating blank goes; further leading blanks belong to the text.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (verb == "sm") g_scenario.systemMessage[table] = rest;
        else if (verb == "status") g_scenario.status[table] = rest.substr(0, 2);
        else if (verb == "oversize") g_scenario.oversize[table] = true;
        else if (verb == "fail") g_scenario.fail[table] = true;
        else if (verb == "breakoff") g_scenario.breakOff[table] = true;
        else if (verb == "reject") g_scenario.reject[table] = std::atoi(rest.c_str());
        else return false;
    }
    return true;
}

// A PCI data area with named fields.
class Pci {
public:
    // Get and Set use the definition and the field they look up without testing them, so every
    // field name passed must exist in the PCI definition, and the data must have the full PCI
    // size. Serve tests that size before it builds one.
    explicit Pci(std::string data) : def_(lnq::FindTranDef("PCI")), data_(std::move(data)) {}
    // Returns the field at its full width, padding included; callers trim it where the padding
    // matters.
    std::string Get(const char* field) const {
        const lnq::FieldDef* f = lnq::FindField(*def_, field);
        return data_.substr(f->offset, f->width);
    }
    // Cuts or blank-pads the value to exactly the field's width, so the area keeps its length and
    // the fields after it stay at their offsets. An empty value blanks the field.
    void Set(const char* field, const std::string& value) {
        const lnq::FieldDef* f = lnq::FindField(*def_, field);
        std::string v = value.substr(0, f->width);
        v.resize(f->width, ' ');
        data_.replace(f->offset, f->width, v);
    }
    const std::string& Data() const { return data_; }

private:
    const lnq::TranDef* def_;
    std::string data_;
};

// Pads with zeros on the left: Digits(80, 4) gives "0080". The widths are compared before
// subtracting because size_t would wrap round below zero.
std::string Digits(size_t value, size_t width) {
    std::string s = std::to_string(value);
    return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// One download in progress on a connection.
struct Download {
    bool active = false;
    bool compressed = false;
    dicthost::Table table;
    // Index of the first record not yet sent; it carries the position from one request to the
    // next.
    size_t next = 0;
    // The last record sent, against which the next one is encoded in a compressed download. It
    // carries over block borders, so the blocks of one download depend on their order.
    std::string previous;
};

// Fills the reply's DATA_BUFFER with the next block; status "00" when more follow, "01" last.
void NextBlock(Download& d, Pci& reply) {
    std::string block;
    const size_t L = d.table.recordLength;
    while (d.next < d.table.records.size()) {
        const std::string& record = d.table.records[d.next];
        std::string piece = d.compressed ? overseer::RunEncode(overseer::DiffEncode(record, d.previous)) : record;
        // Records are never split over two blocks. One that does not fit stays at d.next and is
        // encoded again for the next block, which gives the same bytes because d.previous moves on
        // only when a record is taken.
        if (block.size() + piece.size() > lnq::kPciDataWidth) break;
        block += piece;
        if (d.compressed) d.previous = record;
        ++d.next;
    }
    // Also true at once when the key range chose no records: the reply then has length "0000" and
    // status "01".
    bool last = d.next >= d.table.records.size();
    reply.Set("TABLE_CODE", d.table.code);
    reply.Set("TABLE_LEN", Digits(L, 4));
    // The buffer is padded with blanks to its full width, so this length is what tells the
    // receiver where the data ends.
    reply.Set("DATA_LEN", Digits(block.size(), 4));
    reply.Set("STATUS_CODE", last ? "01" : "00");
    reply.Set("DATA_BUFFER", block);
    // With the download over, a further request for the same table starts it from the beginning.
    if (last) d.active = false;
    if (g_scenario.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(g_scenario.delayMs));
}

lnq::Frame Answer(const std::string& tranName, const std::string& data) {
    return lnq::Frame{tranName, "", "", data};
}

lnq::Frame MessageAnswer(const char* tranName, const std::string& text) {
    std::string data = os::Utf8Cut(text, std::string::npos, 79);   // the message field's 79 bytes, whole characters
    // Cutting at a whole character can leave fewer than 79 bytes; blanks fill the rest.
    data.resize(79, ' ');
    return Answer(tranName, data);
}

// The fields arrive padded with blanks, which are trimmed before comparing, so the configured user
// and password must not end in blanks themselves.
bool IdentityMatches(const Pci& request) {
    return Trim(request.Get("QUOR_USER_ID")) == g_options.identityUser &&
           Trim(request.Get("QUOR_PASSWORD")) == g_options.identityPassword;
}

// Answers the first request of a download. Scripted messages and failures come before the range
// and the table are looked at, so they work for a table that has no fixture. Status "04" means the
// key range is malformed, "03" that the table could not be loaded.
lnq::Frame StartDownload(Download& d, Pci& request, bool compressed) {
    std::string code = request.Get("TABLE_CODE");
    std::string range = request.Get("DATA_BUFFER");
    size_t cut1 = range.find('\\');
    size_t cut2 = cut1 == std::string::npos ? cut1 : range.find('\\', cut1 + 1);
    Pci reply(request.Data());
    if (g_scenario.systemMessage.count(code)) return MessageAnswer("SM##", g_scenario.systemMessage[code]);
    if (g_scenario.fail.count(code)) return MessageAnswer("ER##", "host failure for " + code);
    if (cut2 == std::string::npos) {
        reply.Set("STATUS_CODE", "04");
        return Answer("PCI", reply.Data());
    }
    // Drops whatever download was in progress; if loading fails, the connection is left with none
    // active.
    d = Download{};
    if (!dicthost::LoadTable(g_options.dir, code, d.table)) {
        reply.Set("STATUS_CODE", "03");
        return Answer("PCI", reply.Data());
    }
    std::string from = range.substr(0, cut1), to = range.substr(cut1 + 1, cut2 - cut1 - 1);
    std::vector<std::string> chosen;
    for (auto& r : d.table.records)
        if (dicthost::InKeyRange(r, from, to)) chosen.push_back(r);
    // The table keeps only the records in range, so d.next and the test for the last block count
    // those alone.
    d.table.records = std::move(chosen);
    d.active = true;
    d.compressed = compressed;
    // The first record has no predecessor, so it is encoded against a record of zero bytes.
    d.previous.assign(d.table.recordLength, '\0');
    NextBlock(d, reply);
    // Scripted changes come after NextBlock because it sets these fields itself. They alter only
    // this first reply; later blocks do not pass through here.
    if (g_scenario.status.count(code)) reply.Set("STATUS_CODE", g_scenario.status[code]);
    if (g_scenario.oversize.count(code)) reply.Set("DATA_LEN", "9999");
    return Answer("PCI", reply.Data());
}

// The host's 45-byte error records of a rejected upload: the table, the record number, a reason.
std::string ErrorRecords(const std::string& code, int count) {
    std::string out;
    char rec[64];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(rec, sizeof rec, "%-4.4s%05d RECORD REJECTED: INVALID KEY        ", code.c_str(), i);
        // The format yields at least 45 characters, of which exactly 45 are kept, so the records
        // can be laid end to end without separators.
        out.append(rec, 45);
    }
    return out;
}

// Sends the next part of the error text kept under the key and removes it from the map once all is
// sent. With nothing to send, as for a reject count of 0, the reply has length "0000" and status
// "01".
lnq::Frame NextErrorBlock(Pci& reply, std::map<std::string, std::string>& uploads, const std::string& key) {
    std::string& left = uploads[key];
    // Rounds the buffer width down to whole 45-byte records; a width of 100 would give 90.
    size_t take = std::min<size_t>(left.size(), (lnq::kPciDataWidth / 45) * 45);
    char len[8];
    std::snprintf(len, sizeof len, "%04zu", take);
    reply.Set("DATA_LEN", len);
    reply.Set("DATA_BUFFER", left.substr(0, take));
    left.erase(0, take);
    reply.Set("STATUS_CODE", left.empty() ? "01" : "00");
    // left refers into the map, so it must not be used after this erase.
    if (left.empty()) uploads.erase(key);
    return Answer("PCI", reply.Data());
}

// Handles one request against the state of its connection: the running download and the collected
// uploads. The reply starts as a copy of the request, so fields that are not set go back as they
// came.
lnq::Frame Serve(Download& d, const lnq::Frame& in, std::map<std::string, std::string>& uploads) {
    // The size must be checked before a Pci is built, as its fields are read at fixed offsets.
    if (in.tranName != "PCI" || in.data.size() != lnq::kPciSize) return MessageAnswer("ER##", "unknown transaction");
    if (!g_options.appl.empty() && Trim(in.applId) != g_options.appl) return MessageAnswer("ER##", "unknown application");
    Pci request(in.data);
    std::string func = request.Get("FUNCTION_CODE");
    std::string code = request.Get("TABLE_CODE");
    bool credentials = !Trim(request.Get("QUOR_USER_ID")).empty();
    // Only whether a user ID was present is logged, not the ID or the password.
    Log(func + " " + code + " " + request.Get("STATUS_CODE") + (credentials ? " credentials" : " no-credentials") +
        " dest=" + Trim(in.destination));
    Pci reply(in.data);
    if (func == "07" || func == "11") {
        if (!IdentityMatches(request)) {
            reply.Set("STATUS_CODE", "02");
            return Answer("PCI", reply.Data());
        }
        if (func == "11") d.active = false;
        reply.Set("STATUS_CODE", "01");
        reply.Set("DATA_BUFFER", func == "07" ? "Y" : "");
        return Answer("PCI", reply.Data());
    }
    if (func == "01" || func == "21") {
        // A request continues the download only if one is active, it names the same table and its
        // TABLE_LEN is not "0000"; otherwise it starts afresh, even halfway through. The function
        // code is not compared, so a continued download keeps the compression it began with.
        bool continuing = d.active && request.Get("TABLE_LEN") != "0000" && Trim(code) == Trim(d.table.code);
        if (!continuing) return StartDownload(d, request, func == "21");
        // Reached only by a continuing request, so the first block has already gone out. A table
        // that fits in one block never breaks off.
        if (g_scenario.breakOff.count(Trim(code))) {
            d.active = false;
            return MessageAnswer("ER##", "host failure for " + Trim(code));
        }
        NextBlock(d, reply);
        return Answer("PCI", reply.Data());
    }
    if (func == "03" || func == "23") {
        // After a rejected upload the error records go back in blocks; the last carries status 01.
        std::string errorsKey = "!errors " + code;
        // Error records share the uploads map under a prefixed key. While some are left, each
        // upload request for this table only fetches the next block, and its own data is not
        // stored.
        if (uploads.count(errorsKey)) return NextErrorBlock(reply, uploads, errorsKey);
        // Uploads are kept as they arrive (blocks appended) in the upload folder's file of the table.
        size_t len = std::strtoul(request.Get("DATA_LEN").c_str(), nullptr, 10);
        // The stated length leaves out the padding and is capped at the buffer's width; one that
        // is not a number counts as 0 and adds nothing.
        uploads[code] += request.Get("DATA_BUFFER").substr(0, std::min<size_t>(len, lnq::kPciDataWidth));
        // Status "01" from the sender marks its last block. Only then is the file written,
        // replacing an earlier one: table T001 goes to T001.upl.received in the tables folder. A
        // scripted rejection comes after that, so the rejected data can still be inspected.
        if (request.Get("STATUS_CODE") == "01") {
            std::ofstream out(g_options.dir + "/" + Trim(code) + ".upl.received", std::ios::binary);
            out << uploads[code];
            uploads.erase(code);
            if (g_scenario.reject.count(Trim(code))) {
                uploads[errorsKey] = ErrorRecords(Trim(code), g_scenario.reject[Trim(code)]);
                return NextErrorBlock(reply, uploads, errorsKey);
            }
        }
        reply.Set("STATUS_CODE", "00");
        // The copied reply still holds the uploaded bytes in its buffer; the zero length says that
        // none of it is data for the receiver.
        reply.Set("DATA_LEN", "0000");
        return Answer("PCI", reply.Data());
    }
    reply.Set("STATUS_CODE", "99");
    return Answer("PCI", reply.Data());
}

// Runs on its own thread and owns fd. The download and uploads live only as long as the
// connection, so an upload without its last block is dropped when the peer leaves.
void ServeConnection(int fd) {
    Download download;
    std::map<std::string, std::string> uploads;
    for (;;) {
        lnq::Frame in;
        if (lnq::ReadFrame(fd, in) != 0) break;
        if (!lnq::WriteAll(fd, lnq::EncodeFrame(Serve(download, in, uploads)))) break;
    }
    ::close(fd);
}

bool ParseArgs(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value so the loop does not take it for an option; an option at the very
        // end gets an empty value.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--dir") g_options.dir = value();
        else if (a == "--port") g_options.port = std::atoi(value().c_str());
        else if (a == "--port-file") g_options.portFile = value();
        else if (a == "--log") g_options.logFile = value();
        else if (a == "--script") g_options.scriptFile = value();
        else if (a == "--appl") g_options.appl = value();
        else if (a == "--identity") {
            std::string id = value();
            // Split at the first colon, so a password may contain colons: "svc:a:b" gives user
            // "svc" and password "a:b".
            size_t colon = id.find(':');
            if (colon == std::string::npos) return false;
            g_options.identityUser = id.substr(0, colon);
            g_options.identityPassword = id.substr(colon + 1);
        } else return false;
    }
    return !g_options.dir.empty() && !g_options.identityUser.empty();
}

}  // namespace

int main(int argc, char** argv) {
    const char usage[] = "usage: dicthost --dir <tables> --identity <user>:<password> [--port N] "
                         "[--port-file F] [--log F] [--script F] [--appl ID]\n";
    if (os::AnswerHelp(argc, argv, usage)) return 0;
    // Writing to a peer that has gone would otherwise kill the whole process with SIGPIPE; now the
    // write fails and only that connection ends.
    signal(SIGPIPE, SIG_IGN);
    if (!ParseArgs(argc, argv)) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!g_options.scriptFile.empty() && !LoadScenario(g_options.scriptFile)) {
        std::fprintf(stderr, "dicthost: cannot read the scenario %s\n", g_options.scriptFile.c_str());
        return 2;
    }
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Lets the host be restarted on the same port while old connections are still in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(g_options.port));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 16) != 0) {
        std::perror("dicthost: listen");
        return 1;
    }
    socklen_t len = sizeof addr;
    // With port 0 the system picks the port at bind, so the real number has to be asked for. The
    // socket already listens here, so a client may connect as soon as it learns the port.
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    if (!g_options.portFile.empty()) {
        // Whole or not at all: a reader never takes a half-written number.
        if (!os::WriteWholeFile(g_options.portFile, std::to_string(port) + "\n")) std::perror("dicthost: port file");
    }
    std::printf("dicthost listening on %d\n", port);
    // Output to a pipe is buffered, and this process does not end by itself, so without the flush
    // a parent waiting for the line might not see it.
    std::fflush(stdout);
    for (;;) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // One detached thread per connection, so a scripted delay holds up only its own client.
        std::thread(ServeConnection, fd).detach();
    }
}
