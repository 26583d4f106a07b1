// The archive code shared by the attachments console and the attachments server: the attachment
// description ArchiveRecord, its line in the list files (archive ".ark", restore ".rst", purge
// ".prg", record log ".log", error file "ERRFILE.ERR"), unique work-file names, and the id
// exchange files that carry counted runs of 8-character object ids to the attachments database.
// Failures go through the ElogRecord chain under the module "ARCH" (catalogue "ARCHmsg.txt").
#pragma once

#include <cstdio>

#include "utilbox/elog.h"
#include "utilbox/hllst.h"

// One attachment description; every field is a NUL-terminated text owned by the record.
struct ArchiveRecord {
    char* SUSPENSE_ID;
    char* ATTACHMENT_SIZE;
    char* OBJECT_ID;
    char* RETIRED_FLAG;
    char* OBJECT_NAME;
    char* ATTACHMENT_DT;
    char* ATTACHMENT_DESC;
    char* WORK_CATEGORY;
    char* DBMS_ID;
    char* database;
    char* status;
};

enum { ARCH_FIELD_COUNT = 11 };

// Catalogue offsets of the module's failures.
enum ArchCode {
    ARCH_NO_FILE_WRITE = 62,
    ARCH_NO_FILE_READ = 93,
    ARCH_WRITE_FAILED = 122,
    ARCH_NOT_PARSED = 260,
    ARCH_PURGE_FAILED = 300,
    ARCH_LIST_EMPTY = 323,
    ARCH_NO_FILE_NAME = 354,
    ARCH_INVALID = 383,
    ARCH_RENAMED = 414,
    ARCH_DELETE_FAILED = 450,
    ARCH_RENAME_FAILED = 481,
    ARCH_NO_MEMORY = 660,
    ARCH_RESTORE_EMPTY = 801,
    ARCH_BAD_KIND = 1196,
};

// The byte that separates the fields of a list-file line.
constexpr char ARCH_SEPARATOR = '\xB6';

// ---- Records ------------------------------------------------------------------------------------
// A record with every field empty (buffers of the field capacities); null when memory is short.
ArchiveRecord* ARCH_NewRecord();
void ARCH_FreeRecord(ArchiveRecord* record);
void ARCH_RecordDestroyFunc(void* record);
// The address of field k (0 to 10, in line order) of the record.
char** ARCH_Field(ArchiveRecord* record, int k);
// Replaces field k by a copy of the value; 0, or ARCH_NO_MEMORY.
int ARCH_SetField(ArchiveRecord* record, int k, const char* value);

// ---- Lines --------------------------------------------------------------------------------------
// Writes the record's line; 0, or 383 when the file or record is missing (or 122 when the write fails).
int ARCH_WriteToFile(FILE* file, ArchiveRecord* record);
// A new record from one line (with or without its newline); null for no line.
ArchiveRecord* ARCH_ParseOneRecFromFile(const char* line);

// ---- List files ---------------------------------------------------------------------------------
char* ARCH_CreateArchiveFile(const char* identifier, const char* extension, HlLst* records);
int ARCH_AppendToATSSFile(const char* path, HlLst* records, ElogRecord* caller);
char* ARCH_CreateRestoreFile(const char* identifier, HlLst* records, ElogRecord* caller);
int ARCH_CreatePurgeFile(const char* path, HlLst* records, ElogRecord* caller);
void ARCH_WriteRecordToErrFile(ArchiveRecord* record, ElogRecord* caller);
HlLst* ARCH_CreateRestoreList(const char* identifier);
HlLst* ARCH_CreateList(const char* identifier, const char* extension, ElogRecord* caller);
HlLst* ARCH_GetAttchtListFromFile(FILE* file, ElogRecord* caller);

// ---- Names and files ----------------------------------------------------------------------------
char* S_GetUniqueFileName(const char* extension, ElogRecord* caller);
char* ARCH_FindFileInWorkDir(const char* name, const char* extension);
char* ARCH_AddExtension(const char* name, const char* extension);
FILE* ARCH_CreateFile(const char* path);
FILE* ARCH_LocateFile(const char* path);
long ARCH_CalcFileSize(FILE* file);
int ARCH_DeleteArchFileAndRenameTempFile(const char* path, const char* tempPath);

// ---- Id exchange files --------------------------------------------------------------------------
int ARCH_CreateFileList(HlLst* fileNames, HlLst* records, const char* kind, ElogRecord* caller);
int ARCH_UpdateAttachmentInfo(HlLst* fileNames, HlLst* records, const char* extension, ElogRecord* caller);
int ARCH_CreateListOfBadRecs(HlLst* records, HlLst* badRecords, ElogRecord* caller);
void ARCH_DeleteListedFiles(HlLst* fileNames);

namespace arch {
// Largest number of identifiers in one exchange file.
constexpr int kIdsPerFile = 2000;
// The date used by unique names; tests pin it (year, month 1-12, day); year < 0 restores the clock.
void SetDateForTests(int year, int month, int day);
}  // namespace arch
