// Fuzz target: work-field lines and allowed values from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "rulepad/fld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!file) return 0;
    rulepad::FldRecord record;
    while (!std::feof(file))
        if (rulepad::FLD_ReadRecord(file, &record) == 0) rulepad::FLD_SplitValues(record.values);
    std::fclose(file);
    return 0;
}
