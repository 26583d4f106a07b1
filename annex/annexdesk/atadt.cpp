// The host side of the audit: the application's attachment link rows (ATSV) read page by page,
// and the ATSS or ATIX rows of orphan links deleted one request each, through the workflow
// transaction interface (data code 27, table "SUSF") under the module "ATADT".
#include <cstdio>
#include <cstring>
#include <string>

#include "annex/annexdesk/audit.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"
#include "wkres/wkres.h"

namespace {

constexpr int kDataCode = 27;
constexpr const char* kTable = "SUSF";
constexpr int kReadLinks = 13;
constexpr int kDeleteSuspenseLink = 5;
constexpr int kDeleteTableLink = 12;

int g_readKey = 0;     // the module's integers, passed by address as the requests' second key
int g_deleteKey = 0;

void S_EnterAudit(ElogRecord* rec, ElogRecord* caller, const char* function, const char* doing) {
    ElogEnter(rec, caller, "atadt", function, "ATADT", doing);
}

std::string S_InfoName(const char* component) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_1", component);
    return name;
}

std::string S_Field(WFTIROWS rows, const char* field, int row, ElogRecord* rec) {
    char value[261] = "";
    WftiGetMiscField(rows, field, value, 0, row, 5, rec);
    value[sizeof value - 1] = '\0';
    ParseStripTrailingSpaces(value, static_cast<int>(std::strlen(value)));
    return value;
}

// One entry of a reply row, appended to the list; false when memory is short.
bool S_AddLink(HlLst* links, WFTIROWS rows, int row, ElogRecord* rec) {
    AuditEntry* entry = AUDIT_NewEntry();
    if (!entry) return false;
    AUDIT_SetObjectId(entry, S_Field(rows, "OBJECT_ID", row, rec).c_str());
    AUDIT_SetDbmsId(entry, S_Field(rows, "DBMS_ID", row, rec).c_str());
    AUDIT_SetOtherKey(entry, S_Field(rows, "ATSV_OTHER_KEY", row, rec).c_str());
    AUDIT_SetTableInd(entry, S_Field(rows, "ATTACH_TABLE_IND", row, rec)[0]);
    if (HlLstAdd(links, entry)) return true;
    AUDIT_FreeEntry(entry);
    return false;
}

// The request that deletes the row of one orphan link; 0 when the host deleted it.
int S_DeleteLink(WFTIINSTANCE instance, const AuditEntry* entry, ElogRecord* rec) {
    const char* key = AUDIT_GetOtherKey(entry) ? AUDIT_GetOtherKey(entry) : "";
    bool suspense = AUDIT_GetTableInd(entry) == 'A';
    int subFunction = suspense ? kDeleteSuspenseLink : kDeleteTableLink;
    WftiCreateInfo(instance, S_InfoName(suspense ? "ATSS" : "ATIX").c_str(), 1, rec);
    WFTIROWS rows = WftiGetWFInfoStruct(instance);
    if (suspense) {
        WftiSetMiscField(rows, "SUSPENSE_ID", key, 0, 0, 5, rec);
    } else {
        // The link's key holds the table id in its first four characters, then the row's key.
        WftiSetMiscField(rows, "TABLE_ID", std::string(key).substr(0, 4).c_str(), 0, 0, 5, rec);
        WftiSetMiscField(rows, "TABLE_KEY", std::strlen(key) > 4 ? key + 4 : "", 0, 0, 5, rec);
    }
    const char* dbms = AUDIT_GetDbmsId(entry);
    const char* id = AUDIT_GetObjectId(entry);
    WftiSetMiscField(rows, "DBMS_ID", dbms ? dbms : "", 0, 0, 5, rec);
    WftiSetMiscField(rows, "OBJECT_ID", id ? id : "", 0, 0, 5, rec);
    return S_SendRecvWFData(instance, subFunction, kTable, &g_deleteKey, "ATSV", 0, "3", rec);
}

}  // namespace

int S_SendRecvWFData(WFTIINSTANCE instance, int subFunction, const char* table, int* key, const char* component,
                     int maxRows, const char* action, ElogRecord* caller) {
    ElogRecord rec;
    S_EnterAudit(&rec, caller, "S_SendRecvWFData", "sending/recieving workflow data");
    if (!instance) return -1;
    char code[8];
    std::snprintf(code, sizeof code, "%02d", subFunction);
    int result = -1;
    int failed = ElogCatch(&rec, [&] {
        WftiSetHeaderField(instance, "WFTI_SUB_FUNC_CD", code, &rec);
        WftiSetHeaderField(instance, "WFTI_COMP_NAME", component, &rec);
        result = WftiGetWFData(instance, kDataCode, maxRows, action, table, key, &rec);
        return 0;
    });
    return failed ? -1 : result;
}

int ATADT_ReadLinks(QUORSESSION session, AuditData* data, const char* dbmsId) {
    ElogRecord rec;
    S_EnterAudit(&rec, nullptr, "ATADT_GetAttachmentWftiData", "getting list of all attachments");
    if (!data || !session) return 0;
    WFTIINSTANCE instance = nullptr;
    int failed = ElogCatch(&rec, [&] {
        instance = WftiCreateInstance(session, &rec);
        if (!instance) return 1;
        WftiCreateInfo(instance, S_InfoName("ATSV").c_str(), 1, &rec);
        WftiSetMiscField(WftiGetWFInfoStruct(instance), "DBMS_ID", dbmsId ? dbmsId : "", 0, 0, 5, &rec);
        const char* action = "3";
        do {
            if (S_SendRecvWFData(instance, kReadLinks, kTable, &g_readKey, "ATSV", 100, action, &rec) != 0) return 1;
            WFTIROWS rows = WftiGetWFInfoStruct(instance);
            int count = WftiGetNumRecs(instance, &rec);
            for (int i = 0; i < count; ++i)
                if (!S_AddLink(data->hostLinks, rows, i, &rec)) return 1;
            // A page without rows ends the read even if the host still says there is more.
            if (count == 0) break;
            action = "2";
        } while (WftiIsMoreData(instance, &rec));
        return 0;
    });
    if (instance) WftiTerminateInstance(&instance);
    return failed ? 0 : 1;
}

int ATADT_DeleteLinks(QUORSESSION session, AuditData* data) {
    ElogRecord rec;
    S_EnterAudit(&rec, nullptr, "ATADT_DeleteOrphanedWftiData", "deleting list of orphaned attachments");
    if (!data) return -1;
    if (HlLstGetCount(data->orphanLinks) == 0) return 0;
    if (!session) return -1;
    WFTIINSTANCE instance = nullptr;
    int refused = 0;
    int failed = ElogCatch(&rec, [&] {
        instance = WftiCreateInstance(session, &rec);
        if (!instance) return 1;
        for (HlLstElt* e = data->orphanLinks->head; e; e = e->next)
            if (S_DeleteLink(instance, static_cast<AuditEntry*>(e->data), &rec) != 0) ++refused;
        return 0;
    });
    if (instance) WftiTerminateInstance(&instance);
    return failed ? -1 : refused;
}

int ATADT_GetAttachmentWftiData(void* window, const char* appName, AuditData* data, const char* dbmsId) {
    if (!data || !window || !appName) return 0;
    return ATADT_ReadLinks(CWIN_AppGetQUORSession(window, appName), data, dbmsId);
}

int ATADT_DeleteOrphanedWftiData(void* window, const char* appName, AuditData* data) {
    if (!data) return -1;
    if (HlLstGetCount(data->orphanLinks) == 0) return 0;
    if (!window || !appName) return -1;
    return ATADT_DeleteLinks(CWIN_AppGetQUORSession(window, appName), data);
}
