// The host side of a restore over a given catalog (see restore_host.h).
#include "annex/annexd/restore_host.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/kit/kitmem.h"

namespace {

// A linear search in which the first match wins. A null catalog, a null path and nodes without
// data all count as no match, so callers may pass a record's database unchecked.
AttachmentDbEntry* CatalogEntry(HlLst* catalog, const char* netPath) {
    if (!catalog || !netPath) return nullptr;
    for (HlLstElt* node = catalog->head; node; node = node->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(node->data);
        if (entry && strcasecmp(entry->netPath, netPath) == 0) return entry;
    }
    return nullptr;
}

}  // namespace

// The path is parsed in a zeroed scratch entry, so the caller's text stays untouched. A null path
// counts as not local, which makes RestoreDropLocalRecords keep a record without a database.
int IsLocalNetPath(const char* netPath) {
    if (!netPath) return 0;
    AttachmentDbEntry entry{};
    std::snprintf(entry.netPath, sizeof entry.netPath, "%s", netPath);
    NSFSTORE_ParseNetPath(&entry);
    return entry.serverName[0] == '\0' ? 1 : 0;
}

HlLst* DbEntryListSortByServer(HlLst* entries, int count) {
    // The pointers are sorted in a vector and the source list keeps its own order. A null source
    // gives an empty list, so null is left to mean failure.
    std::vector<AttachmentDbEntry*> items;
    for (HlLstElt* node = entries ? entries->head : nullptr; node && static_cast<int>(items.size()) < count;
         node = node->next)
        items.push_back(static_cast<AttachmentDbEntry*>(node->data));
    std::stable_sort(items.begin(), items.end(), [](AttachmentDbEntry* a, AttachmentDbEntry* b) {
        return strcasecmp(a->serverName, b->serverName) < 0;
    });
    HlLst* sorted = HlLstCreate();
    if (!sorted) return nullptr;
    for (AttachmentDbEntry* item : items) {
        if (!HlLstAdd(sorted, item)) {
            HlLstDestroy(sorted);   // nodes only: no destroy function
            return nullptr;
        }
    }
    return sorted;
}

void RestoreDropLocalRecords(HlLst* records) {
    if (!records) return;
    HlLstElt* node = records->head;
    while (node) {
        // The successor is read first because removing the element takes the node out of the list.
        HlLstElt* next = node->next;
        if (IsLocalNetPath(static_cast<ArchiveRecord*>(node->data)->database)) HlLstRemoveElt(records, node);
        node = next;
    }
}

int RestoreFindDbIdIn(ArchiveRecord* record, HlLst* catalog) {
    if (!record) return 0;
    AttachmentDbEntry* entry = CatalogEntry(catalog, record->database);
    if (!entry) return 0;
    ARCH_SetField(record, 8, entry->dbmsId);
    return 1;
}

HlLst* RestoreNewDbEntries(HlLst* records, HlLst* catalog) {
    HlLst* fresh = HlLstCreate();
    if (!fresh) return nullptr;
    HlLstSetDestroyFunc(fresh, PTR_Dispose);
    for (HlLstElt* node = records ? records->head : nullptr; node; node = node->next) {
        auto* record = static_cast<ArchiveRecord*>(node->data);
        // The order matters: the first test also writes the catalog's id into a known record, the
        // second drops repeats. Three records on one unknown server path thus yield a single
        // entry.
        if (RestoreFindDbIdIn(record, catalog) || CatalogEntry(fresh, record->database)) continue;
        auto* entry = static_cast<AttachmentDbEntry*>(PTR_New(sizeof(AttachmentDbEntry)));
        if (!entry) {
            HlLstDestroy(fresh);
            return nullptr;
        }
        std::memset(entry, 0, sizeof *entry);
        std::snprintf(entry->netPath, sizeof entry->netPath, "%s", record->database ? record->database : "");
        NSFSTORE_ParseNetPath(entry);
        // An entry that did not enter the list is out of reach of its destroy function, so it is
        // freed here.
        if (entry->serverName[0] == '\0' || !HlLstAdd(fresh, entry)) PTR_Dispose(entry);
    }
    return fresh;
}

int RestoreUpdateHostDbListIn(HlLst* records, HlLst* catalog, QUORSESSION session) {
    if (!records || HlLstGetCount(records) == 0) return 0;
    HlLst* fresh = RestoreNewDbEntries(records, catalog);
    if (!fresh) return 0;
    int result = 1;
    if (HlLstGetCount(fresh) > 0) {
        // The sorted list borrows its items from fresh, which therefore has to outlive it: the
        // borrowing list goes first, then fresh frees the entries.
        HlLst* sorted = DbEntryListSortByServer(fresh, HlLstGetCount(fresh));
        result = sorted ? ARCHWFTI_UpdateHostDBList(sorted, session) : 0;
        HlLstDestroy(sorted);
    }
    HlLstDestroy(fresh);
    return result;
}

void RestoreSetDbIds(HlLst* records, HlLst* catalog) {
    for (HlLstElt* node = records ? records->head : nullptr; node; node = node->next) {
        auto* record = static_cast<ArchiveRecord*>(node->data);
        AttachmentDbEntry* entry = CatalogEntry(catalog, record->database);
        // A missing id compares as empty, so it gets filled in, while an id that differs only in
        // case is left as it is.
        if (entry && strcasecmp(entry->dbmsId, record->DBMS_ID ? record->DBMS_ID : "") != 0)
            ARCH_SetField(record, 8, entry->dbmsId);
    }
}
