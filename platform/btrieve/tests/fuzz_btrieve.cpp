// Fuzz target: a file specification for Create and an insert-extended buffer, taken from the input
// (its first two bytes give the specification's length); neither may crash or leave a file
// BTRV cannot open and walk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/btrieve/btrieve.h"
#include "platform/os/os.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = os::MakeTempDirectory("btrvfz") + "/f.btf";
    if (size < 2 || size > 60000) return 0;
    size_t specLength = (data[0] | (data[1] << 8)) % (size - 1);
    std::vector<unsigned char> spec(data + 2, data + 2 + specLength);
    std::vector<unsigned char> rest(data + 2 + specLength, data + size);
    char pos[kBtrvPositionBlockSize];
    char key[256];
    std::snprintf(key, sizeof key, "%s", path.c_str());
    uint16_t len = static_cast<uint16_t>(spec.size());
    if (BTRV(B_CREATE, pos, spec.data(), &len, key, 0) != B_OK) return 0;
    if (BTRV(B_OPEN, pos, nullptr, nullptr, key, B_MODE_NORMAL) != B_OK) __builtin_trap();
    len = static_cast<uint16_t>(rest.size());
    BTRV(B_INSERT_EXTENDED, pos, rest.data(), &len, key, 0);
    std::vector<unsigned char> record(65535);
    for (int k = 0; k < 4; ++k) {
        int op = B_GET_FIRST;
        for (int i = 0; i < 64; ++i, op = B_GET_NEXT) {
            uint16_t n = static_cast<uint16_t>(record.size());
            if (BTRV(op, pos, record.data(), &n, key, k) != B_OK) break;
        }
    }
    BTRV(B_CLOSE, pos, nullptr, nullptr, nullptr, 0);
    return 0;
}
