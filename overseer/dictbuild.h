// The dictionary build: from an application's downloaded .seq tables to its Btrieve files
// tables.btf, ledgers.btf, fields.btf and kfields.btf, and the operations its passes share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/btrieve/btrieve.h"

// Results of DictBuild_Run besides 0 (complete): 1-4 a .seq file is missing (colm, indc, tbdr,
// tabl; 1 also when temp.seq cannot be created), 6 the dictionary directory cannot be written,
// 7 no memory, 8 the .seq files cannot be opened, kDictBuildAbandoned a pass failed (the error
// line "Error <step> <status>" is in the log; the dictionary files in place are left untouched).
constexpr int kDictBuildAbandoned = 9;
// The new files could be neither all put in place nor all taken back: the build folder is left,
// marked, and the next build window finishes it (the old dictionary or the new one, whole).
constexpr int kDictBuildPending = 10;

// Record layouts.
constexpr int kTableRecordLength = 30;   // code 4, name 20, number 4, kind 1, zero
constexpr int kFieldRecordLength = 54;
constexpr int kKeyFieldRecordLength = 41;
constexpr int kMaxColumnsPerTable = 500;
constexpr int kMaxTbdrRecords = 2500;

// One Btrieve file of the build: its position block and the last status.
struct BtrvFile {
    char position[kBtrvPositionBlockSize] = {};
    bool open = false;
};

struct DictBuildWork {
    FILE* colm = nullptr;
    FILE* indc = nullptr;
    FILE* tabl = nullptr;
    FILE* tbdr = nullptr;
    FILE* alias = nullptr;
    BtrvFile tables, fields, ledgers, kfields;
    char keyBuffer[256] = {};
    unsigned char dataBuffer[1280] = {};
    std::string source;      // the .seq files
    std::string dictionary;  // where the .btf files are built (published into place at the end)
};

// The abandon of a pass: DictBuild_Fail logs "Error <step> <status>" and throws this.
struct DictBuildAbandon {
    int step;
    int status;
};

int DictBuild_Run(const char* sourceDirectory, const char* dictionaryDirectory);
// Removes the build folders ("dictbuild.<claim>", routeview::NewReference) of builds whose
// process no longer runs (a later process with the same id does not count), first
// finishing what one stopped midway was doing: putting its files in place, or the old ones back.
void DictBuild_RemoveAbandoned(const char* dictionaryDirectory);
// Tests: the next build's putting of its files in place fails after that many of its renames.
void DictBuild_FailPublishRenameAfter(int renames);
[[noreturn]] void DictBuild_Fail(int step, int status);
void DictBuild_Yield();
int DictBuild_Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DictBuild_Status(const char* text);
void DictBuild_Log(const char* text);
// Everything logged since the window was opened or the build started (for tests and the journal).
const std::string& DictBuild_LogText();

// Paths and files.
std::string Dict_Path(const std::string& directory, const char* name);
bool Dict_ReadLine(FILE* file, std::string& line, size_t width);  // padded with blanks to width
int16_t Dict_Create(const std::string& path, uint16_t recordLength, const std::vector<uint16_t>& segments);
// Opens a record file; a publication a stopped build left half done in its folder is finished
// (or undone) first.
int16_t Dict_Open(BtrvFile& file, const std::string& path, int mode = B_MODE_NORMAL);
int16_t Dict_Close(BtrvFile& file);

int DictBuild_TablesPass(DictBuildWork& w);  // temp.seq, tables.btf, ledgers.btf (created)
// Passes (fields and key fields: dictfields.cpp).
void DictBuild_CreateFields(DictBuildWork& w);
void DictBuild_FieldsPass(DictBuildWork& w);
void DictBuild_CreateKeyFields(DictBuildWork& w);
void DictBuild_KeyFieldsPass(DictBuildWork& w);

// The ledger table name window, opened in the middle of a build on the directory of temp.seq
// and of the .btf files being built.
void LedgerTableName_Open(const char* directory);
void DictBuild_Open(const char* sourceDirectory, const char* dictionaryDirectory);
