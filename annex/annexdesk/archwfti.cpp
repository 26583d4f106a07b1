// Attachment index rows on the application host (archwfti.h): the reads page through every
// marked row before a caller may ask for their deletion, so no marked row is deleted unread.
#include "annex/annexdesk/archwfti.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kit/kitmem.h"
#include "platform/nsfstore/nsfstore.h"
#include "utilbox/parse.h"

namespace {

constexpr int kDataCode = 27;
constexpr const char* kTable = "SUSF";

// The host fields read into each record, with the record field each one fills (-1: read, not kept).
struct FieldMap {
    const char* name;
    int field;
};
// The numbers are field indexes of ARCH_Field, so "DBMS_ID" with 8 fills record->DBMS_ID. Indexes
// 9 and 10, the database path and the status, are missing because S_ReadRow sets them itself. The
// same table names the fields for the restore and the archival delete, and the restore needs every
// index to be valid.
const std::vector<FieldMap> kAtssFields = {{"SUSPENSE_ID", 0},  {"DBMS_ID", 8},        {"OBJECT_ID", 2},
                                           {"OBJECT_NAME", 4},  {"RETIRED_FLAG", 3},   {"ATTACHMENT_DT", 5},
                                           {"ATTACHMENT_DESC", 6}, {"ATTACHMENT_SIZE", 1}, {"WORK_CATEGORY", 7}};
// TABLE_ID goes into slot 0, the one SUSPENSE_ID takes in the other table, so both reads give
// records of the same shape. TABLE_KEY has no slot; code that passes these indexes to ARCH_Field
// must skip the -1 first, as S_ReadRow does.
const std::vector<FieldMap> kAtixFields = {{"TABLE_ID", 0},     {"TABLE_KEY", -1},     {"DBMS_ID", 8},
                                           {"OBJECT_ID", 2},    {"OBJECT_NAME", 4},    {"RETIRED_FLAG", 3},
                                           {"ATTACHMENT_DT", 5}, {"ATTACHMENT_DESC", 6}, {"ATTACHMENT_SIZE", 1},
                                           {"WORK_CATEGORY", 7}};
const std::vector<const char*> kAtixDeleteFields = {"TABLE_ID", "TABLE_KEY", "DBMS_ID", "OBJECT_ID",
                                                    "OBJECT_NAME", "RETIRED_FLAG", "ATTACHMENT_DT", "ATTACHMENT_DESC"};

void S_Enter(ElogRecord* rec, const char* function, const char* doing) {
    ElogEnter(rec, nullptr, "archwfti", function, "ARCHWFTI", doing);
}

std::string S_Code(int code) {
    char text[8];
    // One-digit codes get a leading zero: 7 becomes "07", while 12 stays "12".
    std::snprintf(text, sizeof text, "%02d", code);
    return text;
}

// "ATSS" becomes "ATSS_1". The reads put this form in the header; the sends use it to create the
// rows but give S_SendAttachWFData the bare name.
std::string S_Suffixed(const char* component) { return std::string(component) + "_1"; }

// A kit copy of the text (length plus one).
char* S_KitCopy(const char* text) {
    // Memory from PTR_New has to go back through PTR_Dispose, not std::free. The result is null
    // when there is no memory.
    char* copy = static_cast<char*>(PTR_New(std::strlen(text) + 1));
    if (copy) STR_Copy(copy, text);
    return copy;
}

// A record of one reply row: the mapped fields with trailing blanks removed, `database` from
// the database list and status "NO_ERROR". None when memory is short.
ArchiveRecord* S_ReadRow(WFTIROWS rows, int row, const std::vector<FieldMap>& fields, HlLst* dbList,
                         ElogRecord* rec) {
    // Allocated bare instead of with ARCH_NewRecord, because the fields come from the kit's
    // allocator. Such a record must be released with S_FreeAttchtInfo; ARCH_FreeRecord would pass
    // kit memory to std::free.
    auto* record = static_cast<ArchiveRecord*>(std::calloc(1, sizeof(ArchiveRecord)));
    if (!record) return nullptr;
    char value[261];
    for (const FieldMap& field : fields) {
        // Cleared for each field so that a field the host does not deliver reads as empty instead
        // of repeating the previous one. The last byte is forced to zero after the read, which
        // limits a value to 260 characters.
        value[0] = '\0';
        WftiGetMiscField(rows, field.name, value, 0, row, 5, rec);
        value[sizeof value - 1] = '\0';
        ParseStripTrailingSpaces(value, static_cast<int>(std::strlen(value)));
        if (field.field < 0) continue;
        char** slot = ARCH_Field(record, field.field);
        PTR_Dispose(*slot);
        *slot = S_KitCopy(value);
        if (!*slot) {
            S_FreeAttchtInfo(record);
            return nullptr;
        }
    }
    // Slots 0 to 8 that the table did not map get an empty string, so users of the record meet no
    // null there. The last two slots are filled below.
    for (int k = 0; k < ARCH_FIELD_COUNT - 2; ++k)
        if (!*ARCH_Field(record, k) && !(*ARCH_Field(record, k) = S_KitCopy(""))) {
            S_FreeAttchtInfo(record);
            return nullptr;
        }
    const char* path = S_FindDatabasePath(dbList, record->DBMS_ID);
    // An id that is not in the database list gives an empty path, not a failure. This one field
    // comes from strdup, which is why S_FreeAttchtInfo treats index 9 apart from the others.
    record->database = strdup(path ? path : "");
    record->status = STR_Dup("NO_ERROR", -1);
    if (!record->database || !record->status) {
        S_FreeAttchtInfo(record);
        return nullptr;
    }
    return record;
}

// Reads every marked row of the component, page after page ("1", then "2" while the host has more).
HlLst* S_ReadMarked(QUORSESSION session, HlLst* dbList, int subFunction, const char* component,
                    const std::vector<FieldMap>& fields, const char* function) {
    ElogRecord rec;
    S_Enter(&rec, function, "Getting attachment information for archival");
    // Null stands for failure. A host without marked rows gives an empty list instead, so callers
    // must not treat the two alike.
    if (!session) return nullptr;
    WFTIINSTANCE instance = nullptr;
    HlLst* list = nullptr;
    int failed = ElogCatch(
        &rec,
        [&] {
            instance = WftiCreateInstance(session, &rec);
            if (!instance) return 1;
            WftiSetHeaderField(instance, "WFTI_SUB_FUNC_CD", S_Code(subFunction).c_str(), nullptr);
            WftiSetHeaderField(instance, "WFTI_COMP_NAME", S_Suffixed(component).c_str(), nullptr);
            list = HlLstCreate();
            if (!list) return 1;
            // With this function set, destroying the list also frees its records, both on the
            // failure path here and later in the caller's hands.
            HlLstSetDestroyFunc(list, S_FreeAttchtInfo);
            const char* action = "1";
            for (;;) {
                if (WftiGetWFData(instance, kDataCode, 0, action, kTable, "", &rec) != 0) return 1;
                // Fetched again for each page, because the rows belong to the reply just received.
                WFTIROWS rows = WftiGetWFInfoStruct(instance);
                int count = WftiGetNumRecs(instance, &rec);
                for (int i = 0; i < WftiGetNumRecs(instance, &rec); ++i) {
                    ArchiveRecord* record = S_ReadRow(rows, i, fields, dbList, &rec);
                    if (!record) return 1;
                    if (!HlLstAdd(list, record)) {
                        // The list did not take the record, so destroying the list would not free
                        // it.
                        S_FreeAttchtInfo(record);
                        return 1;
                    }
                }
                // A page without rows ends the read even if the host still says there is more.
                if (count == 0 || !WftiIsMoreData(instance, &rec)) return 0;
                action = "2";
            }
        },
        [] {});
    if (instance) WftiTerminateInstance(&instance);
    // A partly read list is thrown away. A caller that holds a list therefore has every page,
    // which it must be sure of before asking the host to delete the marked rows.
    if (failed) list = HlLstDestroy(list);
    return list;
}

// A host that failed while refusing a change says it does not know whether the change was kept.
bool S_OutcomeUnknown(const char* hostText) { return std::strstr(hostText, "not known whether") != nullptr; }

// Sends one request that names no row: the host deletes the rows it marked.
ArchwftiDelete S_DeleteMarked(QUORSESSION session, int subFunction, const char* component,
                              const std::vector<const char*>& fields, const char* function) {
    ElogRecord rec;
    S_Enter(&rec, function, "Sending delete message to server");
    if (!session) return ArchwftiDelete::Refused;
    WFTIINSTANCE instance = nullptr;
    // Starts as a failure, so leaving the block early, before anything is sent, cannot be taken
    // for a deletion.
    int answer = -1;
    ElogCatch(&rec, [&] {
        instance = WftiCreateInstance(session, &rec);
        if (!instance) return 1;
        WftiCreateInfo(instance, S_Suffixed(component).c_str(), 1, &rec);
        WFTIROWS rows = WftiGetWFInfoStruct(instance);
        // The single row carries the field names with blank values, and the request below is sent
        // with a count of 0, so it singles out no row.
        for (const char* field : fields) WftiSetMiscField(rows, field, "", 0, 0, 5, &rec);
        answer = S_SendAttachWFData(instance, subFunction, kTable, nullptr, component, 0, "3", &rec);
        return 0;
    });
    if (instance) WftiTerminateInstance(&instance);
    if (answer == 0) return ArchwftiDelete::Deleted;
    // S_SendAttachWFData reports into this record, so its text can hold the host's own words.
    // Unknown means that the rows may already be gone, and a caller should not assume they are
    // still there.
    return S_OutcomeUnknown(rec.text) ? ArchwftiDelete::Unknown : ArchwftiDelete::Refused;
}

std::vector<const char*> S_AtssDeleteFields() {
    // Taken from the read table, so the delete names the same fields as the read and a change to
    // that table reaches both.
    std::vector<const char*> fields;
    for (const FieldMap& field : kAtssFields) fields.push_back(field.name);
    return fields;
}

}  // namespace

HlLst* S_GetAttchtsForArchival(QUORSESSION session, HlLst* dbList) {
    return S_ReadMarked(session, dbList, ARCHWFTI_READ_ATSS, "ATSS", kAtssFields, "S_GetAttchtsForArchival");
}

HlLst* S_GetAttchtsForPurge(QUORSESSION session, HlLst* dbList) {
    return S_ReadMarked(session, dbList, ARCHWFTI_READ_ATIX, "ATIX", kAtixFields, "S_GetAttchtsForPurge");
}

ArchwftiDelete ARCHWFTI_DeleteMarkedForArchival(QUORSESSION session) {
    return S_DeleteMarked(session, ARCHWFTI_DELETE_ATSS, "ATSS", S_AtssDeleteFields(), "S_SendDeleteMsgToServer");
}

ArchwftiDelete ARCHWFTI_DeleteMarkedForPurge(QUORSESSION session) {
    return S_DeleteMarked(session, ARCHWFTI_DELETE_ATIX, "ATIX", kAtixDeleteFields, "S_SendDeleteMsgToServer");
}

int S_SendDeleteMsgToServer(QUORSESSION session) {
    // Refused and Unknown both become 0 here. A caller that has to tell them apart must use
    // ARCHWFTI_DeleteMarkedForArchival directly.
    return ARCHWFTI_DeleteMarkedForArchival(session) == ArchwftiDelete::Deleted ? 1 : 0;
}

int S_SendIndexDeleteMsgToServer(QUORSESSION session) {
    return ARCHWFTI_DeleteMarkedForPurge(session) == ArchwftiDelete::Deleted ? 1 : 0;
}

int ARCHWFTI_SendAttchtsForRestore(HlLst* records, QUORSESSION session) {
    ElogRecord rec;
    S_Enter(&rec, "ARCHWFTI_SendAttchtsForRestore", "Sending attachment information for restore");
    // Returning at this point leaves the list with the caller, unlike a failure after the instance
    // has been created.
    if (!session || !records) return 0;
    WFTIINSTANCE instance = nullptr;
    int answer = -1;
    std::vector<void*> items;
    // Collected first because the number of rows must be known when they are created, and to allow
    // access by index while they are filled.
    for (HlLstElt* node = records->head; node; node = node->next) items.push_back(node->data);
    int n = static_cast<int>(items.size());
    ElogCatch(&rec, [&] {
        instance = WftiCreateInstance(session, &rec);
        if (!instance) return 1;
        WftiCreateInfo(instance, S_Suffixed("ATSS").c_str(), n, &rec);
        WFTIROWS rows = WftiGetWFInfoStruct(instance);
        for (int i = 0; i < n; ++i) {
            auto* record = static_cast<ArchiveRecord*>(items[i]);
            // An empty entry abandons the whole request before it is sent; answer is still -1, so
            // the function reports failure.
            if (!record) return 1;
            for (const FieldMap& field : kAtssFields) {
                const char* value = *ARCH_Field(record, field.field);
                WftiSetMiscField(rows, field.name, value ? value : "", 0, i, 5, &rec);
            }
        }
        answer = S_SendAttachWFData(instance, ARCHWFTI_RESTORE_ATSS, kTable, nullptr, "ATSS", n, "3", &rec);
        return 0;
    });
    // Noted before the instance is terminated, since that call receives the pointer's address and
    // may change it.
    bool begun = instance != nullptr;
    if (instance) WftiTerminateInstance(&instance);
    if (answer == 0) return 1;
    // Ownership depends on the outcome. After success, or when no instance could be created, the
    // list still belongs to the caller; after any later failure it has been destroyed here and
    // must not be touched again. The return value 0 covers both failures.
    if (begun) HlLstDestroy(records);
    return 0;
}

int ARCHWFTI_UpdateHostDBList(HlLst* dbList, QUORSESSION session) {
    ElogRecord rec;
    S_Enter(&rec, "ARCHWFTI_UpdateHostDBList", "Sending new DB information to host");
    if (!session || !dbList) return 0;
    WFTIINSTANCE instance = nullptr;
    int answer = -1;
    std::vector<void*> items;
    // As in the restore, the entries are gathered first to learn the row count. This function does
    // not destroy the list on any path, so it remains the caller's.
    for (HlLstElt* node = dbList->head; node; node = node->next) items.push_back(node->data);
    int n = static_cast<int>(items.size());
    ElogCatch(&rec, [&] {
        instance = WftiCreateInstance(session, &rec);
        if (!instance) return 1;
        WftiCreateInfo(instance, S_Suffixed("DBCT").c_str(), n, &rec);
        WFTIROWS rows = WftiGetWFInfoStruct(instance);
        for (int i = 0; i < n; ++i) {
            auto* entry = static_cast<AttachmentDbEntry*>(items[i]);
            if (!entry) return 1;
            WftiSetMiscField(rows, "FILE_NAME", entry->fileName, 0, i, 5, &rec);
            WftiSetMiscField(rows, "SERVER_NAME", entry->serverName, 0, i, 5, &rec);
            // The id and the flag are sent blank for each database; just the file name and the
            // server name come from the entry.
            WftiSetMiscField(rows, "DBMS_ID", "", 0, i, 5, &rec);
            WftiSetMiscField(rows, "DATABASE_FLAG", "", 0, i, 5, &rec);
        }
        answer = S_SendAttachWFData(instance, ARCHWFTI_ADD_DBCT, kTable, nullptr, "DBCT", n, "3", &rec);
        return 0;
    });
    if (instance) WftiTerminateInstance(&instance);
    return answer == 0 ? 1 : 0;
}

int S_SendAttachWFData(WFTIINSTANCE instance, int subFunction, const char* table, const char* key,
                       const char* component, int count, const char* action, ElogRecord* caller) {
    ElogRecord rec;
    // Linked to the caller's record, unlike the operations above that pass null, so a failure here
    // is reported in the chain of the operation that asked for the send.
    ElogEnter(&rec, caller, "archwfti", "S_SendAttachWFData", "ARCHWFTI", "sending workflow data to the host");
    if (!instance) return -1;
    int answer = -1;
    ElogCatch(&rec, [&] {
        // The header fields have to be set before the request goes out, because they tell the host
        // which sub-function and component it is for. The result is the host call's own, with 0
        // for success; a null instance or a raised failure gives -1.
        WftiSetHeaderField(instance, "WFTI_SUB_FUNC_CD", S_Code(subFunction).c_str(), nullptr);
        WftiSetHeaderField(instance, "WFTI_COMP_NAME", component, nullptr);
        answer = WftiGetWFData(instance, kDataCode, count, action, table, key, &rec);
        return 0;
    }, [&] { answer = -1; });
    return answer;
}

char* S_FindDatabasePath(HlLst* dbList, const char* dbmsId) {
    if (!dbList || !dbmsId) return nullptr;
    for (HlLstElt* node = dbList->head; node; node = node->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(node->data);
        // The length test rejects an id that is too long for the entry's field. Without it, such
        // an id could match on its first characters alone when the field is filled to its last
        // byte. The path returned belongs to the entry, so callers copy it, as S_ReadRow does, and
        // do not free it.
        if (entry && std::strncmp(entry->dbmsId, dbmsId, sizeof entry->dbmsId) == 0 &&
            std::strlen(dbmsId) < sizeof entry->dbmsId)
            return entry->netPath;
    }
    return nullptr;
}

// Takes a void pointer so that it can serve as a list's destroy function. It also receives records
// that S_ReadRow gave up half filled, whose later slots are still null.
void S_FreeAttchtInfo(void* item) {
    auto* record = static_cast<ArchiveRecord*>(item);
    if (!record) return;
    for (int k = 0; k < ARCH_FIELD_COUNT; ++k) {
        // Each field goes back to the allocator it came from: the database path was made by
        // strdup, the others by the kit. Changing how S_ReadRow allocates a field means changing
        // this line too.
        if (k == 9) std::free(record->database);
        else PTR_Dispose(*ARCH_Field(record, k));
    }
    std::free(record);
}
