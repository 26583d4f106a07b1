// Importing business functions from another Business Function file: the file asked for through
// the file chooser and checked, its tree read, and the chosen list of business-function copies
// (add one, add all of an area, remove, remove all) with labels made unique. Also the flashing
// status message and an array swap used elsewhere.
#pragma once

#include "dkl/hierarchy/bhir.h"
#include "platform/kit/kit.h"

struct BFImportData {
    HierIR* tree;
    int32_t reserved1;
    int32_t area;             // selected area's position; -1 none
    int32_t function;         // selected business function's position; -1 none
    int32_t reserved2;        // -1
    int32_t reserved3;
    DynArray* chosen;         // of BFRec* copies, in the order chosen
};

// The import: the file asked for through the file chooser, checked and read, and the modal window
// "bfimport" in which the user chooses business functions. OK answers the chosen copies (the
// caller owns the list and its records; possibly empty); a cancelled chooser, a refused file or
// Cancel answer null.
DynArray* BFIMP_Run();
int BFIMP_CheckFile(const char* path);
void BFIMP_FlashMessage(const char* text);
void BFIMP_ClearMessage();
char* BFIMP_NextLabel(const char* label);   // a new text (PTR_Dispose)
void BFIMP_SwapArrayItems(DynArray* array, int a, int b);

// The file chosen through the file chooser, checked and read: the import record, or null when the
// chooser was cancelled or the file refused (the chosen path goes into path when given).
// BFIMP_Release frees it with its tree and copies.
BFImportData* BFIMP_SelectAndRead(char* path = nullptr, int size = 0);
BFImportData* BFIMP_Read(const char* path);
void BFIMP_Release(BFImportData* data);
// Takes the chosen list out of the record (the caller owns it and its copies).
DynArray* BFIMP_TakeChosen(BFImportData* data);

void BFIMP_AddOne(BFImportData* data);
void BFIMP_AddAll(BFImportData* data);
void BFIMP_Remove(BFImportData* data, int row);   // row from 1
void BFIMP_RemoveAll(BFImportData* data);
