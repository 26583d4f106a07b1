// The host lists of the subject and text window and of the stage and process windows.
#include "rulepad/lookups.h"
#include "rulepad/text_bits.h"

#include "rulepad/rulepad.h"

namespace rulepad {
namespace {

using text::TrimRight;


// Fetches pages of two-column rows from the host and gathers unsaved stages or processes from the
// node lists in memory. Both fetch functions first write the request's header fields into the
// instance, and the shared reader then sends the request and copies the reply out of that same
// instance. Header fields must therefore be set before the reader runs. Field text is trimmed on
// the right, and a field that cannot be read becomes an empty string. The unsaved rows need no
// host request.
std::string S_RowField(WFTIROWS rows, const char* field, int row) {
    char buffer[RLX_MESSAGE_FIELD_SIZE] = "";
    if (WftiGetMiscField(rows, field, buffer, 0, row, 5, nullptr) != 0) return std::string();
    return TrimRight(buffer);
}

std::string S_NodeField(WFTINODE node, const char* field, int selector) {
    char buffer[RLX_FIELD_BUFFER_SIZE] = "";
    if (!node || WftiGetMiscField(node, field, buffer, 0, 0, selector, nullptr) != 0) return std::string();
    return TrimRight(buffer);
}

LookupPage S_Read(WFTIINSTANCE instance, int code, const char* mode, const char* first, const char* second) {
    LookupPage page;
    // A nonzero answer ends the read with no rows and the failed mark set, which tells a refusal
    // from a page that is merely empty.
    if (WftiGetWFData(instance, code, 100, mode, nullptr, nullptr, nullptr) != 0) {
        page.failed = true;
        return page;
    }
    WFTIROWS rows = WftiGetWFInfoStruct(instance);
    int n = WftiGetNumRecs(instance, nullptr);
    for (int i = 0; i < n; ++i) page.rows.push_back({S_RowField(rows, first, i), S_RowField(rows, second, i)});
    page.more = WftiIsMoreData(instance, nullptr) != 0;
    return page;
}

}  // namespace

LookupPage FetchMessagePage(WFTIINSTANCE instance, char source, const char* page) {
    if (!instance) return LookupPage{{}, false, true};
    bool variables = source == 'W';
    WftiSetHeaderField(instance, "WFTI_SUB_FUNC_CD", variables ? "01" : "02", nullptr);
    WftiSetHeaderField(instance, "WFTI_FUNC_DATA_SIZE", "000", nullptr);
    return variables ? S_Read(instance, 6, page, "WORK_TYPE", "WORK_VARIABLE")
                     : S_Read(instance, 13, page, "MESSAGE_ID", "MESSAGE_STRING");
}

LookupPage FetchStagesOrProcesses(WFTIINSTANCE instance, WFTINODE rule, int kind, const std::string& lastId) {
    // The rule's ancestors are reached step by step, and a null at one level makes the next null
    // as well. Only the stage request uses the process found here.
    WFTINODE stage = rule ? WftiGetRuleParent(rule) : nullptr;
    WFTINODE process = stage ? WftiGetStageParent(stage) : nullptr;
    if (!instance || (kind != kProcessLookup && kind != kStageLookup)) return LookupPage{{}, false, true};
    // For processes the last id serves only as a flag for a further page, and its text is not
    // sent. For stages it also goes into the request.
    bool more = !lastId.empty();
    WftiSetHeaderField(instance, "WFTI_SUB_FUNC_CD", "01", nullptr);
    if (kind == kProcessLookup) {
        WftiSetHeaderField(instance, "WFTI_COMP_NAME", "WPRO", nullptr);
        for (const char* field : {"WORK_CATEGORY", "WORK_TYPE"}) {
            std::string value = S_NodeField(rule, field, 0);
            // A missing value is sent as a single blank, so the header field is written on both
            // passes and keeps nothing from an earlier request.
            WftiSetHeaderField(instance, field, value.empty() ? " " : value.c_str(), nullptr);
        }
        WftiSetHeaderField(instance, "WFTI_FUNC_DATA_SIZE", "000", nullptr);
        return S_Read(instance, 26, more ? "2" : "1", "PROCESS_ID", "PROCESS_NAME");
    }
    WftiSetHeaderField(instance, "WFTI_COMP_NAME", "WSTG", nullptr);
    WftiSetHeaderField(instance, "WFTI_FUNC_DATA_SIZE", "000", nullptr);
    // The request names the process; a next page also names the last stage listed.
    WftiCreateInfo(instance, "WSTG_1", 1, nullptr);
    std::string id = S_NodeField(process, "PROCESS_ID", 6);
    WftiSetMiscField(WftiGetWFInfoStruct(instance), "PROCESS_ID", id.empty() ? " " : id.c_str(), 0, 0, 5, nullptr);
    if (more) WftiSetMiscField(WftiGetWFInfoStruct(instance), "STAGE_ID", lastId.c_str(), 0, 0, 5, nullptr);
    // With an empty last id the mode is "3" and only the process id is sent. With last id "S10"
    // the mode is "2" and "S10" goes along as STAGE_ID.
    return S_Read(instance, 25, more ? "2" : "3", "STAGE_ID", "STAGE_NAME");
}

std::vector<LookupRow> UnsavedStagesOrProcesses(WFTINODE rule, int kind) {
    std::vector<LookupRow> rows;
    WFTINODE stage = rule ? WftiGetRuleParent(rule) : nullptr;
    WFTINODE process = stage ? WftiGetStageParent(stage) : nullptr;
    // Both kinds need the process: the stage list hangs on it, and the process list is reached
    // through its parent.
    if (!process) return rows;
    HlLst* list = kind == kProcessLookup ? WftiGetProcessList(WftiGetProcessParent(process)) : WftiGetStageList(process);
    if (!list) return rows;
    // The list's current element is remembered and put back after the walk, so that the caller
    // finds its position as it was.
    HlLstElt* current = list->current;
    int selector = kind == kProcessLookup ? 6 : 7;
    const char* idField = kind == kProcessLookup ? "PROCESS_ID" : "STAGE_ID";
    const char* nameField = kind == kProcessLookup ? "PROCESS_NAME" : "STAGE_NAME";
    for (HlLstElt* e = list->head; e; e = e->next) {
        auto* node = static_cast<WFTINODE>(e->data);
        if (WftiGetWFNodeStatus(node) != 'I') continue;
        std::string id = S_NodeField(node, idField, selector);
        // An id that could not be read is also empty, so such a node is skipped rather than
        // offered as a blank row.
        if (id.empty() || id == kCommonId) continue;
        rows.push_back({id, S_NodeField(node, nameField, selector)});
    }
    if (current) HlLstSetCurrent(list, current);
    return rows;
}

}  // namespace rulepad
