// The asynchronous single session: open (server handshake at once, client handshake driven by
// pipe events), the event state machine, send and receive, and its pipe error mapping.
#include "comm/parley/zmxasyncsession.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "comm/bedrock/zmxos.h"
#include "comm/parley/session_texts.h"
#include "comm/parley/zmxsession.h"
#include "platform/comm/zmxutil.h"


// Carries whole messages between two partners over one pipe object that openWithName replaces and
// close deletes. A server leaves openWithName with the handshake finished. A client leaves it with
// the pipe only opening: the pipe's events then come through SessionCallBack to sessionCallBack,
// which sends an empty message, checks the partner's header and reports SESS_EVENT_OPEN. After
// that, send writes a message in its network form and receive gathers one across calls. The INI
// file name and the user's callback belong before openWithName, which configures the pipe and
// starts the events.
void SessionCallBack(void* userData, uint32_t event) {
    auto* block = static_cast<ZMXSessionCallBackBlock*>(userData);
    if (block && block->session) block->session->sessionCallBack(block, event);
}

ZMXAsyncSingleSession::ZMXAsyncSingleSession(ZMXErrorStruct* errorStruct)
    : ZMXErrorClass(errorStruct), mpCommPipe(nullptr), mszServerName{}, mpszINIFileName(nullptr),
      mulHandshakeState(SESS_HS_IDLE), mCallBack{nullptr, nullptr, nullptr}, mulCallBackRegistered(0) {}

ZMXAsyncSingleSession::~ZMXAsyncSingleSession() {
    delete mpCommPipe;
    std::free(mpszINIFileName);
}

uint32_t ZMXAsyncSingleSession::processError(uint32_t code, const char* text) {
    // Codes above 6000 are already session codes and keep their number and text. The lower ones
    // are looked up in the table and their text argument is ignored, so 3022 becomes 6001.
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
        {3040, 6001, kCannotOpen},
        {3013, 6011, "Error Terminating Session Partnership."},
        {3015, 6008, "Session Error Sending Message."},
        {3017, 6004, "Non-blocking receive did not receive a message."},
        {3018, 6015, "The connection to the partner session has been broken."},
        {3019, 6014, "The session is not connected to a partner session."},
        {3024, 6012, "Session operation has Timed-Out."},
        {3030, 6013, "Error reading Session Message."},
    };
    // The row's text is itself the format, so a new row may hold at most one %s, which the
    // symbolic name fills.
    for (const Row& row : table)
        if (row.pipe == code) return setPrimaryError(row.session, row.text, mszServerName);
    return setPrimaryError(6008, "Session Error Sending Message.");
}

// Returns the pipe's own code, unmapped: serverHandshake passes it through processError, while
// sessionCallBack only asks whether it is 0.
uint32_t ZMXAsyncSingleSession::writeEmptyMessage() {
    ZMXMessage empty(nullptr);
    empty.setMsgData(nullptr, 0, 0);
    const void* network = nullptr;
    uint32_t size = 0, written = 0;
    empty.getNetworkMessage(&network);
    empty.getMessageSize(&size);
    return mpCommPipe->writePipe(network, size, &written);
}

uint32_t ZMXAsyncSingleSession::serverHandshake(uint32_t mode) {
    char header[kHeader] = {};
    uint32_t got = 0;
    uint32_t rc = mpCommPipe->readPipe(header, kHeader, &got);
    // A partner that connected and stays silent is given up after a bounded wait.
    for (uint32_t waited = 0; rc == 3017; waited += kEmptyReadPauseMs) {
        // Only the pauses are counted, not the time spent inside readPipe. Running out is reported
        // as 3024, which the caller sees as 6012.
        if (waited >= kZMXHandshakeWaitMs) return processError(3024, nullptr);
        ZMXSleep(kEmptyReadPauseMs);
        rc = mpCommPipe->readPipe(header, kHeader, &got);
    }
    if (rc != 0) return processError(rc, nullptr);
    ZMXMessage message(nullptr);
    ZMXMsgHdr h{};
    message.setHeaderStruct(header, &h);
    message.translateHeaderStruct(&h);
    // A non-zero word 4 is taken as a refusal. It ends the open with 6007 before any reply is
    // written.
    if (h.ulWord[4] != 0) return processError(6007, "");
    if (mode != SESS_DEFERRED_REPLY_MODE)
        if (uint32_t written = writeEmptyMessage()) return processError(written, nullptr);
    return 0;
}

uint32_t ZMXAsyncSingleSession::openWithName(const char* symbolicName, uint32_t mode, uint32_t timeout,
                                             uint32_t server) {
    // A session can be opened again without a close: the earlier pipe goes first. If the new one
    // cannot be allocated, the pointer is null and send and receive answer 6003.
    delete mpCommPipe;
    mulHandshakeState = SESS_HS_IDLE;
    mpCommPipe = new (std::nothrow) ZMXAsyncCommPipe(getErrorStructPointer(), 0, 1024);
    if (!mpCommPipe) return setPrimaryError(1, "Memory Allocation Error!");
    // The pipe learns the INI file here only, so a name set on an open session counts from the
    // next openWithName.
    if (mpszINIFileName)
        if (uint32_t rc = mpCommPipe->setINIFileName(mpszINIFileName)) return processError(rc, nullptr);
    // The name must leave room for its terminator in the 128 bytes: 127 characters pass, 128 are
    // refused.
    if (!symbolicName || std::strlen(symbolicName) >= sizeof mszServerName)
        return setPrimaryError(6009, "Error Configuring Session with Symbolic Name (%s).", symbolicName);
    // Stored before the pipe is configured, because processError puts this name into the 6009 text
    // if that fails.
    std::snprintf(mszServerName, sizeof mszServerName, "%s", symbolicName);
    if (uint32_t rc = mpCommPipe->configurePipeFromName(symbolicName)) return processError(rc, nullptr);

    if (server) {
        uint32_t rc = 0;
        switch (mode) {
        case SESS_BLOCKING_MODE: rc = mpCommPipe->makePipe(PIPE_BLOCKING_MODE); break;
        case SESS_NON_BLOCKING_MODE: rc = mpCommPipe->makePipe(PIPE_NON_BLOCKING_MODE); break;
        case SESS_TIMEOUT_MODE: rc = mpCommPipe->makePipe(PIPE_TIMEOUT_MODE, timeout); break;
        case SESS_CONFIGURED_MODE: rc = mpCommPipe->makePipe(PIPE_CONFIGURED_MODE, timeout); break;
        default: break;
        }
        if (rc == 0) rc = mpCommPipe->connectPipe();
        if (rc != 0) return processError(rc, nullptr);
        // The server path registers no callback and leaves the handshake state at SESS_HS_IDLE, so
        // the return code, not getHandshakeState, tells whether it is open.
        return serverHandshake(mode);
    }

    // Registered before openPipe so that the first event already finds its session. The pipe is
    // given the address of this member, so the session must stay in place while events can come.
    mCallBack.session = this;
    if (uint32_t rc = mpCommPipe->registerCallBack(SessionCallBack)) return rc;
    if (uint32_t rc = mpCommPipe->registerUserData(&mCallBack)) return rc;
    uint32_t rc = 0;
    switch (mode) {
    case SESS_NON_BLOCKING_MODE: rc = mpCommPipe->openPipe(PIPE_NON_BLOCKING_MODE); break;
    case SESS_TIMEOUT_MODE: rc = mpCommPipe->openPipe(PIPE_TIMEOUT_MODE, timeout); break;
    case SESS_CONFIGURED_MODE: rc = mpCommPipe->openPipe(PIPE_CONFIGURED_MODE, timeout); break;
    default: break;
    }
    // For a client, 0 does not mean that the partner has answered; that is what SESS_EVENT_OPEN
    // reports.
    return rc ? processError(rc, nullptr) : 0;
}

void ZMXAsyncSingleSession::sessionCallBack(ZMXSessionCallBackBlock* block, uint32_t event) {
    auto tell = [&](uint32_t what) {
        if (block && block->callBack) block->callBack(block->userData, what, this);
    };
    // Passed on in every state and without changing it; it is the one event a user can hear before
    // the open.
    if (event == SESS_EVENT_NOTIFY) {
        tell(SESS_EVENT_NOTIFY);
        return;
    }
    switch (mulHandshakeState) {
    case SESS_HS_IDLE:
        // If the write fails the state stays idle, and the next write event tries again.
        if (event == SESS_EVENT_WRITE && mpCommPipe && writeEmptyMessage() == 0) mulHandshakeState = SESS_HS_SENT;
        break;
    case SESS_HS_SENT:
        if (event == SESS_EVENT_READ && mpCommPipe) {
            char header[kHeader] = {};
            uint32_t got = 0;
            if (mpCommPipe->readPipe(header, kHeader, &got) != 0 || got < kHeader) break;
            ZMXMessage message(nullptr);
            ZMXMsgHdr h{};
            message.setHeaderStruct(header, &h);
            message.translateHeaderStruct(&h);
            if (h.ulWord[4] != 0) {
                mulHandshakeState = SESS_HS_REFUSED;
            } else {
                // Set before the user is told, so a callback that asks getHandshakeState during
                // the open event sees the session connected.
                mulHandshakeState = SESS_HS_CONNECTED;
                tell(SESS_EVENT_OPEN);
            }
        }
        break;
    case SESS_HS_CONNECTED:
        // The state is left before the user hears of the close: a user who saw it may look at once.
        if (event == SESS_EVENT_CLOSE) mulHandshakeState = SESS_HS_IDLE;
        // The state is read again after the callback returns, so the callback must not delete the
        // session.
        tell(event);
        break;
    default: break;
    }
    // A refusal set above returns to idle within the same call, so SESS_HS_REFUSED does not last.
    // A close during the handshake also ends here, without the user being told.
    if (event == SESS_EVENT_CLOSE || mulHandshakeState == SESS_HS_REFUSED) mulHandshakeState = SESS_HS_IDLE;
}

uint32_t ZMXAsyncSingleSession::send(ZMXMessage* message) {
    // The handshake state is not checked here: a client should wait for SESS_EVENT_OPEN before
    // sending.
    if (!mpCommPipe) return setPrimaryError(6003, kNotOpen);
    if (!message) return processError(3015, nullptr);
    const void* network = nullptr;
    uint32_t size = 0, written = 0;
    message->getNetworkMessage(&network);
    message->getMessageSize(&size);
    if (uint32_t rc = mpCommPipe->writePipe(network, size, &written)) return processError(rc, nullptr);
    return 0;
}

uint32_t ZMXAsyncSingleSession::receive(ZMXMessage* message) {
    if (!mpCommPipe) return setPrimaryError(6003, kNotOpen);
    if (!message) return processError(3030, nullptr);
    uint32_t got = 0, rc = 0;
    // Empty means that a new message begins. Its header is only peeked, so the read below still
    // gets the message from its first byte.
    if (mPartial.empty()) {
        char header[kHeader] = {};
        // Up to ten peeks without a pause; if all find nothing, 3017 goes out as 6004.
        for (int tries = 0; tries < 10; ++tries) {
            rc = mpCommPipe->peekPipe(header, kHeader, &got);
            if (rc != 3017) break;
        }
        if (rc != 0) return processError(rc, nullptr);
        ZMXMsgHdr h{};
        message->setHeaderStruct(header, &h);
        message->translateHeaderStruct(&h);
        // Word 0 counts the header as well as the data, so it is the full number of bytes to read.
        uint32_t length = h.ulWord[0];
        // A length that cannot hold its own header, or beyond the session's limit, is not a message.
        if (length < kHeader || length > kZMXMaxSessionMessage) return processError(3030, nullptr);
        mulExpected = length;
    }
    // A message that arrives in pieces is kept with the session until it is whole: a receive that
    // finds only part of it answers 3030 and the next one goes on where it stopped.
    const size_t have = mPartial.size();
    // With 100 bytes expected and 40 held, the buffer grows to 100 and 60 are asked for at offset
    // 40. If 25 come it is cut to 65, and the next call asks for 35.
    mPartial.resize(mulExpected);
    rc = mpCommPipe->readPipe(mPartial.data() + have, mulExpected - static_cast<uint32_t>(have), &got);
    if (got > mulExpected - have) got = mulExpected - static_cast<uint32_t>(have);
    mPartial.resize(have + got);
    // 3017 and 3030 only mean that the rest is not here yet, so the bytes are kept. Other codes
    // discard the partial message.
    if (rc != 0 && rc != 3017 && rc != 3030) {
        mPartial.clear();
        return processError(rc, nullptr);
    }
    // The caller sees this as 6013, the same code as for a bad length.
    if (mPartial.size() < mulExpected) return processError(3030, nullptr);
    rc = message->setNetworkMessage(mPartial.data(), mulExpected);
    // Cleared only after the message has been set from these bytes, and also when that failed, so
    // the next receive starts at a new header.
    mPartial.clear();
    mPartial.shrink_to_fit();
    return rc ? processError(rc, nullptr) : 0;
}

// The user's callback, its data and the INI file name survive, so a later openWithName uses them
// again. A second close does no harm.
uint32_t ZMXAsyncSingleSession::close() {
    delete mpCommPipe;
    mpCommPipe = nullptr;
    mPartial.clear();
    mulHandshakeState = SESS_HS_IDLE;
    return 0;
}

uint32_t ZMXAsyncSingleSession::setSessTimeOut(uint32_t timeout) {
    // Without a pipe the value is not remembered, so the timeout has to be set after openWithName.
    if (!mpCommPipe) return 0;
    return mpCommPipe->setPipeTimeOut(timeout);
}

uint32_t ZMXAsyncSingleSession::getSessTimeOut(uint32_t* timeout) {
    if (!mpCommPipe) return timeout ? *timeout : 0;
    if (timeout) *timeout = mpCommPipe->getPipeTimeOut();
    return 0;
}

uint32_t ZMXAsyncSingleSession::setINIFileName(const char* name) {
    std::free(mpszINIFileName);
    mpszINIFileName = nullptr;
    // Null removes the stored name, and the next open then gives the pipe no INI file.
    if (!name) return 0;
    mpszINIFileName = strdup(name);
    return mpszINIFileName ? 0 : setPrimaryError(1, "Memory Allocation Error!");
}

uint32_t ZMXAsyncSingleSession::registerCallBack(ZMXSessionCallBack callBack, void* userData) {
    if (!callBack) return 6018;
    mCallBack.callBack = callBack;
    // Data already registered wins: after registerUserData(a), registering a callback with b keeps
    // a. To replace it, call registerUserData.
    if (userData && !mCallBack.userData) mCallBack.userData = userData;
    mulCallBackRegistered = 1;
    return 0;
}

uint32_t ZMXAsyncSingleSession::registerUserData(void* userData) {
    // Null is ignored, so data once set can be replaced but not cleared.
    if (userData) mCallBack.userData = userData;
    return 0;
}

uint32_t ZMXAsyncSingleSession::returnToList() { return 0; }

uint32_t ZMXAsyncSingleSession::setMsgChkVal(ZMXMessage* message, uint32_t value) {
    SetMsgChkVal(message, value);
    return 0;
}
