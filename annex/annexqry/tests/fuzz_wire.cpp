// Fuzz target: the header reader on arbitrary replies, and a round trip of what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexqry/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view message(reinterpret_cast<const char*>(data), size);
    AnnexQryTransaction t{};
    if (!annexwire::Unpack(message, t)) return 0;
    uint64_t value = 0;
    annexwire::FieldNumber(t.returnCode, &value);
    annexwire::FieldNumber(t.continuation, &value);
    std::string packed = annexwire::Pack(t, message.substr(annexwire::kHeaderSize));
    if (packed.size() != message.size()) std::abort();
    // Fields without NUL bytes come back exactly.
    if (std::memchr(message.data(), '\0', annexwire::kHeaderSize) == nullptr && packed != message) std::abort();
    return 0;
}
