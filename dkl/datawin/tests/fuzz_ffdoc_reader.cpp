// Fuzz target: any bytes as a fixed-width document file go through the reader; a file it accepts
// has a 45-byte key and lines of their fixed width, and one it refuses has at least one report.
#include <cstdint>
#include <cstdlib>

#include "dkl/datawin/ffdoc_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FfdocFile file;
    std::vector<std::string> faults;
    if (FFDOC_ReadFile(bytes, file, faults)) {
        if (!faults.empty() || file.key.size() != 45 || file.header.size() != FFDOC_LINE_SIZE) abort();
        for (const std::string& line : file.details)
            if (line.size() != FFDOC_LINE_SIZE) abort();
    } else if (faults.empty() || faults.size() > 20) {
        abort();
    }
    return 0;
}
