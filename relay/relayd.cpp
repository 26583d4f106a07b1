// relayd: the message server's window build. "/NORMAL" (or no option) signs the user on and shows
// the window; "/NTSERVICE" signs on from the stored credentials and starts every application
// with the window hidden; "/NTSCHEDULE" polls every application once and ends.
#include "platform/os/usage.h"
#include "relay/relay.h"

namespace {
const char* const kUsage =
    "usage: relayd [/NORMAL | /NTSERVICE | /NTSCHEDULE]\n"
    "  (no option), /NORMAL  sign on and show the message server's window\n"
    "  /NTSERVICE            sign on from the stored credentials, start every application, window hidden\n"
    "  /NTSCHEDULE           poll every application once from the stored credentials, then end\n"
    "environment:\n"
    "  HL_PATH                   folders searched for the user's files and the resource libraries (required)\n"
    "  HL_HOSTDB                 the host database (default: host.db along HL_PATH)\n"
    "  HL_RELAY_CREDENTIALS_KEY  the key of the stored credentials file (a built-in default otherwise)\n"
    "  HL_RELAY_HOST_WAIT        seconds a busy or unreachable host is tried again at an unattended sign-on\n"
    "                            (default 120)\n"
    "  HL_KIT_SCRIPT, HL_KIT_JOURNAL  the kit's interaction script and journal\n";
}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    return RELAY_StartRoutine(RELAY_BUILD_WINDOW, argc, argv);
}
