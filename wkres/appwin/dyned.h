// The dynamic-enabling table (class DynED): which menu commands and registered widgets are
// disabled for the window that has the focus. Every entry carries a mask of condition bits; an
// entry is disabled while any bit of its mask holds.
#pragma once

#include "platform/kit/kit.h"

// Decides a bit the table does not know itself: 1 when its condition holds.
typedef int (*DYNED_UserEventProc)(void* table, unsigned bit, void* argument);

int DYNED_Install();
int DYNED_LoadInit();
CLASS_Rec* DYNED_Class();
void* DYNED_Create();
int DYNED_DefNfy(void* table, int event);

void DYNED_SetDefaultLists(void* table);
void* DYNED_AddToWgtList(void* table, void* widget, unsigned mask, int keep);
void* DYNED_AddToMenuList(void* table, int id, unsigned mask, int keep);
int DYNED_SearchWgt(void* table, void* widget);
int DYNED_SearchMenu(void* table, int id);
int DYNED_IsEventSet(unsigned events, unsigned bit);
int DYNED_IsMenuEventSet(void* table, int id);
unsigned DYNED_GetMenuEvents(void* table, int id);
unsigned DYNED_GetMenuAllEvents(void* table);
unsigned DYNED_GetWgtAllEvents(void* table);
int DYNED_IsDisablePending(void* table);
void DYNED_SetUserEventProc(void* table, DYNED_UserEventProc proc);
DYNED_UserEventProc DYNED_GetUserEventProc(void* table);
int DYNED_IdentifyEvent(void* table, unsigned bit, void* argument);
int DYNED_CheckForEvents(void* table, unsigned mask);
void DYNED_EnableDisable(void* table);
void DYNED_UpdateWgtList(void* table, void* window);
// The table's current condition bits.
unsigned DYNED_GetCurrentEvents(void* table);
// The desktop's table: created and filled with the default menu entries; disposed at the end.
void* DYNED_CreateDesktopObject();
void DYNED_Dispose(void* table);
