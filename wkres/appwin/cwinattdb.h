// A logical application's attachment database information: the databases in which its
// attachments are stored, taken from the attachment database catalog that the host keeps (the
// catalog the attachments server reads). The desktop reads it on first request while the
// application is connected and keeps it until the application's session ends.
#pragma once

#include <cstdint>

#include "platform/nsfstore/nsfstore.h"
#include "utilbox/hllst.h"

struct CwinAttDBInfo {
    int32_t tag;                  // a value of the loading program's; 0 from the desktop
    int32_t count;                // number of the application's attachment databases
    HlLst* entries;               // AttachmentDbEntry* in catalog order; null when count is 0
    AttachmentDbList* catalog;    // owner of the entries
};

// The attachment database information of the named application of the window's desktop, or null
// when the application is unknown, not connected, or its catalog could not be read. The record
// belongs to the desktop; it stays valid while the application stays connected.
CwinAttDBInfo* CWIN_AppGetAttDBInfo(void* mainWin, const char* logicalName);

// Frees the application's information (null is ignored); the desktop calls it when the session
// ends or changes.
void S_FreeAttDBInfo(CwinAttDBInfo* info);
