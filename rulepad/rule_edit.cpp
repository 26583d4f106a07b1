// Editing the rule tree: the rights of insert, cut, copy and paste, inserting processes, stages and
// rules with unique labels, cutting, renaming, and saving every change in one rule transaction.
#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "rulepad/rldef.h"
#include "rulepad/rulepad.h"

namespace {

TVIEW_Node* S_Parent(void* tree, TVIEW_Node* node) { return node ? TVIEW_GetRelative(tree, node, TVIEW_PARENT, 0) : nullptr; }

bool S_IsCommonProcessNode(TVIEW_Node* node) {
    return RLIST_GetNodeKind(node) == 6 && rulepad::IsCommonProcess(RLIST_NodeOf(node));
}

// The common and the aging stage are the group stages. They cannot be cut or copied, and a stage
// cannot be pasted onto them. Nodes of other kinds give false.
bool S_IsGroupStageNode(TVIEW_Node* node) {
    WFTINODE stage = RLIST_GetNodeKind(node) == 7 ? RLIST_NodeOf(node) : nullptr;
    return stage && (rulepad::IsCommonStage(stage) || rulepad::IsAgingStage(stage));
}

// The labels of a node's siblings (the node itself included).
std::vector<std::string> S_SiblingLabels(void* tree, TVIEW_Node* parent) {
    std::vector<std::string> labels;
    for (int i = 0; parent && i < TVIEW_GetChildCount(parent); ++i)
        labels.emplace_back(TVIEW_GetNodeText(TVIEW_GetRelative(tree, parent, TVIEW_CHILD, i)));
    return labels;
}

// Null without a tree state. The insert functions use the result unchecked, so they need a window
// whose tree state exists.
RuleCriteria* S_Criteria(void* window) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    return state ? state->criteria : nullptr;
}

// Null, "" and a run of spaces all count as blank; the editing code itself writes a single space
// to empty a field.
bool S_Blank(const char* text) { return !text || std::string(text).find_first_not_of(' ') == std::string::npos; }

void S_SetHeader(void* window) {
    RuleCriteria* c = S_Criteria(window);
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    WftiSetHeaderField(instance, "WORK_CATEGORY", c->category, nullptr);
    WftiSetHeaderField(instance, "WORK_TYPE", c->type, nullptr);
    WftiSetHeaderField(instance, "SEC1_CODE", c->agency, nullptr);
    WftiSetHeaderField(instance, "SEC2_CODE", c->organization, nullptr);
}

// Null stands for no position: the insert functions then pass null as the element to insert
// before, and the new node goes last.
HlLstElt* S_ElementOf(TVIEW_Node* node) {
    auto* item = node ? static_cast<RuleTreeItem*>(TVIEW_GetNodeItem(node)) : nullptr;
    return item ? item->element : nullptr;
}

// Matches by the node's address. After an insert the callers hold only the node, while the tree
// item has to keep its list element.
HlLstElt* S_FindElement(HlLst* list, WFTINODE node) {
    for (HlLstElt* e = list ? list->head : nullptr; e; e = e->next)
        if (e->data == node) return e;
    return nullptr;
}

// Shows the new node: redraws, enables the buttons, expands its parent, selects it, and gives
// the tree the focus on it, so the person's next keys act on what the insert made.
void S_ShowInserted(void* window, TVIEW_Node* parent, TVIEW_Node* node) {
    void* tree = RLIST_Tree(window);
    if (parent && !TVIEW_IsExpanded(parent)) TVIEW_Expand(tree, parent, 1);
    TVIEW_Update(tree);
    RLIST_EnableButtons(window);
    RLIST_SelectNode(window, node);
    TVIEW_ShowNode(tree, node);
    VOBJ_SetFocus(tree);
}

int S_InsertProcess(void* window, TVIEW_Node* node, int after) {
    void* tree = RLIST_Tree(window);
    RuleCriteria* c = S_Criteria(window);
    // Reads the criteria again, so that the checks below and the new process use what the window
    // holds now, not what the last retrieval used.
    S_ReadCriteria(window);
    if (S_Blank(c->category) || S_Blank(c->type)) {
        STBAR_SetHighlightText("Must specify Work Type for new Process.");
        return 0;
    }
    // An organization is accepted only together with an agency: agency "" with organization "X" is
    // refused, while agency "A" with a blank organization passes.
    if (S_Blank(c->agency) && !S_Blank(c->organization)) {
        STBAR_SetHighlightText("Invalid Organization: no Agency was defined for given Organization.");
        return 0;
    }
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    WFTINODE process = WftiCreatePSNode(instance, 6);
    if (!process) return 0;
    TVIEW_Node* root = TVIEW_GetRoot(tree);
    // A process name given in the criteria is the starting point of the label; a blank one is
    // passed as "" and MakeUniqueLabel supplies the text. The siblings are all processes under the
    // root.
    std::string label = rulepad::MakeUniqueLabel(S_SiblingLabels(tree, root), S_Blank(c->processName) ? "" : c->processName);
    S_SetField(process, "PROCESS_ID", " ", 6);
    S_SetField(process, "PROCESS_NAME", label.c_str(), 6);
    WftiSetWFNodeStatus(process, 'I');
    S_SetField(process, "PROCESS_ENABLED_FLAG", "Y", 6);
    S_SetField(process, "WORK_CATEGORY", c->category, 6);
    HlLstElt* at = S_ElementOf(node);
    // The host list is told which element the new one goes before. In a list A, B, C with B
    // selected, after = 0 gives B and after = 1 gives C; with C selected, after = 1 gives null,
    // which means the end.
    HlLstElt* before = !at ? nullptr : after ? at->next : at;
    if (WftiInsertProcessNode(instance, process, before, nullptr) != 0) {
        // The process is not in the list at this point, so it must be destroyed here. Once the
        // insert has succeeded the list holds it, and destroying it would leave the list with a
        // dead node.
        WftiDestroyWFPSNode(process);
        return 0;
    }
    S_SetField(process, "WORK_TYPE", c->type, 6);
    S_SetField(process, "SEC1_CODE", c->agency, 6);
    S_SetField(process, "SEC2_CODE", c->organization, 6);
    S_SetHeader(window);
    // The tree is told which node the new one goes behind, the reverse of the list call. With B
    // selected in A, B, C, going before B means naming A here, and going after it means naming B.
    // Both calls must describe the same place, or tree and list would differ in order.
    TVIEW_Node* sibling = !node ? TVIEW_GetRelative(tree, root, TVIEW_LAST_CHILD, 0)
                          : after ? node
                                  : TVIEW_GetRelative(tree, node, TVIEW_PREVIOUS, 0);
    auto* item = new RuleTreeItem;
    item->kind = 6;
    item->element = S_FindElement(WftiGetProcessList(instance), process);
    std::snprintf(item->category, sizeof item->category, "%s", c->category);
    std::snprintf(item->type, sizeof item->type, "%s", c->type);
    TVIEW_Node* added = TVIEW_InsertNode(tree, root, sibling, label.c_str(), item);
    if (!added) {
        // An item the tree did not take still belongs to this function.
        delete item;
        return 0;
    }
    S_SetNodeIcon(added, "WfProcessIcon");
    RuleTreeState* state = RLIST_GetTreeState(window);
    // The new process gets the group stages that the show flags ask for, aging before common. They
    // are only shown: they become part of a save when a first rule goes into them.
    if (state->showAgingRules) S_AddGroupStage(window, added, rulepad::kAgingId);
    if (state->showCommonStage) S_AddGroupStage(window, added, rulepad::kCommonId);
    S_ShowInserted(window, root, added);
    return 1;
}

int S_InsertStage(void* window, TVIEW_Node* node, int after) {
    void* tree = RLIST_Tree(window);
    bool onStage = RLIST_GetNodeKind(node) == 7;
    // On a stage, the new stage goes beside it under the same process; on a process, it goes last
    // among that process's stages.
    TVIEW_Node* processNode = onStage ? S_Parent(tree, node) : node;
    WFTINODE process = RLIST_NodeOf(processNode);
    WFTINODE stage = process ? WftiCreatePSNode(process, 7) : nullptr;
    if (!stage) return 0;
    std::string label = rulepad::MakeUniqueLabel(S_SiblingLabels(tree, processNode), "");
    S_SetField(stage, "STAGE_NAME", label.c_str(), 7);
    HlLstElt* at = onStage ? S_ElementOf(node) : nullptr;
    HlLstElt* before = !at ? nullptr : after ? at->next : at;
    if (WftiInsertStageNode(process, stage, before, nullptr) != 0) {
        WftiDestroyWFPSNode(stage);
        return 0;
    }
    S_SetField(stage, "STAGE_ID", " ", 7);
    // Worked out before the flag is written. A stage becomes initial only when its process has no
    // initial stage yet and the process's complete flag is nonzero; with a zero flag it gets N
    // even if no initial stage is found.
    bool initial = !rulepad::FindInitialStage(process) && WftiGetWFPSNodeCompleteFlag(process) != 0;
    S_SetField(stage, "INITIAL_STAGE_FLAG", initial ? "Y" : "N", 7);
    WftiSetWFNodeStatus(stage, 'I');
    S_SetHeader(window);
    TVIEW_Node* sibling = !onStage ? TVIEW_GetRelative(tree, processNode, TVIEW_LAST_CHILD, 0)
                          : after  ? node
                                   : TVIEW_GetRelative(tree, node, TVIEW_PREVIOUS, 0);
    auto* item = new RuleTreeItem;
    item->kind = 7;
    item->element = S_FindElement(WftiGetStageList(process), stage);
    // Category and type are taken from the process, not from the criteria, which may have changed
    // since the retrieval. S_CanPaste compares them to decide whether a copied node fits here.
    std::snprintf(item->category, sizeof item->category, "%s", S_Field(process, "WORK_CATEGORY", 6).c_str());
    std::snprintf(item->type, sizeof item->type, "%s", S_Field(process, "WORK_TYPE", 6).c_str());
    TVIEW_Node* added = TVIEW_InsertNode(tree, processNode, sibling, label.c_str(), item);
    if (!added) {
        delete item;
        return 0;
    }
    S_SetNodeIcon(added, initial ? "WfStageInitialIcon" : "WfStageIcon");
    S_ShowInserted(window, processNode, added);
    return 1;
}

int S_InsertRule(void* window, TVIEW_Node* node, int after) {
    void* tree = RLIST_Tree(window);
    bool onRule = RLIST_GetNodeKind(node) == 0;
    TVIEW_Node* stageNode = onRule ? S_Parent(tree, node) : node;
    WFTINODE stage = RLIST_NodeOf(stageNode);
    WFTINODE process = stage ? WftiGetStageParent(stage) : nullptr;
    if (!process) return 0;
    RuleCriteria* c = S_Criteria(window);
    S_ReadCriteria(window);
    std::string category, type, agency, organization;
    // Taken before the rule goes in, because afterwards the list is no longer empty and the first
    // rule could not be told from later ones.
    bool emptyStage = WftiGetRuleList(stage)->head == nullptr;
    // Under a common process the rule takes all four values from the criteria, which must
    // therefore pass the same checks as for a new process. Under any other process the work
    // category and type are the process's own.
    if (rulepad::IsCommonProcess(process)) {
        if (S_Blank(c->category) || S_Blank(c->type)) {
            STBAR_SetHighlightText("Must specify Work Type for new Rule.");
            return 0;
        }
        if (S_Blank(c->agency) && !S_Blank(c->organization)) {
            STBAR_SetHighlightText("Invalid Organization: no Agency was defined for given Organization.");
            return 0;
        }
        category = c->category, type = c->type, agency = c->agency, organization = c->organization;
        // A common process and its stage shown without rules are mere place-holders. The first
        // rule makes them new nodes as well, so that the rule has a parent to be saved under.
        if (emptyStage) WftiSetWFNodeStatus(process, 'I'), WftiSetWFNodeStatus(stage, 'I');
    } else {
        category = S_Field(process, "WORK_CATEGORY", 6), type = S_Field(process, "WORK_TYPE", 6);
        agency = S_Field(process, "SEC1_CODE", 6), organization = S_Field(process, "SEC2_CODE", 6);
        // Where the process has no agency or organization, the criteria fill the gap: process
        // agency "A" without an organization and criteria organization "X" give A and X. If
        // neither side has an agency but the criteria name an organization, the rule is refused.
        if (agency.empty() && S_Blank(c->agency) && !S_Blank(c->organization)) {
            STBAR_SetHighlightText("Invalid Organization: no Agency was defined for given Organization.");
            return 0;
        }
        if (agency.empty()) agency = c->agency;
        if (organization.empty()) organization = c->organization;
        if (emptyStage && (rulepad::IsCommonStage(stage) || rulepad::IsAgingStage(stage))) WftiSetWFNodeStatus(stage, 'I');
    }
    WFTINODE rule = WftiCreateRule(stage);
    if (!rule) return 0;
    std::string label = rulepad::MakeUniqueLabel(S_SiblingLabels(tree, stageNode), "");
    S_SetField(rule, "RULE_NAME", label.c_str(), 0);
    // On a rule, the new rule goes beside it; on a stage, at is null and the rule goes last, in
    // the list here and in the tree through TVIEW_LAST_CHILD below.
    HlLstElt* at = onRule ? S_ElementOf(node) : nullptr;
    HlLstElt* before = !at ? nullptr : after ? at->next : at;
    if (WftiInsertRule(stage, rule, before, nullptr) != 0) {
        WftiDestroyWFPSNode(rule);
        return 0;
    }
    S_SetField(rule, "WORK_CATEGORY", category.c_str(), 0);
    S_SetField(rule, "WORK_TYPE", type.c_str(), 0);
    S_SetField(rule, "SEC1_CODE", agency.c_str(), 0);
    S_SetField(rule, "SEC2_CODE", organization.c_str(), 0);
    S_SetField(rule, "SEQUENCE_NUM", " ", 0);
    WftiSetWFNodeStatus(rule, 'I');
    S_SetHeader(window);
    TVIEW_Node* sibling = !onRule ? TVIEW_GetRelative(tree, stageNode, TVIEW_LAST_CHILD, 0)
                          : after ? node
                                  : TVIEW_GetRelative(tree, node, TVIEW_PREVIOUS, 0);
    auto* item = new RuleTreeItem;
    item->kind = 0;
    item->element = S_FindElement(WftiGetRuleList(stage), rule);
    std::snprintf(item->category, sizeof item->category, "%s", category.c_str());
    std::snprintf(item->type, sizeof item->type, "%s", type.c_str());
    TVIEW_Node* added = TVIEW_InsertNode(tree, stageNode, sibling, label.c_str(), item);
    if (!added) {
        delete item;
        return 0;
    }
    S_SetNodeIcon(added, "WfRuleIcon");
    S_ShowInserted(window, stageNode, added);
    // Comes last, once S_ShowInserted has selected the new rule.
    RULE_HoldIncompleteRule(window);
    return 1;
}

}  // namespace

// ---- Rights -------------------------------------------------------------------------------------

void S_GetInsertRights(void*, TVIEW_Node* node, int* process, int* stage, int* rule) {
    *process = *stage = *rule = 0;
    // No selection allows only a process. A process also allows a stage unless it is the common
    // one, and a stage allows a rule and a further stage. The common stage of a common process is
    // the exception: it takes rules but no stage beside it. On a rule, only another rule can be
    // inserted.
    switch (RLIST_GetNodeKind(node)) {
        case -1: *process = 1; break;
        case 6:
            *process = 1;
            *stage = S_IsCommonProcessNode(node) ? 0 : 1;
            break;
        case 7: {
            WFTINODE stage7 = RLIST_NodeOf(node);
            WFTINODE owner = stage7 ? WftiGetStageParent(stage7) : nullptr;
            bool commonOfCommon = rulepad::IsCommonStage(stage7) && owner && rulepad::IsCommonProcess(owner);
            *stage = commonOfCommon ? 0 : 1;
            *rule = 1;
            break;
        }
        case 0: *rule = 1; break;
        default: break;
    }
}

// Cutting copies the node first, so what cannot be copied cannot be cut either.
int S_CanCut(void* window, TVIEW_Node* node) { return S_CanCopy(window, node); }

// Rules can be copied wherever they are, also from common and aging stages, though not the common
// process or those stages themselves. No selection gives 0.
int S_CanCopy(void*, TVIEW_Node* node) {
    switch (RLIST_GetNodeKind(node)) {
        case 0: return 1;
        case 6: return S_IsCommonProcessNode(node) ? 0 : 1;
        case 7: return S_IsGroupStageNode(node) ? 0 : 1;
        default: return 0;
    }
}

// The clipboard's process (kind 6), its first stage (7) or that stage's first rule (0).
WFTINODE S_GetClipboardNode(void* window, int kind) {
    // The clipboard holds a process even when a stage or rule was copied, with the copied node as
    // the first on its level. A copied rule is thus reached as process, first stage, first rule;
    // each missing level gives null.
    RuleTreeState* state = RLIST_GetTreeState(window);
    WFTINODE process = state ? state->clipboardNode : nullptr;
    if (!process) return nullptr;
    if (kind == 6) return process;
    HlLst* stages = WftiGetStageList(process);
    WFTINODE stage = stages && stages->head ? static_cast<WFTINODE>(stages->head->data) : nullptr;
    if (kind == 7) return stage;
    if (kind != 0 || !stage) return nullptr;
    HlLst* rules = WftiGetRuleList(stage);
    return rules && rules->head ? static_cast<WFTINODE>(rules->head->data) : nullptr;
}

int S_CanPaste(void* window, TVIEW_Node* node) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    if (!state || !state->clipboardNode) return 0;
    int k = state->clipboardKind;
    int target = RLIST_GetNodeKind(node);
    // With nothing selected only a process fits. Returning here also keeps a null node away from
    // the item lookup below.
    if (target == -1) return k == 6 ? 1 : 0;
    auto* item = static_cast<RuleTreeItem*>(TVIEW_GetNodeItem(node));
    // Both category and type must match exactly, as the strings kept at copy time and in the
    // target's item. A target without an item never counts as the same work.
    bool sameWork = item && std::strcmp(item->category, state->clipboardCategory) == 0 &&
                    std::strcmp(item->type, state->clipboardType) == 0;
    void* tree = RLIST_Tree(window);
    if (k == 6) return target == 6 && !S_IsCommonProcessNode(node) ? 1 : 0;
    if (k == 7) {
        // A copied stage needs a process of the same work that is not the common one. It can go
        // onto the process itself or onto an ordinary stage in it, but not onto a group stage.
        if (target == 6) return !S_IsCommonProcessNode(node) && sameWork ? 1 : 0;
        if (target == 7) return !S_IsGroupStageNode(node) && !S_IsCommonProcessNode(S_Parent(tree, node)) && sameWork ? 1 : 0;
        return 0;
    }
    if (k != 0 || (target != 0 && target != 7)) return 0;
    TVIEW_Node* stageNode = target == 0 ? S_Parent(tree, node) : node;
    WFTINODE stage = RLIST_NodeOf(stageNode);
    // For a rule, where it came from matters as much as where it goes. The origin is read from the
    // process and stage cloned around it.
    bool inCommonProcess = S_IsCommonProcessNode(S_Parent(tree, stageNode));
    WFTINODE copiedProcess = S_GetClipboardNode(window, 6);
    WFTINODE copiedStage = S_GetClipboardNode(window, 7);
    bool fromCommon = rulepad::IsCommonProcess(copiedProcess);
    bool fromAging = rulepad::IsAgingStage(copiedStage);
    // The common stage of a common process takes rules from a common process, whatever their work
    // type. The common stage of another process takes rules of the same work from ordinary or
    // common stages, but neither aging rules nor rules from a common process.
    if (rulepad::IsCommonStage(stage))
        return (inCommonProcess && fromCommon) || (!inCommonProcess && !fromCommon && !fromAging && sameWork) ? 1 : 0;
    // Aging rules of the same work go only here. Pasting an aging rule onto an ordinary stage
    // reaches the next line, where fromAging makes the result 0 even if the work matches.
    if (rulepad::IsAgingStage(stage)) return fromAging && sameWork ? 1 : 0;
    return !fromCommon && !fromAging && sameWork ? 1 : 0;
}

// ---- Commands -----------------------------------------------------------------------------------

int S_InsertNode(void* window, TVIEW_Node* node, int id, int after) {
    // A result of 1 means the node was made, placed in list and tree, and shown. Failed criteria
    // checks, a failed insert and an unknown id all give 0.
    switch (id) {
        case 4104: return S_InsertProcess(window, node, after);
        case 4105: return S_InsertStage(window, node, after);
        case 4106: return S_InsertRule(window, node, after);
        default: return 0;
    }
}

void S_ClearClipboard(void* window) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    if (!state) return;
    // The clipboard owns its clone, so destroying it leaves the tree alone. Kind -1 goes with the
    // empty state and makes the Edit menu read plain "Paste".
    if (state->clipboardNode) WftiDestroyWFPSNode(state->clipboardNode);
    state->clipboardNode = nullptr;
    state->clipboardKind = -1;
    std::snprintf(state->clipboardCategory, sizeof state->clipboardCategory, " ");
    std::snprintf(state->clipboardType, sizeof state->clipboardType, " ");
}

void S_CopyNode(void* window, TVIEW_Node* node) {
    // The old content goes first, so a copy that fails leaves an empty clipboard, not the former
    // one.
    S_ClearClipboard(window);
    RuleTreeState* state = RLIST_GetTreeState(window);
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    WFTINODE wf = RLIST_NodeOf(node);
    int kind = RLIST_GetNodeKind(node);
    if (!state || !wf) return;
    WFTINODE copy = nullptr;
    if (kind == 6) {
        copy = WftiCloneWFProcess(instance, wf, nullptr, nullptr, nullptr);
        if (copy) WftiSetWFNodeStatus(copy, ' ');
    } else if (kind == 7) {
        // The stage is cloned inside a copy of its process, the shape S_GetClipboardNode expects.
        // S_CanPaste also needs that process to tell where the node came from.
        copy = WftiCloneWFProcess(instance, WftiGetStageParent(wf), wf, nullptr, nullptr);
        WFTINODE stage = copy && WftiGetStageList(copy)->head ? static_cast<WFTINODE>(WftiGetStageList(copy)->head->data) : nullptr;
        if (stage) {
            // Cleared so that pasting does not bring a second initial stage into the target
            // process.
            S_SetField(stage, "INITIAL_STAGE_FLAG", "N", 7);
            WftiSetWFNodeStatus(stage, ' ');
        }
    } else if (kind == 0) {
        WFTINODE stage = WftiGetRuleParent(wf);
        copy = WftiCloneWFProcess(instance, WftiGetStageParent(stage), stage, wf, nullptr);
        // Stored early because S_GetClipboardNode reads the clipboard to find the rule. If the
        // clone failed, this stores null and no rule is found.
        state->clipboardNode = copy;
        if (WFTINODE rule = S_GetClipboardNode(window, 0)) WftiSetWFNodeStatus(rule, ' ');
    }
    if (!copy) return;
    state->clipboardNode = copy;
    state->clipboardKind = kind;
    auto* item = static_cast<RuleTreeItem*>(TVIEW_GetNodeItem(node));
    // Taken from the tree item, so the clipboard can still be compared with a target after the
    // source node has been cut.
    std::snprintf(state->clipboardCategory, sizeof state->clipboardCategory, "%s", item->category);
    std::snprintf(state->clipboardType, sizeof state->clipboardType, "%s", item->type);
}

namespace {

// A pasted rule: new to the host, never the default rule, under the target stage.
void S_PrepareRule(WFTINODE rule, bool clearStage) {
    // A single space blanks the sequence number. clearStage governs RULE_ID: S_PastedStageRules
    // asks for it to be blanked, while S_PasteProcess leaves the cloned value.
    S_SetField(rule, "SEQUENCE_NUM", " ", 0);
    if (clearStage) S_SetField(rule, "RULE_ID", " ", 0);
    WftiSetWFNodeStatus(rule, 'I');
}

// The pasted stage's rules and the tree nodes under a new stage node.
void S_PastedStageRules(void* window, TVIEW_Node* stageNode, WFTINODE stage) {
    HlLst* rules = WftiGetRuleList(stage);
    void* tree = RLIST_Tree(window);
    for (HlLstElt* e = rules ? rules->head : nullptr; e; e = e->next) {
        auto* rule = static_cast<WFTINODE>(e->data);
        // Deleted rules get no tree node and keep their mark. The others are each added behind the
        // last child, so the tree follows the list's order.
        if (WftiGetWFNodeStatus(rule) == 'D') continue;
        S_PrepareRule(rule, true);
        S_AddRuleNode(window, stageNode, e, TVIEW_GetRelative(tree, stageNode, TVIEW_LAST_CHILD, 0));
    }
}

void S_PasteProcess(void* window, TVIEW_Node* node) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    void* tree = RLIST_Tree(window);
    // A second clone goes into the tree and the clipboard keeps its own, so the same process can
    // be pasted again.
    WFTINODE copy = WftiCloneWFProcess(instance, state->clipboardNode, nullptr, nullptr, nullptr);
    if (!copy) return;
    if (WftiGetWFNodeStatus(copy) == 'D') {
        WftiDestroyWFPSNode(copy);
        return;
    }
    TVIEW_Node* root = TVIEW_GetRoot(tree);
    std::string label = rulepad::MakeUniqueLabel(S_SiblingLabels(tree, root), S_Field(copy, "PROCESS_NAME", 6));
    S_SetField(copy, "PROCESS_ID", " ", 6);
    S_SetField(copy, "PROCESS_NAME", label.c_str(), 6);
    // The copy goes before the selected process, or last without one. For the tree the same place
    // is named by the node in front: pasting onto B in A, B, C uses B here and A in the call
    // below.
    if (WftiInsertProcessNode(instance, copy, S_ElementOf(node), nullptr) != 0) {
        WftiDestroyWFPSNode(copy);
        return;
    }
    WftiSetWFNodeStatus(copy, 'I');
    HlLstElt* element = S_FindElement(WftiGetProcessList(instance), copy);
    TVIEW_Node* after = node ? TVIEW_GetRelative(tree, node, TVIEW_PREVIOUS, 0) : TVIEW_GetRelative(tree, root, TVIEW_LAST_CHILD, 0);
    TVIEW_Node* added = S_AddProcessNode(window, element, after);
    if (!added) return;
    for (HlLstElt* se = WftiGetStageList(copy)->head; se; se = se->next) {
        auto* stage = static_cast<WFTINODE>(se->data);
        if (WftiGetWFNodeStatus(stage) == 'D') continue;
        // A group stage the designer made for the copied process stays a place-holder until it holds rules.
        bool placeHolder = (rulepad::IsCommonStage(stage) || rulepad::IsAgingStage(stage)) &&
                           WftiGetWFNodeStatus(stage) == ' ' && !WftiGetRuleList(stage)->head;
        if (!placeHolder) WftiSetWFNodeStatus(stage, 'I');
        TVIEW_Node* stageNode = S_AddStageNode(window, added, se, TVIEW_GetRelative(tree, added, TVIEW_LAST_CHILD, 0));
        if (!stageNode) continue;
        for (HlLstElt* re = WftiGetRuleList(stage)->head; re; re = re->next) {
            auto* rule = static_cast<WFTINODE>(re->data);
            if (WftiGetWFNodeStatus(rule) == 'D') continue;
            S_PrepareRule(rule, false);
            S_AddRuleNode(window, stageNode, re, TVIEW_GetRelative(tree, stageNode, TVIEW_LAST_CHILD, 0));
        }
    }
    S_ShowInserted(window, root, added);
}

void S_PasteStage(void* window, TVIEW_Node* node) {
    void* tree = RLIST_Tree(window);
    bool onProcess = RLIST_GetNodeKind(node) == 6;
    TVIEW_Node* processNode = onProcess ? node : S_Parent(tree, node);
    WFTINODE process = RLIST_NodeOf(processNode);
    // Only the copied stage is cloned; the process around it in the clipboard stays behind.
    WFTINODE copy = WftiCloneWFStage(RLIST_GetInstance(window), S_GetClipboardNode(window, 7), nullptr);
    if (!copy) return;
    if (WftiGetWFNodeStatus(copy) == 'D') {
        WftiDestroyWFPSNode(copy);
        return;
    }
    std::string label = rulepad::MakeUniqueLabel(S_SiblingLabels(tree, processNode), S_Field(copy, "STAGE_NAME", 7));
    S_SetField(copy, "STAGE_ID", " ", 7);
    S_SetField(copy, "STAGE_NAME", label.c_str(), 7);
    // Pasting onto a process puts the stage last; pasting onto a stage puts it before that stage.
    if (WftiInsertStageNode(process, copy, onProcess ? nullptr : S_ElementOf(node), nullptr) != 0) {
        WftiDestroyWFPSNode(copy);
        return;
    }
    HlLstElt* element = S_FindElement(WftiGetStageList(process), copy);
    TVIEW_Node* after = onProcess ? TVIEW_GetRelative(tree, processNode, TVIEW_LAST_CHILD, 0)
                                  : TVIEW_GetRelative(tree, node, TVIEW_PREVIOUS, 0);
    TVIEW_Node* added = S_AddStageNode(window, processNode, element, after);
    WftiSetWFNodeStatus(copy, 'I');
    if (!added) return;
    S_PastedStageRules(window, added, copy);
    S_ShowInserted(window, processNode, added);
}

void S_PasteRule(void* window, TVIEW_Node* node) {
    void* tree = RLIST_Tree(window);
    bool onStage = RLIST_GetNodeKind(node) == 7;
    TVIEW_Node* stageNode = onStage ? node : S_Parent(tree, node);
    WFTINODE stage = RLIST_NodeOf(stageNode);
    WFTINODE process = stage ? WftiGetStageParent(stage) : nullptr;
    WFTINODE copy = WftiCloneWFRule(RLIST_GetInstance(window), S_GetClipboardNode(window, 0), nullptr);
    if (!copy || !process) return;
    if (WftiGetRuleList(stage)->head == nullptr && (rulepad::IsCommonStage(stage) || rulepad::IsAgingStage(stage))) {
        WftiSetWFNodeStatus(stage, 'I');
        if (rulepad::IsCommonProcess(process)) WftiSetWFNodeStatus(process, 'I');
    }
    if (WftiGetWFNodeStatus(copy) == 'D' ||
        (WftiRuleIsDefault(copy) &&
         !RP_AskYesNo("Can only have one default rule per work type.\nPaste the rule as a non-default rule anyway?"))) {
        WftiDestroyWFPSNode(copy);
        return;
    }
    std::string label = rulepad::MakeUniqueLabel(S_SiblingLabels(tree, stageNode), S_Field(copy, "RULE_NAME", 0));
    // Sequence number and id are blanked so that the copy does not pass for the rule it was cloned
    // from.
    S_SetField(copy, "SEQUENCE_NUM", " ", 0);
    S_SetField(copy, "RULE_ID", " ", 0);
    S_SetField(copy, "RULE_NAME", label.c_str(), 0);
    if (WftiInsertRule(stage, copy, onStage ? nullptr : S_ElementOf(node), nullptr) != 0) {
        WftiDestroyWFPSNode(copy);
        return;
    }
    WftiSetWFNodeStatus(copy, 'I');
    HlLstElt* element = S_FindElement(WftiGetRuleList(stage), copy);
    TVIEW_Node* after = onStage ? TVIEW_GetRelative(tree, stageNode, TVIEW_LAST_CHILD, 0)
                                : TVIEW_GetRelative(tree, node, TVIEW_PREVIOUS, 0);
    TVIEW_Node* added = S_AddRuleNode(window, stageNode, element, after);
    if (!added) return;
    S_ShowInserted(window, stageNode, added);
    RULE_HoldIncompleteRule(window);
}

}  // namespace

void S_PasteNode(void* window, TVIEW_Node* node) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    // The three paste functions rely on this test: they use the state unchecked and assume a
    // target of a kind that suits the clipboard.
    if (!state || !state->clipboardNode || !S_CanPaste(window, node)) return;
    if (state->clipboardKind == 6) S_PasteProcess(window, node);
    else if (state->clipboardKind == 7) S_PasteStage(window, node);
    else if (state->clipboardKind == 0) S_PasteRule(window, node);
    RLIST_EnableButtons(window);
}

void S_CutNode(void* window, TVIEW_Node* node) {
    if (!S_CanCut(window, node)) return;
    S_CopyNode(window, node);
    void* tree = RLIST_Tree(window);
    WFTINODE wf = RLIST_NodeOf(node);
    int kind = RLIST_GetNodeKind(node);
    if (kind == 0 && WftiRuleIsDefault(wf) &&
        !RP_AskYesNo("Are you sure you want to cut the default rule for this work type?"))
        return;
    // Neighbours and list element are looked up while the node still stands; after the delete the
    // tree can no longer be asked about it.
    TVIEW_Node* parent = S_Parent(tree, node);
    TVIEW_Node* previous = TVIEW_GetRelative(tree, node, TVIEW_PREVIOUS, 0);
    HlLstElt* element = S_ElementOf(node);
    TVIEW_DeleteNode(tree, node);
    if (WftiGetWFNodeStatus(wf) == 'I') {
        if (kind == 0) WftiDeleteRule(WftiGetRuleParent(wf), element, nullptr);
        else if (kind == 7) WftiDeleteStage(WftiGetStageParent(wf), element, nullptr);
        else WftiDeleteProcess(RLIST_GetInstance(window), element, nullptr);
    } else {
        WftiSetWFNodeStatus(wf, 'D');
    }
    // The selection moves to the sibling before the cut node, else to its parent: cutting the
    // first stage selects its process. Cutting the first process leaves only the root, so the
    // shown and current nodes are cleared instead of keeping pointers to what is gone.
    TVIEW_Node* next = previous ? previous : parent;
    if (next && next != TVIEW_GetRoot(tree)) {
        RLIST_SelectNode(window, next);
        TVIEW_ShowNode(tree, next);
    } else {
        RLIST_SetShownTreeNode(window, nullptr);
        RLIST_SetCurNode(window, nullptr, RP_KIND_NONE);
    }
    RLIST_EnableButtons(window);
}

void S_ProcessTreeMenuItem(void* window, TVIEW_Node* node, int id) {
    switch (id) {
        case 4097:
        case 4098:
        case 4101:
        case 4102:
        case 4103: RLIST_ProcessMenuItem(window, id, nullptr); break;
        case 4104: {
            // New processes go before the selected one, except at a common process, where they go
            // after it so that it stays ahead of them.
            int after = S_IsCommonProcessNode(node) ? 1 : 0;
            S_InsertNode(window, node, 4104, after);
            break;
        }
        case 4105: {
            // A new stage must not split the group stages. With aging, common and S1 in the tree
            // and aging selected, the walk ends on common and the stage goes behind it, before S1.
            // On an ordinary stage or a process no walk is needed.
            if (S_IsGroupStageNode(node)) {
                void* tree = RLIST_Tree(window);
                TVIEW_Node* last = node;
                while (TVIEW_Node* next = TVIEW_GetRelative(tree, last, TVIEW_NEXT, 0)) {
                    // A following node without an item ends the command with nothing inserted.
                    if (!TVIEW_GetNodeItem(next)) return;
                    if (!S_IsGroupStageNode(next)) break;
                    last = next;
                }
                S_InsertNode(window, last, 4105, 1);
            } else {
                S_InsertNode(window, node, 4105, 0);
            }
            break;
        }
        case 4106: S_InsertNode(window, node, 4106, 0); break;
        case 4107: S_CutNode(window, node); break;
        case 4108: S_CopyNode(window, node); break;
        case 4109: S_PasteNode(window, node); break;
        default: break;
    }
}

void S_InsertBesideSelection(void* window, int after) {
    void* tree = RLIST_Tree(window);
    TVIEW_Node* node = S_GetSelectedNode(tree);
    int kind = RLIST_GetNodeKind(node);
    // The caller picks the side, but a common process forces after. A selected rule, or no
    // selection, does nothing.
    if (kind == 6) {
        S_InsertNode(window, node, 4104, S_IsCommonProcessNode(node) ? 1 : after);
    } else if (kind == 7) {
        // After a run of group stages the new stage goes behind the last of them.
        if (after == 1)
            while (TVIEW_Node* next = TVIEW_GetRelative(tree, node, TVIEW_NEXT, 0)) {
                if (!S_IsGroupStageNode(next)) break;
                node = next;
            }
        S_InsertNode(window, node, 4105, after);
    }
}

// ---- Labels -------------------------------------------------------------------------------------

int S_IsLabelUnique(void* window, TVIEW_Node* node, const char* label) {
    void* tree = RLIST_Tree(window);
    // Two ways of asking: with null the node already shows the wanted text, so it is left out of
    // the comparison; with a label every sibling counts, the node included. Trailing spaces are
    // dropped from the wanted text only. A node without a parent counts as unique.
    std::string wanted = label ? label : TVIEW_GetNodeText(node);
    while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
    TVIEW_Node* parent = S_Parent(tree, node);
    for (int i = 0; parent && i < TVIEW_GetChildCount(parent); ++i) {
        TVIEW_Node* sibling = TVIEW_GetRelative(tree, parent, TVIEW_CHILD, i);
        if (!label && sibling == node) continue;
        if (wanted == TVIEW_GetNodeText(sibling)) return 0;
    }
    return 1;
}

int S_VerifyLabel(void* window, TVIEW_Node* node, const char* label, WFTINODE wf, int kind, int fromTree) {
    std::string text = label ? label : "";
    for (char& c : text)
        if (c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // An empty name is refused without a message, as is an unchanged one below, so 0 means no
    // rename is to be made, not always an error.
    if (text.empty()) return 0;
    if (rulepad::CharCount(text) > rulepad::kLabelWidth) {
        RP_Info("The label you have specified is too long.\nSpecify a different name.");
        return 0;
    }
    if (kind != 0 && kind != 6 && kind != 7) return 0;
    if (text == S_NodeName(wf, kind)) return 0;
    // After an edit in the tree the node already carries the new text and would clash with itself,
    // so null makes S_IsLabelUnique skip it.
    if (S_IsLabelUnique(window, node, fromTree ? nullptr : text.c_str())) return 1;
    const char* what = kind == 0 ? "rule" : kind == 6 ? "process" : "stage";
    char message[256];
    std::snprintf(message, sizeof message,
                  "Cannot rename %s: A %s with the\nname you specified already exists. Specify a different name.", what, what);
    RP_Info(message);
    return 0;
}

void S_RenameNode(void* tree) {
    void* window = WIN_GetRoot(tree);
    // Climbs from the tree to the rules window, because WIN_GetRoot may give the window around it
    // instead.
    for (void* o = tree; o; o = RES_GetParent(o))
        if (S_IsRulesDefWin(o)) window = o;
    TVIEW_Node* node = TVIEW_GetFocusNode(tree);   // the node whose label was edited
    if (!node) node = S_GetSelectedNode(tree);
    WFTINODE wf = RLIST_NodeOf(node);
    int kind = RLIST_GetNodeKind(node);
    if (!wf) return;
    std::string label = TVIEW_GetNodeText(node);
    for (char& c : label)
        if (c == '\n') c = ' ';
    while (!label.empty() && label.back() == ' ') label.pop_back();
    // The cleaned text goes back into the node before the check, since S_VerifyLabel called with
    // fromTree compares the text the node shows.
    TVIEW_SetNodeText(tree, node, label.c_str());
    if (S_VerifyLabel(window, node, label.c_str(), wf, kind, 1)) {
        S_SetField(wf, kind == 0 ? "RULE_NAME" : kind == 6 ? "PROCESS_NAME" : "STAGE_NAME", label.c_str(), kind);
        // A node not yet saved keeps I, as the host still has to insert it; marking it C would ask
        // for a change to something the host does not have.
        if (WftiGetWFNodeStatus(wf) != 'I') WftiSetWFNodeStatus(wf, 'C');
    } else {
        // Puts the stored name back after a refusal. For an unchanged name this merely writes the
        // same text.
        TVIEW_SetNodeText(tree, node, S_NodeName(wf, kind).c_str());
    }
    RLIST_SelectNode(window, node);
    RLIST_EnableButtons(window);
}

// ---- Saving -------------------------------------------------------------------------------------

int S_CheckInitialStages(WFTIINSTANCE instance) {
    if (!instance) return 0;
    std::string question = rulepad::InitialStageQuestion(instance);
    // An empty question means there is nothing to ask, and the save goes on without a dialog.
    return question.empty() || RP_AskYesNo(question.c_str()) ? 1 : 0;
}

// A failed save says so on the status line (the tree keeps its changes for another Save).
int S_ProcessRules(void* window) {
    std::string failure;
    int rc = rulepad::ProcessRules(RLIST_GetInstance(window), &failure);
    if (rc == 0) {
        WMGR_SetWaitState(window, 0);
        // With a failure text of "no reply" the line reads "The changes could not be saved: no
        // reply"; without one it ends in a full stop.
        std::string text = "The changes could not be saved";
        STBAR_SetHighlightText((failure.empty() ? text + "." : text + ": " + failure).c_str());
    }
    return rc;
}

int S_SaveRules(void* window) {
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    RuleTreeState* state = RLIST_GetTreeState(window);
    if (!instance || !state) return 0;
    // The wait state is on from here, so each early return has to turn it off. The questions come
    // before the transaction is opened, so refusing one leaves the host untouched.
    WMGR_SetWaitState(window, 1);
    EBOX_SetSourceWin(window, 0);
    if (RLIST_CheckPendingChanges(window, 1, 1) != 1) {
        WMGR_SetWaitState(window, 0);
        return 0;
    }
    // Asked after the page's edits are settled, so that the count reflects the tree as it will be
    // saved.
    int marked = RLIST_CountNodes(window, 4);
    if (marked > 0 && !RP_AskYesNo(rulepad::DeletionQuestion(marked).c_str())) {
        WMGR_SetWaitState(window, 0);
        return 0;
    }
    if (!S_CheckInitialStages(instance)) {
        WMGR_SetWaitState(window, 0);
        return 0;
    }
    // Both pages are notified before the save; either may be missing, which is why null is passed
    // over.
    for (void* page : {RLIST_RulePage(window), RLIST_PSPanel(window)})
        if (page) RES_Notify(page, 10004);
    S_ReadCriteria(window);
    WftiOpenFunctionSpecificTran(instance, "WRPMFUNC", nullptr);
    int saved = S_ProcessRules(window);
    if (saved == 1) {
        STBAR_SetHighlightText("Processes, Stages and Rules have been saved.");
        EVT_Flush();
    }
    // Runs whether or not the save succeeded, as do the messages and buttons below. If the host
    // sent messages, the edit box source switched off at the start is switched on again.
    if (WftiGetNumRecs(instance, nullptr) != 0) RLIST_FillTree(window, 1);
    if (EBOX_RetrieveWftiMessages(window, instance) > 0) EBOX_SetSourceWin(window, 1);
    RLIST_EnableButtons(window);
    WMGR_SetWaitState(window, 0);
    return saved;
}
