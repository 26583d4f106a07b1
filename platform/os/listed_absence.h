// A name that its caller found missing from a folder listing of its own. A caller that lists a
// folder once and then brings many files into it (an update run) says so before it looks at each
// such file: the next look at that path on the same thread then takes the file as missing without
// asking the file system. Only a caller that then makes the file where no file of that name is yet,
// and looks again when one is there by then, says so: a file someone else made after the listing
// is found by that make.
#pragma once

#include <string>
#include <string_view>

namespace os {

// Notes, for this thread, that path (spelled as the caller will look it up) was in no entry of its
// folder's listing, letter case aside; hostPath is the file's host path there. Replaces an earlier
// note of the thread.
void NoteListedAsMissing(std::string_view path, std::string_view hostPath);

// Takes the thread's note: true (hostPath set) when it is for path. The note is gone either way, so
// it serves one look only.
bool TakeListedAsMissing(std::string_view path, std::string& hostPath);

}  // namespace os
