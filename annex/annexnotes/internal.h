// What the catalog and the store share: the log line of a failing step and list building.
#pragma once

#include "annex/annexnotes/annexnotes.h"

namespace annexnotes {

// One line "ANNEXNOTES(0): <text>." in the error log.
void Log(const char* text);

// A new, zero-filled info or entry (PTR_New); null when memory is short.
DbcatInfo* NewInfo();
DbcatEntry* NewEntry();

// Adds an entry to the info's list, creating the list on the first entry. False, with the entry
// still the caller's, when the list cannot be created or grown.
bool AddEntry(DbcatInfo* info, DbcatEntry* entry);

// Destroys the list with its entries and marks the info failed (count -1).
void Discard(DbcatInfo* info);

}  // namespace annexnotes
