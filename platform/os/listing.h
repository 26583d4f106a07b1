// A directory's listing that tells a folder it could not read from an empty one.
#pragma once

#include <string_view>
#include <vector>

#include "platform/os/os.h"

namespace os {

// The entries of a directory with their kinds, sorted by name, into out. 0 when the whole folder
// was read; else the errno of the opendir or readdir that failed (out then holds what was read).
int ReadDirectoryEntries(std::string_view dir, std::vector<DirectoryEntry>& out);

}  // namespace os
