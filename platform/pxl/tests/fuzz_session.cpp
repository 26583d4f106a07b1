// Fuzz target: arbitrary request messages, one after another, through one host session; every
// reply must be a well-formed message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "annex/annexqry/wire.h"
#include "platform/pxl/hostcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pxlhost::Options options;
    pxlhost::Store store;
    pxlhost::Session session(options, store);
    std::string input(reinterpret_cast<const char*>(data), size);
    // Messages are separated by a 0xFF byte so one input can hold a conversation.
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\xff', start);
        if (end == std::string::npos) end = input.size();
        std::string reply = session.Handle(std::string_view(input).substr(start, end - start));
        if (reply.size() < annexwire::kHeaderSize) std::abort();
        start = end + 1;
    }
    return 0;
}
