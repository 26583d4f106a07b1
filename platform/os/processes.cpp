// Starting programs with an argument vector: no shell, PATH lookup for bare names, ".BAT" files
// run with /bin/sh.
#include "platform/os/os.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Both spawn calls below pass this on, so a started program gets this process's environment as it
// is at that moment.
extern char** environ;

namespace os {

// Runs of blanks and tabs count as one separator, and those at either end add no empty word: " a
// b " gives "a" and "b".
std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < commandLine.size()) {
        size_t start = commandLine.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) break;
        size_t end = commandLine.find_first_of(" \t", start);
        words.emplace_back(commandLine.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        pos = end == std::string_view::npos ? commandLine.size() : end;
    }
    return words;
}

static bool S_IsBatchFile(const std::string& program) {
    // The length must exceed four, so a program named just ".bat" is not taken for a batch file.
    return program.size() > 4 && ::strcasecmp(program.c_str() + program.size() - 4, ".bat") == 0;
}

int StartProcess(const std::vector<std::string>& argv, bool wait, std::string_view workingDirectory) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<std::string> words = argv;
    bool hasDirectory = words[0].find_first_of("/\\") != std::string::npos;
    // Only a name with a directory is resolved; a bare one is left alone for the PATH lookup.
    if (hasDirectory) words[0] = ResolvePath(words[0]);
    // The script moves to the second word and becomes the shell's first argument. words[0] now
    // holds a slash, so usePath comes out false.
    if (S_IsBatchFile(words[0])) words.insert(words.begin(), "/bin/sh");

    // These pointers lead into the strings of words, which must not be changed or resized until
    // the spawn call returns. The list has to end with a null pointer.
    std::vector<char*> args;
    for (auto& w : words) args.push_back(w.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string cwd = workingDirectory.empty() ? std::string() : ResolvePath(workingDirectory);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    // The change of folder happens in the child only; this process stays where it is.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
#endif
    pid_t pid = -1;
    bool usePath = words[0].find('/') == std::string::npos;
    int rc = usePath ? ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                     : ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;  // callers report why the program could not be started
        return -1;
    }
    // The child is not waited for here, so collecting its exit status is left to whoever holds the
    // process id.
    if (!wait) return static_cast<int>(pid);
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR means wait again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child that exits with 3 gives 3; one ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace os
