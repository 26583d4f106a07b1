// Reading a logical application's attachment database catalog (the host's "DBCT" component)
// into an AttachmentDbList. The read makes the transaction interface's workflow calls through a
// narrow table of them: bound to RLX (the host) unless a program binds another source.
#pragma once

#include "annex/annexd/dblist.h"
#include "utilbox/elog.h"

// The workflow calls the catalog read makes, with the transaction interface's arguments.
struct CatalogHost {
    void* (*createInstance)(void* session, ElogRecord* rec);
    int (*createInfo)(void* instance, const char* component, int records, ElogRecord* rec);
    int (*setHeaderField)(void* instance, const char* field, const char* text, ElogRecord* rec);
    int (*getWFData)(void* instance, int dataCode, int rows, const char* action, const char* key1, const char* key2,
                     ElogRecord* rec);
    void* (*getWFInfoStruct)(void* instance);
    int (*getNumRecs)(void* instance, ElogRecord* rec);
    int (*getMiscField)(void* rows, const char* field, char* buffer, int unused, int row, int selector, ElogRecord* rec);
    int (*terminateInstance)(void* instance);
};

namespace annexd {
// The host the catalog read uses (process-wide; set once at start); null binds RLX again.
void SetCatalogHost(const CatalogHost* host);
// The workflow calls of RLX: the session is the application's QUOR session.
const CatalogHost* RlxCatalogHost();
}  // namespace annexd

// The catalog of the session's logical application, or null (no session, the host failed, or
// memory ran out). A catalog without rows gives a list with count 0.
AttachmentDbList* S_GetAppDBList(void* session);
