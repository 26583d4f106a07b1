// The workflow-rules model of the transaction interface: the host's processes, stages and rules
// read as a tree of nodes (an instance's process list, each process's stage list, each stage's
// rule list, all HlLst lists whose items are the nodes), edited in place and sent back in one
// host transaction.
//
// Node kinds: 6 process, 7 stage, 0 rule. Node status: ' ' unchanged, 'I' inserted, 'C' changed,
// 'D' marked for deletion. Completeness of a process: 1 complete, 0 not complete in this page,
// 2 or 3 completed in a later page (2 when its initial stage was seen in an earlier page, 3 when
// not), 4 still not complete with its initial stage seen earlier; of a stage: nonzero complete.
#pragma once

#include "utilbox/hllst.h"

typedef struct WftiNodeRec* WFTINODE;

enum {
    WFTI_NODE_RULE = 0,
    WFTI_NODE_PROCESS = 6,
    WFTI_NODE_STAGE = 7,
    WFTI_NODE_MEMBER = 100,           // a condition, list item, action or destination of a rule
    WFTI_SIGNON_UNAVAILABLE = 4,      // WftiWorkFlowSignon: the workflow system is unavailable
    WFTI_SIGNON_NOT_ADMINISTRATOR = 5 // WftiWorkFlowSignon: the user is not a workflow administrator
};

// 0 when the session's user may administer the application's workflow, else a refusal code
// (above); the refusal's host message is on the instance.
int WftiWorkFlowSignon(WFTIINSTANCE instance, ElogRecord* rec);

// Reads the first page of the processes that match the criteria (blank criteria match all) into
// a fresh tree; pageSize counts rules (0: 50). 0 on success. WftiGetNumRecs then answers the rows
// of this page and WftiIsMoreData whether more follow.
int WftiGetRules(WFTIINSTANCE instance, int level, const char* category, const char* type, const char* agency,
                 const char* organization, int pageSize, ElogRecord* rec);
// Sets a request field of the next WftiGetRules on the instance (selector 8): "PROCESS_NAME" (blank:
// every process; the common process is not filtered by name), "COMMON_PROCESS_FLAG",
// "COMMON_STAGE_FLAG" and "AGING_FLAG" ("Y" or "N": "N" leaves the common process, the common
// stages or the aging stages out). Unset fields ask for everything. 0 on success.
int WftiSetRulesRequestField(WFTIINSTANCE instance, const char* field, const char* text, ElogRecord* rec);
// Reads the next page of the last WftiGetRules into the same tree.
int WftiGetMoreRules(WFTIINSTANCE instance, int level, int pageSize, ElogRecord* rec);
// Sends every node whose status is not blank in one host transaction: all of it is stored or, on
// any failure, nothing (the tree then stays as it was). Afterwards inserted nodes carry the ids the
// host gave them, deleted nodes are gone from the tree and every status is blank.
int WftiProcessRules(WFTIINSTANCE instance, int selector, ElogRecord* rec);

HlLst* WftiGetProcessList(WFTIINSTANCE instance);
HlLst* WftiGetStageList(WFTINODE process);
HlLst* WftiGetRuleList(WFTINODE stage);
WFTIINSTANCE WftiGetProcessParent(WFTINODE process);
WFTINODE WftiGetStageParent(WFTINODE stage);
WFTINODE WftiGetRuleParent(WFTINODE rule);

// A new, unlinked process (parent: the instance) or stage (parent: the process), status 'I'.
WFTINODE WftiCreatePSNode(void* parent, int kind);
// A new, unlinked rule of a stage, status 'I'.
WFTINODE WftiCreateRuleNode(WFTINODE stage);
// Links a node into its parent's list before `before` (at the end when none); 0 on success.
int WftiInsertProcessNode(WFTIINSTANCE instance, WFTINODE process, HlLstElt* before, ElogRecord* rec);
int WftiInsertStageNode(WFTINODE process, WFTINODE stage, HlLstElt* before, ElogRecord* rec);
int WftiInsertRule(WFTINODE stage, WFTINODE rule, HlLstElt* before, ElogRecord* rec);
// The spelling the designer uses for WftiCreateRuleNode.
inline WFTINODE WftiCreateRule(WFTINODE stage) { return WftiCreateRuleNode(stage); }
// Takes a node's element out of its list and frees the node with everything below it (a node the
// host never stored: one inserted since the last retrieve). 0 on success.
int WftiDeleteProcess(WFTIINSTANCE instance, HlLstElt* element, ElogRecord* rec);
int WftiDeleteStage(WFTINODE process, HlLstElt* element, ElogRecord* rec);
int WftiDeleteRule(WFTINODE stage, HlLstElt* element, ElogRecord* rec);
// 1 when the rule is the default rule of its work type: its "SEQUENCE_NUM" begins with "9999".
int WftiRuleIsDefault(WFTINODE rule);
// Detached copies, new to the host (statuses and fields as the originals): a process with all its
// stages and rules, or with only the given stage (and within it only the given rule); a stage with
// its rules; a rule. A copied stage or rule joins the process or stage it is inserted into. Null on
// failure. A copy not inserted is freed with WftiDestroyWFPSNode.
WFTINODE WftiCloneWFProcess(WFTIINSTANCE instance, WFTINODE process, WFTINODE stage, WFTINODE rule, ElogRecord* rec);
WFTINODE WftiCloneWFStage(WFTIINSTANCE instance, WFTINODE stage, ElogRecord* rec);
WFTINODE WftiCloneWFRule(WFTIINSTANCE instance, WFTINODE rule, ElogRecord* rec);
// Frees a node that was never linked into a list.
int WftiDestroyWFPSNode(WFTINODE node);

int WftiGetWFNodeKind(WFTINODE node);
char WftiGetWFNodeStatus(WFTINODE node);
int WftiSetWFNodeStatus(WFTINODE node, char status);
// The status of a process or of a stage (WftiSetWFNodeStatus by their kinds).
inline int WftiSetProcessStatus(WFTINODE process, char status) { return WftiSetWFNodeStatus(process, status); }
inline int WftiSetStageStatus(WFTINODE stage, char status) { return WftiSetWFNodeStatus(stage, status); }
int WftiGetWFPSNodeCompleteFlag(WFTINODE node);
int WftiSetWFPSNodeCompleteFlag(WFTINODE node, int flag);

// Node fields by name, read blank-padded to the field's width; selector 6 process, 7 stage, 0 rule
// must match the node's kind.
int WftiGetMiscField(WFTINODE node, const char* field, char* buffer, int unused, int row, int selector, ElogRecord* rec);
int WftiSetMiscField(WFTINODE node, const char* field, const char* text, int unused, int row, int selector,
                     ElogRecord* rec);

// A rule's conditions (node types 1 AND, 2 OR, 3 list item) and actions (4 action, 5 further
// destination), HlLst lists whose items are the nodes; stored with the rule when it is saved.
// Fields of these nodes are read with selector 1 or 3 and written with 1, 2 or 3; setting a field
// of an unchanged node marks it 'C'.
HlLst* WftiGetRuleConditions(WFTINODE rule);
HlLst* WftiGetRuleActions(WFTINODE rule);
// A new, unlinked condition or action node of the rule.
WFTINODE WftiCreateNode(WFTINODE rule, const char* component, int type, ElogRecord* rec);
int WftiGetWFNodeType(WFTINODE node);
int WftiSetWFNodeType(WFTINODE node, int type);
WFTINODE WftiGetWFNodeParent(WFTINODE node);
// Links the node into the rule's list before `before` (at the end without one); it becomes the
// list's current element.
int WftiInsertNode(HlLst* list, HlLstElt* before, WFTINODE node, WFTINODE rule, ElogRecord* rec);
// Takes the element out of its list and frees its node.
int WftiDeleteNode(HlLst* list, HlLstElt* element, ElogRecord* rec);
// An unlinked copy of a condition or action node of the same rule; freed with WftiDestroyWFNode
// unless it is inserted.
WFTINODE WftiCloneWFNode(WFTIINSTANCE instance, WFTINODE node, ElogRecord* rec);
int WftiDestroyWFNode(WFTINODE node);
// The rule page's working copy of a rule: unlinked, with its conditions and actions, standing for
// the same stored rule (its id and stage kept), so that it may take the rule's place in the list.
WFTINODE WftiCopyWFRule(WFTIINSTANCE instance, WFTINODE rule, ElogRecord* rec);
int WftiDestroyWFRule(WFTINODE rule);
// The status of a rule as a character code; 'C' leaves a rule that is still to be inserted 'I'.
int WftiSetRuleStatus(WFTINODE rule, int status);
int WftiGetRuleStatus(WFTINODE rule);
// 1 when the host does not hold the rule yet.
int WftiRuleIsNew(WFTINODE rule);
// Makes the rule the default rule of its work type, or an ordinary rule.
int WftiRuleSetDefault(WFTINODE rule, int on);
int WftiUpdateRule(WFTINODE rule, ElogRecord* rec);
// The element of another default rule in the stage's rule list (not the rule itself nor the rule
// it was copied from, nor a rule marked for deletion); null when there is none.
HlLstElt* WftiGetDupDefault(HlLst* rules, WFTINODE rule);

// An action's subject (type 8) and text (type 9) message nodes, made with WftiCreateNode and
// attached to the action at `element` (one of each type; a new one replaces and frees the old
// one). They are freed with the action; their words are fields of up to 1000 characters
// ("MESSAGE_SUBJECT", "MESSAGE_TEXT", "MESSAGE_STRING", also "INITIAL_MESSAGE_STRING" of the action),
// read into buffers of RLX_MESSAGE_FIELD_SIZE.
enum { RLX_MESSAGE_FIELD_SIZE = 1001 };
int WftiIsMessageField(const char* field);
WFTINODE WftiGetActionMsg(WFTINODE rule, HlLstElt* element, int type, ElogRecord* rec);
int WftiAddActionMsg(WFTINODE rule, HlLstElt* element, WFTINODE message, int type, ElogRecord* rec);
int WftiDelActionMsg(WFTINODE rule, HlLstElt* element, int type, ElogRecord* rec);
// The number of action nodes (type 4) of the rule.
int WftiGetNumHeaderActions(WFTINODE rule);
