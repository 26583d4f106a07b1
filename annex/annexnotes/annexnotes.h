// ANNEXNOTES: an attachment store over Notes databases, loaded as a plug-in. Its one export,
// ATTCHDB_InitFuncs, fills a table of fourteen operations: start and end the Notes API, build
// the list of an application's data databases (from the master catalog or from host rows),
// store a file in the first database with room for it, and get it back, delete it or release
// its record. Each stored file is one document holding the key in "ATTACHMENT_KEY" and the file
// attached as "$FILE".
#pragma once

#include <cstdint>

#include "platform/rlx/rlx.h"
#include "utilbox/elog.h"
#include "utilbox/hllst.h"

// One data database of an application (text widths include the terminator).
struct DbcatEntry {
    char dbType[11];
    char server[255];
    char fileName[255];
    char netPath[509];
};

// The data databases of an application.
struct DbcatInfo {
    int32_t tag;       // the loading program's value
    int32_t count;     // entries in the list; -1 after a failure while the list was built
    HlLst* list;       // of DbcatEntry*, absent until the first entry; owns its entries
};

// One attachment. The loading program allocates it (PTR_New, zero-filled);
// ATTCHDB_FreeAttachment releases it, and so does a failing ATTCHDB_CreateAttachment.
struct AttchDbAttachment {
    int32_t callerWord1;
    int32_t noteId;            // the document's note id; set by ATTCHDB_AddAttachment
    int32_t callerWord2;
    char key[50];
    char fileName[50];         // the file's name without its folder
    char firstText[255];
    char sizeText[50];         // the size in kilobytes as its first blank-separated word
    char secondText[50];
    char filePath[260];        // the local file
    char dbPath[509];          // the data database holding the document; set by ATTCHDB_AddAttachment
};

typedef int (*AttchDbInitFunc)(int argc, char** argv);
typedef DbcatInfo* (*AttchDbInitAppInfoFunc)(const char* iniFile, const char* section, int32_t tag);
typedef int (*AttchDbUpdateAppInfoFunc)(DbcatInfo* info, int32_t tag);
typedef void (*AttchDbTerminateAppInfoFunc)(DbcatInfo** info);
typedef int (*AttchDbTerminateFunc)();
typedef int (*AttchDbAddFunc)(const char* key, AttchDbAttachment* attachment, DbcatInfo* info);
typedef int (*AttchDbCreateFunc)(AttchDbAttachment* attachment, const char* filePath, const char* firstText,
                                 const char* sizeText, const char* secondText);
typedef int (*AttchDbRecordFunc)(AttchDbAttachment* attachment);
typedef int (*AttchDbInfoFunc)();
typedef int (*AttchDbIsInitFunc)(const char* application);
typedef DbcatInfo* (*AttchDbCreateDbListFunc)(WFTIINSTANCE instance, int rows, ElogRecord* err);

// The operation table, slots 0 to 13 in this order.
struct AttchDbFunctionTable {
    AttchDbInitFunc dbInit;                          // 0: 0, or 1 when the Notes API did not start
    AttchDbInitAppInfoFunc initAppInfo;              // 1: the master catalog's list, or null
    AttchDbUpdateAppInfoFunc updateAppInfo;          // 2: sets the tag; 1 for a null info
    AttchDbTerminateAppInfoFunc terminateAppInfo;    // 3: frees the info, clears the address
    AttchDbTerminateFunc dbTerminate;                // 4: ends the Notes API; 0
    AttchDbAddFunc addAttachment;                    // 5: stores the file; 0, or 1
    AttchDbCreateFunc createAttachment;              // 6: fills the record; 0, or 1 (record released)
    AttchDbRecordFunc deleteAttachment;              // 7: deletes the document; 0, or 1
    AttchDbRecordFunc freeAttachment;                // 8: releases the record; 0
    AttchDbRecordFunc openAttachment;                // 9: writes the file to the attachments folder; 0, or 1
    AttchDbRecordFunc detachAttachment;              // 10: writes the file to the record's path; 0, or 1
    AttchDbInfoFunc getDocAttachmentInfo;            // 11: not provided; 1
    AttchDbIsInitFunc dbIsInit;                      // 12: 1 when the application has data databases
    AttchDbCreateDbListFunc createDbList;            // 13: the list from host rows, or null
};

extern "C" int ATTCHDB_InitFuncs(AttchDbFunctionTable* table);

// The catalog (also reachable through the table).
DbcatInfo* ATTCHDB_InitAppInfo(const char* iniFile, const char* section, int32_t tag);
DbcatInfo* DBCAT_CreateListOfDbs(const char* server, const char* catalogName);
void DBCAT_FreeInfo(DbcatInfo** info);
// The network path of the first database with more free bytes than the file's size plus 2048,
// or null. The path belongs to the list entry.
const char* DBCAT_FindFreeDataDB(AttchDbAttachment* attachment, DbcatInfo* info);
