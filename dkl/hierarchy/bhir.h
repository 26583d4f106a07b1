// The business hierarchy: the user's tree of business areas, business functions and their
// windows, as read from and written to the Business Function file (an INI-form text file), with
// the records' constructors, copies, release functions and accessors. Records live on the kit's
// heap; every text field is a separate block owned by its record; lists are DynArrays of records.
#pragma once

#include <cstdint>

#include "platform/kit/kit.h"

enum { BHIR_STATE_READ = 0, BHIR_STATE_FROM_GOTO = 1, BHIR_STATE_CREATED = 2, BHIR_STATE_LEFT_OUT = 3 };
#define BHIR_DEFAULT_SIGNATURE "Halcyon Desktop 95"

struct BFWindowRec {
    int16_t openCount;
    int32_t state;
    char* section;
    char* appl;
    char* code;
    char* label;
    char* resName;
    int32_t kind;            // GoTo type letter; ' ' not found; 0 GoTo database not opened
};
struct BARec;
struct BFRec {
    int16_t openCount;
    int32_t state;
    char* section;
    char* label;
    char* info;
    char* icon;
    DynArray* windows;       // of BFWindowRec*
    int16_t winCount;
    BARec* parent;
};
struct BARec {
    int16_t openCount;
    int32_t state;
    char* section;
    char* label;
    DynArray* functions;     // of BFRec*
    int16_t bfCount;
};
struct HierIR {
    char* path;
    char* signature;
    DynArray* areas;         // of BARec*
    int16_t baCount;
};

// File: read (null when not found, not openable or damaged), write (1 written, 0 not).
HierIR* BHIR_FormHierIR(const char* path);
int BHIR_WriteHierIR(HierIR* tree, const char* path);
// The tree only (no GoTo resolution), for the file's own readers and checks.
HierIR* BHIR_ReadHierFile(const char* path);

// Release, construction, deep copies.
void BHIR_FreeHierIR(HierIR* tree);
void BHIR_FreeBARec(BARec* area);
void BHIR_FreeBFRec(BFRec* function);
void BHIR_FreeWinRec(BFWindowRec* window);
HierIR* BHIR_NewHierIR();
BARec* BHIR_NewBARec();
BFRec* BHIR_NewBFRec();
BFWindowRec* BHIR_NewWinRec();
BARec* BHIR_CloneBARec(const BARec* area);
BFRec* BHIR_CloneBFRec(const BFRec* function);
BFWindowRec* BHIR_CloneWinRec(const BFWindowRec* window);

// HierIR
const char* BHIR_GetHierPath(const HierIR* tree);
void BHIR_SetHierPath(HierIR* tree, const char* path);
const char* BHIR_GetHierSignature(const HierIR* tree);
void BHIR_SetHierSignature(HierIR* tree, const char* signature);
DynArray* BHIR_GetBAList(const HierIR* tree);
void BHIR_SetBAList(HierIR* tree, DynArray* list);
int16_t BHIR_GetHierBACount(const HierIR* tree);
void BHIR_SetHierBACount(HierIR* tree, int16_t count);
BARec* BHIR_GetBA(const HierIR* tree, int16_t position);
void BHIR_SetBA(HierIR* tree, int16_t position, BARec* area);
int16_t BHIR_GetBACount(const HierIR* tree);
// BARec
int16_t BHIR_GetBAOpenCount(const BARec* area);
void BHIR_SetBAOpenCount(BARec* area, int16_t count);
int32_t BHIR_GetBAState(const BARec* area);
void BHIR_SetBAState(BARec* area, int32_t state);
const char* BHIR_GetBASectionName(const BARec* area);
void BHIR_SetBASectionName(BARec* area, const char* name);
const char* BHIR_GetBALabel(const BARec* area);
void BHIR_SetBALabel(BARec* area, const char* label);
DynArray* BHIR_GetBFList(const BARec* area);
void BHIR_SetBFList(BARec* area, DynArray* list);
int16_t BHIR_GetBABFCount(const BARec* area);
void BHIR_SetBABFCount(BARec* area, int16_t count);
BFRec* BHIR_GetBF(const BARec* area, int16_t position);
void BHIR_SetBF(BARec* area, int16_t position, BFRec* function);
int16_t BHIR_GetBFCount(const BARec* area);
// BFRec
int16_t BHIR_GetBFOpenCount(const BFRec* function);
void BHIR_SetBFOpenCount(BFRec* function, int16_t count);
int32_t BHIR_GetBFState(const BFRec* function);
void BHIR_SetBFState(BFRec* function, int32_t state);
const char* BHIR_GetBFSectionName(const BFRec* function);
void BHIR_SetBFSectionName(BFRec* function, const char* name);
const char* BHIR_GetBFLabel(const BFRec* function);
void BHIR_SetBFLabel(BFRec* function, const char* label);
const char* BHIR_GetBFInfo(const BFRec* function);
void BHIR_SetBFInfo(BFRec* function, const char* info);
const char* BHIR_GetBFIcon(const BFRec* function);
void BHIR_SetBFIcon(BFRec* function, const char* icon);
DynArray* BHIR_GetWinList(const BFRec* function);
void BHIR_SetWinList(BFRec* function, DynArray* list);
int16_t BHIR_GetBFWinCount(const BFRec* function);
void BHIR_SetBFWinCount(BFRec* function, int16_t count);
BFWindowRec* BHIR_GetWin(const BFRec* function, int16_t position);
void BHIR_SetWin(BFRec* function, int16_t position, BFWindowRec* window);
int16_t BHIR_GetWinCount(const BFRec* function);
const char* BHIR_GetWinSectionNameAt(const BFRec* function, int16_t position);
int32_t BHIR_GetWinStateAt(const BFRec* function, int16_t position);
const char* BHIR_GetWinApplAt(const BFRec* function, int16_t position);
const char* BHIR_GetWinCodeAt(const BFRec* function, int16_t position);
const char* BHIR_GetWinLabelAt(const BFRec* function, int16_t position);
const char* BHIR_GetWinResNameAt(const BFRec* function, int16_t position);
int16_t BHIR_FindWinBySection(const BFRec* function, const char* name);
// BFWindowRec
int16_t BHIR_GetWinNumber(const BFWindowRec* window);
void BHIR_SetWinNumber(BFWindowRec* window, int16_t count);
void BHIR_IncWinNumber(BFWindowRec* window);
void BHIR_DecWinNumber(BFWindowRec* window);
int32_t BHIR_GetWinState(const BFWindowRec* window);
void BHIR_SetWinState(BFWindowRec* window, int32_t state);
const char* BHIR_GetWinSectionName(const BFWindowRec* window);
void BHIR_SetWinSectionName(BFWindowRec* window, const char* name);
const char* BHIR_GetWinAppl(const BFWindowRec* window);
void BHIR_SetWinAppl(BFWindowRec* window, const char* appl);
const char* BHIR_GetWinCode(const BFWindowRec* window);
void BHIR_SetWinCode(BFWindowRec* window, const char* code);
const char* BHIR_GetWinLabel(const BFWindowRec* window);
void BHIR_SetWinLabel(BFWindowRec* window, const char* label);
const char* BHIR_GetWinResName(const BFWindowRec* window);
void BHIR_SetWinResName(BFWindowRec* window, const char* name);
int32_t BHIR_GetWinKind(const BFWindowRec* window);
void BHIR_SetWinKind(BFWindowRec* window, int32_t kind);

// For tests: the next BHIR_WriteHierIR fails after writing this many lines.
void BHIR_FailWriteAfter(int lines);
