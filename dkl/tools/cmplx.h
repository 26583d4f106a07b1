// The desktop's multi-field edit state: the text being built by a copy or cut and the lasso
// rectangle while the widgets answer a lasso.
#pragma once

#include <cstdint>

struct CmplxRect {
    int16_t x, y, width, height;   // window coordinates
};

struct CmplxHead {
    int32_t capacity;   // bytes of the buffer; 100 when a buffer is made
    int32_t length;     // text built so far
    char* buffer;       // only while a copy or cut runs
    CmplxRect* lasso;   // all zero outside a lasso
    int32_t gainFocus;
    int32_t menuEnable;
};

int CMPLX_Copy(void* window);
int CMPLX_Cut(void* window);
// 1 when a paste into a read-only document was refused.
int CMPLX_Paste(void* window);
int CMPLX_TrackRect(void* window);
void CMPLX_WinSelected(void* window, int flag);
void CMPLX_DestroyEditHead(void* window);
void CMPLX_SetMenuEnableFlag(void* window, int flag);
int CMPLX_GetMenuEnableFlag(void* window);
void CMPLX_SetGainFocusFlag(CmplxHead* head, int flag);
void CMPLX_AppendToEditString(void* window, const char* name, const char* value);
int CMPLX_PasteInTedWidget(void* edit, const char* clip, const char* name);
void CMPLX_TedSetSelection(void* edit, int on);
void CMPLX_TedToggleSelection(void* edit);
int CMPLX_IsTedSelected(void* edit);
int CMPLX_IsTedLassoed(void* widget);
int CMPLX_IsWgtVisible(void* widget);
// A grid of a table window: the table view's lines of the cells inside the lasso become selected.
int CMPLX_IsCellLassoed(void* grid);
