// NSFSTORE: the Notes database operations of the attachments server and its archive runs, over
// the Notes data directory of platform/notes. Results are 0 for success and an NSF_ERR_ code
// otherwise unless a function says else. Every thread but the one that called NSFSTORE_Init
// brackets its calls with NSFSTORE_InitThread and NSFSTORE_TermThread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utilbox/hllst.h"

// ---- Records ------------------------------------------------------------------------------------

// One attachment database of a logical application's catalog.
struct AttachmentDbEntry {
    char dbmsId[10];        // database id that requests carry
    char serverName[257];   // Notes server; "" is the local data directory
    char fileName[257];     // database file relative to the server's data directory
    char netPath[516];      // composed by NSFSTORE_WriteNetPath
    uint32_t sizeBytes;     // room of the database in bytes; 0: no limit
};

// A logical application's attachment databases, in catalog order.
struct AttachmentDbList {
    int32_t count;
    HlLst* entries;         // of AttachmentDbEntry*; null in a copy of an empty list
};

// The attachment going into or out of a database; the caller zero-fills it (1116 bytes).
struct NsfAttachmentRecord {
    int32_t noteId;              // written by the store
    char attachmentKey[50];
    char fileName[257];
    char filePath[257];          // the file on disk
    int32_t fileSize;
    char fileSizeText[11];
    char dbmsId[11];             // written by NSFSTORE_AddAttachment
    char dbPath[513];            // written by NSFSTORE_CopyAttachmentToNewDB
    char workCategory[9];
};
static_assert(sizeof(NsfAttachmentRecord) == 1116);
static_assert(offsetof(NsfAttachmentRecord, attachmentKey) == 4);
static_assert(offsetof(NsfAttachmentRecord, fileName) == 54);
static_assert(offsetof(NsfAttachmentRecord, filePath) == 311);
static_assert(offsetof(NsfAttachmentRecord, fileSize) == 568);
static_assert(offsetof(NsfAttachmentRecord, fileSizeText) == 572);
static_assert(offsetof(NsfAttachmentRecord, dbmsId) == 583);
static_assert(offsetof(NsfAttachmentRecord, dbPath) == 594);
static_assert(offsetof(NsfAttachmentRecord, workCategory) == 1107);

// The log of an archive run as stored in each archive database (the list pointer is native).
struct ArchiveLogInfo {
    char identifier[9];     // base name of the log file, at most 8 characters
    char logPath[515];      // full path of the log file
    int32_t logNoteId;      // written by NSFSTORE_RetrieveLogFromDB; 0 when absent
    HlLst* dbNames;         // of 257-byte database file names
};

// ---- Result codes ---------------------------------------------------------------------------------

enum NsfStoreError {
    NSF_ERR_UNKNOWN_DATABASE = 1,   // the database id is not in the list
    NSF_ERR_DB_NOT_OPENED = 2,      // the database is missing or is no Notes database
    NSF_ERR_NOTE_NOT_FOUND = 3,
    NSF_ERR_BAD_NOTE_ID = 4,        // the note id text is not a note id
    NSF_ERR_FILE_READ = 5,          // the file on disk cannot be read
    NSF_ERR_FILE_WRITE = 6,         // the file on disk cannot be written
    NSF_ERR_NO_ROOM = 7,            // no database of the list has room for the file
    NSF_ERR_NO_DATABASES = 8,       // the list holds no database
    NSF_ERR_NO_ATTACHMENT = 9,      // the note holds no file
    NSF_ERR_DB_WRITE = 10,          // the database refused the change
    NSF_ERR_THREAD = 11,            // the calling thread did not call NSFSTORE_InitThread
    NSF_ERR_NOT_INITIALIZED = 12,   // NSFSTORE_Init was not called
    NSF_ERR_BAD_ARGUMENT = 13,      // a missing record, list or path
    NSF_ERR_INTERNAL = 100,         // anything unexpected
};

extern "C" {

// ---- Layer and threads --------------------------------------------------------------------------

// 1 when the Notes data directory exists and the layer is ready; 0 otherwise.
int NSFSTORE_Init(const char* userId);
void NSFSTORE_Terminate(void);
// Non-zero when the calling thread may use the store.
int NSFSTORE_InitThread(void);
void NSFSTORE_TermThread(void);

// ---- Identity -----------------------------------------------------------------------------------

// Keeps the password for later opens; non-zero when accepted (an empty password is refused).
int NSFSTORE_SetPassword(const char* password);
// The Notes user name in canonical form ("CN=.../O=...") into a 264-byte buffer.
void NSFSTORE_GetUserName(char* buffer);
// 1 when the database opens with the password set (when the data directory's ID file holds one).
int NSFSTORE_OpenDB(const char* netPath);

// ---- Attachments of the request server ------------------------------------------------------------

int NSFSTORE_AddAttachment(NsfAttachmentRecord* record, AttachmentDbList* list);
int NSFSTORE_RetrieveAttachment(const char* dbmsId, const char* noteId, const char* targetPath,
                                AttachmentDbList* list);
int NSFSTORE_DeleteAttachment(const char* dbmsId, const char* noteId, AttachmentDbList* list);
// The same two for a file the caller holds open: the record's filePath is not used and nothing is
// opened by name, so no other file can be put in the place of the caller's. The descriptor stays
// open; its file is read, or replaced, from its start.
int NSFSTORE_AddAttachmentFd(NsfAttachmentRecord* record, int fd, AttachmentDbList* list);
int NSFSTORE_RetrieveAttachmentFd(const char* dbmsId, const char* noteId, int fd, AttachmentDbList* list);
// NSFSTORE_AddAttachmentFd for a file the caller hands over: it never writes to the file again, so
// a large file on the store's file system may become the stored attachment itself, not a copy.
int NSFSTORE_AddAttachmentHandedFd(NsfAttachmentRecord* record, int fd, AttachmentDbList* list);
// Hears of a retrieve into a descriptor while it runs: the file's size before any byte is written
// (written 0), then the bytes written so far after each block, so a reader can follow the file as
// it grows. A non-zero answer stops the retrieve, which then returns NSF_ERR_FILE_WRITE.
typedef int (*NsfRetrieveProgress)(void* context, long long size, long long written);
// NSFSTORE_RetrieveAttachmentFd that reports its progress. A result other than 0 after the size
// was reported means the file is not whole, however many bytes were reported written.
int NSFSTORE_RetrieveAttachmentFdProgress(const char* dbmsId, const char* noteId, int fd, AttachmentDbList* list,
                                          NsfRetrieveProgress progress, void* context);
// NSFSTORE_RetrieveAttachmentFdProgress that, for an attachment kept in a file of its own, writes
// nothing: *ownFd gets that file opened for reading (the caller closes it; the file stays whole
// for it even when the note is deleted) and progress hears (size, size). Otherwise *ownFd is -1
// and the attachment is extracted into fd.
int NSFSTORE_RetrieveAttachmentOrOwnFile(const char* dbmsId, const char* noteId, int fd, AttachmentDbList* list,
                                         NsfRetrieveProgress progress, void* context, int* ownFd);

// ---- Archive, restore and purge -------------------------------------------------------------------

int NSFSTORE_CopyAttachmentToNewDB(NsfAttachmentRecord* record, long sizeHint, AttachmentDbList* list);
int NSFSTORE_DeleteAttchtGivenPath(const char* dbPath, const char* noteId);
int NSFSTORE_RetrieveAttchtGivenPath(const char* netPath, const char* noteId, const char* fileName);
int NSFSTORE_AddLogToDB(ArchiveLogInfo* log, AttachmentDbEntry* entry);
int NSFSTORE_RetrieveLogFromDB(ArchiveLogInfo* log, const char* netPath);
// The note ids of every log of the identifier in the database, oldest first (an archive finished
// in several runs stored one log per run); empty when none or the database does not open.
int NSFSTORE_RetrieveLogIdsFromDB(const char* identifier, const char* netPath, int32_t* ids, int maxIds);
// Records in the database that a restore of the identifier brought back the logs with these note
// ids (a note of its own, kept with the logs); 0 or a store code.
int NSFSTORE_MarkLogsRestored(const char* identifier, const char* netPath, const int32_t* ids, int count);
// The note ids of the identifier's logs that a restore brought back (in any order); empty when
// none or the database does not open.
int NSFSTORE_RetrieveRestoredLogIds(const char* identifier, const char* netPath, int32_t* ids, int maxIds);
// NSFSTORE_CopyAttachmentToNewDB for a run: the copy's transaction also stores an entry naming the
// run (its kind, e.g. "ARCHIVE", and identifier) and the list line the copy was made for, so a run
// killed midway is carried on from what is stored, neither losing nor repeating a copy.
int NSFSTORE_CopyAttachmentForRun(NsfAttachmentRecord* record, long sizeHint, AttachmentDbList* list, const char* kind,
                                  const char* identifier, const char* line);
// NSFSTORE_DeleteAttchtGivenPath for a run: the deletion's transaction also stores the run's entry
// (copy note id 0) for the list line, so a purge killed midway is carried on without reporting
// what it deleted as failed.
int NSFSTORE_DeleteAttchtForRun(const char* dbPath, const char* noteId, const char* kind, const char* identifier,
                                const char* line);
// Called with each entry of a run whose copy (if it names one) is still in the database: the copy's note id and the
// line. For NSFSTORE_DeleteRunEntries a result other than 0 deletes the entry.
typedef int (*NsfRunEntryFn)(void* context, int32_t copyNoteId, const char* line);
// The run's entries in the database; their number, or -1 when it does not open.
int NSFSTORE_RetrieveRunEntries(const char* netPath, const char* kind, const char* identifier, NsfRunEntryFn each,
                                void* context);
// Deletes the run's entries that `each` picks (the run's files account for them now); 0 or a code.
int NSFSTORE_DeleteRunEntries(const char* netPath, const char* kind, const char* identifier, NsfRunEntryFn each,
                              void* context);

// ---- Audit ----------------------------------------------------------------------------------------

// Note ids (decimal texts, freed with the list) of the attachment notes of the entry's database,
// in the order the notes were stored; null on failure.
HlLst* NSFSTORE_GetListOfNoteIDs(AttachmentDbEntry* entry, AttachmentDbList* list);
// Deletes the notes whose ids the list's 4-byte blocks hold; the last failure's code, or 0.
int NSFSTORE_DeleteListOfNotes(AttachmentDbEntry* entry, AttachmentDbList* list, HlLst* noteIds);

// ---- Network paths and browsing -------------------------------------------------------------------

// netPath = fileName for the local server, else serverName "!!" fileName.
void NSFSTORE_WriteNetPath(AttachmentDbEntry* entry);
// The inverse of NSFSTORE_WriteNetPath: serverName ("" for local) and fileName from netPath.
void NSFSTORE_ParseNetPath(AttachmentDbEntry* entry);
// Names of the Notes servers (texts freed with the list), or null.
HlLst* NSFSTORE_GetServerListings(int flags);
// Entry names of a folder of a server's data directory (texts freed with the list), or null.
HlLst* NSFSTORE_GetDBsInDirectory(const char* server, const char* path);
// The database's title in a new text the caller frees with free(); null when it cannot be opened.
char* NSFSTORE_GetDBTitle(const char* netPath);
// Creates a new database from a sample. Null on success, else an error text to free with free().
char* NSFSTORE_CopyDB(const char* sampleNetPath, const char* newNetPath, const char* title);

}  // extern "C"

// ---- Driving the stand-in from tests --------------------------------------------------------------
namespace nsfstore {

// Makes every later call of the named operation ("AddAttachment", "RetrieveAttachment", ...)
// fail with the code, until cleared with code 0; "Init" and "InitThread" fail with 0 results.
// The code kKill ends the process with SIGKILL instead (a run killed midway).
constexpr int kKill = -9;
void SetFault(const char* operation, int code);
// The same, after the next `after` calls of the operation have succeeded (a fault mid-way). A
// program run as a process takes one from HL_NSFSTORE_FAULT="Operation:code[:after]" at
// NSFSTORE_Init (code "kill" for kKill).
void SetFaultAfter(const char* operation, int code, int after);
void ClearFaults();

}  // namespace nsfstore
