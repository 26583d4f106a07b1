// The grid cell editor's keys (nlted.cpp) and the grid's record view.
#pragma once

int NLTED_TableDefNfy(void* editor, int event);
int NLTED_KeyNavigate(void* editor);
void NLTED_AutoTab(void* editor);
void NLTED_ResetEditStr(void* editor);
int NLTED_TrapEndEditKeyAccel();
// Loads the grid's record view once (kept with the grid), points it at the grid's current row and
// runs it modally.
void CLBOX_ShowSingleRecordView(void* grid);
