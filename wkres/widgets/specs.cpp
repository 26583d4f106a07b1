// The lookup and field-address specification classes (Lkup, FldSp): class records with their
// attribute tables, install and load functions, and the accessor families.
#include <cstddef>

#include "wkres/widgets/specs.h"
#include "wkres/wkres.h"
#include "wkres/internal.h"

namespace {

// Each row ties an attribute name to a type code and to the byte offset of its LkupRec field, so
// generic code can reach the field without the accessors below. The type code must suit the field:
// STRING rows point at character pointers, STRLIST and RESLIST rows at DynArray pointers. Several
// names differ from their fields, for example "InferredToFldSpec" lands in inferToFldSps, so
// renaming a field leaves the attribute name alone.
const CLASS_Attr kLkupAttrs[] = {
    {"LookupTableName", CLASS_ATTR_STRING, offsetof(LkupRec, lookupTableName)},
    {"LookupFldName", CLASS_ATTR_STRING, offsetof(LkupRec, lookupFldName)},
    {"InferredFromFldName", CLASS_ATTR_STRLIST, offsetof(LkupRec, inferFromFldNames)},
    {"InferredToFldSpec", CLASS_ATTR_RESLIST, offsetof(LkupRec, inferToFldSps)},
    {"LookupKyBldFldSpec", CLASS_ATTR_RESLIST, offsetof(LkupRec, lookupKyBldFldSps)},
    {"ChooseCodeTableName", CLASS_ATTR_STRING, offsetof(LkupRec, chsCodeTableName)},
    {"ChooseCodeFldName", CLASS_ATTR_STRING, offsetof(LkupRec, chsCodeFldName)},
    {"ChooseCodeFromFld", CLASS_ATTR_STRLIST, offsetof(LkupRec, chsCodeFromFlds)},
    {"ChooseCodeToFldSpec", CLASS_ATTR_RESLIST, offsetof(LkupRec, chsCodeToFldSps)},
    {"ChooseCodeKyBldFldSpec", CLASS_ATTR_RESLIST, offsetof(LkupRec, chsCodeKyBldFldSps)},
};
// The INT16 rows depend on lineNumber, subLineNumber and fieldType staying 16 bits wide in
// FldSpRec; widening one means changing its type code as well.
const CLASS_Attr kFldSpAttrs[] = {
    {"TableOrDocumentName", CLASS_ATTR_STRING, offsetof(FldSpRec, tableOrDocumentName)},
    {"ComponentName", CLASS_ATTR_STRING, offsetof(FldSpRec, componentName)},
    {"LineNumber", CLASS_ATTR_INT16, offsetof(FldSpRec, lineNumber)},
    {"SubComponentName", CLASS_ATTR_STRING, offsetof(FldSpRec, subComponentName)},
    {"SubLineNumber", CLASS_ATTR_INT16, offsetof(FldSpRec, subLineNumber)},
    {"FieldName", CLASS_ATTR_STRING, offsetof(FldSpRec, fieldName)},
    {"FieldType", CLASS_ATTR_INT16, offsetof(FldSpRec, fieldType)},
};
// The 10 is the row count of kLkupAttrs, written by hand, so adding or removing a row means
// changing it too. The base class is not set here; S_Install fills it in at run time from
// RES_Class().
CLASS_Rec g_lkupClass = {"Lkup", nullptr, sizeof(LkupRec), 0, kLkupAttrs, 10, nullptr, nullptr, nullptr};
// The 7 must likewise match the number of rows in kFldSpAttrs.
CLASS_Rec g_fldSpClass = {"FldSp", nullptr, sizeof(FldSpRec), 0, kFldSpAttrs, 7, nullptr, nullptr, nullptr};

// The cast is unchecked: the handle must really point to a LkupRec, and a null handle stays null
// and is then dereferenced by the accessors.
LkupRec* L(void* lkup) { return static_cast<LkupRec*>(lkup); }
FldSpRec* F(void* fldSp) { return static_cast<FldSpRec*>(fldSp); }

// List elements are VStr objects, not raw characters, so the text is taken out with VSTR_GetStr. A
// null list and a null element both give nullptr. The index goes to ARR_Get unchanged, so its base
// and limits are those of ARR_Get.
const char* S_NthString(DynArray* list, int n) {
    if (!list) return nullptr;
    auto* s = static_cast<VStr*>(ARR_Get(list, n));
    return s ? VSTR_GetStr(s) : nullptr;
}

void* S_NthObject(DynArray* list, int n) { return list ? ARR_Get(list, n) : nullptr; }

// Shared by both classes and written to be repeatable. The first call sets the base, attaches the
// notify procedure and registers the record; once CLASS_Find returns that same record, later calls
// return 1 without registering again.
int S_Install(CLASS_Rec* cls, NfyProc proc) {
    if (!cls->base) cls->base = RES_Class();
    // Compares record addresses, not just names: a different class registered under the same name
    // does not count as installed, and the code goes on to CLASS_Register.
    if (CLASS_Find(cls->name) == cls) return 1;
    // The notify procedure is attached before registration, so the record is already complete when
    // it enters the registry.
    CLASS_SetDefNfy(cls, proc);
    return CLASS_Register(cls);
}

}  // namespace

// ---- Lkup ----------------------------------------------------------------------------------------
int LKUPR_Install() { return S_Install(&g_lkupClass, LKUPR_DefNfy); }
// Registers both classes before loading the module, as a Lkup carries lists of field
// specifications. The result is that of the load alone; the two install results are not passed on.
int LKUPR_Init() {
    LKUPR_Install();
    FLDSP_Install();
    return LKUPR_LoadInit();
}
// Loads the module without registering any class; LKUPR_Init is the entry that does both.
int LKUPR_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
void* LKUPR_ResLoadInit(void* window, const char* logicalName, const char* module, const char* name) {
    return CWIN_ResLoadInit(window, logicalName, module, name);
}
CLASS_Rec* LKUPR_Class() { return &g_lkupClass; }
// Run LKUPR_Install or LKUPR_Init first, since until then the class record has neither its base
// nor its notify procedure.
void* LKUPR_Create() { return CLASS_NewObject(&g_lkupClass); }
// Adds no handling of its own: every event goes on to the resource default.
int LKUPR_DefNfy(void* lkup, int event) { return RES_DefNfy(lkup, event); }

const char* LKUPR_GetLookupTableName(void* lkup) { return L(lkup)->lookupTableName; }
// The Lkup setters store the pointer itself, without copying the text or releasing the previous
// value. The buffer must therefore stay valid while the object uses it. Returning the object lets
// calls be nested.
void* LKUPR_SetLookupTableName(void* lkup, char* value) { L(lkup)->lookupTableName = value; return lkup; }
const char* LKUPR_GetLookupFldName(void* lkup) { return L(lkup)->lookupFldName; }
void* LKUPR_SetLookupFldName(void* lkup, char* value) { L(lkup)->lookupFldName = value; return lkup; }
DynArray* LKUPR_GetInferFromFldNames(void* lkup) { return L(lkup)->inferFromFldNames; }
// The array is stored by pointer too, so later changes to it by the caller show through the
// object.
void* LKUPR_SetInferFromFldNames(void* lkup, DynArray* value) { L(lkup)->inferFromFldNames = value; return lkup; }
int LKUPR_GetNumInferFromFldNames(void* lkup) { return ARR_Count(L(lkup)->inferFromFldNames); }
const char* LKUPR_GetNthInferFromFldName(void* lkup, int n) { return S_NthString(L(lkup)->inferFromFldNames, n); }
DynArray* LKUPR_GetInferToFldSps(void* lkup) { return L(lkup)->inferToFldSps; }
void* LKUPR_SetInferToFldSps(void* lkup, DynArray* value) { L(lkup)->inferToFldSps = value; return lkup; }
int LKUPR_GetNumInferToFldSps(void* lkup) { return ARR_Count(L(lkup)->inferToFldSps); }
void* LKUPR_GetNthInferToFldSp(void* lkup, int n) { return S_NthObject(L(lkup)->inferToFldSps, n); }
DynArray* LKUPR_GetLookupKyBldFldSps(void* lkup) { return L(lkup)->lookupKyBldFldSps; }
void* LKUPR_SetLookupKyBldFldSps(void* lkup, DynArray* value) { L(lkup)->lookupKyBldFldSps = value; return lkup; }
int LKUPR_GetNumLookupKyBldFldSps(void* lkup) { return ARR_Count(L(lkup)->lookupKyBldFldSps); }
void* LKUPR_GetNthLookupKyBldFldSp(void* lkup, int n) { return S_NthObject(L(lkup)->lookupKyBldFldSps, n); }
const char* LKUPR_GetChsCodeTableName(void* lkup) { return L(lkup)->chsCodeTableName; }
void* LKUPR_SetChsCodeTableName(void* lkup, char* value) { L(lkup)->chsCodeTableName = value; return lkup; }
const char* LKUPR_GetChsCodeFldName(void* lkup) { return L(lkup)->chsCodeFldName; }
void* LKUPR_SetChsCodeFldName(void* lkup, char* value) { L(lkup)->chsCodeFldName = value; return lkup; }
DynArray* LKUPR_GetChsCodeFromFlds(void* lkup) { return L(lkup)->chsCodeFromFlds; }
void* LKUPR_SetChsCodeFromFlds(void* lkup, DynArray* value) { L(lkup)->chsCodeFromFlds = value; return lkup; }
// The counting and indexing functions for the from and to lists spell the prefix "ChCode", while
// their getters and setters use "ChsCode".
int LKUPR_GetNumChCodeFromFlds(void* lkup) { return ARR_Count(L(lkup)->chsCodeFromFlds); }
const char* LKUPR_GetNthChCodeFromFld(void* lkup, int n) { return S_NthString(L(lkup)->chsCodeFromFlds, n); }
DynArray* LKUPR_GetChsCodeToFldSps(void* lkup) { return L(lkup)->chsCodeToFldSps; }
void* LKUPR_SetChsCodeToFldSps(void* lkup, DynArray* value) { L(lkup)->chsCodeToFldSps = value; return lkup; }
int LKUPR_GetNumChCodeToFldSps(void* lkup) { return ARR_Count(L(lkup)->chsCodeToFldSps); }
void* LKUPR_GetNthChCodeToFldSp(void* lkup, int n) { return S_NthObject(L(lkup)->chsCodeToFldSps, n); }
DynArray* LKUPR_GetChsCodeKyBldFldSps(void* lkup) { return L(lkup)->chsCodeKyBldFldSps; }
void* LKUPR_SetChsCodeKyBldFldSps(void* lkup, DynArray* value) { L(lkup)->chsCodeKyBldFldSps = value; return lkup; }
int LKUPR_GetNumChsCodeKyBldFldSps(void* lkup) { return ARR_Count(L(lkup)->chsCodeKyBldFldSps); }
void* LKUPR_GetNthChsCodeKyBldFldSp(void* lkup, int n) { return S_NthObject(L(lkup)->chsCodeKyBldFldSps, n); }

// ---- FldSp ---------------------------------------------------------------------------------------
int FLDSP_Install() { return S_Install(&g_fldSpClass, FLDSP_DefNfy); }
// Loads the same module as LKUPR_LoadInit, again without registering the class; FLDSP_Install or
// LKUPR_Init does that.
int FLDSP_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
void* FLDSP_ResLoadInit(void* window, const char* logicalName, const char* module, const char* name) {
    return CWIN_ResLoadInit(window, logicalName, module, name);
}
CLASS_Rec* FLDSP_Class() { return &g_fldSpClass; }
void* FLDSP_Create() { return CLASS_NewObject(&g_fldSpClass); }
int FLDSP_DefNfy(void* fldSp, int event) { return RES_DefNfy(fldSp, event); }

const char* FLDSP_GetTableOrDocumentName(void* fldSp) { return F(fldSp)->tableOrDocumentName; }
// Unlike the Lkup setters, the FldSp string setters take a const pointer and go through
// SetKitCopy, which is handed the field itself to update.
void* FLDSP_SetTableOrDocumentName(void* fldSp, const char* value) { wkres::SetKitCopy(F(fldSp)->tableOrDocumentName, value); return fldSp; }
const char* FLDSP_GetComponentName(void* fldSp) { return F(fldSp)->componentName; }
void* FLDSP_SetComponentName(void* fldSp, const char* value) { wkres::SetKitCopy(F(fldSp)->componentName, value); return fldSp; }
int16_t FLDSP_GetLineNum(void* fldSp) { return F(fldSp)->lineNumber; }
// Takes an int but keeps only 16 bits: values from -32768 to 32767 survive, while 70000 would
// typically be stored as 4464 (70000 - 65536). The sub-line and field type setters narrow the same
// way.
void* FLDSP_SetLineNum(void* fldSp, int value) { F(fldSp)->lineNumber = static_cast<int16_t>(value); return fldSp; }
const char* FLDSP_GetSubcomponentName(void* fldSp) { return F(fldSp)->subComponentName; }
void* FLDSP_SetSubComponentName(void* fldSp, const char* value) { wkres::SetKitCopy(F(fldSp)->subComponentName, value); return fldSp; }
int16_t FLDSP_GetSubLineNum(void* fldSp) { return F(fldSp)->subLineNumber; }
void* FLDSP_SetSubLineNum(void* fldSp, int value) { F(fldSp)->subLineNumber = static_cast<int16_t>(value); return fldSp; }
const char* FLDSP_GetFieldName(void* fldSp) { return F(fldSp)->fieldName; }
void* FLDSP_SetFieldName(void* fldSp, const char* value) { wkres::SetKitCopy(F(fldSp)->fieldName, value); return fldSp; }
int16_t FLDSP_GetFieldType(void* fldSp) { return F(fldSp)->fieldType; }
void* FLDSP_SetFieldType(void* fldSp, int value) { F(fldSp)->fieldType = static_cast<int16_t>(value); return fldSp; }
