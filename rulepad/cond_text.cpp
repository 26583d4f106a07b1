// Display texts of the condition and action lists of the rule page.
#include "rulepad/cond_text.h"
#include "rulepad/text_bits.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace rulepad {
namespace {

using text::Blank;
using text::Is;
using text::TrimRight;

bool CodeStarts(const std::string& code, const char* prefix) {
    return code.size() >= 2 && strncasecmp(code.c_str(), prefix, 2) == 0;
}

// A missing item reads as empty instead of failing, so a range with the single item "5" shows as
// "[ 5... ]".
std::string Item(const CondView& condition, size_t index) {
    return index < condition.items.size() ? TrimRight(condition.items[index]) : std::string();
}

std::string RangeText(const CondView& condition) {
    return "[ " + Item(condition, 0) + "..." + Item(condition, 1) + " ]";
}

std::string ListText(const CondView& condition) {
    std::string text = "{ ";
    bool cut = false;
    for (size_t i = 0; i < condition.items.size(); ++i) {
        std::string item = Item(condition, i);
        // An item is added only while the text so far plus the item stays below 22 characters.
        // With "ALPHA", "BRAVO", "DELTA" and "OMEGA" the text grows 2, 8, 14, 20; the fourth would
        // need 25, so the result is "{ ALPHA,BRAVO,DELTA ... }". A first item of 20 characters or
        // more is cut as well.
        if (33 - static_cast<long>(text.size()) <= static_cast<long>(item.size()) + 11) {
            cut = true;
            break;
        }
        text += item + ",";
    }
    // The text starts with "{ " and so is not empty here; only the separator after the last added
    // item is dropped.
    if (text.back() == ',') text.pop_back();
    return text + (cut ? " ... }" : " }");
}

}  // namespace

std::string CondValueText(const CondView& condition, const std::string& value, const std::string& field) {
    std::string text = value;
    // A blank right field takes its meaning from the operator: a range or list code leads to the
    // item texts below, and "EQ" or "NE" reads as a comparison with "BLANK".
    if (field == "RIGHT_FIELD" && Blank(text)) {
        const std::string& code = condition.code;
        if (CodeStarts(code, "IR") || CodeStarts(code, "NR") || CodeStarts(code, "IL") || CodeStarts(code, "NL"))
            text = code;
        else if (CodeStarts(code, "EQ") || CodeStarts(code, "NE"))
            text = "BLANK";
    }
    text = TrimRight(text);
    bool operatorColumn = field == "CONDITION_CODE";
    // The operator's wording depends on the right side: "EQ" with a blank right field reads "Is"
    // beside "BLANK", while "EQ" with "100" reads "= ".
    bool rightBlank = Blank(condition.right);
    if (Is(text, "IR")) return operatorColumn ? "In Range" : RangeText(condition);
    if (Is(text, "NR")) return operatorColumn ? "Not in Range" : RangeText(condition);
    if (Is(text, "IL")) return operatorColumn ? "In List" : ListText(condition);
    if (Is(text, "NL")) return operatorColumn ? "Not in List" : ListText(condition);
    for (const char* word : {"POSITIVE", "NEGATIVE", "NUMERIC", "BLANK", "ZERO"})
        if (Is(text, word)) return word;
    if (Is(text, "SPACES")) return "BLANK";
    if (Is(text, "CURRENT DATE")) return "SYSTEM DATE";
    if (Is(text, "EQ")) return rightBlank ? "Is" : "= ";
    if (Is(text, "NE")) return rightBlank ? "Is Not" : "<>";
    if (Is(text, "GT")) return "> ";
    if (Is(text, "LT")) return "< ";
    if (Is(text, "GE")) return ">=";
    if (Is(text, "LE")) return "<=";
    if (Is(text, "IS")) return "Is";
    if (Is(text, "NT")) return "Is Not";
    return text;
}

std::string CondJoinText(int nextType) {
    return nextType == 1 ? "And" : nextType == 2 ? "Or" : "";
}

std::string FormatActionKind(const std::string& text, const std::string& field) {
    if (field != "RULE_ACTION") return text;
    static const char* const kKinds[] = {"Notify", "Route & Notify", "Route", "Delete Routings", "Go to Stage",
                                         "Assign Process"};
    std::string number = TrimRight(text);
    size_t start = number.find_first_not_of(' ');
    char* end = nullptr;
    long kind = start == std::string::npos ? 0 : std::strtol(number.c_str() + start, &end, 10);
    // A blank text is tested first because end is still null then. The whole text must be a number
    // from 1 to 6: "2" gives "Route & Notify", "2x" and "7" give "New Action".
    if (start == std::string::npos || *end != '\0' || kind < 1 || kind > 6) return "New Action";
    return kKinds[kind - 1];
}

std::string ActionDestText(const std::string& kind, const std::string& destination, const std::string& newStage,
                           const std::string& initialProcess, bool moreDestinations) {
    std::string number = TrimRight(kind);
    char* end = nullptr;
    long value = std::strtol(number.c_str(), &end, 10);
    // The empty test is needed because strtol leaves end at the terminator of an empty text, which
    // would otherwise pass as the number 0.
    if (number.empty() || *end != '\0') return {};
    switch (value) {
    case 5: return newStage;
    case 6: return initialProcess;
    case 4: return destination;
    case 1: case 2: case 3: {
        std::string text = destination;
        // The suffix adds four characters and the result must stay below 256: a destination of 251
        // characters still takes it, one of 252 is returned as it is.
        if (moreDestinations && text.size() + 4 < 256) text += ",...";
        return text;
    }
    default: return destination;
    }
}

}  // namespace rulepad

void RULE_FormatActionKind(std::string* text, const std::string& field) {
    if (text) *text = rulepad::FormatActionKind(*text, field);
}
