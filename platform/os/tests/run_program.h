// Runs a program of the suite as a process for a test: its argument vector in a working folder,
// with environment entries added, its standard output and error into one file; answers its exit
// status (128 + the signal for a program a signal ended, 127 when it could not be started).
// The process is spawned, not forked: a test process under the sanitizers maps a great deal of
// memory, and a fork marks all of it copy-on-write, so the test paid a fault for every page it
// wrote afterwards.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace ostest {

// The process's environment with the entries added, an added "NAME=value" replacing NAME's own;
// entries that begin with one of the dropped prefixes ("NAME=") are left out.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& added,
                                                const std::vector<std::string>& dropped = {}) {
    std::vector<std::string> all;
    for (char** e = environ; *e; ++e) {
        const char* equals = std::strchr(*e, '=');
        size_t nameSize = equals ? static_cast<size_t>(equals - *e) + 1 : std::strlen(*e);
        bool replaced = false;
        for (const std::string& d : dropped) replaced = replaced || std::strncmp(*e, d.c_str(), d.size()) == 0;
        for (const std::string& a : added) replaced = replaced || a.compare(0, nameSize, *e, nameSize) == 0;
        if (!replaced) all.push_back(*e);
    }
    all.insert(all.end(), added.begin(), added.end());
    return all;
}

// Strings as an argument or environment vector: pointers into them, ended by a null pointer.
inline std::vector<char*> VectorOf(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Runs the program and waits for it. Its standard output goes to outFile and its standard error
// to errFile (the same file for both when the names are equal); an empty name leaves that stream
// the test's own.
inline int RunProgramTo(const std::vector<std::string>& argv, const std::string& cwd,
                        const std::vector<std::string>& env, const std::string& outFile, const std::string& errFile) {
    std::vector<std::string> environment = EnvironmentWith(env);
    std::vector<char*> args = VectorOf(argv), envp = VectorOf(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    if (!outFile.empty()) posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!errFile.empty() && errFile == outFile)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else if (!errFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return 127;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the program with its standard output and error into one file.
inline int RunProgram(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
                      const std::string& outFile) {
    return RunProgramTo(argv, cwd, env, outFile, outFile);
}

}  // namespace ostest
