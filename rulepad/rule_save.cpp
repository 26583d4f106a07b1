// Saving the rule tree: the questions first (deletions, processes without an initial stage), then
// every changed node in one host transaction.
#include "rulepad/rulepad.h"

namespace rulepad {

int ProcessRules(WFTIINSTANCE instance, std::string* failure) {
    if (failure) failure->clear();
    if (CountNodes(instance, 6) == 0) return 1;
    ElogRecord rec{};
    ElogEnter(&rec, nullptr, "rule_save", "S_ProcessRules", "RULEPAD", "processing Rules");
    int code = ElogCatch(&rec, [&] {
        WftiSetHeaderField(instance, "WFTI_SUB_FUNC_CD", "01", &rec);
        return WftiProcessRules(instance, 8, &rec);
    });
    if (code == 0) return 1;
    if (failure) *failure = rec.text;
    return 0;
}

int SaveRules(WFTIINSTANCE instance, const std::function<bool(const std::string&)>& askYesNo, std::string* failure) {
    if (failure) failure->clear();
    int marked = CountNodes(instance, 4);
    if (marked > 0 && !askYesNo(DeletionQuestion(marked))) return 0;
    std::string initial = InitialStageQuestion(instance);
    if (!initial.empty() && !askYesNo(initial)) return 0;
    return ProcessRules(instance, failure);
}

}  // namespace rulepad
