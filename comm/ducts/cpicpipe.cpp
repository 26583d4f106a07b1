// The CPI-C pipe's conversation logic: configuration, accept and allocate, the send turn, chunked
// writes with one flush, reads that follow the partner's turns, and the close of a conversation.
#include "comm/ducts/zmxcpic.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "comm/bedrock/zmxos.h"
#include "comm/ducts/pipe_texts.h"
#include "platform/comm/zmxutil.h"
#include "platform/os/os.h"

// Portable codes the logic tests (see mapReturnCode).
enum : int32_t {
    // Raw results from the ZMX calls may use other numbers. They are compared through
    // unmapReturnCode, which turns one of these into the raw number, or through
    // mlLastPortableCode, which holds one of these.
    P_OK = 0,
    P_DEALLOCATED_ABEND = 11,
    P_DEALLOCATED_NORMAL = 12,
    P_RESOURCE_FAILURE_NO_RETRY = 20,
    P_UNSUCCESSFUL = 22,
    P_OPERATION_INCOMPLETE = 28,
    // The last two are not return codes. This one is compared with mapDataRcvd and P_SEND_RECEIVED
    // with mapStatusRcvd, so neither belongs in the switch of setErrorValues.
    P_INCOMPLETE_DATA = 3,
    P_SEND_RECEIVED = 1,
};

static const char* const kKeyMissing = "The key (%s) was not found in the INI File : (%s)!";
static const char* const kConnectError = "There was an error Connecting the Server Comm Pipe!";
static const char* const kReadError = "There was an error Reading the Comm Pipe!";

ZMXGenericCPICPipe::ZMXGenericCPICPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), mConversationId{}, mulProtocol(0), mszSystemName{},
      mszLocalTPName{}, mlLastPortableCode(0), mszServerPassword{}, mszServerUserId{}, mulUseSecurity(0),
      musConversationState(CPIC_STATE_RESET), mulDeallocatePending(0), mlLastReturnCode(0), mTransferBuffer{} {}

ZMXGenericCPICPipe::~ZMXGenericCPICPipe() {
    // The credentials go with the pipe.
    std::memset(mszServerPassword, 0, sizeof mszServerPassword);
    std::memset(mszServerUserId, 0, sizeof mszServerUserId);
}

// configurePipeFromName hands this object to the INI reader and then judges the section by the
// fields set here. Unknown keys are therefore passed over with 0, and a missing key is reported
// there, not here.
uint32_t ZMXGenericCPICPipe::assign(char* value, char* key) {
    if (!value || !key) return 0;
    if (std::strcmp(key, "PIPE_PROTOCOL") == 0) {
        mulProtocol = convertStrToProtocol(value);
    } else if (std::strcmp(key, "SYSTEM_NAME") == 0) {
        // Exactly 8 characters, padded with blanks.
        std::snprintf(mszSystemName, sizeof mszSystemName, "%-8.8s", value);
        // Padding turns an empty value into eight blanks, which would pass the later test for a
        // missing SYSTEM_NAME. Clearing the first character keeps it recognisable as missing,
        // while "ABC" stays as "ABC" and five blanks.
        if (*value == '\0') mszSystemName[0] = '\0';
    } else if (std::strcmp(key, "LOCAL_TP_NAME") == 0) {
        std::snprintf(mszLocalTPName, sizeof mszLocalTPName, "%.8s", value);
    } else if (std::strcmp(key, "UseSecurity") == 0) {
        mulUseSecurity = (value[0] == 'Y' || value[0] == 'y') ? 1 : 0;
    }
    return 0;
}

uint32_t ZMXGenericCPICPipe::notInitialized() {
    return setPrimaryError(3005, "The Comm Pipe has not been initialized!");
}

// A broken or empty conversation outranks the caller's own code. With mlLastPortableCode at 12,
// failWith(3016, ...) records and returns 3018 and the given text is not used. This is why
// connectPipe and openPipe set that field to P_OK before their first call.
uint32_t ZMXGenericCPICPipe::failWith(uint32_t code, const char* text) {
    if (uint32_t mapped = setErrorValues()) return mapped;
    return setPrimaryError(code, "%s", text);
}

// Answers 0, with the primary error untouched, when the last code has no special meaning; failWith
// then uses its own arguments.
uint32_t ZMXGenericCPICPipe::setErrorValues() {
    switch (mlLastPortableCode) {
    case P_DEALLOCATED_ABEND:
    case P_DEALLOCATED_NORMAL:
    case P_RESOURCE_FAILURE_NO_RETRY: return setPrimaryError(3018, "The Comm Pipe connection has been broken!");
    case P_UNSUCCESSFUL: return setPrimaryError(3017, "The Comm Pipe contains no data to read!");
    default: return 0;
    }
}

// ---- configuration -------------------------------------------------------------------------

uint32_t ZMXGenericCPICPipe::configurePipeFromName(const char* symbolicName) {
    // Dropped first, so that each early return below leaves a pipe that refuses work until it is
    // configured again.
    mboolIsInitialized = 0;
    if (!symbolicName) return setPrimaryError(3026, "The Comm Pipe Symbolic Name cannot be NULL!");
    ZMXINIFile reader(getErrorStructPointer(), nullptr);
    uint32_t rc = reader.openINIFile(getINIFileName() ? getINIFileName() : "zmxpipes.ini");
    const char* fromEnvironment = std::getenv("ZMXPIPESINI");
    // The environment variable is a fallback, tried when the set or default file name could not be
    // opened.
    if (rc != 0 && fromEnvironment && *fromEnvironment) rc = reader.openINIFile(fromEnvironment);
    if (rc != 0) {
        // The reader reported into the primary slot. Its error has to move to the secondary slot
        // before 3027 overwrites it.
        setSecondaryError(getPrimaryError(), "%s", getPrimaryErrorMsg());
        return setPrimaryError(3027, kConfigByName, symbolicName);
    }
    // Values from an earlier configuration must go, or a key absent from this section would look
    // present in the checks below.
    mulProtocol = 0;
    mszSystemName[0] = mszLocalTPName[0] = '\0';
    uint32_t parsed = reader.parseINIsection(symbolicName, this);
    // Has to follow the parse, because UseSecurity comes from the section. The user ID and
    // password are taken from the profile, and a lookup that fails is not an error here.
    if (mulUseSecurity && getProfileHandle()) {
        char* value = nullptr;
        if (ProfGetVarValue(getProfileHandle(), symbolicName, "SERVERUID", &value) == 1 && value)
            std::snprintf(mszServerUserId, sizeof mszServerUserId, "%.10s", value);
        value = nullptr;
        if (ProfGetVarValue(getProfileHandle(), symbolicName, "SERVERPWD", &value) == 1 && value)
            std::snprintf(mszServerPassword, sizeof mszServerPassword, "%.8s", value);
    }
    // Names the first problem in a fixed order. A failed parse reports the section name itself,
    // since the keys mean nothing then.
    const char* missing = nullptr;
    if (parsed != 0) missing = symbolicName;
    else if (mulProtocol == 0) missing = "PIPE_PROTOCOL";
    else if (mszSystemName[0] == '\0') missing = "SYSTEM_NAME";
    else if (mszLocalTPName[0] == '\0') missing = "LOCAL_TP_NAME";
    if (missing) {
        setSecondaryError(2100, kKeyMissing, missing, reader.getFileName());
        return setPrimaryError(3027, kConfigByName, symbolicName);
    }
    mboolIsInitialized = 1;
    return 0;
}

// Expects three lines in exactly this order: PIPE_PROTOCOL, SYSTEM_NAME, LOCAL_TP_NAME. The chain
// of tests stops at the first line that does not fit. Values are gathered in local buffers, so a
// bad file leaves the earlier names in place, although the pipe no longer counts as initialized.
uint32_t ZMXGenericCPICPipe::configurePipe(const char* path) {
    mboolIsInitialized = 0;
    FILE* file = path ? os::OpenFile(path, "r") : nullptr;
    if (!file) return setPrimaryError(3006, "Error locating configuration file : (%s)!", path);
    char line[256], protocol[256], system[256], tp[256];
    bool ok = ZMXReadLine(file, line) && ParseStringToken(line, "PIPE_PROTOCOL", protocol) && isValidProtocolStr(protocol) &&
              ZMXReadLine(file, line) && ParseStringToken(line, "SYSTEM_NAME", system) && ZMXReadLine(file, line) &&
              ParseStringToken(line, "LOCAL_TP_NAME", tp);
    std::fclose(file);
    if (!ok || !*system || !*tp) return setPrimaryError(3007, "There is an error in configuration file : (%s)!", path);
    mulProtocol = convertStrToProtocol(protocol);
    std::snprintf(mszSystemName, sizeof mszSystemName, "%-8.8s", system);
    std::snprintf(mszLocalTPName, sizeof mszLocalTPName, "%.8s", tp);
    mboolIsInitialized = 1;
    return 0;
}

uint32_t ZMXGenericCPICPipe::initializePipe(void* record) {
    mboolIsInitialized = 0;
    if (!record) return setPrimaryError(3010, "The Comm Pipe protocol is wrong for the Comm Pipe!");
    CPICPipeInfo info;
    // The record must hold at least a full CPICPipeInfo. Working on a copy avoids any alignment
    // demand on the pointer and lets the terminators below be written without changing the
    // caller's data.
    std::memcpy(&info, record, sizeof info);
    if (info.ulProtocol != PIPE_WIN31_WINCPIC_PROTOCOL)
        return setPrimaryError(3010, "The Comm Pipe protocol is wrong for the Comm Pipe!");
    info.szSystemName[sizeof info.szSystemName - 1] = '\0';
    info.szLocalTPName[sizeof info.szLocalTPName - 1] = '\0';
    mulProtocol = info.ulProtocol;
    std::snprintf(mszSystemName, sizeof mszSystemName, "%-8.8s", info.szSystemName);
    std::snprintf(mszLocalTPName, sizeof mszLocalTPName, "%.8s", info.szLocalTPName);
    mboolIsInitialized = 1;
    return 0;
}

// ---- server and client ---------------------------------------------------------------------

uint32_t ZMXGenericCPICPipe::makePipe(uint32_t mode) {
    if (!mboolIsInitialized) return notInitialized();
    if (mode != PIPE_BLOCKING_MODE && mode != PIPE_NON_BLOCKING_MODE)
        return setPrimaryError(3011, "The specified Pipe Mode is invalid!");
    mulPipeMode = mode;
    // No partner is contacted yet; connectPipe does that. The flag also makes closePipe take its
    // short server path.
    mboolIsPipeMade = 1;
    musConversationState = CPIC_STATE_RESET;
    return 0;
}

// The local TP name has to be set before the accept, since it decides which incoming conversations
// belong to this program. An accept that answers "incomplete" is no failure in blocking mode:
// ZMXWaitForConversation then waits for the client.
uint32_t ZMXGenericCPICPipe::connectPipe() {
    if (!mboolIsInitialized) return notInitialized();
    std::memset(mConversationId, 0, sizeof mConversationId);
    mlLastPortableCode = P_OK;
    if (ZMXSetLocalTPName() != 0) return failWith(3012, kConnectError);
    int32_t accepted = ZMXAcceptConversation();
    bool incomplete = accepted == unmapReturnCode(P_OPERATION_INCOMPLETE);
    if (mulPipeMode != PIPE_NON_BLOCKING_MODE && accepted != 0 && !incomplete) return failWith(3012, kConnectError);
    if (mulPipeMode == PIPE_NON_BLOCKING_MODE) {
        if (ZMXSetReceiveType() != 0 || ZMXSetPrepareToReceive() != 0) return failWith(3012, kConnectError);
    } else if (incomplete && ZMXWaitForConversation() != 0) {
        return failWith(3012, kConnectError);
    }
    mboolIsPipeConnected = 1;
    // A deferred end left by an earlier conversation would make the first read of this one fail
    // with 3018.
    mulDeallocatePending = 0;
    musConversationState = CPIC_STATE_RECEIVE;  // the client speaks first
    return 0;
}

// CPI-C lets a program deallocate normally from the send state, so a server that is still
// receiving asks for the turn first. If either step fails, the pipe stays marked as connected and
// its state is kept.
uint32_t ZMXGenericCPICPipe::disconnectPipe() {
    if (!mboolIsInitialized) return notInitialized();
    if (musConversationState == CPIC_STATE_RECEIVE && ZMXRequestToSend() != 0)
        return setPrimaryError(3013, "There was an error Disconnecting the Server Comm Pipe!");
    if (ZMXDeallocateConversation() != 0)
        return setPrimaryError(3013, "There was an error Disconnecting the Server Comm Pipe!");
    mboolIsPipeConnected = 0;
    musConversationState = CPIC_STATE_RESET;
    return 0;
}

uint32_t ZMXGenericCPICPipe::openPipe(uint32_t mode) {
    if (!mboolIsInitialized) return notInitialized();
    if (mode != PIPE_BLOCKING_MODE && mode != PIPE_NON_BLOCKING_MODE)
        return setPrimaryError(3011, "The specified Pipe Mode is invalid!");
    mulPipeMode = mode;
    musConversationState = CPIC_STATE_RESET;
    mlLastPortableCode = P_OK;
    // The order is fixed by CPI-C: initiating creates the conversation, its characteristics are
    // set next, and allocating starts it. The opener then holds the send turn, which matches the
    // receive state that connectPipe gives the server.
    if (ZMXInitiateConversation() != 0) return failWith(3014, kOpenError);
    if (mode == PIPE_NON_BLOCKING_MODE && (ZMXSetReceiveType() != 0 || ZMXSetPrepareToReceive() != 0))
        return failWith(3014, kOpenError);
    if (ZMXAllocateConversation() != 0) return failWith(3014, kOpenError);
    mulDeallocatePending = 0;
    musConversationState = CPIC_STATE_SEND;
    mboolIsPipeOpened = 1;
    return 0;
}

// Reports only the result of the request. writePipe ignores it and looks at musConversationState
// afterwards, so a write goes on only if the state has become send.
uint32_t ZMXGenericCPICPipe::requestSendState() { return static_cast<uint32_t>(ZMXRequestToSend()); }

// ---- data ----------------------------------------------------------------------------------

uint32_t ZMXGenericCPICPipe::writePipe(const void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return notInitialized();
    if (musConversationState == CPIC_STATE_RECEIVE) requestSendState();
    if (musConversationState != CPIC_STATE_SEND) return failWith(3015, kWriteError);
    const char* bytes = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < length) {
        // The chunk passes through mTransferBuffer and so is held to kZMXCPICBufferSize.
        // calculateMaxBufferSize must answer at least 1 while bytes remain, or the loop would not
        // advance.
        uint32_t chunk = std::min<uint32_t>(calculateMaxBufferSize(bytes + done, length - done), kZMXCPICBufferSize);
        std::memcpy(mTransferBuffer, bytes + done, chunk);
        int32_t rts = 0;
        if (ZMXSend(mTransferBuffer, static_cast<int32_t>(chunk), &rts) != 0) {
            // Counts the chunks the send call accepted. They have not been flushed, so the partner
            // may not have them.
            if (count) *count = done;
            return failWith(3015, kWriteError);
        }
        done += chunk;
    }
    // One flush pushes out all chunks, and it also runs for a write of length 0. If it fails, the
    // count stays 0 although every send succeeded.
    if (ZMXFlush() != 0) return failWith(3015, kWriteError);
    if (count) *count = done;
    return 0;
}

uint32_t ZMXGenericCPICPipe::readPipe(void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return notInitialized();
    // The previous read got the last data together with the partner's normal end and returned the
    // data as a success. The end is reported now, and once, because the flag is cleared. No call
    // is made here, so the codes are set by hand; failWith maps them to 3018 instead of 3016.
    if (mulDeallocatePending) {
        mulDeallocatePending = 0;
        mlLastReturnCode = unmapReturnCode(P_DEALLOCATED_NORMAL);
        mlLastPortableCode = P_DEALLOCATED_NORMAL;
        setSecondaryError(static_cast<uint32_t>(mlLastReturnCode), "");
        return failWith(3016, kReadError);
    }
    char* out = static_cast<char*>(buffer);
    uint32_t got = 0;
    // Bytes already peeked come first (not while the peek itself is filling its buffer).
    if (!isPeeking() && !isPeekBufferNull()) {
        // With 10 bytes held and 30 wanted, 10 come from the peek buffer and the loop below
        // receives 20. If the copy fails, the error is recorded but the read goes on from the
        // conversation with nothing taken.
        uint32_t held = std::min(getPeekBufferLength(), length);
        if (held > 0) {
            if (readFromPeekBuffer(out, held) == 0) got = held;
            else setPrimaryError(3016, "%s", kReadError);
        }
    }
    // A non-blocking pipe has to give the turn away explicitly before it receives. In blocking
    // mode this is left to the receive itself, which under CPI-C passes the turn when issued from
    // the send state.
    if (got < length && musConversationState == CPIC_STATE_SEND && mulPipeMode == PIPE_NON_BLOCKING_MODE) {
        if (ZMXPrepareToReceive() != 0) return failWith(3016, kReadError);
        musConversationState = CPIC_STATE_RECEIVE;
    }
    int32_t dataReceived = 0, status = 0, rts = 0;
    while (got < length) {
        int32_t received = 0;
        int32_t want = static_cast<int32_t>(std::min<uint32_t>(length - got, kZMXCPICBufferSize));
        int32_t rc = ZMXReceive(mTransferBuffer, want, &dataReceived, &received, &status, &rts);
        // Data that arrives with the partner's normal end must not be lost, so it counts as a
        // success and the end is kept for the next read. Without data the end is an error at once.
        if (rc == unmapReturnCode(P_DEALLOCATED_NORMAL) && received > 0) {
            mulDeallocatePending = 1;
            rc = 0;
        } else if (rc != 0) {
            if (count) *count = got;
            return failWith(3016, kReadError);
        }
        // A receive can bring the turn and no data. The state is updated here because the loop
        // does not stop for it.
        if (received == 0 && mapStatusRcvd(status) == P_SEND_RECEIVED) musConversationState = CPIC_STATE_SEND;
        // Keeps the copy inside both buffers even if the reported count is negative or larger than
        // was asked for.
        received = std::clamp<int32_t>(received, 0, want);
        std::memcpy(out + got, mTransferBuffer, static_cast<size_t>(received));
        got += static_cast<uint32_t>(received);
        // Nothing can follow the partner's end, so this read may return 0 with a count below
        // length.
        if (mulDeallocatePending) break;
    }
    if (count) *count = got;
    musConversationState = mapStatusRcvd(status) == P_SEND_RECEIVED ? CPIC_STATE_SEND : CPIC_STATE_RECEIVE;
    // The bytes already delivered are valid although the result is not 0. If a record of 100 bytes
    // is read with a length of 40, the count is 40 and the code 3004, and further reads fetch the
    // rest.
    if (mapDataRcvd(dataReceived) == P_INCOMPLETE_DATA)
        return setPrimaryError(3004, "There is more data that can be read from the Comm Pipe!");
    return 0;
}

// The reply is read only after the whole request was written and flushed. A failed write returns
// at once and leaves count untouched, since count describes the reply alone.
uint32_t ZMXGenericCPICPipe::transactPipe(const void* request, uint32_t requestLength, void* reply,
                                          uint32_t replyLength, uint32_t* count) {
    uint32_t written = 0;
    if (uint32_t rc = writePipe(request, requestLength, &written)) return rc;
    return readPipe(reply, replyLength, count);
}

uint32_t ZMXGenericCPICPipe::closePipe() {
    if (!mboolIsInitialized) return notInitialized();
    // On the server side the conversation itself is ended by disconnectPipe, so closing only
    // forgets that the pipe was made.
    if (mboolIsPipeMade) {
        mboolIsPipeMade = 0;
        musConversationState = CPIC_STATE_RESET;
        return 0;
    }
    if (!mboolIsPipeOpened) return 0;
    // The client takes the partner's last turn before it deallocates.
    int32_t dataReceived = 0, received = 0, status = 0, rts = 0;
    // A receive of length 0 collects the status without any data.
    int32_t rc = ZMXReceive(nullptr, 0, &dataReceived, &received, &status, &rts);
    // The partner has asked to send but the turn has not come back, so the status is collected one
    // more time.
    if (rc == 0 && mapStatusRcvd(status) != P_SEND_RECEIVED && mapRqstToSendRcvd(rts) == 1)
        rc = ZMXReceive(nullptr, 0, &dataReceived, &received, &status, &rts);
    // Cleared before the result is examined, so a failed close is not repeated: the next closePipe
    // returns 0.
    mboolIsPipeOpened = 0;
    if (rc != 0) {
        musConversationState = CPIC_STATE_RESET;
        return setPrimaryError(3021, "%s", kCloseError);
    }
    if (mapStatusRcvd(status) != P_SEND_RECEIVED) {
        musConversationState = CPIC_STATE_RESET;
        return setPrimaryError(3021, "%s", kCloseError);
    }
    if (ZMXDeallocateConversation() != 0) return failWith(3021, kCloseError);
    musConversationState = CPIC_STATE_RESET;
    return 0;
}
