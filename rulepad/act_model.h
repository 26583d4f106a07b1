// What an action and its destinations look like in the action nodes, without any window: the
// destination codes and the fields, types and indicators that store them, the "value;code"
// entries of the destination field and its text, the kinds a rule may offer, the routing
// priority's indicator and the checks made before an action is accepted.
#pragma once

#include <string>
#include <vector>

namespace rulepad {

// The fields that store a destination of code 0 to 9.
struct DestStorage {
    const char* field;       // WORK_DEST_ID, INITIAL_PROCESS_ID or NEW_STAGE_ID
    const char* type;        // WORK_DEST_TYPE
    const char* indicator;   // WORK_DEST_ID_IND
};
// The storage of a code; null for a code outside 0 to 9.
const DestStorage* DestStorageOf(int code);
// The code a node's type and indicator stand for (case ignored); -1 when the node carries none.
int DestCodeOf(const std::string& type, const std::string& indicator);

// A destination entry: the value without trailing blanks, ";" and the code in decimal.
std::string DestEntry(const std::string& value, int code);
// Splits an entry; false when it has no ";" or no code after it.
bool SplitDestEntry(const std::string& entry, std::string* value, int* code);
// The part of an entry before its ";".
std::string DestEntryValue(const std::string& entry);

// The destination field's text for a kind: kinds 1 to 3 (and 4 on load) every entry's value
// followed by "; ", 5 the stage entry's, 6 the process entry's; `unchanged` says that any other
// kind leaves the text as it is.
std::string DestFieldText(int kind, bool onLoad, const std::vector<std::string>& entries, const std::string& process,
                          const std::string& stage, bool* unchanged);

// An action kind offered to a rule.
struct ActionKind {
    int code;
    const char* label;
};
// The kinds in the order the kind box offers them: an aging rule offers only "Notify"; a rule of
// the common process "Assign Process" in place of "Go to Stage".
std::vector<ActionKind> OfferedKinds(bool agingRule, bool commonProcess);

// ROUTING_PRIORITY_IND for a priority value: "N" for the number 9, "V" otherwise.
std::string PriorityIndicator(const std::string& value);
// A combo box item matches a stored field when both are equal, case ignored, over the shorter length.
bool StoredItemMatches(const std::string& field, const std::string& value);

// The status-bar message that refuses an action of kind `kind` with these texts; empty when the
// action may be accepted.
std::string ActionProblem(int kind, const std::string& subject, const std::string& text, const std::string& destination);

}  // namespace rulepad
