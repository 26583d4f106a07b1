// The servers and databases of one section of the archive trees: an ArchiveServerList is a kit
// dynamic array of ArchiveServerEntry pointers, each entry a server name and its database paths.
#pragma once

#include "platform/kit/kitmem.h"

typedef DynArray ArchiveServerList;

struct ArchiveServerEntry {
    char name[257];          // "Local" for the local Notes data directory
    DynArray* databases;     // of char*, heap copies of the database paths
};

// A new entry with an empty name and no databases; null when memory runs out.
ArchiveServerEntry* ArchiveServerEntryNew();
// Frees the entry with its database paths; null is ignored.
void ArchiveServerEntryFree(ArchiveServerEntry* entry);
// Frees a list with all its entries; null is ignored.
void ArchiveServerListFree(ArchiveServerList* list);
