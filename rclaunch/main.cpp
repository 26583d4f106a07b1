// The launcher's entry point: answers --help, else starts the resource compiler.
#include "platform/os/usage.h"
#include "rclaunch/rclaunch.h"

namespace {

// Answers a request for help with the usage text and exit code 0; otherwise hands the arguments to
// Run, whose result becomes the exit code.
constexpr const char* kUsage =
    "usage: rclaunch [COMPILER ARGUMENTS...]\n"
    "Sets the suite's environment from the update library, then starts the resource compiler\n"
    "PANELCC (found along PATH) with the arguments given.\n"
    "\n"
    "options:\n"
    "  --help, -h         this text\n"
    "\n"
    "environment:\n"
    "  PATH               where the compiler is looked for\n"
    "  HL_FRL_HOME        folder of the update library's environment file\n"
    "  HL_LIBDIR          folder of the installation's libraries (default: beside the program)\n";

}  // namespace

int main(int argc, char** argv) {
    // Asked first, so that help works even where FRL or the compiler is absent.
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    return rclaunch::Run(argc, argv);
}
