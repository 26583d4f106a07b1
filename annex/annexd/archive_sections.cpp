// Section lists of the archive panels and the database lists made from them for the runs.
#include "annex/annexd/archive_sections.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Gathers pairs of server and database path into a section list grouped by server, then flattens
// that list into the database list a run takes. The two lists share no memory: names and paths are
// copied into new records, so either can be freed first. Sizes come from the optional catalog
// entries, matched by net path.
int ArchiveServerListAddPair(ArchiveServerList* list, const char* server, const char* path) {
    if (!list || !server || !path) return 0;
    for (int i = 0; i < ARR_Count(list); ++i) {
        auto* entry = static_cast<ArchiveServerEntry*>(ARR_Get(list, i));
        if (std::strcmp(entry->name, server) != 0) continue;
        for (int j = 0; j < ARR_Count(entry->databases); ++j) {
            if (std::strcmp(static_cast<const char*>(ARR_Get(entry->databases, j)), path) == 0) return 0;
        }
        // The path is copied before the array grows, so running out of memory here leaves no empty
        // slot behind.
        char* copy = strdup(path);
        if (!copy) return -1;
        ARR_Set(entry->databases, ARR_Append(entry->databases, sizeof(char*)), copy);
        return 1;
    }
    // No entry has this name yet. Entry and path are both made before the list is touched, so a
    // failure leaves it unchanged; both release calls accept null.
    ArchiveServerEntry* entry = ArchiveServerEntryNew();
    char* copy = strdup(path);
    if (!entry || !copy) {
        ArchiveServerEntryFree(entry);
        std::free(copy);
        return -1;
    }
    std::snprintf(entry->name, sizeof entry->name, "%s", server);
    ARR_Set(entry->databases, ARR_Append(entry->databases, sizeof(char*)), copy);
    ARR_Set(list, ARR_Append(list, sizeof(ArchiveServerEntry*)), entry);
    return 1;
}

uint32_t ArchiveDbSizeLookup(HlLst* catalogEntries, const char* netPath) {
    if (!catalogEntries || !netPath) return 0;
    for (HlLstElt* node = catalogEntries->head; node; node = node->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(node->data);
        if (entry && strcasecmp(entry->netPath, netPath) == 0) return entry->sizeBytes;
    }
    return 0;
}

// Walks servers and their databases in order and makes one zeroed record for each path. A failure
// midway frees the records made so far and returns null, never a partial list.
AttachmentDbList* ArchiveServerListToDbList(ArchiveServerList* list, HlLst* catalogEntries) {
    auto* result = static_cast<AttachmentDbList*>(std::calloc(1, sizeof(AttachmentDbList)));
    if (!result) return nullptr;
    result->entries = HlLstCreate();
    if (!result->entries) {
        std::free(result);
        return nullptr;
    }
    // Records come from PTR_New, so the list must release them with PTR_Dispose, not free.
    HlLstSetDestroyFunc(result->entries, PTR_Dispose);
    for (int i = 0; i < ARR_Count(list); ++i) {
        auto* server = static_cast<ArchiveServerEntry*>(ARR_Get(list, i));
        for (int j = 0; j < ARR_Count(server->databases); ++j) {
            auto* entry = static_cast<AttachmentDbEntry*>(PTR_New(sizeof(AttachmentDbEntry)));
            if (!entry) {
                ArchiveDbListFree(result);
                return nullptr;
            }
            std::memset(entry, 0, sizeof *entry);
            const char* name = std::strcmp(server->name, "Local") == 0 ? "" : server->name;
            std::snprintf(entry->serverName, sizeof entry->serverName, "%s", name);
            std::snprintf(entry->fileName, sizeof entry->fileName, "%s",
                          static_cast<const char*>(ARR_Get(server->databases, j)));
            // Must follow the server and file names, which it works from, and precede the size
            // lookup, which compares netPath.
            NSFSTORE_WriteNetPath(entry);
            entry->sizeBytes = catalogEntries ? ArchiveDbSizeLookup(catalogEntries, entry->netPath) : 0;
            // A size of 0 means no catalog, no match or a catalog entry without a size; all three
            // get the default of 1000000000 bytes.
            if (entry->sizeBytes == 0) entry->sizeBytes = kArchiveDefaultDbSize;
            if (!HlLstAdd(result->entries, entry)) {
                // The record is not in the list yet, so freeing the list would miss it.
                PTR_Dispose(entry);
                ArchiveDbListFree(result);
                return nullptr;
            }
            result->count++;
        }
    }
    return result;
}

void ArchiveDbListFree(AttachmentDbList* list) {
    if (!list) return;
    // Destroys the records through the function set at creation; the outer block came from calloc
    // and goes separately.
    HlLstDestroy(list->entries);
    std::free(list);
}
