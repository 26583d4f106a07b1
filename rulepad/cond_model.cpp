// Operator steps and accepted constants of the condition window.
#include "rulepad/cond_model.h"
#include "rulepad/text_bits.h"

#include <strings.h>

namespace rulepad {
namespace {

using text::Blank;
using text::Is;

// The size test also keeps an empty text from matching. Only the beginning is compared, so "ZEROS"
// counts as "ZERO".
bool Starts(const std::string& text, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}
std::string Code2(const std::string& code) { return code.substr(0, 2); }

}  // namespace

bool IsConstant(const std::string& text) {
    for (const char* c : {"POSITIVE", "NEGATIVE", "BLANK", "ZERO", "NUMERIC"})
        if (Starts(text, c)) return true;
    return false;
}

std::string ConditionCodeFor(const CondFields& fields, const std::string& code) {
    if (IsConstant(fields.right)) return code;
    std::string old = Code2(fields.code);
    if (Is(code, "IS")) {
        if (Is(old, "NR")) return "IR";
        if (Is(old, "NL")) return "IL";
        if (Is(old, "IR") || Is(old, "IL")) return old;
    } else if (Is(code, "NT")) {
        if (Is(old, "IR")) return "NR";
        if (Is(old, "IL")) return "NL";
        if (Is(old, "NR") || Is(old, "NL")) return old;
    }
    return code;
}

void AcceptConstants(CondFields* f, const std::string& op) {
    bool is = Is(op, "IS");
    std::string code;
    // Any operator other than "IS" takes the second code: "NEGATIVE" under "NT" becomes "GE" with
    // "0", meaning not below zero. "ZERO" and "NUMERIC" match no branch and stay in the field as
    // words.
    if (Starts(f->right, "POSITIVE")) code = is ? "GE" : "LT", f->right = "0";
    else if (Starts(f->right, "NEGATIVE")) code = is ? "LT" : "GE", f->right = "0";
    else if (Starts(f->right, "BLANK")) code = is ? "EQ" : "NE", f->right.clear();
    else if (Starts(f->right, "SYSTEM DATE")) f->right = "CURRENT DATE";
    // The right field is already rewritten here, so it no longer holds the constant; the
    // comparison codes chosen above are neither "IS" nor "NT" and come back unchanged.
    if (!code.empty()) f->code = ConditionCodeFor(*f, code);
    if (Starts(f->left, "SYSTEM DATE")) f->left = "CURRENT DATE";
}

std::string AcceptProblem(const CondFields& f, const std::string& from, const std::string& to, size_t listValues) {
    std::string code = Code2(f.code), right = Code2(f.right);
    bool range = Is(code, "IR") || Is(code, "NR") || Is(right, "IR") || Is(right, "NR");
    bool list = Is(code, "IL") || Is(code, "NL");
    // A range or a list keeps its values outside the right field, so a blank right side is a
    // problem only under the other operators.
    if (Blank(f.left) || Blank(f.code) || (!range && !list && Blank(f.right)))
        return "Invalid condition: The condition must have a left side, operand and right side.";
    if (range && (Blank(from) || Blank(to))) return "Invalid range - must have from and to values";
    // When the right field names a range, the two bounds decide even under a list code, so the
    // list count is not asked for.
    if (list && !range && listValues == 0) return "Invalid list - must have at least one value";
    return {};
}

}  // namespace rulepad
