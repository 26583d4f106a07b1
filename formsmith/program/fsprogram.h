// The window builder program's own calls: names and routing, widget procedures and saved
// settings, the resource-script build window, the progress window and the conversion steps.
#pragma once

#include <string>

#include "formsmith/program/filelist.h"

// ---- Start, names and routing ----
int FS_Main();
int FS_AttachModule(const char* module, const char* file);
void FS_CannotContinue();
// The part before the first "_" (none when the name starts with "_"); *name moves behind it.
bool FS_SplitName(const char** name, std::string* prefix);
void* FS_FindChild(const void* object, const char* prefix, const char* name);
// Finds a named object anywhere inside the container.
void* FS_FindInside(const void* container, const char* name);
int FS_DispatchButton(void* button);
void FS_MenuChoice(void* window, int id);
// Loads a window of the program's resources with the program's procedures installed.
void* FS_LoadWindow(const char* name);
// At the end of the run: closes the windows left open and releases the resource modules.
void FS_CloseAll();
// The program's selection list and the toolkit-loaded flag.
FP_List& FS_Selection();
bool& FS_ToolkitLoaded();

// ---- Widget procedures and settings ----
void FS_InstallProcs();
void FS_RestoreKitProcs();
void FS_SaveWidgetValue(void* widget, const char* value);
// The stored value, or false when there is none.
bool FS_LoadWidgetValue(void* widget, std::string* value);
void FS_ReleaseWindowData(void* window);
// The settings file: "formsmith.ini" in the working directory, else along HL_PATH.
const char* FS_SettingsFile();

// ---- Resource-script build window ----
// The build window's data block: the file selector's directory at opening and the working directory.
struct FsWindowData {
    std::string selectorDir;
    std::string workDir;
};
void FS_OpenRcBuildWindow(const char* workDir, const char* asdDest, const char* rcDest);
int FS_LoadSubsystems(const char* list);
void FS_UnloadSubsystems();
void FS_BuildOneAsd(void* button, const char* path);
void FS_ShowErrorLog(void* ted);
void FS_RemoveWorkDir(FP_List* list);
void FS_CopyFilesTo(FP_List* list, const char* directory);
int FS_RcBuild(void* button);
int FS_AsdEdit(void* button);
int FS_RcClose(void* button);
// The list's procedure: fills on 1003, draws cells on 212.
int FS_FileListProc(void* lbox, int event);

// ---- Progress window and busy pointer ----
void* PRG_Open();
void PRG_Update(void* window, int percent);
void FS_SetBusy(void* object, int flag);

// ---- Conversion steps of the Build button ----
// The detail files of the selection (copybooks are converted by the outside converter, which is
// not built yet); none on failure, after its own message.
FP_List* FS_CopybookToDetail(FP_List* selection, const char* file, const char* actionFile, const char* outDir,
                             void* button, bool table);
struct FromToResult {
    int errors = 0;
    bool built = false;
    std::string workDir;
};
// Detail files through field maps into ASD definitions in a new working directory.
FromToResult FS_DetailToAsd(FP_List* details);
