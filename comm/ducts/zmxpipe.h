// The abstract pipe that every transport and facade of the pipes library derives from: the life
// cycle (configure; make and connect, or open; write, read, peek; close), the four state flags,
// the modes and protocol codes, a generic peek buffer and a text dump.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "comm/bedrock/prof.h"
#include "platform/comm/zmxerror.h"

// Protocol codes; codes above 13 are invalid everywhere.
enum : uint32_t {
    PIPE_NULL_PROTOCOL = 0,
    PIPE_OS2_NPIPE_PROTOCOL = 3,
    PIPE_OS2_IBM_TCPIP_PROTOCOL = 4,
    PIPE_WIN31_ASYNC_PROTOCOL = 7,
    PIPE_WIN31_WINSOCK_PROTOCOL = 8,
    PIPE_WIN31_LWG_WINSOCK_PROTOCOL = 9,
    PIPE_WIN31_WINCPIC_PROTOCOL = 10,
    PIPE_WIN31_HOSTX_PROTOCOL = 13,
};

// Pipe modes: 1 is an argument only ("as configured in the INI section").
enum : uint32_t {
    PIPE_CONFIGURED_MODE = 1,
    PIPE_BLOCKING_MODE = 2,
    PIPE_NON_BLOCKING_MODE = 3,
    PIPE_TIMEOUT_MODE = 4,
};

// Texts the pipe classes record with their codes.
extern const char* const kZMXMemoryError;        // 1
extern const char* const kZMXNotInitialized;     // 3005 (facades and the abstract pipe)
extern const char* const kZMXTransportNotInitialized;  // 3005 (transports)

class ZMXAbstractCommPipe : public virtual ZMXErrorClass {
public:
    ZMXAbstractCommPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    ~ZMXAbstractCommPipe() override;

    virtual uint32_t configurePipeFromName(const char* symbolicName) = 0;
    virtual uint32_t configurePipe(const char* path) = 0;
    virtual uint32_t initializePipe(void* record) = 0;
    virtual uint32_t setINIFileName(const char* name);
    virtual void setProfileHandle(_ProfileRec* profile);
    virtual uint32_t makePipe(uint32_t mode) = 0;
    virtual uint32_t connectPipe() = 0;
    virtual uint32_t disconnectPipe() = 0;
    virtual uint32_t openPipe(uint32_t mode) = 0;
    virtual uint32_t writePipe(const void* buffer, uint32_t length, uint32_t* count) = 0;
    virtual uint32_t readPipe(void* buffer, uint32_t length, uint32_t* count) = 0;
    virtual uint32_t peekPipe(void* buffer, uint32_t length, uint32_t* count);
    virtual uint32_t closePipe() = 0;
    virtual uint32_t convertStrToProtocol(const char* name);
    virtual void setDefaultPeekBufferSize(uint32_t size);
    virtual void display();
    virtual void display(std::ostream& out);
    virtual void displayPipeMode(std::ostream& out);
    virtual uint32_t isInitialized();
    virtual uint32_t isServerPipe();
    virtual uint32_t isClientPipe();
    virtual uint32_t isPipeOpened();
    virtual uint32_t isPipeMade();
    virtual uint32_t isPipeConnected();
    virtual uint32_t getPipeMode();

protected:
    virtual uint32_t readFromPeekBuffer(void* buffer, uint32_t length);
    virtual uint32_t getDefaultPeekBufferMemorySize();
    virtual uint32_t isPeekBufferNull();
    virtual uint32_t getPeekBufferLength();
    virtual uint32_t getPeekBufferMemorySize();
    virtual uint32_t isPeeking();

public:
    // How long, in all, a write may wait for the partner to make room (the facade's timeout
    // mode); 0: as the pipe's own mode says. Pipes that never wait for room ignore it. Declared
    // after the operations above so that their order in the table stays as it was.
    virtual void setWriteWait(uint32_t milliseconds);
    // Writes as much of the buffer as the partner has room for now, never waiting: 0 with *count
    // the bytes taken (possibly none), or the write's error. Pipes that cannot write without
    // waiting write the whole buffer as writePipe does.
    virtual uint32_t writeAvailable(const void* buffer, uint32_t length, uint32_t* count);

protected:
    const char* getINIFileName() const { return mpszINIFileName; }
    _ProfileRec* getProfileHandle() const { return mpProfile; }

    uint32_t mboolIsInitialized;
    uint32_t mboolIsPipeOpened;
    uint32_t mboolIsPipeMade;
    uint32_t mboolIsPipeConnected;
    uint32_t mulPipeMode;

private:
    uint32_t readIntoPeekBuffer(uint32_t offset, uint32_t length, uint32_t* got);
    char* mpszINIFileName;
    _ProfileRec* mpProfile;
    char* mpszPeekBuffer;
    uint32_t mulPeekBufferLength;
    uint32_t mulPeekBufferMemorySize;
    uint32_t mulDefaultPeekBufferMemorySize;
    uint32_t mboolIsPeeking;
};

std::ostream& operator<<(std::ostream& out, ZMXAbstractCommPipe& pipe);
std::ostream& operator<<(std::ostream& out, ZMXAbstractCommPipe* pipe);

using ZMXPipeCallBack = void (*)(void* userData, uint32_t event);

class ZMXAbstractAsyncCommPipe : public virtual ZMXAbstractCommPipe {
public:
    ZMXAbstractAsyncCommPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    virtual uint32_t registerCallBack(ZMXPipeCallBack callBack) = 0;
    virtual uint32_t registerUserData(void* userData) = 0;
    virtual uint32_t getPipeTimeOut();
    virtual uint32_t setPipeTimeOut(uint32_t timeout);  // units of 100 ms; 0 is refused with 3031

protected:
    uint32_t mulPipeTimeOut;
};

// The protocol factory hook: the name half and the creation half.
uint32_t StringToProtocol(const char* name);
uint32_t CreateCommPipe(uint32_t protocol, ZMXAbstractCommPipe** out, ZMXErrorStruct* errorStruct,
                        uint32_t defaultPeekSize);
