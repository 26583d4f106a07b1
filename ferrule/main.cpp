// The update program's entry: answers --help, keeps the command line and runs the application
// object.
#include "ferrule/update.h"
#include "platform/os/usage.h"

namespace {

// Starts the update program. A help request is answered first and ends the process with 0 before
// any other state is set up. Otherwise the command line is stored, then an application object is
// built on the stack and handed to the framework, whose result becomes the exit code.
constexpr const char* kUsage =
    "usage: ferrule APPLICATION[.EXE] [ARGUMENTS...]\n"
    "Brings the local product tree in step with the network tree, then starts APPLICATION\n"
    "(from the current folder or along PATH) with ARGUMENTS.\n"
    "\n"
    "options:\n"
    "  --help, -h         this text\n"
    "\n"
    "environment:\n"
    "  HL_LHOME           the local product tree (BIN, LIB, MAP, SYSTEM)\n"
    "  HL_RHOME           the network tree it is kept in step with\n"
    "  HL_CACHE           YES to synchronise; anything else starts the application at once\n"
    "  HL_FRL_HOME        folder of the update library's environment and registry files\n"
    "  HL_LIBDIR          folder of the installation's libraries (default: beside the program)\n"
    "  HL_APPFRAME_HEADLESS, HL_APPFRAME_RECORD, HL_APPFRAME_ANSWERS\n"
    "                     run without a screen, record the dialog, answer its message boxes\n"
    "  DISPLAY, HL_KIT_SCRIPT, HL_KIT_PICTURES\n"
    "                     without a terminal: the dialog as a window on the display, driven by\n"
    "                     the kit's script, or pictured\n";

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    ferrule::SetCommandLine(argc, argv);
    ferrule::UpdateApp app;
    // With an argc of 0, argv[0] is a null pointer, so a literal name stands in. The object lives
    // in main's frame and so outlasts this call.
    return appframe::RunApplication(app, argc > 0 ? argv[0] : "ferrule");
}
