// Fuzz target: resource library bytes and resource script text must be refused or read, never
// crash; whatever is read writes back to the same content.
#include "platform/kit/resformat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string error;
    kitres::Library library;
    if (kitres::ReadLibrary(input, library, error) && kitres::WriteLibrary(library) != input) std::abort();
    kitres::Library parsed;
    if (kitres::ParseScript(input, parsed, error)) {
        kitres::Library again;
        if (!kitres::ParseScript(kitres::WriteScript(parsed), again, error) || !kitres::EqualContent(parsed, again))
            std::abort();
    }
    return 0;
}
