// The console's transactions with the attachments database through ANNEXQRY: one AnnexConnection
// per logical application, set up from the user's INI file, and one function per transaction.
// Transaction functions take the connection first and the caller's error record last, answer 0
// on success and fail through the record chain under the module "ANXDSK" (catalogue
// "ANXDSKmsg.txt"); with no catch point in the chain they answer 1.
#pragma once

#include "annex/annexqry/annexqry.h"
#include "utilbox/elog.h"
#include "utilbox/hllst.h"
#include "utilbox/prof.h"

struct AnnexConnection {
    HlLst* workFiles;        // local file paths (char*) for the file-walking transactions, or null
    AnnexQryHandle handle;   // null until set up and after ANXDSK_Terminate
};

// Function codes of the console's transactions.
enum AnxdskCode {
    ANXDSK_ARCHIVE_COPY = 9,
    ANXDSK_ARCHIVE_MOVE = 10,
    ANXDSK_RESTORE = 11,
    ANXDSK_QUERY_ARCHIVE_IDS = 12,
    ANXDSK_GET_ATSS_FILE = 13,
    ANXDSK_GET_ATSS_FILE_ID = 14,
    ANXDSK_ARCHIVE_ATSS_FILE = 15,
    ANXDSK_DELETE_ATSS_FILE = 16,
    ANXDSK_PURGE = 18,
    ANXDSK_QUERY_ATTACHMENT_IDS = 19,
};

// 0, or 1 when the connection could not be set up (the failure is in "ERROR.LOG").
int ANXDSK_AnnexQryInit(AnnexConnection* connection, _ProfileRec* profile, const char* logicalName);
// Ends the connection's transactions and clears its handle; 0.
int ANXDSK_Terminate(AnnexConnection* connection);

int ANXDSK_ArchiveAttachments(AnnexConnection* connection, ElogRecord* caller);
int ANXDSK_RestoreAttachments(AnnexConnection* connection, ElogRecord* caller);
int ANXDSK_PurgeAttachments(AnnexConnection* connection, ElogRecord* caller);
int ANXDSK_ArchiveATSSFile(AnnexConnection* connection, const char* identifier, const char* path, ElogRecord* caller);
int ANXDSK_GetATSSFile(AnnexConnection* connection, const char* identifier, const char* objectId, const char* path,
                       ElogRecord* caller);
// objectId (at least 9 bytes) is sent as field 1 and receives the reply's field 1 (8 characters).
int ANXDSK_GetATSSFileId(AnnexConnection* connection, const char* identifier, char* objectId, ElogRecord* caller);
int ANXDSK_DeleteATSSFile(AnnexConnection* connection, const char* identifier, const char* objectId,
                          ElogRecord* caller);
int ANXDSK_QueryArchiveIds(AnnexConnection* connection, const char* path, ElogRecord* caller);
int ANXDSK_QueryAttachmentIds(AnnexConnection* connection, const char* path, ElogRecord* caller);

// The text for a failed record's status ("E" and the host's return code), in a new kit block of
// 100 bytes (free with PTR_Dispose); null when it cannot be allocated.
char* S_GetHostErrorText(const char* status);
