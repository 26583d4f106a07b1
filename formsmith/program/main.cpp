// formsmith: the window builder program. It has no command-line options; everything happens in
// the windows of its resource library "Utils.Dat".
#include "formsmith/program/fsprogram.h"
#include "platform/os/usage.h"

namespace {

constexpr const char* kUsage =
    "usage: formsmith\n"
    "The window builder: converts copybooks, detail files, field maps and ASD definitions into\n"
    "resource scripts of table and document windows, in the windows of its library Utils.Dat.\n"
    "It takes no options; it works in the current directory (formsmith.ini, ERROR.LOG, $UTLTMP$).\n"
    "Environment:\n"
    "  HL_PATH         directories searched for Utils.Dat, formsmith.ini and the kit's libraries\n"
    "  VE_VEVO         directories searched for the subsystem libraries (<name>.DAT)\n"
    "  PATH            where the copybook converter inkwellw is found\n"
    "  HL_KIT_SCRIPT   an interaction script the kit reads in place of a user\n"
    "  HL_KIT_JOURNAL  the file the kit's journal lines are appended to\n";

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    return FS_Main();
}
