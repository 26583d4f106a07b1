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

// Opens the host behind the library; 1 when it can be reached, else 0 (callers go on either way).
int ROUTEVIEW_LibInit();

// Workflow information of one logical application (null when the host does not know it).
ROUTEVIEWAPPINFO ROUTEVIEW_InitAppInfo(const char* iniFile, const char* appName);
void ROUTEVIEW_TerminateAppInfo(ROUTEVIEWAPPINFO info);
// The desktop's workflow information: [WORKFLOW] values of the user's INI file.
ROUTEVIEWGLOBALINFO ROUTEVIEW_InitGlobalInfo(void* mainWindow, const char* iniFile);
// Frees the record in the variable (only a record this library made and has not freed yet) and
// clears the variable; a null variable frees the records made for that main window.
void ROUTEVIEW_TerminateGlobalInfo(void* mainWindow, ROUTEVIEWGLOBALINFO* info);
// Writes the [WORKFLOW] values back into the INI file (the poll interval, and the mail settings
// that are set). 0, or nonzero when they could not be written.
int ROUTEVIEW_SaveWFValues(void* mainWindow, const char* iniFile);
// The workflow in-box window of the main window; none while no in-box window is open.
void* ROUTEVIEW_GetInboxWindow(void* mainWindow);

// Manual routing of a document ("SUSF", its 45-byte key) or of a work unit (its category and an
// 18-byte key: 4 characters, NUL, 12 characters, NUL) of a logical application. 0 when the host
// knows the work unit, else 1; the route is journaled.
int ROUTEVIEW_ManualRoute(const char* appName, const char* category, const char* key);
// Manual notification from a window, and the workflow options dialog.
void ROUTEVIEW_ManualNfy(void* window);
void ROUTEVIEW_SetupOptions();

// Mail settings of the workflow mail user: attribute 0 protocol, 1 post office, 2 in-box name,
// read from [WORKFLOW] "EmailProtocol", "EmailPostOffice", "EmailInboxName" of the INI file given
// to ROUTEVIEW_InitGlobalInfo. The text stays valid until the attribute is set again; "" unknown.
const char* ROUTEVIEW_GetEmailAttribute(void* mainWindow, int attribute);
void ROUTEVIEW_SetEmailAttribute(void* mainWindow, const char* text, int attribute);
// Nonzero when the window's mail protocol is known (a mail session can be opened).
int ROUTEVIEW_GetEmailProtocolInfo(void* mainWindow);
// The mail session the caller has open (0 after it closed it).
void ROUTEVIEW_SetEmailProtocolInfo(void* mainWindow, int mailSession);
// A mail session for the window's mail user: the mail library of the window's "EmailProtocol"
// (MAPI, VIM, NOTES: "PSTMAPI.DLL", "PSTVIM.DLL", "PSTNOTES.DLL") logged on as [WORKFLOW]
// "EmailUserID"/"EmailPassword" of the desktop's profile (CWIN_GetProfile of the running program).
// A nonzero number, the same while it is open; 0 when none can be opened.
int PSTTI_InitializeMailSession(void* mainWindow);
// Mails the notifications of an application (request 21: every open work unit; 22: those of the
// worker), at most count of them (0: up to 1000), each to its worker's mail user (the host's
// "email_user", else the worker's id); answers how many were mailed, -1 without a mail session.
int PSTTI_GetNotifications(void* mainWindow, int appIndex, int request, const char* worker, int count, int unused);
// Logs the mail session off and unloads its library.
void PSTTI_TerminateMailSession(void* mainWindow);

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
// 1 when the host lets a table's transactions carry attachments (code table "ATTCHTBL" holds the
// table name), else 0.
int ATTCH_IsOpenTable(ATTCHHANDLE handle, const char* tableName);
// The attachments window of a table or document window.
void ATTCH_LoadInit(void* window);

void HLWFC_OnDwinTerminate(void* window);
void HLWFC_OnDwinTerminateWithoutSave(void* window);
// 1 when the host holds workflow comments for the document key (45 bytes), else 0.
int HLWFC_DoWFlowCommentsExist(QUORSESSION session, const char* docKey);
void HLWFC_IndicateComments(void* window, int exist);
// The comments windows of a document window.
void HLWFC_AddComments(void* window);
void HLWFC_ViewComments(void* window);

void WORKLIST_Refresh(void* navigatorWindow, void* container, int selected);
void WORKLIST_NAV_TerminateCommonData();
void WORKLIST_NAV_InitCommonData();
// The navigator's activity objects: the in-box (index 2) and the work list (index 4) register
// their handlers with the navigator of the running program (HLNAV_RegisterActObj*) when it has
// them; the container and node belong to the navigator.
void WORKLIST_NAV_Init(void* navigatorWindow, void* container, void* node);
void INBOX_NAV_Init(void* navigatorWindow, void* container, void* node);
void INBOX_NAV_InitCommonData();
void INBOX_NAV_TerminateCommonData();
// Manual route of the work unit selected in the navigator's work list.
void WORKLIST_HandleManualRoute(void* navigatorWindow);
// The status bar's in-box button: a press shows the in-box (journaled); other events go to the
// kit's button procedure.
int INBOX_TButNfy(void* button, int event);

// The handlers an activity object gives the navigator.
typedef void (*HLNAV_TreeHandler)(void* treeView, int event, void* node);
typedef void (*HLNAV_MenuHandler)(void* navigatorWindow, int menuId, void* data);
typedef void (*HLNAV_MenuUpdateHandler)(void* navigatorWindow, void* menu);

// Shows the status of a work unit; 0 when the host knows it.
int GLIM_ShowWorkUnitStatus(const char* key, QUORSESSION session, const char* category, const char* workUnit);

namespace routeview {
// What the library would have shown or done, oldest first.
std::vector<std::string> Journal();
void ClearJournal();
}  // namespace routeview
