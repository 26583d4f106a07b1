// Fuzz target: any bytes as a Business Function file are read into a tree or refused, and a tree
// read is written and read again to the same shape.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dkl/hierarchy/bhir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_bhier_" + std::to_string(getpid()) + ".bf";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    HierIR* tree = BHIR_ReadHierFile(path.c_str());
    if (tree) {
        int areas = BHIR_GetBACount(tree);
        if (!BHIR_WriteHierIR(tree, path.c_str())) abort();
        HierIR* again = BHIR_ReadHierFile(path.c_str());
        if (!again || BHIR_GetBACount(again) != areas) abort();
        BHIR_FreeHierIR(again);
        BHIR_FreeHierIR(tree);
    }
    unlink(path.c_str());
    return 0;
}
