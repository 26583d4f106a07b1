// The fields of one condition as the condition window keeps them consistent: the operator steps
// behind the operator buttons and the constants that become comparisons when the condition is
// accepted.
#pragma once

#include <string>

namespace rulepad {

struct CondFields {
    std::string left, leftType, leftData;
    std::string code;            // CONDITION_CODE
    std::string right, rightType, rightData;
};

// 1 when the text begins (case ignored) with "POSITIVE", "NEGATIVE", "BLANK", "ZERO" or "NUMERIC".
bool IsConstant(const std::string& text);
// The code written for the window operator `code`: under "IS" a stored "NR"/"NL" becomes
// "IR"/"IL", under "NT" a stored "IR"/"IL" becomes "NR"/"NL", unless the right field is a constant.
std::string ConditionCodeFor(const CondFields& fields, const std::string& code);
// Accepting: a constant on the right becomes a comparison under the window operator ("POSITIVE"
// -> "GE"/"LT" with "0", "NEGATIVE" -> "LT"/"GE" with "0", "BLANK" -> "EQ"/"NE" with an empty
// right field), "SYSTEM DATE" on either side becomes "CURRENT DATE".
void AcceptConstants(CondFields* fields, const std::string& windowOperator);
// The message that keeps the window open, or empty when the condition may be accepted.
std::string AcceptProblem(const CondFields& fields, const std::string& from, const std::string& to, size_t listValues);

}  // namespace rulepad
