// The host-exchange pipe: configuration from the section and the profile, the terminal session
// shared through the usage count, the length-prefixed exchange in blocks, buffered replies,
// screen dumps and the log "ERROR.LOG".
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <sys/time.h>

#include "comm/bedrock/zmxos.h"
#include "comm/ducts/pipe_texts.h"
#include "comm/ducts/zmxhostx.h"
#include "platform/os/os.h"

using hostx::Get32, hostx::Put32, hostx::kBlockSize, hostx::kHostxBufferSize, hostx::kHostxCode,
      hostx::kHostxConfigured, hostx::kHostxConnectFlag, hostx::kHostxCount, hostx::kHostxD, hostx::kHostxDevice,
      hostx::kHostxHost, hostx::kHostxMessage, hostx::kHostxPath, hostx::kHostxQ, hostx::kHostxTimeout,
      hostx::kHostxTrace, hostx::kHostxTran, hostx::kHostxW, hostx::kHostxY, hostx::kMessageSize, hostx::kScreenSize,
      hostx::kSessionDevice, hostx::kSessionHost, hostx::kSessionOpen, hostx::kSessionPath, hostx::kXapiCode,
      hostx::kXapiFlag, hostx::kXapiKey, hostx::kXapiMessage, hostx::kXapiSession, hostx::kXapiTable,
      hostx::kXapiTableSize;

static const char* const kNotInitialized = "The Comm Pipe has not been initialized!";
static const char* const kBadFile = "There is an error in configuration file : (%s)!";
static const char* const kMemory = "Comm Pipe Memory Allocation Error!";
static constexpr uint32_t kScriptOk = 200;
static constexpr uint32_t kScriptFailed = 201;
// A message is preceded by its length in this many decimal digits, so 1234 bytes are announced as
// "00001234".
static constexpr uint32_t kPrefixDigits = 8;

namespace {

struct HostxEntries {
    xapiwrap_t xapiwrap = nullptr;
    hostxwrap_t hostxwrap = nullptr;
    dialwrap_t dialwrap = nullptr;
};
// One set of entry points serves every binding object in the process. It is replaced as a whole
// after all three were found, and a null entry makes the matching call answer 2702.
HostxEntries s_hostxEntries;

// The mutex is created on first use and deliberately not deleted, so a pipe destroyed during
// program exit can still lock it.
std::mutex& HostxBindMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

bool YesValue(const char* value) { return value[0] == 'Y' || value[0] == 'y'; }

}  // namespace

// ---- binding -------------------------------------------------------------------------------

ZMXHOSTXDLLClass::ZMXHOSTXDLLClass(ZMXErrorStruct* errorStruct) : mulHolds(0) { setErrorStructPointer(errorStruct); }

// Gives back each load this object made. The shared entries are cleared only when no load is left
// at all, because other pipes may still be calling through them.
ZMXHOSTXDLLClass::~ZMXHOSTXDLLClass() {
    std::lock_guard<std::mutex> lock(HostxBindMutex());
    for (; mulHolds > 0; --mulHolds) theDLL.unloadDLL();
    if (theDLL.getRefCount() == 0) s_hostxEntries = HostxEntries{};
}

uint32_t ZMXHOSTXDLLClass::loadHOSTXDLL() {
    std::lock_guard<std::mutex> lock(HostxBindMutex());
    ZMXErrorStruct* record = getErrorStructPointer();
    if (uint32_t rc = theDLL.loadDLL("HOSTXD7.DLL", record)) return rc;
    // Counted directly after the load and before the lookups, so a failed lookup still leaves a
    // hold for the destructor to release.
    ++mulHolds;
    // The addresses are collected here first. If one is missing, the set already in use stays as
    // it was.
    HostxEntries e;
    if (uint32_t rc = theDLL.loadProcAddr(reinterpret_cast<void**>(&e.xapiwrap), "xapiwrap", record)) return rc;
    if (uint32_t rc = theDLL.loadProcAddr(reinterpret_cast<void**>(&e.hostxwrap), "hostxwrap", record)) return rc;
    if (uint32_t rc = theDLL.loadProcAddr(reinterpret_cast<void**>(&e.dialwrap), "dialwrap", record)) return rc;
    s_hostxEntries = e;
    return 0;
}

// Answers 2702 when the entry point is not bound, so the caller sees an ordinary failure code
// instead of a call through a null pointer. The two wrappers below do the same.
uint16_t ZMXHOSTXDLLClass::xapiwrap(void* call, void* argument) {
    return s_hostxEntries.xapiwrap ? s_hostxEntries.xapiwrap(call, argument) : 2702;
}
uint16_t ZMXHOSTXDLLClass::hostxwrap(void* call, void* buffer) {
    return s_hostxEntries.hostxwrap ? s_hostxEntries.hostxwrap(call, buffer) : 2702;
}
uint16_t ZMXHOSTXDLLClass::dialwrap(void* call, void* argument) {
    return s_hostxEntries.dialwrap ? s_hostxEntries.dialwrap(call, argument) : 2702;
}

// ---- generic pipe --------------------------------------------------------------------------

ZMXGenericHOSTXPipe::ZMXGenericHOSTXPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), ZMXHOSTXDLLClass(errorStruct), mConfig{}, mSession{},
      mXapiCall{}, mHostxCall{}, mulUseScripts(0), mpDialogTable(nullptr), mcDisplay('Y'), mulDeviceNumber(0),
      mulTimeout(0), mszLogonScript("LOGON"), mszLogoffScript("LOGOFF"), mszErrorScript("ERRHANDL"), mcAuxHost(' '),
      mExchange{}, mpPending(nullptr), mulPendingSize(0), mulPendingPosition(0), mulLastCode(0) {
    Put32(mConfig, 0, 8);
    // The host letter is kept in both the session block and the call block. Whoever changes one
    // has to change the other, as assign and the AuxHost switch do.
    mSession[kSessionHost] = 'A';
    mHostxCall[kHostxD] = 'D';
    mHostxCall[kHostxHost] = 'A';
    mHostxCall[kHostxY] = 'Y';
    // The dialog table lives as long as the pipe: assign fills it, the scripts run against it and
    // the destructor ends it.
    HostDlgInitialize(&mpDialogTable);
}

ZMXGenericHOSTXPipe::~ZMXGenericHOSTXPipe() {
    // Covers a pipe that was marked open but got no session table; the derived destructor closes
    // an open pipe that has one.
    if (mboolIsPipeOpened) closePipe();
    freePending();
    if (mpDialogTable) HostDlgTerminate(&mpDialogTable);
}

// A null mpPending tells doBufferedRead that the next read starts a new reply, so the pointer and
// both counters are always reset together.
void ZMXGenericHOSTXPipe::freePending() {
    std::free(mpPending);
    mpPending = nullptr;
    mulPendingSize = mulPendingPosition = 0;
}

// The kind of the value's first token decides which keys are accepted. A known key with the wrong
// kind answers -1: "Timeout" with a word and "Host" with a number are both refused. Keys the pipe
// does not know go to the dialog table as variables for the scripts. configurePipeFromName feeds
// this method from the profile and also hands the pipe to the INI reader.
uint32_t ZMXGenericHOSTXPipe::assign(char* value, char* key) {
    if (!value || !key) return 0;
    // The tokenizer gets a writable copy, so value reaches the branches below unchanged. The token
    // buffer is as long as the whole value plus a terminator.
    std::string copy = value;
    std::string token(copy.size() + 1, '\0');
    char* cursor = copy.data();
    uint32_t kind = ZMXParseGetToken(&cursor, token.data());
    std::string k = key;
    if (kind == ZMX_TOKEN_END) return 0;
    if (kind == ZMX_TOKEN_WORD) {
        if (k == "TranCode") {
            // The field is cleared first, so a shorter code does not keep the tail of a longer
            // one. "ABC" is followed by five zeros, while a code of 8 characters has no
            // terminator. A zero first byte later means that no TranCode was given.
            std::memset(mHostxCall + kHostxTran, 0, 8);
            std::memcpy(mHostxCall + kHostxTran, value, std::min<size_t>(8, std::strlen(value)));
        } else if (k == "Host") {
            mSession[kSessionHost] = static_cast<unsigned char>(value[0]);
            mHostxCall[kHostxHost] = static_cast<unsigned char>(value[0]);
        } else if (k == "AuxHost") {
            mcAuxHost = value[0];
        } else if (k == "LogonScript") {
            std::snprintf(mszLogonScript, sizeof mszLogonScript, "%.8s", value);
        } else if (k == "LogoffScript") {
            std::snprintf(mszLogoffScript, sizeof mszLogoffScript, "%.8s", value);
        } else if (k == "ErrorScript") {
            std::snprintf(mszErrorScript, sizeof mszErrorScript, "%.8s", value);
        } else if (k == "Trace") {
            mHostxCall[kHostxTrace] = static_cast<unsigned char>(value[0]);
        } else if (k == "UseScripts") {
            mulUseScripts = YesValue(value) ? 1 : 0;
        } else if (k == "Display3270") {
            // A yes replaces the 'Y' from the constructor with a blank; other words leave the
            // field alone.
            if (YesValue(value)) mcDisplay = ' ';
        } else if (k == "DataFormat" || k == "ResetTable") {
        } else if (k == "Timeout" || k == "DeviceNumber" || k == "Flicker") {
            // These keys need a number, so a word is refused before it can reach the dialog table.
            return static_cast<uint32_t>(-1);
        } else {
            HostDlgAddEntryToTable(mpDialogTable, key, value);
        }
        return 0;
    }
    if (kind == ZMX_TOKEN_NUMBER) {
        uint32_t number = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        if (k == "Timeout") {
            mulTimeout = number;
            Put32(mHostxCall, kHostxTimeout, number);
        } else if (k == "DeviceNumber") {
            mulDeviceNumber = number;
            Put32(mSession, kSessionDevice, number);
            Put32(mHostxCall, kHostxDevice, number);
        } else if (k == "TranCode" || k == "Host" || k == "Trace" || k == "DataFormat" || k == "Display3270" ||
                   k == "UseScripts" || k == "ResetTable" || k == "LogonScript" || k == "LogoffScript" ||
                   k == "ErrorScript") {
            // These keys need a word, so a number is refused rather than passed on as a script
            // variable.
            return static_cast<uint32_t>(-1);
        } else {
            HostDlgAddEntryToTable(mpDialogTable, key, value);
        }
        return 0;
    }
    return static_cast<uint32_t>(-1);
}

// Applies the profile's section first and the INI section second, so a TranCode found in both ends
// up with the file's value. The checks and the AuxHost switch come after both, because they judge
// the combined result. The pipe is marked initialized only at the very end.
uint32_t ZMXGenericHOSTXPipe::configurePipeFromName(const char* symbolicName) {
    mboolIsInitialized = 0;
    if (!symbolicName) return setPrimaryError(3026, "The Comm Pipe Symbolic Name cannot be NULL!");
    ZMXINIFile reader(getErrorStructPointer(), nullptr);
    uint32_t rc = reader.openINIFile(getINIFileName() ? getINIFileName() : "zmxpipes.ini");
    const char* fromEnvironment = std::getenv("ZMXPIPESINI");
    if (rc != 0 && fromEnvironment && *fromEnvironment) rc = reader.openINIFile(fromEnvironment);
    if (rc != 0) {
        // The open error sits in the primary slot and must be saved before 3027 replaces it.
        setSecondaryError(getPrimaryError(), "%s", getPrimaryErrorMsg());
        return setPrimaryError(3027, "There was an error configuring the Comm Pipe with the Symbolic Name : (%s)!",
                               symbolicName);
    }
    std::string file = reader.getFileName();
    if (_ProfileRec* profile = getProfileHandle()) {
        char* variable = nullptr;
        char* value = nullptr;
        for (int found = ProfGetFirstSectVar(profile, symbolicName, &variable, &value); found == 1;
             found = ProfGetNextSectVar(profile, symbolicName, &variable, &value)) {
            // assign drops an empty value as the end of input. Such a variable is therefore
            // entered into the table directly, so that it exists there with empty text.
            if (value && *value) assign(value, variable);
            else HostDlgAddEntryToTable(mpDialogTable, variable, "");
        }
    }
    if (reader.parseINIsection(symbolicName, this) != 0) {
        setSecondaryError(getPrimaryError(), "%s", getPrimaryErrorMsg());
        return setPrimaryError(3007, kBadFile, file.c_str());
    }
    // Zero stands for a number that was not given, so an explicit DeviceNumber of 0 is refused as
    // well.
    if (mulDeviceNumber == 0) {
        setSecondaryError(mulDeviceNumber, "invalid or missing device number");
        return setPrimaryError(3007, kBadFile, file.c_str());
    }
    if (mHostxCall[kHostxTran] == 0) {
        setSecondaryError(0, "invalid or missing TranCode");
        return setPrimaryError(3007, kBadFile, file.c_str());
    }
    char protocol[129] = {};
    // The protocol is only checked, not stored: the derived class decides which name it accepts.
    // The limit of 128 leaves one byte of the buffer for the terminator.
    if (ZMXGetProfileString(symbolicName, "PIPE_PROTOCOL", "", protocol, 128, file.c_str()) == 0 ||
        !isValidProtocolStr(protocol))
        return setPrimaryError(3007, kBadFile, file.c_str());
    if (_ProfileRec* profile = getProfileHandle()) {
        char* aux = nullptr;
        // Two conditions must meet: the SWITCHES section has an AuxHost starting with T, and this
        // pipe's section named an auxiliary host. With Host A, AuxHost B and the switch at T, both
        // blocks end up with B. This has to follow the parse, which would otherwise put the normal
        // host back.
        if (ProfGetVarValue(profile, "SWITCHES", "AuxHost", &aux) == 1 && aux && (aux[0] == 'T' || aux[0] == 't') &&
            mcAuxHost != ' ' && mcAuxHost != '\0') {
            mSession[kSessionHost] = static_cast<unsigned char>(mcAuxHost);
            mHostxCall[kHostxHost] = static_cast<unsigned char>(mcAuxHost);
        }
    }
    // Entered only now, so that the scripts see the host that is really used, including an
    // auxiliary one.
    char host[2] = {static_cast<char>(mHostxCall[kHostxHost]), '\0'};
    HostDlgAddEntryToTable(mpDialogTable, "Host", host);
    mHostxCall[kHostxConfigured] = 'Y';
    mboolIsInitialized = 1;
    return 0;
}

uint32_t ZMXGenericHOSTXPipe::configurePipe(const char*) { return setPrimaryError(3032, "This method is not implemented"); }
// The pipe works only as a client, through openPipe, writePipe and readPipe. Configuration from a
// plain file, the server side and the combined exchange answer 3032.
uint32_t ZMXGenericHOSTXPipe::makePipe(uint32_t) { return setPrimaryError(3032, "This method is not implemented"); }
uint32_t ZMXGenericHOSTXPipe::connectPipe() { return setPrimaryError(3032, "This method is not implemented"); }
uint32_t ZMXGenericHOSTXPipe::disconnectPipe() { return setPrimaryError(3032, "This method is not implemented"); }
uint32_t ZMXGenericHOSTXPipe::transactPipe(const void*, uint32_t, void*, uint32_t, uint32_t*) {
    return setPrimaryError(3032, "This method is not implemented");
}

// Reads exactly eight bytes of the record, of which the four at offset 4 must hold this class's
// protocol. On a mismatch the old configuration is kept. Success does not mark the pipe
// initialized; configurePipeFromName does that.
uint32_t ZMXGenericHOSTXPipe::initializePipe(void* record) {
    if (!record) return setPrimaryError(3010, "The Comm Pipe protocol is wrong for the Comm Pipe!");
    unsigned char copy[8];
    std::memcpy(copy, record, sizeof copy);
    if (Get32(copy, 4) != getCommProtocol()) return setPrimaryError(3010, "The Comm Pipe protocol is wrong for the Comm Pipe!");
    std::memcpy(mConfig, copy, sizeof copy);
    return 0;
}

// ---- wrapper calls -------------------------------------------------------------------------

uint16_t ZMXGenericHOSTXPipe::xapi(uint32_t code, void* argument) {
    Put32(mXapiCall, kXapiCode, code);
    // Cleared before the call, so xapiMessage cannot return text left by an earlier one.
    std::memset(mXapiCall + kXapiMessage, 0, kMessageSize);
    uint16_t rc = xapiwrap(mXapiCall, argument);
    // Kept for setErrorValues, for the screen dump's log entry and for readPipe, which takes a
    // code left here as a failure.
    mulLastCode = rc;
    return rc;
}

// Works like xapi on the other call block. Both write mulLastCode, so that field belongs to
// whichever wrapper ran last.
uint16_t ZMXGenericHOSTXPipe::hostx(uint32_t code, void* buffer) {
    Put32(mHostxCall, kHostxCode, code);
    std::memset(mHostxCall + kHostxMessage, 0, kMessageSize);
    uint16_t rc = hostxwrap(mHostxCall, buffer);
    mulLastCode = rc;
    return rc;
}

// The length is bounded because a message that fills its field has no terminator.
std::string ZMXGenericHOSTXPipe::xapiMessage() const {
    return std::string(reinterpret_cast<const char*>(mXapiCall + kXapiMessage), strnlen(reinterpret_cast<const char*>(mXapiCall + kXapiMessage), kMessageSize));
}

std::string ZMXGenericHOSTXPipe::hostxMessage() const {
    return std::string(reinterpret_cast<const char*>(mHostxCall + kHostxMessage), strnlen(reinterpret_cast<const char*>(mHostxCall + kHostxMessage), kMessageSize));
}

uint32_t ZMXGenericHOSTXPipe::HOSTXConnect() {
    mHostxCall[kHostxW] = 'W';
    std::snprintf(reinterpret_cast<char*>(mHostxCall + kHostxPath), 64, "+PATH");
    mHostxCall[kHostxQ] = 'Q';
    mHostxCall[kHostxConnectFlag] = 'Y';
    uint16_t rc = hostx(1, nullptr);
    if (rc) setSecondaryError(rc, "%s", hostxMessage().c_str());
    return rc;
}

// The caller must have placed the data at the start of mExchange; only the length is passed here.
// A failure fills the secondary error alone, so the caller decides on the primary one.
uint32_t ZMXGenericHOSTXPipe::HOSTXSend(uint32_t length) {
    mHostxCall[kHostxW] = 'W';
    Put32(mHostxCall, kHostxCount, length);
    uint16_t rc = hostx(2, mExchange);
    if (rc) setSecondaryError(rc, "%s", hostxMessage().c_str());
    return rc;
}

uint32_t ZMXGenericHOSTXPipe::HOSTXFlush() {
    uint16_t rc = hostx(4, mExchange);
    if (rc) setSecondaryError(rc, "%s", hostxMessage().c_str());
    return rc;
}

// Fetches one block into mExchange and leaves its length in the call block's count field, where
// doBufferedRead picks it up. The count is zeroed before the call, so a value from an earlier send
// cannot be taken for received bytes.
uint32_t ZMXGenericHOSTXPipe::HOSTXReceive() {
    mHostxCall[kHostxW] = 'W';
    Put32(mHostxCall, kHostxBufferSize, kBlockSize);
    Put32(mHostxCall, kHostxCount, 0);
    uint16_t rc = hostx(6, mExchange);
    // Limiting the count keeps the terminator below at index kBlockSize or lower.
    uint32_t got = std::min(Get32(mHostxCall, kHostxCount), kBlockSize);
    // The terminator lets the length digits be parsed as a string. After a failure the buffer
    // reads as empty.
    mExchange[rc ? 0 : got] = '\0';
    if (rc) {
        setSecondaryError(rc, "%s", hostxMessage().c_str());
        setPrimaryError(3016, "There was an error Reading the Comm Pipe!");
    }
    return rc;
}

uint32_t ZMXGenericHOSTXPipe::HOSTXCancel() {
    uint16_t rc = hostx(7, nullptr);
    if (rc) setSecondaryError(rc, "%s", hostxMessage().c_str());
    return rc;
}

uint32_t ZMXGenericHOSTXPipe::HOSTXDisconnect() {
    mHostxCall[kHostxW] = 'W';
    mHostxCall[kHostxConfigured] = 'N';
    uint16_t rc = hostx(9, nullptr);
    // Code 9 from this call counts as success.
    if (rc == 9) rc = 0;
    if (rc) setSecondaryError(rc, "%s", hostxMessage().c_str());
    return rc;
}

uint32_t ZMXGenericHOSTXPipe::XAPIOpen() {
    Put32(mSession, kSessionOpen, 1);
    std::snprintf(reinterpret_cast<char*>(mSession + kSessionPath), 64, "+PATH");
    xapi(1, mSession);
    return 0;
}

uint32_t ZMXGenericHOSTXPipe::XAPIGoHome() {
    Put32(mXapiCall, kXapiKey, 148);
    xapi(8, nullptr);
    return 0;
}

uint32_t ZMXGenericHOSTXPipe::XAPIClose() { return xapi(10, mSession); }

uint32_t ZMXGenericHOSTXPipe::XAPISetSession() {
    if (xapi(31, nullptr) != 0) return setPrimaryError(3000, "%s", xapiMessage().c_str());
    return 0;
}

// Makes call 31, the one XAPISetSession uses, with a session of 0, so that the pipe's session is
// no longer the selected one when call 32 is made with it. The session value is put back before
// the result is checked, so it survives a failure too.
uint32_t ZMXGenericHOSTXPipe::XAPIEndSession() {
    uint32_t session = Get32(mXapiCall, kXapiSession);
    Put32(mXapiCall, kXapiSession, 0);
    uint16_t rc = xapi(31, nullptr);
    Put32(mXapiCall, kXapiSession, session);
    if (rc == 0) rc = xapi(32, nullptr);
    if (rc) return setPrimaryError(3000, "%s", xapiMessage().c_str());
    return 0;
}

// Overwrites the start of mExchange, so it may run only when the data there is no longer needed.
// It answers 0 even if the screen cannot be read, because it serves error handling and must not
// add a failure of its own.
uint32_t ZMXGenericHOSTXPipe::XAPIDumpMainframeScreen() {
    std::memset(mExchange, 0, kScreenSize);
    if (xapi(4, mExchange) != 0) {
        ErrorLog(static_cast<int32_t>(mulLastCode), "[XAPI]", "%s", xapiMessage().c_str());
        return 0;
    }
    std::string screen = "\n";
    for (uint32_t row = 0; row < 24; ++row) {
        // The screen arrives as 24 rows of 80 characters without separators; row 2 starts at
        // offset 160.
        std::string line(mExchange + row * 80, 80);
        for (char& c : line)
            if (c == '\0') c = ' ';
        screen += "\n" + line;
    }
    screen += "\n";
    ErrorLog(0, "[HOSTX]", "%s", screen.c_str());
    return 0;
}

// The buffer must hold 16 bytes. The last part is hundredths of a second: 250000 microseconds give
// 25, so a quarter second after 9:05:07 is written as "09:05:07:25".
void ZMXGenericHOSTXPipe::TimeStamp(char* buffer) {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    std::snprintf(buffer, 16, "%-2.2d:%-2.2d:%-2.2d:%-2.2d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_usec / 10000));
}

// The file is opened and closed for each entry, so every line is complete even if the program ends
// soon after. If it cannot be opened, the entry is dropped and the caller is not told.
void ZMXGenericHOSTXPipe::ErrorLog(int32_t code, const char* tag, const char* format, ...) {
    FILE* file = os::OpenFile("ERROR.LOG", "a");
    if (!file) return;
    char stamp[16];
    TimeStamp(stamp);
    std::fprintf(file, "%s %s(%d):", stamp, tag, code);
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputs(".\n", file);
    std::fclose(file);
}

// Only adds the last wrapper code as the secondary error; unlike a mapping, it answers 0 and
// leaves the primary error to the caller.
uint32_t ZMXGenericHOSTXPipe::setErrorValues() {
    if (mulLastCode) setSecondaryError(mulLastCode, "");
    return 0;
}

// Runs after a failed exchange: it logs the screen first, while it still shows the failure, and
// then lets the error script act on the session. The secondary error is replaced by the script's
// answer, or by 3043 when that is 0. The primary error is not set here.
void ZMXGenericHOSTXPipe::recover() {
    XAPIDumpMainframeScreen();
    if (!mulUseScripts) return;
    char message[96] = {};
    int answer = HostDlgRunScriptOnly(mpDialogTable, mszErrorScript, message);
    setSecondaryError(answer ? static_cast<uint32_t>(answer) : 3043, "%s", message);
}

// ---- usage count ---------------------------------------------------------------------------

uint32_t ZMXGenericHOSTXPipe::getUsageCount() {
    char* value = nullptr;
    if (!getProfileHandle() || ProfGetVarValue(getProfileHandle(), "SWITCHES", "UsageCount", &value) != 1 || !value)
        return 0;
    return static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
}

// The count is kept as text in the profile, so pipes that share a profile share the count. Without
// a profile nothing is counted and getUsageCount stays at 0.
uint32_t ZMXGenericHOSTXPipe::incUsageCount() {
    if (!getProfileHandle()) return 0;
    std::string count = std::to_string(getUsageCount() + 1);
    ProfUpdateVar(getProfileHandle(), "SWITCHES", "UsageCount", count.c_str());
    return 0;
}

uint32_t ZMXGenericHOSTXPipe::decUsageCount() {
    if (!getProfileHandle()) return 0;
    uint32_t count = getUsageCount();
    // The last user removes the variable instead of writing "0". Including 0 in the test also
    // keeps the subtraction below from wrapping around.
    if (count <= 1) {
        ProfRemoveVar(getProfileHandle(), "SWITCHES", "UsageCount");
        return 0;
    }
    std::string less = std::to_string(count - 1);
    ProfUpdateVar(getProfileHandle(), "SWITCHES", "UsageCount", less.c_str());
    return 0;
}

// ---- open, write, read, close --------------------------------------------------------------

uint32_t ZMXGenericHOSTXPipe::openPipe(uint32_t mode) {
    if (!mboolIsInitialized) return setPrimaryError(3005, kNotInitialized);
    uint32_t users = getUsageCount();
    ErrorLog(0, "[ZEPH]", "Usage Count = %d", static_cast<int>(users));
    uint32_t started = 0;
    // Only the first user makes call 1024; closePipe makes its counterpart, 1025, for the last
    // one.
    if (users == 0 && (started = xapi(1024, nullptr)) != 0) {
        setSecondaryError(started, "%s", xapiMessage().c_str());
        setPrimaryError(3014, "%s", kOpenError);
    }
    incUsageCount();
    if (started) return 3014;
    Put32(mXapiCall, kXapiFlag, 1);
    if (uint16_t rc = xapi(38, nullptr)) {
        setSecondaryError(rc, "%s", xapiMessage().c_str());
        mboolIsPipeOpened = 1;
        closePipe();
        // Set after closePipe, whose own calls may have recorded another primary error.
        return setPrimaryError(3014, "%s", kOpenError);
    }
    mboolIsPipeOpened = 1;
    mulPipeMode = mode;
    // Has to come before XAPISetSession, because it leaves the session value in the call block
    // that the later calls use. A failure in these three steps returns with the pipe marked open,
    // so closePipe is still needed.
    if (uint32_t rc = XAPIMultiSessionInit()) return rc;
    if (uint32_t rc = XAPISetSession()) return rc;
    if (uint32_t rc = XAPIOpen()) return rc;
    if (mulUseScripts) {
        char message[96] = {};
        int answer = HostDlgRunScriptOnly(mpDialogTable, mszLogonScript, message);
        mulLastCode = static_cast<uint32_t>(answer);
        if (answer != static_cast<int>(kScriptOk)) {
            // Answer 201 is reported as 3043, and other failures keep their own number. With 200
            // as the only success, an answer of 0 is a failure too.
            setSecondaryError(answer == static_cast<int>(kScriptFailed) ? 3043 : static_cast<uint32_t>(answer), "%s", message);
            // A failed logon gives back the session and the usage count at once, so the caller has
            // nothing to close.
            closePipe();
            return setPrimaryError(3014, "logon script failure");
        }
    }
    XAPIGoHome();
    // The wrapper's own code is returned here, not 3014, and the pipe stays marked open until
    // closePipe.
    if (uint32_t rc = HOSTXConnect()) {
        recover();
        return rc;
    }
    return 0;
}

// Sends the length prefix, then the data in blocks with a flush between them, and ends the message
// with call 5. A message of two and a half blocks goes out as send, flush, send, flush, send, end.
// The count is all or nothing: it stays 0 unless the whole message was ended.
uint32_t ZMXGenericHOSTXPipe::writePipe(const void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kNotInitialized);
    if (uint32_t rc = XAPISetSession()) return rc;
    std::snprintf(mExchange, sizeof mExchange, "%.8lu", static_cast<unsigned long>(length));
    if (uint32_t rc = HOSTXSend(kPrefixDigits)) return rc;
    uint32_t rc = 0;
    // The prefix is flushed on its own when the data is longer than kBlockSize - 9. Shorter data
    // follows it directly.
    if (length > kBlockSize - kPrefixDigits - 1) rc = HOSTXFlush();
    const char* bytes = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (rc == 0 && done < length) {
        // The block is capped because it is copied into mExchange. calculateMaxBufferSize must not
        // answer 0 while bytes remain, or the loop would stand still.
        uint32_t block = std::min(calculateMaxBufferSize(bytes + done, length - done), kBlockSize);
        std::memcpy(mExchange, bytes + done, block);
        rc = HOSTXSend(block);
        done += block;
        // Skipped after the last block, which is completed by the end call below.
        if (rc == 0 && done < length) rc = HOSTXFlush();
    }
    if (rc != 0) {
        // The dump reuses mExchange, which is acceptable because this message is given up.
        recover();
        return rc;
    }
    if (uint16_t ended = hostx(5, mExchange)) {
        setSecondaryError(ended, "%s", hostxMessage().c_str());
        setPrimaryError(3015, "There was an error Writing to the Comm Pipe!");
        recover();
        return 3015;
    }
    if (count) *count = length;
    return 0;
}

// Fetches a whole reply into memory on the first call and serves later calls from it until it is
// used up. With a reply of 100 bytes and reads of 60, the first call gives 60 and returns 0; the
// second gives 40, frees the buffer and returns 3030.
uint32_t ZMXGenericHOSTXPipe::doBufferedRead(void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    // readPipe takes a nonzero code as a failure even when this method returns 0. A code left by
    // an earlier call must not reach it when the bytes come from memory and no wrapper runs.
    mulLastCode = 0;
    char* out = static_cast<char*>(buffer);
    if (!mpPending) {
        if (HOSTXReceive() != 0) {
            recover();
            return setPrimaryError(3018, "The Comm Pipe connection has been broken!");
        }
        // The first block holds the digits of the length, so "00001234" announces 1234 bytes that
        // follow in later blocks.
        uint32_t size = static_cast<uint32_t>(std::strtoul(mExchange, nullptr, 10));
        if (size == 0) return 0;  // a reply without digits holds nothing
        mpPending = static_cast<char*>(std::malloc(size));
        if (!mpPending) return setPrimaryError(3000, "%s", kMemory);
        mulPendingSize = size;
        mulPendingPosition = 0;
        uint32_t filled = 0;
        while (filled < size) {
            if (uint32_t rc = HOSTXReceive()) {
                // A partial reply is thrown away, so the next read starts with a new prefix
                // instead of serving incomplete data.
                freePending();
                recover();
                return rc;
            }
            // A block may bring more than the announced size has room for; the surplus is not
            // copied.
            uint32_t got = std::min(Get32(mHostxCall, kHostxCount), size - filled);
            std::memcpy(mpPending + filled, mExchange, got);
            filled += got;
            // An empty block before the announced size is reached would keep this loop running
            // without progress, so it counts as a broken connection.
            if (got == 0) {
                freePending();
                return setPrimaryError(3018, "The Comm Pipe connection has been broken!");
            }
        }
    }
    uint32_t left = mulPendingSize - mulPendingPosition;
    uint32_t give = std::min(left, length);
    std::memcpy(out, mpPending + mulPendingPosition, give);
    mulPendingPosition += give;
    if (count) *count = give;
    // Freed as soon as the last byte is handed out, which makes the next call receive a new reply.
    if (mulPendingPosition >= mulPendingSize) freePending();
    if (give < length) return setPrimaryError(3030, "The requested amount could not be read from the Comm Pipe!");
    return 0;
}

// Fills the buffer from peeked bytes first and then from as many replies as it takes. With a
// length of 100 and a reply of 60 bytes, the loop goes on to the next reply; if that one is empty,
// the count is 60 and the result 3030. The count is valid on failure too.
uint32_t ZMXGenericHOSTXPipe::readPipe(void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kNotInitialized);
    char* out = static_cast<char*>(buffer);
    uint32_t got = 0;
    if (!isPeeking() && !isPeekBufferNull()) {
        uint32_t held = std::min(getPeekBufferLength(), length);
        if (held > 0 && readFromPeekBuffer(out, held) == 0) got = held;
    }
    uint32_t rc = 0;
    while (got < length) {
        uint32_t part = 0;
        rc = doBufferedRead(out + got, length - got, &part);
        got += part;
        if (rc == 0 && mulLastCode != 0) rc = setPrimaryError(3016, "There was an error Reading the Comm Pipe!");
        // A used-up reply is no reason to stop while it still gave bytes: its buffer is gone, and
        // the next round waits for another reply.
        if (rc == 3030 && part > 0) continue;
        if (rc != 0 || part == 0) break;
    }
    if (count) *count = got;
    // Some bytes but fewer than asked for give 3030, and none at all give 3017 below. Other
    // failures, such as 3018, keep their code even if bytes were delivered.
    if (rc == 3017 || (rc == 3030 && got > 0) || (rc == 0 && got < length && got > 0))
        return setPrimaryError(3030, "The requested amount could not be read from the Comm Pipe!");
    if (rc == 0 && got < length) return setPrimaryError(3017, "The Comm Pipe contains no data to read!");
    return rc;
}

// Takes the layers down in the reverse order of openPipe: the host connection, the logoff script,
// the terminal session, and finally the shared environment if nobody else uses it. The session
// must be selected first; if that fails, nothing is closed and the pipe stays open.
uint32_t ZMXGenericHOSTXPipe::closePipe() {
    if (!mboolIsInitialized) return setPrimaryError(3005, kNotInitialized);
    if (uint32_t rc = XAPISetSession()) return rc;
    // The result is ignored, like those of the script and of XAPIClose, so that one failing step
    // does not keep the later ones from running.
    HOSTXDisconnect();
    if (mulUseScripts) {
        char message[96] = {};
        HostDlgRunScriptOnly(mpDialogTable, mszLogoffScript, message);
    }
    XAPIClose();
    uint16_t answer = 0;
    // Read before the count is lowered: 1 means that this pipe is the last user.
    if (getUsageCount() == 1) answer = xapi(1025, nullptr);
    decUsageCount();
    // The pipe counts as closed even if call 1025 failed; that failure is only reported.
    mboolIsPipeOpened = 0;
    mboolIsPipeMade = 0;
    mulPipeMode = 0;
    if (answer) {
        setSecondaryError(answer, "%s", xapiMessage().c_str());
        return setPrimaryError(3021, "There was an error closing the Comm Pipe!");
    }
    return 0;
}

// ---- Win31 pipe ----------------------------------------------------------------------------

ZMXWin31HOSTXPipe::ZMXWin31HOSTXPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), ZMXGenericHOSTXPipe(errorStruct, defaultPeekSize),
      mpSessionTable(nullptr), mulSessionTableSize(0) {
    // Offset 4 is where initializePipe looks for the protocol in a caller's record.
    Put32(mConfig, 4, PIPE_WIN31_HOSTX_PROTOCOL);
    mcDisplay = 'Y';
}

// The table is freed last, because the call block still holds its address during the closing
// calls. Ending the session also needs the table's existence as proof that one was set up.
ZMXWin31HOSTXPipe::~ZMXWin31HOSTXPipe() {
    if (mpSessionTable) {
        if (mboolIsPipeOpened) closePipe();
        XAPIEndSession();
        std::free(mpSessionTable);
    }
}

uint32_t ZMXWin31HOSTXPipe::configurePipeFromName(const char* symbolicName) {
    if (uint32_t rc = ZMXGenericHOSTXPipe::configurePipeFromName(symbolicName)) return rc;
    // The generic step has just marked the pipe ready, but without the library's entry points it
    // is not. The mark returns once they are loaded.
    mboolIsInitialized = 0;
    // Each successful configuration adds one more hold on the library, and the destructor releases
    // them all.
    if (uint32_t rc = loadHOSTXDLL()) {
        ZMXErrorStruct* record = getErrorStructPointer();
        // The loader reported into the primary slot of the shared record, so its error moves to
        // the secondary slot before 3008 replaces it. The loader's code is still what the caller
        // gets.
        setSecondaryError(record->ulPrimaryCode, "%s", record->szPrimaryMsg);
        setPrimaryError(3008, "An error occured while configuring the Comm Pipe!");
        return rc;
    }
    mboolIsInitialized = 1;
    return 0;
}

uint32_t ZMXWin31HOSTXPipe::getCommProtocol() { return PIPE_WIN31_HOSTX_PROTOCOL; }

uint32_t ZMXWin31HOSTXPipe::isValidProtocolStr(const char* name) {
    return name && std::strcmp(name, "PIPE_WIN31_HOSTX_PROTOCOL") == 0 ? 1 : 0;
}

// Sets no limit of its own; writePipe cuts the answer down to kBlockSize.
uint32_t ZMXWin31HOSTXPipe::calculateMaxBufferSize(const void*, uint32_t length) { return length; }

// Sets up the session table in two calls. Call 29 is made with a null table and leaves the size
// needed, and call 30 gets a zeroed table of that size. The pipe owns the table and its address
// stays in the call block, so it must not be freed while calls are still to come.
uint32_t ZMXWin31HOSTXPipe::XAPIMultiSessionInit() {
    void* none = nullptr;
    // Copied byte by byte because the field lies inside a byte array and need not be aligned for a
    // pointer.
    std::memcpy(mXapiCall + kXapiTable, &none, sizeof none);
    if (xapi(29, nullptr) != 0) return setPrimaryError(3000, "%s", xapiMessage().c_str());
    uint32_t size = Get32(mXapiCall, kXapiTableSize);
    // Releases the table of an earlier open; the pointer is null the first time, which free
    // accepts.
    std::free(mpSessionTable);
    // At least one byte is requested, so a null result can only mean that memory ran out, even
    // with a size of 0.
    mpSessionTable = std::calloc(size ? size : 1, 1);
    if (!mpSessionTable) return setPrimaryError(3000, "%s", kMemory);
    mulSessionTableSize = size;
    std::memcpy(mXapiCall + kXapiTable, &mpSessionTable, sizeof mpSessionTable);
    if (xapi(30, nullptr) != 0) return setPrimaryError(3000, "%s", xapiMessage().c_str());
    ErrorLog(0, "[WN31]", "api_session = %lu", static_cast<unsigned long>(Get32(mXapiCall, kXapiSession)));
    return 0;
}
