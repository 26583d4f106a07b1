// The facade of the asynchronous WinSock transport: configured by symbolic name like ZMXCommPipe,
// with the callback and user datum that the transport hands socket events to.
#pragma once

#include <cstdint>

#include "comm/bedrock/zmxini.h"
#include "comm/ducts/zmxpipe.h"

// Puts a single owned transport behind the common pipe interface and adds protocol selection and
// timeout mode. Configuration creates the transport; making, opening, connecting and data calls
// are then forwarded to it, and closing leaves it in place for reuse. As a ZMXINIUser it also
// receives its own protocol, mode and timeout through assign while an INI section is parsed.
class ZMXAsyncCommPipe : public ZMXAbstractAsyncCommPipe, public ZMXINIUser {
public:
    ZMXAsyncCommPipe(ZMXErrorStruct* errorStruct, uint32_t protocol, uint32_t defaultPeekSize);
    ~ZMXAsyncCommPipe() override;
    uint32_t assign(char* value, char* key) override;

    // Answer 3005 while no transport exists (before a successful configuration).
    uint32_t registerCallBack(ZMXPipeCallBack callBack) override;
    uint32_t registerUserData(void* userData) override;
    // Drops the current transport, so a configuration call has to follow before the pipe is used
    // again.
    virtual uint32_t setPipeProtocol(uint32_t protocol);
    virtual uint32_t makePipe(uint32_t mode, uint32_t timeout);
    // The timeout argument is not used; the value already held by the facade applies.
    virtual uint32_t openPipe(uint32_t mode, uint32_t timeout);
    virtual uint32_t transactPipe(const void* request, uint32_t requestLength, void* reply, uint32_t replyLength,
                                  uint32_t* count);
    virtual uint32_t getCommProtocol();

    uint32_t configurePipeFromName(const char* symbolicName) override;
    uint32_t configurePipe(const char* path) override;
    uint32_t initializePipe(void* record) override;
    uint32_t makePipe(uint32_t mode) override;
    uint32_t connectPipe() override;
    uint32_t disconnectPipe() override;
    uint32_t openPipe(uint32_t mode) override;
    uint32_t writePipe(const void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t readPipe(void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t peekPipe(void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t closePipe() override;
    using ZMXAbstractCommPipe::display;
    void display(std::ostream& out) override;
    void displayPipeMode(std::ostream& out) override;
    uint32_t isPipeOpened() override;
    uint32_t isPipeMade() override;
    uint32_t isPipeConnected() override;
    uint32_t getPipeMode() override;

private:
    virtual uint32_t createCommPipe(uint32_t protocol, ZMXAbstractAsyncCommPipe** out);
    uint32_t replacePipe();
    void dropPipe();
    uint32_t retryInTimeoutMode(bool read, void* buffer, uint32_t length, uint32_t* count);

    // Owned; null until replacePipe succeeds, and deleted only by dropPipe.
    ZMXAbstractAsyncCommPipe* mpCommPipe;
    // 0 means not chosen yet.
    uint32_t mulCommProtocol;
    // Mode from the INI file, 0 if none; PIPE_CONFIGURED_MODE resolves to it.
    uint32_t mulIniMode;
};
