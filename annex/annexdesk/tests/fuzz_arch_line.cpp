// Fuzz target: one list-file line read into a record, written back and read again; the second
// reading must give the same record as the first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexdesk/arch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\0'));
    line = line.substr(0, line.find('\n'));
    ArchiveRecord* first = ARCH_ParseOneRecFromFile(line.c_str());
    if (!first) return 0;
    char* bytes = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&bytes, &length);
    if (!out || ARCH_WriteToFile(out, first) != 0) std::abort();
    std::fclose(out);
    ArchiveRecord* second = ARCH_ParseOneRecFromFile(bytes);
    if (!second) std::abort();
    for (int k = 0; k < ARCH_FIELD_COUNT; ++k)
        if (std::strcmp(*ARCH_Field(first, k), *ARCH_Field(second, k)) != 0) std::abort();
    ARCH_FreeRecord(first);
    ARCH_FreeRecord(second);
    std::free(bytes);
    return 0;
}
