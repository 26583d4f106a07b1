// The menu bar's preparation and command dispatcher (declared for callers beside dkl/shell/dkl.h).
#pragma once

#include "platform/kit/kit.h"

int NMBAR_MItemSelected(void* window, int id, void* data);
int NMBAR_MenuDefNfy(void* menu, int event);
DynArray* NMBAR_BuildOWArray(void* window);
int NMBAR_CloseOpenWindows();
void NMBAR_RestoreOpenWindows(DynArray* array);
void NMBAR_CloseWindow(void* window);
