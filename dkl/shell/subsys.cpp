// Subsystem resource libraries: "<name>.DAT" for each name of a ";"-separated list, found in the
// current directory and then along VE_VEVO, loaded into the kit.
#include <cstdlib>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/os/os.h"

namespace {

// The first directory (current, then VE_VEVO's in order) that holds the file; "" when none.
std::string S_FindAlongVeVo(const std::string& file) {
    if (os::FileExists(file)) return file;
    const char* path = std::getenv("VE_VEVO");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find_first_of(":;", start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = os::JoinPath(dir, file);
            if (os::FileExists(candidate) && candidate.size() <= 255) return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

}  // namespace

int WMGR_LoadSubSystems(const char* subSystems) {
    std::string list = subSystems ? subSystems : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        std::string file = name + ".DAT";
        std::string found = S_FindAlongVeVo(file);
        if (found.empty())
            STR_Printf("Unable to find %s in the VE_VEVO.\n", file.c_str());
        else
            RES_LoadFile(found.c_str());
    }
    return 1;
}
