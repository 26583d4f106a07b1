// The grid cell editor's keys (nlted.cpp).
#pragma once

int NLTED_TableDefNfy(void* editor, int event);
int NLTED_KeyNavigate(void* editor);
void NLTED_AutoTab(void* editor);
void NLTED_ResetEditStr(void* editor);
int NLTED_TrapEndEditKeyAccel();
