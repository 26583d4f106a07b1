// The audit engine: lists, comparison, host rows and the report file.
#include "annex/annexd/gui/atadt.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "annex/annexd/gui/atmain.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/rlx/rlx.h"
#include "utilbox/parse.h"
#include "wkres/wkres.h"

namespace {

constexpr int kDataCode = 27;

void* S_RlxSession(void* mainWindow, const char* appName) {
    return mainWindow ? CWIN_AppGetQUORSession(mainWindow, appName) : nullptr;
}
void* S_CreateInstance(void* session, ElogRecord* rec) {
    return WftiCreateInstance(static_cast<QUORSESSION>(session), rec);
}
int S_CreateInfo(void* instance, const char* component, int records, ElogRecord* rec) {
    return WftiCreateInfo(static_cast<WFTIINSTANCE>(instance), component, records, rec);
}
void* S_GetWFInfoStruct(void* instance) { return WftiGetWFInfoStruct(static_cast<WFTIINSTANCE>(instance)); }
int S_SetMiscField(void* rows, const char* field, const char* text, int unused, int row, int selector, ElogRecord* rec) {
    return WftiSetMiscField(static_cast<WFTIROWS>(rows), field, text, unused, row, selector, rec);
}
int S_GetMiscField(void* rows, const char* field, char* buffer, int unused, int row, int selector, ElogRecord* rec) {
    return WftiGetMiscField(static_cast<WFTIROWS>(rows), field, buffer, unused, row, selector, rec);
}
int S_SetHeaderField(void* instance, const char* field, const char* text, ElogRecord* rec) {
    return WftiSetHeaderField(static_cast<WFTIINSTANCE>(instance), field, text, rec);
}
int S_GetWFData(void* instance, int dataCode, int rows, const char* action, const char* key1, const void* key2,
                ElogRecord* rec) {
    return WftiGetWFData(static_cast<WFTIINSTANCE>(instance), dataCode, rows, action, key1, key2, rec);
}
int S_GetNumRecs(void* instance, ElogRecord* rec) { return WftiGetNumRecs(static_cast<WFTIINSTANCE>(instance), rec); }
int S_IsMoreData(void* instance, ElogRecord* rec) { return WftiIsMoreData(static_cast<WFTIINSTANCE>(instance), rec); }
int S_TerminateInstance(void* instance) {
    // The RLX call takes the address of a handle, so a local copy is passed. The caller's own
    // pointer keeps its old value and must not be used after this.
    auto handle = static_cast<WFTIINSTANCE>(instance);
    return WftiTerminateInstance(&handle);
}

// The wrappers above cast void pointers to the RLX handle types, which keeps those types out of
// AuditHost. The initializer is positional, so its order must follow the members of AuditHost.
const AuditHost kRlxAuditHost = {S_RlxSession,   S_CreateInstance, S_CreateInfo,     S_GetWFInfoStruct,
                                 S_SetMiscField, S_GetMiscField,   S_SetHeaderField, S_GetWFData,
                                 S_GetNumRecs,   S_IsMoreData,     S_TerminateInstance};
const AuditHost* g_host = &kRlxAuditHost;

// Items and their strings come from calloc and strdup, so they go back through free. Strings that
// were never set are null, which free accepts.
void S_FreeItem(void* item) {
    auto* a = static_cast<AuditItem*>(item);
    if (!a) return;
    std::free(a->id);
    std::free(a->location);
    std::free(a->otherKey);
    std::free(a);
}

// The old string is freed before the new one is copied, so text must not point into the field
// being replaced. Null is stored as an empty string.
void S_Replace(char** field, const char* text) {
    std::free(*field);
    *field = strdup(text ? text : "");
}

// Removes blanks at the end only; leading blanks stay and are dealt with by S_Key.
std::string S_Trimmed(const char* text) {
    std::string t = text ? text : "";
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
    return t;
}

// The id as a comparable key: a decimal id (blanks around it allowed) by its value, without
// leading zeros; any other id by its text, after every decimal one.
struct IdKey {
    bool numeric;
    std::string text;   // the digits without leading zeros, or the id itself
};

// " 0042 " gives the numeric key "42" and "000" gives "0". "A7 " is not numeric and keeps its
// blanks, so it differs from "A7". Null, empty and all-blank ids are not numeric either.
IdKey S_Key(const char* id) {
    std::string t = id ? id : "";
    size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
    std::string core = b == std::string::npos ? "" : t.substr(b, e - b + 1);
    bool numeric = !core.empty() && std::all_of(core.begin(), core.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!numeric) return {false, t};
    size_t nz = core.find_first_not_of('0');
    return {true, nz == std::string::npos ? "0" : core.substr(nz)};
}

// Without leading zeros the longer number is the larger one, so "9" sorts before "10" by length,
// and equal lengths compare digit by digit. Nothing is converted to an integer, so ids of any
// length work without overflow.
int S_CompareKeys(const IdKey& a, const IdKey& b) {
    if (a.numeric != b.numeric) return a.numeric ? -1 : 1;
    if (a.numeric && a.text.size() != b.text.size()) return a.text.size() < b.text.size() ? -1 : 1;
    int c = a.text.compare(b.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Returns pointers to the list's own items in key order; the list is not reordered and keeps its
// items. Equal ids stay in list order because the sort is stable. A null list gives an empty
// result.
std::vector<AuditItem*> S_Sorted(HlLst* list) {
    std::vector<AuditItem*> items;
    for (HlLstElt* e = list ? list->head : nullptr; e; e = e->next) items.push_back(static_cast<AuditItem*>(e->data));
    std::stable_sort(items.begin(), items.end(),
                     [](AuditItem* a, AuditItem* b) { return S_CompareKeys(S_Key(a->id), S_Key(b->id)) < 0; });
    return items;
}

bool S_Append(const char* path, const std::string& text) {
    FILE* f = std::fopen(path, "a");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered text may fail to reach the disk only at the close, so that result counts too. The
    // close comes first in the condition so that it also happens after a short write.
    return std::fclose(f) == 0 && ok;
}

// The attribute makes the compiler check arguments against the format; it sits on a separate
// declaration because it cannot follow the parameter list of a definition.
std::string S_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string S_Format(const char* format, ...) {
    // Limits one formatted piece to 511 characters; vsnprintf cuts anything longer.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Pads the percentage so that the column lines up: 3 of 40 gives "  7.50%", 1 of 8 gives " 12.50%"
// and 8 of 8 gives "100.00%". A count of zero gives 0.00% instead of dividing by it. The line end
// is included.
std::string S_PercentField(double orphans, double count) {
    double percent = count != 0 ? orphans * 100.0 / count : 0.0;
    std::string pad = percent < 10 ? "  " : (percent < 100 ? " " : "");
    return pad + S_Format("%3.2f%%\n", percent);
}

// Sends one workflow request with its sub-function and component; 0 on success.
int S_SendRecv(void* instance, int subFunction, const char* component, int rows, const char* action, ElogRecord* rec) {
    char code[8];
    // Sub-functions go out as two digits, so 5 becomes "05". Both header fields have to be set
    // before getWFData sends the request.
    std::snprintf(code, sizeof code, "%02d", subFunction);
    g_host->setHeaderField(instance, "WFTI_SUB_FUNC_CD", code, rec);
    g_host->setHeaderField(instance, "WFTI_COMP_NAME", component, rec);
    static const int32_t kModuleKey = 0;
    return g_host->getWFData(instance, kDataCode, rows, action, "SUSF", &kModuleKey, rec);
}

}  // namespace

namespace annexd {
// Keeps the pointer and not a copy, so the bound host must live until another one is bound.
void SetAuditHost(const AuditHost* host) { g_host = host ? host : &kRlxAuditHost; }
}  // namespace annexd

// Memory from calloc is zeroed, so when one list cannot be created the session can go to
// ATADT_DestroyAuditSession, which skips the lists that are still null.
AuditSession* ATADT_CreateAuditSession(void*) {
    auto* s = static_cast<AuditSession*>(std::calloc(1, sizeof(AuditSession)));
    if (!s) return nullptr;
    s->hostRows = HlLstCreate();
    s->stored = HlLstCreate();
    s->hostOrphans = HlLstCreate();
    s->storedOrphans = HlLstCreate();
    s->matches = HlLstCreate();
    if (!s->hostRows || !s->stored || !s->hostOrphans || !s->storedOrphans || !s->matches) {
        ATADT_DestroyAuditSession(nullptr, s);
        return nullptr;
    }
    // Only these two lists own their items. The orphan and match lists point at the same items,
    // and a destroy function on them would free those twice.
    HlLstSetDestroyFunc(s->hostRows, S_FreeItem);
    HlLstSetDestroyFunc(s->stored, S_FreeItem);
    return s;
}

void ATADT_DestroyAuditSession(void*, AuditSession* s) {
    if (!s) return;
    // The three borrowing lists go first and the two owners last, so no list is left pointing at
    // freed items.
    for (HlLst* list : {s->hostOrphans, s->storedOrphans, s->matches, s->hostRows, s->stored})
        if (list) HlLstDestroy(list);
    std::free(s);
}

// The strings stay null until they are set. The result is null when memory runs out, and the
// setters do not check for that.
AuditItem* ATADT_NewAuditItem() {
    auto* item = static_cast<AuditItem*>(std::calloc(1, sizeof(AuditItem)));
    if (item) item->type = 'A';
    return item;
}
void ATADT_SetItemId(AuditItem* item, const char* text) { S_Replace(&item->id, text); }
void ATADT_SetItemLocation(AuditItem* item, const char* text) { S_Replace(&item->location, text); }
void ATADT_SetItemType(AuditItem* item, char type) { item->type = type; }
// The text still belongs to the item and is valid until the id is set again or the item is freed.
// Null when no id was set.
const char* ATADT_GetItemId(AuditItem* item) { return item ? item->id : nullptr; }

// Reads the rows in blocks of up to 100 and appends each one to hostRows. On a failure the blocks
// already read stay there: if the third request fails, up to 200 rows remain. After a 0 the list
// must not be compared, because the absent rows would make stored attachments look like orphans.
int ATADT_GetAttachmentWftiData(void* window, const char* appName, AuditSession* session, const char* dbmsId) {
    if (!session) return 0;
    void* qs = g_host->session(window, appName);
    if (!qs) return 0;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "atadt", "ATADT_GetAttachmentWftiData", "ATADT", "getting list of all attachments");
    // Declared outside the try block so that the catch block can still terminate it.
    void* instance = nullptr;
    try {
        rec.catchPoint = 1;
        instance = g_host->createInstance(qs, &rec);
        if (!instance) return 0;
        // The info structure has to be created before the database id can be written into it for
        // the request.
        g_host->createInfo(instance, "ATSV_1", 1, &rec);
        g_host->setMiscField(g_host->getWFInfoStruct(instance), "DBMS_ID", dbmsId, 0, 0, 5, &rec);
        // The first request goes out with action "3"; each following block is asked for with "2"
        // while the host reports more data.
        const char* action = "3";
        do {
            if (S_SendRecv(instance, 13, "ATSV", 100, action, &rec) != 0) {
                g_host->terminateInstance(instance);
                return 0;
            }
            void* rows = g_host->getWFInfoStruct(instance);
            for (int i = 0; i < g_host->getNumRecs(instance, &rec); ++i) {
                // Zeroed buffers make a field that the host does not fill read as empty.
                char id[300] = {}, location[300] = {}, other[300] = {}, kind[300] = {};
                g_host->getMiscField(rows, "OBJECT_ID", id, 0, i, 5, &rec);
                g_host->getMiscField(rows, "DBMS_ID", location, 0, i, 5, &rec);
                g_host->getMiscField(rows, "ATSV_OTHER_KEY", other, 0, i, 5, &rec);
                g_host->getMiscField(rows, "ATTACH_TABLE_IND", kind, 0, i, 5, &rec);
                AuditItem* item = ATADT_NewAuditItem();
                if (!item) continue;
                ATADT_SetItemId(item, S_Trimmed(id).c_str());
                ATADT_SetItemLocation(item, S_Trimmed(location).c_str());
                S_Replace(&item->otherKey, S_Trimmed(other).c_str());
                // Replaces the default 'A' of the new item with the first character from the host,
                // or with a blank when the field is empty.
                item->type = kind[0] ? kind[0] : ' ';
                HlLstAdd(session->hostRows, item);
            }
            action = "2";
        } while (g_host->isMoreData(instance, &rec));
        g_host->terminateInstance(instance);
        return 1;
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another record is passed on to the frame that owns it; only a jump for
        // this record becomes a return of 0.
        if (!jump.IsFor(&rec)) throw;
        if (instance) g_host->terminateInstance(instance);
        return 0;
    }
}

// Works on hostOrphans, so ATADT_CompareAuditLists must have run before. It does not check the ids
// itself; the caller has to ask ATADT_IdsComparable first.
int ATADT_DeleteOrphanedWftiData(void* window, const char* appName, AuditSession* session) {
    if (!session) return -1;
    // Checked before the session is requested, so an empty list gives 0 even when there is no host
    // session.
    if (HlLstGetCount(session->hostOrphans) == 0) return 0;
    void* qs = g_host->session(window, appName);
    if (!qs) return -1;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "atadt", "ATADT_DeleteOrphanedWftiData", "ATADT", "deleting list of orphaned attachments");
    int deleted = 0;
    void* instance = nullptr;
    try {
        rec.catchPoint = 1;
        instance = g_host->createInstance(qs, &rec);
        if (!instance) return -1;
        for (HlLstElt* e = session->hostOrphans->head; e; e = e->next) {
            auto* item = static_cast<AuditItem*>(e->data);
            std::string other = item->otherKey ? item->otherKey : "";
            // Type 'A' is deleted with sub-function 5 and component ATSS_1, every other type with
            // 12 and ATIX_1. The key fields set below have to fit the same choice.
            int subFunction = item->type == 'A' ? 5 : 12;
            g_host->createInfo(instance, item->type == 'A' ? "ATSS_1" : "ATIX_1", 1, &rec);
            void* rows = g_host->getWFInfoStruct(instance);
            if (item->type == 'A') {
                g_host->setMiscField(rows, "SUSPENSE_ID", other.c_str(), 0, 0, 5, &rec);
            } else {
                // For an index row the other key holds the table id in its first four characters
                // and the table key after them: "ABCD0012" is sent as "ABCD" and "0012". A key of
                // four characters or fewer gives an empty table key.
                g_host->setMiscField(rows, "TABLE_ID", other.substr(0, 4).c_str(), 0, 0, 5, &rec);
                g_host->setMiscField(rows, "TABLE_KEY", other.size() > 4 ? other.substr(4).c_str() : "", 0, 0, 5, &rec);
            }
            g_host->setMiscField(rows, "DBMS_ID", item->location ? item->location : "", 0, 0, 5, &rec);
            g_host->setMiscField(rows, "OBJECT_ID", item->id ? item->id : "", 0, 0, 5, &rec);
            // A refused deletion is not counted and does not stop the loop, so the result can be
            // smaller than the number of orphans.
            if (S_SendRecv(instance, subFunction, "ATSV", 0, "3", &rec) == 0) ++deleted;
        }
        g_host->terminateInstance(instance);
    } catch (const os::NonLocalJump& jump) {
        if (!jump.IsFor(&rec)) throw;
        // The count survives the jump: if it comes at the third row after two deletions, the
        // function still returns 2.
        if (instance) g_host->terminateInstance(instance);
    }
    return deleted;
}

// Walks both sorted lists at once; the smaller key has no partner and becomes an orphan of its
// side. Stored 7, 12 and host 007, 7, 9 give the matches 7, 007, 7, then host orphan 9 and stored
// orphan 12. The result lists are added to and not cleared, so call this once per session, after
// both lists are filled.
int ATADT_CompareAuditLists(AuditSession* s) {
    std::vector<AuditItem*> stored = S_Sorted(s->stored), host = S_Sorted(s->hostRows);
    size_t i = 0, j = 0;
    while (i < stored.size() && j < host.size()) {
        int c = S_CompareKeys(S_Key(stored[i]->id), S_Key(host[j]->id));
        if (c < 0) {
            HlLstAdd(s->storedOrphans, stored[i++]);
        } else if (c > 0) {
            HlLstAdd(s->hostOrphans, host[j++]);
        } else {
            // Several host rows may refer to one stored attachment. The key is kept so that all of
            // them follow it into the matches and none is taken for an orphan.
            IdKey key = S_Key(stored[i]->id);
            HlLstAdd(s->matches, stored[i++]);
            while (j < host.size() && S_CompareKeys(S_Key(host[j]->id), key) == 0) HlLstAdd(s->matches, host[j++]);
        }
    }
    while (i < stored.size()) HlLstAdd(s->storedOrphans, stored[i++]);
    while (j < host.size()) HlLstAdd(s->hostOrphans, host[j++]);
    return 1;
}

// One id that is empty or holds anything but digits between its outer blanks gives 0. Two empty
// lists give 1.
int ATADT_IdsComparable(AuditSession* s) {
    for (HlLst* list : {s->stored, s->hostRows})
        for (HlLstElt* e = list->head; e; e = e->next)
            if (!S_Key(static_cast<AuditItem*>(e->data)->id).numeric) return 0;
    return 1;
}

// Must be written before the other sections, which append to the same file.
int ATADT_WriteReportHeader(void*, const char* path) {
    time_t now = annexd::Now();
    struct tm local {};
    localtime_r(&now, &local);
    char date[100];
    std::strftime(date, sizeof date, "%B %d, %Y %I:%M:%S %p", &local);
    std::string text = "       HALCYON Object Attachments Audit Report\n";
    size_t length = std::strlen(date);
    // Right-aligns the date to column 41: "September 30, 2026 12:00:00 PM" has 30 characters and
    // gets 11 blanks. The test keeps the unsigned subtraction from wrapping for a longer date.
    text += std::string(length < 41 ? 41 - length : 0, ' ') + date + "\n";
    text += std::string(58, '=') + "\n\n";
    text += "Orphan ID       Type         Location\n";
    text += "=============   ==========   ========================\n";
    return os::WriteWholeFile(path, text) ? 1 : 0;
}

// Adds this session's counts to the caller's four counters, so they can run over several
// databases. The caller sets them to zero before the first one.
int ATADT_WriteReportOrphans(void*, AuditSession* s, const char* path, int* storedCount, int* storedOrphans,
                             int* hostRows, int* hostOrphans) {
    *storedCount += HlLstGetCount(s->stored);
    *storedOrphans += HlLstGetCount(s->storedOrphans);
    *hostRows += HlLstGetCount(s->hostRows);
    *hostOrphans += HlLstGetCount(s->hostOrphans);
    std::string text;
    for (HlLstElt* e = s->storedOrphans->head; e; e = e->next) {
        auto* item = static_cast<AuditItem*>(e->data);
        const char* location = item->location && !ParseIsStrSpaces(item->location) ? item->location : "Attachments Database";
        text += S_Format("%-13s   %-10s   %-25s\n", item->id, "Attachment", location);
    }
    for (HlLstElt* e = s->hostOrphans->head; e; e = e->next) {
        auto* item = static_cast<AuditItem*>(e->data);
        text += S_Format("%-13s   %-10s   %-25s\n", item->id, "Link", item->type == 'X' ? "HALCYON [ATIX]" : "HALCYON [ATSS]");
    }
    return S_Append(path, text) ? 1 : 0;
}

int ATADT_WriteReportSkipped(void*, const char* path, const char* dbmsId) {
    return S_Append(path, S_Format("Database %s: host rows could not be read; nothing was deleted.\n", dbmsId)) ? 1 : 0;
}

int ATADT_WriteReportKept(void*, const char* path, const char* dbmsId) {
    return S_Append(path, S_Format("Database %s: its ids are not all numbers; no orphan of it was deleted.\n", dbmsId)) ? 1 : 0;
}

// Takes the sums gathered by ATADT_WriteReportOrphans and closes the report with one row per side
// and a total.
int ATADT_WriteReportTotals(void*, const char* path, int storedCount, int storedOrphans, int hostRows, int hostOrphans) {
    std::string text = "\n";
    text += std::string(22, ' ') + "TOTALS" + std::string(22, ' ') + "\n\n";
    text += "               Number of    Number of     Orphan  \n";
    text += "Location      Attachments    Orphans    Percentage\n";
    text += "===========   ===========   =========   ==========\n";
    // Each row starts with 14 characters of label, and the six blanks before the seven-character
    // percentage end it flush with its ten-character heading.
    text += S_Format("Database(s)   % 11.0f   % 9.0f      ", double(storedCount), double(storedOrphans));
    text += S_PercentField(storedOrphans, storedCount);
    text += S_Format("%-14s% 11.0f   % 9.0f      ", "HALCYON", double(hostRows), double(hostOrphans));
    text += S_PercentField(hostOrphans, hostRows);
    text += "===========   ===========   =========   ==========\n";
    // Added as doubles, so large counts cannot overflow an int. The total percentage comes from
    // the sums and not from the two rows: 10 of 100 and 0 of 300 give 2.50%, not 5.
    double all = double(storedCount) + hostRows, orphans = double(storedOrphans) + hostOrphans;
    text += S_Format("Total         % 11.0f   % 9.0f      ", all, orphans);
    text += S_PercentField(orphans, all);
    return S_Append(path, text) ? 1 : 0;
}

namespace {
// Event 150 ends the modal run, which lets ATADT_ShowReport go on past WIN_RunModal and close the
// window.
int S_ReportOkNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) WIN_EndModal(VOBJ_GetWindow(button), 1);
    return result;
}
}  // namespace

// Returns only after the user has closed the report; 0 means that it was not shown.
int ATADT_ShowReport(void*, const char* path, const char* module, const char* windowName) {
    if (!path || !module || !windowName) return 0;
    std::string text;
    // Read before the window is loaded, so an unreadable report leaves no window to clean up.
    if (!os::ReadWholeFile(path, text)) return 0;
    void* window = WIN_Load(module, windowName);
    if (!window) return 0;
    RES_SetNfy(annexd::Find(window, "OKPBut"), S_ReportOkNfy);
    WIN_Init(window);
    if (void* mted = annexd::Find(window, "ReportMTEd")) TED_SetText(mted, text.c_str());
    // The title may be null, which std::string does not accept, so it is replaced by an empty
    // text.
    std::string title = std::string(WIN_GetTitle(window) ? WIN_GetTitle(window) : "") + " - [" + path + "]";
    WIN_SetTitle(window, title.c_str());
    WIN_RunModal(window);
    WIN_Close(window);
    return 1;
}
