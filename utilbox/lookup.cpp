// The toolkit's file lookup: the current directory first, then HL_PATH; files only.
#include <string>

#include "platform/os/os.h"
#include "utilbox/internal.h"

namespace utilbox {

std::string FindAlongPath(const std::string& name) {
    if (name.empty()) return {};
    std::string here = os::ResolvePath(name);
    if (os::FileExists(here) && !os::IsDirectory(here)) return here;
    return os::FindFile(name, os::SearchPath("HL_PATH"));
}

FILE* OpenRegularFile(const std::string& path, const char* mode) {
    if (os::IsDirectory(path)) return nullptr;
    return os::OpenFile(path, mode);
}

}  // namespace utilbox
