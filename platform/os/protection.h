// Whether a file may be rewritten by this user. The whole-file writer asks it before it renames
// a new copy over a file (a rename would replace a write-protected file regardless), and so do
// editors that ask before they save; the writer also follows a symbolic link to its target.
#pragma once

#include <string_view>

namespace os {

// True when an existing file may not be rewritten by this user: its read-only attribute is set
// (no owner write bit, which holds for root too), or the user's own access check refuses
// writing. False for a missing file or a folder.
bool IsWriteProtected(std::string_view name);

}  // namespace os
