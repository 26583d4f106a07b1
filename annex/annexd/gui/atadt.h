// The audit engine of the server program: per database, the host's attachment rows and the
// stored attachments as two lists, their comparison into orphans on both sides and matched
// pairs, the deletion of host rows without a stored attachment, and the audit report file.
#pragma once

#include "utilbox/elog.h"
#include "utilbox/hllst.h"

struct AuditItem {
    char* id;
    char* location;
    char* otherKey;
    char type;          // 'A' by default; 'X' marks an index row
};

struct AuditSession {
    HlLst* hostRows;          // items freed with the session
    HlLst* stored;            // items freed with the session
    HlLst* hostOrphans;       // host rows without a stored attachment
    HlLst* storedOrphans;     // stored attachments without a host row
    HlLst* matches;           // matched pairs
};

// The workflow calls the audit makes, with the transaction interface's arguments, and the
// application's session; bound to RLX and the desktop unless a test binds others.
struct AuditHost {
    void* (*session)(void* mainWindow, const char* appName);
    void* (*createInstance)(void* session, ElogRecord* rec);
    int (*createInfo)(void* instance, const char* component, int records, ElogRecord* rec);
    void* (*getWFInfoStruct)(void* instance);
    int (*setMiscField)(void* rows, const char* field, const char* text, int unused, int row, int selector,
                        ElogRecord* rec);
    int (*getMiscField)(void* rows, const char* field, char* buffer, int unused, int row, int selector,
                        ElogRecord* rec);
    int (*setHeaderField)(void* instance, const char* field, const char* text, ElogRecord* rec);
    int (*getWFData)(void* instance, int dataCode, int rows, const char* action, const char* key1, const void* key2,
                     ElogRecord* rec);
    int (*getNumRecs)(void* instance, ElogRecord* rec);
    int (*isMoreData)(void* instance, ElogRecord* rec);
    int (*terminateInstance)(void* instance);
};

namespace annexd {
// The host the audit uses (process-wide); null binds RLX and the desktop's sessions again.
void SetAuditHost(const AuditHost* host);
}  // namespace annexd

AuditSession* ATADT_CreateAuditSession(void* window);
void ATADT_DestroyAuditSession(void* window, AuditSession* session);
AuditItem* ATADT_NewAuditItem();
void ATADT_SetItemId(AuditItem* item, const char* text);
void ATADT_SetItemLocation(AuditItem* item, const char* text);
void ATADT_SetItemType(AuditItem* item, char type);
const char* ATADT_GetItemId(AuditItem* item);

// 1 when the host rows of the database were read into the session; 0 otherwise.
int ATADT_GetAttachmentWftiData(void* window, const char* appName, AuditSession* session, const char* dbmsId);
// Host rows deleted; 0 when nothing to delete; -1 without a session.
int ATADT_DeleteOrphanedWftiData(void* window, const char* appName, AuditSession* session);
// Matches the two lists by id: decimal ids by their value (leading zeros and blanks do not
// count), other ids by their text; neither list needs to be in order. 1.
int ATADT_CompareAuditLists(AuditSession* session);
// 1 when every id of both lists is a decimal number, so that orphans may be deleted.
int ATADT_IdsComparable(AuditSession* session);

int ATADT_WriteReportHeader(void* window, const char* path);
int ATADT_WriteReportOrphans(void* window, AuditSession* session, const char* path, int* storedCount,
                             int* storedOrphans, int* hostRows, int* hostOrphans);
// A line saying that a database's host rows could not be read and nothing of it was deleted.
int ATADT_WriteReportSkipped(void* window, const char* path, const char* dbmsId);
// A line saying that a database's ids are not all numbers, so its orphans were kept.
int ATADT_WriteReportKept(void* window, const char* path, const char* dbmsId);
int ATADT_WriteReportTotals(void* window, const char* path, int storedCount, int storedOrphans, int hostRows,
                            int hostOrphans);
int ATADT_ShowReport(void* window, const char* path, const char* module, const char* windowName);
