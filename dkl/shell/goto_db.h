// The GoTo database: a read-only little-endian file naming every window a user can go to
// directly (table lists, their entries, and per entry two arrays of the same items, one in code
// order and one in description order). Items are read on demand by file position; only the list
// and entry records are held in memory (GotoTree).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/kit.h"

// One item, exactly as stored (184 bytes).
struct GotoItem {
    char code[9];
    char description[71];
    char appName[9];
    char p1[9];
    char p2[9];
    char datFile[71];
    char unused[2];
    int32_t type;            // the window type letter in the low byte
};
static_assert(sizeof(GotoItem) == 184, "GotoItem is the stored record");

enum { GOTO_HEADER_SIZE = 8, GOTO_LIST_SIZE = 84, GOTO_ENTRY_SIZE = 112, GOTO_ITEM_SIZE = 184 };
enum { GOTO_FOUND = 0, GOTO_NOT_FOUND = 1, GOTO_READ_ERROR = 2 };

struct GotoEntry {
    int32_t count;           // k items
    int64_t descPos;         // file position of the description-ordered array
    int64_t codePos;         // file position of the code-ordered array
    char name[80];
    int32_t summary;
};
struct GotoList {
    int32_t entryCount;
    char name[72];
    int32_t summary;
    std::vector<GotoEntry> entries;
};
struct GotoTree {
    std::vector<GotoList> lists;
};

// The file as named (null: the desktop's GoTo file), looked up in the current directory, then
// along HL_PATH; opened for binary reading. Null when not found or not opened (nothing reported).
FILE* GOTO_OpenGotoFile(const char* name);
int GOTO_CloseGotoFile(FILE* file);
// Where GOTO_OpenGotoFile finds a name ("" when nowhere).
std::string GOTO_FindGotoFile(const char* name);

// Reads header, lists and entries from the start of the file. Raises the kit error "Error
// reading from Goto DataBase file" on a short read (or counts the file cannot hold) and
// "Memory allocation error" when memory runs out.
GotoTree* GOTO_ReadTree(FILE* file);
void GOTO_FreeTree(GotoTree* tree);
// Item `index` of an array at `arrayPos`: 1 when read whole, 0 on a failed seek or short read.
int GOTO_ReadItem(FILE* file, int64_t arrayPos, int64_t index, GotoItem* item);
// Items read by GOTO_ReadItem since the process started (for measuring the searches).
long GOTO_ItemReadCount();

// Looks a code (and, when given, an application name) up along the search order: 0 found (the
// item copied to *out), 1 not found, 2 a seek or read failed or the tree could not be read.
int GOTO_GetTableByCode(FILE* file, const char* code, const char* appName, GotoItem* out);
// Every item of the union (each a new 184-byte block the caller frees with PTR_Dispose) in
// (code, application) order without case; 0, or 2 on any failure.
int GOTO_GetTableListArray(FILE* file, DynArray* array);
// The items of one type letter and application of the desktop's GoTo file, in union order.
int GOTO_GetRecordList(char type, const char* logicalName, DynArray** result);
// The data file name of the item with exactly this code and application: 0, 1 not found, 2.
// *out is always a new 71-byte text (PTR_Dispose).
int GOTO_GetDatFile(const char* code, const char* appName, char** out);
const char* GOTO_GetItemDescription(const GotoItem* item);
const char* GOTO_GetItemCode(const GotoItem* item);

// Case-insensitive comparisons the orders are built on.
int GOTO_CompareNoCase(const char* a, const char* b);
int GOTO_CompareNoCaseN(const char* a, const char* b, size_t n);
