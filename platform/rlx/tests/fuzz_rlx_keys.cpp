// Fuzz target: document keys and transaction keys from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rlx/host.h"
#include "platform/rlx/rlx.h"

// Cuts or zero-pads each input to RLX_DOCKEY_SIZE bytes and runs both key checks on it, ignoring
// their results: an input fails only by crashing or tripping a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        rlx::SetHostDatabasePath(":memory:");
        return true;
    }();
    (void)ready;
    std::string key(reinterpret_cast<const char*>(data), size);
    key.resize(RLX_DOCKEY_SIZE, '\0');
    DtiVerifyDocKey(key.c_str());
    DtiVerifyTranKey(key.c_str());
    rlx::ClearCallLog();
    return 0;
}
