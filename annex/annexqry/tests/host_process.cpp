// Running the attachments host program and the small installation of the tests.
#include "annex/annexqry/tests/host_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/os/os.h"

namespace annexqry_test {

// Launches the attachments host as a child process and builds the temporary installation it works
// in. Create comes first, because Start puts the port file into that directory. Start polls the
// file until the host has written its port, and the caller then passes that port to WriteIni. Stop
// the host before Destroy removes the directory.
bool HostProcess::Start(const std::string& dir, const std::vector<std::string>& args) {
    std::string portFile = os::JoinPath(dir, "host.port." + std::to_string(::getpid()));
    os::RemoveFile(portFile);
    std::vector<std::string> argv = {std::string(HL_BINARY_DIR) + "/bin/annexhost", "--port-file", portFile};
    argv.insert(argv.end(), args.begin(), args.end());
    // The bound keeps args[i + 1] valid, so a trailing "--journal" without a value is ignored; if
    // the option is repeated, the last one wins.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--journal") journal = args[i + 1];
    pid_ = os::StartProcess(argv, false);
    if (pid_ <= 0) return false;
    // Waits about 5 seconds at most: 500 tries, 10 ms apart.
    for (int i = 0; i < 500; ++i) {
        std::string text;
        if (os::ReadWholeFile(portFile, text) && !text.empty()) {
            port = std::atoi(text.c_str());
            return port > 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void HostProcess::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Makes a second Stop, such as the destructor's after an explicit one, do nothing instead
        // of signalling a pid that was already reaped.
        pid_ = -1;
    }
}

bool Installation::Create(const std::string& name) {
    dir = os::MakeTempDirectory(name);
    if (dir.empty()) return false;
    oldDir = std::filesystem::current_path().string();
    if (!os::SetCurrentDirectory(dir)) return false;
    setenv("HL_PATH", (dir + ":" + std::string(HL_BINARY_DIR) + "/catalogues").c_str(), 1);
    if (ProfCreateProfile(&profile) != PROF_DONE) return false;
    ProfSetINIFile(profile, os::JoinPath(dir, "alice.INI").c_str());
    ProfSetUserId(profile, "alice");
    ProfSetPassword(profile, "secret");
    // Port 0 only fills the line until the host's real port is known.
    return WriteIni("TCP", 0) && os::WriteWholeFile(os::JoinPath(dir, "users.txt"), "alice secret\nbob other\n");
}

bool Installation::WriteIni(const std::string& module, int port) {
    std::string text = "[APP_ATT_CONNECTION]\nProtocolModule = " + module + "\nAttachmentsHost = 127.0.0.1\n" +
                       "AttachmentsPort = " + std::to_string(port) + "\nAttachmentsProgram = ATTPROG\n";
    return os::WriteWholeFile(os::JoinPath(dir, "alice.INI"), text);
}

void Installation::Destroy() {
    if (profile) ProfDestroyProfile(&profile);
    // Leaves the directory before deleting it, so the process keeps a valid working directory.
    if (!oldDir.empty()) os::SetCurrentDirectory(oldDir);
    if (!dir.empty()) std::filesystem::remove_all(dir);
    dir.clear();
}

std::string Installation::Read(const std::string& name) const {
    std::string text;
    os::ReadWholeFile(os::JoinPath(dir, name), text);
    return text;
}

// The same size and seed give the same bytes; the 32-bit state wraps, and its top byte is the
// output.
std::string Bytes(size_t size, unsigned seed) {
    std::string s(size, '\0');
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

}  // namespace annexqry_test
