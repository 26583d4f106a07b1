// The abstract pipe: flags, INI file name and profile, the generic peek buffer and the dump.
#include "comm/ducts/zmxpipe.h"

#include <new>

#include "comm/ducts/zmxhostx.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <ostream>

#include "platform/comm/zmxutil.h"

// Supplies what pipes have in common whatever carries their bytes: state flags that start at 0 and
// are tested here, the INI name and profile handle, and a text dump. Peeking is built on the
// derived class's own readPipe, which consumes data, so peekPipe keeps what it has read in a peek
// buffer and answers repeated peeks from there. A derived readPipe that relies on this has to take
// those bytes first, through readFromPeekBuffer, or data would be delivered out of order. The two
// functions at the end add one more protocol, by name and by creation.
const char* const kZMXMemoryError = "Memory Allocation Error!";
const char* const kZMXNotInitialized =
    "The comm pipe is not initialized,                           use intializePipe() or configurePipe() first!";
const char* const kZMXTransportNotInitialized = "The Comm Pipe has not been initialized!";

static constexpr uint32_t kLocalPeekSize = 1024;

// A peek size of 0 becomes 1024 because S_Units divides by it. The peek buffer itself is made by
// the first peekPipe.
ZMXAbstractCommPipe::ZMXAbstractCommPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : mboolIsInitialized(0), mboolIsPipeOpened(0), mboolIsPipeMade(0), mboolIsPipeConnected(0), mulPipeMode(0),
      mpszINIFileName(nullptr), mpProfile(nullptr), mpszPeekBuffer(nullptr), mulPeekBufferLength(0),
      mulPeekBufferMemorySize(0), mulDefaultPeekBufferMemorySize(defaultPeekSize ? defaultPeekSize : 1024),
      mboolIsPeeking(0) {
    setErrorStructPointer(errorStruct);
}

ZMXAbstractCommPipe::~ZMXAbstractCommPipe() {
    ZMXReleaseBuffer(mpszPeekBuffer);
    std::free(mpszINIFileName);
}

// Keeps its own copy, so the caller may free name afterwards. Null clears the setting, and the
// TCP/IP pipe then falls back to zmxpipes.ini.
uint32_t ZMXAbstractCommPipe::setINIFileName(const char* name) {
    std::free(mpszINIFileName);
    mpszINIFileName = nullptr;
    if (!name) return 0;
    size_t length = std::strlen(name);
    mpszINIFileName = static_cast<char*>(std::calloc(length + 1, 1));
    if (!mpszINIFileName) return setPrimaryError(1, kZMXMemoryError);
    std::memcpy(mpszINIFileName, name, length);
    return 0;
}

// The pointer is borrowed and not released by the destructor: the profile must stay valid while a
// configuration by name or a read can still use it.
void ZMXAbstractCommPipe::setProfileHandle(_ProfileRec* profile) { mpProfile = profile; }

// Names match exactly, including case. Anything not listed goes to StringToProtocol, which answers
// PIPE_NULL_PROTOCOL for a name it does not know either.
uint32_t ZMXAbstractCommPipe::convertStrToProtocol(const char* name) {
    if (!name) return PIPE_NULL_PROTOCOL;
    if (std::strcmp(name, "PIPE_WIN31_WINSOCK_PROTOCOL") == 0) return PIPE_WIN31_WINSOCK_PROTOCOL;
    if (std::strcmp(name, "PIPE_WIN31_LWG_WINSOCK_PROTOCOL") == 0) return PIPE_WIN31_LWG_WINSOCK_PROTOCOL;
    if (std::strcmp(name, "PIPE_WIN31_ASYNC_PROTOCOL") == 0) return PIPE_WIN31_ASYNC_PROTOCOL;
    if (std::strcmp(name, "PIPE_WIN31_WINCPIC_PROTOCOL") == 0) return PIPE_WIN31_WINCPIC_PROTOCOL;
    return StringToProtocol(name);
}

// Sets the growth unit for later allocations; a peek buffer that already exists keeps its size.
void ZMXAbstractCommPipe::setDefaultPeekBufferSize(uint32_t size) { mulDefaultPeekBufferMemorySize = size ? size : 1024; }

// Reads through the pipe's own readPipe into the peek buffer at offset; "more data waiting"
// counts as success.
uint32_t ZMXAbstractCommPipe::readIntoPeekBuffer(uint32_t offset, uint32_t length, uint32_t* got) {
    // Set around the call so that a derived readPipe can ask isPeeking and tell this read from a
    // caller's. The buffer must already have room for offset + length bytes.
    mboolIsPeeking = 1;
    uint32_t rc = readPipe(mpszPeekBuffer + offset, length, got);
    mboolIsPeeking = 0;
    return rc == 3004 ? 0 : rc;
}

// Whole growth units that hold at least size bytes.
static uint64_t S_Units(uint64_t size, uint32_t unit) { return (size + unit - 1) / unit * unit; }

void ZMXAbstractCommPipe::setWriteWait(uint32_t) {}

uint32_t ZMXAbstractCommPipe::writeAvailable(const void* buffer, uint32_t length, uint32_t* count) {
    return writePipe(buffer, length, count);
}

// Answers from the peek buffer when it holds enough; otherwise reads just the shortfall through
// readPipe and keeps it. With 10 bytes held and 25 asked for, 15 are read at offset 10 and 25 are
// returned.
uint32_t ZMXAbstractCommPipe::peekPipe(void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    auto* out = static_cast<char*>(buffer);
    if (mpszPeekBuffer && mulPeekBufferLength >= length) {
        std::memcpy(out, mpszPeekBuffer, length);
        if (count) *count = length;
        return 0;
    }
    if (mpszPeekBuffer) {
        if (length > mulPeekBufferMemorySize) {
            // With a unit of 1024, a length of 1500 rounds to (1500 + 1023) / 1024 * 1024 = 2048.
            // The result is at least length, and so above the current size, which keeps the
            // unsigned subtraction below from wrapping.
            uint64_t wanted = S_Units(length, mulDefaultPeekBufferMemorySize);
            void* grown = mpszPeekBuffer;
            if (wanted > 0xFFFFFFFFu ||
                ZMXResizeBuffer(&grown, mulPeekBufferMemorySize, static_cast<uint32_t>(wanted) - mulPeekBufferMemorySize))
                return setPrimaryError(1, kZMXMemoryError);
            mpszPeekBuffer = static_cast<char*>(grown);
            mulPeekBufferMemorySize = static_cast<uint32_t>(wanted);
        }
        uint32_t got = 0;
        uint32_t rc = readIntoPeekBuffer(mulPeekBufferLength, length - mulPeekBufferLength, &got);
        // Bytes that arrived before a failure are kept and handed out together with the error
        // code.
        mulPeekBufferLength += got;
        std::memcpy(out, mpszPeekBuffer, mulPeekBufferLength);
        if (count) *count = mulPeekBufferLength;
        return rc;
    }
    // No peek buffer yet: a small request is read first into a local buffer.
    char local[kLocalPeekSize];
    uint32_t got = 0, rc = 0;
    // Reading into the local buffer first means that a failed read leaves the pipe without a peek
    // buffer, and the next peek starts here again.
    bool readLocally = length <= kLocalPeekSize;
    if (readLocally) {
        mboolIsPeeking = 1;
        rc = readPipe(local, length, &got);
        mboolIsPeeking = 0;
        if (rc == 3004) rc = 0;
        if (rc != 0) return rc;
    }
    // Length 0 is counted as 1 so that one whole unit is allocated instead of nothing.
    uint64_t size = S_Units(length ? length : 1, mulDefaultPeekBufferMemorySize);
    void* created = nullptr;
    if (size > 0xFFFFFFFFu || ZMXCreateBuffer(&created, static_cast<uint32_t>(size)))
        return setPrimaryError(1, kZMXMemoryError);
    mpszPeekBuffer = static_cast<char*>(created);
    mulPeekBufferMemorySize = static_cast<uint32_t>(size);
    if (readLocally)
        std::memcpy(mpszPeekBuffer, local, got);
    else
        rc = readIntoPeekBuffer(0, length, &got);
    mulPeekBufferLength = got;
    std::memcpy(out, mpszPeekBuffer, got);
    if (count) *count = got;
    return rc;
}

// Takes bytes out all or none: a request for more than is held copies nothing. Both cases return
// 0, so getPeekBufferLength has to be asked beforehand.
uint32_t ZMXAbstractCommPipe::readFromPeekBuffer(void* buffer, uint32_t length) {
    if (!mpszPeekBuffer || mulPeekBufferLength < length) return 0;
    std::memcpy(buffer, mpszPeekBuffer, length);
    // The ranges can overlap, hence memmove. Taking 4 of 10 bytes moves the other 6 to the front.
    std::memmove(mpszPeekBuffer, mpszPeekBuffer + length, mulPeekBufferLength - length);
    mulPeekBufferLength -= length;
    return 0;
}

static const char* S_Bool(uint32_t flag) { return flag ? "TRUE" : "FALSE"; }

void ZMXAbstractCommPipe::display() { display(std::cout); }

void ZMXAbstractCommPipe::display(std::ostream& out) {
    out << "========== ZMXAbstractCommPipe ==========\n";
    out << "Pipe Data                      :\n";
    out << "mboolIsInitialized             : " << S_Bool(mboolIsInitialized) << "\n";
    out << "mboolIsPipeOpened              : " << S_Bool(mboolIsPipeOpened) << "\n";
    out << "mboolIsPipeMade                : " << S_Bool(mboolIsPipeMade) << "\n";
    out << "mboolIsPipeConnected           : " << S_Bool(mboolIsPipeConnected) << "\n";
    out << "mulPipeMode                    : ";
    displayPipeMode(out);
    out << "mpTheErrorStruct                : \n";
    displayLastError(out);
    out << "mpszPeekBuffer                 : " << (mpszPeekBuffer ? "NOT NULL" : "NULL") << "\n";
    out << "mboolIsPeeking                 : " << S_Bool(mboolIsPeeking) << "\n";
    out << "mulPeekBufferLength            : " << mulPeekBufferLength << "\n";
    out << "mulPeekBufferMemorySize        : " << mulPeekBufferMemorySize << "\n";
    out << "mulDefaultPeekBufferMemorySize : " << mulDefaultPeekBufferMemorySize << "\n";
}

// Mode 0, the value before a pipe is made or opened, prints as invalid, as do the configured and
// timeout codes.
void ZMXAbstractCommPipe::displayPipeMode(std::ostream& out) {
    switch (mulPipeMode) {
    case PIPE_BLOCKING_MODE: out << "PIPE_BLOCKING_MODE"; break;
    case PIPE_NON_BLOCKING_MODE: out << "PIPE_NON_BLOCKING_MODE"; break;
    default: out << "Invalid Mode!"; break;
    }
    out << "\n";
}

uint32_t ZMXAbstractCommPipe::isInitialized() { return mboolIsInitialized; }
uint32_t ZMXAbstractCommPipe::isServerPipe() { return (isPipeMade() || isPipeConnected()) ? 1 : 0; }
uint32_t ZMXAbstractCommPipe::isClientPipe() { return isPipeOpened(); }
uint32_t ZMXAbstractCommPipe::isPipeOpened() { return mboolIsPipeOpened; }
uint32_t ZMXAbstractCommPipe::isPipeMade() { return mboolIsPipeMade; }
uint32_t ZMXAbstractCommPipe::isPipeConnected() { return mboolIsPipeConnected; }
uint32_t ZMXAbstractCommPipe::getPipeMode() { return mulPipeMode; }
uint32_t ZMXAbstractCommPipe::getDefaultPeekBufferMemorySize() { return mulDefaultPeekBufferMemorySize; }
uint32_t ZMXAbstractCommPipe::isPeekBufferNull() { return mpszPeekBuffer ? 0 : 1; }
uint32_t ZMXAbstractCommPipe::getPeekBufferLength() { return mulPeekBufferLength; }
uint32_t ZMXAbstractCommPipe::getPeekBufferMemorySize() { return mulPeekBufferMemorySize; }
uint32_t ZMXAbstractCommPipe::isPeeking() { return mboolIsPeeking; }

std::ostream& operator<<(std::ostream& out, ZMXAbstractCommPipe& pipe) {
    pipe.display(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, ZMXAbstractCommPipe* pipe) {
    if (pipe) pipe->display(out);
    return out;
}

ZMXAbstractAsyncCommPipe::ZMXAbstractAsyncCommPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), mulPipeTimeOut(0) {
    // The most derived class constructs the virtual base, so the size passed to it above may be
    // ignored; this call makes defaultPeekSize count regardless.
    setDefaultPeekBufferSize(defaultPeekSize);
}

uint32_t ZMXAbstractAsyncCommPipe::getPipeTimeOut() { return mulPipeTimeOut; }

uint32_t ZMXAbstractAsyncCommPipe::setPipeTimeOut(uint32_t timeout) {
    // A refusal leaves the earlier timeout in force.
    if (timeout == 0) return setPrimaryError(3031, "The specified timeout time is invalid!");
    mulPipeTimeOut = timeout;
    return 0;
}

uint32_t StringToProtocol(const char* name) {
    return name && std::strcmp(name, "PIPE_WIN31_HOSTX_PROTOCOL") == 0 ? PIPE_WIN31_HOSTX_PROTOCOL : PIPE_NULL_PROTOCOL;
}

uint32_t CreateCommPipe(uint32_t protocol, ZMXAbstractCommPipe** out, ZMXErrorStruct* errorStruct,
                        uint32_t defaultPeekSize) {
    // The factory knows one protocol beyond the facade's own: the host-exchange pipe.
    if (protocol != PIPE_WIN31_HOSTX_PROTOCOL || !out) return 0;
    *out = new (std::nothrow) ZMXWin31HOSTXPipe(errorStruct, defaultPeekSize);
    return 1;
}
