// Common utilities of the desktop library: blank handling of strings, module and resource parts
// of full names, date and time checks, deep copies of the kit's arrays, resource enumeration,
// file search along a directory list and document-key comparison. Returned and stored strings
// are new kit blocks the caller frees with PTR_Dispose.
#pragma once

#include "platform/kit/kit.h"

int OICOM_IsStrSpaces(const char* text);
void OICOM_TrimStr(char* text);
void OICOM_StripSpaces(char* text);
void OICOM_StripAllSpaces(char* text);
void OICOM_StripCommas(const char* source, char** slot);
void OICOM_SetToNewStr(char** slot, const char* text);
int OICOM_GetModuleName(const char* fullName, char** slot);
int OICOM_GetResName(const char* fullName, char** slot);

int OICOM_CompareDates(const char* date1, const char* date2, const char* time1, const char* time2);
int OICOM_CheckLeapYear(int year);
int OICOM_CheckDate(int day, int month, int year);
int OICOM_CheckValidDateStr(const char* text);
void OICOM_ConvertTime(char** slot, char unit);

void OICOM_DeepKillArray(DynArray** slot);
void OICOM_DeepCopyArray(DynArray** target, const DynArray* source, int mode);
void OICOM_ArrayDeleteIndex(DynArray* array, int position);
void OICOM_DeepKillVStrArray(DynArray** slot);
void OICOM_DeepCopyVStrArray(DynArray** target, const DynArray* source);
void OICOM_DeepCopyResArray(DynArray** target, const DynArray* source);
void OICOM_DeepKillResArray(DynArray** slot);

int OICOM_IsResInDisplayClasses(const void* resource, const DynArray* classes);
void* OICOM_GetNamedWin(void* ignored, CLASS_Rec* cls, const char* module);
void* OICOM_SearchForParentWgt(void* widget, CLASS_Rec* cls);
int OICOM_GetFile(const char* file, const char* directories, char* path);
int OICOM_CompareDocKey(const char* key1, const char* key2);

char* OICOM_TruncateString(const char* text, int width, void* font);
void OICOM_RetrieveAllResInDisplayClasses(const DynArray* classes, DynArray** names);
void OICOM_RetrieveResInModule(const DynArray* classes, const char* module, DynArray** names);
void OICOM_RetrieveResInModGivenFirst(CLASS_Rec* cls, const char* module, DynArray** resources);
char* OICOM_GetCodeName(const char* code, const char* logicalName, char type);
void OICOM_HandleWinExecReturnCode(int code, const char* commandLine);
int OICOM_CustomAlertWin(intptr_t word1, intptr_t word2, int code1, int code2, int code3, const char* label1,
                         const char* label2, const char* label3, const char* text);
void* OICOM_IsDocumentOpen(const char* docKey);
