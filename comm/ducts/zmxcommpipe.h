// The facade pipe that callers and sessions hold: configured by a symbolic name (a section of
// the pipes INI file whose "PIPE_PROTOCOL" chooses the transport), it creates the transport pipe,
// forwards every operation after checking its own state, and carries out the timeout mode by
// retrying a non-blocking transport every 100 ms.
#pragma once

#include <cstdint>

#include "comm/bedrock/zmxini.h"
#include "comm/ducts/zmxpipe.h"

class ZMXCommPipe : public virtual ZMXAbstractCommPipe, public ZMXINIUser {
public:
    ZMXCommPipe(ZMXErrorStruct* errorStruct, uint32_t protocol, uint32_t defaultPeekSize);
    ~ZMXCommPipe() override;
    uint32_t assign(char* value, char* key) override;

    virtual uint32_t makePipe(uint32_t mode, uint32_t timeout);
    virtual uint32_t openPipe(uint32_t mode, uint32_t timeout);
    virtual uint32_t getPipeProtocol();
    virtual uint32_t getPipeTimeOut();
    virtual uint32_t setPipeTimeOut(uint32_t timeout);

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
    using ZMXAbstractCommPipe::display;
    void display(std::ostream& out) override;
    void displayPipeMode(std::ostream& out) override;
    uint32_t isPipeOpened() override;
    uint32_t isPipeMade() override;
    uint32_t isPipeConnected() override;
    uint32_t getPipeMode() override;

private:
    virtual uint32_t createCommPipe(uint32_t protocol, ZMXAbstractCommPipe** out);
    uint32_t replacePipe();
    uint32_t notConnected();
    uint32_t retryInTimeoutMode(uint32_t (ZMXCommPipe::*operation)(void*, uint32_t, uint32_t*), void* buffer,
                                uint32_t length, uint32_t* count, bool resume);
    uint32_t readOnce(void* buffer, uint32_t length, uint32_t* count);
    uint32_t peekOnce(void* buffer, uint32_t length, uint32_t* count);

    ZMXAbstractCommPipe* mpCommPipe;
    uint32_t mulCommProtocol;
    uint32_t mulPipeTimeOut;
    uint32_t mulIniMode;           // "PIPE_MODE" of the section, 0 when none
    [[maybe_unused]] uint32_t mulConstructedProtocol;   // kept as the record holds it; not read back
};

std::ostream& operator<<(std::ostream& out, ZMXCommPipe& pipe);
std::ostream& operator<<(std::ostream& out, ZMXCommPipe* pipe);
