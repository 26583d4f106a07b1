// relaysvc: the message server's service build. It runs in the foreground under the service host
// (systemd: relaysvc.service), signs on from the stored credentials and polls every application
// until it is stopped (SIGTERM). A run that could not sign on ends with a failure status.
#include "platform/os/usage.h"
#include "relay/service.h"

namespace {
const char* const kUsage =
    "usage: relaysvc\n"
    "  runs the message service in the foreground until SIGTERM; SIGUSR1 pauses, SIGUSR2 continues\n"
    "environment:\n"
    "  HL_PATH                   folders searched for the user's files and the resource libraries (required)\n"
    "  HL_HOSTDB                 the host database (default: host.db along HL_PATH)\n"
    "  HL_RELAY_CREDENTIALS_KEY  the key of the stored credentials file (a built-in default otherwise)\n"
    "  HL_RELAY_HOST_WAIT        seconds a busy or unreachable host is tried again at sign-on (default 120)\n"
    "  HL_KIT_CLOCK=wall         timers follow the wall clock\n"
    "  HL_SVCCTL_STATUS, HL_SVCCTL_EVENTLOG  where the service's status reports and events are written\n"
    "  HL_KIT_SCRIPT, HL_KIT_JOURNAL  the kit's interaction script and journal\n";
}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    return RELAY_ServiceEntry(argc, argv);
}
