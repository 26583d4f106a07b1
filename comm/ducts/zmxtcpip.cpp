// The generic TCP/IP pipe: configuration, the server side with listening sockets shared per port,
// the client side with the host listeners' start frames, chunked reading and writing, and the
// listener's error reply. The port list is guarded by a mutex so pipes of several threads may
// share it.
#include "comm/ducts/zmxtcpip.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "comm/bedrock/zmxos.h"
#include "comm/ducts/pipe_texts.h"
#include "platform/comm/zmxutil.h"
#include "platform/os/os.h"

// Runs a TCP connection as a pipe. A configuration method must succeed first; a server then calls
// makePipe and connectPipe, a client openPipe, and both move data with writePipe, readPipe and
// peekPipe until closePipe. Server pipes on one port share a listening socket, kept in mPortList
// with a use count, and the last one to leave closes it. A client can announce itself to a host
// listener with start frames sent through writePipe, and readPipe checks the first bytes for that
// listener's error reply. After a failed socket call, mlLastPortableError decides which pipe error
// is returned.
static std::recursive_mutex& S_PortMutex() {
    // Recursive because makePipe and closePipe hold it while calling port methods that lock it
    // again. As a function-local static it exists from its first use on, even during static
    // initialisation.
    static std::recursive_mutex mutex;
    return mutex;
}

static const char* const kPortModeText =
    "The specified port is already in use and                                       the specified PipeMode does "
    "not match                                       current mode.";
static const char* const kPortOutText =
    "The specified port is already in use and                                       the specified output buffer "
    "size does                                       not match current size.";
static const char* const kPortInText =
    "The specified port is already in use and                                       the specified input buffer "
    "size does                                       not match current size.";
static const char* const kKeyNotFound = "The key (%s) was not found in the INI File : (%s)!";

// Copies at most width - 1 characters and a terminator.
static void S_CopyCut(char* to, const char* from, size_t width) {
    // A null source gives an empty text. With width 9, ten characters are cut to the first eight.
    size_t n = from ? strnlen(from, width - 1) : 0;
    std::memcpy(to, from ? from : "", n);
    to[n] = '\0';
}

static void S_Blanks(char* to, size_t count) {
    std::memset(to, ' ', count);
    to[count] = '\0';
}

static bool S_IsOn(const char* value) {
    return std::strcmp(value, "YES") == 0 || std::strcmp(value, "ON") == 0 || std::strcmp(value, "TRUE") == 0;
}

// A text padded with blanks or cut to exactly width characters.
static std::string S_Pad(const char* text, size_t width) {
    std::string s(text ? text : "");
    s.resize(width, ' ');
    return s;
}

ZMXGenericTcpipPipe::ZMXGenericTcpipPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), mPipeInfo{}, mlListenSocket(0), mlConnectSocket(0),
      mlLastSocketError(0), mlLastPortableError(0), mszIOBuffer{}, mulInetdSupported(0), mulSecurity(0),
      mszServerUserId{}, mszServerPassword{}, mszServerNewPassword{} {
    mPipeInfo.ulRecordSize = kTCPIPPipeInfoSize;
}

ZMXGenericTcpipPipe::~ZMXGenericTcpipPipe() {
    // The credentials go in clear on the wire; they do not outlive the pipe in memory.
    std::memset(mszServerPassword, 0, sizeof mszServerPassword);
    std::memset(mszServerNewPassword, 0, sizeof mszServerNewPassword);
    // buildCicsUserData puts the passwords into this field as well, so it is wiped with them.
    // Sockets and use counts are not touched here; giving those back is the work of closePipe.
    std::memset(mPipeInfo.szCicsUserData, 0, sizeof mPipeInfo.szCicsUserData);
}

// Stores one key of the INI section; the value comes before the key. Unknown keys are accepted
// with 0, so a misspelt required key shows up later, as missing, in configurePipeFromName.
uint32_t ZMXGenericTcpipPipe::assign(char* value, char* key) {
    if (!value || !key) return 0;
    TCPIPPipeInfo& i = mPipeInfo;
    std::string k = key;
    // Port 40000 does not fit the signed 16-bit field and is held as -25536; cast to uint16_t it
    // is 40000 again.
    if (k == "PIPE_PROTOCOL") i.ulProtocol = convertStrToProtocol(value);
    else if (k == "SERVER_PORT") i.sServerPort = static_cast<int16_t>(std::atoi(value));
    else if (k == "HOST_ADDRESS") S_CopyCut(i.szHostAddress, value, sizeof i.szHostAddress);
    else if (k == "OUT_BUFFER_SIZE") i.ulOutBufferSize = static_cast<uint32_t>(std::atol(value));
    else if (k == "IN_BUFFER_SIZE") i.ulInBufferSize = static_cast<uint32_t>(std::atol(value));
    else if (k == "CICS_TRAN_ID") S_CopyCut(i.szCicsTranId, value, sizeof i.szCicsTranId);
    else if (k == "CICS_USER_DATA") S_CopyCut(i.szCicsUserData, value, sizeof i.szCicsUserData);
    else if (k == "CICS_STARTUP_TYPE") S_CopyCut(i.szCicsStartupType, value, sizeof i.szCicsStartupType);
    else if (k == "CICS_STARTUP_HHMMSS") S_CopyCut(i.szCicsStartupHHMMSS, value, sizeof i.szCicsStartupHHMMSS);
    else if (k == "SERVERS_USE_INETD") i.ulServersUseInetd = S_IsOn(value);
    else if (k == "CICS_SOCKETS_LISTENER") i.ulCicsSocketsListener = S_IsOn(value);
    else if (k == "TermId") S_CopyCut(i.szTermId, value, sizeof i.szTermId);
    else if (k == "TermIdProg") S_CopyCut(i.szTermIdProg, value, sizeof i.szTermIdProg);
    else if (k == "IMS_SOCKETS_LISTENER") i.ulImsSocketsListener = S_IsOn(value);
    else if (k == "IMS_TRAN_ID") S_CopyCut(i.szImsTranId, value, sizeof i.szImsTranId);
    else if (k == "UseSecurity") mulSecurity = (value[0] == 'Y' || value[0] == 'y') ? 1 : 0;
    return 0;
}

void ZMXGenericTcpipPipe::recordSocketError(const char* verb) {
    // Has to run straight after the failed call, before another one overwrites the system's code.
    // The native code goes into the secondary error, while the portable one steers the decisions
    // of the other methods.
    mlLastSocketError = getSocketError();
    mlLastPortableError = mapSocketError(mlLastSocketError);
    setSecondaryError(static_cast<uint32_t>(mlLastSocketError), "%s", verb);
}

// ---- Configuration ----------------------------------------------------------------------------

uint32_t ZMXGenericTcpipPipe::configurePipeFromName(const char* symbolicName) {
    if (!symbolicName) return setPrimaryError(3026, "The Comm Pipe Symbolic Name cannot be NULL!");
    // The reader reports into its own struct, so its error enters the pipe's as the secondary one,
    // beneath the 3027 the caller sees.
    ZMXErrorStruct readerError{};
    ZMXINIFile reader(&readerError, nullptr);
    uint32_t rc = reader.openINIFile(getINIFileName() ? getINIFileName() : "zmxpipes.ini");
    const char* fromEnvironment = std::getenv("ZMXPIPESINI");
    if (rc != 0 && fromEnvironment && *fromEnvironment) rc = reader.openINIFile(fromEnvironment);
    if (rc != 0) {
        setSecondaryError(readerError.ulPrimaryCode, "%s", readerError.szPrimaryMsg);
        return setPrimaryError(3027, kConfigByName, symbolicName);
    }
    TCPIPPipeInfo& i = mPipeInfo;
    // Zeros and blanks mark these fields as not set, which is what the checks after parsing look
    // for.
    i.ulProtocol = 0;
    i.sServerPort = 0;
    S_Blanks(i.szCicsTranId, 4);
    S_Blanks(i.szCicsUserData, 35);
    S_Blanks(i.szCicsStartupType, 2);
    S_Blanks(i.szCicsStartupHHMMSS, 6);
    i.ulServersUseInetd = 0;
    i.ulCicsSocketsListener = 0;
    S_Blanks(i.szTermId, 4);
    S_Blanks(i.szTermIdProg, 8);
    i.ulImsSocketsListener = 0;
    S_Blanks(i.szImsTranId, 8);
    mulSecurity = 1;
    uint32_t parsed = reader.parseINIsection(symbolicName, this);

    // Security is on after every configuration by name; the credentials come from the profile.
    mulSecurity = 1;
    struct { const char* key; char* field; } credentials[] = {
        {"SERVERUID", mszServerUserId}, {"SERVERPWD", mszServerPassword}, {"SERVERNPWD", mszServerNewPassword}};
    // Clearing the field first keeps an earlier credential from surviving when there is no profile
    // or no such variable. An empty one is later sent as eight blanks. Width 9 is eight characters
    // and the terminator.
    for (auto& c : credentials) {
        char* value = nullptr;
        c.field[0] = '\0';
        if (getProfileHandle() && ProfGetVarValue(getProfileHandle(), symbolicName, c.key, &value) == 1 && value)
            S_CopyCut(c.field, value, 9);
    }

    // The first problem found is the one reported. A listener's transaction name is required just
    // when that listener is switched on: four blanks left in the CICS field with
    // CICS_SOCKETS_LISTENER=YES end in 3027, with CICS_TRAN_ID as the missing key.
    const char* missing = nullptr;
    if (parsed != 0) missing = symbolicName;
    else if (i.ulProtocol == 0) missing = "PIPE_PROTOCOL";
    // The port field is 16 bits wide; ports above 32767 are valid even though the field is signed.
    else if (static_cast<uint16_t>(i.sServerPort) == 0) missing = "SERVER_PORT";
    else if (i.ulInBufferSize == 0) missing = "IN_BUFFER_SIZE";
    else if (i.ulOutBufferSize == 0) missing = "OUT_BUFFER_SIZE";
    else if (i.ulCicsSocketsListener && std::strcmp(i.szCicsTranId, "    ") == 0) missing = "CICS_TRAN_ID";
    else if (i.ulImsSocketsListener && std::strcmp(i.szImsTranId, "        ") == 0) missing = "IMS_TRAN_ID";
    if (missing) {
        setSecondaryError(2100, kKeyNotFound, missing, reader.getFileName());
        return setPrimaryError(3027, kConfigByName, symbolicName);
    }
    mboolIsInitialized = 1;
    return 0;
}

// Reads five lines in a fixed order: protocol, port, host address, output size, input size. A bad
// line makes ok false, which skips the later ones. Fields stored before that keep their new
// values, but the pipe stays uninitialised.
uint32_t ZMXGenericTcpipPipe::configurePipe(const char* path) {
    mboolIsInitialized = 0;
    FILE* file = path ? os::OpenFile(path, "r") : nullptr;
    if (!file) return setPrimaryError(3006, "Error locating configuration file : (%s)!", path);
    char line[256], text[256];
    long number = 0;
    TCPIPPipeInfo& i = mPipeInfo;
    bool ok = ZMXReadLine(file, line) && ParseStringToken(line, "PIPE_PROTOCOL", text) && isValidProtocolStr(text);
    if (ok) i.ulProtocol = getCommProtocol();
    ok = ok && ZMXReadLine(file, line) && ParseNumericToken(line, "SERVER_PORT", &number);
    if (ok) i.sServerPort = static_cast<int16_t>(number);
    ok = ok && ZMXReadLine(file, line) && ParseStringToken(line, "HOST_ADDRESS", text);
    if (ok) S_CopyCut(i.szHostAddress, text, sizeof i.szHostAddress);
    ok = ok && ZMXReadLine(file, line) && ParseNumericToken(line, "OUT_BUFFER_SIZE", &number);
    if (ok) i.ulOutBufferSize = static_cast<uint32_t>(number);
    ok = ok && ZMXReadLine(file, line) && ParseNumericToken(line, "IN_BUFFER_SIZE", &number);
    if (ok) i.ulInBufferSize = static_cast<uint32_t>(number);
    std::fclose(file);
    if (!ok) return setPrimaryError(3007, "There is an error in configuration file : (%s)!", path);
    mboolIsInitialized = 1;
    return 0;
}

uint32_t ZMXGenericTcpipPipe::initializePipe(void* record) {
    mboolIsInitialized = 0;
    if (!record) return setPrimaryError(3010, "The Comm Pipe protocol is wrong for the Comm Pipe!");
    // record must point to a complete TCPIPPipeInfo. The copy is shallow: the text behind
    // pszImsData has to live until openPipe has sent it. The checks come after the copy, so a
    // refused record has already replaced the old settings.
    std::memcpy(&mPipeInfo, record, sizeof mPipeInfo);
    if (mPipeInfo.ulProtocol != getCommProtocol())
        return setPrimaryError(3010, "The Comm Pipe protocol is wrong for the Comm Pipe!");
    if (mPipeInfo.ulServersUseInetd) return setPrimaryError(3035, "Inetd is not supported by ZEPH on this system!");
    mboolIsInitialized = 1;
    return 0;
}

// ---- Port list ----------------------------------------------------------------------------------

static ZMXPortEntryStruct* S_FindPort(int16_t port) {
    // get(0) starts the walk and get(1) steps on, so callers hold the port mutex throughout. The
    // entry returned may be deleted by closeServerSocket once the mutex is released.
    for (void* e = ZMXGenericTcpipPipe::mPortList.get(0); e; e = ZMXGenericTcpipPipe::mPortList.get(1))
        if (static_cast<ZMXPortEntryStruct*>(e)->sPort == port) return static_cast<ZMXPortEntryStruct*>(e);
    return nullptr;
}

// Returns 1 when the port is found, the reverse of registerServerSocket, where 0 is success.
// Values are copied out, so the caller holds no pointer to the entry; when there is none the
// outputs are untouched.
int ZMXGenericTcpipPipe::lookupServerSocket(int16_t port, int32_t* socket, uint32_t* mode, TCPIPPipeInfo* info) {
    std::lock_guard<std::recursive_mutex> lock(S_PortMutex());
    ZMXPortEntryStruct* entry = S_FindPort(port);
    if (!entry) return 0;
    if (socket) *socket = entry->lListenSocket;
    if (mode) *mode = entry->ulPipeMode;
    if (info) *info = entry->info;
    return 1;
}

// The entry starts with use count 0. The caller keeps the mutex until incrementUseCount has run;
// otherwise a close in another thread could find 0 and drop it.
uint32_t ZMXGenericTcpipPipe::registerServerSocket(int16_t port, int32_t socket, uint32_t mode, const TCPIPPipeInfo* info) {
    std::lock_guard<std::recursive_mutex> lock(S_PortMutex());
    auto* entry = new (std::nothrow) ZMXPortEntryStruct{port, socket, 0, mode, *info};
    if (!entry || mPortList.add(entry, 1) != 0) {
        delete entry;
        return 1;
    }
    return 0;
}

void ZMXGenericTcpipPipe::incrementUseCount(int16_t port) {
    std::lock_guard<std::recursive_mutex> lock(S_PortMutex());
    if (ZMXPortEntryStruct* entry = S_FindPort(port)) ++entry->ulUseCount;
}

void ZMXGenericTcpipPipe::decrementUseCount(int16_t port) {
    std::lock_guard<std::recursive_mutex> lock(S_PortMutex());
    // A count of 0 is left alone, since the unsigned field would wrap to a huge number.
    if (ZMXPortEntryStruct* entry = S_FindPort(port); entry && entry->ulUseCount) --entry->ulUseCount;
}

// Closes the port once its count is 0 and otherwise returns 0 without action. Of two pipes on a
// port, the first to close brings the count from 2 to 1 and the socket stays; the second brings it
// to 0 and the socket goes. A null pipe drops the entry without closing the socket.
int32_t ZMXGenericTcpipPipe::closeServerSocket(int16_t port, ZMXGenericTcpipPipe* pipe) {
    std::lock_guard<std::recursive_mutex> lock(S_PortMutex());
    ZMXPortEntryStruct* entry = S_FindPort(port);
    if (!entry || entry->ulUseCount != 0) return 0;
    int32_t rc = pipe ? pipe->ZMXCloseSocket(entry->lListenSocket) : 0;
    mPortList.remove(entry);
    delete entry;
    return rc;
}

// ---- Server side --------------------------------------------------------------------------------

uint32_t ZMXGenericTcpipPipe::setBufferOptions(int32_t socket, uint32_t failureCode, const char* failureText) {
    int32_t level = unmapSocketLevel(ZMX_SOL_SOCKET);
    int32_t in = static_cast<int32_t>(mPipeInfo.ulInBufferSize), out = static_cast<int32_t>(mPipeInfo.ulOutBufferSize);
    // A system that does not support the buffer options is accepted with its own sizes; other
    // failures end the call. Keep-alive below has no such exception. Closing the socket after a
    // failure is left to the caller.
    if (ZMXSetsockopt(socket, level, unmapSocketOption(ZMX_SO_RCVBUF), &in, 4) != 0 &&
        mlLastPortableError != ZMX_SOCKERR_NOPROTOOPT)
        return setPrimaryError(failureCode, failureText);
    if (ZMXSetsockopt(socket, level, unmapSocketOption(ZMX_SO_SNDBUF), &out, 4) != 0 &&
        mlLastPortableError != ZMX_SOCKERR_NOPROTOOPT)
        return setPrimaryError(failureCode, failureText);
    int32_t one = 1;
    if (ZMXSetsockopt(socket, level, unmapSocketOption(ZMX_SO_KEEPALIVE), &one, 4) != 0)
        return setPrimaryError(failureCode, failureText);
    return 0;
}

// Accepts the two real modes; PIPE_CONFIGURED_MODE has to be resolved before the call. A success
// adds one use of the port, inetd aside, which closePipe takes back.
uint32_t ZMXGenericTcpipPipe::makePipe(uint32_t mode) {
    static const char* const kMakeError = "There was an error making the Comm Pipe!";
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXTransportNotInitialized);
    if (mode != PIPE_BLOCKING_MODE && mode != PIPE_NON_BLOCKING_MODE)
        return setPrimaryError(3011, "The specified Pipe Mode is invalid!");
    if (mPipeInfo.ulServersUseInetd) {
        // An inetd server is started with its connection on descriptor 0, so there is nothing to
        // bind and the port list is not involved.
        mlListenSocket = 0;
    } else {
        // Held from the lookup to the use count. Without that, two threads could both miss the
        // port and try to bind it, or a close could drop the entry just found.
        std::lock_guard<std::recursive_mutex> lock(S_PortMutex());
        int32_t socket = 0;
        uint32_t entryMode = 0;
        TCPIPPipeInfo entryInfo{};
        bool isNew = !lookupServerSocket(mPipeInfo.sServerPort, &socket, &entryMode, &entryInfo);
        if (!isNew) {
            // Blocking mode and buffer sizes belong to the one shared socket, so a pipe that wants
            // others is refused instead of changing them under the pipes already there.
            if (entryMode != mode) return setPrimaryError(3022, kPortModeText);
            if (entryInfo.ulOutBufferSize != mPipeInfo.ulOutBufferSize) return setPrimaryError(3022, kPortOutText);
            if (entryInfo.ulInBufferSize != mPipeInfo.ulInBufferSize) return setPrimaryError(3022, kPortInText);
        } else {
            socket = ZMXSocket(unmapAddressDomain(ZMX_AF_INET), unmapSocketType(ZMX_SOCK_STREAM),
                               unmapSocketProtocol(ZMX_PROTO_IP));
            if (socket == -1) return setPrimaryError(3022, kMakeError);
            int32_t one = 1;
            // Address reuse has to be set before the bind to have an effect on it. It lets a
            // restarted server take the port while old connections still linger.
            if (ZMXSetsockopt(socket, unmapSocketLevel(ZMX_SOL_SOCKET), unmapSocketOption(ZMX_SO_REUSEADDR), &one, 4) != 0 ||
                ZMXBind(socket) != 0 || ZMXListen(socket, 5) != 0) {
                ZMXCloseSocket(socket);
                return setPrimaryError(3022, kMakeError);
            }
        }
        uint32_t one = 1;
        uint32_t rc = setBufferOptions(socket, 3022, kMakeError);
        if (rc == 0 && mode == PIPE_NON_BLOCKING_MODE && ZMXIoctl(socket, unmapIoctlCommand(ZMX_FIONBIO), &one, 4) != 0)
            rc = setPrimaryError(3022, kMakeError);
        if (rc != 0) {
            // A shared socket must stay open, as other pipes listen on it. A new one is not in the
            // list yet, so nothing else would close it.
            if (isNew) ZMXCloseSocket(socket);
            return rc;
        }
        if (isNew && registerServerSocket(mPipeInfo.sServerPort, socket, mode, &mPipeInfo) != 0) {
            ZMXCloseSocket(socket);
            return setPrimaryError(1, kZMXMemoryError);
        }
        mlListenSocket = socket;
        incrementUseCount(mPipeInfo.sServerPort);
    }
    mboolIsPipeMade = 1;
    mulPipeMode = mode;
    return 0;
}

uint32_t ZMXGenericTcpipPipe::connectPipe() {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXTransportNotInitialized);
    if (mPipeInfo.ulServersUseInetd) {
        mlConnectSocket = 0;
        mboolIsPipeConnected = 1;
        return 0;
    }
    // Already connected: one byte is peeked, not consumed, to see whether the partner is still
    // there. The socket is tested as well because a failed close in disconnectPipe leaves the flag
    // set with no socket, and then a new partner is accepted.
    if (mboolIsPipeConnected && mlConnectSocket) {
        char probe;
        int32_t got = ZMXRecvPeek(mlConnectSocket, &probe, 1);
        if (got > 0) return 0;
        if (got == 0) return setPrimaryError(3018, "The Comm Pipe connection has been broken!");
        // Nothing to read is the normal sign of a quiet, living connection, so the recorded codes
        // are reset.
        if (mlLastPortableError == ZMX_SOCKERR_WOULDBLOCK) {
            mlLastSocketError = mlLastPortableError = 0;
            return 0;
        }
        return setPrimaryError(3012, "There was an error Connecting the Server Comm Pipe!");
    }
    int32_t socket = ZMXAccept(mlListenSocket);
    if (socket == -1) {
        // In non-blocking mode this means that no partner is waiting yet; the caller can try
        // again.
        if (mlLastPortableError == ZMX_SOCKERR_WOULDBLOCK)
            return setPrimaryError(3019, "The Comm Pipe is not in a connected state!");
        if (mlLastPortableError == ZMX_SOCKERR_NETRESET || mlLastPortableError == ZMX_SOCKERR_CONNRESET)
            return setPrimaryError(3018, "The Comm Pipe connection has been broken!");
        return setPrimaryError(3012, "There was an error Connecting the Server Comm Pipe!");
    }
    mlConnectSocket = socket;
    mboolIsPipeConnected = 1;
    return 0;
}

uint32_t ZMXGenericTcpipPipe::disconnectPipe() {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXTransportNotInitialized);
    int32_t rc = mlConnectSocket ? ZMXCloseSocket(mlConnectSocket) : 0;
    // Forgotten even when the close fails, so the handle is not closed twice. The listening socket
    // stays, so connectPipe can accept the next partner.
    mlConnectSocket = 0;
    if (rc != 0) return setPrimaryError(3013, "There was an error Disconnecting the Server Comm Pipe!");
    mboolIsPipeConnected = 0;
    return 0;
}

// ---- Client side --------------------------------------------------------------------------------

void ZMXGenericTcpipPipe::buildCicsUserData() {
    // Lays out szTermId, a mark, the credentials or blanks, and 6 characters of szTermIdProg: 4 +
    // 1 + 24 + 6 = 35 with security, 4 + 1 + 16 + 6 = 27 without. The result replaces whatever the
    // field held, a configured CICS_USER_DATA included.
    std::string data = S_Pad(mPipeInfo.szTermId, 4);
    std::string program = S_Pad(std::string(mPipeInfo.szTermIdProg).substr(0, 6).c_str(), 6);
    if (mulSecurity)
        data += "<" + S_Pad(mszServerUserId, 8) + S_Pad(mszServerPassword, 8) + S_Pad(mszServerNewPassword, 8) + program;
    else
        data += "*" + std::string(16, ' ') + program;
    std::memset(mPipeInfo.szCicsUserData, ' ', sizeof mPipeInfo.szCicsUserData);
    std::memcpy(mPipeInfo.szCicsUserData, data.data(), data.size());
    mPipeInfo.szCicsUserData[data.size()] = '\0';
}

void ZMXGenericTcpipPipe::buildCicsStartMessage(char out[50]) {
    // Fills a fixed frame without a terminator: fields at 0, 5, 41 and 44, commas at 4, 40 and 43;
    // 44 + 6 ends exactly at 50. Texts shorter than their field leave binary zeros behind them.
    std::memset(out, 0, 50);
    auto place = [&](size_t at, const char* text, size_t width) {
        std::memcpy(out + at, text, strnlen(text, width));
    };
    place(0, mPipeInfo.szCicsTranId, 4);
    out[4] = ',';
    place(5, mPipeInfo.szCicsUserData, 35);
    out[40] = ',';
    place(41, mPipeInfo.szCicsStartupType, 2);
    out[43] = ',';
    place(44, mPipeInfo.szCicsStartupHHMMSS, 6);
}

uint32_t ZMXGenericTcpipPipe::buildImsRequest(char* out, uint32_t size) {
    size_t extra = mPipeInfo.pszImsData ? std::strlen(mPipeInfo.pszImsData) : 0;
    // The 20 bytes are the length, two zero bytes, an 8-byte tag and the 8-byte transaction name.
    // Five bytes of data give 25, sent as hex 00 19. The length field has 16 bits, so a frame
    // above 65535 bytes is refused with 0.
    size_t length = 20 + extra;
    if (length > 0xFFFF || !out || size < length) return 0;
    uint16_t network = ZMXHtons(static_cast<uint16_t>(length));
    std::memcpy(out, &network, 2);
    out[2] = out[3] = 0;
    std::memcpy(out + 4, "*TRNREQ*", 8);
    std::memcpy(out + 12, S_Pad(mPipeInfo.szImsTranId, 8).data(), 8);
    if (extra) std::memcpy(out + 20, mPipeInfo.pszImsData, extra);
    return static_cast<uint32_t>(length);
}

uint32_t ZMXGenericTcpipPipe::openPipe(uint32_t mode) {
    buildCicsUserData();
    if (mode != PIPE_BLOCKING_MODE && mode != PIPE_NON_BLOCKING_MODE)
        return setPrimaryError(3011, "The specified Pipe Mode is invalid!");
    // A socket left by an earlier attempt is used again, so a connect that was still under way can
    // be finished by a second call.
    if (!mlConnectSocket) {
        int32_t socket = ZMXSocket(unmapAddressDomain(ZMX_AF_INET), unmapSocketType(ZMX_SOCK_STREAM),
                                   unmapSocketProtocol(ZMX_PROTO_IP));
        if (socket == -1) return setPrimaryError(3014, kOpenError);
        uint32_t one = 1;
        // Set before connecting, so that the connect returns at once as in progress instead of
        // waiting.
        if (mode == PIPE_NON_BLOCKING_MODE && ZMXIoctl(socket, unmapIoctlCommand(ZMX_FIONBIO), &one, 4) != 0) {
            ZMXCloseSocket(socket);
            return setPrimaryError(3014, kOpenError);
        }
        if (uint32_t rc = setBufferOptions(socket, 3022, "There was an error making the Comm Pipe!")) {
            ZMXCloseSocket(socket);
            return rc;
        }
        mlConnectSocket = socket;
    }
    if (ZMXConnect(mlConnectSocket) != 0) {
        // Still connecting: the socket becoming writable is the sign that the attempt has ended,
        // and a result other than 1 fails the open. The socket is kept after a failure, for a
        // retry or for closePipe.
        if (mlLastPortableError == ZMX_SOCKERR_INPROGRESS) {
            if (ZMXSelectForWrites() != 1) return setPrimaryError(3014, kOpenError);
        } else if (mlLastPortableError == ZMX_SOCKERR_ISCONN) {
            // An earlier attempt has completed meanwhile. That counts as success, so the error
            // just recorded is cleared.
            resetErrorStruct();
        } else {
            return setPrimaryError(3014, kOpenError);
        }
    }
    uint32_t written = 0;
    if (mPipeInfo.ulCicsSocketsListener) {
        char start[50];
        buildCicsStartMessage(start);
        uint32_t rc = writePipe(start, sizeof start, &written);
        // The frame can hold passwords, so this copy is cleared whether or not the write worked.
        std::memset(start, 0, sizeof start);
        if (rc != 0) return setPrimaryError(3014, kOpenError);
    }
    if (mPipeInfo.ulImsSocketsListener) {
        std::vector<char> frame(20 + (mPipeInfo.pszImsData ? std::strlen(mPipeInfo.pszImsData) : 0));
        uint32_t length = buildImsRequest(frame.data(), static_cast<uint32_t>(frame.size()));
        if (length == 0 || writePipe(frame.data(), length, &written) != 0) return setPrimaryError(3014, kOpenError);
    }
    mboolIsPipeOpened = 1;
    // Set last: on a first open the frames above go out while the mode is still 0, so
    // checkConnection does not probe for them.
    mulPipeMode = mode;
    return 0;
}

// ---- Data -----------------------------------------------------------------------------------------

uint32_t ZMXGenericTcpipPipe::checkConnection() {
    // On a blocking socket the peek would wait for data, so such pipes learn of a break from the
    // send itself.
    if (mulPipeMode != PIPE_NON_BLOCKING_MODE) return 0;
    char probe;
    int32_t got = ZMXRecvPeek(mlConnectSocket, &probe, 1);
    if (got == 0 || (got < 0 && mlLastPortableError == ZMX_SOCKERR_CONNRESET))
        return setPrimaryError(3018, "The Comm Pipe connection has been broken!");
    return 0;  // data waiting, nothing yet, or a state the write itself will report
}

void ZMXGenericTcpipPipe::setWriteWait(uint32_t milliseconds) { mulWriteWaitMs = milliseconds; }

// Ignores the limit it is given; writePipe measures the time itself after the wait.
int32_t ZMXGenericTcpipPipe::ZMXWaitForWrites(uint32_t) { return ZMXSelectForWrites(); }


// *sent is both input and output, and sending goes on from there. If 60 of 100 bytes are taken,
// the next send starts at 60 with 40 left. Returning 0 with *sent below length means that there is
// no room for the rest.
uint32_t ZMXGenericTcpipPipe::sendWhatFits(const char* bytes, uint32_t length, uint32_t* sent) {
    while (*sent < length) {
        uint32_t chunk = std::min(length - *sent, kZMXIOBufferSize);
        // At least 1, since an empty chunk would send nothing and be taken for a failure.
        chunk = std::max<uint32_t>(1, std::min(chunk, calculateMaxBufferSize(bytes + *sent, chunk)));
        // Chunks go straight from the caller's buffer: a copy through the I/O buffer would change
        // nothing on the wire.
        int32_t rc = ZMXSend(mlConnectSocket, bytes + *sent, static_cast<int32_t>(chunk), 0);
        if (rc <= 0) return mlLastPortableError == ZMX_SOCKERR_WOULDBLOCK ? 0 : setPrimaryError(3015, kWriteError);
        *sent += static_cast<uint32_t>(rc);
    }
    return 0;
}

// A write that finds no room waits for the partner to make some, and never spins: with a write
// wait (the timeout mode) for that long in all, then 3024; in the non-blocking mode not at all
// when nothing of the buffer went yet (3015, the socket's "would block" as secondary error), and
// otherwise, so the partner never sees half a message, while the partner keeps making room,
// giving up after kZMXWriteStallMs without any (3015).
uint32_t ZMXGenericTcpipPipe::writePipe(const void* buffer, uint32_t length, uint32_t* count) {
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
    };
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXTransportNotInitialized);
    if (uint32_t rc = checkConnection()) return rc;
    const char* bytes = static_cast<const char*>(buffer);
    uint32_t sent = 0;
    Clock::time_point start = Clock::now(), progress = start;
    for (;;) {
        const uint32_t before = sent;
        if (uint32_t rc = sendWhatFits(bytes, length, &sent)) return rc;
        if (sent >= length) break;
        // Bytes that went out restart the stall limit, while the write wait keeps counting from
        // start.
        if (sent > before) progress = Clock::now();
        uint64_t wait = 0;
        if (mulWriteWaitMs) {
            uint64_t spent = since(start);
            // The budget covers the whole call: with 500 ms allowed and 200 spent, the next wait
            // gets 300. After a timeout *count tells the caller where to continue, as the bytes
            // before it have already been sent.
            if (spent >= mulWriteWaitMs) {
                if (count) *count = sent;
                return setPrimaryError(3024, "The Comm Pipe operation has timed out!");
            }
            wait = mulWriteWaitMs - spent;
        } else if (sent == 0) {
            return setPrimaryError(3015, kWriteError);
        } else {
            uint64_t stalled = since(progress);
            if (stalled >= kZMXWriteStallMs) {
                if (count) *count = sent;
                return setPrimaryError(3015, kWriteError);
            }
            wait = kZMXWriteStallMs - stalled;
        }
        // Other results, a wait that ended without room included, go round the loop again, where
        // the clock decides.
        if (ZMXWaitForWrites(static_cast<uint32_t>(wait)) == -1) return setPrimaryError(3015, kWriteError);
    }
    if (count) *count = length;
    return 0;
}

uint32_t ZMXGenericTcpipPipe::writeAvailable(const void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXTransportNotInitialized);
    if (uint32_t rc = checkConnection()) return rc;
    uint32_t sent = 0;
    // Makes one pass without waiting. A partial write still returns 0, so callers have to compare
    // *count with length and continue from there.
    if (uint32_t rc = sendWhatFits(static_cast<const char*>(buffer), length, &sent)) return rc;
    if (count) *count = sent;
    return 0;
}

void ZMXGenericTcpipPipe::keepListenerReply(const char* buffer, uint32_t count, bool failed) {
    // The tag fills bytes 0 to 11, the code is in 13 and 14, and the message runs from 16 on. For
    // "TCPIPCICSERR 07 BAD USER" the profile gets 07 and BAD USER; bytes 12 and 15 are skipped
    // unchecked.
    if (count >= 12 && std::memcmp(buffer, "TCPIPCICSERR", 12) == 0) {
        mszServerNewPassword[0] = '\0';
        _ProfileRec* profile = getProfileHandle();
        if (profile && count >= 15) {
            std::string code(buffer + 13, 2);
            ProfUpdateVar(profile, "ZEPH_ERROR", "ErrorCode", code.c_str());
        }
        if (profile && count > 16) {
            std::string message(buffer + 16, count - 16);
            // Cuts the message at its first zero byte, as the bytes read may run on past the text.
            message.resize(std::strlen(message.c_str()));
            ProfUpdateVar(profile, "ZEPH_ERROR", "ErrorMsg", message.c_str());
        }
    } else if (!failed && mszServerNewPassword[0]) {
        // A read without failure is taken as the server's acceptance of the new password, so it
        // becomes the current one for later opens.
        std::memcpy(mszServerPassword, mszServerNewPassword, sizeof mszServerPassword);
        std::memset(mszServerNewPassword, 0, sizeof mszServerNewPassword);
    } else if (failed) {
        std::memset(mszServerNewPassword, 0, sizeof mszServerNewPassword);
    }
}

uint32_t ZMXGenericTcpipPipe::readPipe(void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXTransportNotInitialized);
    char* out = static_cast<char*>(buffer);
    uint32_t total = 0, rc = 0;
    bool first = true;
    // Goes on until length bytes are in or an error ends it; a short receive alone is no reason to
    // return. Length 0 receives nothing and returns 0.
    while (total < length && rc == 0) {
        // Never more than the bytes still missing: the next message stays in the connection.
        uint32_t want = std::min(length - total, kZMXIOBufferSize);
        // At least 1, since receiving 0 bytes returns 0, which the test below takes for a closed
        // connection.
        want = std::max<uint32_t>(1, std::min(want, calculateMaxBufferSize(out + total, want)));
        char* chunk = out + total;  // received straight into the caller's buffer
        int32_t got = ZMXRecvRead(mlConnectSocket, chunk, static_cast<int32_t>(want));
        if (got == 0) {
            rc = setPrimaryError(3018, "The Comm Pipe connection has been broken!");
            break;
        }
        if (got < 0) {
            if (mlLastPortableError == ZMX_SOCKERR_WOULDBLOCK)
                rc = setPrimaryError(3017, "The Comm Pipe contains no data to read!");
            else if (mlLastPortableError == ZMX_SOCKERR_CONNRESET)
                rc = setPrimaryError(3018, "The Comm Pipe connection has been broken!");
            else
                rc = setPrimaryError(3016, "There was an error Reading the Comm Pipe!");
            break;
        }
        total += static_cast<uint32_t>(got);
        // Looks at the first chunk alone, so later data that happens to hold the tag is not
        // mistaken for a refusal. Code 00 passes as a normal reply.
        if (first && mulSecurity && got >= 12 && std::memcmp(chunk, "TCPIPCICSERR", 12) == 0) {
            // A reply too short to carry its code counts as a refusal.
            bool refused = got < 15 || std::memcmp(chunk + 13, "00", 2) != 0;
            if (refused) {
                setSecondaryError(3043, "A Security Error was returned by the Server!");
                rc = setPrimaryError(3043, "A Security Error was returned by the Server!");
                break;
            }
        }
        first = false;
    }
    if (count) *count = total;
    // A partial message turns the result into 3030, a refusal shorter than length included; 3018
    // stays, as the rest cannot come any more. With 60 of 100 bytes in and no more waiting, the
    // caller sees 3030 and *count 60.
    if (rc != 3018 && total > 0 && total < length)
        rc = setPrimaryError(3030, "The requested amount could not be read from the Comm Pipe!");
    keepListenerReply(out, total, rc != 0);
    return rc;
}

uint32_t ZMXGenericTcpipPipe::peekPipe(void* buffer, uint32_t length, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXTransportNotInitialized);
    // Peeks in the connection itself, so the inherited peek buffer is not used. At least one byte
    // is asked for, so length 0 still tests the connection.
    uint32_t want = std::max<uint32_t>(1, std::min(length, kZMXIOBufferSize));
    int32_t got = ZMXRecvPeek(mlConnectSocket, mszIOBuffer, static_cast<int32_t>(want));
    if (got == 0) return setPrimaryError(3018, "The Comm Pipe connection has been broken!");
    if (got < 0) {
        if (mlLastPortableError == ZMX_SOCKERR_WOULDBLOCK)
            return setPrimaryError(3017, "The Comm Pipe contains no data to read!");
        if (mlLastPortableError == ZMX_SOCKERR_CONNRESET)
            return setPrimaryError(3018, "The Comm Pipe connection has been broken!");
        return setPrimaryError(3003, "An error occured while peeking the Comm Pipe!");
    }
    uint32_t copied = std::min(static_cast<uint32_t>(got), length);
    std::memcpy(buffer, mszIOBuffer, copied);
    if (count) *count = copied;
    // What did arrive has been handed over even so. A length above kZMXIOBufferSize ends here too,
    // since no more than that is peeked at once.
    if (copied < length) return setPrimaryError(3030, "The requested amount could not be read from the Comm Pipe!");
    return 0;
}

uint32_t ZMXGenericTcpipPipe::transactPipe(const void* request, uint32_t requestLength, void* reply,
                                           uint32_t replyLength, uint32_t* count) {
    if (count) *count = 0;
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXTransportNotInitialized);
    uint32_t written = 0;
    // replyLength must be the exact size expected, because readPipe does not treat a shorter reply
    // as complete. If the write fails, nothing is read and *count stays 0.
    if (uint32_t rc = writePipe(request, requestLength, &written)) return rc;
    return readPipe(reply, replyLength, count);
}

uint32_t ZMXGenericTcpipPipe::closePipe() {
    if (!mboolIsInitialized) return setPrimaryError(3005, kZMXTransportNotInitialized);
    // This is the client's way out, also taken by a pipe with nothing open. Mode 0 makes the next
    // openPipe send its start frames without probing the connection first.
    if (!mboolIsPipeMade && !mboolIsPipeConnected) {
        int32_t rc = mlConnectSocket ? ZMXCloseSocket(mlConnectSocket) : 0;
        mlConnectSocket = 0;
        mboolIsPipeOpened = 0;
        mulPipeMode = 0;
        return rc != 0 ? setPrimaryError(3021, kCloseError) : 0;
    }
    if (mPipeInfo.ulServersUseInetd) {
        mboolIsPipeMade = mboolIsPipeConnected = 0;
        mlConnectSocket = 0;
        return 0;
    }
    uint32_t result = 0;
    if (mlConnectSocket && ZMXCloseSocket(mlConnectSocket) != 0) result = setPrimaryError(3021, kCloseError);
    mlConnectSocket = 0;
    mboolIsPipeConnected = 0;  // the partner's socket is gone with it
    if (mboolIsPipeMade) {
        // Held over both calls, so no other thread sees the lowered count before the port is
        // either kept or closed.
        std::lock_guard<std::recursive_mutex> lock(S_PortMutex());
        decrementUseCount(mPipeInfo.sServerPort);
        if (closeServerSocket(mPipeInfo.sServerPort, this) != 0) return setPrimaryError(3021, kCloseError);
        mboolIsPipeMade = 0;
        mlListenSocket = 0;
    }
    return result;
}

// ---- Asynchronous base ----------------------------------------------------------------------------

ZMXGenericAsyncTcpipPipe::ZMXGenericAsyncTcpipPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), ZMXAbstractAsyncCommPipe(errorStruct, defaultPeekSize),
      mpCallBack(nullptr), mpUserData(nullptr) {}

uint32_t ZMXGenericAsyncTcpipPipe::registerCallBack(ZMXPipeCallBack callBack) {
    if (!callBack) return setPrimaryError(3039, "The callback function pointer is NULL!");
    mpCallBack = callBack;
    return 0;
}

uint32_t ZMXGenericAsyncTcpipPipe::registerUserData(void* userData) {
    // Null is ignored without an error, unlike in registerCallBack: the earlier value stays.
    if (userData) mpUserData = userData;
    return 0;
}

std::recursive_mutex& ZMXGenericAsyncTcpipPipe::socketListMutex() {
    // Separate from the port mutex. Being recursive, it lets a thread that already holds it call
    // getListItem, which locks it again.
    static std::recursive_mutex mutex;
    return mutex;
}

void* ZMXGenericAsyncTcpipPipe::getListItem(uint32_t socket) {
    std::lock_guard<std::recursive_mutex> lock(socketListMutex());
    for (void* item = mTheSocketList.get(0); item; item = mTheSocketList.get(1)) {
        uint32_t first;
        // Items are untyped here, so whatever goes into this list has to begin with its socket as
        // a 32-bit number. Callers should hold socketListMutex while they use the item, since this
        // method's own lock ends on return.
        std::memcpy(&first, item, sizeof first);
        if (first == socket) return item;
    }
    return nullptr;
}
