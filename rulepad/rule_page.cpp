// The rule page of a Rules Definition window: working and saved copies of the rule the tree made
// current, its General fields (name, enabled flag, default-rule indicator, counts), Apply into the
// stage's rule list (a rule made default replaces the stage's other default rule) and Revert.
#include <string.h>
#include <strings.h>

#include <string>

#include "dkl/shell/dkl.h"
#include "rulepad/act.h"
#include "rulepad/cond_text.h"
#include "rulepad/list_columns.h"
#include "rulepad/rldef.h"
#include "rulepad/rulepad.h"

namespace {

// State the page keeps between events, held as client data of the detail area. The two rule copies
// belong to this record and are destroyed through S_ReleaseCopies, while ruleElement and
// currentList point at things owned elsewhere.
struct RuleDetailRec {
    WFTIINSTANCE instance = nullptr;
    // The page's edits go into this copy, so the rule in the stage's list stays untouched until
    // Apply. A successful Apply hands the copy over to that list.
    WFTINODE workRule = nullptr;
    // A second copy taken at load time and left unedited. Apply asks it whether the rule was
    // default or new before the edits.
    WFTINODE savedRule = nullptr;
    // Drives the Apply and Revert buttons and the question asked by RULE_AskApplyChanges. It is
    // separate from the status character in the working copy: typing in the name field sets this
    // flag alone, and RULE_CheckName sets the status later.
    int changed = 0;
    // The element of the stage's rule list that holds the rule being edited. Apply needs it as the
    // insert position and as the element to retire, then moves it to the new element.
    HlLstElt* ruleElement = nullptr;
    void* currentList = nullptr;
};

enum { kCategory = 0, kSec2 = 3, kName = 4, kEnabled = 5, kDefault = 6, kConditions = 8, kActions = 9, kIndicator = 10,
       kDates = 11, kHelp = 12 };
// The date panel: two rows of month, day and year fields, and the date-flag radio panel.
enum { kStartRow = 1, kEndRow = 3, kDateFlag = 4 };
enum { kGeneralPage = 0, kConditionsPage = 1, kActionsPage = 2 };

// The climb starts with the object itself, so passing the window returns the window. An object
// outside a Rules Definition window gives null.
void* S_Window(void* object) {
    for (void* o = object; o; o = RES_GetParent(o))
        if (S_IsRulesDefWin(o)) return o;
    return nullptr;
}
void* S_Area(void* object) { return RLIST_RulePage(S_Window(object)); }
// Any widget of the window reaches the same record this way, because the lookup climbs to the
// window and comes back down to its rule page. The result is null when there is no page or its
// record has not been made yet, so callers test it.
RuleDetailRec* S_Rec(void* object) {
    void* area = S_Area(object);
    return area ? static_cast<RuleDetailRec*>(RES_GetClient(area)) : nullptr;
}
void* S_General(void* window) {
    void* book = RLIST_RuleBook(window);
    void* page = book ? NBOOK_GetPagePanel(book, kGeneralPage) : nullptr;
    return page ? RES_GetChild(page, 0) : nullptr;
}
void* S_GeneralChild(void* window, int i) {
    void* panel = S_General(window);
    return panel ? RES_GetChild(panel, i) : nullptr;
}

// Strips trailing blanks and keeps leading ones: " AB  " becomes " AB". A string of blanks becomes
// empty.
std::string S_Trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}
std::string S_Text(void* ted) { return ted && TED_GetText(ted) ? TED_GetText(ted) : std::string(); }
std::string S_Name(void* o) { return RES_GetName(o) ? RES_GetName(o) : ""; }

void S_Status(void* window, const char* text) { EDTPS_ShowStatus(window, text); }

// The current page is compared first, so a book already on the wanted page gets no page change.
void S_TurnTo(void* window, int page) {
    void* book = RLIST_RuleBook(window);
    if (book && NBOOK_GetCurPage(book) != page) NBOOK_SetCurPage(book, page);
}

// Both pointers are cleared after the destroy, so a second call does nothing. Apply must null
// workRule itself once the stage's list holds that rule, or this method would destroy a rule still
// in the list.
void S_ReleaseCopies(RuleDetailRec* rec) {
    if (!rec) return;
    if (rec->workRule) WftiDestroyWFRule(rec->workRule);
    if (rec->savedRule) WftiDestroyWFRule(rec->savedRule);
    rec->workRule = rec->savedRule = nullptr;
}

// Sets both marks of an edit: status 'C' makes RULE_ApplyRule store the rule instead of treating
// it as unedited, and the changed flag enables the buttons. The button state is refreshed last
// because it is read from that flag.
void S_MarkChanged(void* widget) {
    void* window = S_Window(widget);
    if (RuleDetailRec* rec = S_Rec(widget)) {
        if (rec->workRule) WftiSetRuleStatus(rec->workRule, 'C');
        rec->changed = 1;
    }
    RULE_SetApplyRevertState(window);
}

bool S_IsEditKey() {
    int key = EVT_GetKey();
    // Upper-casing lets both letter cases match. With key 2, 'v' and 'x' count as edits, while 'c'
    // does not.
    int c = std::toupper(EVT_GetChar());
    return key == 1 || key == 4 || key == 5 || (key == 2 && (c == 'V' || c == 'X'));
}

void S_Check(void* button, bool on) {
    if (on) BUT_SetOn(button);
    else BUT_SetOff(button);
}

// The default-rule indicator, read from the field that child 10 names.
void S_ReadDefault(void* button) {
    RuleDetailRec* rec = S_Rec(button);
    void* field = S_GeneralChild(S_Window(button), kIndicator);
    if (!rec || !rec->workRule || !field) return;
    // The state comes from the working copy, not from the button, so the button shows what the
    // rule holds even after a toggle the user declined.
    S_Check(button, WftiRuleIsDefault(rec->workRule) == 1);
}

// ---- General page --------------------------------------------------------------------------------

int S_TextFieldNfy(void* ted, int event) {
    RuleDetailRec* rec = S_Rec(ted);
    // The same three events run through the page's handlers: 10000 stores the widget into the
    // working copy, 10001 loads the widget from it, and 10004 clears the widget. Panels and the
    // book pass them down to their children.
    switch (event) {
        case 10000:
            // The widget's resource name doubles as the rule field's name, so renaming the widget
            // would bind it to another field. A field that can't be edited is not written back.
            if (rec && rec->workRule && VOBJ_IsEditable(ted)) S_SetField(rec->workRule, S_Name(ted).c_str(), S_Text(ted).c_str(), 0);
            return 1;
        case 10001:
            if (rec && rec->workRule) TED_SetText(ted, S_Field(rec->workRule, S_Name(ted).c_str(), 0).c_str());
            return 1;
        case 10004: TED_Clear(ted); return 1;
        default: return TED_DefNfy(ted, event);
    }
}

int S_NameNfy(void* ted, int event) {
    RuleDetailRec* rec = S_Rec(ted);
    switch (event) {
        case KEV_CHAR: {
            // The default handler runs first so that the key is already in the text when the
            // change is noted.
            int rc = TED_DefNfy(ted, event);
            if (S_IsEditKey() && rec) {
                // The rule status is left alone here, since the typed name may end up equal to the
                // stored one. RULE_CheckName compares the two at Apply and sets 'C' if they
                // differ.
                rec->changed = 1;
                RULE_SetApplyRevertState(S_Window(ted));
            }
            return rc;
        }
        case 10001:
            if (rec && rec->workRule) TED_SetText(ted, S_Trim(S_Field(rec->workRule, "RULE_NAME", 0)).c_str());
            return 1;
        case 10004: TED_Clear(ted); return 1;
        // Storing is skipped on purpose for the name: it has to pass S_VerifyLabel first, which
        // RULE_CheckName does before the general store runs.
        case 10000: return 1;
        default: return TED_DefNfy(ted, event);
    }
}

// A check button bound by name to a "Y"/"N" rule field.
int S_FlagNfy(void* button, int event) {
    RuleDetailRec* rec = S_Rec(button);
    std::string field = S_Name(button);
    switch (event) {
        case KEV_PRESS: {
            // The default handler has to run before BUT_IsOn is asked, so that the value stored is
            // the button's state after the press.
            int rc = BUT_DefNfy(button, event);
            if (!rec || !rec->workRule) return rc;
            S_SetField(rec->workRule, field.c_str(), BUT_IsOn(button) ? "Y" : "N", 0);
            S_MarkChanged(button);
            return rc;
        }
        case 10000:
            if (rec && rec->workRule) S_SetField(rec->workRule, field.c_str(), BUT_IsOn(button) ? "Y" : "N", 0);
            return 1;
        case 10001:
            // Any value but "N" shows as on, including an empty field. For example "n " is trimmed
            // to "n" and shows off, while "" shows on.
            if (rec && rec->workRule) S_Check(button, strcasecmp(S_Trim(S_Field(rec->workRule, field.c_str(), 0)).c_str(), "N") != 0);
            return 1;
        case 10004: return 1;
        default: return BUT_DefNfy(button, event);
    }
}

int S_DefaultNfy(void* button, int event) {
    switch (event) {
        case KEV_PRESS: {
            // The toggle may ask the user and be declined, in which case it returns 0 and Apply
            // and Revert keep their state. The button is read back from the rule either way.
            int done = RULE_ToggleDefault(button);
            S_ReadDefault(button);
            if (done) RULE_SetApplyRevertState(S_Window(button));
            return BUT_DefNfy(button, event);
        }
        case 10001: S_ReadDefault(button); return 1;
        // There is nothing to store, because RULE_ToggleDefault writes the default flag into the
        // working copy at the moment of the press.
        case 10000:
        case 10004: return 1;
        default: return BUT_DefNfy(button, event);
    }
}

int S_CountNfy(void* ted, int event) {
    RuleDetailRec* rec = S_Rec(ted);
    void* window = S_Window(ted);
    if (event == 10001) {
        if (!rec || !rec->workRule) return 1;
        // One handler serves both count fields and tells them apart by identity: the widget at
        // child kConditions shows the condition count, and another one shows the action count.
        bool conditions = ted == S_GeneralChild(window, kConditions);
        int n = conditions ? RULE_CountConditions(rec->workRule) : RULE_CountActions(rec->workRule);
        TED_SetText(ted, std::to_string(n).c_str());
        return 1;
    }
    if (event == 10004) {
        TED_Clear(ted);
        return 1;
    }
    return event == 10000 ? 1 : TED_DefNfy(ted, event);
}

// ---- The rule's dates -------------------------------------------------------------------------------

void S_DateEdited(void* widget) {
    // The status bar is cleared on each edit, so a message about an earlier date entry does not
    // stay beside the new text.
    STBAR_UnHighLightMsg();
    STBAR_SetMessage1("");
    S_MarkChanged(widget);
}

int S_DateFieldNfy(void* ted, int event) {
    RuleDetailRec* rec = S_Rec(ted);
    switch (event) {
        case KEV_CHAR: {
            int rc = TED_DefNfy(ted, event);
            if (S_IsEditKey()) S_DateEdited(ted);
            return rc;
        }
        case 10000:
            if (rec && rec->workRule) S_SetField(rec->workRule, S_Name(ted).c_str(), S_Trim(S_Text(ted)).c_str(), 0);
            return 1;
        case 10001:
            if (rec && rec->workRule) TED_SetText(ted, S_Trim(S_Field(rec->workRule, S_Name(ted).c_str(), 0)).c_str());
            return 1;
        case 10004: TED_Clear(ted); return 1;
        default: return TED_DefNfy(ted, event);
    }
}

int S_DateRowNfy(void* row, int event) {
    if (event != 10000 && event != 10001 && event != 10004) return CLASS_GetDefNfy(RES_GetClass(row))(row, event);
    // The month, day and year fields sit at the even positions. The children between them take no
    // part in loading or storing.
    for (int i : {0, 2, 4})
        if (void* o = RES_GetChild(row, i)) RES_Notify(o, event);
    return 1;
}

// "W" (work days) with the first button on, "P" (a period) with the second.
int S_DateFlagNfy(void* radio, int event) {
    if (event != 10000 && event != 10001 && event != 10004) return CLASS_GetDefNfy(RES_GetClass(radio))(radio, event);
    RuleDetailRec* rec = S_Rec(radio);
    void* first = RES_GetChild(radio, 0);
    void* second = RES_GetChild(radio, 1);
    if (!rec || !rec->workRule || !first || !second) return 1;
    // The second button alone decides: on gives "P", otherwise "W" is stored, even when neither
    // button is on.
    if (event == 10000) S_SetField(rec->workRule, "RULE_DATE_FLAG", BUT_IsOn(second) ? "P" : "W", 0);
    if (event == 10001) {
        // Everything except "P" counts as work days, so a rule with an empty flag loads with the
        // first button on. The two buttons are set to opposite states, which keeps one of them on.
        bool period = strcasecmp(S_Trim(S_Field(rec->workRule, "RULE_DATE_FLAG", 0)).c_str(), "P") == 0;
        S_Check(first, !period);
        S_Check(second, period);
    }
    return 1;
}

int S_DatePanelNfy(void* panel, int event) {
    if (event != 10000 && event != 10001 && event != 10004) return CLASS_GetDefNfy(RES_GetClass(panel))(panel, event);
    // Children of the date panel are reached by position. The flag is handled before the two rows,
    // for loading and for storing alike.
    for (int i : {kDateFlag, kStartRow, kEndRow})
        if (void* o = RES_GetChild(panel, i)) RES_Notify(o, event);
    return 1;
}

void S_InstallDateProcs(void* dates) {
    if (!dates) return;
    RES_SetNfy(dates, S_DatePanelNfy);
    // Handlers are set from the panel down to the fields. A missing row is skipped and the other
    // one is still set up, so the handlers above must also accept missing children.
    for (int row : {kStartRow, kEndRow}) {
        void* panel = RES_GetChild(dates, row);
        if (!panel) continue;
        RES_SetNfy(panel, S_DateRowNfy);
        for (int i : {0, 2, 4})
            if (void* o = RES_GetChild(panel, i)) RES_SetNfy(o, S_DateFieldNfy);
    }
    if (void* radio = RES_GetChild(dates, kDateFlag)) {
        RES_SetNfy(radio, S_DateFlagNfy);
        for (int i : {0, 1})
            if (void* o = RES_GetChild(radio, i)) RES_SetNfy(o, S_RuleDateFlagButNfy);
    }
}

int S_HelpNfy(void* button, int event) {
    if (event == KEV_PRESS) CHELP_QueryFieldHelp(button);
    return BUT_DefNfy(button, event);
}

int S_GeneralNfy(void* panel, int event) {
    if (event != 10000 && event != 10001 && event != 10004) return CLASS_GetDefNfy(RES_GetClass(panel))(panel, event);
    void* window = S_Window(panel);
    // Kind 0 is a rule node in the tree. For other kinds the default, enabled and seventh children
    // are disabled, since there is no rule for them to change.
    int state = RLIST_GetCurKind(window) == 0 ? 1 : 0;
    for (int i : {6, 5, 7})
        if (void* o = RES_GetChild(panel, i)) state ? VOBJ_Enable(o) : VOBJ_Disable(o);
    // Children are told one at a time in this order, the date panel last, which passes the event
    // on to its own fields. The help button at 12 is left out because it holds no rule data.
    for (int i : {0, 1, 2, 3, 6, 5, 7, 4, 8, 9, 10, 11})
        if (void* o = RES_GetChild(panel, i)) RES_Notify(o, event);
    return 1;
}

void* S_ConditionsChild(void* window, int i);

int S_BookNfy(void* book, int event) {
    if (event == 10000 || event == 10001 || event == 10004) {
        // The lists and the action page are told before the General page, so the condition and
        // action counts are refreshed last. RULE_ApplyRule bypasses this path and sends the store
        // event to the General panel alone.
        if (void* list = S_ConditionsChild(S_Window(book), 0)) RES_Notify(list, event);
        if (void* actions = RULE_ActionList(S_Window(book))) RES_Notify(actions, event);
        if (void* page = ACT_ActionPage(S_Window(book))) RES_Notify(page, event);
        if (void* general = S_General(S_Window(book))) RES_Notify(general, event);
        return 1;
    }
    return NBOOK_DefNfy(book, event);
}

// ---- Detail area ---------------------------------------------------------------------------------

void S_Load(void* area) {
    RuleDetailRec* rec = S_Rec(area);
    void* window = S_Window(area);
    WFTINODE rule = RLIST_GetCurNode(window);
    // The copies are taken for a rule node; with a stage or other node selected, just the button
    // state is refreshed and the record stays as it is.
    if (rec && rule && RLIST_GetCurKind(window) == 0) {
        WFTIINSTANCE instance = RLIST_GetInstance(window);
        WFTINODE first = WftiCopyWFRule(instance, rule, nullptr);
        // The new copy is made before the old ones are released, so a failed copy leaves the
        // record as it was.
        if (!first) return;
        S_ReleaseCopies(rec);
        // The element is read from the current position of the stage's rule list, so that position
        // must already be on this rule when the load event arrives. A wrong position would make
        // Apply replace another rule.
        rec->ruleElement = HlLstGetCurrent(WftiGetRuleList(WftiGetRuleParent(rule)));
        rec->workRule = first;
        rec->savedRule = WftiCopyWFRule(instance, rule, nullptr);
        rec->instance = instance;
        rec->changed = 0;
        // The widgets are loaded after the record is complete, because their handlers read
        // workRule from it.
        if (void* book = RLIST_RuleBook(window)) RES_Notify(book, 10001);
    }
    RULE_SetApplyRevertState(window);
}

int S_AreaNfy(void* area, int event) {
    switch (event) {
        case KEV_CREATE: {
            int rc = CLASS_GetDefNfy(RES_GetClass(area))(area, event);
            // The record may already exist from RULE_InstallProcs. The test keeps it from being
            // replaced, which would lose the copies it owns.
            if (!RES_GetClient(area)) RES_SetClient(area, new RuleDetailRec);
            return rc;
        }
        case KEV_DESTROY:
            if (auto* rec = static_cast<RuleDetailRec*>(RES_GetClient(area))) {
                // The record goes before the default handler destroys the area, and the client
                // pointer is nulled so that S_Rec returns null for anything that asks during the
                // rest of the destruction.
                S_ReleaseCopies(rec);
                delete rec;
                RES_SetClient(area, nullptr);
            }
            return CLASS_GetDefNfy(RES_GetClass(area))(area, event);
        case 10000:
            if (void* book = RLIST_RuleBook(S_Window(area))) RES_Notify(book, 10000);
            return 1;
        case 10001: S_Load(area); return 1;
        case 10004:
            // Clearing drops the rule first and tells the widgets afterwards, so by the time they
            // handle 10004 there is no working copy they could write to.
            RULE_ClearClipboards(S_Window(area));
            if (RuleDetailRec* rec = S_Rec(area)) {
                S_ReleaseCopies(rec);
                rec->ruleElement = nullptr;
                rec->instance = nullptr;
                rec->changed = 0;
            }
            if (void* book = RLIST_RuleBook(S_Window(area))) RES_Notify(book, 10004);
            EVT_Flush();
            return 1;
        default: return CLASS_GetDefNfy(RES_GetClass(area))(area, event);
    }
}

// Shows the current tree node's page again after Apply or Revert.
void S_Reselect(void* window, HlLstElt* element) {
    TVIEW_Node* node = RLIST_GetShownTreeNode(window);
    if (node && element)
        if (auto* item = static_cast<RuleTreeItem*>(TVIEW_GetNodeItem(node))) item->element = element;
    void* tree = RLIST_Tree(window);
    // The selecting flag is up just for the length of the notification, so code reached from it
    // can tell this re-selection from one made by the user.
    RLIST_SetSelecting(window, 1);
    RES_Notify(tree, KEV_NODE_SELECTED);
    RLIST_SetSelecting(window, 0);
}

int S_ApplyNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == 140) VOBJ_SetTip(button, "Apply Rule changes");
    if (event != KEV_PRESS) return rc;
    void* window = S_Window(button);
    RuleDetailRec* rec = S_Rec(button);
    // A result other than 1 means the rule was refused or could not be stored. The page then stays
    // as it is, with the edits still in place for the user to correct.
    if (!rec || RULE_ApplyRule(window, S_Area(button)) != 1) return rc;
    RULE_ClearClipboards(window);
    // RULE_ApplyRule has already moved ruleElement to the element of the stored rule, so the
    // selection shows the stored rule and not the replaced one.
    S_Reselect(window, rec->ruleElement);
    ACT_NotifyActionFields(window, 10001, nullptr);
    ACT_UpdateActionButtons(window);
    RULE_SetApplyRevertState(window);
    S_Status(window, "Changes have been applied.");
    return rc;
}

void S_Revert(void* window) {
    RuleDetailRec* rec = S_Rec(RLIST_RulePage(window));
    if (!rec) return;
    RULE_ClearClipboards(window);
    ACT_ResetDestinations(window);
    // The copies are thrown away before the re-selection, so the edits cannot be shown again. The
    // rule in the stage's list was not touched by them and is the source for the next load.
    if (rec->workRule && rec->savedRule) S_ReleaseCopies(rec);
    S_Reselect(window, rec->ruleElement);
    // A new rule still has to be applied or dropped after a revert. The flag is set again after
    // the re-selection because S_Load resets it to 0.
    if (rec->workRule && WftiRuleIsNew(rec->workRule)) rec->changed = 1;
    RULE_SetApplyRevertState(window);
    ACT_UpdateActionButtons(window);
    S_Status(window, "Changes have been reverted.");
}

int S_RevertNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == 140) VOBJ_SetTip(button, "Revert all Rule changes");
    if (event == KEV_PRESS) S_Revert(S_Window(button));
    return rc;
}

// ---- Conditions page -----------------------------------------------------------------------------

void* S_ConditionsChild(void* window, int i) {
    // Positions on this page are fixed: 0 is the condition list, 1 the new button, 2 the edit
    // button and 3 the and/or button, as RULE_InstallProcs wires them.
    void* book = RLIST_RuleBook(window);
    void* page = book ? NBOOK_GetPagePanel(book, kConditionsPage) : nullptr;
    return page ? RES_GetChild(page, i) : nullptr;
}

// ---- Condition list ------------------------------------------------------------------------------

// The columns of the condition list: the left side, the operator, the right side and the join.
const char* const kCondColumns[] = {"LEFT_FIELD", "CONDITION_CODE", "RIGHT_FIELD", "CONDITION_LABEL"};

std::string S_NodeField(WFTINODE node, const char* field) {
    std::string value = S_Field(node, field, 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

// The condition of an element as its cells need it, with the list items that follow it.
rulepad::CondView S_CondView(HlLstElt* element) {
    auto* node = static_cast<WFTINODE>(element->data);
    rulepad::CondView view{S_NodeField(node, "CONDITION_CODE"), S_NodeField(node, "RIGHT_FIELD"), {}};
    // List items are separate nodes of type 3 that directly follow their condition. With node
    // types 1, 3, 3, 2 the first condition collects two items and the walk stops at the 2.
    for (HlLstElt* e = element->next; e && WftiGetWFNodeType(static_cast<WFTINODE>(e->data)) == 3; e = e->next)
        view.items.push_back(S_NodeField(static_cast<WFTINODE>(e->data), "LIST_ITEM"));
    return view;
}

// Finds the following condition and steps over list items on the way. It returns null for the last
// condition and for a null element.
HlLstElt* S_NextCondition(HlLstElt* element) {
    for (HlLstElt* e = element ? element->next : nullptr; e; e = e->next) {
        int type = WftiGetWFNodeType(static_cast<WFTINODE>(e->data));
        if (type == 1 || type == 2) return e;
    }
    return nullptr;
}

void S_FillConditions(void* lbox) {
    RuleDetailRec* rec = S_Rec(lbox);
    // The current row is read before the clear, which would lose it, and is put back at the end if
    // it still exists.
    int row = LBOX_GetCurRow(lbox);
    LBOX_Clear(lbox);
    RULE_SetListHeaders(lbox);
    if (!rec || !rec->workRule) return;
    HlLst* conditions = WftiGetRuleConditions(rec->workRule);
    int n = 0;
    for (HlLstElt* e = conditions ? conditions->head : nullptr; e; e = e->next) {
        int type = WftiGetWFNodeType(static_cast<WFTINODE>(e->data));
        // Type 3 nodes get no row of their own; their text reaches the row of their condition
        // through the view. Row numbers therefore differ from positions in the node list.
        if (type != 1 && type != 2) continue;
        ++n;
        LBOX_SetSize(lbox, n, 4);
        // The cell value of column 1 carries the element's address, which S_RowElement reads back.
        // It holds good only while that element exists, so the list must be refilled after
        // conditions are removed.
        LBOX_SetCellValue(lbox, n, 1, reinterpret_cast<intptr_t>(e));
        rulepad::CondView view = S_CondView(e);
        for (int c = 0; c < 4; ++c) {
            // Columns can be set up by the user of the list, so the field is asked for by
            // position. The fixed names serve as a fallback for a column without one.
            const char* field = RULE_ListColumnField(lbox, c + 1);
            if (!field) field = kCondColumns[c];
            std::string text;
            if (strcmp(field, "CONDITION_LABEL") == 0) {
                // The join belongs to the next condition: its node type says how it is tied to
                // this one. The last row has no next condition and passes 0.
                HlLstElt* next = S_NextCondition(e);
                text = rulepad::CondJoinText(next ? WftiGetWFNodeType(static_cast<WFTINODE>(next->data)) : 0);
            } else {
                std::string value = S_NodeField(static_cast<WFTINODE>(e->data), field);
                int width = RULE_ListColumnWidth(lbox, c + 1);
                // The raw value is cut to the column width before it is turned into display text.
                // With width 10, a value of 14 characters loses its last 4.
                if (width > 0 && value.size() > static_cast<size_t>(width)) value.resize(static_cast<size_t>(width));
                text = rulepad::CondValueText(view, value, field);
            }
            LBOX_SetText(lbox, n, c + 1, text.c_str());
        }
    }
    if (conditions) HlLstSetCurrent(conditions, conditions->head);
    if (n > 0) {
        // Rows start at 1. If row 5 was current and 3 rows remain, the test fails and row 1 is
        // chosen.
        LBOX_SetCurCell(lbox, row >= 1 && row <= n ? row : 1, 1);
        LBOX_ShowCur(lbox);
    }
}

int S_CondListNfy(void* lbox, int event) {
    switch (event) {
        case 10001: S_FillConditions(lbox); return 1;
        case 10004: LBOX_Clear(lbox); return 1;
        case 10000: return 1;
        default: return LBOX_DefNfy(lbox, event);
    }
}

// Turns a list row back into its element, with null for a row outside 1 to the row count. Callers
// rely on this for "no row selected" and for "the row after the last".
HlLstElt* S_RowElement(void* lbox, int row) {
    if (row < 1 || row > LBOX_GetNRows(lbox)) return nullptr;
    return reinterpret_cast<HlLstElt*>(LBOX_GetCellValue(lbox, row, 1));
}

// Common ending of the condition edits: refill the list, select the row the caller wants, then
// refresh the condition count on the General page and the list's commands, which both depend on
// the new contents.
void S_ReloadConditions(void* window, int row) {
    void* lbox = S_ConditionsChild(window, 0);
    if (!lbox) return;
    S_FillConditions(lbox);
    if (LBOX_GetNRows(lbox) > 0) {
        LBOX_SetCurCell(lbox, row >= 1 && row <= LBOX_GetNRows(lbox) ? row : 1, 1);
        LBOX_ShowCur(lbox);
    }
    if (void* count = S_GeneralChild(window, kConditions)) RES_Notify(count, 10001);
    RULE_SetCondCommands(lbox);
}

int S_AndOrNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    RuleDetailRec* rec = S_Rec(button);
    void* window = S_Window(button);
    void* lbox = S_ConditionsChild(window, 0);
    if (event != KEV_PRESS || !rec || !rec->workRule || !lbox) return rc;
    int row = LBOX_GetCurRow(lbox);
    // The join shown on a row is stored in the condition below it, so that node is the one to
    // change. With row 2 current, row 3's type flips between 1 and 2; on the last row the press
    // does nothing.
    HlLstElt* next = S_RowElement(lbox, row + 1);
    if (!next) return rc;
    auto* node = static_cast<WFTINODE>(next->data);
    WftiSetWFNodeType(node, WftiGetWFNodeType(node) == 1 ? 2 : 1);
    WftiSetRuleStatus(rec->workRule, 'C');
    rec->changed = 1;
    RULE_SetApplyRevertState(window);
    S_ReloadConditions(window, row);
    return rc;
}

int S_EditConditionNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    RuleDetailRec* rec = S_Rec(button);
    void* window = S_Window(button);
    void* lbox = S_ConditionsChild(window, 0);
    if (event != KEV_PRESS || !rec || !rec->workRule || !lbox) return rc;
    int row = LBOX_GetCurRow(lbox);
    HlLstElt* element = S_RowElement(lbox, row);
    if (!element) return rc;
    // The dialog works on a clone, so a cancelled edit leaves the condition in the list untouched.
    WFTINODE copy = WftiCloneWFNode(RLIST_GetInstance(window), static_cast<WFTINODE>(element->data), nullptr);
    if (!copy) return rc;
    bool aging = rulepad::IsAgingStage(WftiGetRuleParent(rec->workRule));
    // A result of 1 means the clone was not taken, so it is destroyed here. With any other result
    // this method must not touch it again.
    if (COND_LoadDisplayCondition(copy, element, aging ? 1 : 0) == 1) {
        WftiDestroyWFNode(copy);
    } else {
        rec->changed = 1;
        RULE_SetApplyRevertState(window);
    }
    S_ReloadConditions(window, row);
    return rc;
}

int S_NewConditionNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    RuleDetailRec* rec = S_Rec(button);
    if (event != KEV_PRESS || !rec || !rec->workRule) return rc;
    // A default rule has no conditions, and RULE_ApplyRule would refuse one that did, so the press
    // is ignored.
    if (WftiRuleIsDefault(rec->workRule)) return rc;
    void* window = S_Window(button);
    bool aging = rulepad::IsAgingStage(WftiGetRuleParent(rec->workRule));
    WFTINODE node = WftiCreateNode(rec->workRule, aging ? "WARP" : "WRUL", 2, nullptr);
    if (!node) return rc;
    // The new condition takes the rule's own key fields. An empty value is stored as one blank, so
    // the node does not get an empty field.
    for (const char* field : {"WORK_CATEGORY", "WORK_TYPE", "SEC1_CODE", "SEC2_CODE"}) {
        std::string value = S_Field(rec->workRule, field, 0);
        WftiSetMiscField(node, field, value.empty() ? " " : value.c_str(), 0, 0, 1, nullptr);
    }
    if (COND_LoadDisplayCondition(node, nullptr, aging ? 1 : 0) == 1) {
        WftiDestroyWFNode(node);
        return rc;
    }
    WftiSetRuleStatus(rec->workRule, 'C');
    rec->changed = 1;
    RULE_SetApplyRevertState(window);
    // The row is worked out from the count before the refill. With 3 rows it asks for row 4, which
    // is the new condition if one was added at the end; if that row does not exist, row 1 is
    // chosen.
    S_ReloadConditions(window, LBOX_GetNRows(S_ConditionsChild(window, 0)) + 1);
    return rc;
}

// Counts nodes whose type lies from low to high, both included. A null list counts as 0, and the
// list's current position is put back to its head.
int S_Count(WFTINODE rule, HlLst* list, int low, int high) {
    int n = 0;
    for (HlLstElt* e = list ? list->head : nullptr; e; e = e->next) {
        int type = WftiGetWFNodeType(static_cast<WFTINODE>(e->data));
        if (type >= low && type <= high) ++n;
    }
    if (list) HlLstSetCurrent(list, list->head);
    (void)rule;
    return n;
}

}  // namespace

// Types 1 and 2 are conditions, so the type 3 list items between them are left out: types 1, 3, 3,
// 2 give 2.
int RULE_CountConditions(WFTINODE rule) { return S_Count(rule, WftiGetRuleConditions(rule), 1, 2); }
int RULE_CountActions(WFTINODE rule) { return S_Count(rule, WftiGetRuleActions(rule), 4, 4); }

void RULE_SetApplyRevertState(void* window) {
    RuleDetailRec* rec = S_Rec(RLIST_RulePage(window));
    int on = rec && rec->changed == 1 ? 1 : 0;
    for (void* o : {RLIST_ApplyBut(window), RLIST_RevertBut(window)})
        if (o) VOBJ_SetEditable(o, on);
}

// Returns 1 if Apply may go on. An unchanged name passes without being verified; a changed one
// must pass S_VerifyLabel before it is written to the working copy and to the tree.
int RULE_CheckName(void* window) {
    RuleDetailRec* rec = S_Rec(RLIST_RulePage(window));
    void* field = S_GeneralChild(window, kName);
    if (!rec || !rec->workRule || !field) return 0;
    std::string stored = S_Trim(S_Field(rec->workRule, S_Name(field).c_str(), 0));
    std::string typed = S_Trim(S_Text(field));
    if (strcasecmp(stored.c_str(), typed.c_str()) == 0) return 1;
    TVIEW_Node* node = RLIST_GetShownTreeNode(window);
    if (!S_VerifyLabel(window, node, typed.c_str(), rec->workRule, 0, 0)) {
        S_Status(window, "A name must be specified for this rule!");
        return 0;
    }
    S_SetField(rec->workRule, S_Name(field).c_str(), typed.c_str(), 0);
    // Typing the name set just the changed flag, so the status must be set here. Without it
    // RULE_ApplyRule could take the rule for unedited and drop the new name.
    WftiSetRuleStatus(rec->workRule, 'C');
    void* tree = RLIST_Tree(window);
    if (node) TVIEW_SetNodeText(tree, node, typed.c_str());
    TVIEW_Update(tree);
    return 1;
}

// Returns 1 if the flag was really turned over, and 0 if there is no working rule or the user said
// no. The change stays in the working copy, so Revert can still undo it.
int RULE_ToggleDefault(void* button) {
    RuleDetailRec* rec = S_Rec(button);
    if (!rec || !rec->workRule) return 0;
    bool isDefault = WftiRuleIsDefault(rec->workRule) == 1;
    if (isDefault) {
        if (!RP_AskYesNo("Are you sure you want to convert the current rule to a non-default rule?\n"
                         "If YES, you must associate a condition with it."))
            return 0;
    } else {
        if (!RP_AskYesNo("Are you sure you want to convert the current rule to a default rule?\n"
                         "It might delete the current default rule, if any."))
            return 0;
        // A default rule may have no conditions, so all of them go, list items included. The loop
        // deletes the head until the list is empty.
        HlLst* conditions = WftiGetRuleConditions(rec->workRule);
        while (conditions && conditions->head) WftiDeleteNode(conditions, conditions->head, nullptr);
    }
    WftiRuleSetDefault(rec->workRule, isDefault ? 0 : 1);
    WftiSetRuleStatus(rec->workRule, 'C');
    rec->changed = 1;
    void* window = S_Window(button);
    // The indicator and the condition count are reloaded, since both have just changed.
    for (int i : {10, 8})
        if (void* o = S_GeneralChild(window, i)) RES_Notify(o, 10001);
    return 1;
}

int RULE_ApplyRule(void* window, void* area) {
    RuleDetailRec* rec = area ? static_cast<RuleDetailRec*>(RES_GetClient(area)) : nullptr;
    if (!rec) return 0;
    // Pending input is taken in a fixed order: the action page, the name, then the other General
    // fields. Each must be in the working copy before its status and contents are checked, and a
    // refusal turns to the page to be corrected.
    if (!ACT_AcceptActionPage(window)) {
        S_TurnTo(window, kActionsPage);
        return 0;
    }
    RULE_SetApplyRevertState(window);
    if (!RULE_CheckName(window)) {
        S_TurnTo(window, kGeneralPage);
        return 0;
    }
    if (void* general = S_General(window)) RES_Notify(general, 10000);
    WFTINODE work = rec->workRule, saved = rec->savedRule;
    if (!work) return 0;
    int status = WftiGetRuleStatus(work);
    // With neither 'C' nor 'I' there is nothing to store. The copies are released and 1 is
    // returned, so the caller goes on as after a stored rule.
    if (status != 'C' && status != 'I') {
        S_ReleaseCopies(rec);
        RLIST_EnableButtons(window);
        return 1;
    }
    // These counts include list items, which does no harm because they are just compared with
    // zero.
    int conditions = HlLstGetCount(WftiGetRuleConditions(work));
    int actions = HlLstGetCount(WftiGetRuleActions(work));
    bool isDefault = WftiRuleIsDefault(work) == 1;
    const char* refusal = nullptr;
    int page = kConditionsPage;
    // The first failing test decides the message and the page. A default rule with no conditions
    // and no actions passes the first two tests and is refused by the third, which turns to the
    // action page.
    if (conditions == 0 && !isDefault)
        refusal = "You must define one or more conditions for the current rule.\nOnly the default rule has no conditions.";
    else if (conditions > 0 && isDefault)
        refusal = "The default rule cannot have any conditions.";
    else if (actions == 0)
        refusal = "You must define one or more actions for the current rule.", page = kActionsPage;
    if (refusal) {
        S_TurnTo(window, page);
        RP_Info(refusal);
        return 0;
    }
    WftiUpdateRule(work, nullptr);
    WFTINODE stage = WftiGetRuleParent(work);
    HlLst* rules = WftiGetRuleList(stage);
    if (!stage || !rules || !rec->ruleElement) return 0;
    // The saved copy tells the state before the edits. Without one, the rule counts as not having
    // been default.
    bool wasDefault = saved && WftiRuleIsDefault(saved) == 1;
    if (!wasDefault && isDefault) {
        // A rule that becomes the default is stored as an insert, and the stage's earlier default
        // must give way, since a stage keeps one default rule.
        WftiSetRuleStatus(work, 'I');
        if (HlLstElt* other = WftiGetDupDefault(rules, saved ? saved : work)) {
            auto* otherRule = static_cast<WFTINODE>(other->data);
            // The tree node is looked up by its rule, so it has to go before the rule itself may
            // be deleted.
            if (TVIEW_Node* node = RLIST_FindNode(window, otherRule, 0)) TVIEW_DeleteNode(RLIST_Tree(window), node);
            // A rule still marked 'I' is removed from the list at once. Another one stays in the
            // list marked 'D', so the deletion is still on record there.
            if (WftiGetRuleStatus(otherRule) == 'I') WftiDeleteRule(stage, other, nullptr);
            else WftiSetRuleStatus(otherRule, 'D');
        }
    }
    HlLstElt* old = rec->ruleElement;
    // The old rule is fetched before the insert, while ruleElement still leads to it.
    auto* oldRule = static_cast<WFTINODE>(old->data);
    if (WftiInsertRule(stage, work, old, nullptr) != 0) return 0;
    // The insert returns just a result code, so the new element is found by searching the list for
    // the working copy.
    for (HlLstElt* e = rules->head; e; e = e->next)
        if (e->data == work) rec->ruleElement = e;
    // The tree node now stands for the working copy.
    if (TVIEW_Node* node = RLIST_GetShownTreeNode(window))
        if (auto* item = static_cast<RuleTreeItem*>(TVIEW_GetNodeItem(node))) item->element = rec->ruleElement;
    RLIST_SetCurNode(window, work, 0);
    RLIST_RefreshRuleIcon(window, RLIST_GetShownTreeNode(window), work);
    // For an ordinary edit the default state is the same before and after, so the old element is
    // deleted and the working copy takes its place. If a stored rule changed that state, its old
    // version stays in the list marked 'D'. A new rule's old version is deleted in both cases.
    if ((saved && WftiRuleIsNew(saved)) || wasDefault == isDefault) WftiDeleteRule(stage, old, nullptr);
    else WftiSetRuleStatus(oldRule, 'D');
    // The stage's list now holds this rule, so the record gives it up without destroying it. The
    // saved copy was not handed over and is destroyed.
    rec->workRule = nullptr;
    if (rec->savedRule) WftiDestroyWFRule(rec->savedRule);
    rec->savedRule = nullptr;
    rec->changed = 0;
    RLIST_EnableButtons(window);
    return 1;
}

// Returns 1 if the caller may go on and 0 if it must stay on this rule. With no pending change it
// returns 1 without asking.
int RULE_AskApplyChanges(void* window, int saving) {
    RuleDetailRec* rec = S_Rec(RLIST_RulePage(window));
    if (!rec || rec->changed != 1) return 1;
    WFTINODE current = RLIST_GetCurNode(window);
    bool isNew = current && WftiRuleIsNew(current);
    std::string text = std::string("Do you want to apply the changes you made to this Rule?\n(Warning: ") +
                       (isNew ? "This new Rule will be DELETED if \"No\" is selected."
                              : "Changes to Rule will be lost if \"No\" is selected.") +
                       ")";
    ALRTW_Alert* alert = ALRTW_DefAskAlrtW(text.c_str());
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    if (answer == ALRTW_NO) {
        // A new rule has no earlier state to return to, so No removes it with its tree node. The
        // flag and the copies are cleared first, so nothing is pending when the node goes. The
        // caller's saving value then decides whether to continue.
        if (isNew) {
            rec->changed = 0;
            S_ReleaseCopies(rec);
            if (TVIEW_Node* node = RLIST_GetShownTreeNode(window)) S_DeleteRuleNode(window, node);
            return saving;
        }
        S_Revert(window);
        return 1;
    }
    if (answer == ALRTW_YES) {
        // A refused Apply counts as "stay here", so the user can correct the rule. The same holds
        // for an answer that is neither Yes nor No.
        if (RULE_ApplyRule(window, RLIST_RulePage(window)) != 1) return 0;
        S_Reselect(window, rec->ruleElement);
        return 1;
    }
    return 0;
}

void RULE_DestroyCopies(void* window) {
    if (RuleDetailRec* rec = S_Rec(RLIST_RulePage(window))) S_ReleaseCopies(rec);
}

void RLIST_RefreshRuleIcon(void* window, TVIEW_Node* node, WFTINODE rule) {
    // Rule icons apply to nodes of kind 0, so other nodes keep their icon.
    if (!node || !rule || RLIST_GetNodeKind(node) != 0) return;
    bool disabled = S_Field(rule, "ENABLED_FLAG", 0) == "N";
    S_SetNodeIcon(node, WftiRuleIsDefault(rule) ? (disabled ? "WfRuleDefaultDisabledIcon" : "WfRuleDefaultIcon")
                                                : (disabled ? "WfRuleDisabledIcon" : "WfRuleIcon"));
    TVIEW_Update(RLIST_Tree(window));
    RLIST_EnableButtons(window);
}

void S_DeleteRuleNode(void* window, TVIEW_Node* node) {
    if (node && RLIST_GetNodeKind(node) == 0) S_CutNode(window, node);
}

WFTINODE RULE_GetWorkRule(void* window) {
    RuleDetailRec* rec = S_Rec(RLIST_RulePage(window));
    return rec ? rec->workRule : nullptr;
}

// For edits made outside this page's own widgets, such as in the action code. It does not refresh
// the buttons, so the caller follows it with RULE_SetApplyRevertState if they should change.
void RULE_MarkRuleChanged(void* window) {
    RuleDetailRec* rec = S_Rec(RLIST_RulePage(window));
    if (!rec) return;
    if (rec->workRule) WftiSetRuleStatus(rec->workRule, 'C');
    rec->changed = 1;
}

void RULE_HoldIncompleteRule(void* window) {
    RuleDetailRec* rec = S_Rec(RLIST_RulePage(window));
    WFTINODE rule = rec ? rec->workRule : nullptr;
    if (!rule) return;
    bool isDefault = WftiRuleIsDefault(rule) == 1;
    // A rule that Apply would refuse for missing conditions or actions is held as changed, so
    // leaving it brings up the question in RULE_AskApplyChanges. A default rule is excused from
    // conditions but still needs an action.
    if ((HlLstGetCount(WftiGetRuleConditions(rule)) == 0 && !isDefault) || HlLstGetCount(WftiGetRuleActions(rule)) == 0) {
        rec->changed = 1;
        RULE_SetApplyRevertState(window);
    }
}

void* RULE_GetCurrentList(void* window) {
    RuleDetailRec* rec = S_Rec(RLIST_RulePage(window));
    return rec ? rec->currentList : nullptr;
}

// Remembers a list box for RULE_GetCurrentList without owning it.
void RULE_SetCurrentList(void* window, void* lbox) {
    if (RuleDetailRec* rec = S_Rec(RLIST_RulePage(window))) rec->currentList = lbox;
}

void RULE_FillConditionList(void* lbox) { S_FillConditions(lbox); }

void RULE_InstallProcs(void* window) {
    if (void* area = RLIST_RulePage(window)) {
        RES_SetNfy(area, S_AreaNfy);
        // The record is made at the area's create event, or here when the window was created on loading.
        if (!RES_GetClient(area)) RES_SetClient(area, new RuleDetailRec);
    }
    if (void* book = RLIST_RuleBook(window)) RES_SetNfy(book, S_BookNfy);
    if (void* o = RLIST_ApplyBut(window)) RES_SetNfy(o, S_ApplyNfy);
    if (void* o = RLIST_RevertBut(window)) RES_SetNfy(o, S_RevertNfy);
    if (void* o = S_ConditionsChild(window, 0)) RES_SetNfy(o, S_CondListNfy);
    if (void* o = S_ConditionsChild(window, 1)) RES_SetNfy(o, S_NewConditionNfy);
    if (void* o = S_ConditionsChild(window, 2)) RES_SetNfy(o, S_EditConditionNfy);
    if (void* o = S_ConditionsChild(window, 3)) RES_SetNfy(o, S_AndOrNfy);
    ACT_InstallActionPage(ACT_ActionPage(window));
    void* general = S_General(window);
    // The remaining handlers all belong to the General page or come after it, so without that page
    // the set-up ends here.
    if (!general) return;
    RES_SetNfy(general, S_GeneralNfy);
    // Children 0 to 3 are plain text fields bound by their names, so they share one handler. The
    // name field at 4 needs its own because its text is verified before it is stored.
    for (int i = kCategory; i <= kSec2; ++i)
        if (void* o = RES_GetChild(general, i)) RES_SetNfy(o, S_TextFieldNfy);
    if (void* o = RES_GetChild(general, kName)) RES_SetNfy(o, S_NameNfy);
    if (void* o = RES_GetChild(general, kEnabled)) RES_SetNfy(o, S_FlagNfy);
    if (void* o = RES_GetChild(general, kDefault)) RES_SetNfy(o, S_DefaultNfy);
    for (int i : {8, 9})
        if (void* o = RES_GetChild(general, i)) RES_SetNfy(o, S_CountNfy);
    if (void* o = RES_GetChild(general, kIndicator)) RES_SetNfy(o, S_TextFieldNfy);
    if (void* o = RES_GetChild(general, kHelp)) RES_SetNfy(o, S_HelpNfy);
    S_InstallDateProcs(RES_GetChild(general, kDates));
    RULE_InstallListProcs(window);
}
