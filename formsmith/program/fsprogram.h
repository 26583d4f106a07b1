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
// Sends the save event to the target (a window or panel) with every value going into one
// replacement of the settings file. False, after an alert, when they could not be written.
bool FS_SaveSettings(void* target, int event);
// The stored value, or false when there is none.
bool FS_LoadWidgetValue(void* widget, std::string* value);
void FS_ReleaseWindowData(void* window);
// The settings file: "formsmith.ini" in the working directory, else along HL_PATH.
const char* FS_SettingsFile();

// ---- The run's working directory ----
// The working directory of this run in the base directory (which ends in a separator):
// "$UTLTMP$", or "$UTLTMP$2" and on when other runs building in that folder hold the first ones.
// Made when missing and held for this process until it is removed.
std::string FS_ClaimWorkDir(const std::string& base);
// True for a name FS_ClaimWorkDir gives ("$UTLTMP$" and a number or nothing).
bool FS_IsWorkDirName(const std::string& name);

// ---- Resource-script build window ----
// The build window's data block: the file selector's directory at opening and the working directory.
struct FsWindowData {
    std::string selectorDir;
    std::string workDir;
};
void FS_OpenRcBuildWindow(const char* workDir, const char* asdDest, const char* rcDest);
int FS_LoadSubsystems(const char* list);
void FS_UnloadSubsystems();
bool FS_BuildOneAsd(void* button, const char* path);
void FS_ShowErrorLog(void* ted);
void FS_RemoveWorkDir(FP_List* list);
// The number of files that could not be copied.
int FS_CopyFilesTo(FP_List* list, const char* directory);
int FS_RcBuild(void* button);
int FS_AsdEdit(void* button);
int FS_RcClose(void* button);
// The list's procedure: fills on 1003, draws cells on 212.
int FS_FileListProc(void* lbox, int event);

// ---- Progress window and busy pointer ----
void* PRG_Open();
void PRG_Update(void* window, int percent);
void FS_SetBusy(void* object, int flag);

// ---- Copybook conversion and the stage chain ----
// Copybooks into detail files through inkwellw; a new list of detail paths (the last converted
// first), or none after its alert. The selection is used when the text is the marker.
FP_List* ABLD_ConvertCopybooks(FP_List* selection, const char* text, const char* actionFile, const char* outDir,
                               void* object, bool table);
// One second on the kit's clock and, at least, on the wall clock (the converter is a process).
void FS_WaitSecond();
struct FromToResult {
    int errorCount = 0;
    int asdReady = 0;
    std::string workDir;
    std::string asdDest;
    std::string rcDest;
};
// Carries the files from stage start to stage target (1 copybook .. 5 resource script).
FromToResult FromTo(FP_List* files, int start, int target, const char* mapDir, const char* dest, int first,
                    int lines);
int ABLD_DetailStage(FP_List* files, const char* workDir);
int ABLD_MapStage(FP_List* files, const char* workDir, int first, int lines);
int ABLD_StepsPerFile(int start, int target, bool mapDir);
void ABLD_ProgressStep();
// The alerts after a run, then the follow-on build (tables: the build window; documents: the
// document build window with the code from the start text's file name).
void ABLD_CompleteRun(const FromToResult& result, bool table, const std::string& startText);

// ---- Advanced build window ----
void ABLD_OpenWindow(bool table);
void ABLD_SelectFiles(int panel, int input, const char* title, const char* filter, int multiple);
void ABLD_SelectFile(int panel, int action, const char* title, const char* filter);
void ABLD_RunChain(int panel);
void ABLD_RunCopybooks(int panel, void* button);

// ---- Document build ----
struct DocCounts;
// The document code of an ASD file name (ABCDDOCH.ASD gives ABCD); empty when the working
// directory holds more than three definitions or the name is too short.
std::string DRCB_DocCodeFromName(const char* name);
void DRCB_OpenWindow(const char* code);
void DRCB_Build(void* button);
void DRCB_BuildDocument(const std::string& code, const std::string& library, const std::string& templatePath,
                        const DocCounts& counts);
void DRCB_BuildList(const std::string& path, const std::string& library, const std::string& templatePath,
                    const DocCounts& counts);
void DRCB_ShowResult(int result);
