// The launcher's steps: the environment from FRL, the search for the compiler and its start.
#include "rclaunch/rclaunch.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/os.h"

namespace rclaunch {

namespace {

// Sets this process's environment from the library FRL, then starts the compiler found along PATH.
// Run keeps that order because the compiler inherits the environment as it stands when started.
// The steps print their own messages and return a negative number on failure, which Run turns into
// exit code 2 for the environment or 1 for the compiler.
constexpr int kEnvironmentPlaces = 6;
constexpr const char* kCompiler = "PANELCC.EXE";

// The compiler along PATH; a Linux program carries no ".EXE", so "PANELCC" is tried too.
std::string S_FindCompiler() {
    const std::vector<std::string> searchPath = os::SearchPath("PATH");
    if (searchPath.empty()) return {};
    std::string found = os::FindFile(kCompiler, searchPath);
    if (found.empty()) found = os::FindFile("PANELCC", searchPath);
    return found;
}

}  // namespace

int ApplyEnvironment(char** envArray) {
    if (!envArray) return 0;
    // "NULL" entries are skipped but still use up one of the six places; a null pointer ends the
    // array early.
    for (int i = 0; i < kEnvironmentPlaces && envArray[i]; ++i) {
        const char* entry = envArray[i];
        if (strcasecmp(entry, "NULL") == 0) continue;
        const char* equals = std::strchr(entry, '=');
        if (!equals || equals == entry) return 0;
        const std::string name(entry, equals);
        // "A=1" sets A, replacing an older value; "A=" removes A.
        const int result = equals[1] ? setenv(name.c_str(), equals + 1, 1) : unsetenv(name.c_str());
        if (result != 0) return 0;
    }
    return 1;
}

int LoadEnvironment() {
    void* library = os::LoadLibrary("FRL.DLL");
    if (!library) {
        std::printf("ERROR: Required component (FRL.DLL) could not be loaded\n");
        return -1;
    }
    auto readEnvVars = reinterpret_cast<char** (*)(int)>(os::GetProcAddress(library, "FRL_ReadEnvVars"));
    auto freeEnvArray = reinterpret_cast<void (*)(char**)>(os::GetProcAddress(library, "FRL_FreeEnvArray"));
    if (!readEnvVars || !freeEnvArray) {
        std::printf("FRL.DLL version mismatch - cannot load required function.");
        os::FreeLibrary(library);
        return -2;
    }
    char** envArray = readEnvVars(0);
    const int applied = ApplyEnvironment(envArray);
    // The array goes back to the library that made it, before the unloading takes the free
    // function away. The variables survive, because setenv copies its strings.
    freeEnvArray(envArray);
    os::FreeLibrary(library);
    if (!applied) std::printf("ERROR: An entry of the suite's environment could not be set\n");
    return applied ? 1 : -3;
}

int LaunchCompiler(int argc, char** argv) {
    const std::string program = S_FindCompiler();
    if (program.empty()) {
        std::printf("ERROR: Unable to locate %s in PATH.\n", kCompiler);
        return -1;
    }
    // The arguments are joined with blanks and no quotes, so an argument with blanks becomes
    // several words.
    std::vector<std::string> words = {program};
    for (int i = 1; i < argc; ++i)
        for (std::string& word : os::SplitCommandLine(argv[i])) words.push_back(std::move(word));
    // Cleared so that a number left by an earlier call is not reported as the reason.
    errno = 0;
    if (os::StartProcess(words, false) > 0) return 1;
    const int error = errno;
    // The message names the first argument if there is one, and the compiler's path only
    // otherwise.
    std::printf("Launching %s failed with Winerror=%s\n", argc > 1 ? argv[1] : program.c_str(),
                error ? std::strerror(error) : "the program could not be started");
    return -2;
}

int Run(int argc, char** argv) {
    if (LoadEnvironment() < 0) return 2;
    if (LaunchCompiler(argc, argv) < 0) return 1;
    return 0;
}

}  // namespace rclaunch
