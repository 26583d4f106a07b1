// The attachment servers of one logical application, read from its section of the user's INI
// file ("HOST_ADDRESS_n", "SERVER_PORT_n"), and the rotation that hands their addresses out in
// turn to every Get Next Server request of every server of the application.
#pragma once

#include <cstdint>
#include <mutex>

#include "utilbox/hllst.h"

struct AttachmentServerAddress {
    char* portText;
    char* hostText;
};

struct AttachmentServerList {
    int32_t count;
    int32_t nextIndex;     // advanced under lock by LDBAL_GetNextServer
    HlLst* addresses;      // of AttachmentServerAddress*, in key order
    std::mutex lock;
};

// A new list of the section's addresses, or null (with an "ERROR.LOG" entry).
AttachmentServerList* LDBAL_ReadServerList(const char* iniFile, const char* section);
// The next address in turn, or null (with an "ERROR.LOG" entry). Safe from any thread.
AttachmentServerAddress* LDBAL_GetNextServer(AttachmentServerList* list);
// Frees the list with its addresses; null is ignored.
void LDBAL_FreeServerList(AttachmentServerList* list);
