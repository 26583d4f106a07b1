// Records shared by the settings editor's binding files, not part of its interface.
#pragma once

#include <string>

#include "prefkit/prefkit.h"

// Client data of a bound button: one of the three descriptors, and the linked panel or the
// window last opened from it.
struct ButtonClientData {
    ActionDescRec* action;   // push buttons
    FieldDescRec* field;     // check buttons
    LinkDescRec* link;       // radio buttons
    void* linked;
};

// Client data of a bound text editor.
struct TEdClientData {
    FieldDescRec* field;
};

// Entry of one choice-box item.
struct ChoiceEntry {
    LinkDescRec* link;
    void* linked;
};

struct ALRTW_Alert;
// Shows the alert with the text and releases it: the user's answer (ALRTW_YES, ...).
int PK_Alert(ALRTW_Alert* alert, const char* text);
// A notice with OK; a Yes/No question, true for Yes.
int PK_Inform(const char* text);
bool PK_AskYes(const std::string& text);
// Every letter in upper case (the Unicode library's simple mapping).
std::string PK_Upper(std::string text);
// Upper case of the letters A to Z alone: the form earlier saves gave a password with other letters.
std::string PK_AsciiUpper(std::string text);
// The working folder ("." when it cannot be read).
std::string PK_Cwd();
// Whether the user id is the administrator's, HL (any case).
bool PK_IsHL(const char* userId);
// Appends the pointer to a list of pointers.
void PK_AppendItem(DynArray* list, void* item);

// Whether an application-details window (InitWinTwo) is still open: its modal run may end by
// closing it.
bool PK_DetailsWindowOpen(void* window);

struct ChoiceBoxClientData {
    FieldDescRec* field;
    DynArray* entries;   // ChoiceEntry* or null, one per item position
    int linkedWindowFlag;
    int selector;        // the copy the last load used (1 working, 2 loaded)
};

// The section list of a copy selector (1 working, 2 loaded) of a record; null otherwise.
DynArray* PK_CopyList(IR* ir, const void* selector);
// The selector an event carries (0 when none).
int PK_Selector(const void* data);
// Logs a diagnostic text of a module to the error log.
void PK_Log(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The panel named like the argument among the siblings of the panel that holds the object.
void* PK_FindLinkedPanel(void* object, const char* name);
// Releases a token list and its array.
void PK_DisposeTokens(DynArray* tokens);
// Reads a variable of the settings file of the window data; true when found.
bool PK_ReadFileValue(void* object, const FieldDescRec* field, std::string& value);
// Clears the status field of the window when it has one (widgets clear it as they are edited;
// windows without a status field stay quiet).
void PK_ClearStatus(void* window);
// Marks a row of an Interface list box as added to or removed from the desktop list.
void PK_MarkRowChanged(void* lbox, int row);
// Menu commands 12, 14, 17, 18, 19, 22, 90 and 91; false for other numbers.
bool PK_RunMoreCommand(void* window, int command);
// Releases the client data of the main notebook's pages.
void PK_FreePageData(void* window);
// Menu command 32: the settings and the profile saved under another user name.
void PK_SaveUserProfileAs(void* window);
// Removes the server password change's temporary settings file that an editor stopped midway left
// in the folder (one another editor holds stays).
void PK_RemoveLeftChangeFile(const std::string& dir);
