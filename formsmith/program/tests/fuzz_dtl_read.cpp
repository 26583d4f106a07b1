// Fuzz target: any bytes as a detail file are read into screens; every accepted screen's map
// serializes and reads back to the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formsmith/program/dtl2map.h"
#include "platform/os/os.h"

namespace {

std::string g_workDir;

void S_RemoveWorkDir() {
    os::RemoveFile(os::JoinPath(g_workDir, "ERROR.LOG"));
    rmdir(g_workDir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refused screens are logged to "ERROR.LOG": keep it in a temporary folder.
    g_workDir = os::MakeTempDirectory("fuzz-dtl-");
    if (g_workDir.empty() || chdir(g_workDir.c_str()) != 0) return 1;
    std::atexit(S_RemoveWorkDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!file) return 0;
    std::vector<std::string> refused;
    std::vector<FieldMap> maps = DTL2MAP_ReadScreens(file, &refused);
    std::fclose(file);
    os::RemoveFile("ERROR.LOG");
    for (const FieldMap& map : maps) {
        if (map.fields.size() > kMapMaxFields || !DTL2MAP_SafeName(map.header.name)) std::abort();
        std::string bytes = DTL2MAP_Serialize(map);
        FieldMap back;
        std::string reason;
        if (!DTL2MAP_Deserialize(bytes, &back, &reason) || DTL2MAP_Serialize(back) != bytes) std::abort();
    }
    return 0;
}
