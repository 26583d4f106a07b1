// Bookmarks: a document or a table view remembered by name, kept per user in a record file with
// two keys (the name; the type letter 'D' or 'T'), listed by the navigator's activity object 3 in
// "Documents" and "Tables" and opened again from there.
#pragma once

#include <string>

#include "platform/kit/kit.h"

enum {
    HLBM_NAME_LEN = 32,
    HLBM_DESC_LEN = 255,
    HLBM_CODE_LEN = 4,
    HLBM_CODE_NAME_LEN = 99,
    HLBM_APP_LEN = 14,
    HLBM_APP_NAME_LEN = 99,
    HLBM_DOCKEY_LEN = 45,
    HLBM_TABLE_DATA_MAX = 2100,
    HLBM_FIXED_LEN = 510,
    HLBM_DOC_RECORD_LEN = 555,
    HLBM_TABLE_RECORD_LEN = 2612,
    HLBM_KEY_LEN = 35,
};

// One bookmark in memory: the record's texts without padding; a document bookmark's key copy
// (45 bytes, the last 0), or a table bookmark's data text while it is written or opened.
struct BookmarkRec {
    char name[HLBM_NAME_LEN + 1];
    char type;
    char description[HLBM_DESC_LEN + 1];
    char code[HLBM_CODE_LEN + 1];
    char codeName[HLBM_CODE_NAME_LEN + 1];
    char application[HLBM_APP_LEN + 1];
    char applicationName[HLBM_APP_NAME_LEN + 1];
    char* docKey;     // PTR_New(45) for 'D'
    char* tableData;  // PTR_New'd text for 'T' while needed
};

// The activity object's common data (one per desktop).
struct BookmarkData {
    int32_t enabled;
    int32_t docsLoaded;
    int32_t tablesLoaded;
    DynArray* docs;    // BookmarkRec*
    DynArray* tables;  // BookmarkRec*
    char path[256];
};

// Why a bookmark name cannot be kept (the status text), or "" when it can: 1 to 32 characters,
// whose bytes fit the record's name field.
std::string HLBM_NameFault(const std::string& name);
// Why a description cannot be stored (empty when it can): the record's 255 bytes.
std::string HLBM_DescriptionFault(const std::string& description);

int HLBM_AddBookmark();
void HLBM_InitNewUser();
void HLBM_NAV_InitCommonData();
void HLBM_NAV_TerminateCommonData();
void HLBM_NAV_Init(void* navWin, void* container, void* activityNode);

// The file layer (also for tests).
BookmarkData* S_BookmarkData();
// The path of the bookmark file: BookmarkDB of [DESKTOP] or "bmarks.btf", created when missing,
// then looked for in the current directory and along HL_PATH.
std::string S_BookmarkFilePath();
int S_CreateBookmarkFile(const char* path);
// The record of a bookmark (555 bytes for 'D', 2,612 for 'T') and its 35-byte key.
std::string S_BookmarkRecord(const BookmarkRec* rec);
std::string S_BookmarkKey(const char* name, char type);
void S_ParseBookmarkRecord(const char* record, size_t length, BookmarkRec* rec, bool keepTableData);
int S_WriteBookmark(BookmarkRec* rec, int deleteFlag);
int S_ReadBookmark(BookmarkRec* rec);
int S_LoadBookmarks(char type);
int S_IsBookmarkNameFree(const char* name, const char* currentName);
BookmarkRec* S_NewBookmarkRec();
void S_AppendBookmark(DynArray* list, BookmarkRec* rec);
void S_FreeBookmarkRec(BookmarkRec* rec);
int S_OpenBookmark(BookmarkRec* rec, char type, void* view);
int S_DeleteBookmarkRecord(BookmarkRec* rec, char type);
int S_RenameBookmark(const char* oldName, const char* newName, char type);
int S_ReplaceBookmark(const char* oldName, char type, const char* newName, const char* description);

// The table window opened over a bookmark's table data (the tool windows' open request).
void* ACTN_OpenTableWithData(void* mainWin, const char* tableName, const char* appName, const char* data,
                             int runAction);
