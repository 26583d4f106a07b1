// File choosers and file helpers: every chooser is the kit's chooser window, answered by a
// person's keys and clicks or the script's (`file <path>` or `file cancel` in the open chooser),
// and journaled; nothing is read from a terminal.
#pragma once

#include "platform/kit/kitmem.h"

// A list of file types offered by a chooser: (description, pattern) pairs.
struct FSELW_TypeList;
FSELW_TypeList* FSELW_InitTypeList();
void FSELW_AddType(FSELW_TypeList* list, const char* description, const char* pattern);
void FSELW_DisposeTypeList(FSELW_TypeList* list);

// Shows the chooser with a title, a proposed name (may hold a pattern such as "*.BF") and the
// types; on an answer the chosen path goes into path (size bytes with the terminator) and the
// chooser's current directory becomes the path's directory. 1 when a file was chosen, 0 when
// cancelled (and when nobody answers). Journaled: "file "<title>" -> "<path>"" or
// "file "<title>" cancelled".
int FSELW_SelectFile(const char* title, const char* proposed, FSELW_TypeList* types, char* path, int size);
// The same for a new file ("Choose a New File ..."): the chosen path is a new text (STR_Dispose),
// null when cancelled.
char* FSELW_ChooseFile(const char* title, const char* proposed, FSELW_TypeList* types);
// The directory the last chooser ended in (the process's working directory before any), ending
// with the path separator; the text belongs to the kit.
const char* FSELW_GetCurDir();
// Makes directory the chooser's current directory (a separator is added when missing); none or
// "" goes back to the process's working directory. What a program remembered before a chooser
// it puts back with this, so the chooser does not move the program's later work.
void FSELW_SetCurDir(const char* directory);

// Files.
int FMGR_Exists(const char* path);                 // 1 when something is there
int FMGR_IsFile(const char* path);                 // 1 for a regular file
// Copies a file whole (written to a temporary and renamed); 1 when copied.
int FMGR_Copy(const char* from, const char* to);
// Joins a directory and a name into buffer (size bytes); returns buffer.
char* FNAME_Build(char* buffer, int size, const char* directory, const char* name);
