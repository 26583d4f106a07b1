// The service build's control routines (see service.cpp).
#pragma once

#include <cstdint>

// The program's entry: -1 when the event source cannot be registered, else 0 once the dispatcher
// returned.
int RELAY_ServiceEntry(int argc, char** argv);
void RELAY_ServiceMain(uint32_t argc, char** argv);
void RELAY_ServiceCtrlHandler(uint32_t control);
// Nonzero when the status was set; a failure runs the stop report.
int SendStatusToSCM(int state, int win32ExitCode, int serviceExitCode, int checkPoint, int waitHint);
int InitService();
