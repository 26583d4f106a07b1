// Who made a claim: a message reference names the claiming process by its id and by a mark that a
// later process given the same id cannot carry (the boot it ran in and the moment it started).
#pragma once

#include <sys/types.h>

#include <string>

namespace routeview {

// The process's mark: "<start time in clock ticks since boot>b<first 8 digits of the boot's id>",
// or "" when the system does not say (the process is gone, or no process table can be read).
std::string ProcessMark(pid_t pid);

// A fresh message reference: "<process id>-<its mark>-<random digits>", the mark left out when
// it cannot be read.
std::string NewReference();

// The process id a reference names (0 when it names none).
long ReferenceProcess(const std::string& reference);

// Whether the process that made the reference still runs: a process with its id whose mark is the
// reference's. A reference made without a mark (an older pass) is taken to be its process's while
// a process with that id lives.
bool ReferenceProcessRuns(const std::string& reference);

}  // namespace routeview
