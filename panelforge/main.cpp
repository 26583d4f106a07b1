// panelforge: the resource editor. Arguments name resource library files to open; the editing is
// done in the kit's editor with the suite's classes and their attribute pages.
#include "panelforge/panelforge.h"
#include "platform/os/usage.h"

namespace {

constexpr const char* kUsage =
    "usage: panelforge [library.dat]...\n"
    "The resource editor: opens the named resource libraries in the kit's editor, with the\n"
    "suite's window and widget classes and their attribute pages.\n"
    "Environment:\n"
    "  HL_PATH         directories searched for the page libraries and the kit's libraries\n"
    "  VE_VEVO         the search path whose \\lib entry becomes the library directory\n"
    "  HL_LHOME        the local product tree (its \\lib entry on VE_VEVO is preferred)\n"
    "  HL_RHOME        the network product tree (its \\lib entry is taken next)\n"
    "  HL_KIT_SCRIPT   an interaction script the kit reads in place of a user\n"
    "  HL_KIT_JOURNAL  the file the kit's journal lines are appended to\n";

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    return PF_Start(argc, argv);
}
