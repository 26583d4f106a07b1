// Unique labels for nodes inserted or pasted into the rule tree.
#include <algorithm>

#include "rulepad/rulepad.h"
#include "rulepad/text_bits.h"

namespace rulepad {

namespace {

using text::Blank;

bool Taken(const std::vector<std::string>& taken, const std::string& label) {
    return std::find(taken.begin(), taken.end(), label) != taken.end();
}


bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t CharCount(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        if (!IsContinuation(c)) ++n;
    return n;
}

std::string CutToChars(const std::string& text, size_t n) {
    size_t at = 0;
    for (size_t chars = 0; at < text.size(); ++at) {
        if (IsContinuation(text[at])) continue;
        if (chars++ == n) break;
    }
    return text.substr(0, at);
}

std::string MakeUniqueLabel(const std::vector<std::string>& taken, std::string label) {
    if (Blank(label)) label = "Untitled";
    std::string candidate = CutToChars(label, kLabelWidth - 1);
    for (int n = 1; Taken(taken, candidate); ++n) {
        candidate = candidate.substr(0, candidate.find('('));
        std::string suffix = "(" + std::to_string(n) + ")";
        candidate = CutToChars(candidate, kLabelWidth - suffix.size()) + suffix;
    }
    return candidate;
}

std::vector<std::string> ListLabels(HlLst* list, int kind) {
    const char* field = kind == WFTI_NODE_PROCESS ? "PROCESS_NAME" : kind == WFTI_NODE_STAGE ? "STAGE_NAME" : "RULE_NAME";
    std::vector<std::string> labels;
    for (HlLstElt* e = list ? list->head : nullptr; e; e = e->next) {
        char buffer[RLX_FIELD_BUFFER_SIZE] = "";
        if (WftiGetMiscField(static_cast<WFTINODE>(e->data), field, buffer, 0, 0, kind, nullptr) != 0) continue;
        std::string label(buffer);
        label.erase(label.find_last_not_of(' ') + 1);
        labels.push_back(label);
    }
    return labels;
}

}  // namespace rulepad
