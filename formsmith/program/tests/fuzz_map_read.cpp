// Fuzz target: any bytes as a field map are read; a map that is accepted is converted into ASD
// text without a crash, a hang or an out-of-bounds access.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formsmith/program/map2asd.h"
#include "platform/os/os.h"

namespace {

std::string g_workDir;

void S_RemoveWorkDir() {
    os::RemoveFile(os::JoinPath(g_workDir, "ERROR.LOG"));
    rmdir(g_workDir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The conversion logs to "ERROR.LOG": keep it in a temporary folder.
    g_workDir = os::MakeTempDirectory("fuzz-map-");
    if (g_workDir.empty() || chdir(g_workDir.c_str()) != 0) return 1;
    std::atexit(S_RemoveWorkDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FieldMap map;
    std::string reason;
    if (DTL2MAP_Deserialize(bytes, &map, &reason)) {
        int errors = 0, warnings = 0;
        // Small first-field and error-line numbers come from the input's first byte.
        int first = size ? static_cast<int>(data[0] % 8) - 1 : -1;
        MAP2ASD_Text(nullptr, map, first, first, &errors, &warnings);
    }
    os::RemoveFile("ERROR.LOG");
    return 0;
}
