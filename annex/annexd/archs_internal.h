// Helpers shared by the archive engine's files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "annex/annexdesk/arch.h"
#include "platform/nsfstore/nsfstore.h"
#include "utilbox/elog.h"

namespace archs {

// Field numbers of ArchiveRecord (ARCH_Field order).
enum Field {
    kSuspenseId = 0, kSize = 1, kObjectId = 2, kRetired = 3, kObjectName = 4, kDate = 5,
    kDescription = 6, kWorkCategory = 7, kDbmsId = 8, kDatabase = 9, kStatus = 10,
};

void Enter(ElogRecord* rec, ElogRecord* caller, const char* function, const char* doing);
// Raises FAILURE code with the text on the record's chain (jumps to the nearest catch point).
int Fail(ElogRecord* rec, int code, const char* text);
// One ERROR.LOG line that fails nothing.
void Log(int code, const char* source, const char* text);
// The next non-blank line of the file without its line end, at any length; false at the end.
bool ReadLine(FILE* file, std::string& line);
// A run identifier: 1 to 8 characters, no blanks and no directory parts (it names the run's
// files in the working directory and the log stored in the archive databases).
bool ValidIdentifier(const char* identifier);
void SetText(ArchiveRecord* record, int field, const std::string& value);
std::string Text(ArchiveRecord* record, int field);

// Opens "<identifier>.err", the run's error file, made when missing, and locks it for as long as
// the stream is open: while one run of the identifier lives no other can start, and a file a
// killed run left (its lock is free) is taken over and emptied. Null when another run holds it or
// it cannot be opened; ERROR.LOG then names the file.
FILE* LockRunFile(const std::string& name);
// Removes the run's locked file while it still goes by that name (when `onlyEmpty`, only when it
// holds nothing).
void RemoveHeld(FILE* file, const std::string& name, bool onlyEmpty);
// Writes the stream out to the disk (it stays open); false when that failed.
bool Sync(FILE* file);

// The copies a killed run of the identifier already made, by the list line each was made for: the
// database (net path) and note id of the copy.
struct Copied {
    std::string netPath;
    int32_t noteId;
};
using CopiedLines = std::map<std::string, Copied>;
CopiedLines RunCopies(const char* kind, const char* identifier, AttachmentDbList* dbs);
// Forgets the entries of the lines once the run's files account for them.
void ForgetRunCopies(const char* kind, const char* identifier, AttachmentDbList* dbs, const std::set<std::string>& lines);
// The record of a list line once copied: it names the copy and carries no earlier status.
void NameCopy(ArchiveRecord* record, const std::string& netPath, int32_t noteId);
// The attachment of one list line copied for a run (the run's entry stored with the copy).
int CopyForRun(ArchiveRecord* record, long sizeHint, AttachmentDbList* targets, const char* kind, const char* identifier,
               const std::string& line);

}  // namespace archs
