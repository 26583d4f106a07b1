// Fuzz target: any bytes as a GoTo database file go through the tree reader, the code search and
// the union; each answers 0, 1 or 2 and reads nothing beyond the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dkl/shell/goto_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size ? size : 1, "rb");
    if (!file) return 0;
    GotoItem item;
    int found = GOTO_GetTableByCode(file, "VEND", nullptr, &item);
    if (found < 0 || found > 2) abort();
    found = GOTO_GetTableByCode(file, "vend", "FIN", &item);
    if (found < 0 || found > 2) abort();
    DynArray* all = ARR_New();
    if (GOTO_GetTableListArray(file, all) > 2) abort();
    for (int i = 0; i < ARR_Count(all); ++i) PTR_Dispose(ARR_Get(all, i));
    ARR_Dispose(all);
    fclose(file);
    return 0;
}
