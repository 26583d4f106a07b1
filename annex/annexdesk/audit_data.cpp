// The audit's entries and lists, the comparison of the stored attachments with the host links,
// and the attachments database's side: reading the stored ids and deleting orphan attachments.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "annex/annexdesk/archc.h"
#include "annex/annexdesk/audit.h"
#include "platform/kit/kitmem.h"

namespace {

// The copy is made before the old text is freed, so a caller may pass the slot's own current text.
// A null text leaves the slot null.
void S_Replace(char** slot, const char* text) {
    char* copy = text ? strdup(text) : nullptr;
    std::free(*slot);
    *slot = copy;
}

// An entry without an id counts as empty text, so STR_Compare is not handed a null pointer.
const char* S_Id(void* entry) {
    const char* id = AUDIT_GetObjectId(static_cast<AuditEntry*>(entry));
    return id ? id : "";
}

int S_Compare(void* a, void* b) { return STR_Compare(S_Id(a), S_Id(b)); }

// Puts the list's items in ascending order of OBJECT_ID, keeping the order of equal ids.
void S_SortById(HlLst* list) {
    // Only the data pointers move between the existing elements. The chain itself and the set of
    // entries the list holds stay the same, so ownership does not change.
    std::vector<void*> items;
    for (HlLstElt* e = list->head; e; e = e->next) items.push_back(e->data);
    std::stable_sort(items.begin(), items.end(), [](void* a, void* b) { return S_Compare(a, b) < 0; });
    size_t i = 0;
    for (HlLstElt* e = list->head; e; e = e->next) e->data = items[i++];
}

// Appends the element and everything after it; a null element adds nothing. The entries are
// shared, not copied.
void S_AddFrom(HlLst* to, HlLstElt* from) {
    for (; from; from = from->next) HlLstAdd(to, from->data);
}

}  // namespace

AuditEntry* AUDIT_NewEntry() {
    // The zeroed memory matters: the setters free the old text before storing the new one, and
    // free accepts null.
    auto* entry = static_cast<AuditEntry*>(std::calloc(1, sizeof(AuditEntry)));
    if (entry) entry->ATTACH_TABLE_IND = 'A';
    return entry;
}

void AUDIT_FreeEntry(AuditEntry* entry) {
    if (!entry) return;
    std::free(entry->OBJECT_ID);
    std::free(entry->DBMS_ID);
    std::free(entry->ATSV_OTHER_KEY);
    std::free(entry);
}

void AUDIT_EntryDestroyFunc(void* entry) { AUDIT_FreeEntry(static_cast<AuditEntry*>(entry)); }

const char* AUDIT_GetObjectId(const AuditEntry* entry) { return entry ? entry->OBJECT_ID : nullptr; }
void AUDIT_SetObjectId(AuditEntry* entry, const char* text) {
    if (entry) S_Replace(&entry->OBJECT_ID, text);
}
const char* AUDIT_GetDbmsId(const AuditEntry* entry) { return entry ? entry->DBMS_ID : nullptr; }
void AUDIT_SetDbmsId(AuditEntry* entry, const char* text) {
    if (entry) S_Replace(&entry->DBMS_ID, text);
}
const char* AUDIT_GetOtherKey(const AuditEntry* entry) { return entry ? entry->ATSV_OTHER_KEY : nullptr; }
void AUDIT_SetOtherKey(AuditEntry* entry, const char* text) {
    if (entry) S_Replace(&entry->ATSV_OTHER_KEY, text);
}
char AUDIT_GetTableInd(const AuditEntry* entry) { return entry ? entry->ATTACH_TABLE_IND : 'A'; }
void AUDIT_SetTableInd(AuditEntry* entry, char indicator) {
    if (entry) entry->ATTACH_TABLE_IND = indicator;
}

AuditData* AUDIT_NewData() {
    auto* data = static_cast<AuditData*>(std::calloc(1, sizeof(AuditData)));
    if (!data) return nullptr;
    for (HlLst** list : {&data->hostLinks, &data->storedAttachments, &data->orphanLinks, &data->orphanAttachments,
                         &data->matches})
        if (!(*list = HlLstCreate())) {
            // Lists not yet made are still null from calloc, and AUDIT_FreeData skips those, so a
            // half-built set can be released this way.
            AUDIT_FreeData(data);
            return nullptr;
        }
    // Only the two owning lists free their entries. A destroy function on one of the other three
    // would free the same entry twice.
    HlLstSetDestroyFunc(data->hostLinks, AUDIT_EntryDestroyFunc);
    HlLstSetDestroyFunc(data->storedAttachments, AUDIT_EntryDestroyFunc);
    return data;
}

void AUDIT_FreeData(AuditData* data) {
    if (!data) return;
    // The lists that point into the owning ones go first.
    for (HlLst* list : {data->orphanLinks, data->orphanAttachments, data->matches, data->hostLinks,
                        data->storedAttachments})
        if (list) HlLstDestroy(list);
    std::free(data);
}

int AUDIT_CompareLists(AuditData* data) {
    if (!data) return 1;
    HlLst* stored = data->storedAttachments;
    HlLst* links = data->hostLinks;
    // The merge below needs both lists in order; the sources are expected to deliver them so,
    // but an attachment wrongly taken for an orphan would be deleted.
    S_SortById(stored);
    S_SortById(links);
    // Walks both lists at once, always moving on the side with the smaller id. With stored A, B, D
    // and links B, B, C: A is an orphan attachment, B goes to the matches followed by both its
    // links, C is an orphan link, and D is left over for the tail below.
    HlLstElt* s = stored->head;
    HlLstElt* h = links->head;
    while (s && h) {
        int order = S_Compare(s->data, h->data);
        if (order < 0) {
            HlLstAdd(data->orphanAttachments, s->data);
            s = s->next;
        } else if (order > 0) {
            HlLstAdd(data->orphanLinks, h->data);
            h = h->next;
        } else {
            HlLstAdd(data->matches, s->data);
            HlLstAdd(data->matches, h->data);
            HlLstElt* first = h;
            // Takes the whole run of links with this id, which sorting has made adjacent.
            // Otherwise the second link to an attachment would meet the next stored id and be
            // taken for an orphan.
            for (h = h->next; h && S_Compare(h->data, first->data) == 0; h = h->next) HlLstAdd(data->matches, h->data);
            s = s->next;
        }
    }
    // At least one side is used up here, so at most one of these calls adds anything. What remains
    // has no counterpart.
    S_AddFrom(data->orphanAttachments, s);
    S_AddFrom(data->orphanLinks, h);
    return 1;
}

// Copies each id into an entry of its own. A result of 0 can leave storedAttachments partly
// filled, so it must not be compared then: links to the ids left out would look orphaned.
int AUDIT_GetStoredAttachments(AnnexConnection* connection, AuditData* data) {
    if (!data) return 0;
    HlLst* ids = ARCHC_GetAttachmentIDs(connection);
    if (!ids) return 0;
    int result = 1;
    for (HlLstElt* e = ids->head; e; e = e->next) {
        AuditEntry* entry = AUDIT_NewEntry();
        if (!entry) {
            result = 0;
            break;
        }
        AUDIT_SetObjectId(entry, static_cast<const char*>(e->data));
        AUDIT_SetDbmsId(entry, "");
        if (!HlLstAdd(data->storedAttachments, entry)) {
            // The list did not take the entry, so nothing else would free it.
            AUDIT_FreeEntry(entry);
            result = 0;
            break;
        }
    }
    // Also reached after a failure above. The entries hold their own copies of the ids.
    HlLstDestroyCustom(ids, std::free);
    return result;
}

// The entries stay in orphanAttachments whether or not the deletion succeeded, so the report can
// still list them afterwards.
int AUDIT_DeleteOrphanAttachmentsCounted(AnnexConnection* connection, AuditData* data) {
    if (!data) return 0;
    int refused = 0;
    for (HlLstElt* e = data->orphanAttachments->head; e; e = e->next) {
        // Without an open connection each orphan counts as refused: three orphans give 3, not 0,
        // which would read as success.
        if (!connection || !connection->handle) {
            ++refused;
            continue;
        }
        const char* id = AUDIT_GetObjectId(static_cast<AuditEntry*>(e->data));
        // The transaction is set up anew for each orphan, with the id as its field 1, so one
        // refusal does not stop the deletions that follow.
        AnnexQryInitTran(connection->handle, nullptr, nullptr, nullptr);
        AnnexQrySetFunctionCode(connection->handle, 7, nullptr);
        AnnexQrySetFieldData(connection->handle, 1, id ? id : "", nullptr);
        if (AnnexQryGetData(connection->handle, nullptr) != 0) ++refused;
    }
    return refused;
}

void AUDIT_DeleteOrphanAttachments(AnnexConnection* connection, AuditData* data) {
    AUDIT_DeleteOrphanAttachmentsCounted(connection, data);
}
