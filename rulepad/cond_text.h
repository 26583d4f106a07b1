// Display texts of the rule page's condition and action lists: operators, constants, ranges and
// lists of a condition, the kind of an action and its first destination.
#pragma once

#include <string>
#include <vector>

namespace rulepad {

// What a condition cell needs of its condition: the operator code, the right-hand value and the
// values of the list items that follow the condition (in order; an entry is empty where the node
// is not a list item).
struct CondView {
    std::string code;
    std::string right;
    std::vector<std::string> items;
};

// The display form of a value of the condition shown in the column `field`.
std::string CondValueText(const CondView& condition, const std::string& value, const std::string& field);
// "And" when the next condition joins by AND (type 1), "Or" by OR (type 2), empty otherwise.
std::string CondJoinText(int nextType);
// For the field "RULE_ACTION": the kind's name ("New Action" for an unknown kind or a text that is
// not a number); any other field keeps its text.
std::string FormatActionKind(const std::string& text, const std::string& field);
// The "WORK_DEST_ID" column of an action of the given kind text: kind 5 the new stage, 6 the
// initial process, 4 the destination, 1 to 3 the destination with ",..." when further
// destinations follow; empty for a kind that is not a number.
std::string ActionDestText(const std::string& kind, const std::string& destination, const std::string& newStage,
                           const std::string& initialProcess, bool moreDestinations);

}  // namespace rulepad

// In-place forms used by the list boxes.
void RULE_FormatActionKind(std::string* text, const std::string& field);
