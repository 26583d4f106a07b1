// The archive engine of the attachments server: attachments named in an archive list are copied
// or moved into archive Notes databases with a run log stored in each of them, and a run is
// restored by its identifier into working databases. Failures go through the ElogRecord chain
// under the module "ARCHS"; single attachments that fail are kept in the run's files.
#pragma once

#include "annex/annexdesk/arch.h"
#include "platform/nsfstore/nsfstore.h"
#include "utilbox/elog.h"

// Result codes of the module "ARCHS".
enum ArchsCode {
    ARCHS_NO_FILE_WRITE = 62,
    ARCHS_NO_FILE_READ = 93,
    ARCHS_WRITE_FAILED = 122,
    ARCHS_NOT_PARSED = 260,
    ARCHS_RUN_FAILED = 300,
    ARCHS_NO_FILE = 354,
    ARCHS_INVALID = 383,
    ARCHS_NO_PATH = 481,
    ARCHS_COPY_FAILED = 551,
    ARCHS_DELETE_FAILED = 586,
    ARCHS_NO_MEMORY = 660,
    ARCHS_LOG_NOT_ADDED = 730,
    ARCHS_NO_LOG = 769,
    ARCHS_EMPTY = 801,
};

// Archives the attachments of "<identifier>.ark" into the databases; 0 when the run completed
// (attachments that failed are left in the ".ark" file with their status), 300 otherwise.
int ARCHS_ArchiveToDB(const char* identifier, AttachmentDbList* archiveDbs);

// Restores the run "<identifier>" from the archive databases into the working databases; the
// name of the restore file "<identifier>.rst" (the caller frees it), or null.
char* ARCHS_RestoreToDB(const char* identifier, AttachmentDbList* workingDbs, AttachmentDbList* archiveDbs);

// Deletes every attachment of "<identifier>.prg" from the database its record names; 0 when the
// file was worked through (failed deletions stay in it with status "PURGFAIL"), else the code.
int ARCHS_PurgeNotesAttchts(const char* identifier, AttachmentDbList* databases);

// One attachment into one of the databases; on success the record names its new place (RETIRED_FLAG
// "M" also deletes the source note). 0, 383, 660 or 551.
int S_CopyAttachmentToNewDB(ArchiveRecord* record, long sizeHint, AttachmentDbList* targets);

// Stores the run's log file in every archive database, in list order. 0, or the failure code.
int S_CreateAndAddLogInfoToDB(const char* logPath, AttachmentDbList* archiveDbs, ElogRecord* caller);
int S_AddLogToDBs(ArchiveLogInfo* log, AttachmentDbList* archiveDbs, ElogRecord* caller);

// The log of the run extracted from the first archive database that holds it ("<identifier>.log",
// the caller frees the name), or null.
char* S_RetrieveLogInfo(const char* identifier, AttachmentDbList* archiveDbs, ElogRecord* caller);

// Copies the attachments listed in the log file into the working databases; the restored records
// (null on failure). The log file then lists only the records that could not be copied.
HlLst* S_CopyAttchtToWorkingDB(const char* logFile, AttachmentDbList* workingDbs, ElogRecord* caller);
