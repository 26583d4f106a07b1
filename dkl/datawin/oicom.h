// Common utilities of the desktop library: blank handling of strings, module and resource parts
// of full names, date and time checks, deep copies of the kit's arrays, resource enumeration,
// file search along a directory list and document-key comparison. Returned and stored strings
// are new kit blocks the caller frees with PTR_Dispose.
#pragma once

#include <cstdint>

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

// Tree views. A node item for TVIEW_SetNodeItem: the label and four pictures (the view's
// default pictures where none is given); OICOM_FreeNodeItem frees it with its label.
struct OICOM_NodeItem {
    int16_t word0;
    int16_t word1;         // 1
    int32_t words[2];
    void* pictures[4];
    VStr* label;
    int16_t word2;
    int32_t word3;
};
OICOM_NodeItem* OICOM_NewNodeItem(void* view, const char* label, void* picture1, void* picture2);
void OICOM_FreeNodeItem(OICOM_NodeItem* item);
// Column headers: new 256-character buffers holding the texts fitted to the columns' widths
// (columns from 1, texts from 0); the reset refits one column's buffer for a new width.
void OICOM_SetTViewHeaders(void* view, int count, const DynArray* texts);
void OICOM_ResetTViewHeaders(void* view, int column, int width, const DynArray* texts);
void OICOM_FreeTViewRows(void* view);
// The node to act on: the navigator's selected node (selection mode 0), or the root's child of
// the detail list box's focus row (mode 3, which also selects the cell and the node); else null.
TVIEW_Node* OICOM_GetTViewFocusNode(void* lbox, void* view);
void OICOM_SelectGivenNode(void* view, TVIEW_Node* node);
void OICOM_UpdateScrollbar(void* view);
// Follows the mouse while its button is held: 1 once it moved the threshold on either axis, 0
// when the button was released first.
int OICOM_StartDrag(void* object, int16_t threshold);
// The navigator's first selected node of a tree view.
TVIEW_Node* HLNAV_GetNodeSelected(void* tview);
