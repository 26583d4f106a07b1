// The settings record (IR): an INI file or a profile held in memory as two parallel copies, the
// working copy that widgets edit and the loaded copy that keeps the values as they were loaded.
// Reading and writing its INI text form, profile transfer and the text helpers on values.
#pragma once

#include <cstddef>
#include <string>

#include "platform/kit/kitmem.h"

struct _ProfileRec;

enum { IR_TEXT_LINE = 1, IR_VARIABLE_LINE = 2 };
enum { IR_MODE_ORDINARY = 100, IR_MODE_KEEP = 102 };
enum { IR_WORKING = 1, IR_LOADED = 2 };
// Room for a path: the longest path the system opens, so a file name is never cut.
enum { IR_PATH_MAX = 4096 };

// Texts of the record are kit blocks (STR_Dup) of any length: nothing read is cut.
struct IRVariable {
    char* name;        // blanks trimmed
    char* value;       // blanks trimmed, may be empty
    int writeMode;     // IR_MODE_ORDINARY or IR_MODE_KEEP
    int fromFile;      // 1 on the working copy of a variable read from the file
};

struct IRLine {
    int kind;          // IR_TEXT_LINE or IR_VARIABLE_LINE
    // Kind 1: the line as written, without its line end. Kind 2: on the working copy of a
    // variable read from a file, the line as written there (the save writer writes it back
    // unchanged while the value is the one it holds); null otherwise.
    char* text;
    IRVariable var;    // kind 2
    size_t block;      // bytes of the line's own block (the texts read with it follow the line)
    int pooled;        // 1 when the block lies in its record's pool (freed with the record)
};

struct IRSection {
    char* name;        // "]" (pk::kUnnamedSection) for the lines before the first header
    DynArray* lines;   // IRLine*
    int pooled;        // 1 when the section and its name lie in its record's pool (freed with the record)
};

// The i-th section of a section list, the i-th line of a section.
inline IRSection* IR_SectionAt(DynArray* sections, int i) { return static_cast<IRSection*>(sections->items[i]); }
inline IRLine* IR_LineAt(IRSection* section, int i) { return static_cast<IRLine*>(section->lines->items[i]); }

struct IR {
    char fileName[IR_PATH_MAX];
    DynArray* working;   // IRSection*
    DynArray* loaded;    // IRSection*, same shape as working
    int changed;
    char* loadedText;    // the file's bytes as read (PTR block), null for other records
    int bom;             // 1 when the file began with a UTF-8 byte-order mark (the writers keep it)
    // The blocks that hold the sections and lines read from the file, a few large ones however
    // many; freed by IR_Free (one removed or replaced before then keeps its room until the end).
    void* pool;
};

IR* IR_Open(const char* path);
IR* IR_ReadINIFile(const char* path);
// Reads INI text from memory into a new record named path (the reader behind IR_ReadINIFile).
IR* IR_ReadINIText(const char* bytes, size_t size, const char* path);
// The bytes the record stands for in its file (after reading it, or after a save of it whose
// consequences are complete).
void IR_SetLoadedText(IR* ir, const std::string& bytes);
IR* IR_ProfileInit(_ProfileRec* profile);
IR* IR_ReadProfile(_ProfileRec* profile);
void IR_Free(IR* ir);
void IR_FreeSectionList(DynArray* sections);
IRSection* IR_FindSection(DynArray* sections, const char* name);
IRVariable* IR_FindVariable(IRSection* section, const char* name);
IRVariable* IR_FindVariableWithValue(IRSection* section, const char* name, const char* value);
DynArray* IR_SelectSections(DynArray* sections, char* selector);
IRSection* IR_NewSection(const char* name);
int IR_AppendSection(DynArray* sections, IRSection* section);
IRLine* IR_NewLine(int kind, char* textOrName, char* value, int writeMode);
void IR_AppendLine(IRSection* section, IRLine* line);
void IR_InsertVariableLine(IRSection* section, IRLine* line);
int IR_AddVariable(IR* ir, const char* section, int kind, const char* name, const char* value, int writeMode,
                   int copy);
void IR_SetValue(IRVariable* variable, const char* text);
DynArray* IR_CopySectionList(DynArray* sections);
void IR_CopySection(DynArray* sections, IRSection* source, const char* newName);
int IR_WriteINIFile(IR* ir, const char* path, int copy);
int IR_SaveINIFile(IR* ir, const char* path);
int IR_AppendSectionToFile(IRSection* section, const char* path);
int IR_WriteToProfile(IR* ir, _ProfileRec* profile, int copy);
IR* IR_SelectForWidget(const char* store, void* widget);
char* IR_TrimBlanks(char* text);
int IR_StripQuotes(char* text);

// The INI text the writers produce, without touching a file (plain writer: saveRules 0).
std::string IR_FormatINI(IR* ir, int copy, int saveRules);
// 1 when the text is absent, empty or only blanks.
int IR_IsBlank(const char* text);
// Releases one line (its texts and the line).
void IR_FreeLine(IRLine* line);
