// Fuzz target: blocks from the host go through the block decoder; whatever the bytes, every record
// it returns has the record length and nothing is read or written outside the block and record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "overseer/compress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t L = 1 + data[0] % 200;
    overseer::BlockDecoder decoder(L);
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // Two blocks so that the previous record carries over.
    for (int pass = 0; pass < 2; ++pass) {
        decoder.Reset(rest);
        std::string record;
        while (decoder.DecodeRecord(record) == overseer::BlockDecoder::Complete) {
            if (record.size() != L) __builtin_trap();
        }
    }
    return 0;
}
