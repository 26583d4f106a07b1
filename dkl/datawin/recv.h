// The record view: one row of a grid list box shown as a form, one text field per column, with
// next, previous, OK and help buttons and a label "Record n of m".
#pragma once

#include <string>

void* RECV_LoadInit(void* grid);
int RECV_WinNfy(void* window, int event);
int RECV_GetCurrentRow(void* window);
void RECV_SetCurrentRow(void* window, int row);
void RECV_SetLabel(void* label);
// The label's format from an application's record-view text: "#" becomes "%d", "##" one "%d";
// a percent sign stands for itself.
std::string RECV_LabelFormat(const char* appText);
