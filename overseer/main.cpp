// OVERSEERMAIN: the dictionary administration tool.
#include "overseer/tool.h"
#include "platform/kit/kit.h"
#include "platform/os/usage.h"

namespace {

const char* kUsage =
    "usage: overseermain\n"
    "The dictionary administration tool: registers applications, downloads their host dictionary\n"
    "tables and builds the local dictionary files. It takes no options.\n"
    "Environment:\n"
    "  HL_PATH         directories searched for QDPE_2.INI, the resource files and the user's INI file\n"
    "  HL_HOSTDB       the host's database, for the sign-on\n"
    "  HL_KIT_SCRIPT   an interaction script run in place of a user\n"
    "  HL_KIT_JOURNAL  the file the kit journals windows, alerts and texts to\n";

}  // namespace

int main(int argc, char** argv) {
    // A request for help is answered from kUsage and ends the program with 0 before APP_SetArgs
    // and Overseer_Main run, so asking for help starts nothing of the tool itself. Otherwise the
    // exit code is whatever Overseer_Main returns.
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    APP_SetArgs(argc, argv);
    return Overseer_Main(argc, argv);
}
