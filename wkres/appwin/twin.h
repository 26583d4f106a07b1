// The table window class TWin (and its variant SCWin): one table view of the transaction
// interface in a window of the resource module named after the view's table, with its actions,
// jumps and refreshes.
#pragma once

#include "platform/rlx/rlx.h"
#include "wkres/wkres.h"

struct TWinRec {
    CWinRec cwin;
    int16_t defaultAction;   // resource attribute DefaultAction; 0 means 1001
    int16_t type;            // resource attribute TWinType; 1004, 1005: transaction windows
    GTIVIEW tableView;       // owned by the window once opened
    int32_t cursorPos;
    int16_t lboxMargin[2];
    int16_t lboxRect[4];
    void* attachArray;
};

int TWIN_Install();
int TWIN_LoadInit();
CLASS_Rec* TWIN_Class();
void* TWIN_Create();
int TWIN_DefNfy(void* window, int event);
// 1 for a TWin or a window of a class derived from it.
int TWIN_IsTWin(const void* window);

GTIVIEW TWIN_GetTableView(void* window);
void* TWIN_SetTableView(void* window, GTIVIEW view);
int TWIN_GetCursorPos(void* window);
void* TWIN_SetCursorPos(void* window, int position);
int TWIN_GetDefaultAction(void* window);
void* TWIN_SetDefaultAction(void* window, int action);
int TWIN_GetType(void* window);
void* TWIN_SetType(void* window, int type);
void* TWIN_GetAttachArray(void* window);
void* TWIN_SetAttachArray(void* window, void* array);

// Opens an open view in a new window (loaded, not initialised or shown); null on failure.
void* TWIN_Open(GTIVIEW view, void* parent, const char* logicalName, int mdiStyle);
void* TWIN_OpenFromFile(const char* table, void* window, const char* logicalName, const char* keyText, int mdiStyle);
void* TWIN_Execute(void* window);
void TWIN_ExecuteAction(void* window, int action);
void* TWIN_Jump(void* window, const char* table);
int TWIN_IsValidTableAction(void* window, int action);
void* TWIN_GetNamedTWin(void* ignored, const char* table);
int TWIN_SendRefreshNfy(void* window, void* record);

int SCWIN_Install();
CLASS_Rec* SCWIN_Class();
void* SCWIN_Create();
int SCWIN_DefNfy(void* window, int event);
