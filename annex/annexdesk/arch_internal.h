// Helpers shared by the archive code's files: the operation's error record, its FAILURE, WARNING
// and LOG entries, list walking, and whole-file writes.
#pragma once

#include <string>
#include <vector>

#include "annex/annexdesk/arch.h"

namespace arch {

constexpr const char* kModule = "ARCH";
constexpr const char* kSource = "arch";

// Opens the operation's record, chained to the caller's record (or heading its own chain).
void Enter(ElogRecord* rec, ElogRecord* caller, const char* function, const char* doing);
// FAILURE n: the catalogue line at offset n completed with the text (the text alone when the
// catalogue cannot be read), reported and raised through the chain. Returns n when nothing catches.
int Fail(ElogRecord* rec, int code, const std::string& text);
// WARNING n: composed and reported the same way; the operation goes on.
void Warn(ElogRecord* rec, int code, const std::string& text);
// LOG n: one line of the error log under the module's name.
void Log(int code, const std::string& text);

// The items of a list in order, without moving its cursor.
std::vector<void*> Items(HlLst* list);
// The record's line, newline included.
std::string RecordLine(ArchiveRecord* record);
// A heap copy (malloc) of the text, or null.
char* Dup(const std::string& text, size_t capacity = 0);
// The working directory, or "" when it cannot be read.
std::string WorkDir();
// Writes the bytes as the whole file: to a temporary file beside it, then renamed over the path,
// or (exclusive) linked to the path only when no file of that name exists. False on failure,
// with nothing changed at the path.
bool WriteWhole(const std::string& path, const std::string& bytes, bool exclusive = false);
// True when the file can be opened for reading.
bool Readable(const std::string& path);
// The list of records parsed from every line of the open file, which is closed; `onBad` decides
// for a line that yields no record (false ends the read with null).
HlLst* ReadRecords(FILE* file, bool (*onBad)());

}  // namespace arch
