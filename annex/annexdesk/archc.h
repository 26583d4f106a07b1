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
