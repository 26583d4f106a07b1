// The chain, multi and broadcast sessions: a server listening on several symbolic names that
// accepts partners as they come, keeps one fresh listener per name, drops partners that went
// away and receives round the connected partners in turn.
#include "comm/parley/zmxmulti.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "comm/bedrock/zmxos.h"

static const char* const kNoMessage = "Non-blocking receive did not receive a message.";
static constexpr uint32_t kHandshakePauseMs = 5;

// ---- chain session -------------------------------------------------------------------------

ZMXChainSession::ZMXChainSession(ZMXMultiSession* owner, ZMXErrorStruct* errorStruct)
    : ZMXSingleSession(errorStruct), mulChainServer(1), mulChainMode(0) {
    mpMultiSession = owner;
}

ZMXChainSession::~ZMXChainSession() = default;

uint32_t ZMXChainSession::close() {
    delete mpCommPipe;
    mpCommPipe = nullptr;
    return 0;
}

uint32_t ZMXChainSession::openWithName(const char* symbolicName, uint32_t mode, uint32_t server) {
    if (!symbolicName) return setPrimaryError(6009, "Error Configuring Session with Symbolic Name (%s).", "");
    if (uint32_t rc = configureFromName(symbolicName)) return rc;
    mulChainServer = server;
    mulChainMode = mode;
    mulSessionMode = mode;
    mulServer = server;
    if (server)
        if (uint32_t rc = mpCommPipe->makePipe(mode == 1 ? PIPE_NON_BLOCKING_MODE : PIPE_BLOCKING_MODE))
            return processError(rc, nullptr);
    return 0;
}

uint32_t ZMXChainSession::chainClientHandshake() {
    if (uint32_t rc = writeEmptyMessage()) return processError(rc, nullptr);
    char header[kZMXMsgHeaderSize] = {};
    uint32_t got = 0;
    uint32_t rc = mpCommPipe->readPipe(header, sizeof header, &got);
    while (rc == 3017) {
        ZMXSleep(kHandshakePauseMs);
        rc = mpCommPipe->readPipe(header, sizeof header, &got);
    }
    if (rc == 3018) return setPrimaryError(6001, "Unable to open a Session with the requested partner process.");
    if (rc != 0) return processError(rc, nullptr);
    ZMXMessage message(nullptr);
    ZMXMsgHdr h{};
    message.setHeaderStruct(header, &h);
    message.translateHeaderStruct(&h);
    if (h.ulWord[4] != 0) return processError(6007, "");
    return 0;
}

uint32_t ZMXChainSession::connect() {
    if (!mpCommPipe) return notOpen();
    uint32_t rc = mulChainServer ? mpCommPipe->connectPipe()
                                 : mpCommPipe->openPipe(mulChainMode == 1 ? PIPE_NON_BLOCKING_MODE : PIPE_BLOCKING_MODE);
    if (rc != 0) return processError(rc, nullptr);
    if (!mulHandshake) return 0;
    if (!mulChainServer) return chainClientHandshake();
    mboolHandshakePending = true;
    mHandshakeDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kZMXHandshakeWaitMs);
    return 0;
}

uint32_t ZMXChainSession::continueHandshake() {
    if (!mboolHandshakePending) return 0;
    if (!mpCommPipe) return notOpen();
    char header[kZMXMsgHeaderSize] = {};
    uint32_t got = 0;
    uint32_t rc = mpCommPipe->peekPipe(header, sizeof header, &got);
    if (rc == 0 && got == sizeof header) {
        rc = mpCommPipe->readPipe(header, sizeof header, &got);
        if (rc != 0) return processError(rc, nullptr);
        mboolHandshakePending = false;
        return acceptHandshakeHeader(header);
    }
    if (rc != 0 && rc != 3017 && rc != 3030) return processError(rc, nullptr);
    if (std::chrono::steady_clock::now() >= mHandshakeDeadline) return processError(3024, nullptr);
    return setPrimaryError(6004, kNoMessage);
}

std::chrono::milliseconds ZMXChainSession::messageTime(uint32_t length) const {
    return std::chrono::milliseconds(uint64_t{kZMXChainMessageWaitMs} + uint64_t{length} / kZMXChainBytesPerSecond * 1000);
}

// The header of the message begun, read as it comes; 0 once whole, 6004 while not.
uint32_t ZMXChainSession::receiveHeader() {
    const uint32_t missing = kZMXMsgHeaderSize - mulHeaderHave;
    uint32_t got = 0;
    const uint32_t rc = mpCommPipe->readPipe(mHeader + mulHeaderHave, missing, &got);
    if (got > missing) got = missing;
    if (mulHeaderHave == 0 && got > 0) mMessageDeadline = std::chrono::steady_clock::now() + messageTime(0);
    mulHeaderHave += got;
    if (rc != 0 && rc != 3017 && rc != 3030) return processError(rc, nullptr);
    if (mulHeaderHave < kZMXMsgHeaderSize) return 6004;
    ZMXMsgHdr h{};
    ZMXMessage parsed(nullptr);
    parsed.setHeaderStruct(mHeader, &h);
    parsed.translateHeaderStruct(&h);
    const uint32_t length = h.ulWord[0];
    // A length that cannot hold its own header, or beyond the session's limit, is not a message
    // (nor is a listener's error reply, which no partner of a server sends).
    if (length < kZMXMsgHeaderSize || length > kZMXMaxSessionMessage || std::memcmp(mHeader, "TCPIPCICSERR", 12) == 0)
        return processError(3030, nullptr);
    mulExpected = length;
    return 0;
}

// Makes room for the whole message the header announced, once, when it fits in `room`: false
// while it does not (its bytes wait in the network meanwhile).
bool ZMXChainSession::admitMessage(size_t room) {
    if (mulExpected > room) {
        mbWaitingForRoom = true;
        return false;
    }
    // The room is reserved at once and filled piece by piece as the message comes.
    try {
        mMessage.reserve(mulExpected);
    } catch (const std::bad_alloc&) {
        return false;
    }
    mMessage.assign(mHeader, mHeader + kZMXMsgHeaderSize);
    mbAdmitted = true;
    mbYielded = false;
    mLastProgress = std::chrono::steady_clock::now();
    mProgressSize = mMessage.size();
    // A message that waited for room has its whole time from now; else from its first byte.
    const auto extra = messageTime(mulExpected) - messageTime(0);
    mMessageDeadline = mbWaitingForRoom ? std::chrono::steady_clock::now() + messageTime(mulExpected) : mMessageDeadline + extra;
    mbWaitingForRoom = false;
    return true;
}

// A slow message that advances at the session's pace again takes its room back when the rest
// of it fits in `room` (what is left beside the others and what it holds); its time for the rest
// starts then.
bool ZMXChainSession::readmitMessage(size_t room) {
    const auto now = std::chrono::steady_clock::now();
    const uint32_t rest = mulExpected - static_cast<uint32_t>(mMessage.size());
    if (rest > room) return false;
    mMessageDeadline = std::max(mMessageDeadline, now + messageTime(rest));
    mbYielded = false;
    return true;
}

void ZMXChainSession::yieldIfSlow(std::chrono::steady_clock::time_point now) {
    if (mbAdmitted && !mbYielded && now - mLastProgress >= std::chrono::milliseconds(kZMXChainSlowMs)) mbYielded = true;
}

uint32_t ZMXChainSession::receiveAvailable(ZMXMessage* message, size_t room) {
    if (!mpCommPipe) return notOpen();
    if (!message) return processError(3030, nullptr);
    mbMoreToRead = false;
    if (mulExpected == 0) {
        const uint32_t rc = receiveHeader();
        if (rc == 6004) {
            if (mulHeaderHave > 0 && std::chrono::steady_clock::now() >= mMessageDeadline) return processError(3024, nullptr);
            return setPrimaryError(6004, kNoMessage);
        }
        if (rc != 0) return rc;
    }
    if (mulExpected == kZMXMsgHeaderSize) mMessage.assign(mHeader, mHeader + kZMXMsgHeaderSize);
    else if (!mbAdmitted && !admitMessage(room)) {
        if (mbWaitingForRoom) return setPrimaryError(6004, kNoMessage);
        return processError(1, nullptr);
    }
    // At most kZMXChainVisitBytes a visit, so a partner with a long message takes its turn with
    // the others instead of holding them while all of it is read. A slow message reads only what
    // fits in the room beside the others (it counts what has come of it); while nothing fits, its
    // bytes wait in the network, within its time: a slow partner cannot hold room for ever.
    uint32_t budget = kZMXChainVisitBytes;
    if (mbYielded && room < budget) {
        budget = static_cast<uint32_t>(room);
        if (budget == 0) {
            if (std::chrono::steady_clock::now() >= mMessageDeadline) return processError(3024, nullptr);
            return setPrimaryError(6004, kNoMessage);
        }
    }
    for (const size_t visitStart = mMessage.size(); mMessage.size() < mulExpected;) {
        if (budget == 0) {
            mbMoreToRead = true;
            return setPrimaryError(6004, kNoMessage);
        }
        const size_t have = mMessage.size();
        const uint32_t asked = std::min(mulExpected - static_cast<uint32_t>(have), budget);
        mMessage.resize(have + asked);  // within the room reserved: nothing moves
        uint32_t got = 0;
        const uint32_t rc = mpCommPipe->readPipe(mMessage.data() + have, asked, &got);
        if (got > asked) got = asked;
        mMessage.resize(have + got);
        budget -= got;
        const auto now = std::chrono::steady_clock::now();
        if (mMessage.size() - mProgressSize >= kZMXChainSlowBytes) {
            // At the session's pace again: a slow message counts whole again when its rest fits.
            if (mbYielded && now - mLastProgress < std::chrono::milliseconds(kZMXChainSlowMs))
                readmitMessage(room - std::min(room, mMessage.size() - visitStart));
            mLastProgress = now;
            mProgressSize = mMessage.size();
        }
        if (rc != 0 && rc != 3017 && rc != 3030) return processError(rc, nullptr);
        if (got < asked) {
            // Nothing more for now: the partner may go on later, within its time. One that is
            // slow gives back the room it has not filled, for the others' messages.
            if (now >= mMessageDeadline) return processError(3024, nullptr);
            yieldIfSlow(now);
            return setPrimaryError(6004, kNoMessage);
        }
    }
    // The message takes the buffer as it stands: nothing is copied.
    const uint32_t rc = ZMXTakeNetworkMessage(message, mMessage);
    mMessage = {};
    mbAdmitted = false;
    mbYielded = false;
    mulHeaderHave = 0;
    mulExpected = 0;
    return rc ? processError(rc, nullptr) : 0;
}

// The message's network form to keep for writing later: shared with the message, or a copy when
// what the message hands out is not its own form (a message class that makes its bytes itself).
static std::shared_ptr<const std::vector<unsigned char>> S_KeepAnswer(ZMXMessage* message, const unsigned char* bytes,
                                                                      uint32_t size) {
    std::shared_ptr<const std::vector<unsigned char>> shared = ZMXShareNetworkMessage(message);
    if (shared && shared->data() == bytes && shared->size() == size) return shared;
    return std::make_shared<const std::vector<unsigned char>>(bytes, bytes + size);
}

uint32_t ZMXChainSession::send(ZMXMessage* message) {
    if (!mulChainServer) return ZMXSingleSession::send(message);
    if (!mpCommPipe) return notOpen();
    if (!message) return processError(3015, nullptr);
    const void* network = nullptr;
    uint32_t size = 0;
    message->getNetworkMessage(&network);
    message->getMessageSize(&size);
    const auto* bytes = static_cast<const unsigned char*>(network);
    const auto now = std::chrono::steady_clock::now();
    uint32_t taken = 0;
    if (mOutgoing.empty()) {
        if (uint32_t rc = mpCommPipe->writeAvailable(bytes, std::min(size, kZMXChainVisitBytes), &taken))
            return processError(rc, nullptr);
        if (taken >= size) return 0;
        mSendDeadline = now + messageTime(size - taken);
    } else {
        // Behind answers still waiting: this one waits too, and adds its own time.
        mSendDeadline = std::max(mSendDeadline, now) + (messageTime(size) - messageTime(0));
    }
    try {
        mOutgoing.push_back(Buffer{S_KeepAnswer(message, bytes, size), taken});
    } catch (const std::bad_alloc&) {
        return setPrimaryError(1, "Memory Allocation Error!");
    }
    mOutgoingBytes += size - taken;
    return 0;
}

// Gives the pages of a long answer that the partner has taken back to the system as it takes
// them, once the session is the answer's only holder: freeing a long answer whole when it is done
// would take the server milliseconds (about 5 ms for 64 MB) in one visit, and the other partners
// would wait on it. A visit gives back at most kZMXChainReleaseBytes, so an answer whose caller
// let it go late (or the last of a broadcast's partners) catches up a piece at a time too. What
// has been written is never read again.
void ZMXChainSession::releaseWritten(Buffer& buffer) {
    static const size_t kPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    if (buffer.bytes->size() < kZMXChainReleaseBytes || buffer.bytes.use_count() != 1) return;
    const auto start = reinterpret_cast<uintptr_t>(buffer.bytes->data());
    const uintptr_t from = (start + buffer.released + kPage - 1) / kPage * kPage;
    const uintptr_t to = std::min((start + buffer.sent) / kPage * kPage, from + kZMXChainReleaseBytes);
    if (to <= from || to - from < kZMXChainVisitBytes / 2) return;
    if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0) buffer.released = to - start;
}

std::deque<ZMXChainSession::Buffer> ZMXChainSession::takeBuffers() {
    std::deque<Buffer> buffers;
    buffers.swap(mOutgoing);
    mOutgoingBytes = 0;
    if (mMessage.capacity() >= kZMXChainReleaseBytes) {
        try {
            buffers.push_back(Buffer{std::make_shared<const std::vector<unsigned char>>(std::move(mMessage)), 0, 0});
        } catch (const std::bad_alloc&) {
            // It goes with the session, at once.
        }
    }
    for (Buffer& buffer : buffers) buffer.sent = buffer.bytes->size();
    return buffers;
}

uint32_t ZMXChainSession::flushOutgoing() {
    mbMoreToWrite = false;
    if (mOutgoing.empty()) return 0;
    if (!mpCommPipe) return notOpen();
    // At most kZMXChainVisitBytes a visit, like the reads, so a partner that takes a long answer
    // quickly takes its turn with the others.
    for (uint32_t budget = kZMXChainVisitBytes; !mOutgoing.empty();) {
        Buffer& answer = mOutgoing.front();
        const size_t waiting = answer.bytes->size() - answer.sent;
        const uint32_t offered = static_cast<uint32_t>(std::min<size_t>(waiting, budget));
        uint32_t taken = 0;
        if (uint32_t rc = mpCommPipe->writeAvailable(answer.bytes->data() + answer.sent, offered, &taken))
            return processError(rc, nullptr);
        answer.sent += taken;
        mOutgoingBytes -= taken;
        budget -= taken;
        releaseWritten(answer);
        if (answer.sent >= answer.bytes->size()) mOutgoing.pop_front();
        if (taken < offered) break;  // the partner takes no more now
        if (budget == 0) {
            mbMoreToWrite = !mOutgoing.empty();
            break;
        }
    }
    if (mOutgoing.empty()) return 0;
    if (std::chrono::steady_clock::now() >= mSendDeadline) return processError(3024, nullptr);
    return 6004;
}

const char* ZMXChainSession::getServerName() { return mszServerName; }

// ---- multi-session -------------------------------------------------------------------------

// The unlocked items of a list, first to last (a locked session is with its caller).
static std::vector<ZMXChainSession*> S_Items(ZMXList& list) {
    std::vector<ZMXChainSession*> items;
    for (void* item = list.get(0); item; item = list.get(1)) items.push_back(static_cast<ZMXChainSession*>(item));
    return items;
}

// Makes item the list's current position, so that the next walk resumes after it.
static void S_MakeCurrent(ZMXList& list, void* item) {
    for (void* at = list.get(0); at && at != item; at = list.get(1)) {
    }
}

ZMXMultiSession::ZMXMultiSession(ZMXErrorStruct* errorStruct)
    : ZMXErrorClass(errorStruct), mpszINIFileName(nullptr), mulMode(0) {}

ZMXMultiSession::~ZMXMultiSession() {
    // Sessions still held would leak their sockets and memory: they go with the multi-session.
    close();
    std::free(mpszINIFileName);
}

uint32_t ZMXMultiSession::setINIFileName(const char* name) {
    std::free(mpszINIFileName);
    mpszINIFileName = nullptr;
    if (!name) return 0;
    mpszINIFileName = strdup(name);
    return mpszINIFileName ? 0 : setPrimaryError(1, "Memory Allocation Error!");
}

uint32_t ZMXMultiSession::setMode(uint32_t mode) {
    if (mode > 1) return setPrimaryError(6006, "The specified mode is incorrect.");
    mulMode = mode;
    return 0;
}

void ZMXMultiSession::destroy(ZMXList& list, ZMXChainSession* session) {
    list.remove(session);
    session->close();
    delete session;
}

void ZMXMultiSession::drop(ZMXChainSession* session) {
    std::deque<ZMXChainSession::Buffer> buffers = session->takeBuffers();
    destroy(mConnectedList, session);
    try {
        for (ZMXChainSession::Buffer& buffer : buffers) mDropped.push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
        // What is left goes at once.
    }
}

// The first dropped buffer that still has pages to give back gives back one piece; the ones
// before it (done, short, or still held by the caller) go, which is cheap.
void ZMXMultiSession::releaseDropped() {
    while (!mDropped.empty()) {
        ZMXChainSession::Buffer& buffer = mDropped.front();
        const size_t before = buffer.released;
        ZMXChainSession::releaseWritten(buffer);
        if (buffer.released != before) return;
        mDropped.pop_front();
    }
}

size_t ZMXMultiSession::droppedBytes() const {
    size_t bytes = 0;
    for (const ZMXChainSession::Buffer& buffer : mDropped) bytes += buffer.bytes->size() - buffer.released;
    return bytes;
}

ZMXChainSession* ZMXMultiSession::newListener(const char* name, uint32_t* rc) {
    ZMXChainSession* session = new (std::nothrow) ZMXChainSession(this, getErrorStructPointer());
    if (!session) {
        *rc = 1;
        return nullptr;
    }
    *rc = mpszINIFileName ? session->setINIFileName(mpszINIFileName) : 0;
    if (*rc == 0) *rc = session->openWithName(name, 1, 1);
    return session;
}

uint32_t ZMXMultiSession::openWithNames(const char* names, uint32_t mode, uint32_t server) {
    if (!server) return setPrimaryError(6005, "An option specified is not currently supported.");
    if (mode > 1) return setPrimaryError(6006, "The specified mode is incorrect.");
    if (!mpszINIFileName) {
        if (ZMXFileExists("zmxpipes.ini") == 1) {
            if (uint32_t rc = setINIFileName("zmxpipes.ini")) return rc;
        } else if (const char* fromEnvironment = std::getenv("ZMXPIPESINI")) {
            if (uint32_t rc = setINIFileName(fromEnvironment)) return rc;
        }
    }
    std::string all = names ? names : "";
    size_t at = 0;
    while (at < all.size()) {
        size_t start = all.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        size_t end = all.find(' ', start);
        if (end == std::string::npos) end = all.size();
        std::string name = all.substr(start, end - start);
        at = end;
        uint32_t rc = 0;
        ZMXChainSession* session = newListener(name.c_str(), &rc);
        if (!session) return setPrimaryError(1, "Unable to get memory to allocate a new object.");
        if (rc == 0 && mWaitingList.add(session, 1) != 0) rc = setPrimaryError(1, "Memory Allocation Error!");
        if (rc != 0) {
            delete session;
            return rc;
        }
    }
    mulMode = mode;
    return 0;
}

uint32_t ZMXMultiSession::acceptPartners(uint32_t* cycleResult) {
    for (ZMXChainSession* session : S_Items(mWaitingList)) {
        if (ZMXIsFileHandleAvailable() == 2800) break;
        uint32_t rc = session->connect();
        if (rc == 6014) {
            *cycleResult = 6014;
            continue;
        }
        if (rc != 0 && rc != 6015) return rc;
        // The name gets a fresh listener before the partner's session leaves the waiting list.
        uint32_t made = 0;
        ZMXChainSession* fresh = newListener(session->getServerName(), &made);
        if (!fresh) return setPrimaryError(1, "Memory Allocation Error!");
        if (made != 0) {
            delete fresh;
            return made;
        }
        mWaitingList.remove(session);
        if (mWaitingList.add(fresh, 1) != 0) {
            delete fresh;
            delete session;
            return setPrimaryError(1, "Memory Allocation Error!");
        }
        if (rc == 0 && mConnectedList.add(session, 1) == 0) continue;
        session->close();
        delete session;
    }
    return 0;
}

// Each connected partner once, starting after the one served last; partners found gone are
// dropped. Returns 0 with *session set when one delivered a message.
uint32_t ZMXMultiSession::receiveOnce(ZMXMessage* message, ZMXChainSession** session, uint32_t* cycleResult) {
    ZMXChainSession* resume = static_cast<ZMXChainSession*>(mConnectedList.get(1));
    std::vector<ZMXChainSession*> items = S_Items(mConnectedList);
    size_t start = 0;
    if (resume) {
        while (start < items.size() && items[start] != resume) ++start;
        // Partners before the resume point are only probed (and given their waiting answers) now;
        // a broken one, or one that has not taken its answers in time, is dropped.
        for (size_t i = 0; i < start; ++i) {
            uint32_t check = items[i]->checkConnection();
            uint32_t flushed = items[i]->flushOutgoing();
            if (check == 3005 || check == 3019 || check == 3018 || check == 6003 || (flushed != 0 && flushed != 6004)) {
                drop(items[i]);
                items[i] = nullptr;
            }
        }
    }
    // Together the partners hold at most kZMXMultiHeldLimit of the server's memory: a message is
    // read only once there is room for all of it (a slow one counting only what has come), and a partner whose answers not taken push the
    // total past the limit is dropped.
    size_t held = droppedBytes();
    const auto now = std::chrono::steady_clock::now();
    for (ZMXChainSession* item : items)
        if (item) {
            item->yieldIfSlow(now);   // a slow message counts only what has come of it
            held += item->heldBytes();
        }
    for (size_t n = 0; n < items.size(); ++n) {
        ZMXChainSession* current = items[(start + n) % items.size()];
        if (!current) continue;
        const size_t before = current->heldBytes();
        uint32_t rc = n < items.size() - start ? current->flushOutgoing() : 0;
        if (rc == 6004) rc = 0;
        if (rc == 0) rc = current->continueHandshake();
        if (rc == 0) rc = current->receiveAvailable(message, held < kZMXMultiHeldLimit ? kZMXMultiHeldLimit - held : 0);
        held = held - before + current->heldBytes();
        if (rc == 6004 && held > kZMXMultiHeldLimit && current->outgoingBytes() > 0) rc = 3024;
        if (rc == 6004 && current->hasMoreToDo()) mbMoreToDo = true;
        if (rc == 0) {
            S_MakeCurrent(mConnectedList, current);
            mConnectedList.lock(current);
            mLent.push_back(current);
            *session = current;
            return 0;
        }
        if (rc == 6004) continue;
        if (rc == 1) return rc;  // out of memory: nothing the partner did
        // Whatever else went wrong is this partner's: a connection gone, a handshake not sent
        // in time, a frame that is not a message. It is dropped and the others are served on.
        // Its buffers stay counted while they are given back.
        held -= current->heldBytes();
        const size_t droppedBefore = droppedBytes();
        drop(current);
        held += droppedBytes() - droppedBefore;
        *cycleResult = 6004;
    }
    return 6004;
}

uint32_t ZMXMultiSession::receive(ZMXMessage* message, ZMXChainSession** session) {
    if (session) *session = nullptr;
    if (!message || !session) return setPrimaryError(6013, "Error reading Session Message.");
    if (mWaitingList.count() == 0 && mConnectedList.count() == 0) return setPrimaryError(6003, "The Session is not currently open.");
    for (;;) {
        uint32_t cycleResult = 0;
        releaseDropped();
        if (uint32_t rc = acceptPartners(&cycleResult)) return rc;
        mbMoreToDo = false;
        uint32_t rc = receiveOnce(message, session, &cycleResult);
        if (rc == 0) return 0;
        if (rc != 6004) return rc;
        if (cycleResult == 0) cycleResult = 6004;
        // A pause only when no partner has more waiting to be read or written now.
        if (!mbMoreToDo) ZMXSleep(1);
        if (mulMode == 0 && (cycleResult == 6004 || cycleResult == 6014)) continue;
        if (cycleResult == 6014 || cycleResult == 6004) return setPrimaryError(6004, kNoMessage);
        return cycleResult;
    }
}

uint32_t ZMXMultiSession::returnToList(ZMXChainSession* session) {
    mConnectedList.unlock(session);
    std::erase(mLent, session);
    return 0;
}

uint32_t ZMXMultiSession::close() {
    // Sessions still lent to the caller are closed too.
    for (ZMXChainSession* session : mLent) mConnectedList.unlock(session);
    mLent.clear();
    for (ZMXList* list : {&mWaitingList, &mConnectedList})
        for (void* item = list->get(0); item; item = list->get(0)) destroy(*list, static_cast<ZMXChainSession*>(item));
    mDropped.clear();
    return 0;
}

// ---- broadcast session ---------------------------------------------------------------------

uint32_t ZMXBroadcastSession::broadcast(ZMXMessage* message) {
    for (ZMXChainSession* session : S_Items(mConnectedList)) {
        if (session->isHandshakePending()) continue;  // not a partner until its handshake is done
        if (session->send(message) == 6015) drop(session);
    }
    return 0;
}
