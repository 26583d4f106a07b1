// Connecting and disconnecting logical applications: with panels, messages and status-bar texts
// (the desktop), or quietly with lines in the message log (the servers).
#pragma once

#include "wkres/wkres.h"

// 0 when connected, otherwise nonzero.
int CWIN_AppConnect(void* window, const char* logicalName);
int CWIN_AppConnectWithNoMsgs(void* window, const char* logicalName, int noPanels);
// 0 when disconnected; 1 unknown application; 3 cancelled or a window refused to close; other
// nonzero values when closing the session failed.
int CWIN_AppDisconnect(void* window, const char* logicalName);
int CWIN_AppDisconnectWithNoMsgs(void* window, const char* logicalName);
// Disconnects every connected application of the main window's desktop, asking for each.
void CWIN_DisconnectOtherApps(void* none);

// 0 connected, 1 failed, 2 cancelled.
int S_AppConnect(_ProfileRec* profile, RLXHANDLE rlx, LogicalAppRec* app, void* window, int programType, int noPanels);
// 1 session open, 0 failed (the reason in the profile's error message).
int S_OpenQuorSession(_ProfileRec* profile, RLXHANDLE rlx, LogicalAppRec* app, int programType, int noPanels);
// 0 when the session was closed; the record holds no session and no attachment handle afterwards.
int S_AppDisconnect(RLXHANDLE rlx, LogicalAppRec* app);
