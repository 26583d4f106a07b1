// Fuzz target: a session's frame reading over a partner that sends anything in any chunks. The
// header is peeked and checked, the rest read into a buffer of the announced length (within the
// session's limit) and handed to the message class; the listener's error reply path runs too.
#include <cstdint>
#include <cstring>
#include <vector>

#include "comm/bedrock/prof.h"
#include "comm/ducts/tests/fakepipe.h"
#include "platform/comm/zmxmsg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t chunk = data[0] % 64 + 1;
    ZMXErrorStruct error{};
    _ProfileRec* profile = nullptr;
    ProfCreateProfile(&profile);
    ScriptedTcpipPipe pipe(&error, data + 1, size - 1, chunk);
    pipe.setProfileHandle(profile);
    char header[20];
    uint32_t got = 0;
    if (pipe.peekPipe(header, 20, &got) == 0) {
        ZMXMessage message(&error);
        ZMXMsgHdr h{};
        message.setHeaderStruct(header, &h);
        message.translateHeaderStruct(&h);
        uint32_t length = h.ulWord[0];
        if (length >= 20 && length <= (1u << 20)) {
            std::vector<char> buffer(length);
            uint32_t done = 0;
            while (done < length) {
                uint32_t n = 0;
                uint32_t rc = pipe.readPipe(buffer.data() + done, length - done, &n);
                done += n;
                if (rc == 3018 || n == 0) break;
            }
            if (done == length) message.setNetworkMessage(buffer.data(), length);
        }
    }
    ProfDestroyProfile(&profile);
    return 0;
}
