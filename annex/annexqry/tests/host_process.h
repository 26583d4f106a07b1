// The attachments host program run as a process for tests and the benchmark, and a small
// installation around it: a temporary working directory (for "ERROR.LOG"), a user INI file with
// the "<APP>_ATT_CONNECTION" section and a profile that signs the data-access library on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "utilbox/prof.h"

namespace annexqry_test {

class HostProcess {
public:
    // Starts annexhost with the arguments (plus --port-file); false when it did not come up.
    bool Start(const std::string& dir, const std::vector<std::string>& args);
    void Stop();
    ~HostProcess() { Stop(); }
    int port = 0;
    std::string journal;     // the journal file that --journal was given, when the caller set one

private:
    pid_t pid_ = -1;
};

// A working directory with "alice.INI" and a profile for user "alice", password "secret".
struct Installation {
    std::string dir;
    _ProfileRec* profile = nullptr;
    std::string oldDir;
    // Creates the directory, changes into it and points HL_PATH at it and the catalogues.
    bool Create(const std::string& name);
    // (Re)writes the connection section of "APP" for a protocol module and a port.
    bool WriteIni(const std::string& module, int port);
    void Destroy();
    std::string Read(const std::string& name) const;
};

std::string Bytes(size_t size, unsigned seed = 1);

}  // namespace annexqry_test
