// MAP2ASD: a field map into an ASD definition of a list window (header fields as text edits,
// the repeated detail line as list columns).
#pragma once

#include <cstdio>
#include <string>

#include "formsmith/program/dtl2map.h"

// The ASD text of a map; errors and warnings are counted into the two counters.
std::string MAP2ASD_Text(FILE* trace, FieldMap map, int firstField, int errorLines, int* errors, int* warnings);
// The error count, or 1 when the map cannot be read or has the wrong version.
int MAP2ASD_Convert(FILE* trace, const char* path, const char* directory, int firstField, int errorLines,
                    int warnings);
// The label text of a field name: first character kept, "_" to blank, the rest lower case.
void MAP2ASD_LabelText(char* name);
std::string NumToText(long value, int radix = 10);
bool TextToNum(const char* text, long* value);
void ReplaceChar(char* text, char from, char to);
