// The data side of the archive panels' sections: adding a (server, database) pair to a section's
// ArchiveServerList without duplicates, and turning a section into the database list that the
// archive, restore and purge runs take.
#pragma once

#include <cstdint>

#include "annex/annexd/archive_list.h"
#include "platform/nsfstore/nsfstore.h"

// The room given to a database that the application's catalog does not size.
constexpr uint32_t kArchiveDefaultDbSize = 1000000000u;

// Appends the path to the first entry named `server` (exact comparison), or to a new entry at the
// end; 1 when added, 0 when that server already lists the path, -1 when memory runs out.
int ArchiveServerListAddPair(ArchiveServerList* list, const char* server, const char* path);

// The sizeBytes of the first catalog entry (AttachmentDbEntry) whose netPath equals the net path
// ignoring case; 0 when none.
uint32_t ArchiveDbSizeLookup(HlLst* catalogEntries, const char* netPath);

// One AttachmentDbEntry per database of the section in list order ("Local" becomes the empty
// server name; sizes from the catalog when given, else or when 0 kArchiveDefaultDbSize). Free
// with ArchiveDbListFree; null when memory runs out.
AttachmentDbList* ArchiveServerListToDbList(ArchiveServerList* list, HlLst* catalogEntries);
void ArchiveDbListFree(AttachmentDbList* list);
