// Library operations of the tool that its windows do not call: the search-path application list
// and its chooser, INI readers and writers (with and without a line cache), the settings file
// writers, a simple alert dialog, the merge of tables and ledgers, accessors of PciTransaction,
// a read-only open of fields.btf, and path and drive wrappers.
#pragma once

#include <cstdint>
#include <string>

#include "overseer/dictbuild.h"
#include "overseer/pci.h"
#include "overseer/tool.h"

// Search-path application list ("%-4.4s %.255s\n" per line) and each application's APPL.CFG.
int AppSub_LoadList();          // the number of applications, -1 when no list can be read
int AppSub_SaveList();          // 0 when written
int AppSub_Count();
ApplicationRecord* AppSub_Entry(int index);
void AppSub_Add(const ApplicationRecord& record);
int AppSub_ReadConfig(ApplicationRecord* record);    // 1 on success, 0 when it cannot be opened
int AppSub_WriteConfig(const ApplicationRecord* record);
int AppSelect_Choose(ApplicationRecord* record, int show);

// INI files: the cached form and the plain file form.
int IniCache_Load(const char* path);                 // 0 when loaded
void IniCache_Free();
int IniCache_GetInt(const char* section, const char* key, int def);
void IniCache_GetString(const char* section, const char* key, const char* def, char* out, int size);
int IniFile_GetInt(const char* section, const char* key, int def, const char* path);
void IniFile_GetString(const char* section, const char* key, const char* def, char* out, int size, const char* path);
int IniFile_SetString(const char* path, const char* section, const char* key, const char* value);   // 0 when written
int IniFile_SetInt(const char* path, const char* section, const char* key, int value);

// "QDPE_2.INI" (found along HL_PATH, else in the working directory).
int Settings_SetInt(const char* section, const char* key, int value);
int Settings_SetString(const char* section, const char* key, const char* value);
void Settings_GetString(const char* section, const char* key, char* out, int size);

void Alrt_Dialog(const char* text);

int Tables2_Create(const char* directory);   // 0, or the DictBuild step on failure (7)
int Tables_Merge(const char* directory);     // 0, or the step (8 open, 12 close)

void PciSetDestination(PciTransaction* pci, const char* destination);
const char* PciGetDestination(const PciTransaction* pci);
void PciSetHostTranCode(PciTransaction* pci, const char* code);
const char* PciGetHostTranCode(const PciTransaction* pci);
void PciSetCompression(PciTransaction* pci, int16_t compression);
int16_t PciGetCompression(const PciTransaction* pci);
void PciSetProgress(PciTransaction* pci, PciProgressProc progress);
PciProgressProc PciGetProgress(const PciTransaction* pci);

int Fields_OpenReadOnly(BtrvFile& file, const char* directory);   // Btrieve status
int Fields_Close(BtrvFile& file);

void Path_Split(const char* path, std::string& drive, std::string& dir, std::string& name, std::string& ext);
std::string Path_Make(const std::string& drive, const std::string& dir, const std::string& name,
                      const std::string& ext);
int Drive_GetCurrent();          // 1 = A, 3 = C
int Drive_SetCurrent(int drive);  // 0
int SysDep_Nothing();
