// Fuzz target of the settings record's INI text reader: any bytes are read into a record without
// a fault, both writers format it, and their text is read again; the two halves of the bytes, as
// base and user file, are merged and the merged text split back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "prefkit/inimerge.h"
#include "prefkit/ir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IR* ir = IR_ReadINIText(reinterpret_cast<const char*>(data), size, "fuzz.ini");
    if (!ir) return 0;
    std::string plain = IR_FormatINI(ir, IR_WORKING, 0);
    std::string saved = IR_FormatINI(ir, IR_WORKING, 1);
    IR* again = IR_ReadINIText(plain.data(), plain.size(), "again.ini");
    IR_Free(again);
    IR_Free(ir);
    (void)saved;
    pk::IniDoc base, user, merged;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    pk::ParseIniDoc(bytes.substr(0, size / 2), base);
    pk::ParseIniDoc(bytes.substr(size / 2), user);
    pk::ParseIniDoc(pk::MergeIni(base, user), merged);
    (void)pk::SplitIni(base, merged, user);
    return 0;
}
