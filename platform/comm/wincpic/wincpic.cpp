// CPI-C conversations over TCP on loopback. Each conversation is one connection carrying frames
// of a type byte, a 4-byte little-endian length and the payload: attach (partner TP, user id,
// password), the accepting side's verdict, data, the send turn, request-to-send and deallocate.
// The conversation is half-duplex as CPI-C's: one side holds the send turn at a time.
#include "platform/comm/wincpic/wincpic.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

// These bytes travel between the two partners, so both ends must use the same values.
enum : char {
    FRAME_ATTACH = 'A',
    FRAME_ACCEPTED = 'K',
    FRAME_REJECTED = 'N',
    FRAME_DATA = 'D',
    FRAME_TURN = 'T',
    FRAME_RTS = 'R',
    FRAME_DEALLOCATE = 'X',
};

// Limits two waits: the client's for the verdict and the accepting side's for the attach frame.
constexpr int kVerdictWaitMs = 30000;

// One side of a conversation. It is held by shared_ptr, and the socket closes when the last holder
// lets go, so Forget in the middle of a call does not close it under that call. fd stays -1 until
// CMALLC connects or CMACCP accepts.
struct Conversation {
    int fd = -1;
    std::string destination;
    std::string tpName;
    std::string userId;
    std::string password;
    CM_INT32 securityType = CM_SECURITY_NONE;
    CM_INT32 receiveType = CM_RECEIVE_AND_WAIT;
    // Whether this side holds the turn: CMINIT starts with it, CMACCP without it. CMPTR or a
    // receive gives it away, and a turn frame read by CMRCV brings it back.
    bool sending = false;
    bool verdict = false;  // the accepting side's verdict arrived (client) or is moot (server)
    std::string inbound;   // bytes read but not yet taken as frames
    std::string pending;   // the undelivered rest of a data frame
    ~Conversation() {
        if (fd >= 0) ::close(fd);
    }
};

// Shared by all calls. mutex guards the tables and the log but not the fields inside a
// Conversation, and it is not held while a call waits on the network.
struct State {
    std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<Conversation>> conversations;
    std::map<std::string, int> listeners;  // local TP name -> listening socket
    // Counts upward from 1, so the id of a forgotten conversation is not given to a new one.
    uint64_t next = 1;
    std::string log;
    bool keepLog = false;   // the call log is kept once a test reads it
    int startups = 0;
};

State& S() {
    static State state;
    return state;
}

// Takes the state's mutex, so it must not be called with that mutex held; calls that need the lock
// for more than the log append to it directly.
void Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(S().mutex);
    if (S().keepLog) S().log += line + "\n";
}

// Removes the blank padding of fixed-width names, so "HOSTA   " becomes "HOSTA". Carriage returns
// and NULs are cut at the end only.
std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\0')) text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

// The side information's value for a key, or "".
std::string Side(const std::string& key) {
    // The file is read anew on each lookup, so a change takes effect with the next call. A missing
    // variable or file reads as no entry.
    const char* path = std::getenv("HL_WINCPIC_SIDEINFO");
    if (!path) return "";
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first equals sign, so the value may contain others. The first line with
        // the key wins.
        size_t equals = line.find('=');
        if (equals != std::string::npos && Trim(line.substr(0, equals)) == key) return Trim(line.substr(equals + 1));
    }
    return "";
}

// A missing or non-numeric entry gives 0, which CMINIT and Listener treat as an unknown name.
int PortOf(const std::string& name) { return std::atoi(Side(name).c_str()); }

// The id fills 8 bytes in the machine's byte order; it is copied because the caller's byte buffer
// need not be aligned for a 64-bit read.
uint64_t IdOf(const unsigned char* conversation) {
    uint64_t id = 0;
    std::memcpy(&id, conversation, sizeof id);
    return id;
}

// Null for an unknown or forgotten id. The shared_ptr keeps the conversation alive for the length
// of the call.
std::shared_ptr<Conversation> Find(const unsigned char* conversation) {
    std::lock_guard<std::mutex> lock(S().mutex);
    auto it = S().conversations.find(IdOf(conversation));
    return it == S().conversations.end() ? nullptr : it->second;
}

// Drops the table's hold. The socket closes once the calls still using the conversation have
// returned. An unknown id does nothing.
void Forget(const unsigned char* conversation) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().conversations.erase(IdOf(conversation));
}

// Builds the 5-byte head and the payload as one block: data "hi" goes out as 'D', 2, 0, 0, 0, 'h',
// 'i'. The loop is needed because send may take just part of it.
bool SendFrame(Conversation& c, char type, const std::string& payload = "") {
    std::string frame(5, '\0');
    frame[0] = type;
    uint32_t length = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) frame[1 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    frame += payload;
    size_t sent = 0;
    while (sent < frame.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result; otherwise
        // SIGPIPE could end the process.
        ssize_t n = ::send(c.fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Nothing means the wait ran out and the conversation is still usable; Broken means there is no
// socket, an error occurred or the partner closed the connection.
enum class Got { Frame, Nothing, Broken };

// The next whole frame; waitMs < 0 waits as long as it takes.
Got ReadFrame(Conversation& c, int waitMs, char* type, std::string* payload) {
    for (;;) {
        // Looks at the bytes already held before polling, since one recv can bring several frames
        // and the later ones would otherwise wait for new traffic.
        if (c.inbound.size() >= 5) {
            uint32_t length = 0;
            // The cast to unsigned char matters: a length byte of 0x80 or more would otherwise
            // widen to a negative value and set the higher bits too.
            for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<unsigned char>(c.inbound[1 + i])) << (8 * i);
            if (c.inbound.size() >= 5 + static_cast<size_t>(length)) {
                *type = c.inbound[0];
                *payload = c.inbound.substr(5, length);
                c.inbound.erase(0, 5 + length);
                return Got::Frame;
            }
        }
        if (c.fd < 0) return Got::Broken;
        pollfd p{c.fd, POLLIN, 0};
        // waitMs applies to each poll, so a frame that arrives in pieces can take longer in total.
        int ready = ::poll(&p, 1, waitMs);
        if (ready == 0) return Got::Nothing;
        if (ready < 0) return Got::Broken;
        char chunk[65536];
        ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n <= 0) return Got::Broken;
        // A partial frame stays in inbound, even when a later poll answers Nothing, and the next
        // call goes on from there.
        c.inbound.append(chunk, static_cast<size_t>(n));
    }
}

// Takes the frames that may arrive while this side sends: request-to-send, the verdict, and the
// partner's end. Waits for the verdict when it has not come yet.
CM_INT32 TakeSideFrames(Conversation& c, CM_INT32* rts) {
    for (;;) {
        char type = 0;
        std::string payload;
        // Once the verdict is in, the wait is 0 and this just drains what has arrived; before that
        // it blocks for up to 30000 ms.
        Got got = ReadFrame(c, c.verdict ? 0 : kVerdictWaitMs, &type, &payload);
        // With the verdict in, an empty line is the normal way out. Without it, the partner has
        // not answered in time.
        if (got == Got::Nothing) return c.verdict ? CM_OK : CM_RESOURCE_FAILURE_RETRY;
        if (got == Got::Broken) return CM_RESOURCE_FAILURE_NO_RETRY;
        if (type == FRAME_ACCEPTED) c.verdict = true;
        else if (type == FRAME_REJECTED) return CM_SECURITY_NOT_VALID;
        else if (type == FRAME_RTS && rts) *rts = 1;
        else if (type == FRAME_DEALLOCATE) return CM_DEALLOCATED_ABEND;
    }
}

// Opens the listening socket on the first accept for a name and reuses it afterwards. Answers -1
// when the name has no port or the port cannot be bound.
int Listener(const std::string& tpName) {
    std::lock_guard<std::mutex> lock(S().mutex);
    auto it = S().listeners.find(tpName);
    if (it != S().listeners.end()) return it->second;
    int port = PortOf(tpName);
    if (port <= 0) return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets the port be bound again while connections of an earlier run are still winding down.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    // Stored only after listen succeeds, so a failed attempt is made again on the next call.
    S().listeners[tpName] = fd;
    return fd;
}

// Takes a field, counted from 0, out of a payload separated by NULs: in "TP", NUL, "USER", NUL,
// "PW", index 1 gives "USER" and index 2 the rest. An index past the end gives "".
std::string Field(const std::string& payload, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = payload.find('\0', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    size_t end = payload.find('\0', start);
    return payload.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int WinCPICStartup(uint16_t version, WCPICDATA* data) {
    if (data) {
        data->wVersion = version;
        std::snprintf(data->szDescription, sizeof data->szDescription, "CPI-C over loopback TCP");
    }
    std::lock_guard<std::mutex> lock(S().mutex);
    ++S().startups;
    // Written directly because Log would lock the mutex that is already held here.
    if (S().keepLog) S().log += "WinCPICStartup\n";
    return 0;
}

// Success is 1 here but 0 for WinCPICStartup. Open conversations and listeners are left as they
// are.
__attribute__((visibility("default"))) int WinCPICCleanup() {
    std::lock_guard<std::mutex> lock(S().mutex);
    --S().startups;
    if (S().keepLog) S().log += "WinCPICCleanup\n";
    return 1;
}

// Begins the accepting side: creates a conversation that knows just its local TP name, and CMACCP
// later gives it a connection. The name must be 1 to 64 bytes long, and conversation must have
// room for the 8-byte id.
__attribute__((visibility("default"))) void CMSLTP(unsigned char* conversation, unsigned char* tpName, CM_INT32* length,
                                                   CM_INT32* rc) {
    Log("CMSLTP");
    if (!conversation || !tpName || !length || *length <= 0 || *length > 64) {
        *rc = CM_PROGRAM_PARAMETER_CHECK;
        return;
    }
    auto c = std::make_shared<Conversation>();
    c->tpName = Trim(std::string(reinterpret_cast<char*>(tpName), static_cast<size_t>(*length)));
    std::lock_guard<std::mutex> lock(S().mutex);
    uint64_t id = S().next++;
    S().conversations[id] = c;
    std::memcpy(conversation, &id, sizeof id);
    *rc = CM_OK;
}

// Needs an id from CMSLTP and blocks until a partner is accepted. The state's mutex is not held
// during the wait, so other threads can go on with their conversations.
__attribute__((visibility("default"))) void CMACCP(unsigned char* conversation, CM_INT32* rc) {
    Log("CMACCP");
    std::shared_ptr<Conversation> c = Find(conversation);
    int listener = c ? Listener(c->tpName) : -1;
    if (listener < 0) {
        *rc = CM_PROGRAM_STATE_CHECK;
        return;
    }
    // Compared as a whole with "user:password" from the attach frame. When there is no entry, the
    // credentials are not compared.
    std::string security = Side("SECURITY");
    // Partners whose attach fails the security check are turned away; the accept waits on.
    for (;;) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            *rc = CM_RESOURCE_FAILURE_RETRY;
            return;
        }
        // Sends small frames such as a turn at once instead of holding them back to be joined with
        // later data.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Owns the new socket for this round, so each continue below closes it through the
        // destructor.
        Conversation incoming;
        incoming.fd = fd;
        char type = 0;
        std::string payload;
        if (ReadFrame(incoming, kVerdictWaitMs, &type, &payload) != Got::Frame || type != FRAME_ATTACH) continue;
        std::string credentials = Field(payload, 1) + ":" + Field(payload, 2);
        if (!security.empty() && credentials != security) {
            SendFrame(incoming, FRAME_REJECTED);
            continue;
        }
        SendFrame(incoming, FRAME_ACCEPTED);
        c->fd = fd;
        // The socket now belongs to c; without this, incoming's destructor would close it on
        // return.
        incoming.fd = -1;
        c->verdict = true;
        c->sending = false;
        // The read that brought the attach frame may have brought later frames too; they would be
        // lost with incoming.
        c->inbound = incoming.inbound;
        *rc = CM_OK;
        return;
    }
}

// Each call here finishes before it returns, so there is never an operation to wait for.
__attribute__((visibility("default"))) void CMWAIT(unsigned char*, CM_INT32* conversationRc, CM_INT32* rc) {
    Log("CMWAIT");
    if (conversationRc) *conversationRc = CM_OK;
    *rc = CM_OK;
}

// Begins the calling side, which starts with the send turn. destination must be 8 readable bytes,
// padded with blanks. Its port is checked here, but the connection is made in CMALLC.
__attribute__((visibility("default"))) void CMINIT(unsigned char* conversation, unsigned char* destination, CM_INT32* rc) {
    Log("CMINIT");
    std::string name = Trim(std::string(reinterpret_cast<char*>(destination), 8));
    if (PortOf(name) <= 0) {
        *rc = CM_PROGRAM_PARAMETER_CHECK;
        return;
    }
    auto c = std::make_shared<Conversation>();
    c->destination = name;
    c->sending = true;
    std::lock_guard<std::mutex> lock(S().mutex);
    uint64_t id = S().next++;
    S().conversations[id] = c;
    std::memcpy(conversation, &id, sizeof id);
    *rc = CM_OK;
}

// Must come before CMALLC, which reads the type while building the attach frame. The value is not
// checked: anything other than CM_SECURITY_PROGRAM sends empty credentials.
__attribute__((visibility("default"))) void CMSCST(unsigned char* conversation, CM_INT32* type, CM_INT32* rc) {
    Log("CMSCST");
    std::shared_ptr<Conversation> c = Find(conversation);
    if (!c) return void(*rc = CM_PROGRAM_PARAMETER_CHECK);
    c->securityType = *type;
    *rc = CM_OK;
}

// Accepts 0 to 10 bytes and keeps them untrimmed, so blanks counted in length become part of the
// password that is compared.
__attribute__((visibility("default"))) void CMSCSP(unsigned char* conversation, unsigned char* password, CM_INT32* length,
                                                   CM_INT32* rc) {
    Log("CMSCSP");  // never the password itself
    std::shared_ptr<Conversation> c = Find(conversation);
    if (!c || *length < 0 || *length > 10) return void(*rc = CM_PROGRAM_PARAMETER_CHECK);
    c->password.assign(reinterpret_cast<char*>(password), static_cast<size_t>(*length));
    *rc = CM_OK;
}

// Like the password, kept untrimmed and put to use when CMALLC builds the attach frame.
__attribute__((visibility("default"))) void CMSCSU(unsigned char* conversation, unsigned char* userId, CM_INT32* length,
                                                   CM_INT32* rc) {
    Log("CMSCSU");
    std::shared_ptr<Conversation> c = Find(conversation);
    if (!c || *length < 0 || *length > 10) return void(*rc = CM_PROGRAM_PARAMETER_CHECK);
    c->userId.assign(reinterpret_cast<char*>(userId), static_cast<size_t>(*length));
    *rc = CM_OK;
}

// CM_OK means the connection stands and the attach was written, not that the partner agreed: the
// verdict is picked up by a later CMSEND or CMRCV. A conversation that already has a socket is
// refused.
__attribute__((visibility("default"))) void CMALLC(unsigned char* conversation, CM_INT32* rc) {
    Log("CMALLC");
    std::shared_ptr<Conversation> c = Find(conversation);
    if (!c || c->fd >= 0) return void(*rc = CM_PROGRAM_STATE_CHECK);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(PortOf(c->destination)));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return void(*rc = CM_ALLOCATE_FAILURE_RETRY);
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    c->fd = fd;
    // Three fields separated by NULs, as Field reads them: destination, user id, password. Without
    // program security, one more NUL leaves the last two empty.
    std::string attach = c->destination + '\0';
    if (c->securityType == CM_SECURITY_PROGRAM) attach += c->userId + '\0' + c->password;
    else attach += std::string(1, '\0');
    bool sent = SendFrame(*c, FRAME_ATTACH, attach);
    std::fill(attach.begin(), attach.end(), '\0');
    *rc = sent ? CM_OK : CM_ALLOCATE_FAILURE_RETRY;
}

// The type decides how long CMRCV waits for a frame: not at all for CM_RECEIVE_IMMEDIATE, without
// limit for CM_RECEIVE_AND_WAIT.
__attribute__((visibility("default"))) void CMSRT(unsigned char* conversation, CM_INT32* type, CM_INT32* rc) {
    Log("CMSRT");
    std::shared_ptr<Conversation> c = Find(conversation);
    if (!c || !type || (*type != CM_RECEIVE_AND_WAIT && *type != CM_RECEIVE_IMMEDIATE))
        return void(*rc = CM_PROGRAM_PARAMETER_CHECK);
    c->receiveType = *type;
    *rc = CM_OK;
}

// The type is accepted but not stored; CMPTR acts the same whatever was set here.
__attribute__((visibility("default"))) void CMSPTR(unsigned char* conversation, CM_INT32*, CM_INT32* rc) {
    Log("CMSPTR");
    *rc = Find(conversation) ? CM_OK : CM_PROGRAM_PARAMETER_CHECK;
}

// Needs the send turn. One call makes one data frame, which the partner's CMRCV reports as a
// complete unit however many receives it takes.
__attribute__((visibility("default"))) void CMSEND(unsigned char* conversation, unsigned char* buffer, CM_INT32* length,
                                                   CM_INT32* rts, CM_INT32* rc) {
    Log("CMSEND " + std::to_string(length ? *length : -1));
    std::shared_ptr<Conversation> c = Find(conversation);
    if (rts) *rts = 0;
    if (!c || c->fd < 0 || !c->sending) return void(*rc = CM_PROGRAM_STATE_CHECK);
    if (!length || *length < 0 || *length > kCMMaxSendLength || (*length > 0 && !buffer))
        return void(*rc = CM_PROGRAM_PARAMETER_CHECK);
    // The first send waits here for the partner's verdict, so a refused attach shows up now and
    // not at CMALLC. Later sends just collect a request-to-send, put into rts, or the partner's
    // end.
    if ((*rc = TakeSideFrames(*c, rts)) != CM_OK) return;
    *rc = SendFrame(*c, FRAME_DATA, std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(*length)))
              ? CM_OK
              : CM_RESOURCE_FAILURE_NO_RETRY;
}

// Nothing has to be flushed: CMSEND writes its frame to the socket before it returns. This just
// checks the id.
__attribute__((visibility("default"))) void CMFLUS(unsigned char* conversation, CM_INT32* rc) {
    Log("CMFLUS");
    *rc = Find(conversation) ? CM_OK : CM_PROGRAM_PARAMETER_CHECK;
}

// Gives the turn to the partner. Further sends get a state check until CMRCV reads a turn frame
// coming back.
__attribute__((visibility("default"))) void CMPTR(unsigned char* conversation, CM_INT32* rc) {
    Log("CMPTR");
    std::shared_ptr<Conversation> c = Find(conversation);
    if (!c || c->fd < 0 || !c->sending) return void(*rc = CM_PROGRAM_STATE_CHECK);
    c->sending = false;
    *rc = SendFrame(*c, FRAME_TURN) ? CM_OK : CM_RESOURCE_FAILURE_NO_RETRY;
}

// Allowed with or without the turn. The partner learns of it through rts on its next CMSEND; a
// partner that is receiving ignores it.
__attribute__((visibility("default"))) void CMRTS(unsigned char* conversation, CM_INT32* rc) {
    Log("CMRTS");
    std::shared_ptr<Conversation> c = Find(conversation);
    if (!c || c->fd < 0) return void(*rc = CM_PROGRAM_STATE_CHECK);
    *rc = SendFrame(*c, FRAME_RTS) ? CM_OK : CM_RESOURCE_FAILURE_NO_RETRY;
}

// Tells the partner if there is a connection, but does not look at the result, since the
// conversation ends here either way. The socket closes when the last shared_ptr goes, after the
// frame was written.
__attribute__((visibility("default"))) void CMDEAL(unsigned char* conversation, CM_INT32* rc) {
    Log("CMDEAL");
    std::shared_ptr<Conversation> c = Find(conversation);
    if (!c) return void(*rc = CM_PROGRAM_PARAMETER_CHECK);
    if (c->fd >= 0) SendFrame(*c, FRAME_DEALLOCATE);
    Forget(conversation);
    *rc = CM_OK;
}

// Reports one thing per call: data, the send turn, or the end, with an end that directly follows
// the data joined to it. A new data frame goes into pending first and is handed out from there, so
// short buffers and fresh frames take the same path.
__attribute__((visibility("default"))) void CMRCV(unsigned char* conversation, unsigned char* buffer, CM_INT32* requested,
                                                  CM_INT32* dataReceived, CM_INT32* received, CM_INT32* status,
                                                  CM_INT32* rts, CM_INT32* rc) {
    CM_INT32 wanted = requested ? *requested : 0;
    Log("CMRCV " + std::to_string(wanted));
    *dataReceived = CM_NO_DATA_RECEIVED;
    *received = 0;
    *status = CM_NO_STATUS_RECEIVED;
    *rts = 0;
    std::shared_ptr<Conversation> c = Find(conversation);
    if (!c || c->fd < 0 || wanted < 0 || (wanted > 0 && !buffer)) return void(*rc = CM_PROGRAM_PARAMETER_CHECK);
    // A receive in the send state gives the turn away first.
    if (c->sending) {
        c->sending = false;
        if (!SendFrame(*c, FRAME_TURN)) return void(*rc = CM_RESOURCE_FAILURE_NO_RETRY);
    }
    for (;;) {
        if (!c->pending.empty()) {
            // With a 10-byte frame and 4 requested, three calls give 4, 4 and 2 bytes; the first
            // two are marked incomplete, the last complete.
            size_t take = std::min(c->pending.size(), static_cast<size_t>(wanted));
            if (take) std::memcpy(buffer, c->pending.data(), take);
            c->pending.erase(0, take);
            *received = static_cast<CM_INT32>(take);
            *dataReceived = c->pending.empty() ? CM_COMPLETE_DATA_RECEIVED : CM_INCOMPLETE_DATA_RECEIVED;
            *rc = CM_OK;
            // A deallocation that already followed the data is reported with it.
            char type = 0;
            std::string payload;
            // Looks ahead without waiting. A broken connection is not reported here: the data
            // still counts, and the next receive meets the break.
            if (c->pending.empty() && ReadFrame(*c, 0, &type, &payload) == Got::Frame) {
                if (type == FRAME_DEALLOCATE) {
                    *rc = CM_DEALLOCATED_NORMAL;
                    Forget(conversation);
                } else {
                    // A frame that is not a deallocation goes back to the front of inbound, with
                    // its length filled in below, so the next receive reads it in its proper
                    // order. A turn sent after data is thus reported by the following call.
                    c->inbound.insert(0, std::string(1, type) + std::string(4, '\0') + payload);
                    uint32_t length = static_cast<uint32_t>(payload.size());
                    for (int i = 0; i < 4; ++i) c->inbound[1 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
                }
            }
            return;
        }
        char type = 0;
        std::string payload;
        Got got = ReadFrame(*c, c->receiveType == CM_RECEIVE_IMMEDIATE ? 0 : -1, &type, &payload);
        if (got == Got::Nothing) return void(*rc = CM_UNSUCCESSFUL);
        if (got == Got::Broken) {
            // After a break the id is no longer known, so later calls with it fail their checks.
            Forget(conversation);
            return void(*rc = CM_RESOURCE_FAILURE_NO_RETRY);
        }
        switch (type) {
        case FRAME_DATA:
            c->pending = payload;
            // Must return here: an empty frame leaves pending empty, and going round again would
            // wait for another frame. With 0 bytes requested, the data stays in pending for the
            // next receive.
            if (c->pending.empty() || wanted == 0) {
                *dataReceived = c->pending.empty() ? CM_COMPLETE_DATA_RECEIVED : CM_INCOMPLETE_DATA_RECEIVED;
                return void(*rc = CM_OK);
            }
            continue;
        case FRAME_TURN:
            // From here on CMSEND is allowed, and the caller learns of it through status.
            c->sending = true;
            *status = CM_SEND_RECEIVED;
            return void(*rc = CM_OK);
        case FRAME_DEALLOCATE:
            Forget(conversation);
            return void(*rc = CM_DEALLOCATED_NORMAL);
        case FRAME_REJECTED: return void(*rc = CM_SECURITY_NOT_VALID);
        // A client that receives before it has sent meets the verdict here, and a later CMSEND
        // then need not wait for it.
        case FRAME_ACCEPTED: c->verdict = true; continue;
        default: continue;  // a request-to-send while receiving changes nothing
        }
    }
}

__attribute__((visibility("default"))) size_t HLWinCPICCallLog(char* out, size_t size, int clear) {
    std::lock_guard<std::mutex> lock(S().mutex);
    // The first call switches the log on, so calls made before it are not recorded.
    S().keepLog = true;
    size_t whole = S().log.size();
    if (out && size) {
        // Leaves room for the NUL: size 5 copies at most 4 bytes. The full length is returned, so
        // the caller can tell that the text was cut.
        size_t n = std::min(whole, size - 1);
        std::memcpy(out, S().log.data(), n);
        out[n] = '\0';
    }
    if (clear) S().log.clear();
    return whole;
}

}  // extern "C"
