// The second phase of archiving: the identifier's ".ark" file is read back, its attachments are
// archived on the attachments database, and the archived records are stored as (or appended to)
// the identifier's ATSS file there. Records that could not be archived go to the caller's
// bad-record list and stay in the identifier's ".ark" file for a later attempt.
#pragma once

#include "annex/annexdesk/anxdsk.h"
#include "annex/annexdesk/arch.h"

// Result codes of the operations' own checks (offsets in the "ARCH" catalogue).
enum ArchcCode {
    ARCHC_NO_RECORDS = 323,
    ARCHC_BAD_RECORDS = 414,
    ARCHC_NO_ATSS_FILE = 1161,
    ARCHC_NO_FILE_LIST = 1196,
    ARCHC_ATSS_EXISTS = 1306,
    ARCHC_NOTHING_TO_ARCHIVE = 1390,
    ARCHC_NO_IDENTIFIERS = 1231,
    ARCHC_SOME_NOT_RESTORED = 1349,
};

// mode 0 completes with ARCHC_CompleteArchive, 1 with ARCHC_CompleteArchiveToATSS. archivedCount
// and retrievedCount receive the records that ended archived and those read from the file.
int ARCHC_SecondPhaseArchive(const char* identifier, int mode, int* archivedCount, int* retrievedCount,
                             HlLst* badRecords, AnnexConnection* connection);
// For an identifier without an ATSS file: archives and stores the records as its new ATSS file.
int ARCHC_CompleteArchive(const char* identifier, HlLst* records, HlLst* badRecords, AnnexConnection* connection);
// For an identifier with an ATSS file: archives, fetches the file, appends the records, stores it.
int ARCHC_CompleteArchiveToATSS(const char* identifier, HlLst* records, HlLst* badRecords,
                                AnnexConnection* connection);

// Restores the attachments listed in the identifier's ATSS file into the working table, writes the
// restored records to the identifier's ".rst" file and keeps the rest as its ATSS file (deleted
// when every record was restored). 0; 414 when none and 1349 when only some were restored.
int ARCHC_RestoreOracleAttchts(const char* identifier, int* restoredCount, int* readCount, HlLst* badRecords,
                               AnnexConnection* connection);
// Deletes the identifier's ATSS file on the attachments database; 1306 when it has none.
int ARCH_DeleteArchiveIdentifier(const char* identifier, AnnexConnection* connection);
// Purges the attachments of the purge file's records of kind "P" and rewrites the file with the
// records not purged (deleted when none is left); 0, or 414 when some were not purged.
int ARCHC_PurgeAttchts(AnnexConnection* connection, int* readCount, const char* path, HlLst* badRecords);
// The archive identifiers, or the stored object ids, the attachments database knows: lists of
// malloc'ed 8-character strings (the caller frees each and destroys the list); null on failure.
HlLst* ARCHC_GetIdListFromOracle(AnnexConnection* connection);
HlLst* ARCHC_GetAttachmentIDs(AnnexConnection* connection);
