// Unique labels for nodes inserted or pasted into the rule tree.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/os/utf8.h"

#include "rulepad/rulepad.h"
#include "rulepad/text_bits.h"

namespace rulepad {

namespace {

using text::Blank;

bool Taken(const std::vector<std::string>& taken, const std::string& label) {
    return std::find(taken.begin(), taken.end(), label) != taken.end();
}

}  // namespace

size_t CharCount(const std::string& text) { return os::Utf8Count(text); }

// Whole graphemes only: a letter keeps its accent and a flag both its halves.
std::string CutToChars(const std::string& text, size_t n) { return text.substr(0, os::Utf8Prefix(text, n)); }

// The number replaces everything from the first '(' on, so a taken "Copy(1)" is tried as "Copy(1)"
// and then as "Copy(2)", not "Copy(1)(1)".
std::string MakeUniqueLabel(const std::vector<std::string>& taken, std::string label) {
    if (Blank(label)) label = "Untitled";
    std::string candidate = CutToChars(label, kLabelWidth - 1);
    for (int n = 1; Taken(taken, candidate); ++n) {
        candidate = candidate.substr(0, candidate.find('('));
        std::string suffix = "(" + std::to_string(n) + ")";
        // The base gives up as many characters as the suffix needs, so the number survives the
        // cut; the suffix is plain ASCII, so its byte size is also its character count.
        candidate = CutToChars(candidate, kLabelWidth - suffix.size()) + suffix;
    }
    return candidate;
}

std::vector<std::string> ListLabels(HlLst* list, int kind) {
    const char* field = kind == WFTI_NODE_PROCESS ? "PROCESS_NAME" : kind == WFTI_NODE_STAGE ? "STAGE_NAME" : "RULE_NAME";
    std::vector<std::string> labels;
    for (HlLstElt* e = list ? list->head : nullptr; e; e = e->next) {
        char buffer[RLX_FIELD_BUFFER_SIZE] = "";
        // A node whose field can't be read adds no label, so the result may be shorter than the
        // list.
        if (WftiGetMiscField(static_cast<WFTINODE>(e->data), field, buffer, 0, 0, kind, nullptr) != 0) continue;
        std::string label(buffer);
        // For a value of blanks alone the search gives npos, and npos + 1 is 0, so the label
        // becomes empty.
        label.erase(label.find_last_not_of(' ') + 1);
        labels.push_back(label);
    }
    return labels;
}

}  // namespace rulepad
