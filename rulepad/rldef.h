// The rule designer's windows: the program's main window and application menu, the Rules
// Definition window with its rule tree (retrieval, editing, saving, events), and the Workflow
// Setup navigator with the designer's options window.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"

namespace rulepad {
struct DesignerOptions;
}

// ---- Program and main window -----------------------------------------------------------------
int RULEPAD_Start(int argc, char** argv);
int RULEPAD_Main(int argc, char** argv);
// 0 or less: the user may use the designer on the application; else the refusal code.
int S_WorkflowSignon(void* window, const char* logicalName);
// The refusal message for a code, formatted with the application's display name.
std::string S_SignonRefusalText(void* window, const char* logicalName, int code);
int S_WFMainWinNfy(void* window, int event);
void S_WFMenuItemSelected(void* window, int id, const char* text);
void S_OpenRulesWinFromMenu(void* window);
// Shows a text in an information alert.
void RP_Info(const char* text);
// Asks a Yes/No question; true for Yes.
bool RP_AskYesNo(const char* text);
// The desktop-ended flag: set once the main window's exit event has ended the desktop.
extern int g_rulepadDesktopEnded;

// ---- Rules Definition window -----------------------------------------------------------------
enum { RP_KIND_NONE = -1, RP_KIND_RULE = 0, RP_KIND_PROCESS = 6, RP_KIND_STAGE = 7 };

struct RulesDefWinRec {
    WFTIINSTANCE instance = nullptr;
    WFTINODE currentNode = nullptr;
    int currentKind = RP_KIND_NONE;
    void* reserved = nullptr;
    void* popupMenu = nullptr;
    TVIEW_Node* shownTreeNode = nullptr;
    int selecting = 0;
};

void RLIST_OpenRuleListWin(const char* logicalName, void* parent);
void* S_LoadRulesDefWin(const char* logicalName, void* parent);
void RLIST_ProcessMenuItem(void* window, int id, const char* text);
int S_ConfirmLoseChanges(void* window);
int S_IsRulesDefWin(void* window);
void* S_GetFocusWidget(void* window);
void RLIST_UpdateEditMenu(void* window);
// The menus' states brought up to date with the window's, and the main window's toolbar with them
// while the window's menu bar is the one shown.
void RLIST_RefreshCommands(void* window);

WFTIINSTANCE RLIST_GetInstance(void* window);
void RLIST_SetInstance(void* window, WFTIINSTANCE instance);
WFTINODE RLIST_GetCurNode(void* window);
int RLIST_GetCurKind(void* window);
void RLIST_SetCurNode(void* window, WFTINODE node, int kind);
TVIEW_Node* RLIST_GetShownTreeNode(void* window);
void RLIST_SetShownTreeNode(void* window, TVIEW_Node* node);
int RLIST_GetSelecting(void* window);
void RLIST_SetSelecting(void* window, int flag);
void* RLIST_GetPopupMenu(void* window);
void RLIST_SetPopupMenu(void* window, void* menu);

// Widgets of the window by their place in it.
void* RLIST_ListPanel(void* window);      // 0
void* RLIST_Tree(void* window);           // 0.0
void* RLIST_CategoryBox(void* window);    // 0.1
void* RLIST_ProcessNameTEd(void* window); // 0.2
void* RLIST_WorkTypeTEd(void* window);    // 0.3
void* RLIST_AgencyTEd(void* window);      // 0.4
void* RLIST_OrgTEd(void* window);         // 0.5
void* RLIST_RetrieveBut(void* window);    // 0.6
void* RLIST_MoreBut(void* window);        // 0.7
void* RLIST_SaveBut(void* window);        // 0.8
void* RLIST_HelpBut(void* window);        // 0.9
void* RLIST_RulePage(void* window);       // 1.1
void* RLIST_RuleBook(void* window);       // 1.1.0
void* RLIST_PSPage(void* window);         // 1.1.1
void* RLIST_PSPanel(void* window);        // 1.1.1.0
void* RLIST_ApplyBut(void* window);       // 1.1.2
void* RLIST_RevertBut(void* window);      // 1.1.3

// ---- Rule tree: model and retrieval ------------------------------------------------------------
struct RuleCriteria {
    char category[16] = "";
    char processName[257] = "";
    char agency[16] = "";
    char type[16] = "";
    char organization[16] = "";
    void* categoryBox = nullptr;
    void* processNameTEd = nullptr;
    void* agencyTEd = nullptr;
    void* typeTEd = nullptr;
    void* organizationTEd = nullptr;
};

struct RuleTreeState {
    RuleCriteria* criteria = nullptr;
    WFTINODE clipboardNode = nullptr;
    int clipboardKind = -1;
    char clipboardCategory[16] = " ";
    char clipboardType[16] = " ";
    int pageSize = 50;
    int showCommonProcess = 1;
    int showCommonStage = 1;
    int showAgingRules = 1;
};

struct RuleTreeItem {
    int kind = RP_KIND_NONE;
    HlLstElt* element = nullptr;
    int labelEditable = 1;
    char category[16] = "";
    char type[16] = "";
    std::string icon;   // the name of the node's icon in the module RLDEF
};

void RLIST_InitTree(void* window);
void RLIST_TermTree(void* window);
int RLIST_RequestRules(void* window, int commandId);
void RLIST_FillTree(void* window, int laterPage);
void RLIST_EnableButtons(void* window);
int RLIST_CountNodes(void* window, int countKind);
TVIEW_Node* RLIST_FindNode(void* window, WFTINODE node, int kind);
void RLIST_SetMoreKey(void* window, const char* key);
const char* RLIST_GetMoreKey(void* window);
RuleTreeState* RLIST_GetTreeState(void* window);
void S_ReadCriteria(void* window);
// The workflow node of a tree node (null for the root or a node without an item).
WFTINODE RLIST_NodeOf(TVIEW_Node* node);
int RLIST_GetNodeKind(TVIEW_Node* node);
// Tree nodes for workflow nodes (the group nodes included), placed under parent after a sibling.
TVIEW_Node* S_AddProcessNode(void* window, HlLstElt* element, TVIEW_Node* after);
TVIEW_Node* S_AddStageNode(void* window, TVIEW_Node* processNode, HlLstElt* element, TVIEW_Node* after);
TVIEW_Node* S_AddRuleNode(void* window, TVIEW_Node* stageNode, HlLstElt* element, TVIEW_Node* after);
// Client-made group nodes: the common process (with its common stage) and a process's common or
// aging stage, status ' ', at the front of their lists.
void S_AddCommonProcess(void* window);
void S_AddGroupStage(void* window, TVIEW_Node* processNode, const char* stageId);
// The node's label without trailing blanks, read from its name field.
std::string S_NodeName(WFTINODE node, int kind);
std::string S_Field(WFTINODE node, const char* field, int selector);
void S_SetField(WFTINODE node, const char* field, const char* text, int selector);
// Sets a tree node's icon by name from the module RLDEF (journaled when the tree is shown).
void S_SetNodeIcon(TVIEW_Node* node, const char* icon);
const char* S_GetNodeIconName(TVIEW_Node* node);
// Writes the tree (labels and icons of processes and stages, rule counts) to the journal.
void S_JournalTree(void* window);

// ---- Rule tree: editing and saving ------------------------------------------------------------
void S_ProcessTreeMenuItem(void* window, TVIEW_Node* node, int id);
void S_GetInsertRights(void* window, TVIEW_Node* node, int* process, int* stage, int* rule);
int S_CanCut(void* window, TVIEW_Node* node);
int S_CanCopy(void* window, TVIEW_Node* node);
int S_CanPaste(void* window, TVIEW_Node* node);
int S_InsertNode(void* window, TVIEW_Node* node, int id, int after);
void S_CopyNode(void* window, TVIEW_Node* node);
void S_CutNode(void* window, TVIEW_Node* node);
void S_PasteNode(void* window, TVIEW_Node* node);
void S_ClearClipboard(void* window);
void S_RenameNode(void* tree);
int S_VerifyLabel(void* window, TVIEW_Node* node, const char* label, WFTINODE wfNode, int kind, int fromTree);
int S_IsLabelUnique(void* window, TVIEW_Node* node, const char* label);
int S_CheckInitialStages(WFTIINSTANCE instance);
int S_ProcessRules(void* window);
int S_SaveRules(void* window);

// ---- Rule tree: events ------------------------------------------------------------------------
void S_InstallTreeNfys(void* window);
int S_TreeNfy(void* tree, int event);
void RLIST_SelectNode(void* window, TVIEW_Node* node);
TVIEW_Node* S_GetSelectedNode(void* tree);
void S_ShowNodeDetail(void* tree);
int RLIST_CheckPendingChanges(void* window, int processPage, int rulePage);
void RLIST_SetWinTitle(void* tree);

// ---- Process and stage page -------------------------------------------------------------------
void EDTPS_InstallProcs(void* window);
int EDTPS_AskApplyChanges(void* window, int ask);
int EDTPS_CheckApply(void* window);
void EDTPS_FreePage(void* window);
void EDTPS_ShowStatus(void* window, const char* text);
// The tree's side of the page: copies the edited node's fields into the tree node's process or
// stage and redraws it; inserts a process or stage beside the selection.
void RLIST_RefreshPSNode(void* window, TVIEW_Node* treeNode, WFTINODE edited, int kind);
void S_InsertBesideSelection(void* window, int after);

// ---- Rule page -----------------------------------------------------------------------------------
void RULE_InstallProcs(void* window);
int RULE_AskApplyChanges(void* window, int saving);
int RULE_ApplyRule(void* window, void* area);
void RULE_SetApplyRevertState(void* window);
int RULE_ToggleDefault(void* button);
int RULE_CheckName(void* window);
void RULE_DestroyCopies(void* window);
int RULE_CountConditions(WFTINODE rule);
int RULE_CountActions(WFTINODE rule);
// The tree's side of the rule page: a rule node's icon from the applied rule; cutting a rule node.
void RLIST_RefreshRuleIcon(void* window, TVIEW_Node* node, WFTINODE rule);
void S_DeleteRuleNode(void* window, TVIEW_Node* node);

// The rule page's working copy and its changed mark (rule status 'C'), and the list box the user
// last worked in.
WFTINODE RULE_GetWorkRule(void* window);
void RULE_MarkRuleChanged(void* window);
// Keeps a new rule shown on the page pending (Apply and Revert offered, leaving asks) while it
// lacks what Apply requires, so that it reaches the host only through Apply's checks.
void RULE_HoldIncompleteRule(void* window);
void* RULE_GetCurrentList(void* window);
void RULE_SetCurrentList(void* window, void* lbox);
void RULE_FillConditionList(void* lbox);
// ---- Condition and action lists of the rule page -------------------------------------------------
void RULE_InstallListProcs(void* window);
void* RULE_ConditionList(void* window);
void* RULE_ActionList(void* window);
void* RULE_ActionPage(void* window);
void RULE_ReloadList(void* lbox);
void RULE_SetCondCommands(void* lbox);
void RULE_SetActCommands(void* lbox);
// Cut, copy and paste of the selected rows of a list box through its clipboard (at most 200 nodes).
void RULE_CutRows(void* lbox, void* page);
void RULE_CopyRows(void* lbox, void* page);
void RULE_PasteBefore(void* lbox, void* page);
void RULE_PasteAfter(void* lbox, void* page);
void RULE_ClearClipboard(void* lbox);
void RULE_ClearClipboards(void* window);
// 1 when every node of the list's clipboard has the working copy's work type.
int RULE_ClipboardFits(void* lbox);
// Asks whether the action page's edits are applied before another action is chosen: 1 go on, 0 stay.
int RULE_AskApplyAction(void* window, void* lbox);

// ---- Condition window ----------------------------------------------------------------------------
// Runs the condition window on a condition node (a new one without element, or a copy of the
// condition at `element`): 0 when OK put it into the rule, 1 when cancelled.
int COND_LoadDisplayCondition(WFTINODE node, HlLstElt* element, int aging);
// The press procedure of the rule page's two date-flag radio buttons: the rule and its page changed.
int S_RuleDateFlagButNfy(void* button, int event);
// A sibling of the object named after it: the name with the suffix (direction 1) or cut before it (0).
void* SELC_FindRelatedObject(void* object, const char* suffix, int direction);
// The range window on a 62-character block (from-value in the first 31, to-value in the last 31)
// and the value window on a text: 1 (and the caller's data changed) on OK, 0 on Cancel.
int RANGE_Run(char* block);
int WVAL_Run(std::string* value);
// The list window on a list of values (at most 100): 1 and the caller's list replaced on OK.
int CLIST_Run(std::vector<std::string>* values);
// The date window on an eight-digit date text (blank or impossible: January 1, 1996): 1 and the
// text replaced by the chosen "%04d%02d%02d" on OK.
int WDATE_Run(std::string* date);

// ---- Setup navigator and options --------------------------------------------------------------
void* WDSETUP_CreateNavigator(void* mainWin);
int WDSETUP_RunOptions(void* window);
// A table leaf's window: a new one on the table for the application (1 when shown), or, with the
// leaf option, the last table window of the application brought to the table (1 when it dealt
// with the leaf, 0 when a new window is wanted). The toolbar menu goes to the window shown.
int WDSETUP_OpenTableWin(void* mainWin, const char* table, const char* application, void* menu);
int WDSETUP_ReuseTableWin(const char* table, const char* application, void* menu);
// Writes the navigator's two keys into the user's INI file.
bool WDSETUP_SaveSettings(const rulepad::DesignerOptions& settings);
