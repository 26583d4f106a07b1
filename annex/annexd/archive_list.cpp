// Making and freeing the entries and lists of the archive database trees.
#include "annex/annexd/archive_list.h"

#include <cstdlib>
#include <new>

// Builds and releases the two-level structure of server entries and database paths. Each entry
// owns its path array and the paths in it, so freeing goes from the inside out: paths, array,
// entry, then the list. Paths must come from malloc or strdup.
ArchiveServerEntry* ArchiveServerEntryNew() {
    auto* entry = static_cast<ArchiveServerEntry*>(std::calloc(1, sizeof(ArchiveServerEntry)));
    if (!entry) return nullptr;
    entry->databases = ARR_New();
    if (!entry->databases) {
        std::free(entry);
        return nullptr;
    }
    return entry;
}

void ArchiveServerEntryFree(ArchiveServerEntry* entry) {
    if (!entry) return;
    for (int i = 0; i < ARR_Count(entry->databases); ++i) std::free(ARR_Get(entry->databases, i));
    ARR_Dispose(entry->databases);
    std::free(entry);
}

void ArchiveServerListFree(ArchiveServerList* list) {
    if (!list) return;
    for (int i = 0; i < ARR_Count(list); ++i) ArchiveServerEntryFree(static_cast<ArchiveServerEntry*>(ARR_Get(list, i)));
    ARR_Dispose(list);
}
