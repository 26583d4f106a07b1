// The facade pipe: configuration by symbolic name, file or record; state checks; the timeout mode.
#include "comm/ducts/zmxcommpipe.h"

#include "comm/ducts/facadedisplay.h"

#include "comm/ducts/zmxasyncwinsock.h"
#include "comm/ducts/zmxcpic.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "comm/bedrock/zmxos.h"
#include "comm/ducts/pipe_texts.h"
#include "comm/ducts/zmxwinsock.h"
#include "platform/comm/zmxutil.h"
#include "platform/os/os.h"

// Puts one pipe in front of whichever transport a protocol number selects, and adds the retries
// that give a non-blocking transport a timeout. The three configuring calls settle the protocol,
// let replacePipe build the transport and pass the same configuration on to it. After that a
// server end goes through makePipe and connectPipe, a client end through openPipe, and both
// exchange data until closePipe. The forwarding calls first test mboolIsInitialized, which is set
// only once a transport exists, so they use mpCommPipe without a null test.
static const char* const kNotConnected = "The Comm Pipe is not in a connected state!";
static const char* const kBadTimeout = "The specified timeout time is invalid!";
// Timeouts count these pauses: a value of 50 means about 5 seconds, plus the time the tries
// themselves take.
static constexpr uint32_t kRetryPauseMs = 100;

ZMXCommPipe::ZMXCommPipe(ZMXErrorStruct* errorStruct, uint32_t protocol, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), mpCommPipe(nullptr), mulCommProtocol(protocol),
      mulPipeTimeOut(0), mulIniMode(0), mulConstructedProtocol(protocol) {}

// The facade owns the transport. It is disconnected before it is closed and closed before it is
// deleted.
ZMXCommPipe::~ZMXCommPipe() {
    if (!mpCommPipe) return;
    if (mpCommPipe->isPipeConnected()) mpCommPipe->disconnectPipe();
    if (mpCommPipe->isPipeMade() || mpCommPipe->isPipeOpened()) mpCommPipe->closePipe();
    delete mpCommPipe;
}

// Takes one key and value of the INI section while configurePipeFromName parses it. Unknown keys
// still answer 0, because the transport later reads the same section for its own settings.
uint32_t ZMXCommPipe::assign(char* value, char* key) {
    if (!value || !key) return 0;
    if (std::strcmp(key, "PIPE_PROTOCOL") == 0) {
        mulCommProtocol = convertStrToProtocol(value);
    } else if (std::strcmp(key, "PIPE_MODE") == 0) {
        uint32_t mode = 0;
        if (std::strcmp(value, "PIPE_BLOCKING_MODE") == 0) mode = PIPE_BLOCKING_MODE;
        else if (std::strcmp(value, "PIPE_NON_BLOCKING_MODE") == 0) mode = PIPE_NON_BLOCKING_MODE;
        else if (std::strcmp(value, "PIPE_TIMEOUT_MODE") == 0) mode = PIPE_TIMEOUT_MODE;
        // An unknown mode word changes nothing, so mulIniMode stays at the 0 set before parsing
        // and a later request for the configured mode can be answered with 3033.
        if (mode) mulPipeMode = mulIniMode = mode;
    } else if (std::strcmp(key, "PIPE_TIMEOUT_VALUE") == 0) {
        // Text that does not start with a number gives 0, which the two-argument makePipe reports
        // as 3034 if the configured mode is the timeout mode.
        mulPipeTimeOut = static_cast<uint32_t>(std::atol(value));
    }
    return 0;
}

// Answers whether the protocol is known, not whether an object was made: for a known protocol
// without memory it returns 1 and leaves null in out. replacePipe needs both to tell 3001 from the
// memory error.
uint32_t ZMXCommPipe::createCommPipe(uint32_t protocol, ZMXAbstractCommPipe** out) {
    *out = nullptr;
    if (protocol == PIPE_WIN31_WINSOCK_PROTOCOL) {
        *out = new (std::nothrow) ZMXWin31WinSockPipe(getErrorStructPointer(), getDefaultPeekBufferMemorySize());
        return 1;
    }
    if (protocol == PIPE_WIN31_WINCPIC_PROTOCOL) {
        *out = new (std::nothrow) ZMXWINCPICPipe(getErrorStructPointer(), getDefaultPeekBufferMemorySize());
        return 1;
    }
    if (protocol == PIPE_WIN31_LWG_WINSOCK_PROTOCOL) {
        *out = new (std::nothrow) ZMXWin31LWGWinSockPipe(getErrorStructPointer(), getDefaultPeekBufferMemorySize());
        return 1;
    }
    return CreateCommPipe(protocol, out, getErrorStructPointer(), getDefaultPeekBufferMemorySize());
}

// Steps shared by the three ways of configuring: the old transport goes, a new one is created.
uint32_t ZMXCommPipe::replacePipe() {
    // The old transport goes before the new one is tried, so a failure below leaves the facade
    // with none.
    if (mpCommPipe) {
        if (mpCommPipe->isPipeConnected()) mpCommPipe->disconnectPipe();
        if (mpCommPipe->isPipeMade() || mpCommPipe->isPipeOpened()) mpCommPipe->closePipe();
        delete mpCommPipe;
        mpCommPipe = nullptr;
    }
    // Clearing the flags first keeps the rule that an initialized facade has a transport; after a
    // failure the operations answer 3005 and never reach the null pointer.
    mboolIsInitialized = mboolIsPipeOpened = mboolIsPipeMade = mboolIsPipeConnected = 0;
    ZMXAbstractCommPipe* created = nullptr;
    if (!createCommPipe(mulCommProtocol, &created)) return setPrimaryError(3001, "Comm Pipe Protocol is invalid!");
    if (!created) return setPrimaryError(1, kZMXMemoryError);
    mpCommPipe = created;
    return 0;
}

// The section is read twice: here for protocol, mode and timeout, then by the new transport. A
// failure of the first reading is reported as 3027 with the detail as secondary error; a failure
// of the second returns the transport's own code.
uint32_t ZMXCommPipe::configurePipeFromName(const char* symbolicName) {
    if (!symbolicName) return setPrimaryError(3026, "The Comm Pipe Symbolic Name cannot be NULL!");
    ZMXINIFile reader(getErrorStructPointer(), nullptr);
    // The caller's file, or zmxpipes.ini, comes first; the one named in ZMXPIPESINI is tried only
    // when that cannot be opened.
    uint32_t rc = reader.openINIFile(getINIFileName() ? getINIFileName() : "zmxpipes.ini");
    const char* fromEnvironment = std::getenv("ZMXPIPESINI");
    if (rc != 0 && fromEnvironment && *fromEnvironment) rc = reader.openINIFile(fromEnvironment);
    if (rc == 0) {
        // Values of an earlier configuration must not survive, since a protocol still at 0 after
        // parsing is how a missing PIPE_PROTOCOL is noticed.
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
        // The reader reports into the same error structure, so its code and text are moved to the
        // secondary error before 3027 replaces the primary one.
        setSecondaryError(getPrimaryError(), "%s", getPrimaryErrorMsg());
        return setPrimaryError(3027, kConfigByName, symbolicName);
    }
    if (uint32_t made = replacePipe()) return made;
    // File name and profile are handed over first, because the transport gets only the symbolic
    // name and looks up the section itself.
    rc = getINIFileName() ? mpCommPipe->setINIFileName(getINIFileName()) : 0;
    if (getProfileHandle()) mpCommPipe->setProfileHandle(getProfileHandle());
    if (rc == 0) rc = mpCommPipe->configurePipeFromName(symbolicName);
    mboolIsInitialized = rc == 0 ? 1 : 0;
    return rc;
}

// A protocol already known, from the constructor or an earlier configuration, is kept. Otherwise
// the first line of the file must carry PIPE_PROTOCOL.
uint32_t ZMXCommPipe::configurePipe(const char* path) {
    if (mulCommProtocol == 0) {
        FILE* file = path ? os::OpenFile(path, "r") : nullptr;
        if (!file) return setPrimaryError(3006, "Error locating configuration file : (%s)!", path);
        char line[256], value[256];
        bool ok = ZMXReadLine(file, line) && ParseStringToken(line, "PIPE_PROTOCOL", value);
        std::fclose(file);
        if (!ok) return setPrimaryError(3007, "There is an error in configuration file : (%s)!", path);
        mulCommProtocol = convertStrToProtocol(value);
    }
    if (uint32_t rc = replacePipe()) return rc;
    uint32_t rc = mpCommPipe->configurePipe(path);
    mboolIsInitialized = rc == 0 ? 1 : 0;
    return rc;
}

uint32_t ZMXCommPipe::initializePipe(void* record) {
    // The protocol is the record's second 32-bit word, as in CPICPipeInfo. Copying bytes makes no
    // demand on the record's alignment.
    if (mulCommProtocol == 0 && record) std::memcpy(&mulCommProtocol, static_cast<char*>(record) + 4, 4);
    if (uint32_t rc = replacePipe()) return rc;
    uint32_t rc = mpCommPipe->initializePipe(record);
    mboolIsInitialized = rc == 0 ? 1 : 0;
    return rc;
}

// Answers 0 when the pipe can carry data. Either state is enough, because a client end is opened
// while a server end is connected.
uint32_t ZMXCommPipe::notConnected() {
    return (!isPipeOpened() && !isPipeConnected()) ? setPrimaryError(3019, kNotConnected) : 0;
}

uint32_t ZMXCommPipe::makePipe(uint32_t mode) {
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

// Splits the mode in two: transportMode is what the transport is made with, effective is what the
// facade remembers. For PIPE_TIMEOUT_MODE and 50 the transport is made non-blocking, while
// mulPipeMode holds the timeout mode and so turns on the retries in connectPipe, readPipe and
// peekPipe.
uint32_t ZMXCommPipe::makePipe(uint32_t mode, uint32_t timeout) {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    uint32_t transportMode = 0, effective = 0;
    if (mode == PIPE_CONFIGURED_MODE) {
        effective = mulIniMode;
        transportMode = mulIniMode;
        if (mulIniMode == PIPE_TIMEOUT_MODE) {
            if (!mulPipeTimeOut)
                return setPrimaryError(3034, "There was no (or an invalid) pipe timeout value specified in the .INI file!");
            transportMode = PIPE_NON_BLOCKING_MODE;
        }
    } else if (mode == PIPE_BLOCKING_MODE || mode == PIPE_NON_BLOCKING_MODE) {
        effective = transportMode = mode;
    } else if (mode == PIPE_TIMEOUT_MODE) {
        if (!timeout) return setPrimaryError(3031, kBadTimeout);
        mulPipeTimeOut = timeout;
        transportMode = PIPE_NON_BLOCKING_MODE;
        effective = PIPE_TIMEOUT_MODE;
    }
    if (uint32_t rc = mpCommPipe->makePipe(transportMode)) return rc;
    mboolIsPipeMade = 1;
    mulPipeMode = effective;
    return 0;
}

// In the timeout mode a failed connect is repeated whatever its code. A timeout of 3 gives three
// tries, each followed by a pause, about 300 ms in all, and then 3024.
uint32_t ZMXCommPipe::connectPipe() {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (!isPipeMade()) return setPrimaryError(3036, "The comm pipe has not been made; use makePipe()!");
    uint32_t rc = mpCommPipe->connectPipe();
    if (rc != 0 && mulPipeMode == PIPE_TIMEOUT_MODE) {
        for (uint32_t failed = 1; rc != 0 && failed <= mulPipeTimeOut; ++failed) {
            ZMXSleep(kRetryPauseMs);
            if (failed == mulPipeTimeOut) break;
            rc = mpCommPipe->connectPipe();
        }
        if (rc != 0) return setPrimaryError(3024, kTimedOut);
    }
    if (rc != 0) return rc;
    mboolIsPipeConnected = 1;
    return 0;
}

uint32_t ZMXCommPipe::disconnectPipe() {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (uint32_t rc = notConnected()) return rc;
    if (uint32_t rc = mpCommPipe->disconnectPipe()) return rc;
    mboolIsPipeConnected = 0;
    return 0;
}

uint32_t ZMXCommPipe::openPipe(uint32_t mode) {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (mode == PIPE_CONFIGURED_MODE) {
        if (!mulIniMode) return setPrimaryError(3033, kNoIniMode);
        mode = mulIniMode;
    }
    if (uint32_t rc = mpCommPipe->openPipe(mode)) return rc;
    mboolIsPipeOpened = 1;
    mulPipeMode = mode;
    return 0;
}

uint32_t ZMXCommPipe::openPipe(uint32_t mode, uint32_t timeout) {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (mode == PIPE_CONFIGURED_MODE) {
        mode = mulIniMode;
        timeout = mulPipeTimeOut;
    }
    if (mode != PIPE_TIMEOUT_MODE) return openPipe(mode);
    if (!timeout) return setPrimaryError(3031, kBadTimeout);
    mulPipeTimeOut = timeout;
    uint32_t rc = openPipe(PIPE_NON_BLOCKING_MODE);
    for (uint32_t failed = 1; rc != 0; ++failed) {
        ZMXSleep(kRetryPauseMs);
        if (failed >= timeout) return setPrimaryError(3024, kTimedOut);
        rc = openPipe(PIPE_NON_BLOCKING_MODE);
    }
    // The one-argument openPipe has just recorded the non-blocking mode, so this must come after
    // it, or later reads and peeks would not be retried.
    mulPipeMode = PIPE_TIMEOUT_MODE;
    return 0;
}

uint32_t ZMXCommPipe::writeAvailable(const void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (uint32_t rc = notConnected()) return rc;
    return mpCommPipe->writeAvailable(buffer, length, count);
}

// The waiting is left to the transport instead of retryInTimeoutMode. Its limit is in
// milliseconds, so a timeout of 50 becomes 5000; other modes set 0, which also clears the limit of
// an earlier write.
uint32_t ZMXCommPipe::writePipe(const void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (uint32_t rc = notConnected()) return rc;
    // In the timeout mode the whole write, waits for room included, has the pipe's timeout.
    mpCommPipe->setWriteWait(mulPipeMode == PIPE_TIMEOUT_MODE ? mulPipeTimeOut * kRetryPauseMs : 0);
    return mpCommPipe->writePipe(buffer, length, count);
}

// Gives the transport's read the signature retryInTimeoutMode takes. The state checks are missing
// because readPipe makes them once, before the first try.
uint32_t ZMXCommPipe::readOnce(void* buffer, uint32_t length, uint32_t* count) {
    return mpCommPipe->readPipe(buffer, length, count);
}

uint32_t ZMXCommPipe::peekOnce(void* buffer, uint32_t length, uint32_t* count) {
    return mpCommPipe->peekPipe(buffer, length, count);
}

// One try, and in the timeout mode further tries 100 ms apart; a read resumes after the bytes
// already received.
uint32_t ZMXCommPipe::retryInTimeoutMode(uint32_t (ZMXCommPipe::*operation)(void*, uint32_t, uint32_t*),
                                         void* buffer, uint32_t length, uint32_t* count, bool resume) {
    uint32_t done = 0, got = 0;
    uint32_t rc = (this->*operation)(buffer, length, &got);
    done = got;
    if (mulPipeMode == PIPE_TIMEOUT_MODE) {
        // Code 3018 means a broken pipe, which waiting cannot mend, so it ends the loop at once.
        for (uint32_t failed = 1; rc != 0 && rc != 3018; ++failed) {
            ZMXSleep(kRetryPauseMs);
            if (failed >= mulPipeTimeOut) break;
            got = 0;
            // A read of 100 bytes that got 40 next asks for 60 at offset 40, and done grows to
            // 100. A peek removes nothing, so each try starts again at the front of the buffer and
            // its count replaces the last one.
            if (resume)
                rc = (this->*operation)(static_cast<char*>(buffer) + done, length - done, &got), done += got;
            else
                rc = (this->*operation)(buffer, length, &got), done = got;
        }
        if (rc != 0 && rc != 3018 && rc != 3030) rc = setPrimaryError(3024, kTimedOut);
    }
    // Set on failure too, so a caller that gets 3024 still learns how many bytes its buffer holds.
    if (count) *count = done;
    return rc;
}

uint32_t ZMXCommPipe::readPipe(void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (uint32_t rc = notConnected()) return rc;
    return retryInTimeoutMode(&ZMXCommPipe::readOnce, buffer, length, count, true);
}

uint32_t ZMXCommPipe::peekPipe(void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (uint32_t rc = notConnected()) return rc;
    return retryInTimeoutMode(&ZMXCommPipe::peekOnce, buffer, length, count, false);
}

uint32_t ZMXCommPipe::closePipe() {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXNotInitialized);
    if (!isPipeMade() && !isPipeOpened()) return setPrimaryError(3019, kNotConnected);
    if (uint32_t rc = mpCommPipe->closePipe()) return rc;
    mboolIsPipeOpened = 0;
    // Taken from the transport rather than cleared, as the transport decides whether a made end
    // outlives the close.
    mboolIsPipeMade = mpCommPipe->isPipeMade();
    mboolIsPipeConnected = mpCommPipe->isPipeConnected();
    return 0;
}

uint32_t ZMXCommPipe::getPipeProtocol() { return mulCommProtocol; }
uint32_t ZMXCommPipe::getPipeTimeOut() { return mulPipeTimeOut; }

uint32_t ZMXCommPipe::setPipeTimeOut(uint32_t timeout) {
    if (timeout == 0) return setPrimaryError(3031, kBadTimeout);
    mulPipeTimeOut = timeout;
    return 0;
}

// These three ask the transport rather than the facade's own flags, and answer 0 while there is
// none.
uint32_t ZMXCommPipe::isPipeOpened() { return mpCommPipe ? mpCommPipe->isPipeOpened() : 0; }
uint32_t ZMXCommPipe::isPipeMade() { return mpCommPipe ? mpCommPipe->isPipeMade() : 0; }
uint32_t ZMXCommPipe::isPipeConnected() { return mpCommPipe ? mpCommPipe->isPipeConnected() : 0; }
// The INI section can set mulPipeMode before a transport exists, so 0 is answered until there is
// one.
uint32_t ZMXCommPipe::getPipeMode() { return mpCommPipe ? mulPipeMode : 0; }

void ZMXCommPipe::displayPipeMode(std::ostream& out) { ZMXDisplayFacadePipeMode(out, mulPipeMode); }

void ZMXCommPipe::display(std::ostream& out) {
    out << "============== ZMXCommPipe ==============\n";
    ZMXAbstractCommPipe::display(out);
    // The transport pointer can be null here, as display may run before any configuration.
    ZMXDisplayFacadeProtocol(out, mulCommProtocol, mpCommPipe);
}

std::ostream& operator<<(std::ostream& out, ZMXCommPipe& pipe) {
    pipe.display(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, ZMXCommPipe* pipe) {
    if (pipe) pipe->display(out);
    else out << "NULL Pipe Pointer";
    return out;
}
