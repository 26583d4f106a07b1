// The scratch pad: named pieces of text kept in "SPAD.INI" with the list of recently used names,
// the file's reader and writer, and the windows that edit and use it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/kit.h"

struct ScratchPadEntry {
    std::string name;
    std::string data;   // may hold newlines and the vertical tabs of multi-field text
    int removed = 0;    // 1 once removed; skipped by the writer and the lists
};

struct ScratchPadFile {
    std::string path;                       // as given, or the full path found along HL_PATH
    std::vector<ScratchPadEntry> entries;   // file order
    std::vector<std::string> recent;        // most recent first, at most 4
};

// Exported readers of one section: the keys (or the values) of every "key=value" line of every
// section whose name begins with the section name, in file order, as a new array of VStr (the
// caller disposes it with VSTR_ArrayDispose). Never null.
DynArray* SPAD_GetSectionVarArray(const char* file, const char* section);
DynArray* SPAD_GetSectionValArray(const char* file, const char* section);
// The file record kept by the setup window, and its recent list.
ScratchPadFile* SPAD_GetIniFile(void* setupWindow);
const std::vector<std::string>* SPAD_GetIniRecentArray(const ScratchPadFile* file);

void SPAD_Win1LoadInit();
void SPAD_Win2LoadInit();
void SPAD_NameSelectProc(void* object, const char* name);

// The file's own services (used by the windows and the tests).
ScratchPadFile* S_SpadLoad(const char* name);
// A new record; an empty one for a missing file; null for a file that is not a scratch-pad file
// (binary bytes or no section at all), which is left untouched.
ScratchPadFile* S_SpadReadFile(const char* name);
int S_SpadWriteFile(ScratchPadFile* file, const char* path);
void S_SpadFree(ScratchPadFile* file);
ScratchPadEntry S_SpadNewEntry(const char* data, const char* name);
void S_SpadAddEntry(ScratchPadFile* file, ScratchPadEntry entry);
int S_SpadFindEntry(const std::vector<ScratchPadEntry>* entries, const char* name);
int S_SpadAddRecent(ScratchPadFile* file, const char* name, int append);
int S_SpadRemoveRecent(ScratchPadFile* file, const char* name);
// The value of the name in the section, unescaped, into a buffer of 1,024 bytes (the whole
// graphemes that fit); the buffer is left as it was when no line matches.
void S_SpadLookupValue(const char* file, const char* section, const char* name, char* out);
// The value of `name` in the file's section, whole; none when the file or the name is not there.
std::optional<std::string> S_SpadLookupText(const char* file, const char* section, const char* name);
// Reads, changes and writes the file under its lock, so two desktops sharing it lose nothing;
// 1 when the change was written.
int S_SpadUpdate(const char* name, const std::function<void(ScratchPadFile*)>& change);
// The lock file beside a scratch-pad file.
std::string S_SpadLockPath(const std::string& path);
