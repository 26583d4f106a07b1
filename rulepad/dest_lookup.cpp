// The host lookups of the destination window (workers, workgroups, work variables, transaction
// fields) on the window's own transaction instance, and its local categories (work fields from
// the work category's field file, the fixed system variables).
#include <cstdio>
#include <string>
#include <vector>

#include "rulepad/act.h"
#include "rulepad/dest_win.h"
#include "rulepad/fld.h"
#include "rulepad/rldef.h"

using rulepad::DestRecord;

namespace {

// Child positions, not control ids: the message text is a child of the topmost window, while the
// criteria group is the first child of whichever window is passed to S_Crit.
enum { kMessage = 8, kCriteria = 0 };
// Positions inside the criteria group; they must follow the order of its children, or a lookup
// reads the wrong control.
enum { kOrgCheck = 1, kAgency = 2, kWorkgroup = 3, kOrg = 5, kUserIdRadio = 6, kUserId = 7, kLastName = 9 };

constexpr int kMaxRecords = 100;

// Climbs the parent chain to the outermost object, so a control at any depth will do; null comes
// back as null.
void* S_Top(void* object) {
    while (object && RES_GetParent(object)) object = RES_GetParent(object);
    return object;
}
// The client pointer of the topmost window is cast unchecked, so the window must belong to a
// destination window.
DestWinRec* S_Rec(void* window) { return static_cast<DestWinRec*>(RES_GetClient(S_Top(window))); }
void* S_Crit(void* window, int position) { return RES_GetChild(RES_GetChild(window, kCriteria), position); }
// A missing control and one without text both read as an empty string.
std::string S_Text(void* ted) { return ted && TED_GetText(ted) ? TED_GetText(ted) : std::string(); }
void S_Message(void* window, const char* text) { TED_SetText(RES_GetChild(S_Top(window), kMessage), text); }

// Cuts trailing blanks only: "AB  " has its last other character at 1 and is erased from 2. For an
// all-blank or empty text npos + 1 wraps to 0, which erases everything.
std::string S_Trim(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Runs one side transaction; the records it answered, or none after a failure (reported in the
// window's message text). The category's more-data flag follows the host.
bool S_Lookup(void* window, DestCategoryRec* category, int code, int subFunction, const char* component,
              const rulepad::DestLookup* criteria, const char* mode, const std::string& key1, const std::string& key2,
              const std::vector<const char*>& fields, std::vector<DestRecord>* records) {
    // The lookups share the window's one instance, so the sub-function and component are set again
    // before each request.
    WFTIINSTANCE instance = S_Rec(window)->instance;
    char sub[16];
    std::snprintf(sub, sizeof sub, "%02d", subFunction);
    WftiSetHeaderField(instance, "WFTI_SUB_FUNC_CD", sub, nullptr);
    WftiSetHeaderField(instance, "WFTI_COMP_NAME", component, nullptr);
    if (criteria && criteria->criteria) {
        // The info structure is named after the component, so "WGWK" gives "WGWK_1"; it must exist
        // before its rows are fetched and filled.
        std::string info = std::string(component) + "_1";
        WftiCreateInfo(instance, info.c_str(), 1, nullptr);
        WFTIROWS rows = WftiGetWFInfoStruct(instance);
        for (const auto& [field, value] : criteria->fields) WftiSetMiscField(rows, field.c_str(), value.c_str(), 0, 0, 5, nullptr);
    }
    char key2Text[8] = "";
    // At most four characters of the second key are sent: "ABCDEF" goes out as "ABCD". An empty
    // key is passed as null instead.
    std::snprintf(key2Text, sizeof key2Text, "%.4s", key2.c_str());
    if (WftiGetWFData(instance, code, kMaxRecords, mode, key1.empty() ? nullptr : key1.c_str(), key2.empty() ? nullptr : key2Text,
                      nullptr) != 0) {
        S_Message(window, "An error has occurred; check error log for details.");
        return false;
    }
    // Taken before the record count is checked, so an empty answer updates the flag too; a failed
    // request leaves the previous value.
    category->more = WftiIsMoreData(instance, nullptr) ? 1 : 0;
    int n = WftiGetNumRecs(instance, nullptr);
    if (n <= 0) {
        S_Message(window, "No data was returned by the host.");
        return false;
    }
    WFTIROWS rows = WftiGetWFInfoStruct(instance);
    for (int i = 0; i < n; ++i) {
        DestRecord record;
        for (const char* field : fields) {
            char buffer[1024] = "";
            // A field that can't be read is left out of the record, not stored as empty; the
            // record itself is still kept.
            if (WftiGetMiscField(rows, field, buffer, 0, i, 5, nullptr) == 0) record[field] = S_Trim(buffer);
        }
        records->push_back(std::move(record));
    }
    return true;
}

// Clears the old rows before the request, so a lookup that then fails leaves the list empty. When
// there is no category, window record or instance, nothing is touched.
bool S_Ready(void* window, DestCategoryRec* category) {
    if (!category || !S_Rec(window) || !S_Rec(window)->instance) return false;
    DEST_FreeCandidateRows(&category->rows);
    return true;
}

}  // namespace

void DEST_FreeCandidateRows(std::vector<rulepad::DestCandidateRow>* rows) {
    if (rows) rows->clear();
}

void DEST_LookupUsers(void* window, DestCategoryRec* category, int more) {
    if (!S_Ready(window, category)) return;
    rulepad::DestLookup lookup =
        rulepad::WorkerLookup(BUT_IsOn(S_Crit(window, kOrgCheck)), BUT_IsOn(S_Crit(window, kUserIdRadio)),
                              S_Text(S_Crit(window, kAgency)), S_Text(S_Crit(window, kOrg)), S_Text(S_Crit(window, kUserId)),
                              S_Text(S_Crit(window, kLastName)));
    // Continuing takes precedence over criteria: with more set the mode is "2" even if criteria
    // exist, and S_Lookup still sends those criteria.
    const char* mode = more ? "2" : lookup.criteria ? "3" : "1";
    // The field names depend on the sub-function, and WorkerRows gets the same number to interpret
    // the records; change both together.
    std::vector<const char*> fields;
    if (lookup.subFunction == 1) fields = {"SEC_USERID", "USER_LASTNAME", "USER_FIRSTNAME"};
    else if (lookup.subFunction == 5) fields = {"USER_ID", "LAST_NAME", "FIRST_NAME"};
    else fields = {"SEC_SUBORG1", "SEC_SUBORG2", "USER_ID", "LAST_NAME", "FIRST_NAME"};
    std::vector<DestRecord> records;
    if (!S_Lookup(window, category, 7, lookup.subFunction, lookup.component.c_str(), &lookup, mode, "", "", fields, &records))
        return;
    category->rows = rulepad::WorkerRows(lookup.subFunction, records);
}

void DEST_LookupWorkgroups(void* window, DestCategoryRec* category, int more) {
    if (!S_Ready(window, category)) return;
    // The last filter is handed over by address and lives in the category, so it outlasts this
    // call.
    rulepad::DestLookup lookup = rulepad::WorkgroupLookup(S_Text(S_Crit(window, kWorkgroup)), &category->lastWorkgroupFilter);
    const char* mode = more ? "2" : lookup.criteria ? "3" : "1";
    std::vector<DestRecord> records;
    if (!S_Lookup(window, category, 5, 1, "WGWK", &lookup, mode, "", "",
                  {"WORKGROUP_ID", "WORKER_ID", "WORKER_LASTNAME", "WORKER_FIRSTNAME"}, &records))
        return;
    category->rows = rulepad::WorkgroupRows(records);
}

void DEST_LookupWorkItems(void* window, DestCategoryRec* category, int kind, int code, int subFunction,
                          const char* component, int more) {
    if (!S_Ready(window, category)) return;
    WFTINODE rule = ACT_GetRule(ACT_ActionPage(S_Rec(window)->callerWindow));
    // Both keys come from the rule on the caller window's action page; without a rule they stay
    // empty and reach the host call as null.
    std::string workCategory = rule ? S_Trim(S_Field(rule, "WORK_CATEGORY", 0)) : "";
    std::string workType = rule ? S_Trim(S_Field(rule, "WORK_TYPE", 0)) : "";
    std::vector<const char*> fields = kind == 2 ? std::vector<const char*>{"WORK_VARIABLE"}
                                                : std::vector<const char*>{"FIELD_NAME", "FIELD_LOC"};
    std::vector<DestRecord> records;
    if (!S_Lookup(window, category, code, subFunction, component, nullptr, more ? "2" : "1", workCategory, workType, fields,
                  &records))
        return;
    category->rows = rulepad::WorkItemRows(kind, records);
}

// Rows are appended to those already in the category, unlike the host lookups, which clear first;
// a caller wanting a fresh list must empty it beforehand.
void DEST_LoadWorkFieldRows(void* criteria, DestCategoryRec* category, const std::string& workCategory) {
    if (!category) return;
    FILE* file = rulepad::FLD_OpenFile(S_Trim(workCategory));
    if (!file) {
        S_Message(criteria, "No data was returned by the host.");
        return;
    }
    rulepad::FldRecord record;
    // Any nonzero result ends the loop, and the rows read up to then are kept.
    while (rulepad::FLD_ReadRecord(file, &record) == 0) {
        rulepad::DestCandidateRow row;
        // Records that WorkFieldRow turns down are skipped without a message.
        if (rulepad::WorkFieldRow(record.name, record.type, &row)) category->rows.push_back(std::move(row));
    }
    std::fclose(file);
}

// Replaces the whole list without a host request; the window argument is unused.
void DEST_LoadSystemVariableRows(void*, DestCategoryRec* category) {
    if (category) category->rows = rulepad::SystemVariableRows();
}
