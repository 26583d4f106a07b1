// Shared window actions of the desktop: opening windows with data, document windows for a key,
// host help and row commands.
#pragma once

void* ACTN_OpenTableWithData(void* caller, const char* name, const char* app, const char* data, int execute);
void* ACTN_OpenFFormWithData(void* caller, const char* name, const char* app, const char* data, int execute);
// A NULL or invalid key, a document the host refuses (status 2 or more) and a missing session
// give NULL; the key's organisation part takes at most four characters of a non-blank override.
void* ACTN_OpenDocumentWin(char* docKey, const char* app, char mode, const char* override);
// The host help of a table window's table or a document window's type; 0 for other windows.
int ACTN_ShowHelp(void* window);
