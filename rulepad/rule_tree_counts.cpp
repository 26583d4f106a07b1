// Walks of the retrieved rule tree: node counts by status, the special processes and stages, and
// the questions a save asks before it sends anything.
#include "rulepad/rulepad.h"

namespace rulepad {

namespace {

// Gives an empty string for a null node and for a failed read too, so the tests below answer false
// in those cases.
std::string NodeField(WFTINODE node, const char* name, int kind) {
    char buffer[RLX_FIELD_BUFFER_SIZE] = "";
    if (!node || WftiGetMiscField(node, name, buffer, 0, 0, kind, nullptr) != 0) return std::string();
    std::string text(buffer);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Kinds 4 and 5 are opposites, as are 1 and 6. A node marked 'D' also counts under 6, so deletions
// alone are enough for ProcessRules to go to the host. An unknown kind counts nothing.
bool Counts(char status, int countKind) {
    switch (countKind) {
        case 0: return true;
        case 1: return status == ' ';
        case 2: return status == 'I';
        case 3: return status == 'C';
        case 4: return status == 'D';
        case 5: return status != 'D';
        case 6: return status != ' ';
        default: return false;
    }
}

template <class Visit>
void ForEach(HlLst* list, Visit visit) {
    // The next element is read after the visit, so a visitor must not remove the element it is
    // given.
    for (HlLstElt* e = list ? list->head : nullptr; e; e = e->next) visit(static_cast<WFTINODE>(e->data));
}

}  // namespace

bool IsCommonProcess(WFTINODE process) { return process && NodeField(process, "PROCESS_ID", WFTI_NODE_PROCESS) == kCommonId; }
bool IsCommonStage(WFTINODE stage) { return stage && NodeField(stage, "STAGE_ID", WFTI_NODE_STAGE) == kCommonId; }
bool IsAgingStage(WFTINODE stage) { return stage && NodeField(stage, "STAGE_ID", WFTI_NODE_STAGE) == kAgingId; }
bool IsInitialStage(WFTINODE stage) { return stage && NodeField(stage, "INITIAL_STAGE_FLAG", WFTI_NODE_STAGE) == "Y"; }

WFTINODE FindInitialStage(WFTINODE process) {
    WFTINODE found = nullptr;
    if (!process) return nullptr;
    ForEach(WftiGetStageList(process), [&](WFTINODE s) {
        // The walk cannot be stopped early; testing found first keeps the first match.
        if (!found && WftiGetWFNodeStatus(s) != 'D' && IsInitialStage(s)) found = s;
    });
    return found;
}

int CountNodes(WFTIINSTANCE instance, int countKind) {
    int count = 0;
    if (!instance) return 0;
    auto tally = [&](WFTINODE node) { count += Counts(WftiGetWFNodeStatus(node), countKind) ? 1 : 0; };
    ForEach(WftiGetProcessList(instance), [&](WFTINODE p) {
        // The common process and common stages are not counted themselves, but what lies below
        // them is. A process whose only stage is the common one with two rules gives 1 + 0 + 2 =
        // 3. Aging stages do count.
        if (!IsCommonProcess(p)) tally(p);
        ForEach(WftiGetStageList(p), [&](WFTINODE s) {
            if (!IsCommonStage(s)) tally(s);
            ForEach(WftiGetRuleList(s), tally);
        });
    });
    return count;
}

std::string DeletionQuestion(int marked) {
    return std::to_string(marked) + " node(s) have been marked for deletion. Permanently delete the node(s)?";
}

std::string InitialStageQuestion(WFTIINSTANCE instance) {
    std::string names;
    if (!instance) return names;
    ForEach(WftiGetProcessList(instance), [&](WFTINODE p) {
        if (IsCommonProcess(p) || WftiGetWFNodeStatus(p) == 'D') return;
        int initial = 0, ordinary = 0;
        ForEach(WftiGetStageList(p), [&](WFTINODE s) {
            if (IsCommonStage(s) || IsAgingStage(s) || WftiGetWFNodeStatus(s) == 'D') return;
            ++(IsInitialStage(s) ? initial : ordinary);
        });
        int complete = WftiGetWFPSNodeCompleteFlag(p);
        // A process is named only if it shows ordinary stages and none is initial. Flags 2 and 4,
        // set by S_AddProcessNode, mean that the initial stage came on an earlier page.
        if (initial + ordinary > 0 && initial == 0 && complete != 2 && complete != 4)
            names += NodeField(p, "PROCESS_NAME", WFTI_NODE_PROCESS) + ", ";
    });
    if (names.empty()) return names;
    // Removes the last separator in two steps: "Claims, Billing, " loses its blank, then its
    // comma, and becomes "Claims, Billing".
    names.erase(names.find_last_not_of(' ') + 1);
    if (!names.empty() && names.back() == ',') names.pop_back();
    return "The following process(es) do not have an initial stage: \"" + names + "\". Are you sure you want to continue saving?";
}

}  // namespace rulepad
