// The catalog read: one "DBCT_1" request with sub-function "02", then every row's DBMS_ID,
// SERVER_NAME, FILE_NAME and DATABASE_SIZE into a catalog entry with its network path.
#include "annex/annexd/catalog.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kComponent = "DBCT";
std::atomic<const CatalogHost*> g_host{annexd::RlxCatalogHost()};

// Cuts trailing blanks; false when the value does not fit a field of `size` bytes.
bool S_Fit(const char* value, char* field, size_t size) {
    std::string text(value);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.size() >= size) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// Fills one entry from row i; false (with an "ERROR.LOG" entry) when a value does not fit.
bool S_ReadRow(const CatalogHost* host, void* rows, int i, AttachmentDbEntry* entry, ElogRecord* rec) {
    char buffer[1024];
    struct Field { const char* name; char* out; size_t size; } fields[] = {
        {"DBMS_ID", entry->dbmsId, sizeof entry->dbmsId},
        {"SERVER_NAME", entry->serverName, sizeof entry->serverName},
        {"FILE_NAME", entry->fileName, sizeof entry->fileName},
    };
    for (const auto& f : fields) {
        buffer[0] = '\0';
        host->getMiscField(rows, f.name, buffer, 0, i, 5, rec);
        buffer[sizeof buffer - 1] = '\0';
        if (!S_Fit(buffer, f.out, f.size)) {
            // A value cut to its field could name another database: the row is left out.
            ErrorLog(0, "ATMAIN", "Catalog row %d left out: %s longer than %d characters", i, f.name,
                     static_cast<int>(f.size - 1));
            return false;
        }
    }
    NSFSTORE_WriteNetPath(entry);
    buffer[0] = '\0';
    host->getMiscField(rows, "DATABASE_SIZE", buffer, 0, i, 5, rec);
    buffer[sizeof buffer - 1] = '\0';
    // Kilobytes to bytes; a room beyond what 32 bits hold is held as the largest room, never
    // wrapped round to a small room or to 0 (no limit).
    unsigned long long kilobytes = std::strtoull(buffer, nullptr, 10);
    entry->sizeBytes = kilobytes > UINT32_MAX / 1024u ? UINT32_MAX : static_cast<uint32_t>(kilobytes * 1024u);
    return true;
}

}  // namespace

namespace annexd {

void SetCatalogHost(const CatalogHost* host) { g_host = host ? host : RlxCatalogHost(); }

}  // namespace annexd

AttachmentDbList* S_GetAppDBList(void* session) {
    const CatalogHost* host = g_host.load();
    if (!session) return nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "atmain", "S_GetAppDBList", "ATMAIN", "Getting attachments database list");
    void* instance = nullptr;
    AttachmentDbList* list = nullptr;
    AttachmentDbEntry* entry = nullptr;
    auto tidy = [&] {
        std::free(entry);
        entry = nullptr;
        ATDBCOM_FreeDbList(list);
        list = nullptr;
        if (instance) host->terminateInstance(instance);
        instance = nullptr;
    };
    int rc = ElogCatch(&rec, [&]() -> int {
        instance = host->createInstance(session, &rec);
        if (!instance) return 1;
        char component[16];
        std::snprintf(component, sizeof component, "%s_1", kComponent);
        host->createInfo(instance, component, 1, &rec);
        char subFunction[8];
        std::snprintf(subFunction, sizeof subFunction, "%02d", 2);
        host->setHeaderField(instance, "WFTI_SUB_FUNC_CD", subFunction, nullptr);
        host->setHeaderField(instance, "WFTI_COMP_NAME", component, nullptr);
        if (host->getWFData(instance, 27, 0, "3", "SUSF", "", &rec) != 0) return 1;
        void* rows = host->getWFInfoStruct(instance);
        list = ATDBCOM_NewDbList();
        if (!list) return 1;
        for (int i = 0; i < host->getNumRecs(instance, &rec); ++i) {
            entry = static_cast<AttachmentDbEntry*>(std::calloc(1, sizeof(AttachmentDbEntry)));
            if (!entry) return 1;
            bool fits = S_ReadRow(host, rows, i, entry, &rec);
            if (fits && ATDBCOM_AddDbEntry(list, entry) != 0) return 1;
            std::free(entry);
            entry = nullptr;
        }
        return 0;
    }, tidy);
    if (rc != 0) {
        tidy();
        return nullptr;
    }
    host->terminateInstance(instance);
    return list;
}
