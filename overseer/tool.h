// What the dictionary tool's parts share: program-wide state, the application record, the shared
// services of the Shell (messages, busy pointer, widgets, progress, cancel box) and the flows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rlx/rlx.h"
#include "utilbox/prof.h"

// An application's name: at most 34 characters as registered, 50 in its own appl.cfg; the
// fields hold them in UTF-8.
constexpr size_t kAppNameChars = 34;
constexpr size_t kAppConfigNameChars = 50;

struct ApplicationRecord {
    char id[256];
    char name[4 * kAppConfigNameChars + 1];
    char code1[5];
    char code2[5];
    char path[256];
};

// Program-wide state.
extern std::string g_workingDirectory;   // ends in "\"
extern _ProfileRec* g_profile;
extern int16_t g_compression;
extern std::string g_selectedAppId;
extern void* g_shell;

// Numbered messages and alerts.
int Alrt_ShowMessage(int n);
void Alrt_PadNumber(char* text, int n);
int Alrt_ShowText(const char* text);

// Shell services.
void GuiEffec_SetBusy(int on);
int16_t GuiEffec_GetSettingInt(const char* section, const char* key);
void Buttons_Enable(void* widget);
void Buttons_Disable(void* widget);
void Shell_ShowProgress(const char* text);
void Shell_EndProgress();
void AbortBox_Open();
void AbortBox_Close();
void Shell_Open();
int Overseer_Main(int argc, char** argv);

// Sign-on and application connection.
int RLXInit();
int RLXEnd();
QUORSESSION Overseer_QuorSession();
const std::string& Overseer_Destination();

// Table selection and download.
void TableSelect_Choose(unsigned char flags[4]);
int Download_Table(const char* directory, const char* tableCode);
int CC_PerformDownload(const char* tableCode, const char* fileName, const char* fromKey, const char* toKey,
                       int kind, const char* directory, long passed1, long passed2);
void Shell_Download();

// Registration.
struct AppRegEntry {
    char name[4 * kAppNameChars + 1];
    char path[256];
    char id[256];
    char code[256];
};
constexpr int kMaxApplications = 90;
constexpr size_t kMaxListLine = 499;   // longest line of applist.cfg taken as an entry
// Reads applist.cfg: at most kMaxApplications entries; the lines not taken (further ones, and
// lines longer than kMaxListLine) are kept and written back after the entries by AppList_Save.
int AppList_Load();
int AppList_Unread();
int AppList_Save();
AppRegEntry* AppList_Entries();
int& AppList_Count();
void AppReg_Open();
void DictSelect_Choose(ApplicationRecord* record, int* chosen);
int DictEdit_Edit(char* id, char* name, char* path, char* code);
void SysDep_ChooseFile(const char* title, char* path);


// The procedure of a text field whose changes the tool does not follow as they are typed.
int PlainText_Nfy(void* ted, int event);
