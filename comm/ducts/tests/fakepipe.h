// A transport for tests that reads from a byte string in chunks of a chosen size, so the generic
// peek buffer and the TCP/IP frame reading can be driven without sockets.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "comm/ducts/zmxtcpip.h"

// The abstract pipe with a readPipe that serves bytes from a script.
class ScriptedPipe : public ZMXAbstractCommPipe {
public:
    // The script is moved into the pipe, so the pipe owns its bytes. The initialized flag is set
    // by hand because initializePipe below does nothing but return 0.
    ScriptedPipe(ZMXErrorStruct* e, uint32_t unit, std::string bytes)
        : ZMXAbstractCommPipe(e, unit), mBytes(std::move(bytes)) { mboolIsInitialized = 1; }
    uint32_t configurePipeFromName(const char*) override { return 0; }
    uint32_t configurePipe(const char*) override { return 0; }
    uint32_t initializePipe(void*) override { return 0; }
    uint32_t makePipe(uint32_t) override { return 0; }
    uint32_t connectPipe() override { return 0; }
    uint32_t disconnectPipe() override { return 0; }
    uint32_t openPipe(uint32_t) override { return 0; }
    uint32_t writePipe(const void*, uint32_t, uint32_t*) override { return 0; }
    uint32_t closePipe() override { return 0; }
    // Serves the peek buffer first, then the script.
    uint32_t readPipe(void* buffer, uint32_t length, uint32_t* count) override {
        // Counts every call, also those served from the peek buffer, so a test that compares the
        // count before and after a peek sees whether the peek came here for more bytes.
        ++reads;
        // While a peek is filling the buffer, its reads must go on to the script, or it would be
        // handed the bytes it already holds. Outside a peek the buffer serves a read only when it
        // covers the whole length; the two sources are not mixed within one call.
        if (!isPeeking() && getPeekBufferLength() >= length) {
            readFromPeekBuffer(buffer, length);
            *count = length;
            return 0;
        }
        // mAt never passes the end of the script, so the subtraction cannot wrap. With 4000 bytes,
        // mAt at 3000 and 1500 asked, n is 1000 and the call ends with 3030.
        uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(mBytes.size() - mAt));
        std::memcpy(buffer, mBytes.data() + mAt, n);
        mAt += n;
        *count = n;
        return n == length ? 0 : 3030;
    }
    using ZMXAbstractCommPipe::getPeekBufferLength;
    using ZMXAbstractCommPipe::getPeekBufferMemorySize;
    using ZMXAbstractCommPipe::isPeekBufferNull;
    using ZMXAbstractCommPipe::readFromPeekBuffer;
    int reads = 0;

private:
    std::string mBytes;
    size_t mAt = 0;
};

// The generic TCP/IP pipe over a byte string: each receive takes at most `chunk` bytes.
class ScriptedTcpipPipe : public ZMXGenericTcpipPipe {
public:
    // The data is not copied, so the caller's bytes must outlive the pipe. A chunk of 0 becomes 1,
    // because a receive that takes nothing would look like a closed partner.
    ScriptedTcpipPipe(ZMXErrorStruct* e, const uint8_t* data, size_t size, size_t chunk)
        : ZMXAbstractCommPipe(e, 0), ZMXGenericTcpipPipe(e, 0), mData(data), mSize(size), mChunk(chunk ? chunk : 1) {
        // The state of a connected pipe is set directly, since no socket is ever opened. The
        // socket number is only a filler: the overrides below ignore it.
        mboolIsInitialized = 1;
        mulSecurity = 1;
        mlConnectSocket = 3;
    }
    uint32_t getCommProtocol() override { return 8; }
    uint32_t isValidProtocolStr(const char*) override { return 1; }
    int32_t getSocketError() override { return 0; }
    int32_t mapSocketError(int32_t) override { return 0; }
    int32_t unmapAddressDomain(int32_t c) override { return c; }
    int32_t unmapSocketType(int32_t c) override { return c; }
    int32_t unmapSocketProtocol(int32_t c) override { return c; }
    int32_t unmapSocketLevel(int32_t c) override { return c; }
    int32_t unmapSocketOption(int32_t c) override { return c; }
    int32_t unmapIoctlCommand(int32_t c) override { return c; }
    // Swaps the two bytes without asking for the host's order: 0x0014 becomes 0x1400, which a
    // little-endian machine stores as 00 14.
    uint16_t ZMXHtons(uint16_t v) override { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
    int32_t ZMXSocket(int32_t, int32_t, int32_t) override { return -1; }
    int32_t ZMXBind(int32_t) override { return -1; }
    int32_t ZMXListen(int32_t, int32_t) override { return -1; }
    int32_t ZMXAccept(int32_t) override { return -1; }
    int32_t ZMXConnect(int32_t) override { return -1; }
    int32_t ZMXSetsockopt(int32_t, int32_t, int32_t, const void*, int32_t) override { return 0; }
    int32_t ZMXIoctl(int32_t, int32_t, uint32_t*, int32_t) override { return 0; }
    // Both receives share take and differ only in whether the position moves, so a peek followed
    // by a read sees the same bytes twice.
    int32_t ZMXRecvRead(int32_t, char* buffer, int32_t length) override { return take(buffer, length, true); }
    int32_t ZMXRecvPeek(int32_t, char* buffer, int32_t length) override { return take(buffer, length, false); }
    int32_t ZMXSend(int32_t, const char*, int32_t length, int32_t) override { return length; }
    int32_t ZMXCloseSocket(int32_t) override { return 0; }
    int32_t ZMXSelectForWrites() override { return 1; }
    uint32_t calculateMaxBufferSize(const void*, uint32_t length) override { return length; }
    using ZMXGenericTcpipPipe::mPipeInfo;

private:
    // 0 (partner closed) once the script is used up.
    int32_t take(char* buffer, int32_t length, bool consume) {
        // The smallest of the three wins: 30 asked, 20 left and a chunk of 8 give 8. As mChunk is
        // at least 1, a positive length yields 0 only at the end of the script.
        size_t n = std::min({static_cast<size_t>(length), mSize - mAt, mChunk});
        std::memcpy(buffer, mData + mAt, n);
        if (consume) mAt += n;
        return static_cast<int32_t>(n);
    }
    const uint8_t* mData;
    size_t mSize, mAt = 0, mChunk;
};
