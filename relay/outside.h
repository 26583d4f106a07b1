// The calls the message server makes into the desktop and the workflow library, gathered in one
// table so that a test can watch and script them; by default each entry is the library's own call.
#pragma once

#include "utilbox/hllst.h"

struct RelayOutside {
    // The desktop's logical-application names, in order, added to the list (texts not copied).
    void (*appNames)(void* window, HlLst* list);
    int (*isConnected)(void* window, const char* app);
    int (*connect)(void* window, const char* app, int noPanels);
    int (*disconnect)(void* window, const char* app);
    int (*initializeMailSession)(void* window);
    int (*getNotifications)(void* window, int appIndex, int request, const char* worker, int count, int unused);
    void (*terminateMailSession)(void* window);
    void (*setEmailProtocolInfo)(void* window, int mailSession);
    // The poll's pause on the GUI thread (milliseconds).
    void (*sleep)(long ms);
};

// The table in force; tests replace entries and put the defaults back with RELAY_ResetOutside.
RelayOutside& RELAY_Outside();
void RELAY_ResetOutside();
