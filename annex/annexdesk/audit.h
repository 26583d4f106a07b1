// The audit of orphaned attachments: the attachments the attachments database keeps that no host
// link row (ATSV) names, and the host link rows whose attachment the database does not keep. The
// Audit panel of the console's main window runs it, can remove the orphans on both sides and can
// write the audit report, which it then shows in "ReportWin".
#pragma once

#include <ctime>
#include <string>

#include "annex/annexdesk/anxdsk.h"
#include "platform/rlx/rlx.h"
#include "utilbox/hllst.h"

// One attachment reference, owned by the list it was first added to.
struct AuditEntry {
    char* OBJECT_ID;
    char* DBMS_ID;          // empty for entries read from the attachments database
    char* ATSV_OTHER_KEY;   // SUSPENSE_ID, or TABLE_ID (first four characters) + TABLE_KEY
    char ATTACH_TABLE_IND;  // 'A' suspense link (ATSS), 'X' table-index link (ATIX)
};

AuditEntry* AUDIT_NewEntry();
void AUDIT_FreeEntry(AuditEntry* entry);
void AUDIT_EntryDestroyFunc(void* entry);
const char* AUDIT_GetObjectId(const AuditEntry* entry);
void AUDIT_SetObjectId(AuditEntry* entry, const char* text);
const char* AUDIT_GetDbmsId(const AuditEntry* entry);
void AUDIT_SetDbmsId(AuditEntry* entry, const char* text);
const char* AUDIT_GetOtherKey(const AuditEntry* entry);
void AUDIT_SetOtherKey(AuditEntry* entry, const char* text);
char AUDIT_GetTableInd(const AuditEntry* entry);
void AUDIT_SetTableInd(AuditEntry* entry, char indicator);

// The lists of one audit run. hostLinks and storedAttachments own their entries; the other three
// point into them.
struct AuditData {
    HlLst* hostLinks;
    HlLst* storedAttachments;
    HlLst* orphanLinks;
    HlLst* orphanAttachments;
    HlLst* matches;          // each stored attachment that has links, followed by its links
};

AuditData* AUDIT_NewData();
void AUDIT_FreeData(AuditData* data);

// Places every entry: both lists are first put in ascending order of OBJECT_ID (stable), then
// merged. 1.
int AUDIT_CompareLists(AuditData* data);
// Fills storedAttachments with the ids the attachments database keeps; 1 when filled, else 0.
int AUDIT_GetStoredAttachments(AnnexConnection* connection, AuditData* data);
// One delete transaction (function code 7) per orphan attachment.
void AUDIT_DeleteOrphanAttachments(AnnexConnection* connection, AuditData* data);
// The same, giving the number of deletions the attachments database refused.
int AUDIT_DeleteOrphanAttachmentsCounted(AnnexConnection* connection, AuditData* data);

// Host link rows of the application through its host session (workflow data code 27, table
// "SUSF", component "ATSV"): 1 when hostLinks was filled, 0 otherwise.
int ATADT_GetAttachmentWftiData(void* window, const char* appName, AuditData* data, const char* dbmsId);
// Deletes the orphan links' ATSS or ATIX rows: the number the host refused, 0 when all were
// deleted or there were none, -1 when the host could not be reached.
int ATADT_DeleteOrphanedWftiData(void* window, const char* appName, AuditData* data);
// One request of the module: the result of WftiGetWFData, -1 without an instance.
int S_SendRecvWFData(WFTIINSTANCE instance, int subFunction, const char* table, int* key, const char* component,
                     int maxRows, const char* action, ElogRecord* caller);
// The same two operations on a given host session.
int ATADT_ReadLinks(QUORSESSION session, AuditData* data, const char* dbmsId);
int ATADT_DeleteLinks(QUORSESSION session, AuditData* data);

// The audit report: head (created anew), orphan lines and totals (appended); 1 written, else 0.
int AUDIT_WriteReportHeader(void* window, const char* path);
int AUDIT_WriteOrphans(void* window, AuditData* data, const char* path, int* storedCount, int* storedOrphans,
                       int* hostCount, int* hostOrphans);
int AUDIT_WriteTotals(void* window, const char* path, int storedCount, int storedOrphans, int hostCount,
                      int hostOrphans);
// Shows the report in the window of the resource library; 1 shown, else 0.
int AUDIT_ShowReport(void* window, const char* path, const char* library, const char* windowName);
int AUDIT_ReportOkNfy(void* button, int event);

// The Audit panel of the main window.
void AUDIT_InstallProcs(void* mainWin);
void AUDIT_DisableExecute(void* mainWin);
void AUDIT_UpdateExecute(void* mainWin);
void AUDIT_EnableInputs(void* mainWin, int on);
void AUDIT_SetStatus(void* mainWin, const char* text);
// The report file name (".ADT" added when it does not end with it), or null after an alert.
const char* AUDIT_GetReportPath(void* mainWin);
AnnexConnection* AUDIT_GetConnection(void* mainWin);
const char* AUDIT_GetAppName(void* mainWin);
int AUDIT_IsReportOn(void* mainWin);
int AUDIT_IsCleanupOn(void* mainWin);
void AUDIT_Run(void* mainWin);
int AUDIT_ExecuteNfy(void* button, int event);
int AUDIT_OptionNfy(void* button, int event);
int AUDIT_ClearNfy(void* button, int event);
int AUDIT_HelpNfy(void* button, int event);
int AUDIT_FileNfy(void* field, int event);
int AUDIT_BrowseNfy(void* button, int event);

namespace annexdesk {
// The report's date: `when` from now on (0: the clock again).
void SetAuditReportTime(time_t when);
// A chosen report file's name: from the last "." of its file name on replaced by ".ADT"
// (appended when the file name has none); dots in the folders do not count.
std::string AuditFileName(const std::string& chosen);
}  // namespace annexdesk
