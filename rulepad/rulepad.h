// The rule designer's logic below its windows: unique labels for new nodes of the rule tree, the
// retrieval level of the criteria, and the workflow sign-on of one connected application.
#pragma once

#include <string>
#include <vector>

#include "platform/rlx/rlx.h"

namespace rulepad {

// Labels of processes, stages and rules are at most this long.
constexpr size_t kLabelWidth = 30;

// A blank label becomes "Untitled"; while it equals one of `taken`, it is cut at its first "("
// and given the suffix "(n)" for n = 1, 2, ..., shortened so that it stays within 30 characters.
std::string MakeUniqueLabel(const std::vector<std::string>& taken, std::string label);
// The labels of the nodes of a process, stage or rule list (kind 6, 7 or 0), trailing blanks removed.
std::vector<std::string> ListLabels(HlLst* list, int kind);

struct Criteria {
    std::string category, type, agency, organization;
};
// 1 when category, type and organization are given; 2 when category, type and agency are; 3 when
// category and type are; 4 otherwise.
int RetrievalLevel(const Criteria& criteria);

// The workflow sign-on of the application whose host session this is: 0 when the user may use the
// designer on it, else the refusal code (4 unavailable, 5 not the administrator, 1 a failure) with
// the host's message in `message`.
int WorkflowSignon(QUORSESSION session, std::string* message);

}  // namespace rulepad
