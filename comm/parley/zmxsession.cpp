// The single message session: open by symbolic name with the handshake, send, receive with the
// retry budget, temporary close and reopen, and the mapping of pipe errors to session errors.
#include "comm/parley/zmxsession.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "comm/bedrock/zmxos.h"
#include "comm/parley/session_texts.h"
#include "comm/parley/zmxmulti.h"
#include "platform/comm/zmxutil.h"

// Used both as a read length and as a buffer size. clientHandshake copies kHeader bytes out of a
// buffer this long, so the value must not fall below kHeader.
static constexpr uint32_t kListenerReply = 58;  // the host listener's error reply as the session consumes it

// No pipe exists until configureFromName makes one, and a null mpCommPipe is what the other
// methods report as not open. The handshake is on unless the INI section or setHandshakeStatus
// turns it off.
ZMXSingleSession::ZMXSingleSession(ZMXErrorStruct* errorStruct)
    : ZMXErrorClass(errorStruct), mpCommPipe(nullptr), mszServerName{}, mpMultiSession(nullptr), mulSessionMode(0),
      mulServer(0), mulHandshake(1), mpszINIFileName(nullptr), mulRecoveryRetries(500), mulSessionTimeOut(0),
      mulTempClosed(0), mpProfile(nullptr) {}

// The session owns its pipe and its copy of the INI file name. The profile and the owning
// multi-session are only referred to and are left alone.
ZMXSingleSession::~ZMXSingleSession() {
    delete mpCommPipe;
    std::free(mpszINIFileName);
}

// configureFromName passes this object to the INI reader, which hands over the section's entries
// here. The comparison is exact: "YES", "ON" and "TRUE" turn the handshake on, and any other
// value, "yes" included, turns it off. Other keys are accepted and ignored.
uint32_t ZMXSingleSession::assign(char* value, char* key) {
    if (value && key && std::strcmp(key, "SESS_HANDSHAKE") == 0)
        mulHandshake = (std::strcmp(value, "YES") == 0 || std::strcmp(value, "ON") == 0 || std::strcmp(value, "TRUE") == 0);
    return 0;
}

// Codes above 6000 are session errors already and keep their number with the text given. Pipe
// codes go through the table, so 3024 comes out as 6012, and a code without a row becomes 6020
// with the pipe code in its text.
uint32_t ZMXSingleSession::processError(uint32_t code, const char* text) {
    if (code > 6000) return setPrimaryError(code, "%s", text ? text : "");
    struct Row { uint32_t pipe; uint32_t session; const char* text; };
    static const Row table[] = {
        {3001, 6010, "Session Invalid Protocol Message."},
        {3010, 6010, "Session Invalid Protocol Message."},
        {3005, 6003, kNotOpen},
        {3007, 6009, "Error Configuring Session with Symbolic Name (%s)."},
        {3026, 6009, "Error Configuring Session with Symbolic Name (%s)."},
        {3027, 6009, "Error Configuring Session with Symbolic Name (%s)."},
        {3011, 6006, "The specified mode is incorrect."},
        {3033, 6006, "The specified mode is incorrect."},
        {3012, 6001, kCannotOpen},
        {3014, 6001, kCannotOpen},
        {3022, 6001, kCannotOpen},
        {3013, 6011, "Error Terminating Session Partnership."},
        {3015, 6008, "Session Error Sending Message."},
        {3017, 6004, "Non-blocking receive did not receive a message."},
        {3018, 6015, "The connection to the partner session has been broken."},
        {3019, 6014, "The session is not connected to a partner session."},
        {3024, 6012, "Session operation has Timed-Out."},
        {3030, 6013, "Error reading Session Message."},
        {3031, 6019, "Missing or invalid timeout value."},
        {3034, 6019, "Missing or invalid timeout value."},
    };
    // The row's text serves as the format and the symbolic name as its one argument, so a new row
    // may hold at most one %s.
    for (const Row& row : table)
        if (row.pipe == code) return setPrimaryError(row.session, row.text, mszServerName);
    // A 32-bit value has at most ten digits, so it fits with its terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%u", code);
    return setPrimaryError(6020, "Unmapped pipe error:  %s.", number);
}

uint32_t ZMXSingleSession::notOpen() { return setPrimaryError(6003, kNotOpen); }

// The handshake token in both directions: a message without data. The result is the raw pipe code,
// which callers still have to map with processError.
uint32_t ZMXSingleSession::writeEmptyMessage() {
    ZMXMessage empty(nullptr);
    empty.setMsgData(nullptr, 0, 0);
    const void* network = nullptr;
    uint32_t size = 0, written = 0;
    empty.getNetworkMessage(&network);
    empty.getMessageSize(&size);
    return mpCommPipe->writePipe(network, size, &written);
}

// Returns raw pipe codes for the caller to map. The deferred-reply mode uses a blocking pipe; what
// sets it apart is the reply left out in acceptHandshakeHeader. The timeout is passed on only in
// the timeout and configured modes.
uint32_t ZMXSingleSession::makeOrOpen() {
    uint32_t rc = 0;
    if (mulServer) {
        switch (mulSessionMode) {
        case SESS_BLOCKING_MODE:
        case SESS_DEFERRED_REPLY_MODE: rc = mpCommPipe->makePipe(PIPE_BLOCKING_MODE); break;
        case SESS_NON_BLOCKING_MODE: rc = mpCommPipe->makePipe(PIPE_NON_BLOCKING_MODE); break;
        case SESS_TIMEOUT_MODE: rc = mpCommPipe->makePipe(PIPE_TIMEOUT_MODE, mulSessionTimeOut); break;
        case SESS_CONFIGURED_MODE: rc = mpCommPipe->makePipe(PIPE_CONFIGURED_MODE, mulSessionTimeOut); break;
        default: break;
        }
        // A server session has one partner, so making the pipe and accepting that partner are one
        // step here.
        if (rc == 0) rc = mpCommPipe->connectPipe();
    } else {
        switch (mulSessionMode) {
        case SESS_BLOCKING_MODE:
        case SESS_DEFERRED_REPLY_MODE: rc = mpCommPipe->openPipe(PIPE_BLOCKING_MODE); break;
        case SESS_NON_BLOCKING_MODE: rc = mpCommPipe->openPipe(PIPE_NON_BLOCKING_MODE); break;
        case SESS_TIMEOUT_MODE: rc = mpCommPipe->openPipe(PIPE_TIMEOUT_MODE, mulSessionTimeOut); break;
        case SESS_CONFIGURED_MODE: rc = mpCommPipe->openPipe(PIPE_CONFIGURED_MODE, mulSessionTimeOut); break;
        default: break;
        }
    }
    return rc;
}

namespace {

using Clock = std::chrono::steady_clock;

// In the timeout mode, one deadline for a whole operation: each pipe call under it waits only
// for the time that is left (in the pipe's 100 ms units), and the pipe's own timeout comes back
// afterwards. Outside the timeout mode it changes nothing.
class Deadline {
public:
    // A pipe timeout of 50 gives an end 5000 ms from now. The product is formed in 64 bits so that
    // a large timeout does not wrap.
    explicit Deadline(ZMXCommPipe* pipe) : mPipe(pipe) {
        mActive = pipe->getPipeMode() == PIPE_TIMEOUT_MODE && pipe->getPipeTimeOut() > 0;
        if (!mActive) return;
        mTimeout = pipe->getPipeTimeOut();
        mEnd = Clock::now() + std::chrono::milliseconds(uint64_t{mTimeout} * 100);
    }
    // Arm has shortened the pipe's timeout along the way; without this the next operation would
    // start with only the remainder.
    ~Deadline() {
        if (mActive) mPipe->setPipeTimeOut(mTimeout);
    }
    // A copy would put the full timeout back when it ended, while the first object was still
    // counting down.
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    // False once the time is up; otherwise the pipe waits no longer than what is left.
    bool Arm() {
        if (!mActive) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(mEnd - Clock::now()).count();
        if (left <= 0) return false;
        // Rounded up: 250 ms left gives 3 units and 1 ms gives 1. The pipe is thus never set to 0,
        // which the constructor treats as having no timeout.
        mPipe->setPipeTimeOut(static_cast<uint32_t>((left + 99) / 100));
        return true;
    }
    bool Active() const { return mActive; }

private:
    ZMXCommPipe* mPipe;
    bool mActive = false;
    uint32_t mTimeout = 0;
    Clock::time_point mEnd{};
};

}  // namespace

// The server's half of the handshake once a header is in. A nonzero word 4 refuses the partner
// with 6007. In the deferred-reply mode nothing is written here, and the partner goes on waiting
// until sendInitReply sends the same empty message.
uint32_t ZMXSingleSession::acceptHandshakeHeader(const char* header) {
    ZMXMessage message(nullptr);
    ZMXMsgHdr h{};
    message.setHeaderStruct(header, &h);
    // The words may be compared only after this translation from their network form.
    message.translateHeaderStruct(&h);
    if (h.ulWord[4] != 0) return processError(6007, "");
    if (mulSessionMode != SESS_DEFERRED_REPLY_MODE)
        if (uint32_t written = writeEmptyMessage()) return processError(written, nullptr);
    return 0;
}

uint32_t ZMXSingleSession::serverHandshake() {
    char header[kHeader] = {};
    uint32_t got = 0, waited = 0;
    uint32_t rc = mpCommPipe->readPipe(header, kHeader, &got);
    // Nothing yet: wait in small pauses, within the session timeout, or a bounded wait without
    // one, so a partner that connects and stays silent cannot hold the server for ever.
    uint32_t limit = mulSessionTimeOut ? mulSessionTimeOut * 100 : kZMXHandshakeWaitMs;
    // Only "nothing waiting" is retried; any other code ends the loop at once. The time counted is
    // that of the pauses, not that spent inside the reads.
    while (rc == 3017) {
        if (waited >= limit) return processError(3024, nullptr);
        ZMXSleep(kEmptyReadPauseMs);
        waited += kEmptyReadPauseMs;
        rc = mpCommPipe->readPipe(header, kHeader, &got);
    }
    if (rc != 0) return processError(rc, nullptr);
    return acceptHandshakeHeader(header);
}

// The client speaks first, then waits for the answer that acceptHandshakeHeader writes. The answer
// is peeked before it is read because its first 12 bytes decide how much to take.
uint32_t ZMXSingleSession::clientHandshake() {
    if (uint32_t rc = writeEmptyMessage()) return processError(rc, nullptr);
    char peeked[kHeader] = {}, header[kHeader] = {}, scratch[kListenerReply] = {};
    uint32_t got = 0;
    // A partner that answers nothing within the timeout has timed out once, not twice.
    if (mpCommPipe->peekPipe(peeked, kHeader, &got) == 3024) return processError(3024, nullptr);
    uint32_t rc;
    // A listener's error reply is longer than a header, so it is taken off the pipe whole and its
    // first kHeader bytes are then examined like any other header.
    if (std::memcmp(peeked, "TCPIPCICSERR", 12) == 0) {
        rc = mpCommPipe->readPipe(scratch, kListenerReply, &got);
        std::memcpy(header, scratch, kHeader);
    } else {
        rc = mpCommPipe->readPipe(header, kHeader, &got);
    }
    // A connection that breaks at this point was never established for the caller, so it is
    // reported as 6001 rather than the 6015 the table would give.
    if (rc == 3018) return setPrimaryError(6001, kCannotOpen);
    if (rc != 0) return processError(rc, nullptr);
    ZMXMessage message(nullptr);
    ZMXMsgHdr h{};
    message.setHeaderStruct(header, &h);
    message.translateHeaderStruct(&h);
    if (h.ulWord[4] != 0) return processError(6007, "");
    // With word 2 zero, one more listener reply is taken off the pipe, so that it is not mistaken
    // for the next message. The outcome of this read does not change the result.
    if (h.ulWord[2] == 0) mpCommPipe->readPipe(scratch, kListenerReply, &got);
    return 0;
}

uint32_t ZMXSingleSession::configureFromName(const char* symbolicName) {
    // Refuses a name that would be cut short by the copy below; the longest accepted is one
    // character less than the array, for the terminator.
    if (std::strlen(symbolicName) >= sizeof mszServerName)
        return setPrimaryError(6009, "Error Configuring Session with Symbolic Name (%s).", symbolicName);
    std::snprintf(mszServerName, sizeof mszServerName, "%s", symbolicName);
    // The reader gets an error structure of its own, so a failed first attempt leaves no error in
    // the session when the second file opens.
    ZMXErrorStruct readerError{};
    ZMXINIFile reader(&readerError, nullptr);
    uint32_t rc = reader.openINIFile(mpszINIFileName ? mpszINIFileName : "zmxpipes.ini");
    if (rc != 0) {
        const char* fromEnvironment = std::getenv("ZMXPIPESINI");
        // The name from the environment is stored in the session, so the pipe below and later
        // opens use the same file.
        if (fromEnvironment && *fromEnvironment && setINIFileName(fromEnvironment) == 0)
            rc = reader.openINIFile(mpszINIFileName);
    }
    if (rc != 0) {
        setSecondaryError(readerError.ulPrimaryCode, "%s", readerError.szPrimaryMsg);
        setPrimaryError(3027, "There was an error configuring the Comm Pipe with the Symbolic Name : (%s)!", symbolicName);
        return processError(3027, nullptr);
    }
    // May call assign, so a SESS_HANDSHAKE entry overrides an earlier setHandshakeStatus. It has
    // to come before openWithName tests mulHandshake.
    reader.parseINIsection(symbolicName, this);
    // Opening a session again replaces its pipe; the old one goes only after the INI file has been
    // found.
    delete mpCommPipe;
    mpCommPipe = new (std::nothrow) ZMXCommPipe(getErrorStructPointer(), 0, 1024);
    if (!mpCommPipe) return setPrimaryError(1, "Memory Allocation Error!");
    if (mpszINIFileName)
        if (uint32_t set = mpCommPipe->setINIFileName(mpszINIFileName)) return processError(set, nullptr);
    if (mpProfile) mpCommPipe->setProfileHandle(mpProfile);
    if (uint32_t configured = mpCommPipe->configurePipeFromName(symbolicName)) return processError(configured, nullptr);
    return 0;
}

uint32_t ZMXSingleSession::openWithName(const char* symbolicName, uint32_t mode, uint32_t timeout, uint32_t server) {
    // A temporarily closed session keeps its configured pipe and stored settings, so only the
    // connection and handshake are repeated. reOpen relies on this: it passes mszServerName
    // itself, which configureFromName would otherwise copy onto itself.
    if (!mulTempClosed) {
        if (!symbolicName) {
            setPrimaryError(3026, "The Comm Pipe Symbolic Name cannot be NULL!");
            return processError(3026, nullptr);
        }
        if (uint32_t rc = configureFromName(symbolicName)) return rc;
        // Stored only after the configuration succeeded, and kept because reOpen opens with the
        // same values.
        mulSessionMode = mode;
        mulSessionTimeOut = timeout;
        mulServer = server;
    }
    if (uint32_t rc = makeOrOpen()) return processError(rc, nullptr);
    if (mulHandshake)
        if (uint32_t rc = mulServer ? serverHandshake() : clientHandshake()) return rc;
    return 0;
}

uint32_t ZMXSingleSession::send(ZMXMessage* message) {
    if (!mpCommPipe) return notOpen();
    // Reopening is invisible to the caller but complete: it connects again and, if enabled,
    // repeats the handshake before anything is sent.
    if (mulTempClosed)
        if (uint32_t rc = reOpen()) return rc;
    const void* network = nullptr;
    uint32_t size = 0, written = 0;
    if (!message) return processError(3015, nullptr);
    message->getNetworkMessage(&network);
    message->getMessageSize(&size);
    if (uint32_t rc = mpCommPipe->writePipe(network, size, &written)) return processError(rc, nullptr);
    return 0;
}

uint32_t ZMXSingleSession::receive(ZMXMessage* message) {
    if (!mpCommPipe) return notOpen();
    if (mulTempClosed)
        if (uint32_t rc = reOpen()) return rc;
    if (!message) return processError(3030, nullptr);

    // The header is only peeked. Ten answers of "nothing waiting" end the receive; a header that
    // has arrived only in part is peeked again within the retry budget. In the timeout mode the
    // whole message, header and data, has one deadline.
    Deadline deadline(mpCommPipe);
    char header[kHeader] = {};
    uint32_t got = 0, rc = 0, emptyPeeks = 0, shortPeeks = 0;
    for (;;) {
        if (!deadline.Arm()) return processError(3024, nullptr);
        rc = mpCommPipe->peekPipe(header, kHeader, &got);
        if (rc == 3017 && ++emptyPeeks < 10) continue;
        // With a budget of 500, up to 500 short peeks are each followed by a pause; the next one
        // ends the receive with 6013.
        if (rc == 3030 && got < kHeader && shortPeeks++ < mulRecoveryRetries) {
            ZMXSleep(kEmptyReadPauseMs);
            continue;
        }
        break;
    }
    if (rc != 0) return processError(rc, nullptr);
    if (std::memcmp(header, "TCPIPCICSERR", 12) == 0) {
        char reply[kListenerReply];
        rc = mpCommPipe->readPipe(reply, kListenerReply, &got);
        return processError(rc, nullptr);
    }
    ZMXMsgHdr h{};
    message->setHeaderStruct(header, &h);
    message->translateHeaderStruct(&h);
    // The length comes from the partner and includes the header. It is checked before it is used
    // to size the buffer.
    uint32_t length = h.ulWord[0];
    // A length that cannot hold its own header, or beyond the session's limit, is not a message.
    if (length < kHeader || length > kZMXMaxSessionMessage) return processError(3030, nullptr);

    void* buffer = nullptr;
    if (ZMXCreateBuffer(&buffer, length)) return setPrimaryError(1, "Memory Allocation Error!");
    char* bytes = static_cast<char*>(buffer);
    // done plus remaining stays equal to length. The header was only peeked, so this loop reads it
    // again as the start of the message.
    uint32_t done = 0, remaining = length, budget = mulRecoveryRetries;
    rc = 0;
    while (remaining > 0) {
        // Leaves by break, not return, so that the buffer is released below.
        if (!deadline.Arm()) {
            rc = 3024;
            break;
        }
        got = 0;
        rc = mpCommPipe->readPipe(bytes + done, remaining, &got);
        // Keeps remaining, which is unsigned, from wrapping below zero.
        got = got > remaining ? remaining : got;
        done += got;
        remaining -= got;
        // In the timeout mode a read that waited out the time is the end: the partner is
        // still there but has stalled, which is a time-out, not a broken connection.
        if (rc == 3018 || rc == 3024 || remaining == 0) break;
        if (got > 0) {
            // Data refills the budget, so it limits empty reads in a row, not the reads of a long
            // message.
            budget = mulRecoveryRetries;
        } else {
            if (budget > 0) --budget;
            ZMXSleep(kEmptyReadPauseMs);
        }
        // An exhausted budget counts as a broken connection, 6015 to the caller. With retries set
        // to 0, a message must arrive whole in the first read.
        if (budget == 0) {
            rc = 3018;
            break;
        }
    }
    // Once every byte is in, a code such as a time-out from the last read no longer matters; a
    // broken connection still does.
    if (remaining == 0 && rc != 3018) rc = 0;
    if (rc == 0) rc = message->setNetworkMessage(bytes, length);
    ZMXReleaseBuffer(buffer);
    return rc ? processError(rc, nullptr) : 0;
}

// May be called repeatedly. Clearing mulTempClosed makes the next openWithName configure from the
// name again; the INI file name is kept.
uint32_t ZMXSingleSession::close() {
    delete mpCommPipe;
    mpCommPipe = nullptr;
    mulTempClosed = 0;
    return 0;
}

// Acts on the existing pipe, in its 100 ms units. The timeout given to openWithName, which reOpen
// passes again, stays as it was.
uint32_t ZMXSingleSession::setSessTimeOut(uint32_t timeout) {
    if (!mpCommPipe) return notOpen();
    return mpCommPipe->setPipeTimeOut(timeout);
}

uint32_t ZMXSingleSession::getSessTimeOut(uint32_t* timeout) {
    if (!mpCommPipe) return notOpen();
    if (timeout) *timeout = mpCommPipe->getPipeTimeOut();
    return 0;
}

// Keeps a copy of its own. The old string is freed first, so name must not point into it. Null
// returns to the default file.
uint32_t ZMXSingleSession::setINIFileName(const char* name) {
    std::free(mpszINIFileName);
    mpszINIFileName = nullptr;
    if (!name) return 0;
    mpszINIFileName = strdup(name);
    return mpszINIFileName ? 0 : setPrimaryError(1, "Memory Allocation Error!");
}

// Held by pointer, not owned, and given to the pipe only when configureFromName next creates one.
void ZMXSingleSession::setProfileHandle(_ProfileRec* profile) { mpProfile = profile; }

// One number serves two budgets in receive: peeks of an incomplete header, and empty reads in a
// row while the message comes in.
uint32_t ZMXSingleSession::setRecoveryRetries(uint32_t retries) {
    mulRecoveryRetries = retries;
    return 0;
}

uint32_t ZMXSingleSession::getRecoveryRetries(uint32_t* retries) {
    if (retries) *retries = mulRecoveryRetries;
    return 0;
}

uint32_t ZMXSingleSession::setHandshakeStatus(uint32_t status) {
    mulHandshake = status;
    return 0;
}

uint32_t ZMXSingleSession::getHandshakeStatus(uint32_t* status) {
    if (status) *status = mulHandshake;
    return 0;
}

// Closes the connection but keeps the pipe object with its configuration. The flag is set only if
// closing succeeded; the next send or receive then reopens by itself.
uint32_t ZMXSingleSession::tempClose() {
    if (!mpCommPipe) return notOpen();
    if (uint32_t rc = mpCommPipe->closePipe()) return processError(rc, nullptr);
    mulTempClosed = 1;
    return 0;
}

uint32_t ZMXSingleSession::reOpen() {
    if (!mulTempClosed)
        return setPrimaryError(6017, "The session is not currently in a temporarily-closed state.");
    // mulTempClosed must still be set during this call, or the session would be configured afresh.
    // It is cleared only on success, so a failed reopen can be tried again.
    uint32_t rc = openWithName(mszServerName, mulSessionMode, mulSessionTimeOut, mulServer);
    if (rc != 0) return processError(rc, nullptr);
    mulTempClosed = 0;
    return 0;
}

uint32_t ZMXSingleSession::returnToList() {
    // Only a chain session has an owner; the multi-session that owns it takes it back.
    if (mpMultiSession) return mpMultiSession->returnToList(static_cast<ZMXChainSession*>(this));
    return 0;
}

// Peeks one byte, which stays in the pipe for the next receive. The result is the pipe's own code,
// so an idle partner shows as 3017 and not 6004.
uint32_t ZMXSingleSession::checkConnection() {
    if (!mpCommPipe) return notOpen();
    char probe;
    uint32_t got = 0;
    return mpCommPipe->peekPipe(&probe, 1, &got);
}

// Completes a handshake accepted in the deferred-reply mode, whose client is still waiting for
// this message.
uint32_t ZMXSingleSession::sendInitReply() {
    if (!mpCommPipe) return notOpen();
    if (uint32_t rc = writeEmptyMessage()) return processError(rc, nullptr);
    return 0;
}

uint32_t ZMXSingleSession::setMsgChkVal(ZMXMessage* message, uint32_t value) {
    SetMsgChkVal(message, value);
    return 0;
}
