// Destination codes, entries and texts of the action page, its kinds and its acceptance checks.
#include "rulepad/act_model.h"
#include "rulepad/text_bits.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

namespace rulepad {
namespace {

using text::TrimRight;

// Converts destinations between the type and indicator stored in a node, a code from 0 to 9 and a
// "value;code" entry, and holds the rules for kinds, priorities and acceptance. Nothing here keeps
// state: callers read a node's fields, pass them through DestCodeOf and DestEntry, and go back
// through SplitDestEntry and DestStorageOf to write them. A row's position in this table is its
// code, so the rows must stay in step with the numbers DestCodeOf returns.
const DestStorage kStorage[] = {
    {"WORK_DEST_ID", "WRKR", "V"},       {"WORK_DEST_ID", "WGRP", "V"},       {"WORK_DEST_ID", "    ", "W"},
    {"WORK_DEST_ID", "WRKR", "F"},       {"WORK_DEST_ID", "DCLM", "H"},       {"WORK_DEST_ID", "    ", "S"},
    {"WORK_DEST_ID", "WRKR", "S"},       {"WORK_DEST_ID", "WGRP", "S"},       {"INITIAL_PROCESS_ID", "WPRO", "G"},
    {"NEW_STAGE_ID", "WSTG", "G"},
};

bool AllWhitespace(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }
bool Same(const std::string& a, const char* b) { return strcasecmp(TrimRight(a).c_str(), b) == 0; }

}  // namespace

const DestStorage* DestStorageOf(int code) { return code >= 0 && code <= 9 ? &kStorage[code] : nullptr; }

// The indicator decides first and the type only separates codes that share one. With "S", type
// "WRKR" gives 6, "WGRP" gives 7 and any other, such as a blank type, gives 5. With "V" or "G" an
// unexpected type falls to 1 or 9.
int DestCodeOf(const std::string& type, const std::string& indicator) {
    if (Same(indicator, "V")) return Same(type, "WRKR") ? 0 : 1;
    if (Same(indicator, "W")) return 2;
    if (Same(indicator, "F")) return 3;
    if (Same(indicator, "H")) return 4;
    if (Same(indicator, "S")) return Same(type, "WRKR") ? 6 : Same(type, "WGRP") ? 7 : 5;
    if (Same(indicator, "G")) return Same(type, "WPRO") ? 8 : 9;
    return -1;
}

std::string DestEntry(const std::string& value, int code) { return TrimRight(value) + ";" + std::to_string(code); }

bool SplitDestEntry(const std::string& entry, std::string* value, int* code) {
    // The last ";" is the separator, so a value may hold semicolons itself: "A;B;3" splits into
    // "A;B" and 3.
    size_t semi = entry.rfind(';');
    if (semi == std::string::npos || semi + 1 >= entry.size()) return false;
    std::string digits = entry.substr(semi + 1);
    // Rejects signs and blanks as well as letters. The outputs are written only after this check,
    // so a refused entry leaves them as they were.
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    if (value) *value = entry.substr(0, semi);
    if (code) *code = std::atoi(digits.c_str());
    return true;
}

std::string DestEntryValue(const std::string& entry) {
    size_t semi = entry.rfind(';');
    return semi == std::string::npos ? entry : entry.substr(0, semi);
}

std::string DestFieldText(int kind, bool onLoad, const std::vector<std::string>& entries, const std::string& process,
                          const std::string& stage, bool* unchanged) {
    if (unchanged) *unchanged = false;
    std::string text;
    switch (kind) {
        case 4:
            if (!onLoad) return text;
            [[fallthrough]];
        case 1: case 2: case 3:
            // Entries "U1;0" and "G2;1" give "U1; G2; ", with the separator after the last value
            // too.
            for (const std::string& entry : entries) text += DestEntryValue(entry) + "; ";
            return text;
        case 5: return stage.empty() ? text : DestEntryValue(stage) + "; ";
        case 6: return process.empty() ? text : DestEntryValue(process) + "; ";
        default:
            if (unchanged) *unchanged = true;
            return text;
    }
}

std::vector<ActionKind> OfferedKinds(bool agingRule, bool commonProcess) {
    std::vector<ActionKind> kinds{{1, "Notify"}};
    if (agingRule) return kinds;
    kinds.insert(kinds.end(), {{2, "Route and Notify"}, {3, "Route"}, {4, "Delete Routings"}});
    kinds.push_back(commonProcess ? ActionKind{6, "Assign Process"} : ActionKind{5, "Go to Stage"});
    return kinds;
}

std::string PriorityIndicator(const std::string& value) {
    std::string text = TrimRight(value);
    size_t start = text.find_first_not_of(' ');
    // A blank value must leave here, because substr cannot start at npos.
    if (start == std::string::npos) return "V";
    text = text.substr(start);
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be the number: "9" and " 09" give "N", while "9x" stops strtol early
    // and gives "V".
    return *end == '\0' && number == 9 ? "N" : "V";
}

bool StoredItemMatches(const std::string& field, const std::string& value) {
    // With an empty string on either side the length is 0 and the comparison succeeds, so an empty
    // stored field matches the first item tried.
    size_t n = std::min(field.size(), value.size());
    return strncasecmp(field.c_str(), value.c_str(), n) == 0;
}

std::string ActionProblem(int kind, const std::string& subject, const std::string& text, const std::string& destination) {
    bool noSubject = AllWhitespace(subject), noText = AllWhitespace(text), noDestination = AllWhitespace(destination);
    if (kind == 4 && (!noSubject || !noText || !noDestination))
        return "You must not specify a subject, message or destination for Delete Routings action.";
    if ((kind == 1 || kind == 2) && (noSubject || noText))
        return noDestination ? "You must specify a destination, subject and message for this action."
                             : "You must specify a subject and message for this action.";
    // Kinds 1 and 2 with blank messages have already returned, so this catches a missing
    // destination alone, also for kind 0, when no kind is selected.
    if (kind != 4 && noDestination) return "You must specify a destination for this action.";
    return {};
}

}  // namespace rulepad
