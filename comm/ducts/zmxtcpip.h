// The TCP/IP pipe without the socket library: configuration (INI section, configuration file or
// a caller's record), listening sockets shared per port, the host listeners' start frames and
// error reply, chunked reading and writing. Socket calls go through the pure socket verbs, which
// take portable codes; the WinSock pipe supplies them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "comm/bedrock/zmxini.h"
#include "comm/ducts/zmxpipe.h"
#include "platform/comm/zmxlist.h"

// The configuration record. Its first 240 bytes keep the interface's layout; the last field is a
// native pointer, so the record is 248 bytes in a 64-bit process while its size field still
// says 244.
struct TCPIPPipeInfo {
    uint32_t ulRecordSize;
    uint32_t ulProtocol;
    int16_t sServerPort;
    char szHostAddress[130];
    uint32_t ulOutBufferSize;
    uint32_t ulInBufferSize;
    char szCicsTranId[5];
    char szCicsUserData[36];
    char szCicsStartupType[3];
    char szCicsStartupHHMMSS[7];
    char reserved1;
    uint32_t ulServersUseInetd;
    uint32_t ulCicsSocketsListener;
    char szTermId[5];
    char szTermIdProg[9];
    char reserved2[2];
    uint32_t ulImsSocketsListener;
    char szImsTranId[9];
    char reserved3[3];
    const char* pszImsData;  // extra IMS request data, zero-terminated, not owned
};
static_assert(offsetof(TCPIPPipeInfo, ulOutBufferSize) == 140 && offsetof(TCPIPPipeInfo, szCicsTranId) == 148 &&
              offsetof(TCPIPPipeInfo, ulServersUseInetd) == 200 && offsetof(TCPIPPipeInfo, szTermId) == 208 &&
              offsetof(TCPIPPipeInfo, ulImsSocketsListener) == 224 && offsetof(TCPIPPipeInfo, pszImsData) == 240);
constexpr uint32_t kTCPIPPipeInfoSize = 244;

// Portable codes of the socket verbs.
enum : int32_t {
    ZMX_AF_INET = 101,
    ZMX_SOCK_STREAM = 201,
    ZMX_PROTO_IP = 301,
    ZMX_SOL_SOCKET = 401,
    ZMX_SO_REUSEADDR = 503,
    ZMX_SO_KEEPALIVE = 504,
    ZMX_SO_SNDBUF = 510,
    ZMX_SO_RCVBUF = 511,
    ZMX_FIONBIO = 601,
};

// Portable socket errors (mapSocketError).
enum : int32_t {
    ZMX_SOCKERR_NONE = 0,
    ZMX_SOCKERR_WOULDBLOCK = 1,
    ZMX_SOCKERR_NETRESET = 2,
    ZMX_SOCKERR_CONNRESET = 3,
    ZMX_SOCKERR_NOTSOCK = 4,
    ZMX_SOCKERR_INPROGRESS = 5,
    ZMX_SOCKERR_ISCONN = 6,
    ZMX_SOCKERR_INVAL = 7,
    ZMX_SOCKERR_NOPROTOOPT = 8,
    ZMX_SOCKERR_OTHER = 9,
};

constexpr uint32_t kZMXIOBufferSize = 32725;
// How long a non-blocking write that has begun a message waits without the partner making any
// room before it gives up.
constexpr uint32_t kZMXWriteStallMs = 2000;

struct ZMXPortEntryStruct {
    int16_t sPort;
    int32_t lListenSocket;
    uint32_t ulUseCount;
    uint32_t ulPipeMode;
    TCPIPPipeInfo info;
};

class ZMXGenericTcpipPipe : public ZMXINIUser, public virtual ZMXAbstractCommPipe {
public:
    ZMXGenericTcpipPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    ~ZMXGenericTcpipPipe() override;
    uint32_t assign(char* value, char* key) override;
    virtual uint32_t transactPipe(const void* request, uint32_t requestLength, void* reply, uint32_t replyLength,
                                  uint32_t* count);
    virtual uint32_t getCommProtocol() = 0;
    virtual uint32_t checkConnection();
    virtual uint32_t isValidProtocolStr(const char* name) = 0;
    virtual int32_t getSocketError() = 0;
    virtual int32_t mapSocketError(int32_t error) = 0;
    virtual int32_t unmapAddressDomain(int32_t code) = 0;
    virtual int32_t unmapSocketType(int32_t code) = 0;
    virtual int32_t unmapSocketProtocol(int32_t code) = 0;
    virtual int32_t unmapSocketLevel(int32_t code) = 0;
    virtual int32_t unmapSocketOption(int32_t code) = 0;
    virtual int32_t unmapIoctlCommand(int32_t code) = 0;
    virtual uint16_t ZMXHtons(uint16_t value) = 0;
    virtual int32_t ZMXSocket(int32_t domain, int32_t type, int32_t protocol) = 0;
    virtual int32_t ZMXBind(int32_t socket) = 0;
    virtual int32_t ZMXListen(int32_t socket, int32_t backlog) = 0;
    virtual int32_t ZMXAccept(int32_t socket) = 0;
    virtual int32_t ZMXConnect(int32_t socket) = 0;
    virtual int32_t ZMXSetsockopt(int32_t socket, int32_t level, int32_t option, const void* value, int32_t length) = 0;
    virtual int32_t ZMXIoctl(int32_t socket, int32_t command, uint32_t* argument, int32_t length) = 0;
    virtual int32_t ZMXRecvRead(int32_t socket, char* buffer, int32_t length) = 0;
    virtual int32_t ZMXRecvPeek(int32_t socket, char* buffer, int32_t length) = 0;
    virtual int32_t ZMXSend(int32_t socket, const char* buffer, int32_t length, int32_t flags) = 0;
    virtual int32_t ZMXCloseSocket(int32_t socket) = 0;
    virtual int32_t ZMXSelectForWrites() = 0;
    virtual uint32_t calculateMaxBufferSize(const void* buffer, uint32_t length) = 0;
    // Waits up to the given time for room to write: 1 room, 0 none yet, -1 an error. (After the
    // operations above, whose order in the table stays as it was.)
    virtual int32_t ZMXWaitForWrites(uint32_t milliseconds);

    uint32_t configurePipeFromName(const char* symbolicName) override;
    uint32_t configurePipe(const char* path) override;
    uint32_t initializePipe(void* record) override;
    uint32_t makePipe(uint32_t mode) override;
    uint32_t connectPipe() override;
    uint32_t disconnectPipe() override;
    uint32_t openPipe(uint32_t mode) override;
    uint32_t writePipe(const void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t writeAvailable(const void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t readPipe(void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t peekPipe(void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t closePipe() override;
    void setWriteWait(uint32_t milliseconds) override;

    // The 50-byte CICS start message and the IMS request frame as the pipe would send them.
    void buildCicsUserData();
    void buildCicsStartMessage(char out[50]);
    uint32_t buildImsRequest(char* out, uint32_t size);

    static ZMXList mPortList;  // ZMXPortEntryStruct items

protected:
    // Records a failed verb: the socket library's error, its portable code, and the secondary
    // error naming the verb.
    void recordSocketError(const char* verb);
    static int lookupServerSocket(int16_t port, int32_t* socket, uint32_t* mode, TCPIPPipeInfo* info);
    static uint32_t registerServerSocket(int16_t port, int32_t socket, uint32_t mode, const TCPIPPipeInfo* info);
    static void incrementUseCount(int16_t port);
    static void decrementUseCount(int16_t port);
    static int32_t closeServerSocket(int16_t port, ZMXGenericTcpipPipe* pipe);

    TCPIPPipeInfo mPipeInfo;
    int32_t mlListenSocket;
    int32_t mlConnectSocket;
    int32_t mlLastSocketError;
    int32_t mlLastPortableError;
    char mszIOBuffer[kZMXIOBufferSize];
    uint32_t mulInetdSupported;
    uint32_t mulSecurity;
    char mszServerUserId[9];
    char mszServerPassword[9];
    char mszServerNewPassword[9];
    uint32_t mulWriteWaitMs = 0;

private:
    uint32_t setBufferOptions(int32_t socket, uint32_t failureCode, const char* failureText);
    void keepListenerReply(const char* buffer, uint32_t count, bool failed);
    // Sends bytes[*sent..length) chunk by chunk as far as the socket takes them now, adding what
    // went to *sent: 0 when all went or the socket would block, 3015 on a write error.
    uint32_t sendWhatFits(const char* bytes, uint32_t length, uint32_t* sent);
};

class ZMXGenericAsyncTcpipPipe : public ZMXAbstractAsyncCommPipe {
public:
    ZMXGenericAsyncTcpipPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    uint32_t registerCallBack(ZMXPipeCallBack callBack) override;
    uint32_t registerUserData(void* userData) override;
    virtual uint32_t asyncSetup(int32_t socket, ZMXPipeCallBack callBack) = 0;
    virtual uint32_t asyncCleanup(int32_t socket) = 0;
    static void* getListItem(uint32_t socket);

    static ZMXList mTheSocketList;  // socket records whose first u32 is the socket
    // Guards the socket list between the pipes and the monitor's thread; held while a callback
    // runs, so a record is never freed under it.
    static std::recursive_mutex& socketListMutex();

protected:
    ZMXPipeCallBack mpCallBack;
    void* mpUserData;
};
