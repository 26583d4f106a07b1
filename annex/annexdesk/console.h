// The attachments console's main window: its set-up and start, the application box with one
// attachment connection per logical application, the rules that enable the panels' buttons, the
// file choice, and the small services the panels' flows use (host session, connection check,
// identifier check).
#pragma once

#include <string>

#include "annex/annexdesk/anxdsk.h"
#include "platform/rlx/rlx.h"

// Installs the procedures of the main window and its widgets and disables the Execute buttons
// and the Archive and Restore browse buttons.
void S_SetUpMainWin(void* mainWin);
// Fills the application box, then starts the message log "ANNEXDESK.LOG" (emptied).
void S_StartMainWin(void* mainWin);
// Empties the box (ending its connections) and fills it with the desktop's logical
// applications, each with its AnnexConnection or, when that cannot be set up, with none.
void S_LoadApplications(void* appBox);
// The chosen application's host session, connecting it first when needed; null when none.
QUORSESSION S_GetAppSession(void* mainWin);
// 1 when the chosen application could be connected, else 0.
int S_ConnectApp(void* mainWin);
// 1 when the chosen application has a set-up attachment connection, else 0 after the alert.
int S_CheckAnnexConnection(void* mainWin);
// -1 for a missing, empty or all-blank text; 0 (after the alert) for inner blanks; 1 when
// valid. The text is trimmed in place. With `upper` it is an identifier: put in upper case and
// refused (0, after the alert) beyond 8 characters in 8 bytes; the buffer then holds at least 9
// bytes, as upper case may take more bytes than the typed letters. Without, it is a path typed
// for a file: its case is kept and the identifier's limit does not apply.
int S_CheckIdentifier(char* text, bool upper = true);
// The chosen path in a new kit block of 257 bytes, or null. Mode "Open" or "SaveAs"; the
// extension ".ark", ".rst" or ".prg".
char* S_ChooseFile(const char* mode, const char* extension);
// The path (".prg" appended when it had no extension), or null after an alert; on null the
// path block was freed.
char* S_CheckPurgeFileName(char* path);
// The chosen item's connection, or null.
AnnexConnection* S_CurrentConnection(void* mainWin);

// The panels' Execute buttons and the steps of their flows.
int S_ExecuteNfy(void* button, int event);
void S_ExecuteArchive(void* button, QUORSESSION session, AnnexConnection* connection);
void S_ExecuteRestore(void* button, QUORSESSION session, AnnexConnection* connection);
void S_ExecutePurge(void* button, QUORSESSION session, AnnexConnection* connection);
int S_RetrieveForArchive(void* appBox, QUORSESSION session, const char* identifier, int quiet);
void S_ArchiveFromFile(const char* identifier, AnnexConnection* connection);
int S_RestoreToFile(const char* identifier, AnnexConnection* connection);
int S_RetrieveForPurge(void* appBox, QUORSESSION session, const char* path, int quiet);
void S_PurgeFromFile(const char* path, AnnexConnection* connection);
// The Restore panel's identifier list: the chosen identifier, or "" (after an alert when none).
std::string S_ChooseArchiveIdentifier(void* button, AnnexConnection* connection);
int S_RestoreListNfy(void* button, int event);
// The "ViewLog" button: opens the log viewer, or refreshes and raises the open one.
int S_ViewLogNfy(void* button, int event);

namespace annexdesk {
// Ends every connection of the application box and deletes its items.
void EmptyAppBox(void* appBox);
}  // namespace annexdesk
