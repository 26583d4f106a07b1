// The user's display options ([User Options] of the user's INI file) while the desktop runs: tab
// orientation, the colours of read-only fields and selected rows, the blue data background, the
// list-box style and the user's extra applications ("{path}name" entries).
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit/kit.h"

struct UserOptions {
    int16_t nbookTabOrient;
    char* readOnlyColor;       // 255-byte buffer made on first set
    char* selectedRowColor;
    int32_t blueDataBg;
    char* lboxStyle;           // 255-byte buffer made on first set
    DynArray* userApps;        // of char* entries
    DynArray* datApps;
    void* selectedRowBgRes;    // ("APPLCOLR", "LBoxSelectedRowBg")
    void* protBgRes;           // ("APPLCOLR", "ProtBg")
    void* notEditableBgRes;    // ("APPLCOLR", "NotEditableBg")
    CLR_RGB* protOriRgb;       // the colours at creation
    CLR_RGB* notEditableOriRgb;
    CLR_RGB* selectedRowOriRgb;
};

UserOptions* S_CreateUserOptions();
void S_DestroyUserOptions(UserOptions* options);   // S_FreeUserOptions and the record
void S_FreeUserOptions(UserOptions* options);
// Writes the options into [User Options] of the file in one rewrite; false when that failed (the
// file is then as it was).
bool S_WriteUserOptions(const char* iniFile, UserOptions* options);
void CWIN_InitUserOptionsFromINI(const char* name);

int CWIN_OptionsGetNBookTabOrient();
void CWIN_OptionsSetNBookTabOrient(int orientation);
int CWIN_OptionsGetBlueDataBg();
void CWIN_OptionsSetBlueDataBg(int flag);
const char* CWIN_OptionsGetReadOnlyColor();
void CWIN_OptionsSetReadOnlyColor(const char* name);
const char* CWIN_OptionsGetSelectedRowColor();
const char* CWIN_OptionsSetSelectedRowColor(const char* name);
const char* CWIN_OptionsGetLBoxStyle();
void CWIN_OptionsSetLBoxStyle(const char* style);
void* CWIN_GetProtBgRes();
void* CWIN_GetNotEditableBgRes();
void* CWIN_GetSelectedRowBgRes();
const CLR_RGB* CWIN_GetProtOriRgb();
const CLR_RGB* CWIN_GetNotEditableOriRgb();
const CLR_RGB* CWIN_GetSelectedRowOriRgb();
void CWIN_SetProtBgRes();
void CWIN_SetNotEditableBgRes();
void CWIN_SetSelectedRowBgRes();

DynArray* CWIN_OptionsGetAppArray();
DynArray* CWIN_OptionsSetAppArray();
int CWIN_OptionsTotalUserApplications();
const char* CWIN_OptionsGetNthApplication(int index);
void CWIN_OptionsAddApplication(const char* entry);
// Where an application's path is divided between its two values in the INI file (Path1App,
// Path2App, each at most 240 characters): at 240 or before, never beside a blank, which the
// reader would drop from the value's end; 0 for a path those two values cannot keep.
size_t CWIN_OptionsPathSplit(const std::string& path);
void CWIN_OptionsDisposeAppArray();
DynArray* CWIN_OptionsGetDatAppArray();
DynArray* CWIN_OptionsSetDatAppArray();
int CWIN_OptionsTotalDatApplications();
const char* CWIN_OptionsGetNthDatApplication(int index);
void CWIN_OptionsDisposeDatAppArray();
