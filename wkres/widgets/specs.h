// Resource-only specification classes that screen designers write into resource libraries: the
// lookup specification Lkup, the field address FldSp and the grid column ColSp. They have no window;
// the kit makes an instance when a resource of the class is loaded and fills its attributes.
#pragma once

#include <cstdint>

#include "platform/kit/kit.h"

// Lookup specification ("Lkup").
struct LkupRec {
    RES_Part kit;
    char* lookupTableName;
    char* lookupFldName;
    DynArray* inferFromFldNames;      // of VStr*
    DynArray* inferToFldSps;          // of FldSp objects
    DynArray* lookupKyBldFldSps;      // of FldSp objects
    char* chsCodeTableName;
    char* chsCodeFldName;
    DynArray* chsCodeFromFlds;        // of VStr*
    DynArray* chsCodeToFldSps;        // of FldSp objects
    DynArray* chsCodeKyBldFldSps;     // of FldSp objects
};

// Field address ("FldSp").
struct FldSpRec {
    RES_Part kit;
    char* tableOrDocumentName;
    char* componentName;
    int16_t lineNumber;
    char* subComponentName;
    int16_t subLineNumber;
    char* fieldName;
    int16_t fieldType;
};

// Grid column ("ColSp"): eight attributes, then three members computed on creation.
struct ColSpRec {
    RES_Part kit;
    char* fieldName;
    char* header;
    int16_t key;
    int16_t isProtected;
    char* type;
    DynArray* termpressFields;        // of VStr*
    char* maskString;
    int16_t editWidth;
    int colWidth;
    int16_t numComplexFields;
    int editable;
};

// ---- Lkup --------------------------------------------------------------------------------------
int LKUPR_Install();
int LKUPR_Init();                     // LKUPR_Install, FLDSP_Install, LKUPR_LoadInit
int LKUPR_LoadInit();
void* LKUPR_ResLoadInit(void* window, const char* logicalName, const char* module, const char* name);
CLASS_Rec* LKUPR_Class();
void* LKUPR_Create();
int LKUPR_DefNfy(void* lkup, int event);

const char* LKUPR_GetLookupTableName(void* lkup);
void* LKUPR_SetLookupTableName(void* lkup, char* value);
const char* LKUPR_GetLookupFldName(void* lkup);
void* LKUPR_SetLookupFldName(void* lkup, char* value);
DynArray* LKUPR_GetInferFromFldNames(void* lkup);
void* LKUPR_SetInferFromFldNames(void* lkup, DynArray* value);
int LKUPR_GetNumInferFromFldNames(void* lkup);
const char* LKUPR_GetNthInferFromFldName(void* lkup, int n);
DynArray* LKUPR_GetInferToFldSps(void* lkup);
void* LKUPR_SetInferToFldSps(void* lkup, DynArray* value);
int LKUPR_GetNumInferToFldSps(void* lkup);
void* LKUPR_GetNthInferToFldSp(void* lkup, int n);
DynArray* LKUPR_GetLookupKyBldFldSps(void* lkup);
void* LKUPR_SetLookupKyBldFldSps(void* lkup, DynArray* value);
int LKUPR_GetNumLookupKyBldFldSps(void* lkup);
void* LKUPR_GetNthLookupKyBldFldSp(void* lkup, int n);
const char* LKUPR_GetChsCodeTableName(void* lkup);
void* LKUPR_SetChsCodeTableName(void* lkup, char* value);
const char* LKUPR_GetChsCodeFldName(void* lkup);
void* LKUPR_SetChsCodeFldName(void* lkup, char* value);
DynArray* LKUPR_GetChsCodeFromFlds(void* lkup);
void* LKUPR_SetChsCodeFromFlds(void* lkup, DynArray* value);
int LKUPR_GetNumChCodeFromFlds(void* lkup);
const char* LKUPR_GetNthChCodeFromFld(void* lkup, int n);
DynArray* LKUPR_GetChsCodeToFldSps(void* lkup);
void* LKUPR_SetChsCodeToFldSps(void* lkup, DynArray* value);
int LKUPR_GetNumChCodeToFldSps(void* lkup);
void* LKUPR_GetNthChCodeToFldSp(void* lkup, int n);
DynArray* LKUPR_GetChsCodeKyBldFldSps(void* lkup);
void* LKUPR_SetChsCodeKyBldFldSps(void* lkup, DynArray* value);
int LKUPR_GetNumChsCodeKyBldFldSps(void* lkup);
void* LKUPR_GetNthChsCodeKyBldFldSp(void* lkup, int n);

// ---- FldSp -------------------------------------------------------------------------------------
int FLDSP_Install();
int FLDSP_LoadInit();
void* FLDSP_ResLoadInit(void* window, const char* logicalName, const char* module, const char* name);
CLASS_Rec* FLDSP_Class();
void* FLDSP_Create();
int FLDSP_DefNfy(void* fldSp, int event);

const char* FLDSP_GetTableOrDocumentName(void* fldSp);
void* FLDSP_SetTableOrDocumentName(void* fldSp, const char* value);
const char* FLDSP_GetComponentName(void* fldSp);
void* FLDSP_SetComponentName(void* fldSp, const char* value);
int16_t FLDSP_GetLineNum(void* fldSp);
void* FLDSP_SetLineNum(void* fldSp, int value);
const char* FLDSP_GetSubcomponentName(void* fldSp);
void* FLDSP_SetSubComponentName(void* fldSp, const char* value);
int16_t FLDSP_GetSubLineNum(void* fldSp);
void* FLDSP_SetSubLineNum(void* fldSp, int value);
const char* FLDSP_GetFieldName(void* fldSp);
void* FLDSP_SetFieldName(void* fldSp, const char* value);
int16_t FLDSP_GetFieldType(void* fldSp);
void* FLDSP_SetFieldType(void* fldSp, int value);

// ---- ColSp -------------------------------------------------------------------------------------
int COLSP_Install();
int COLSP_LoadInit();
CLASS_Rec* COLSP_Class();
void* COLSP_Create();
int COLSP_DefNfy(void* colSp, int event);

const char* COLSP_GetFieldName(void* colSp);
void* COLSP_SetFieldName(void* colSp, const char* value);
const char* COLSP_GetHeader(void* colSp);
void* COLSP_SetHeader(void* colSp, const char* value);
int COLSP_GetKey(void* colSp);
void* COLSP_SetKey(void* colSp, int value);
int COLSP_GetProtected(void* colSp);
void* COLSP_SetProtected(void* colSp, int value);
const char* COLSP_GetTypeStr(void* colSp);
void* COLSP_SetTypeStr(void* colSp, const char* value);
DynArray* COLSP_GetTERMPRESSFields(void* colSp);
void* COLSP_SetTERMPRESSFields(void* colSp, DynArray* value);
// Frees the list the variable holds and stores a deep copy of the column's fields (an empty list
// when it has none); on a failure the variable is left null and the error goes on.
void COLSP_RetrieveTERMPRESSFields(void* colSp, DynArray** list);
// The same with the column's own member as the variable and the given list as the source.
void COLSP_FillTERMPRESSFields(void* colSp, DynArray* list);
// Entry n (from 0) of TERMPRESSFields; null when absent or out of range.
const char* COLSP_GetField(void* colSp, int n);
const char* COLSP_GetMaskString(void* colSp);
void* COLSP_SetMaskString(void* colSp, const char* value);
int COLSP_GetEditWidth(void* colSp);
void* COLSP_SetEditWidth(void* colSp, int value);
int COLSP_GetColWidth(void* colSp);
void* COLSP_SetColWidth(void* colSp, int value);
int COLSP_GetNumComplexFields(void* colSp);
void* COLSP_SetNumComplexFields(void* colSp, int value);
int COLSP_IsEditable(void* colSp);
void* COLSP_SetEditableFlag(void* colSp, int value);

// Start offset and length of part n (from 0) of a complex column inside its cell text, from the
// column's mask; 1 on success, 0 when the column has no such part.
int S_GetMaskRun(void* colSp, int n, int* start, int* length);
