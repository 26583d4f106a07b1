// The toolkit's file lookup: the current directory first, then HL_PATH; plain files only, and
// the lock a rewrite of one holds.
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

// A FIFO or device under a settings file's name is refused at once, never waited on or read for ever.
FILE* OpenRegularFile(const std::string& path, const char* mode) {
    FILE* batched = nullptr;
    if (OpenBatched(path, &batched)) return batched;
    return os::OpenPlainFile(path, mode);
}

// A rewrite holds the file's rewrite lock from its read to its rename, so two processes editing
// one file each keep their change; when another rewrite replaced the file meanwhile, the new one
// is opened.
FILE* OpenForRewrite(const std::string& path, const char* mode) {
    FILE* batched = nullptr;
    if (OpenBatched(path, &batched)) return batched;   // the batch holds the lock
    FILE* f = OpenRegularFile(path, mode);
    for (int tries = 0; f && !os::LockForRewrite(f, path); ++tries) {
        std::fclose(f);
        f = tries < 1000 ? OpenRegularFile(path, mode) : nullptr;
    }
    return f;
}

}  // namespace utilbox
