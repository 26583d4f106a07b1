// The host-exchange pipe: a client-only pipe that carries each message to a host transaction
// through the host-exchange wrapper HOSTXD7 (an 8-digit length prefix, then the data in blocks of
// at most 32,000 bytes, then an end-of-message call) and reads replies framed the same way. Host
// dialog scripts (HOSTDLG) log on, log off and recover the terminal session; a usage count in the
// caller's profile lets several pipes share one terminal.
#pragma once

#include <cstdint>

#include "comm/bedrock/zmxdll.h"
#include "comm/bedrock/zmxini.h"
#include "comm/ducts/zmxpipe.h"
#include "platform/comm/hostdlg/hostdlg.h"
#include "platform/comm/hostx/hostx.h"

class ZMXHOSTXDLLClass : public virtual ZMXErrorClass {
public:
    explicit ZMXHOSTXDLLClass(ZMXErrorStruct* errorStruct);
    ~ZMXHOSTXDLLClass() override;
    // Loads the wrapper (one more hold) and binds its three entries; 0, 2700 or 2701.
    virtual uint32_t loadHOSTXDLL();
    uint16_t xapiwrap(void* call, void* argument);   // 2702 when unbound
    uint16_t hostxwrap(void* call, void* buffer);
    uint16_t dialwrap(void* call, void* argument);
    static ZMXDLLClass theDLL;

private:
    uint32_t mulHolds;
};

class ZMXGenericHOSTXPipe : public virtual ZMXAbstractCommPipe, public ZMXINIUser, public ZMXHOSTXDLLClass {
public:
    ZMXGenericHOSTXPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    ~ZMXGenericHOSTXPipe() override;
    uint32_t assign(char* value, char* key) override;

    uint32_t configurePipeFromName(const char* symbolicName) override;
    uint32_t configurePipe(const char* path) override;
    uint32_t initializePipe(void* record) override;
    uint32_t makePipe(uint32_t mode) override;
    uint32_t connectPipe() override;
    uint32_t disconnectPipe() override;
    uint32_t openPipe(uint32_t mode) override;
    uint32_t writePipe(const void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t readPipe(void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t closePipe() override;
    virtual uint32_t transactPipe(const void* request, uint32_t requestLength, void* reply, uint32_t replyLength,
                                  uint32_t* count);
    virtual uint32_t getCommProtocol() = 0;
    virtual uint32_t isValidProtocolStr(const char* name) = 0;
    virtual uint32_t calculateMaxBufferSize(const void* buffer, uint32_t length) = 0;
    virtual uint32_t doBufferedRead(void* buffer, uint32_t length, uint32_t* count);
    virtual uint32_t HOSTXFlush();
    virtual uint32_t HOSTXReceive();
    virtual uint32_t HOSTXSend(uint32_t length);
    virtual uint32_t HOSTXConnect();
    virtual uint32_t HOSTXCancel();
    virtual uint32_t HOSTXDisconnect();
    virtual uint32_t XAPIDumpMainframeScreen();
    virtual uint32_t XAPIOpen();
    virtual uint32_t XAPIClose();
    virtual uint32_t XAPIGoHome();
    virtual void ErrorLog(int32_t code, const char* tag, const char* format, ...);
    virtual void TimeStamp(char* buffer);
    virtual uint32_t XAPIMultiSessionInit() = 0;
    virtual uint32_t XAPISetSession();
    virtual uint32_t XAPIEndSession();

    uint32_t getUsageCount();
    uint32_t incUsageCount();
    uint32_t decUsageCount();

protected:
    uint32_t setErrorValues();
    uint16_t xapi(uint32_t code, void* argument);
    uint16_t hostx(uint32_t code, void* buffer);
    // After a failed exchange: the screen goes to the log, the error script runs when scripts are
    // on, and its answer (or 3043 for an answer of 0) and message become the secondary error.
    void recover();
    std::string xapiMessage() const;
    std::string hostxMessage() const;
    void freePending();

    unsigned char mConfig[8];
    unsigned char mSession[hostx::kSessionSize];
    unsigned char mXapiCall[hostx::kXapiSize];
    unsigned char mHostxCall[hostx::kHostxSize];
    uint32_t mulUseScripts;
    HostDlgTable* mpDialogTable;
    char mcDisplay;
    uint32_t mulDeviceNumber;
    uint32_t mulTimeout;
    char mszLogonScript[9];
    char mszLogoffScript[9];
    char mszErrorScript[9];
    char mcAuxHost;
    char mExchange[32001];
    char* mpPending;
    uint32_t mulPendingSize;
    uint32_t mulPendingPosition;
    uint32_t mulLastCode;  // the last wrapper or script answer
};

class ZMXWin31HOSTXPipe : public ZMXGenericHOSTXPipe {
public:
    ZMXWin31HOSTXPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    ~ZMXWin31HOSTXPipe() override;
    uint32_t configurePipeFromName(const char* symbolicName) override;
    uint32_t getCommProtocol() override;
    uint32_t isValidProtocolStr(const char* name) override;
    uint32_t calculateMaxBufferSize(const void* buffer, uint32_t length) override;
    uint32_t XAPIMultiSessionInit() override;

private:
    void* mpSessionTable;
    uint32_t mulSessionTableSize;
};
