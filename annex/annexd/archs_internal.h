// Helpers shared by the archive engine's files.
#pragma once

#include <cstdio>
#include <string>

#include "annex/annexdesk/arch.h"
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

}  // namespace archs
