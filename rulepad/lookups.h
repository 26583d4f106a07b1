// The host lists behind the subject and text window (work variables and message templates) and
// the stage and process windows (the stages of the rule's process, the processes of its work
// type), read one page of at most 100 rows at a time, and the stages or processes made in the
// designer and not saved yet.
#pragma once

#include <string>
#include <vector>

#include "platform/rlx/rlx.h"

namespace rulepad {

struct LookupRow {
    std::string first, second;   // the two columns: id and name, or type and variable, ...
};

struct LookupPage {
    std::vector<LookupRow> rows;
    bool more = false;     // the host holds further rows
    bool failed = false;   // the host refused the request
};

// A page of work variables (source 'W': data code 6, "WORK_TYPE" and "WORK_VARIABLE") or of
// message templates (any other source: data code 13, "MESSAGE_ID" and "MESSAGE_STRING"); `page` is
// "1" for the first page and "2" for the next one of the same instance.
LookupPage FetchMessagePage(WFTIINSTANCE instance, char source, const char* page);

enum { kProcessLookup = 8, kStageLookup = 9 };
// The stages of the rule's process (kind 9: data code 25, first page "3" selected by the process
// id, next page "2" with the last listed stage) or the processes of its work category and type
// (kind 8: data code 26, "1" then "2"). `lastId` is empty for the first page.
LookupPage FetchStagesOrProcesses(WFTIINSTANCE instance, WFTINODE rule, int kind, const std::string& lastId);
// The stages of the rule's process (kind 9) or the processes of the instance (kind 8) made in the
// designer and not saved yet, the common ones left out and blank ids skipped.
std::vector<LookupRow> UnsavedStagesOrProcesses(WFTINODE rule, int kind);

}  // namespace rulepad
