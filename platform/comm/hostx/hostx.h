// HOSTXD7, the host-exchange wrapper: "xapiwrap" drives the terminal session, "hostxwrap" the
// exchange with a host transaction, through call records at fixed offsets. The stand-in's host
// runs each transaction as the file named by HL_HOSTX_HOSTS says ("TRANCODE=echo" answers every
// message with itself; "TRANCODE=<port>" relays it to a partner on that loopback port and answers
// with the partner's reply). Records in memory use native pointers: the XAPI call record's
// session-table pointer takes 8 bytes at 143, and the fields after it move up by 4.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostx {

// XAPI call record.
constexpr size_t kXapiSize = 176;
constexpr size_t kXapiCode = 0, kXapiMessage = 8, kXapiKey = 88, kXapiTable = 143, kXapiTableSize = 151,
                 kXapiSession = 155, kXapiFlag = 167;
// XAPI session record.
constexpr size_t kSessionSize = 100;
constexpr size_t kSessionDevice = 0, kSessionOpen = 12, kSessionHost = 20, kSessionPath = 34;
// HOSTX call record.
constexpr size_t kHostxSize = 640;
constexpr size_t kHostxCode = 0, kHostxMessage = 8, kHostxCount = 88, kHostxBufferSize = 92, kHostxTimeout = 100,
                 kHostxD = 104, kHostxW = 105, kHostxDevice = 315, kHostxTran = 319, kHostxPath = 355, kHostxQ = 615,
                 kHostxHost = 616, kHostxTrace = 618, kHostxConnectFlag = 623, kHostxY = 624, kHostxConfigured = 625;
constexpr size_t kMessageSize = 80;
constexpr uint32_t kBlockSize = 32000;
constexpr uint32_t kScreenSize = 1920;

inline void Put32(unsigned char* record, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}
inline uint32_t Get32(const unsigned char* record, size_t offset) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(record[offset + i]) << (8 * i);
    return value;
}

}  // namespace hostx

extern "C" {
using xapiwrap_t = uint16_t (*)(void* call, void* argument);
using hostxwrap_t = uint16_t (*)(void* call, void* buffer);
using dialwrap_t = uint16_t (*)(void* call, void* argument);
// The stand-in's call log for tests: "X code" and "H code [count]" lines. Copies at most size-1
// bytes and answers the whole log's length; clear empties it.
using HLHostXCallLog_t = size_t (*)(char* out, size_t size, int clear);
}
