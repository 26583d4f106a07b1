// The workflow user-interface library ROUTEVIEW and its families ATTCH_ (attachment service),
// HLWFC_ (workflow comments), WORKLIST_ (the navigator's work list) and GLIM_ (work-unit status):
// the least that the desktop relies on, over the host emulator. Windows and containers are the
// GUI kit's objects, passed through untouched; what would be shown goes to a journal.
#pragma once

#include <string>
#include <vector>

#include "platform/rlx/rlx.h"

typedef struct RouteviewAppInfoRec* ROUTEVIEWAPPINFO;
typedef struct RouteviewGlobalInfoRec* ROUTEVIEWGLOBALINFO;
typedef struct AttchServiceRec* ATTCHHANDLE;
typedef struct AttchArrayRec* ATTCHARRAY;

// Workflow information of one logical application (null when the host does not know it).
ROUTEVIEWAPPINFO ROUTEVIEW_InitAppInfo(const char* iniFile, const char* appName);
void ROUTEVIEW_TerminateAppInfo(ROUTEVIEWAPPINFO info);
// The desktop's workflow information: [WORKFLOW] values of the user's INI file.
ROUTEVIEWGLOBALINFO ROUTEVIEW_InitGlobalInfo(void* mainWindow, const char* iniFile);
// Frees the information of the main window and clears the variable; information that was never
// made (a null variable) is accepted.
void ROUTEVIEW_TerminateGlobalInfo(void* mainWindow, ROUTEVIEWGLOBALINFO* info);
// Writes the [WORKFLOW] values back into the INI file. 0, or nonzero when they could not be written.
int ROUTEVIEW_SaveWFValues(void* mainWindow, const char* iniFile);
// The workflow in-box window of the main window; none while no in-box window is open.
void* ROUTEVIEW_GetInboxWindow(void* mainWindow);

// The attachment service of an application's session; null when the session is not open.
ATTCHHANDLE ATTCH_Init(_ProfileRec* profile, QUORSESSION session, const char* logicalName);
void ATTCH_Terminate(ATTCHHANDLE handle);
// Attachments of a window's transaction ("T", by transaction id) or document ("D", by key).
ATTCHARRAY ATTCH_CreateAttchArray(ATTCHHANDLE handle, const char* kind, const char* ownerKey);
void ATTCH_DestroyAttchArray(ATTCHARRAY array);
// Number of stored attachments, or -1 when it cannot be read.
int ATTCH_GetNumTranAttach(ATTCHARRAY array);
int ATTCH_GetNumDocAttach(ATTCHARRAY array);
int ATTCH_SetWinLabel(void* window, int count);
// Removes the attachments added but never stored with their transaction ("T") or document ("D").
int ATTCH_DeleteUnsavedAttachments(ATTCHARRAY array, const char* kind);

void HLWFC_OnDwinTerminate(void* window);
void HLWFC_OnDwinTerminateWithoutSave(void* window);
// 1 when the host holds workflow comments for the document key (45 bytes), else 0.
int HLWFC_DoWFlowCommentsExist(QUORSESSION session, const char* docKey);
void HLWFC_IndicateComments(void* window, int exist);

void WORKLIST_Refresh(void* navigatorWindow, void* container, int selected);
void WORKLIST_NAV_TerminateCommonData();

// Shows the status of a work unit; 0 when the host knows it.
int GLIM_ShowWorkUnitStatus(const char* key, QUORSESSION session, const char* category, const char* workUnit);

namespace routeview {
// What the library would have shown or done, oldest first.
std::vector<std::string> Journal();
void ClearJournal();
}  // namespace routeview
