// The in-place rewrite of a file that a new copy could not replace without losing its owner, group
// or other names, and the safety copy that keeps its last whole text while that rewrite runs.
#pragma once

#include <string>
#include <string_view>

namespace os::safety {

// The safety copy's name for a (resolved) path: the hidden ".<name>.safe" beside it.
std::string CopyName(const std::string& path);

// Rewrites the file in place under its folder's lock: first the old text goes to the safety copy
// (written, synced, then named), then the file is rewritten, cut to its new length and synced, then
// the copy is removed. A failure puts the old text back. False with errno set.
bool RewriteInPlace(const std::string& path, std::string_view bytes);

// Before a file is opened: where a safety copy lies beside it, a copy left by a stopped writer is
// put back into the file (when this user may write it), and a writer at work is waited for when
// `write` is set. True when a copy is still beside the file afterwards (a reader then reads it).
bool Settle(const std::string& path, bool write);

// The file's whole text as a reader must see it: never half of an in-place rewrite (the safety
// copy's text while one runs). False (errno set) when the file cannot be read.
bool ReadWhole(const std::string& path, std::string& out);

}  // namespace os::safety
