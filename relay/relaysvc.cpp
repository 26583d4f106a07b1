// relaysvc: the message server's service build. It runs in the foreground under the service host
// (systemd: relaysvc.service), signs on from the stored credentials and polls every application
// until it is stopped (SIGTERM).
#include "relay/service.h"

int main(int argc, char** argv) { return RELAY_ServiceEntry(argc, argv); }
