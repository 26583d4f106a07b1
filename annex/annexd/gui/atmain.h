// The attachments server program's windows: the main window with its server list, the
// application box and its catalogs, the server windows, the Notes password, the Notes audit
// panel, the settings window and the message log window. Everything here runs on the GUI thread;
// the request service underneath (annex/annexd/atdbcom.h) runs the listener and connection threads.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "annex/annexd/atdbcom.h"
#include "annex/annexd/dblist.h"
#include "annex/annexd/ldbal.h"
#include "utilbox/hllst.h"

// ---- Records ------------------------------------------------------------------------------------

// One per item of the main window's AppName box (the item's data word).
struct AppAttachmentInfo {
    AttachmentDbList* dbList;              // null while not connected or not read
    AttachmentServerList* serverList;      // null when it could not be read
};

// One per created server; the value of its ServerList row.
struct AttachmentServerRec {
    uint16_t port;
    char portText[10];
    char appName[11];
    char createdText[81];
    int32_t running;
    char statusText[20];
    void* serverWindow;
    void* mainWindow;
    int32_t closing;
    AppAttachmentInfo* appInfo;            // not owned
    char localAddress[16];
};

// Placement of the next server window (horizontal, vertical).
struct ServerWinOffsets {
    uint16_t horizontal;
    uint16_t vertical;
};

// One line of the message log window.
struct LogLineRec {
    char kind[6];
    char date[12];
    char time[12];
    char message[512];
    char source[15];
};

// ---- Program texts --------------------------------------------------------------------------------

namespace annexd {

// The local time the program shows and writes (creation and start times, the audit report):
// the wall clock, or a fixed time set for tests (0 gives the wall clock back).
time_t Now();
void SetFixedNow(time_t when);
// "Tue Dec 15 10:49:09 2026\n": the 24-character local time (the day blank-padded) and a newline.
std::string CreatedText(time_t when);
// Sizes a list's columns to show their texts whole: each column as wide as its sample text (the
// longest it shows) and a margin; the one whose sample is null takes the rest of the list's width.
void FitColumns(void* list, const std::vector<const char*>& samples);

// The object of that resource name inside the window (searched through its panels), or null.
void* Find(void* window, const char* name);
// Alerts: an information alert, and a question answered Yes (true) or anything else (false).
void Inform(const std::string& text);
bool Ask(const std::string& text);
std::string Text(void* field);                    // a text field's text ("" without one)
void SetText(void* field, const std::string& text);   // the text, insertion point at its start
// Puts the window (null: every window) in the wait state or out of it; events queued before it
// are dropped when it starts.
void Wait(void* window, int on);

// 1..65535 from digits only (at most 5), else 0.
int ParsePort(const char* text);
// "WinsockTimeout" in seconds as milliseconds: digits only, above 0, at most 11 characters, small
// enough to be held in milliseconds; anything else 10000.
int TimeoutMs(const char* value);
// A value of the user's INI file ("" when missing), trailing blanks cut.
std::string IniValue(const char* iniFile, const char* section, const char* key);
bool IsYes(const std::string& value);

// The program's main window's profile INI file ("" when none).
std::string ProfileIni(void* mainWindow);

}  // namespace annexd

// ---- Application box and catalogs ---------------------------------------------------------------------

void S_FillAppNameBox(void* appNameBox);
void ATMAIN_RefreshDBCatalog(void* mainWindow, void* appNameBox);
void S_ReadAppServerLists(void* mainWindow, void* appNameBox);
int S_AppNameNfy(void* box, int event);
// The shown item's record (null when none) and its name.
AppAttachmentInfo* ATMAIN_ShownAppInfo(void* mainWindow, std::string* name);

// ---- Main window, server list and server control -----------------------------------------------------

void ATMAIN_SetMainWinProcs(void* mainWindow);
void ATMAIN_InitMainWin(void* mainWindow);
void ATMAIN_StartServersOnInit(void* mainWindow);
void ATMAIN_RemoveServerRow(AttachmentServerRec* record);
void S_CreateServer(const char* portText, const char* appName, const char* localAddress, AppAttachmentInfo* appInfo,
                    void* serverList, void* mainWindow, int startFlag);
void S_TerminateCommand(void* mainWindow);
void S_StartStopCommand(void* mainWindow);
void S_CreateCommand(void* mainWindow);

// ---- Server window and message log loading ------------------------------------------------------------

void* SRVWIN_Create(AttachmentServerRec* record, int startFlag, ServerWinOffsets* offsets);
int SRVWIN_StartServer(void* serverWindow);
void SRVWIN_SetStatus(AttachmentServerRec* record, int running, const char* statusText);
int SRVWIN_GetWinsockTimeout(void* mainWindow, const char* appName);
// Refills the log window's list from "ANNEXD.LOG": row 1 the newest line.
void ATLOG_LoadLog(void* listBox);
// Empties the log after the user's Yes; true when it was emptied (a failure is said in an alert).
bool ATLOG_PurgeLog();
// Opens the log window (null) or refreshes and shows the open one; the window.
void* ACLOG_OpenLogWin(void* mainWindow, void* logWindow);
namespace annexd {
void* OpenLogWindow();   // the open log window, or null
}

// ---- Notes password --------------------------------------------------------------------------------------

int ATMAIN_NotesLogin(void* mainWindow);
int S_UseEmailPassword(void* mainWindow);
int S_LoginWin(void* mainWindow, int code);
int S_ValidateNotesPassword(void* mainWindow);
int S_GetCommonName(const char* userName, std::string* commonName);
void S_SetNotesPwdValidated(void* mainWindow, int value);
int S_IsNotesPwdValidated(void* mainWindow);

// ---- Notes attachment audit -------------------------------------------------------------------------------

void NOTESAUDIT_SetProcs(void* mainWindow);
void NOTESAUDIT_Init(void* mainWindow);
void S_UpdateAuditExecute(void* mainWindow);
void S_RunNotesAudit(void* mainWindow);
// The report file name (".ADT" appended when the name does not end with it), or "" after the alert.
std::string S_GetAuditFileName(void* mainWindow);
void S_EnableAuditFile(void* mainWindow, int flag);
void S_SetAuditStatus(void* mainWindow, const char* text);

// ---- Settings window ----------------------------------------------------------------------------------------

int SRVSETNG_Open();
