// relayd: the message server's window build. "/NORMAL" (or no option) signs the user on and shows
// the window; "/NTSERVICE" signs on from the stored credentials and starts every application
// with the window hidden; "/NTSCHEDULE" polls every application once and ends.
#include "relay/relay.h"

int main(int argc, char** argv) { return RELAY_StartRoutine(RELAY_BUILD_WINDOW, argc, argv); }
