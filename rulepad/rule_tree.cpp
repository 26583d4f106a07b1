// The rule tree of a Rules Definition window: the listing's state, the work categories, the
// criteria, Retrieve and More page by page, drawing the tree (with the designer's group nodes and
// the completeness icons) from the instance's lists, the list buttons and the continuation key.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "platform/kit/kittest.h"
#include "rulepad/rldef.h"
#include "rulepad/rulepad.h"
#include "utilbox/prof.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// Strips trailing blanks only. Leading ones stay, and an all-blank value becomes the empty string.
std::string S_Trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Never writes past size: a longer value is cut to size - 1 bytes plus the terminating zero, and
// the caller is not told.
void S_Copy(char* to, size_t size, const std::string& from) { std::snprintf(to, size, "%s", from.c_str()); }

// Deletes every combo item whose value matches no work category of the host; false when the host
// gives none.
bool S_FillWorkCategories(void* window, void* box) {
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    WMGR_SetWaitState(window, 1);
    bool ok = false;
    std::set<std::string> categories;
    // A result of 0 or below counts as success here and a positive one as an error. Unless records
    // came back as well, the box is left untouched and the caller gets false.
    if (WftiGetWFData(instance, 3, 0, "1", nullptr, nullptr, nullptr) <= 0 && WftiGetNumRecs(instance, nullptr) > 0) {
        WFTIROWS rows = WftiGetWFInfoStruct(instance);
        for (int row = 0; row < WftiGetNumRecs(instance, nullptr); ++row) {
            char value[RLX_FIELD_BUFFER_SIZE] = "";
            if (WftiGetMiscField(rows, "WORK_CATEGORY", value, 0, row, 5, nullptr) != 0) continue;
            std::string text = S_Trim(value);
            // Both sides are trimmed and upper-cased before they are compared, so a box item
            // "Claims" is kept when the host sends "CLAIMS  ".
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            categories.insert(text);
        }
        // The loop steps on only past an item it keeps. After a deletion it tests the current item
        // again, so it relies on CBOX_DeleteItem leaving the following item current; an extra
        // CBOX_Next there would skip one.
        for (CBOX_First(box); CBOX_IsValid(box);) {
            std::string item = CBOX_GetCurText(box) ? CBOX_GetCurText(box) : "";
            for (char& c : item) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (!categories.count(S_Trim(item))) CBOX_DeleteItem(box);
            else CBOX_Next(box);
        }
        ok = true;
    }
    WMGR_SetWaitState(window, 0);
    return ok;
}

// The rows asked per page: 50, or the window module's text "RULELINES" when it is a number.
int S_PageSize() {
    const char* text = RES_GetString("RLDEF", "RULELINES");
    if (!text) return 50;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // The whole text has to be a number above zero: "25" gives 25, while "25 rows", "0" and "-5"
    // fall back to 50.
    return end != text && *end == '\0' && value > 0 ? static_cast<int>(value) : 50;
}

std::string S_IniFile(void* window) {
    _ProfileRec* profile = CWIN_GetProfile(CWIN_GetMainWin(window));
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    return ini ? ini : "";
}

void S_SetStatus(const char* text) { STBAR_SetHighlightText(text); }

std::string S_TedText(void* ted) { return ted && TED_GetText(ted) ? S_Trim(TED_GetText(ted)) : std::string(); }

RuleTreeItem* S_Item(TVIEW_Node* node) { return node ? static_cast<RuleTreeItem*>(TVIEW_GetNodeItem(node)) : nullptr; }

TVIEW_Node* S_Insert(void* tree, TVIEW_Node* parent, TVIEW_Node* after, const std::string& label, RuleTreeItem* item) {
    return TVIEW_InsertNode(tree, parent, after, label.c_str(), item);
}

// Builds the item that a process or stage tree node carries. Category and type come from the
// process in both cases, so for a stage the caller passes the parent's process. The caller owns
// the item until S_Insert succeeds and must delete it when no node comes back.
RuleTreeItem* S_NewItem(int kind, HlLstElt* element, int editable, WFTINODE process) {
    auto* item = new RuleTreeItem;
    item->kind = kind;
    item->element = element;
    item->labelEditable = editable;
    if (process) {
        S_Copy(item->category, sizeof item->category, S_Field(process, "WORK_CATEGORY", 6));
        S_Copy(item->type, sizeof item->type, S_Field(process, "WORK_TYPE", 6));
    }
    return item;
}

}  // namespace

// ---- Small helpers --------------------------------------------------------------------------------

std::string S_Field(WFTINODE node, const char* field, int selector) {
    // An empty result can mean a null node, a failed read or a field that is really blank; callers
    // cannot tell these apart. The selector has to fit the node: 6 for a process, 7 for a stage, 0
    // for a rule.
    char buffer[RLX_FIELD_BUFFER_SIZE] = "";
    if (!node || WftiGetMiscField(node, field, buffer, 0, 0, selector, nullptr) != 0) return std::string();
    return S_Trim(buffer);
}

void S_SetField(WFTINODE node, const char* field, const char* text, int selector) {
    if (node) WftiSetMiscField(node, field, text, 0, 0, selector, nullptr);
}

std::string S_NodeName(WFTINODE node, int kind) {
    return S_Field(node, kind == 6 ? "PROCESS_NAME" : kind == 7 ? "STAGE_NAME" : "RULE_NAME", kind);
}

void S_SetNodeIcon(TVIEW_Node* node, const char* icon) {
    void* picture = RES_Get("RLDEF", icon);
    TVIEW_SetNodeIcon(node, picture, picture);
    // The name is kept beside the picture because S_GetNodeIconName, and through it the journal,
    // reads it back from the item. The node must therefore already carry its item when the icon is
    // set.
    if (RuleTreeItem* item = S_Item(node)) item->icon = icon;
}

const char* S_GetNodeIconName(TVIEW_Node* node) {
    RuleTreeItem* item = S_Item(node);
    return item ? item->icon.c_str() : "";
}

// The answer is reached through the list element the item points to, not copied, so it holds only
// while that element is still in the instance's lists.
WFTINODE RLIST_NodeOf(TVIEW_Node* node) {
    RuleTreeItem* item = S_Item(node);
    return item && item->element ? static_cast<WFTINODE>(item->element->data) : nullptr;
}

// A tree node without an item gives -1, since 0 is already the kind of a rule.
int RLIST_GetNodeKind(TVIEW_Node* node) {
    RuleTreeItem* item = S_Item(node);
    return item ? item->kind : -1;
}

// The state hangs on the list panel as client data from RLIST_InitTree until RLIST_TermTree.
// Outside that span the result is null.
RuleTreeState* RLIST_GetTreeState(void* window) {
    void* panel = RLIST_ListPanel(window);
    return panel ? static_cast<RuleTreeState*>(RES_GetClient(panel)) : nullptr;
}

void RLIST_SetMoreKey(void* window, const char* key) {
    void* more = RLIST_MoreBut(window);
    if (!more) return;
    // The More button owns a heap copy of the key, made with strdup and freed here on replacement.
    // A pointer obtained earlier from RLIST_GetMoreKey is dead after this call, so copy the text
    // first if it is still needed.
    std::free(RES_GetClient(more));
    RES_SetClient(more, key ? strdup(key) : nullptr);
}

const char* RLIST_GetMoreKey(void* window) {
    void* more = RLIST_MoreBut(window);
    return more ? static_cast<const char*>(RES_GetClient(more)) : nullptr;
}

int RLIST_CountNodes(void* window, int countKind) {
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    return instance ? rulepad::CountNodes(instance, countKind) : 0;
}

// Copies the controls into the state's criteria buffers. A control that is missing or empty yields
// an empty string, so a value from an earlier retrieval does not linger.
void S_ReadCriteria(void* window) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    if (!state || !state->criteria) return;
    RuleCriteria* c = state->criteria;
    std::string category;
    if (c->categoryBox && CBOX_IsValid(c->categoryBox) && CBOX_GetCurText(c->categoryBox))
        category = S_Trim(CBOX_GetCurText(c->categoryBox));
    S_Copy(c->category, sizeof c->category, category);
    S_Copy(c->processName, sizeof c->processName, S_TedText(c->processNameTEd));
    S_Copy(c->agency, sizeof c->agency, S_TedText(c->agencyTEd));
    S_Copy(c->type, sizeof c->type, S_TedText(c->typeTEd));
    S_Copy(c->organization, sizeof c->organization, S_TedText(c->organizationTEd));
}

// ---- Set-up and end -----------------------------------------------------------------------------

void RLIST_InitTree(void* window) {
    if (!S_FillWorkCategories(window, RLIST_CategoryBox(window))) {
        RP_Info("The \"Workflow Rule Listing\" window could not be opened because\nno valid Work Categories could be "
                "retrieved for this application.");
        ERR_FailSilent();
    }
    auto* state = new RuleTreeState;
    // The state has to be on the panel before S_AddCommonProcess runs below, because
    // S_AddProcessNode looks it up there and reads its flags.
    RES_SetClient(RLIST_ListPanel(window), state);
    rulepad::DesignerOptions options = rulepad::ReadDesignerOptions(S_IniFile(window));
    state->showCommonProcess = options.showCommonProcess;
    state->showCommonStage = options.showCommonStage;
    state->showAgingRules = options.showAgingRule;
    auto* c = new RuleCriteria;
    c->categoryBox = RLIST_CategoryBox(window);
    c->processNameTEd = RLIST_ProcessNameTEd(window);
    c->agencyTEd = RLIST_AgencyTEd(window);
    c->typeTEd = RLIST_WorkTypeTEd(window);
    c->organizationTEd = RLIST_OrgTEd(window);
    state->criteria = c;
    state->pageSize = S_PageSize();
    // With the common process shown, the tree starts with one node, and selecting it gives the
    // detail pages something to display. Without it the tree starts empty, so the pages and their
    // Apply and Revert buttons are hidden.
    if (state->showCommonProcess) {
        S_AddCommonProcess(window);
        TVIEW_Node* root = TVIEW_GetRoot(RLIST_Tree(window));
        RLIST_SelectNode(window, TVIEW_GetRelative(RLIST_Tree(window), root, TVIEW_FIRST_CHILD, 0));
    } else {
        for (void* o : {RLIST_RuleBook(window), RLIST_PSPage(window), RLIST_ApplyBut(window), RLIST_RevertBut(window)})
            if (o) VOBJ_Hide(o);
    }
}

void RLIST_TermTree(void* window) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    // With no state there is nothing to save or free, so a second call does nothing.
    if (!state) return;
    _ProfileRec* profile = CWIN_GetProfile(CWIN_GetMainWin(window));
    rulepad::DesignerOptions options;
    // The flags are copied out of the state, so the saving has to come before the state is deleted
    // at the end.
    options.showCommonProcess = state->showCommonProcess;
    options.showCommonStage = state->showCommonStage;
    options.showAgingRule = state->showAgingRules;
    const char* profileFile = profile ? ProfGetProfileFile(profile) : nullptr;
    // Saved as the window closes: a failure can only be said.
    if (!rulepad::SaveListingFlags(profileFile ? profileFile : "", S_IniFile(window), options))
        RP_Info("The listing options could not be saved. Please check the error log.");
    S_ClearClipboard(window);
    if (void* tree = RLIST_Tree(window)) {
        // The first child is asked for again after each deletion, because the node just deleted
        // can no longer lead to its neighbour. The root itself stays.
        TVIEW_Node* root = TVIEW_GetRoot(tree);
        while (TVIEW_Node* child = TVIEW_GetRelative(tree, root, TVIEW_FIRST_CHILD, 0)) TVIEW_DeleteNode(tree, child);
    }
    RLIST_SetMoreKey(window, nullptr);
    // The criteria go first, as they are reached through the state. Clearing the panel's client
    // data afterwards makes RLIST_GetTreeState return null instead of a pointer to freed memory.
    delete state->criteria;
    delete state;
    RES_SetClient(RLIST_ListPanel(window), nullptr);
}

// ---- Retrieve, More and the common tail ---------------------------------------------------------

namespace {

// The retrieval's process name is a 30-byte field of the host's request.
constexpr size_t kRequestNameBytes = 30;

// Counts bytes, not characters, after dropping trailing blanks. Thirty one-byte letters fit;
// twenty-nine of them plus one two-byte character make 31 bytes and do not. For an all-blank name
// find_last_not_of gives npos, npos + 1 wraps to 0, and the whole text is erased, so it fits.
bool S_ProcessNameFits(const char* name) {
    std::string text = name ? name : "";
    text.erase(text.find_last_not_of(' ') + 1);
    return text.size() <= kRequestNameBytes;
}

// Sets the request's fields; false, with the host interface's word, when it refused one.
bool S_SetRequestFields(WFTIINSTANCE instance, const RuleCriteria* c, const RuleTreeState* state, std::string* refusal) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "rule_tree", "RLIST_RequestRules", "RULEPAD", "setting the rules request");
    char code[8];
    std::snprintf(code, sizeof code, "%02d", 1);
    // The first field that is refused ends the lambda with its code, and the remaining ones are
    // not set. The sub-function code "01" is set last, only after all four fields were accepted.
    // The text for the user comes from the record, not from the code.
    int failed = ElogCatch(&rec, [&] {
        const std::pair<const char*, const char*> fields[] = {
            {"PROCESS_NAME", c->processName},
            {"COMMON_PROCESS_FLAG", state->showCommonProcess ? "Y" : "N"},
            {"COMMON_STAGE_FLAG", state->showCommonStage ? "Y" : "N"},
            {"AGING_FLAG", state->showAgingRules ? "Y" : "N"}};
        for (const auto& [name, value] : fields)
            if (int rc = WftiSetRulesRequestField(instance, name, value, &rec)) return rc;
        return WftiSetHeaderField(instance, "WFTI_SUB_FUNC_CD", code, &rec);
    });
    if (failed) *refusal = rec.text;
    return !failed;
}

}  // namespace

// Command 4099 goes straight to saving, 4097 is a fresh Retrieve, and any other command is treated
// as More. The wait state set below must be lifted on every way out, so a new early return needs
// its own WMGR_SetWaitState(window, 0).
int RLIST_RequestRules(void* window, int commandId) {
    if (commandId == 4099) return S_SaveRules(window);
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    RuleTreeState* state = RLIST_GetTreeState(window);
    if (!instance || !state) return 0;
    WMGR_SetWaitState(window, 1);
    EBOX_SetSourceWin(window, 0);
    for (void* page : {RLIST_RulePage(window), RLIST_PSPanel(window)})
        if (page) RES_Notify(page, 10004);
    // Only Retrieve reads the controls. More goes on with the criteria of the last Retrieve, even
    // if the user has typed something else since, so that the level worked out below still belongs
    // to the listing being continued.
    if (commandId == 4097) S_ReadCriteria(window);
    RuleCriteria* c = state->criteria;
    // Checked before the transaction is opened, so a name that is too long costs no host call and
    // leaves the present tree as it was. The return value is 0 here but 1 when the host interface
    // refuses the request.
    if (commandId == 4097 && !S_ProcessNameFits(c->processName)) {
        RP_Info("The process name is too long to retrieve by: the host takes at most 30 characters, and fewer when "
                "a character takes more than one byte (such as \u00DC or \u20AC).");
        S_SetStatus("No rules were retrieved.");
        WMGR_SetWaitState(window, 0);
        return 0;
    }
    // The transaction is opened before S_SetRequestFields, which fills in the fields of its
    // request.
    WftiOpenFunctionSpecificTran(instance, "WRPMFUNC", nullptr);
    std::string refusal;
    if (!S_SetRequestFields(instance, c, state, &refusal)) {
        RP_Info(("The rules could not be retrieved: the host interface refused the request (" + refusal + ").").c_str());
        S_SetStatus("No rules were retrieved.");
        WMGR_SetWaitState(window, 0);
        return 1;
    }
    int level = rulepad::RetrievalLevel({c->category, c->type, c->agency, c->organization});
    int result = commandId == 4097 ? WftiGetRules(instance, level, c->category, c->type, c->agency, c->organization,
                                                  state->pageSize, nullptr)
                                   : WftiGetMoreRules(instance, level, state->pageSize, nullptr);
    // The tree is redrawn whenever there are records, whatever the result says. With none, the old
    // tree stays on screen and only the status text changes.
    if (WftiGetNumRecs(instance, nullptr) != 0) RLIST_FillTree(window, commandId == 4097 ? 0 : 1);
    else if (commandId == 4097) S_SetStatus("No records were returned by the host.");
    else S_SetStatus("No more entries.");
    if (EBOX_RetrieveWftiMessages(window, instance) > 0) EBOX_SetSourceWin(window, 1);
    // Comes after the other status texts so that an error replaces them. The buttons follow last,
    // because their state depends on the lists and on whether the host has more.
    if (result > 0) S_SetStatus("An error has occurred in the requested host transaction.\nSee ERROR.LOG file for details.");
    RLIST_EnableButtons(window);
    WMGR_SetWaitState(window, 0);
    return result;
}

// ---- Drawing the tree -----------------------------------------------------------------------------

void S_AddCommonProcess(void* window) {
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    WFTINODE process = WftiCreatePSNode(instance, 6);
    if (!process) return;
    S_SetField(process, "PROCESS_ID", rulepad::kCommonId, 6);
    S_SetField(process, "PROCESS_NAME", " ", 6);
    S_SetField(process, "PROCESS_ENABLED_FLAG", "Y", 6);
    // The blank status keeps this made-up node from looking like a change the user has to save.
    WftiSetWFNodeStatus(process, ' ');
    HlLst* list = WftiGetProcessList(instance);
    // Once inserted, the node is left to the list; only a failed insertion leaves it to be
    // destroyed here. The new node is expected at the head of the list, which is why list->head is
    // passed on as its element.
    if (WftiInsertProcessNode(instance, process, list->head, nullptr) != 0) {
        WftiDestroyWFPSNode(process);
        return;
    }
    TVIEW_Node* node = S_AddProcessNode(window, list->head, nullptr);
    void* tree = RLIST_Tree(window);
    if (!TVIEW_IsExpanded(TVIEW_GetRoot(tree))) TVIEW_Expand(tree, TVIEW_GetRoot(tree), 1);
    // No tree node comes back when the state hides the common process, and then there is no parent
    // to hang the common stage on.
    if (node) S_AddGroupStage(window, node, rulepad::kCommonId);
}

// Serves both the common and the aging stage; stageId decides which. The stage is put into the
// process's list as well as the tree, so a later redraw from the same list finds it and does not
// add a second one.
void S_AddGroupStage(void* window, TVIEW_Node* processNode, const char* stageId) {
    WFTINODE process = RLIST_NodeOf(processNode);
    WFTINODE stage = process ? WftiCreatePSNode(process, 7) : nullptr;
    if (!stage) return;
    S_SetField(stage, "STAGE_ID", stageId, 7);
    S_SetField(stage, "STAGE_NAME", " ", 7);
    HlLst* stages = WftiGetStageList(process);
    if (WftiInsertStageNode(process, stage, stages->head, nullptr) != 0) {
        WftiDestroyWFPSNode(stage);
        return;
    }
    WftiSetWFNodeStatus(stage, ' ');
    S_AddStageNode(window, processNode, stages->head, nullptr);
}

// Draws one process and keeps the continuation key, which carries knowledge from one page to the
// next. The key is the process id, with "||I||" behind it when no missing initial stage need be
// reported. For example, incomplete "P100" with an initial stage leaves "P100||I||"; if the next
// page completes it, its flag becomes 2 and the key is cleared. Returns null when the process is
// hidden or the insertion fails.
TVIEW_Node* S_AddProcessNode(void* window, HlLstElt* element, TVIEW_Node* after) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    void* tree = RLIST_Tree(window);
    WFTINODE process = static_cast<WFTINODE>(element->data);
    int complete = WftiGetWFPSNodeCompleteFlag(process);
    std::string label = S_Field(process, "PROCESS_NAME", 6);
    const char* icon = nullptr;
    int editable = 1;
    TVIEW_Node* parent = TVIEW_GetRoot(tree);
    if (rulepad::IsCommonProcess(process)) {
        // Returns before the key is touched, so the common process never disturbs the continuation
        // of an ordinary one.
        if (!state->showCommonProcess) return nullptr;
        label = "Common Process Rules";
        icon = complete == 1 ? "WfProcessCommonIcon" : "WfProcessCommonNotCompleteIcon";
        editable = 0;
        after = nullptr;
    } else {
        std::string id = S_Field(process, "PROCESS_ID", 6);
        const char* key = RLIST_GetMoreKey(window);
        // Copied because RLIST_SetMoreKey below frees the text that key points to.
        std::string more = key ? key : "";
        bool continues = !more.empty() && !id.empty() && more.rfind(id, 0) == 0;
        bool initialSeen = more.size() >= 5 && more.compare(more.size() - 5, 5, "||I||") == 0;
        if (complete == 1) {
            if (continues) {
                icon = "WfProcessNotCompleteIcon1";
                // The host calls the process complete, but this page holds only its later part.
                // Flag 2 records that the initial stage came on an earlier page, 3 that it was not
                // seen there. InitialStageQuestion passes over 2 but still asks about 3.
                WftiSetWFPSNodeCompleteFlag(process, initialSeen ? 2 : 3);
            } else {
                std::string enabled = S_Field(process, "PROCESS_ENABLED_FLAG", 6);
                icon = strcasecmp(enabled.c_str(), "Y") == 0 ? "WfProcessIcon" : "WfProcessDisabledIcon";
            }
            RLIST_SetMoreKey(window, nullptr);
        } else if (complete == 2 || complete == 3) {
            // The flag was already replaced on an earlier drawing of this page. It is left alone,
            // since the key that it was worked out from is gone by now.
            RLIST_SetMoreKey(window, nullptr);
            icon = "WfProcessNotCompleteIcon1";
        } else {
            // Flag 4 is the counterpart of 2 for a process that is still incomplete: its initial
            // stage was on an earlier page and need not be on this one.
            if (continues && initialSeen) WftiSetWFPSNodeCompleteFlag(process, 4), complete = 4;
            bool ordinary = false, initial = false;
            HlLst* stages = WftiGetStageList(process);
            for (HlLstElt* e = stages ? stages->head : nullptr; e; e = e->next) {
                auto* s = static_cast<WFTINODE>(e->data);
                if (rulepad::IsCommonStage(s) || rulepad::IsAgingStage(s)) continue;
                ordinary = true;
                initial = initial || rulepad::IsInitialStage(s);
            }
            // The mark is also given when the page shows no ordinary stage at all, for instance
            // only an aging stage, because that says nothing against an initial stage. It is
            // withheld when ordinary stages are there and none is initial.
            bool mark = initial || !ordinary || WftiGetWFNodeStatus(process) == 'D' || complete == 4;
            RLIST_SetMoreKey(window, (id + (mark ? "||I||" : "")).c_str());
            icon = "WfProcessNotCompleteIcon";
        }
    }
    auto* item = S_NewItem(6, element, editable, process);
    TVIEW_Node* node = S_Insert(tree, parent, after, label, item);
    if (!node) {
        // The tree did not take the item over, so it is freed here.
        delete item;
        return nullptr;
    }
    S_SetNodeIcon(node, icon);
    return node;
}

// Returns null when the stage is a group that the state hides, or when the insertion fails;
// RLIST_FillTree then leaves out its rules too. Any completeness flag other than 0 counts as
// complete here, unlike for a process.
TVIEW_Node* S_AddStageNode(void* window, TVIEW_Node* processNode, HlLstElt* element, TVIEW_Node* after) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    WFTINODE stage = static_cast<WFTINODE>(element->data);
    bool complete = WftiGetWFPSNodeCompleteFlag(stage) != 0;
    std::string label = S_Field(stage, "STAGE_NAME", 7);
    const char* icon;
    int editable = 1;
    if (rulepad::IsCommonStage(stage)) {
        if (!state->showCommonStage) return nullptr;
        label = "Common Stage Rules";
        icon = complete ? "WfStageCommonIcon" : "WfStageCommonNotCompleteIcon";
        editable = 0;
        // The common stage ignores the position it was given, while the aging stage keeps the
        // caller's.
        after = nullptr;
    } else if (rulepad::IsAgingStage(stage)) {
        if (!state->showAgingRules) return nullptr;
        label = "Aging Rules";
        icon = complete ? "WfStageAgeIcon" : "WfStageAgeNotCompleteIcon";
        editable = 0;
    } else if (rulepad::IsInitialStage(stage)) {
        icon = complete ? "WfStageInitialIcon" : "WfStageInitialNotCompleteIcon";
    } else {
        icon = complete ? "WfStageIcon" : "WfStageNotCompleteIcon";
    }
    auto* item = S_NewItem(7, element, editable, RLIST_NodeOf(processNode));
    TVIEW_Node* node = S_Insert(RLIST_Tree(window), processNode, after, label, item);
    if (!node) {
        delete item;
        return nullptr;
    }
    S_SetNodeIcon(node, icon);
    return node;
}

TVIEW_Node* S_AddRuleNode(void* window, TVIEW_Node* stageNode, HlLstElt* element, TVIEW_Node* after) {
    WFTINODE rule = static_cast<WFTINODE>(element->data);
    // Only an exact "N" disables a rule, so a blank or unreadable flag shows it as enabled. For a
    // process it is the other way round: anything but "Y" or "y" shows it as disabled.
    bool disabled = S_Field(rule, "ENABLED_FLAG", 0) == "N";
    const char* icon = WftiRuleIsDefault(rule) ? (disabled ? "WfRuleDefaultDisabledIcon" : "WfRuleDefaultIcon")
                                               : (disabled ? "WfRuleDisabledIcon" : "WfRuleIcon");
    auto* item = new RuleTreeItem;
    item->kind = 0;
    item->element = element;
    // Unlike a stage, a rule has its own category and type, so the item is built here and not by
    // S_NewItem.
    S_Copy(item->category, sizeof item->category, S_Field(rule, "WORK_CATEGORY", 0));
    S_Copy(item->type, sizeof item->type, S_Field(rule, "WORK_TYPE", 0));
    TVIEW_Node* node = S_Insert(RLIST_Tree(window), stageNode, after, S_Field(rule, "RULE_NAME", 0), item);
    if (!node) {
        delete item;
        return nullptr;
    }
    S_SetNodeIcon(node, icon);
    return node;
}

// Rebuilds the whole tree from the instance's lists. Nodes with status 'D' are left out together
// with everything below them, but stay in the lists for the save to count and send.
void RLIST_FillTree(void* window, int laterPage) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    void* tree = RLIST_Tree(window);
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    TVIEW_Node* root = TVIEW_GetRoot(tree);
    TVIEW_UnselectAll(tree);
    // The shown and current nodes are reset before the deletion below, as they would otherwise
    // refer to tree nodes that no longer exist.
    RLIST_SetShownTreeNode(window, nullptr);
    RLIST_SetCurNode(window, nullptr, RP_KIND_NONE);
    while (TVIEW_Node* child = TVIEW_GetRelative(tree, root, TVIEW_FIRST_CHILD, 0)) TVIEW_DeleteNode(tree, child);
    bool commonSeen = false;
    HlLst* processes = WftiGetProcessList(instance);
    for (HlLstElt* pe = processes ? processes->head : nullptr; pe; pe = pe->next) {
        auto* process = static_cast<WFTINODE>(pe->data);
        if (!process || WftiGetWFNodeStatus(process) == 'D') continue;
        bool common = rulepad::IsCommonProcess(process);
        commonSeen = commonSeen || common;
        TVIEW_Node* pnode = S_AddProcessNode(window, pe, TVIEW_GetRelative(tree, root, TVIEW_LAST_CHILD, 0));
        if (!pnode) continue;
        bool agingSeen = false, commonStageSeen = false;
        for (HlLstElt* se = WftiGetStageList(process)->head; se; se = se->next) {
            auto* stage = static_cast<WFTINODE>(se->data);
            // Noted before the status test, so a group stage that is marked 'D' still counts as
            // present and is not created anew below.
            agingSeen = agingSeen || (stage && rulepad::IsAgingStage(stage));
            commonStageSeen = commonStageSeen || (stage && rulepad::IsCommonStage(stage));
            if (!stage || WftiGetWFNodeStatus(stage) == 'D') continue;
            TVIEW_Node* snode = S_AddStageNode(window, pnode, se, TVIEW_GetRelative(tree, pnode, TVIEW_LAST_CHILD, 0));
            if (!snode) continue;
            for (HlLstElt* re = WftiGetRuleList(stage)->head; re; re = re->next) {
                auto* rule = static_cast<WFTINODE>(re->data);
                if (rule && WftiGetWFNodeStatus(rule) != 'D')
                    S_AddRuleNode(window, snode, re, TVIEW_GetRelative(tree, snode, TVIEW_LAST_CHILD, 0));
            }
        }
        if (!common) {
            // Added only after the walk over the stages, so the list does not change under it.
            // Each group goes to the head of the list, so adding the aging stage first leaves the
            // common stage in front of it.
            if (!agingSeen && state->showAgingRules) S_AddGroupStage(window, pnode, rulepad::kAgingId);
            if (!commonStageSeen && state->showCommonStage) S_AddGroupStage(window, pnode, rulepad::kCommonId);
        }
    }
    // A later page does not get a common process of its own; only a first page that lacks one
    // does.
    if (!commonSeen && state->showCommonProcess && !laterPage) S_AddCommonProcess(window);
    TVIEW_Expand(tree, root, 1);
    RLIST_SelectNode(window, TVIEW_GetRelative(tree, root, TVIEW_FIRST_CHILD, 0));
    TVIEW_Update(tree);
    S_JournalTree(window);
}

void RLIST_EnableButtons(void* window) {
    void* retrieve = RLIST_RetrieveBut(window);
    void* more = RLIST_MoreBut(window);
    void* save = RLIST_SaveBut(window);
    auto enable = [](void* o, bool on) {
        if (!o) return;
        if (on) VOBJ_Enable(o);
        else VOBJ_Disable(o);
    };
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    if (!instance) {
        enable(retrieve, true);
        enable(more, false);
        enable(save, false);
        RLIST_RefreshCommands(window);
        return;
    }
    // Kind 5 counts the nodes not marked for deletion. While there are some, Save needs at least
    // one changed node and More depends on the host. In the other branch the tree is either empty,
    // which turns both off, or wholly marked: with three nodes all 'D', kind 0 gives 3 and both
    // are on, so the deletions can be saved.
    if (RLIST_CountNodes(window, 5) > 0) {
        enable(save, RLIST_CountNodes(window, 6) > 0);
        enable(more, WftiIsMoreData(instance, nullptr) != 0);
    } else {
        enable(more, RLIST_CountNodes(window, 0) != 0);
        enable(save, RLIST_CountNodes(window, 0) > 0);
    }
    RLIST_RefreshCommands(window);
}

// Searches breadth first, level by level, and compares node pointers, not ids or names. A node
// that is in the lists but not drawn, being hidden or marked 'D', gives null.
TVIEW_Node* RLIST_FindNode(void* window, WFTINODE node, int kind) {
    void* tree = RLIST_Tree(window);
    std::vector<TVIEW_Node*> pending{TVIEW_GetRoot(tree)};
    while (!pending.empty()) {
        TVIEW_Node* at = pending.front();
        pending.erase(pending.begin());
        if (RLIST_GetNodeKind(at) == kind && RLIST_NodeOf(at) == node) return at;
        for (int i = 0; i < TVIEW_GetChildCount(at); ++i) pending.push_back(TVIEW_GetRelative(tree, at, TVIEW_CHILD, i));
    }
    return nullptr;
}

// The tree as the journal shows it: each process and stage with its icon and status, and how many
// rules each stage shows (with the labels of rules not yet stored).
void S_JournalTree(void* window) {
    void* tree = RLIST_Tree(window);
    TVIEW_Node* root = TVIEW_GetRoot(tree);
    kit::JournalLine("tree " + std::string(WIN_GetTitle(window) ? WIN_GetTitle(window) : ""));
    for (int p = 0; p < TVIEW_GetChildCount(root); ++p) {
        TVIEW_Node* pn = TVIEW_GetRelative(tree, root, TVIEW_CHILD, p);
        kit::JournalLine(std::string("  ") + TVIEW_GetNodeText(pn) + " [" + S_GetNodeIconName(pn) + "]");
        for (int s = 0; s < TVIEW_GetChildCount(pn); ++s) {
            TVIEW_Node* sn = TVIEW_GetRelative(tree, pn, TVIEW_CHILD, s);
            std::string line = std::string("    ") + TVIEW_GetNodeText(sn) + " [" + S_GetNodeIconName(sn) + "] " +
                               std::to_string(TVIEW_GetChildCount(sn)) + " rules";
            for (int r = 0; r < TVIEW_GetChildCount(sn); ++r) {
                TVIEW_Node* rn = TVIEW_GetRelative(tree, sn, TVIEW_CHILD, r);
                WFTINODE rule = RLIST_NodeOf(rn);
                // Any status but blank adds the label, so a stage with three rules, one of them
                // new and called "Route", ends in "3 rules +Route".
                if (rule && WftiGetWFNodeStatus(rule) != ' ') line += std::string(" +") + TVIEW_GetNodeText(rn);
            }
            kit::JournalLine(line);
        }
    }
}

// Brings an edited process or stage back into the node that the tree shows. Other kinds and null
// nodes are ignored.
void RLIST_RefreshPSNode(void* window, TVIEW_Node* treeNode, WFTINODE edited, int kind) {
    WFTINODE node = RLIST_NodeOf(treeNode);
    if (!node || !edited || (kind != 6 && kind != 7)) return;
    static const char* const processFields[] = {"PROCESS_NAME", "PROCESS_ID", "PROCESS_DESCP", "PROCESS_START_MM",
                                                "PROCESS_START_DD", "PROCESS_START_YY", "PROCESS_END_MM", "PROCESS_END_DD",
                                                "PROCESS_END_YY", "PROCESS_DATE_FLAG", "PROCESS_ENABLED_FLAG"};
    static const char* const stageFields[] = {"STAGE_NAME", "STAGE_ID", "STAGE_DESCP", "INITIAL_STAGE_FLAG"};
    void* tree = RLIST_Tree(window);
    if (kind == 6) {
        for (const char* field : processFields) {
            std::string value = S_Field(edited, field, 6);
            // An empty value is written as one blank, so clearing a field in the editor also
            // clears it in the node; S_Field trims it back to empty on reading.
            S_SetField(node, field, value.empty() ? " " : value.c_str(), 6);
        }
    } else {
        for (const char* field : stageFields) {
            std::string value = S_Field(edited, field, 7);
            S_SetField(node, field, value.empty() ? " " : value.c_str(), 7);
        }
    }
    // Copied after the fields, so the node ends with the edited node's status whatever the writes
    // above did to it.
    WftiSetWFNodeStatus(node, WftiGetWFNodeStatus(edited));
    TVIEW_SetNodeText(tree, treeNode, S_NodeName(node, kind).c_str());
    if (kind == 6) {
        S_SetNodeIcon(treeNode, strcasecmp(S_Field(node, "PROCESS_ENABLED_FLAG", 6).c_str(), "Y") == 0 ? "WfProcessIcon"
                                                                                                   : "WfProcessDisabledIcon");
    } else if (!rulepad::IsCommonStage(node) && !rulepad::IsAgingStage(node)) {
        bool complete = WftiGetWFPSNodeCompleteFlag(node) != 0;
        bool initial = rulepad::IsInitialStage(node);
        S_SetNodeIcon(treeNode, initial ? (complete ? "WfStageInitialIcon" : "WfStageInitialNotCompleteIcon")
                                        : (complete ? "WfStageIcon" : "WfStageNotCompleteIcon"));
    }
    RLIST_SetWinTitle(tree);
    TVIEW_Update(tree);
    // The copied status can change the counts by which Save is enabled.
    RLIST_EnableButtons(window);
}
