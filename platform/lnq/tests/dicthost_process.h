// Test helper: runs dicthost as a separate process on a free loopback port and stops it again.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Forks and executes the host program, then learns its port from a file that the host is told to
// write. The constructor polls that file up to 500 times, 10 ms apart, so it waits about five
// seconds at most. The port stays 0 if none appears, and callers must check for that before using
// the endpoint. The destructor asks the process to terminate and waits for its exit.
class DicthostProcess {
public:
    // args are dicthost's options; the port file is added here.
    DicthostProcess(const std::string& program, const std::string& workDir, std::vector<std::string> args) {
        portFile_ = workDir + "/dicthost.port";
        ::unlink(portFile_.c_str());
        args.insert(args.begin(), program);
        args.push_back("--port-file");
        args.push_back(portFile_);
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            std::freopen("/dev/null", "w", stdout);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        for (int i = 0; i < 500 && port_ == 0; ++i) {
            std::ifstream in(portFile_);
            // A missing or still empty file fails the extraction, and 0 keeps the loop going.
            if (!(in >> port_)) port_ = 0;
            if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~DicthostProcess() {
        // After a failed fork pid_ is -1, which kill would take as every process it may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int Port() const { return port_; }
    std::string Endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string portFile_;
};
