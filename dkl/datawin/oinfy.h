// Name-and-code combo boxes: items "name{code}" shown by name or by code, switched by the buttons
// "NAME" and "CODE", answering the code of the chosen item either way.
#pragma once

void OINFY_InitNameCodeCBox(void* cbox);
void OINFY_SwitchNameCodeDisplay(void* cbox, int mode, const char* value, const char* value2);
const char* OINFY_GetSelectedValue(void* cbox);
const char* OINFY_GetCurValue(void* cbox);
int OINFY_NameCodeCBoxNfy(void* cbox, int event);
int OINFY_NameCodeButNfy(void* button, int event);
void OINFY_SetClientData(void* record, void* widget);
void OINFY_FreeNameCodeData(void* cbox);
