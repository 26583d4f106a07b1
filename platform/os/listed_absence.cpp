// The thread's note of a name its caller found missing from a folder listing of its own.
#include "platform/os/listed_absence.h"

namespace os {

namespace {

struct ListedMissing {
    std::string path;
    std::string hostPath;
    bool noted = false;
};
thread_local ListedMissing t_listedMissing;

}  // namespace

void NoteListedAsMissing(std::string_view path, std::string_view hostPath) {
    ListedMissing& note = t_listedMissing;
    note.path.assign(path);
    note.hostPath.assign(hostPath);
    note.noted = true;
}

bool TakeListedAsMissing(std::string_view path, std::string& hostPath) {
    ListedMissing& note = t_listedMissing;
    if (!note.noted) return false;
    note.noted = false;
    if (note.path != path) return false;
    hostPath.swap(note.hostPath);
    return true;
}

}  // namespace os
