// "hl_archv.ini": where the Archive, Restore and Purge panels keep their database lists, one
// section per tree section (ARCHIVE_DATABASES, RESTOREFROM_DATABASES, RESTORETO_DATABASES,
// PURGE_DATABASES) with "SERVER_i" and "SERVER_i_DBj" keys. Locating or creating the file,
// replacing one section, reading one section back and removing one section.
#pragma once

#include <string>
#include <vector>

#include "annex/annexd/archive_list.h"

// The file's path in a new kit block of 257 bytes (free with PTR_Dispose), or null. Sets
// *created to 1 when the file was created here or is empty; otherwise leaves it alone.
char* ArchiveIniLocate(int* created);

// Replaces the section with the list's servers and databases; 1 (also for a null list, which
// writes nothing), 0 when the file could not be read or written, which leaves it as it was.
int ArchiveIniWriteSection(const char* path, ArchiveServerList* list, const char* section);

// Replaces several sections in one rewrite of the file (a null list leaves its section alone):
// 1, or 0 when the file could not be read or written, which leaves it as it was.
struct ArchiveIniSection {
    ArchiveServerList* list;
    const char* section;
};
int ArchiveIniWriteSections(const char* path, const std::vector<ArchiveIniSection>& sections);
// Why the sections cannot be saved: a server or database name whose line would pass the 253 bytes
// a line of the file holds (the whole save is refused; nothing is cut); "" when they fit.
std::string ArchiveIniTooLong(const std::vector<ArchiveIniSection>& sections);

// The section's servers and databases as a new list (free with ArchiveServerListFree), or null
// when the file cannot be opened, the section is absent or it has no "SERVER_0".
ArchiveServerList* ArchiveIniReadSection(const char* path, const char* section);

// Removes the section whose header line is `header` ("[NAME]") up to the next section line. The
// file is rewritten whole or left as it was.
void ArchiveIniRemoveSection(const char* path, const char* header);
