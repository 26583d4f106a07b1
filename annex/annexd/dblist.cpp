// The catalog list's life: creating, appending, deep copying, freeing and finding by id.
#include "annex/annexd/dblist.h"

#include <cstdlib>
#include <cstring>

// Builds, fills, copies, searches and frees catalog lists, each a record holding a linked entry
// list and a count. The list owns its entries: appending stores a malloc copy, and std::free,
// registered as the destroy function, releases it with the list. Copying goes through the same
// append, so a copy shares no entry record with its source.
void ATDBCOM_FreeDbList(AttachmentDbList* list) {
    if (!list) return;
    HlLstDestroy(list->entries);
    std::free(list);
}

AttachmentDbList* ATDBCOM_NewDbList() {
    auto* list = static_cast<AttachmentDbList*>(std::calloc(1, sizeof(AttachmentDbList)));
    if (!list) return nullptr;
    list->entries = HlLstCreate();
    if (!list->entries) {
        std::free(list);
        return nullptr;
    }
    HlLstSetDestroyFunc(list->entries, std::free);
    return list;
}

int ATDBCOM_AddDbEntry(AttachmentDbList* list, const AttachmentDbEntry* entry) {
    if (!list || !entry) return 1;
    // A record copied from an empty source has no entry list yet, so the first append creates it.
    if (!list->entries) {
        list->entries = HlLstCreate();
        if (!list->entries) return 1;
        HlLstSetDestroyFunc(list->entries, std::free);
    }
    auto* copy = static_cast<AttachmentDbEntry*>(std::malloc(sizeof(AttachmentDbEntry)));
    if (!copy) return 1;
    std::memcpy(copy, entry, sizeof *copy);
    // The list owns the copy once the add succeeds; on failure it is freed here and count stays as
    // it was.
    if (!HlLstAdd(list->entries, copy)) {
        std::free(copy);
        return 1;
    }
    list->count++;
    return 0;
}

AttachmentDbList* ATMAIN_CopyDBList(AttachmentDbList* source) {
    if (!source) return nullptr;
    auto* copy = static_cast<AttachmentDbList*>(std::calloc(1, sizeof(AttachmentDbList)));
    if (!copy) return nullptr;
    if (source->count == 0) return copy;
    HlLstElt* node = source->entries ? source->entries->head : nullptr;
    // Stops at the count or the last link, whichever comes first: a count of 3 over 2 nodes yields
    // a copy with count 2.
    for (int32_t i = 0; i < source->count && node; ++i, node = node->next) {
        if (ATDBCOM_AddDbEntry(copy, static_cast<AttachmentDbEntry*>(node->data)) != 0) {
            ATDBCOM_FreeDbList(copy);
            return nullptr;
        }
    }
    return copy;
}

AttachmentDbEntry* ATDBCOM_FindDb(AttachmentDbList* list, const char* dbmsId) {
    if (!list || !list->entries || !dbmsId) return nullptr;
    for (HlLstElt* node = list->entries->head; node; node = node->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(node->data);
        // The comparison is bounded by the field's size, so an id that fills the field needs no
        // terminating null.
        if (entry && std::strncmp(entry->dbmsId, dbmsId, sizeof entry->dbmsId) == 0) return entry;
    }
    return nullptr;
}
