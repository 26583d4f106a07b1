// The action page of the rule page: one action of the rule being edited (its kind, routing
// priority and destinations), the new-action and delete-action buttons, and the writing of the
// action's destinations into its node group (the action node and the type-5 nodes after it).
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dkl/shell/dkl.h"
#include "rulepad/act.h"
#include "rulepad/act_message_rec.h"
#include "rulepad/act_message_win.h"
#include "rulepad/act_model.h"
#include "dkl/shell/chelp.h"
#include "rulepad/rldef.h"
#include "rulepad/rulepad.h"
#include "utilbox/parse.h"

namespace {

// Shows one action of the current rule, lets the user change it and writes it back to the action's
// nodes. The page and its fields share three events: 10001 loads from the nodes, 10000 stores into
// them and 10004 clears. This record, kept as the panel's client data, tells the handlers which
// action, list element and rule they work on. Accepting a changed page validates it, empties the
// old destinations and only then sends 10000, because storing places the first destination in the
// action node and appends the others after it. Loading must not count as a user's change, so the
// combo boxes carry a mark in their client data while a stored item is being selected.
struct ActionPageRec {
    WFTINODE action = nullptr;
    WFTINODE rule = nullptr;
    HlLstElt* actionElt = nullptr;
    int changed = 0;
    int destPlaced = 0;
    void* variablesMenu = nullptr;
};

// Positions inside the action page panel.
enum { kKind = 1, kPriorityMate = 2, kPriority = 3, kDestBut = 4, kSubjectBut = 5, kSaveSubject = 6, kTextBut = 7,
       kSaveText = 8, kDestField = 9, kSubject = 10, kText = 11, kNewAction = 12, kDeleteAction = 13, kHelp = 14,
       kSubjectStatus = 15, kTextStatus = 16 };
enum { kActionsPage = 2 };

// Starts with the object itself, so passing the window returns it. The result is null when no
// rules window is among the parents.
void* S_Window(void* object) {
    for (void* o = object; o; o = RES_GetParent(o))
        if (S_IsRulesDefWin(o)) return o;
    return nullptr;
}
ActionPageRec* S_Rec(void* panel) { return panel ? static_cast<ActionPageRec*>(RES_GetClient(panel)) : nullptr; }
ActionPageRec* S_PageOf(void* object) { return S_Rec(ACT_ActionPage(S_Window(object))); }
void* S_Child(void* window, int position) {
    void* panel = ACT_ActionPage(window);
    return panel ? RES_GetChild(panel, position) : nullptr;
}
DestinationFieldRec* S_DestRec(void* field) { return field ? static_cast<DestinationFieldRec*>(RES_GetClient(field)) : nullptr; }

std::string S_Trim(std::string text) {
    // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}
std::string S_Text(void* ted) { return ted && TED_GetText(ted) ? TED_GetText(ted) : std::string(); }

// A null node and a failed read both give an empty string; callers cannot tell them from an empty
// field.
std::string S_ActionField(WFTINODE node, const char* field) {
    if (!node) return {};
    char buffer[1024] = "";
    if (WftiGetMiscField(node, field, buffer, 0, 0, 3, nullptr) != 0) return {};
    return buffer;
}
int S_SetActionField(ActionPageRec* page, const char* field, const char* text) {
    if (!page || !page->action) return 1;
    return WftiSetMiscField(page->action, field, text, 0, 0, 3, nullptr);
}

// The value of a combo box's current item: a kind's code, a priority's text.
std::string S_ItemValue(void* box) {
    if (!box || !CBOX_IsValid(box)) return {};
    // An item with data is identified by its id, one without by its text. Both are read from the
    // current item, which need not be the selected one.
    if (CBOX_GetCurData(box)) return std::to_string(CBOX_GetCurId(box));
    return CBOX_GetCurText(box) ? CBOX_GetCurText(box) : "";
}
// Returns 0 when nothing is selected. It moves the box's current item to the selection first,
// because S_ItemValue reads the current item.
int S_CurrentKind(void* window) {
    void* box = S_Child(window, kKind);
    if (!box || !CBOX_HasSel(box)) return 0;
    CBOX_GoToIndex(box, CBOX_GetSelIndex(box));
    return std::atoi(S_ItemValue(box).c_str());
}

void S_SetEditable(void* window, std::initializer_list<int> positions, int flag) {
    for (int p : positions)
        if (void* o = S_Child(window, p)) VOBJ_SetEditable(o, flag);
}
void S_SetState(void* object, int state) {
    if (!object) return;
    if (state) VOBJ_Enable(object);
    else VOBJ_Disable(object);
}

// The rule was changed on this page: the rule page's mark, the page's own, Apply and Revert.
void S_MarkChanged(void* window) {
    RULE_MarkRuleChanged(window);
    // Without the page's own mark ACT_AcceptActionPage returns early and the edits never reach the
    // nodes.
    if (ActionPageRec* page = S_Rec(ACT_ActionPage(window))) page->changed = 1;
    RULE_SetApplyRevertState(window);
}

void S_ShowActionMessage(const std::string& text) {
    if (text.empty()) {
        STBAR_SetMessage1("");
        STBAR_UnHighLightMsg();
        return;
    }
    STBAR_HighLightMsg();
    STBAR_SetMessage1(text.c_str());
}

// ---- Destination field -----------------------------------------------------------------------------

void S_ShowDestinations(void* field, int kind, bool onLoad) {
    DestinationFieldRec* rec = S_DestRec(field);
    if (!rec) return;
    bool unchanged = false;
    std::string text = rulepad::DestFieldText(kind, onLoad, rec->entries, rec->process, rec->stage, &unchanged);
    // A kind outside 1 to 6, such as 0 for no selection, keeps the text that is already shown.
    if (unchanged) return;
    TED_SetText(field, text.c_str());
    TED_SetCursor(field, 0);
}

void S_ClearDestRec(DestinationFieldRec* rec) {
    if (!rec) return;
    rec->entries.clear();
    rec->process[0] = '\0';
    rec->stage[0] = '\0';
}

// Writes up to 257 bytes including the terminator, so the slot must be at least that large; a
// longer entry is cut.
void S_SetEntry(char* slot, const std::string& entry) { std::snprintf(slot, 257, "%s", entry.c_str()); }

// Reads the action's node group back into the field's record.
void S_ReloadDestinations(void* field) {
    DestinationFieldRec* rec = S_DestRec(field);
    ActionPageRec* page = S_PageOf(field);
    // Clearing comes before the checks, so a page without an action ends up with an empty record
    // and not with the previous action's destinations.
    S_ClearDestRec(rec);
    if (!rec || !page || !page->action || WftiGetWFNodeType(page->action) != 4) return;
    HlLst* actions = WftiGetRuleActions(page->rule);
    if (actions && page->actionElt) HlLstSetCurrent(actions, page->actionElt);
    // The action node, then each destination node (type 5) that follows it.
    HlLstElt* e = page->actionElt;
    for (WFTINODE node = page->action; node;) {
        // The code decides where the node's value goes: 0 to 7 are appended in node order, while
        // process and stage have one slot each, so a later node replaces an earlier one. A node
        // with code -1 adds nothing.
        int code = rulepad::DestCodeOf(S_ActionField(node, "WORK_DEST_TYPE"), S_ActionField(node, "WORK_DEST_ID_IND"));
        if (code >= 0 && code <= 7) rec->entries.push_back(rulepad::DestEntry(S_ActionField(node, "WORK_DEST_ID"), code));
        else if (code == 8) S_SetEntry(rec->process, rulepad::DestEntry(S_ActionField(node, "INITIAL_PROCESS_ID"), 8));
        else if (code == 9) S_SetEntry(rec->stage, rulepad::DestEntry(S_ActionField(node, "NEW_STAGE_ID"), 9));
        e = e ? e->next : nullptr;
        // The group ends at the first element that is not type 5 or at the end of the list. For
        // node types 4, 5, 5, 4 the loop reads three nodes and leaves the second action alone.
        node = e && WftiGetWFNodeType(static_cast<WFTINODE>(e->data)) == 5 ? static_cast<WFTINODE>(e->data) : nullptr;
    }
}

// Writes one destination: the first into the action node, every further one into a clone of it
// (type 5) placed at the end of the action's node group.
void S_WriteDestination(void* window, const char* field, const std::string& value, const char* type, const char* indicator) {
    ActionPageRec* page = S_Rec(ACT_ActionPage(window));
    if (!page || !page->action || WftiGetWFNodeType(page->action) != 4) return;
    HlLst* actions = WftiGetRuleActions(page->rule);
    if (!actions) return;
    HlLstElt* insertion = actions->head;
    if (page->actionElt) {
        HlLstSetCurrent(actions, page->actionElt);
        // Skips the destinations already placed, so each new clone goes behind them and the nodes
        // keep the order of the entries.
        insertion = page->actionElt->next;
        while (insertion && WftiGetWFNodeType(static_cast<WFTINODE>(insertion->data)) == 5) insertion = insertion->next;
    }
    auto put = [&](WFTINODE node) {
        WftiSetMiscField(node, field, value.c_str(), 0, 0, 3, nullptr);
        WftiSetMiscField(node, "WORK_DEST_TYPE", type, 0, 0, 3, nullptr);
        WftiSetMiscField(node, "WORK_DEST_ID_IND", indicator, 0, 0, 3, nullptr);
    };
    // S_ClearActionDestinations sets this flag to 0 before a store. With three entries the first
    // fills the action node and sets the flag, and the other two become clones.
    if (page->destPlaced == 0) {
        page->destPlaced = 1;
        put(page->action);
        WftiSetWFNodeType(page->action, 4);
        return;
    }
    WFTINODE clone = WftiCloneWFNode(RLIST_GetInstance(window), page->action, nullptr);
    if (!clone) return;
    put(clone);
    // Type 5 is what S_ReloadDestinations, S_OwningAction and S_ClearActionDestinations use to
    // tell a further destination from an action.
    WftiSetWFNodeType(clone, 5);
    WftiInsertNode(actions, insertion, clone, page->rule, nullptr);
    // Puts the list back on the action, so its current element does not depend on the insertion.
    if (page->actionElt) HlLstSetCurrent(actions, page->actionElt);
}

// An entry that does not split, or whose code is outside 0 to 9, writes nothing and leaves
// destPlaced alone, so the next valid entry can still take the action node.
void S_WriteCoded(void* window, const std::string& entry) {
    std::string value;
    int code = -1;
    if (!rulepad::SplitDestEntry(entry, &value, &code)) return;
    const rulepad::DestStorage* storage = rulepad::DestStorageOf(code);
    if (storage) S_WriteDestination(window, storage->field, value, storage->type, storage->indicator);
}

// The selected kind picks the part of the record that is written: the stage for 5, the process for
// 6, the list for 1 to 3. Parts left over from another kind stay in the record but do not reach
// the nodes. Kind 4 writes blanks over the destination fields.
void S_StoreDestinations(void* field) {
    void* window = S_Window(field);
    DestinationFieldRec* rec = S_DestRec(field);
    if (!rec) return;
    switch (S_CurrentKind(window)) {
        case 4: S_WriteDestination(window, "WORK_DEST_ID", " ", " ", " "); break;
        case 5: if (rec->stage[0]) S_WriteCoded(window, rec->stage); break;
        case 6: if (rec->process[0]) S_WriteCoded(window, rec->process); break;
        case 1: case 2: case 3:
            for (const std::string& entry : rec->entries) S_WriteCoded(window, entry);
            break;
        default: break;
    }
}

int S_DestFieldNfy(void* field, int event) {
    switch (event) {
        case KEV_CREATE: {
            int rc = TED_DefNfy(field, event);
            // ACT_InstallActionPage may have made the record already, so one is created only when
            // the client data is still null.
            if (!RES_GetClient(field)) RES_SetClient(field, new DestinationFieldRec);
            return rc;
        }
        case KEV_DESTROY:
            delete S_DestRec(field);
            RES_SetClient(field, nullptr);
            return TED_DefNfy(field, event);
        case 10001:
            // The record is refilled before the text is built from it. The kind box must have been
            // loaded by then, since its selection decides what is shown.
            S_ReloadDestinations(field);
            S_ShowDestinations(field, S_CurrentKind(S_Window(field)), true);
            return 1;
        case 10000: S_StoreDestinations(field); return 1;
        case 10004:
            S_ClearDestRec(S_DestRec(field));
            TED_Clear(field);
            return 1;
        default: return TED_DefNfy(field, event);
    }
}

// ---- Kind and priority boxes -------------------------------------------------------------------------

void S_SelectStoredItem(void* box, const char* fieldName) {
    ActionPageRec* page = S_PageOf(box);
    if (!page || !page->action) return;
    std::string field = S_ActionField(page->action, fieldName);
    // Index 0 stays chosen when no item matches, so an unknown stored value selects the first
    // item.
    int chosen = 0;
    CBOX_First(box);
    // The counter follows the box's current item, so the match can be reached again by index after
    // the loop.
    for (int i = 0; CBOX_IsValid(box); CBOX_Next(box), ++i)
        if (rulepad::StoredItemMatches(field, S_ItemValue(box))) {
            chosen = i;
            break;
        }
    CBOX_GoToIndex(box, chosen);
    CBOX_Unselect(box);
    CBOX_SelectCur(box);
    RES_Notify(box, 10047);
    // Sent by hand so that the box's own procedure reacts as it does to a user's choice. For the
    // kind box this runs S_KindChanged; the caller's client mark keeps it from counting as an
    // edit.
    RES_Notify(box, KEV_CHOICE_MADE);
}

void S_FillKinds(void* box) {
    ActionPageRec* page = S_PageOf(box);
    // The kinds depend on where the rule sits, so the stage and then the process are looked up
    // through the parents. If either is missing, its test is false and the ordinary kinds are
    // offered.
    WFTINODE stage = page && page->rule ? WftiGetRuleParent(page->rule) : nullptr;
    WFTINODE process = stage ? WftiGetStageParent(stage) : nullptr;
    bool common = process && S_Field(process, "PROCESS_ID", 6) == "********";
    bool aging = stage && S_Trim(S_Field(stage, "STAGE_ID", 7)) == "*****AGE";
    CBOX_First(box);
    while (CBOX_IsValid(box)) CBOX_DeleteItem(box);
    for (const rulepad::ActionKind& kind : rulepad::OfferedKinds(aging, common)) CBOX_AppendItem(box, kind.label, kind.code, 1);
    CBOX_First(box);
}

// What a change of kind does to the page: which fields may be edited, the destinations shown.
void S_KindChanged(void* box, bool byUser) {
    void* window = S_Window(box);
    // An empty value gives 0, which takes the else branch below and leaves the fields editable.
    int k = std::atoi(S_ItemValue(box).c_str());
    // Kinds 3 to 6 carry no subject or text, so those fields are locked and emptied, on loading as
    // well as on a user's choice.
    if (k >= 3 && k <= 6) {
        S_SetEditable(window, {kSubjectBut, kTextBut, kSubject, kText}, 0);
        // Only kind 4 locks the destination button too, because ActionProblem refuses a
        // destination for that kind.
        S_SetEditable(window, {kDestBut}, k != 4);
        S_SetEditable(window, {kKind}, 1);
        for (int p : {kPriority, kPriorityMate}) {
            // Among these four kinds only Route (3) uses a priority.
            S_SetState(S_Child(window, p), k == 3);
            S_SetEditable(window, {p}, k == 3);
        }
        for (int p : {kSubject, kText})
            if (void* ted = S_Child(window, p)) {
                RES_Notify(ted, 10004);
                TED_Clear(ted);
            }
    } else {
        ACT_SetActionFieldsEditable(window, 1);
        if (void* list = ACT_ActionListBox(window)) VOBJ_SetEditable(list, 1);
        for (int p : {kPriority, kPriorityMate}) S_SetState(S_Child(window, p), 1);
        // A user's switch back to a kind with messages reloads subject and text from the node. On
        // loading this is not needed, because ACT_NotifyActionFields sends them 10001 itself after
        // the boxes.
        if (byUser)
            for (int p : {kSubject, kText})
                if (void* ted = S_Child(window, p)) RES_Notify(ted, 10001);
    }
    // Passing false for onLoad empties the text when the user picks kind 4; a load shows the
    // stored entries afterwards through the field's own 10001.
    S_ShowDestinations(S_Child(window, kDestField), k, false);
    if (byUser) S_MarkChanged(window);
}

int S_KindNfy(void* box, int event) {
    switch (event) {
        case 10001:
            S_FillKinds(box);
            // Non-null client data marks a selection made by the program. It has to be set before
            // S_SelectStoredItem sends KEV_CHOICE_MADE and reset afterwards, or later choices by
            // the user would not mark the rule as changed.
            RES_SetClient(box, reinterpret_cast<void*>(1));
            S_SelectStoredItem(box, "RULE_ACTION");
            RES_SetClient(box, nullptr);
            return 1;
        case 10000: S_SetActionField(S_PageOf(box), "RULE_ACTION", S_ItemValue(box).c_str()); return 1;
        case 10004: return 1;
        case KEV_CHOICE_MADE: {
            int rc = CBOX_DefNfy(box, event);
            // Null client data means that the user made the choice.
            S_KindChanged(box, RES_GetClient(box) == nullptr);
            return rc;
        }
        default: return CBOX_DefNfy(box, event);
    }
}

int S_PriorityNfy(void* box, int event) {
    switch (event) {
        case 10001:
            // The same mark as in S_KindNfy: it keeps loading the stored priority from marking the
            // rule as changed.
            RES_SetClient(box, reinterpret_cast<void*>(1));
            S_SelectStoredItem(box, "ROUTING_PRIORITY");
            RES_SetClient(box, nullptr);
            return 1;
        case 10000: {
            std::string value = S_ItemValue(box);
            S_SetActionField(S_PageOf(box), "ROUTING_PRIORITY", value.c_str());
            // The indicator is derived from the value just stored, so the two fields are written
            // together: "9" gives "N", "5" gives "V".
            S_SetActionField(S_PageOf(box), "ROUTING_PRIORITY_IND", rulepad::PriorityIndicator(value).c_str());
            return 1;
        }
        case 10004: return 1;
        case KEV_CHOICE_MADE: {
            int rc = CBOX_DefNfy(box, event);
            if (RES_GetClient(box) == nullptr) S_MarkChanged(S_Window(box));
            return rc;
        }
        default: return CBOX_DefNfy(box, event);
    }
}

// ---- Accepting the page --------------------------------------------------------------------------------

int S_ValidateActionPage(void* window, int report) {
    ActionPageRec* page = S_Rec(ACT_ActionPage(window));
    if (!page) return 0;
    if (!page->action) return 1;
    std::string problem = rulepad::ActionProblem(S_CurrentKind(window), S_Text(S_Child(window, kSubject)),
                                                 S_Text(S_Child(window, kText)), S_Text(S_Child(window, kDestField)));
    if (problem.empty()) return 1;
    if (report) S_ShowActionMessage(problem);
    return 0;
}

// Empties the action's destinations: its own fields and the type-5 nodes of its group.
void S_ClearActionDestinations(ActionPageRec* page) {
    if (!page->action || WftiGetWFNodeType(page->action) != 4) return;
    // The next destination written will go into the action node again instead of a clone.
    page->destPlaced = 0;
    HlLst* actions = WftiGetRuleActions(page->rule);
    if (!actions || !page->actionElt) return;
    HlLstSetCurrent(actions, page->actionElt);
    for (const char* field : {"WORK_DEST_ID", "WORK_DEST_TYPE", "WORK_DEST_ID_IND"})
        WftiSetMiscField(page->action, field, "", 0, 0, 3, nullptr);
    // The element after the action is read anew on each pass, since the deletion has just removed
    // the previous one. The loop ends at the next action or at the end of the list.
    while (HlLstElt* next = page->actionElt->next) {
        if (WftiGetWFNodeType(static_cast<WFTINODE>(next->data)) != 5) break;
        WftiDeleteNode(actions, next, nullptr);
    }
    HlLstSetCurrent(actions, page->actionElt);
}

int S_AcceptAction(void* window) {
    ActionPageRec* page = S_Rec(ACT_ActionPage(window));
    // Validation comes before anything is emptied, so a refused action keeps its destinations in
    // the nodes.
    if (!page || !S_ValidateActionPage(window, 1)) return 0;
    S_ClearActionDestinations(page);
    if (page->rule) WftiSetRuleStatus(page->rule, 'C');
    return 1;
}

// ---- Page and buttons -------------------------------------------------------------------------------------

void S_EmptyFields(void* window) {
    for (int p : {kSubject, kText, kDestField})
        if (void* ted = S_Child(window, p)) TED_Clear(ted);
}

// The action whose node group holds an element: a further destination (type 5) belongs to the
// action before it.
HlLstElt* S_OwningAction(HlLstElt* element) {
    while (element && element->data && WftiGetWFNodeType(static_cast<WFTINODE>(element->data)) == 5) element = element->prev;
    // Null when the element was null or no action precedes it; callers have to check.
    return element;
}

// Events 10000, 10001 and 10004 break out of the switch to the common end, which locks the
// template buttons and returns 1. The other events return from their own case.
int S_PageNfy(void* panel, int event) {
    void* window = S_Window(panel);
    switch (event) {
        case KEV_CREATE: {
            int rc = PANEL_DefNfy(panel, event);
            if (!RES_GetClient(panel)) RES_SetClient(panel, new ActionPageRec);
            return rc;
        }
        case KEV_DESTROY:
            if (ActionPageRec* page = S_Rec(panel)) {
                // The page record owns the variables menu, so it is released before the record
                // goes.
                if (page->variablesMenu) RES_Release(page->variablesMenu);
                delete page;
            }
            RES_SetClient(panel, nullptr);
            return PANEL_DefNfy(panel, event);
        case 10000: ACT_NotifyActionFields(window, 10000, nullptr); break;
        case 10001: {
            ActionPageRec* page = S_Rec(panel);
            WFTINODE rule = RULE_GetWorkRule(window);
            if (page && rule) {
                HlLst* actions = WftiGetRuleActions(rule);
                // The list may stand on a further destination; stepping back to its action makes
                // the page show the whole group.
                HlLstElt* current = S_OwningAction(actions ? HlLstGetCurrent(actions) : nullptr);
                page->rule = rule;
                // Reset before the fields load, so that a change marked from now on belongs to
                // this action.
                page->changed = 0;
                if (current && current->data) {
                    page->action = static_cast<WFTINODE>(current->data);
                    page->actionElt = current;
                    ACT_NotifyActionFields(window, 10001, nullptr);
                } else {
                    page->action = nullptr;
                    page->actionElt = nullptr;
                    // The fields are notified even without an action, so they drop what they held
                    // for the previous one; locking and emptying them follows, because the kind
                    // box's handler may have made them editable.
                    ACT_NotifyActionFields(window, 10001, nullptr);
                    ACT_SetActionFieldsEditable(window, 0);
                    if (void* list = ACT_ActionListBox(window)) VOBJ_SetEditable(list, 1);
                    S_EmptyFields(window);
                }
            }
            ACT_UpdateActionButtons(window);
            break;
        }
        case 10004:
            // Forgets the action but carries destPlaced and the menu over. A record without the
            // menu pointer would leave KEV_DESTROY nothing to release.
            if (ActionPageRec* page = S_Rec(panel)) *page = ActionPageRec{nullptr, nullptr, nullptr, 0, page->destPlaced, page->variablesMenu};
            ACT_SetActionFieldsEditable(window, 0);
            if (void* list = ACT_ActionListBox(window)) VOBJ_SetEditable(list, 1);
            ACT_NotifyActionFields(window, 10004, nullptr);
            break;
        default: return PANEL_DefNfy(panel, event);
    }
    ACT_SetTemplateButtonsEditable(window, 0);
    return 1;
}

void S_SelectLastAction(void* list) {
    int rows = LBOX_GetNRows(list);
    if (rows < 1) return;
    // Rows count from 1, so the number of rows is also the last row.
    LBOX_SetCurCell(list, rows, 1);
    LBOX_UnselectAll(list);
    LBOX_SelectCur(list);
    LBOX_SetFocusCur(list);
    LBOX_ShowCur(list);
}

// A new action's subject (8) or text (9) message: no message id yet.
void S_AttachEmptyMessage(WFTINODE rule, HlLstElt* element, const char* component, int type) {
    WFTINODE message = WftiCreateNode(rule, component, type, nullptr);
    if (!message) return;
    WftiSetMiscField(message, "MESSAGE_ID", nullptr, 0, 0, 3, nullptr);
    // A message that could not be attached belongs to no list, so it is destroyed here.
    if (WftiAddActionMsg(rule, element, message, type, nullptr) != 0) WftiDestroyWFNode(message);
}

int S_NewActionNfy(void* button, int event) {
    // The button's default handling runs for every event; the rest of the procedure is for
    // KEV_PRESS only.
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Window(button);
    ActionPageRec* page = S_Rec(ACT_ActionPage(window));
    WFTINODE rule = RULE_GetWorkRule(window);
    if (!page || !rule) return rc;
    WFTINODE node = WftiCreateNode(rule, "WACT", 4, nullptr);
    if (!node) return rc;
    // The new action takes these four fields from its rule, with a single blank standing in for an
    // empty one.
    for (const char* field : {"WORK_CATEGORY", "WORK_TYPE", "SEC1_CODE", "SEC2_CODE"}) {
        std::string value = S_Field(rule, field, 0);
        WftiSetMiscField(node, field, value.empty() ? " " : value.c_str(), 0, 0, 3, nullptr);
    }
    WftiSetMiscField(node, "MESSAGE_SUBJECT_IND", "T", 0, 0, 3, nullptr);
    WftiSetMiscField(node, "MESSAGE_TEXT_IND", "T", 0, 0, 3, nullptr);
    HlLst* actions = WftiGetRuleActions(rule);
    WftiInsertNode(actions, nullptr, node, rule, nullptr);
    // Relies on the insertion having made the new element current; the messages and the page
    // record are attached to that element.
    HlLstElt* element = HlLstGetCurrent(actions);
    S_AttachEmptyMessage(rule, element, "WAMS", 8);
    S_AttachEmptyMessage(rule, element, "WAMT", 9);
    page->action = node;
    page->actionElt = element;
    page->rule = WftiGetWFNodeParent(node);
    page->changed = 0;
    ACT_NotifyActionFields(window, 10001, nullptr);
    // Set again after loading because a new action has to be stored even if the user changes
    // nothing more. With 0, ACT_AcceptActionPage would skip both the checks and the writing.
    page->changed = 1;
    void* list = ACT_ActionListBox(window);
    if (list) RES_Notify(list, 10001);
    RULE_MarkRuleChanged(window);
    RULE_SetApplyRevertState(window);
    if (WftiRuleIsNew(rule)) {
        ACT_SetActionFieldsEditable(window, 1);
        if (list) VOBJ_SetEditable(list, 1);
    }
    S_SetEditable(window, {kKind, kDestBut}, 1);
    // New action stays off until ACT_UpdateActionButtons runs again and turns it on.
    S_SetEditable(window, {kNewAction}, 0);
    S_SetEditable(window, {kDeleteAction}, 1);
    if (list) S_SelectLastAction(list);
    return rc;
}

int S_DeleteActionNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Window(button);
    void* panel = ACT_ActionPage(window);
    void* list = ACT_ActionListBox(window);
    if (!S_Rec(panel) || !list) return rc;
    // Has to be asked before the cut, while the page still shows the action being deleted.
    int valid = S_ValidateActionPage(window, 0);
    // The rule page cuts from its current list: the action list, whatever list was used last.
    RULE_SetCurrentList(window, list);
    RULE_CutRows(list, panel);
    // An action that failed the checks is not kept on the clipboard, so it cannot be pasted back
    // incomplete.
    if (!valid) RULE_ClearClipboard(list);
    RULE_MarkRuleChanged(window);
    ACT_UpdateActionButtons(window);
    RULE_SetApplyRevertState(window);
    if (LBOX_GetNRows(list) == 0) {
        ACT_SetActionFieldsEditable(window, 0);
        VOBJ_SetEditable(list, 1);
        LBOX_UnselectAll(list);
        // With no rows left, the page reloads so that it drops its pointers to the removed action
        // and empties its fields.
        RES_Notify(panel, 10001);
        LBOX_GoHome(list);
    }
    return rc;
}

int S_DestButtonNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* field = SELC_FindRelatedObject(button, "_IBUT", 0);
    if (!field) return rc;
    void* window = S_Window(button);
    int k = S_CurrentKind(window);
    // The window kinds are the destination codes, not the action kinds: action kind 5 (stage)
    // opens 9 and action kind 6 (process) opens 8. Every other kind gets the general destination
    // window.
    int accepted = k == 5 ? DEST_RunStageProcessWin(field, 9) : k == 6 ? DEST_RunStageProcessWin(field, 8) : DEST_RunDestinationWin(field);
    // A window left without storing a choice does not mark the rule as changed.
    if (accepted == 1) S_MarkChanged(window);
    return rc;
}

int S_HelpNfy(void* button, int event) {
    if (event == KEV_PRESS) CHELP_QueryFieldHelp(button);
    return BUT_DefNfy(button, event);
}

}  // namespace

// ---- Operations ------------------------------------------------------------------------------------------

void* ACT_ActionPage(void* window) {
    void* book = window ? RLIST_RuleBook(window) : nullptr;
    void* page = book ? NBOOK_GetPagePanel(book, kActionsPage) : nullptr;
    // The action page is child 1 of the notebook page; child 0 is the action list that
    // ACT_ActionListBox returns. Either is null when the window has no rule book.
    return page ? RES_GetChild(page, 1) : nullptr;
}

void* ACT_ActionListBox(void* window) {
    void* book = window ? RLIST_RuleBook(window) : nullptr;
    void* page = book ? NBOOK_GetPagePanel(book, kActionsPage) : nullptr;
    return page ? RES_GetChild(page, 0) : nullptr;
}

// Replaces the procedures of the panel and its children by position. A position without an object
// is skipped, and existing records are kept.
void ACT_InstallActionPage(void* panel) {
    if (!panel) return;
    CLASS_SetDefNfy(PANEL_Class(), PANEL_DefNfy);
    RES_SetNfy(panel, S_PageNfy);
    struct {
        int position;
        int (*nfy)(void*, int);
    } const procs[] = {{kKind, S_KindNfy}, {kPriority, S_PriorityNfy}, {kDestField, S_DestFieldNfy},
                       {kDestBut, S_DestButtonNfy}, {kDeleteAction, S_DeleteActionNfy}, {kHelp, S_HelpNfy},
                       {kNewAction, S_NewActionNfy}};
    for (const auto& p : procs)
        if (void* o = RES_GetChild(panel, p.position)) RES_SetNfy(o, p.nfy);
    for (int p : {kText, kSubject})
        if (void* o = RES_GetChild(panel, p)) RES_SetNfy(o, ACT_MessageFieldNfy);
    for (int p : {kSubjectBut, kTextBut})
        if (void* o = RES_GetChild(panel, p)) RES_SetNfy(o, ACT_MessageButtonNfy);
    for (int p : {kSaveSubject, kSaveText})
        if (void* o = RES_GetChild(panel, p)) RES_SetNfy(o, ACT_TemplateButtonNfy);
    // The records are made at the create events, or here when the window was created on loading.
    if (!RES_GetClient(panel)) RES_SetClient(panel, new ActionPageRec);
    if (void* field = RES_GetChild(panel, kDestField))
        if (!RES_GetClient(field)) RES_SetClient(field, new DestinationFieldRec);
    for (int p : {kSubject, kText}) ACT_MakeMessageRec(RES_GetChild(panel, p));
}

void ACT_LoadVariablesMenu(void* window) {
    void* panel = ACT_ActionPage(window);
    // The menu is loaded only when a page record exists to own it.
    if (S_Rec(panel)) ACT_SetVariablesMenu(panel, MENU_Load("VARIABLE", "VariablesMenu"));
}

void ACT_NotifyActionFields(void* window, int event, void* data) {
    // The order matters. On 10001 the destination field reads the kind box's selection, which must
    // be loaded by then. On 10000 further destinations are cloned from the action node, which
    // should already hold the new kind and priority.
    for (int p : {kKind, kPriority, kDestField})
        if (void* o = S_Child(window, p)) RES_Notify(o, event);
    for (int p : {kSubject, kText})
        if (void* o = S_Child(window, p)) RES_NotifyData(o, event, data);
}

void ACT_UpdateActionButtons(void* window) {
    void* list = ACT_ActionListBox(window);
    if (!list) return;
    int row = 0, col = 0;
    // The current cell is saved because LBOX_GoSel moves to the selected one; it is put back at
    // the end.
    LBOX_GetCurCell(list, &row, &col);
    S_SetEditable(window, {kNewAction}, 1);
    // An action can be deleted only while a row of the list is selected.
    S_SetEditable(window, {kDeleteAction}, LBOX_GoSel(list) == 1);
    LBOX_SetCurCell(list, row, col);
}

// Returns 1 when the page may be left, which includes having nothing to store, and 0 when the
// checks refused the action and put their message on the status line.
int ACT_AcceptActionPage(void* window) {
    ActionPageRec* page = S_Rec(ACT_ActionPage(window));
    if (!page || page->changed == 0) return 1;
    if (!S_AcceptAction(window)) return 0;
    // Sent only after S_AcceptAction has emptied the old destinations; storing first would have
    // them deleted again.
    RES_Notify(ACT_ActionPage(window), 10000);
    if (void* list = ACT_ActionListBox(window)) {
        int row = 0, col = 0;
        LBOX_GetCurCell(list, &row, &col);
        // Every cell of the current row is invalidated so that it is drawn with the stored values;
        // columns count from 1.
        for (int c = 1; c <= LBOX_GetNCols(list); ++c) {
            LBOX_SetCurCell(list, row, c);
            LBOX_InvalCur(list);
        }
        LBOX_SetCurCell(list, row, col);
    }
    return 1;
}

void ACT_ResetDestinations(void* window) {
    // The record is emptied first, then the page reloads it from the nodes, and the list follows
    // so that its rows match.
    if (void* field = S_Child(window, kDestField)) S_ClearDestRec(S_DestRec(field));
    if (void* panel = ACT_ActionPage(window)) RES_Notify(panel, 10001);
    if (void* list = ACT_ActionListBox(window)) {
        RES_Notify(list, 10001);
        RES_Notify(list, KEV_REDRAW);
    }
}

int ACT_IsNewAction(WFTINODE action) {
    if (!action) return 0;
    // A blank group number marks an action as new. A failed read also gives an empty text and so
    // counts as new.
    return S_Trim(S_ActionField(action, "ACTION_GROUP_NUM")).empty() ? 1 : 0;
}

void ACT_SetActionFieldsEditable(void* window, int flag) {
    // The priority's companion at position 2 and the template buttons are not covered;
    // S_KindChanged and ACT_SetTemplateButtonsEditable handle those.
    S_SetEditable(window, {kDestBut, kSubjectBut, kTextBut, kSubject, kText, kKind, kPriority}, flag);
}

void ACT_SetTemplateButtonsEditable(void* window, int flag) { S_SetEditable(window, {kSaveSubject, kSaveText}, flag); }

WFTINODE ACT_GetAction(void* panel) { return S_Rec(panel) ? S_Rec(panel)->action : nullptr; }
// Changes the record only and does not reload the fields. Action, element and rule are set
// separately, so a caller has to keep the three consistent.
void ACT_SetAction(void* panel, WFTINODE action) {
    if (ActionPageRec* r = S_Rec(panel)) r->action = action;
}
WFTINODE ACT_GetRule(void* panel) { return S_Rec(panel) ? S_Rec(panel)->rule : nullptr; }
void ACT_SetRule(void* panel, WFTINODE rule) {
    if (ActionPageRec* r = S_Rec(panel)) r->rule = rule;
}
HlLstElt* ACT_GetActionElt(void* panel) { return S_Rec(panel) ? S_Rec(panel)->actionElt : nullptr; }
void ACT_SetActionElt(void* panel, HlLstElt* element) {
    if (ActionPageRec* r = S_Rec(panel)) r->actionElt = element;
}
int ACT_GetChanged(void* panel) { return S_Rec(panel) ? S_Rec(panel)->changed : 0; }
void ACT_SetChanged(void* panel, int changed) {
    if (ActionPageRec* r = S_Rec(panel)) r->changed = changed;
}
int ACT_GetDestPlaced(void* panel) { return S_Rec(panel) ? S_Rec(panel)->destPlaced : 0; }
void ACT_SetDestPlaced(void* panel, int placed) {
    if (ActionPageRec* r = S_Rec(panel)) r->destPlaced = placed;
}
void* ACT_GetVariablesMenu(void* panel) { return S_Rec(panel) ? S_Rec(panel)->variablesMenu : nullptr; }
// The page takes over the menu and releases it at KEV_DESTROY.
void ACT_SetVariablesMenu(void* panel, void* menu) {
    if (ActionPageRec* r = S_Rec(panel)) r->variablesMenu = menu;
}
// This and the two getters below hand out pointers into the field's own record, which stay valid
// only until KEV_DESTROY deletes it. Changes made through them do not update the field's text.
std::vector<std::string>* ACT_GetDestEntries(void* field) { return S_DestRec(field) ? &S_DestRec(field)->entries : nullptr; }
char* ACT_GetDestProcess(void* field) { return S_DestRec(field) ? S_DestRec(field)->process : nullptr; }
char* ACT_GetDestStage(void* field) { return S_DestRec(field) ? S_DestRec(field)->stage : nullptr; }
