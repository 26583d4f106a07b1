// The rule tree's behaviour between the user and the tree's data: the procedures of the tree, the
// list buttons, the criteria fields and the listing panel; the selection and the hand-over of the
// selected node to its detail page; the window title naming the selected node.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "rulepad/rldef.h"
#include "rulepad/rulepad.h"

namespace {

// Climbs the parent chain, starting with the object itself, until it meets a rules window. The
// result is nullptr for an object that sits in no such window, so callers have to test it.
void* S_WindowOf(void* object) {
    for (void* o = object; o; o = RES_GetParent(o))
        if (S_IsRulesDefWin(o)) return o;
    return nullptr;
}

// A group node is one whose item forbids label editing. A null node, or a node without an item,
// counts as not a group.
bool S_IsGroupNode(TVIEW_Node* node) {
    auto* item = node ? static_cast<RuleTreeItem*>(TVIEW_GetNodeItem(node)) : nullptr;
    return item && !item->labelEditable;
}

void S_HidePages(void* window) {
    for (void* o : {RLIST_RuleBook(window), RLIST_PSPage(window), RLIST_ApplyBut(window), RLIST_RevertBut(window)})
        if (o) VOBJ_Hide(o);
}

int S_DefaultButtonNfy(void* button, int event) { return CLASS_GetDefNfy(RES_GetClass(button))(button, event); }

// One procedure serves Retrieve, More and Save; the button is told apart by comparing it with the
// window's own pointers. A press is answered with 1 and never reaches the default procedure, while
// every other event does.
int S_ListButtonNfy(void* button, int event) {
    if (event == KEV_DESTROY) {
        // Only the More button holds something: the continuation key.
        std::free(RES_GetClient(button));
        // The pointer is cleared before the default procedure runs, so nothing that follows can
        // reach the freed block. For a button that holds nothing, free on a null pointer does
        // nothing.
        RES_SetClient(button, nullptr);
        return S_DefaultButtonNfy(button, event);
    }
    if (event != KEV_PRESS) return S_DefaultButtonNfy(button, event);
    void* window = S_WindowOf(button);
    if (!window) return 1;
    if (button == RLIST_RetrieveBut(window)) {
        // The continuation key is dropped before the command runs, so a fresh retrieve does not
        // carry on from where an earlier listing stopped. More leaves the key alone for that
        // reason.
        RLIST_SetMoreKey(window, nullptr);
        RLIST_ProcessMenuItem(window, 4097, nullptr);
    } else if (button == RLIST_MoreBut(window)) {
        RLIST_ProcessMenuItem(window, 4098, nullptr);
    } else if (button == RLIST_SaveBut(window)) {
        RLIST_ProcessMenuItem(window, 4099, nullptr);
    }
    return 1;
}

int S_HelpButtonNfy(void* button, int event) {
    if (event == KEV_PRESS) CHELP_QueryFieldHelp(button);
    return S_DefaultButtonNfy(button, event);
}

// Each change of text in a criteria field acts as a press of Retrieve, provided that button exists
// and is enabled. The press goes through S_ListButtonNfy, so the continuation key is reset here as
// well. The default procedure runs first and its result is what the caller gets.
int S_CriteriaTEdNfy(void* ted, int event) {
    int rc = CLASS_GetDefNfy(RES_GetClass(ted))(ted, event);
    if (event == KEV_TEXT_CHANGED) {
        void* window = S_WindowOf(ted);
        if (window && RLIST_RetrieveBut(window) && VOBJ_IsEnabled(RLIST_RetrieveBut(window)))
            RES_Notify(RLIST_RetrieveBut(window), KEV_PRESS);
    }
    return rc;
}

// Frees the node items of a subtree.
void S_FreeItems(TVIEW_Node* node) {
    // Children go first, then the node's own item. The item pointer is set to null afterwards, so
    // a later KEV_NODE_DELETED for the same node would only delete a null pointer.
    for (int i = 0; i < TVIEW_GetChildCount(node); ++i) S_FreeItems(TVIEW_GetRelative(nullptr, node, TVIEW_CHILD, i));
    delete static_cast<RuleTreeItem*>(TVIEW_GetNodeItem(node));
    TVIEW_SetNodeItem(node, nullptr);
}

int S_ListPanelNfy(void* panel, int event) {
    if (event == KEV_DESTROY) {
        // The tree state of a window destroyed without a close of its own.
        if (auto* state = static_cast<RuleTreeState*>(RES_GetClient(panel))) {
            // The state owns both the clipboard node and the criteria, so they are released before
            // the state itself; afterwards their pointers would be lost.
            if (state->clipboardNode) WftiDestroyWFPSNode(state->clipboardNode);
            delete state->criteria;
            delete state;
            RES_SetClient(panel, nullptr);
        }
        return CLASS_GetDefNfy(RES_GetClass(panel))(panel, event);
    }
    void* window = S_WindowOf(panel);
    // While a label is being edited, keys 8 and 10 hand the focus back to the tree and stop here,
    // so the panel's default handling does not act on them.
    if (event == KEV_KEY && window && TVIEW_GetEditState(RLIST_Tree(window)) == TVIEW_EDIT_LABEL &&
        (EVT_GetKey() == 8 || EVT_GetKey() == 10)) {
        VOBJ_SetFocus(RLIST_Tree(window));
        return 1;
    }
    return CLASS_GetDefNfy(RES_GetClass(panel))(panel, event);
}

// After a key moved the selection: the page of the node now selected.
void S_ShowAfterKey(void* window, void* tree) {
    // The raised flag makes the KEV_NODE_SELECTED branch of S_TreeNfy show the detail page even if
    // the node is already recorded as shown. It is lowered again at once so that later events go
    // back to the plain comparison.
    RLIST_SetSelecting(window, 1);
    RES_Notify(tree, KEV_NODE_SELECTED);
    RLIST_SetSelecting(window, 0);
}

// Decides which keys the tree control may handle itself. Anything not passed to TVIEW_DefNfy
// explicitly is swallowed by returning 1, including unknown keys. With nothing selected, node is
// null, so each case tests it before use.
int S_TreeKey(void* window, void* tree) {
    TVIEW_Node* node = S_GetSelectedNode(tree);
    TVIEW_Node* root = TVIEW_GetRoot(tree);
    switch (EVT_GetKey()) {
        case 1:
            if (node && (EVT_GetModifiers() & 0x20) && std::strchr("ABLMNPRS", std::toupper(EVT_GetChar())))
                return TVIEW_DefNfy(tree, KEV_KEY);
            return 1;
        case 2: {
            // The right is tested before the command is issued. A refused or unknown letter still
            // returns 1 and so does not reach the tree's default handling.
            if (!node) return 1;
            int c = std::toupper(EVT_GetChar());
            if (c == 'C' && S_CanCopy(window, node)) RLIST_ProcessMenuItem(window, 4108, nullptr);
            else if (c == 'V' && S_CanPaste(window, node)) RLIST_ProcessMenuItem(window, 4109, nullptr);
            else if (c == 'X' && S_CanCut(window, node)) RLIST_ProcessMenuItem(window, 4107, nullptr);
            return 1;
        }
        case 5:
            if (!node || node == root) return 1;
            if (S_CanCut(window, node)) S_CutNode(window, node);
            else STBAR_SetHighlightText("This node is protected and cannot be deleted.");
            return 1;
        case 21:
        case 22:
            // Unapplied page edits are settled before the selection moves, because the page is
            // about to be loaded for another node. Any answer other than 1 leaves the selection
            // where it is.
            if (RLIST_CheckPendingChanges(window, 1, 0) != 1) return 1;
            // On the root's first child key 21 is ignored, and the selection stays on that node.
            if (EVT_GetKey() == 21 && node == TVIEW_GetRelative(tree, root, TVIEW_FIRST_CHILD, 0)) return 1;
            TVIEW_DefNfy(tree, KEV_KEY);
            S_ShowAfterKey(window, tree);
            return 1;
        case 23:
            // Key 23 works in two steps: an expanded node with children is collapsed and stays
            // selected; only on the next press does the default handling run and the page follow.
            if (node && TVIEW_IsExpanded(node) && TVIEW_GetChildCount(node) > 0) {
                TVIEW_Expand(tree, node, 0);
                return 1;
            }
            // A node directly below the root is left alone, since its parent is the root, which
            // has no detail page.
            if (node && TVIEW_GetRelative(tree, node, TVIEW_PARENT, 0) != root) {
                TVIEW_DefNfy(tree, KEV_KEY);
                S_ShowAfterKey(window, tree);
            }
            return 1;
        case 24:
            // The counterpart of key 23: a collapsed node with children is opened first, and only
            // an open or childless node passes the key on to the default handling.
            if (node && !TVIEW_IsExpanded(node) && TVIEW_GetChildCount(node) > 0) {
                TVIEW_Expand(tree, node, 1);
                return 1;
            }
            TVIEW_DefNfy(tree, KEV_KEY);
            S_ShowAfterKey(window, tree);
            return 1;
        default: return 1;
    }
}

// A right click: the pop-up menu with the rights of the node, its choice run as a tree command.
void S_RunPopup(void* window, TVIEW_Node* node) {
    void* menu = RLIST_GetPopupMenu(window);
    if (!menu) return;
    int process = 0, stage = 0, rule = 0;
    // The three rights start at 0, so an insert command stays disabled unless this call grants it.
    S_GetInsertRights(window, node, &process, &stage, &rule);
    MENU_SetItemEnabled(menu, 4104, process);
    MENU_SetItemEnabled(menu, 4105, stage);
    MENU_SetItemEnabled(menu, 4106, rule);
    MENU_SetItemEnabled(menu, 4107, S_CanCut(window, node));
    MENU_SetItemEnabled(menu, 4108, S_CanCopy(window, node));
    MENU_SetItemEnabled(menu, 4109, S_CanPaste(window, node));
    int id = MENU_Popup(menu, window);
    // Only a positive id counts as a choice. The command runs on the node handed in, which is the
    // one whose rights were just used for the menu.
    if (id > 0) S_ProcessTreeMenuItem(window, node, id);
}

}  // namespace

// Takes the first entry of the selection list, or nullptr when it is empty. The list itself must
// be disposed of here, as callers receive only the node.
TVIEW_Node* S_GetSelectedNode(void* tree) {
    DynArray* selected = TVIEW_GetSelNodes(tree);
    TVIEW_Node* node = ARR_Count(selected) > 0 ? static_cast<TVIEW_Node*>(ARR_Get(selected, 0)) : nullptr;
    ARR_Dispose(selected);
    return node;
}

// Selects a node from code and makes it the only selection. The selecting flag is up during the
// calls that follow, so a selection event raised meanwhile loads the page even for the node
// already shown.
void RLIST_SelectNode(void* window, TVIEW_Node* node) {
    if (!node) return;
    void* tree = RLIST_Tree(window);
    TVIEW_UnselectAll(tree);
    RLIST_SetSelecting(window, 1);
    TVIEW_SelectNode(tree, node, 1);
    TVIEW_ShowNode(tree, node);
    TVIEW_SetFocusNode(tree, node);
    TVIEW_Update(tree);
    RLIST_SetSelecting(window, 0);
}

// Returns 1 when the caller may go on. Only the kind of the current node decides which page is
// asked: kind 0 the rule page, kinds 6 and 7 the process page, and anything else passes unasked.
int RLIST_CheckPendingChanges(void* window, int processPage, int rulePage) {
    int kind = RLIST_GetCurKind(window);
    if (kind == 0) return RULE_AskApplyChanges(window, rulePage);
    // The question is put first in every case. An answer of 0 blocks the caller while a node is
    // shown, but turns into 1 when no shown node is recorded.
    if (kind == 6 || kind == 7) return EDTPS_AskApplyChanges(window, processPage) == 1 || !RLIST_GetShownTreeNode(window) ? 1 : 0;
    return 1;
}

void S_ShowNodeDetail(void* tree) {
    void* window = S_WindowOf(tree);
    TVIEW_Node* node = S_GetSelectedNode(tree);
    if (!window || !node) return;
    // Recorded first, because the KEV_NODE_SELECTED branch compares against it to decide whether
    // the page needs loading again.
    RLIST_SetShownTreeNode(window, node);
    int kind = RLIST_GetNodeKind(node);
    WFTINODE wf = RLIST_NodeOf(node);
    auto* item = static_cast<RuleTreeItem*>(TVIEW_GetNodeItem(node));
    if (kind == 0) {
        // The list's current element and the window's current node are set before the page is
        // notified, so the page finds the new node in place when it loads.
        HlLstSetCurrent(WftiGetRuleList(WftiGetRuleParent(wf)), item->element);
        RLIST_SetCurNode(window, wf, 0);
        if (void* page = RLIST_RulePage(window)) RES_NotifyData(page, 10001, const_cast<char*>("NOFULLMSG"));
        for (void* o : {RLIST_RuleBook(window), RLIST_ApplyBut(window), RLIST_RevertBut(window)})
            if (o) VOBJ_Show(o);
        if (void* o = RLIST_RuleBook(window)) VOBJ_SetEditable(o, 1);
        if (void* o = RLIST_PSPage(window)) VOBJ_Hide(o);
    } else if (kind == 6 || kind == 7) {
        // A process is looked up in the instance's list, a stage in the list of the process that
        // owns it; the element stored in the tree item must belong to that same list.
        HlLst* list = kind == 6 ? WftiGetProcessList(RLIST_GetInstance(window)) : WftiGetStageList(WftiGetStageParent(wf));
        HlLstSetCurrent(list, item->element);
        RLIST_SetCurNode(window, wf, kind);
        if (void* panel = RLIST_PSPanel(window)) RES_Notify(panel, 10001);
        for (void* o : {RLIST_RuleBook(window), RLIST_ApplyBut(window), RLIST_RevertBut(window)})
            if (o) VOBJ_Hide(o);
        if (void* o = RLIST_RulePage(window)) VOBJ_SetEditable(o, 1);
        if (void* o = RLIST_PSPage(window)) VOBJ_Show(o);
    }
    RLIST_RefreshCommands(window);
}

// Rebuilds the title from its base each time, so repeated calls do not make it grow. "Rules -
// Intake - A*" is cut at the first hyphen and trimmed to "Rules" before the new parts are added.
// The base title must therefore contain no hyphen of its own. Without a data node only the base
// remains.
void RLIST_SetWinTitle(void* tree) {
    void* window = S_WindowOf(tree);
    if (!window) return;
    std::string title = WIN_GetTitle(window) ? WIN_GetTitle(window) : "";
    title = title.substr(0, title.find('-'));
    while (!title.empty() && title.back() == ' ') title.pop_back();
    TVIEW_Node* node = S_GetSelectedNode(tree);
    WFTINODE wf = RLIST_NodeOf(node);
    int kind = RLIST_GetNodeKind(node);
    if (wf) {
        std::string label = TVIEW_GetNodeText(node);
        if (!label.empty()) title += " - " + label;
        // The four fields come from the rule itself for kind 0 and from the process for the other
        // kinds: a node of kind 6 is its own owner, while a stage goes up to its parent. Empty
        // fields leave no separator behind.
        WFTINODE owner = kind == 0 ? wf : kind == 6 ? wf : WftiGetStageParent(wf);
        int selector = kind == 0 ? 0 : 6;
        for (const char* field : {"WORK_CATEGORY", "WORK_TYPE", "SEC1_CODE", "SEC2_CODE"}) {
            std::string value = S_Field(owner, field, selector);
            if (!value.empty()) title += " - " + value;
        }
        // A node whose status is anything but a blank is marked with a star at the end of the
        // title.
        if (WftiGetWFNodeStatus(wf) != ' ') title += "*";
    }
    WIN_SetTitle(window, title.c_str());
}

void S_InstallTreeNfys(void* window) {
    if (void* tree = RLIST_Tree(window)) RES_SetNfy(tree, S_TreeNfy);
    for (void* button : {RLIST_RetrieveBut(window), RLIST_MoreBut(window), RLIST_SaveBut(window)})
        if (button) RES_SetNfy(button, S_ListButtonNfy);
    if (void* help = RLIST_HelpBut(window)) RES_SetNfy(help, S_HelpButtonNfy);
    if (void* panel = RLIST_ListPanel(window)) RES_SetNfy(panel, S_ListPanelNfy);
    for (void* ted : {RLIST_ProcessNameTEd(window), RLIST_AgencyTEd(window), RLIST_WorkTypeTEd(window), RLIST_OrgTEd(window)})
        if (ted) RES_SetNfy(ted, S_CriteriaTEdNfy);
}

int S_TreeNfy(void* tree, int event) {
    void* window = S_WindowOf(tree);
    switch (event) {
        case KEV_CREATE: {
            // The default handling goes first, and the extra option is then added to the bits
            // already set instead of replacing them.
            int rc = TVIEW_DefNfy(tree, event);
            TVIEW_SetOptions(tree, TVIEW_GetOptions(tree) | 0x40);
            TVIEW_SetSelMode(tree, 2);
            return rc;
        }
        case KEV_KEY:
            // Keys get the special treatment only while the tree itself has the focus; otherwise,
            // or outside a rules window, the control's own handling applies.
            if (!window || !VOBJ_HasFocus(tree)) return TVIEW_DefNfy(tree, event);
            return S_TreeKey(window, tree);
        case KEV_FIELD_FOCUS: {
            int rc = TVIEW_DefNfy(tree, event);
            if (window) RLIST_UpdateEditMenu(window);
            return rc;
        }
        case KEV_ACTIVATE: {
            int rc = TVIEW_DefNfy(tree, event);
            VOBJ_SetFocus(tree);
            return rc;
        }
        case KEV_EDIT_BEGIN: {
            // Group nodes keep their labels; any other label takes at most 30 characters. The rename
            // shows the node's page afresh, so unapplied page edits are settled first, as on a click.
            TVIEW_Node* node = TVIEW_GetFocusNode(tree);
            if (!node || S_IsGroupNode(node) || !window || RLIST_CheckPendingChanges(window, 1, 0) != 1) {
                VOBJ_ConsumeKey(tree);
                return 1;
            }
            if (void* editor = TVIEW_GetLabelEditor(tree)) TED_SetMaxChars(editor, 30);
            return TVIEW_DefNfy(tree, event);
        }
        case KEV_EDIT_END:
            S_RenameNode(tree);
            return TVIEW_DefNfy(tree, event);
        case KEV_MOUSE_DOWN: {
            // The group test comes first, so pressing a selected group again asks no question. It
            // applies to button 1 only; a right click on that group can still open the menu.
            TVIEW_Node* hit = TVIEW_GetHit(tree);
            // A refused click (a group node pressed again, or pending changes the user kept) is
            // consumed so that the selection stays where it is.
            if ((EVT_GetButton() == 1 && hit && TVIEW_IsSelected(hit) && S_IsGroupNode(hit)) || !window ||
                RLIST_CheckPendingChanges(window, 1, 0) != 1) {
                VOBJ_ConsumeMouse(tree);
                return 1;
            }
            if (EVT_GetButton() == 3) {
                // The node under the pointer is selected before the menu opens, so page and title
                // match the node the command will act on. A click beside the nodes keeps the
                // selection and passes a null node on.
                if (hit) RLIST_SelectNode(window, hit);
                S_RunPopup(window, hit);
                return 1;
            }
            return TVIEW_DefNfy(tree, event);
        }
        case KEV_NODE_SELECTED: {
            int rc = TVIEW_DefNfy(tree, event);
            if (!window) return rc;
            TVIEW_Node* node = S_GetSelectedNode(tree);
            if (!node || node == TVIEW_GetRoot(tree)) {
                // With the root or nothing selected there is no detail to show: the root is
                // recorded as the shown node, both pages are notified and the page controls are
                // hidden.
                RLIST_SetShownTreeNode(window, TVIEW_GetRoot(tree));
                for (void* page : {RLIST_RulePage(window), RLIST_PSPanel(window)})
                    if (page) RES_Notify(page, 10004);
                S_HidePages(window);
            } else if (node != RLIST_GetShownTreeNode(window) || RLIST_GetSelecting(window)) {
                // Reached for a node other than the shown one, or while the selecting flag is up.
                // An ordinary event for the node already shown does not load its page again.
                S_ShowNodeDetail(tree);
            }
            RLIST_SetWinTitle(tree);
            RLIST_UpdateEditMenu(window);
            return rc;
        }
        case KEV_DESTROY:
            // The items are freed while the nodes can still be walked, that is, before the default
            // handling of the destroy event.
            S_FreeItems(TVIEW_GetRoot(tree));
            return TVIEW_DefNfy(tree, event);
        case KEV_NODE_DELETED: {
            auto* node = static_cast<TVIEW_Node*>(RES_GetNfyData(tree));
            int rc = TVIEW_DefNfy(tree, event);
            if (node) {
                delete static_cast<RuleTreeItem*>(TVIEW_GetNodeItem(node));
                TVIEW_SetNodeItem(node, nullptr);
                // A deleted node must not stay recorded as shown, since a new node could receive
                // the same address and would then be taken for the one already on the page.
                if (window && RLIST_GetShownTreeNode(window) == node) RLIST_SetShownTreeNode(window, nullptr);
            }
            return rc;
        }
        default: return TVIEW_DefNfy(tree, event);
    }
}
