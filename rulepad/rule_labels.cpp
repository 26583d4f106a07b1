// Unique labels for nodes inserted or pasted into the rule tree.
#include <algorithm>

#include "rulepad/rulepad.h"

namespace rulepad {

namespace {

bool Taken(const std::vector<std::string>& taken, const std::string& label) {
    return std::find(taken.begin(), taken.end(), label) != taken.end();
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

std::string MakeUniqueLabel(const std::vector<std::string>& taken, std::string label) {
    if (Blank(label)) label = "Untitled";
    std::string candidate = label.substr(0, kLabelWidth - 1);
    for (int n = 1; Taken(taken, candidate); ++n) {
        candidate = candidate.substr(0, candidate.find('('));
        std::string suffix = "(" + std::to_string(n) + ")";
        if (candidate.size() + suffix.size() > kLabelWidth) candidate.resize(kLabelWidth - suffix.size());
        candidate += suffix;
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
