// Table records of tables.btf and ledgers.btf edited by hand: the operations both windows use.
#pragma once

#include <string>

struct LedgerListEntry {
    char code[5];
    char name[21];
    char number[5];
    char kind[2];
};

// Each returns 0 when done, 1 after showing a message; rec is a 30-byte table record.
int Tables_CheckFree(const char* dir, const char* rec);
int Ledgers_CheckFree(const char* dir, const char* rec);
int Tables_Insert(const char* dir, const char* rec);
int Ledgers_Insert(const char* dir, const char* rec);
int Ledgers_Delete(const char* dir, const char* rec);
int Tables_Remove(const char* dir, const char* rec);

void LedgerEntry_ToRecord(const LedgerListEntry& e, char* rec);
LedgerListEntry LedgerEntry_FromRecord(const char* rec);
void LedgerText_Upper(void* ted);
// A typed ledger code in upper case, blank-padded into the record's 4 bytes; false (and the person
// told, in characters and bytes) when it takes more than 4 bytes.
bool LedgerCode_Take(const std::string& typed, char code[5]);
void GhostLedger_Open(const char* directory);
