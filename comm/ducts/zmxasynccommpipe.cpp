// The asynchronous facade: configuration, state checks and the timeout mode of reads and peeks.
#include "comm/ducts/zmxasynccommpipe.h"

#include "comm/ducts/facadedisplay.h"

#include <new>

#include "comm/ducts/zmxasyncwinsock.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

#include "comm/bedrock/zmxos.h"
#include "comm/ducts/pipe_texts.h"
#include "platform/comm/zmxutil.h"
#include "platform/os/os.h"

// Drives one asynchronous WinSock transport for its caller: it settles the protocol, creates the
// transport, checks state and forwards the calls. Each configuration entry point goes through
// replacePipe, which discards the old transport and builds a new one, and then has that transport
// configure itself. Only success there sets mboolIsInitialized, which the pipe operations test
// before they use mpCommPipe. The callback and user datum live in the current transport, so they
// must be registered after configuration and before openPipe, whose connect step answers 3037 or
// 3038 without them. Reads and peeks share one loop that repeats only in timeout mode.
static const char* const kInvalidProtocol = "Comm Pipe Protocol is invalid!";
static const char* const kNotInitializedOpen =
    "The comm pipe is not initialized,                           use initializePipe() or configurePipe() first!";

// A protocol of 0 leaves the choice to the configuration file or the initialization record. No
// transport exists until a configuration call reaches replacePipe.
ZMXAsyncCommPipe::ZMXAsyncCommPipe(ZMXErrorStruct* errorStruct, uint32_t protocol, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), ZMXAbstractAsyncCommPipe(errorStruct, defaultPeekSize),
      mpCommPipe(nullptr), mulCommProtocol(protocol), mulIniMode(0) {}

ZMXAsyncCommPipe::~ZMXAsyncCommPipe() { dropPipe(); }

// Takes the transport down from the outside in: disconnect, close, delete. Clearing the pointer
// makes a second call do nothing, so the destructor can follow an earlier drop.
void ZMXAsyncCommPipe::dropPipe() {
    if (!mpCommPipe) return;
    if (mpCommPipe->isPipeConnected()) mpCommPipe->disconnectPipe();
    // Either state is enough to need a close, since a pipe can be made without being opened.
    if (mpCommPipe->isPipeMade() || mpCommPipe->isPipeOpened()) mpCommPipe->closePipe();
    delete mpCommPipe;
    mpCommPipe = nullptr;
}

// Called back while parseINIsection walks the section. It answers 0 in every case, so an unknown
// key or an unknown mode name is passed over and leaves the fields as they were.
uint32_t ZMXAsyncCommPipe::assign(char* value, char* key) {
    if (!value || !key) return 0;
    if (std::strcmp(key, "PIPE_PROTOCOL") == 0) {
        mulCommProtocol = convertStrToProtocol(value);
    } else if (std::strcmp(key, "PIPE_MODE") == 0) {
        // Both fields are set because closePipe zeroes mulPipeMode, while mulIniMode keeps the
        // configured mode for a later PIPE_CONFIGURED_MODE.
        if (std::strcmp(value, "PIPE_NON_BLOCKING_MODE") == 0) mulPipeMode = mulIniMode = PIPE_NON_BLOCKING_MODE;
        else if (std::strcmp(value, "PIPE_TIMEOUT_MODE") == 0) mulPipeMode = mulIniMode = PIPE_TIMEOUT_MODE;
    } else if (std::strcmp(key, "PIPE_TIMEOUT_VALUE") == 0) {
        // Text that is not a number gives 0, which makePipe with a timeout later refuses with 3034
        // in configured timeout mode.
        mulPipeTimeOut = static_cast<uint32_t>(std::atol(value));
    }
    return 0;
}

// The callback is stored only in the transport, so it has to be registered again after any call
// that replaces the transport.
uint32_t ZMXAsyncCommPipe::registerCallBack(ZMXPipeCallBack callBack) {
    if (!mpCommPipe) return setPrimaryError(3005, kZMXNotInitialized);
    return mpCommPipe->registerCallBack(callBack);
}

uint32_t ZMXAsyncCommPipe::registerUserData(void* userData) {
    if (!mpCommPipe) return setPrimaryError(3005, kZMXNotInitialized);
    return mpCommPipe->registerUserData(userData);
}

uint32_t ZMXAsyncCommPipe::setPipeProtocol(uint32_t protocol) {
    // The range is checked before the drop, so a refused value leaves the present transport
    // working. Zero passes, and makes the next configurePipe take the protocol from its file.
    if (protocol > PIPE_WIN31_HOSTX_PROTOCOL) return setPrimaryError(3001, kInvalidProtocol);
    dropPipe();
    mulCommProtocol = protocol;
    return 0;
}

uint32_t ZMXAsyncCommPipe::createCommPipe(uint32_t protocol, ZMXAbstractAsyncCommPipe** out) {
    // Only protocol 7 has an asynchronous transport.
    *out = nullptr;
    if (protocol != PIPE_WIN31_ASYNC_PROTOCOL) return 0;
    *out = new (std::nothrow) ZMXAsyncWin31WinSockPipe(getErrorStructPointer(), getDefaultPeekBufferMemorySize());
    // 1 means the protocol is known, not that the allocation worked: *out is still null when
    // memory ran out, and replacePipe turns that into error 1 instead of 3001.
    return 1;
}

// The old transport goes first, so a failure here leaves none at all. The flags are cleared with
// it, and later operations then answer 3005 instead of using a null pointer.
uint32_t ZMXAsyncCommPipe::replacePipe() {
    dropPipe();
    mboolIsInitialized = mboolIsPipeOpened = mboolIsPipeMade = mboolIsPipeConnected = 0;
    ZMXAbstractAsyncCommPipe* created = nullptr;
    if (!createCommPipe(mulCommProtocol, &created)) return setPrimaryError(3001, kInvalidProtocol);
    if (!created) return setPrimaryError(1, kZMXMemoryError);
    mpCommPipe = created;
    return 0;
}

uint32_t ZMXAsyncCommPipe::configurePipeFromName(const char* symbolicName) {
    if (!symbolicName) return setPrimaryError(3026, "The Comm Pipe Symbolic Name cannot be NULL!");
    ZMXINIFile reader(getErrorStructPointer(), nullptr);
    uint32_t rc = reader.openINIFile(getINIFileName() ? getINIFileName() : "zmxpipes.ini");
    const char* fromEnvironment = std::getenv("ZMXPIPESINI");
    // The environment's file is only a fallback, tried when the named or default file does not
    // open.
    if (rc != 0 && fromEnvironment && *fromEnvironment) rc = reader.openINIFile(fromEnvironment);
    if (rc == 0) {
        // Clears what an earlier configuration left, so that a protocol still 0 after parsing
        // shows that the section did not supply one.
        mulPipeMode = mulIniMode = 0;
        mulCommProtocol = 0;
        rc = reader.parseINIsection(symbolicName, this);
        if (rc == 0 && mulCommProtocol == 0) {
            setSecondaryError(2100, "The key (%s) was not found in the INI File : (%s)!", "PIPE_PROTOCOL",
                              reader.getFileName());
            return setPrimaryError(3027, kConfigByName, symbolicName);
        }
    }
    if (rc != 0) {
        // The cause is copied to the secondary error before 3027 overwrites the primary one.
        setSecondaryError(getPrimaryError(), "%s", getPrimaryErrorMsg());
        return setPrimaryError(3027, kConfigByName, symbolicName);
    }
    if (uint32_t made = replacePipe()) return made;
    rc = getINIFileName() ? mpCommPipe->setINIFileName(getINIFileName()) : 0;
    // The transport reads the same section again for its own settings; the facade has kept only
    // protocol, mode and timeout.
    if (rc == 0) rc = mpCommPipe->configurePipeFromName(symbolicName);
    mboolIsInitialized = rc == 0 ? 1 : 0;
    return rc;
}

uint32_t ZMXAsyncCommPipe::configurePipe(const char* path) {
    // A protocol that is already set wins, and the file is then read only by the transport.
    if (mulCommProtocol == 0) {
        FILE* file = path ? os::OpenFile(path, "r") : nullptr;
        if (!file) return setPrimaryError(3006, "Error locating configuration file : (%s)!", path);
        char line[256], value[256];
        // Just one line is read here, so PIPE_PROTOCOL has to be found on it.
        bool ok = ZMXReadLine(file, line) && ParseStringToken(line, "PIPE_PROTOCOL", value);
        std::fclose(file);
        if (!ok) return setPrimaryError(3007, "There is an error in configuration file : (%s)!", path);
        // A name that matches none of these leaves the protocol 0, and replacePipe then refuses it
        // with 3001.
        if (std::strcmp(value, "PIPE_WIN31_WINSOCK_PROTOCOL") == 0) mulCommProtocol = PIPE_WIN31_WINSOCK_PROTOCOL;
        else if (std::strcmp(value, "PIPE_WIN31_ASYNC_PROTOCOL") == 0) mulCommProtocol = PIPE_WIN31_ASYNC_PROTOCOL;
        else if (std::strcmp(value, "PIPE_WIN31_WINCPIC_PROTOCOL") == 0) mulCommProtocol = PIPE_WIN31_WINCPIC_PROTOCOL;
    }
    if (uint32_t rc = replacePipe()) return rc;
    uint32_t rc = mpCommPipe->configurePipe(path);
    mboolIsInitialized = rc == 0 ? 1 : 0;
    return rc;
}

uint32_t ZMXAsyncCommPipe::initializePipe(void* record) {
    // The protocol is the four bytes at offset 4 of the record, used only when none was chosen
    // before.
    if (mulCommProtocol == 0 && record) std::memcpy(&mulCommProtocol, static_cast<char*>(record) + 4, 4);
    // Checked ahead of replacePipe, so a wrong protocol does not cost the caller the existing
    // transport.
    if (mulCommProtocol != PIPE_WIN31_ASYNC_PROTOCOL) return setPrimaryError(3001, kInvalidProtocol);
    if (uint32_t rc = replacePipe()) return rc;
    uint32_t rc = mpCommPipe->initializePipe(record);
    mboolIsInitialized = rc == 0 ? 1 : 0;
    return rc;
}

uint32_t ZMXAsyncCommPipe::makePipe(uint32_t mode) {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (mode == PIPE_CONFIGURED_MODE) {
        if (!mulIniMode) return setPrimaryError(3033, kNoIniMode);
        mode = mulIniMode;
    }
    if (uint32_t rc = mpCommPipe->makePipe(mode)) return rc;
    mboolIsPipeMade = 1;
    mulPipeMode = mode;
    return 0;
}

// Splits timeout mode in two: the transport is made non-blocking, while the facade remembers
// PIPE_TIMEOUT_MODE so that retryInTimeoutMode does the waiting. With configured mode the timeout
// argument is ignored and the value from the INI file counts.
uint32_t ZMXAsyncCommPipe::makePipe(uint32_t mode, uint32_t timeout) {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    uint32_t transportMode = 0, effective = 0;
    if (mode == PIPE_CONFIGURED_MODE) {
        if (!mulIniMode) return setPrimaryError(3033, kNoIniMode);
        effective = transportMode = mulIniMode;
        if (mulIniMode == PIPE_TIMEOUT_MODE) {
            if (!mulPipeTimeOut)
                return setPrimaryError(3034, "There was no (or an invalid) pipe timeout value specified in the .INI file!");
            transportMode = PIPE_NON_BLOCKING_MODE;
        }
    } else if (mode == PIPE_BLOCKING_MODE || mode == PIPE_NON_BLOCKING_MODE) {
        effective = transportMode = mode;
    } else if (mode == PIPE_TIMEOUT_MODE) {
        if (!timeout) return setPrimaryError(3031, "The specified timeout time is invalid!");
        mulPipeTimeOut = timeout;
        transportMode = PIPE_NON_BLOCKING_MODE;
        effective = PIPE_TIMEOUT_MODE;
    }
    if (uint32_t rc = mpCommPipe->makePipe(transportMode)) return rc;
    mboolIsPipeMade = 1;
    mulPipeMode = effective;
    return 0;
}

uint32_t ZMXAsyncCommPipe::connectPipe() {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    uint32_t rc = mpCommPipe->connectPipe();
    // The error is raised again so that the facade's own timeout text accompanies the code.
    if (rc == 3024) return setPrimaryError(3024, kTimedOut);
    if (rc != 0) return rc;
    mboolIsPipeConnected = 1;
    return 0;
}

uint32_t ZMXAsyncCommPipe::disconnectPipe() {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (uint32_t rc = mpCommPipe->disconnectPipe()) return rc;
    mboolIsPipeConnected = 0;
    return 0;
}

uint32_t ZMXAsyncCommPipe::openPipe(uint32_t mode) {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (mode == PIPE_CONFIGURED_MODE) {
        if (!mulIniMode) return setPrimaryError(3033, kNoIniMode);
        mode = mulIniMode;
    }
    uint32_t used = mode == PIPE_TIMEOUT_MODE ? PIPE_NON_BLOCKING_MODE : mode;
    // Looks at the mode in force before this call, so it must come before mulPipeMode is
    // overwritten below.
    bool timed = mulPipeMode == PIPE_NON_BLOCKING_MODE || mulPipeMode == PIPE_TIMEOUT_MODE;
    // The transport starts a timer of this value times 100 ms for the socket, so 30 gives 3000 ms;
    // 0 starts none.
    mpCommPipe->setPipeTimeOut(timed ? mulPipeTimeOut : 0);
    // The mode is in place before the transport opens: its monitor may call back at once, on its
    // own thread, and its reads look at the mode.
    const uint32_t previous = mulPipeMode;
    mulPipeMode = used;
    if (uint32_t rc = mpCommPipe->openPipe(used)) {
        mulPipeMode = previous;
        return rc;
    }
    mboolIsPipeOpened = 1;
    return 0;
}

uint32_t ZMXAsyncCommPipe::openPipe(uint32_t mode, uint32_t) {
    if (!mboolIsInitialized) return setPrimaryError(3005, kNotInitializedOpen);
    if (mode == PIPE_CONFIGURED_MODE) mode = mulIniMode;
    uint32_t rc = openPipe(mode);
    if (rc == 3024) return setPrimaryError(3024, kTimedOut);
    return rc;
}

uint32_t ZMXAsyncCommPipe::transactPipe(const void*, uint32_t, void*, uint32_t, uint32_t*) { return 0; }

uint32_t ZMXAsyncCommPipe::getCommProtocol() { return mulCommProtocol; }

uint32_t ZMXAsyncCommPipe::writePipe(const void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    return mpCommPipe->writePipe(buffer, length, count);
}

// Outside timeout mode this makes a single attempt. In timeout mode mulPipeTimeOut is the number
// of attempts, each failure followed by 100 ms of sleep: with 3, three failed attempts take about
// 300 ms and end in 3024.
uint32_t ZMXAsyncCommPipe::retryInTimeoutMode(bool read, void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (!isPipeOpened() && !isPipeConnected()) return setPrimaryError(3019, "The Comm Pipe is not in a connected state!");
    char* bytes = static_cast<char*>(buffer);
    uint32_t done = 0, got = 0;
    auto once = [&](uint32_t at) {
        got = 0;
        uint32_t rc = read ? mpCommPipe->readPipe(bytes + at, length - at, &got) : mpCommPipe->peekPipe(bytes, length, &got);
        // A read consumes data, so its pieces add up: 4 of 10 bytes, then a retry for 6 at offset
        // 4. A peek consumes nothing and starts over at 0.
        done = read ? done + got : got;
        return rc;
    };
    uint32_t rc = once(0);
    if (mulPipeMode == PIPE_TIMEOUT_MODE) {
        // 3018 ends the loop at once and is returned as it is.
        for (uint32_t failed = 1; rc != 0 && rc != 3018; ++failed) {
            ZMXSleep(100);
            if (failed >= mulPipeTimeOut) break;
            rc = once(read ? done : 0);
        }
        // 3030 is retried like other errors, but keeps its own code when the attempts run out.
        if (rc != 0 && rc != 3018 && rc != 3030) rc = setPrimaryError(3024, kTimedOut);
    }
    // Bytes gathered before a failure are reported too, so the count matters even when the result
    // is an error.
    if (count) *count = done;
    return rc;
}

uint32_t ZMXAsyncCommPipe::readPipe(void* buffer, uint32_t length, uint32_t* count) {
    return retryInTimeoutMode(true, buffer, length, count);
}

uint32_t ZMXAsyncCommPipe::peekPipe(void* buffer, uint32_t length, uint32_t* count) {
    return retryInTimeoutMode(false, buffer, length, count);
}

uint32_t ZMXAsyncCommPipe::closePipe() {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (uint32_t rc = mpCommPipe->closePipe()) return rc;
    mboolIsPipeOpened = 0;
    // Asked of the transport, because closing may leave the pipe made. Initialization stays, so
    // the pipe can be opened again without a new configuration.
    mboolIsPipeMade = mpCommPipe->isPipeMade();
    mulPipeMode = 0;
    return 0;
}

// These queries ask the transport instead of the facade's own flags, and answer 0 while there is
// none.
uint32_t ZMXAsyncCommPipe::isPipeOpened() { return mpCommPipe ? mpCommPipe->isPipeOpened() : 0; }
uint32_t ZMXAsyncCommPipe::isPipeMade() { return mpCommPipe ? mpCommPipe->isPipeMade() : 0; }
uint32_t ZMXAsyncCommPipe::isPipeConnected() { return mpCommPipe ? mpCommPipe->isPipeConnected() : 0; }
uint32_t ZMXAsyncCommPipe::getPipeMode() { return mpCommPipe ? mulPipeMode : 0; }

void ZMXAsyncCommPipe::displayPipeMode(std::ostream& out) { ZMXDisplayFacadePipeMode(out, mulPipeMode); }

void ZMXAsyncCommPipe::display(std::ostream& out) {
    out << "============== ZMXAsyncCommPipe ==============\n";
    ZMXAbstractCommPipe::display(out);
    ZMXDisplayFacadeProtocol(out, mulCommProtocol, mpCommPipe);
}
