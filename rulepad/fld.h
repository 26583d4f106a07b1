// Work-field definition files: one text file per work category, "<category>.FLD", found in the
// current directory or along HL_PATH. Each line describes one work field: its name, a number, its
// type code ("AG" aging, "WK" worker, "WG" workgroup, else a data type), a number and its allowed
// values separated by backslashes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace rulepad {

// Longest line read at once; a longer line is read in pieces, each parsed as a record of its own.
constexpr size_t kFldLineWidth = 254;

struct FldRecord {
    char name[36];
    int number1;
    char type[8];
    int number2;
    char values[256];
};

// The path of "<category>.FLD" in the current directory, else in the first directory of HL_PATH
// (split on ";" and ":") that holds it; empty when none does, or when the category could lead out
// of those directories (a path separator or "..").
std::string FLD_FindFile(const std::string& category);
// Opens the category's file for reading; null when there is none or it cannot be opened. The
// caller closes it.
FILE* FLD_OpenFile(const std::string& category);
// Reads the next line into the record: 1 (record untouched) when there is no file or no further
// line, else 0 with the record cleared and filled from the line's words. Missing items stay empty
// or 0; a number item that is not a 32-bit decimal integer ends the line's items; a word longer
// than its item keeps its first characters; words after the fifth are ignored.
int FLD_ReadRecord(FILE* file, FldRecord* record);
// Parses one line into a cleared record.
void FLD_ParseLine(const std::string& line, FldRecord* record);
// The allowed values of a values item: split at each backslash, empty pieces dropped, trailing
// blanks removed, the first comma of each piece made a blank.
std::vector<std::string> FLD_SplitValues(const std::string& values);

}  // namespace rulepad
