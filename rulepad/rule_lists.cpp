// The condition and action lists of the rule page: the action list's rows, the buttons and pop-up
// menu items that follow each list's selection, and cut, copy and paste of conditions (with their
// list items) and actions (with their further destinations) through a clipboard per list.
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "rulepad/act.h"
#include "rulepad/cell_fit.h"
#include "rulepad/cond_text.h"
#include "rulepad/list_columns.h"
#include "rulepad/rldef.h"
#include "rulepad/rulepad.h"

namespace {

// Counts nodes, not rows: one condition with 200 list items is 201 nodes and is refused.
constexpr size_t kClipboardRoom = 200;
// Item ids of the pop-up menu, used both to enable the items and to read what MENU_Popup answers.
enum { kCut = 2, kCopy = 3, kPasteBefore = 4, kPasteAfter = 5 };
enum { kConditionsPage = 1, kActionsPage = 2 };

// The private record of each list box: its clipboard of node copies and its pop-up menu.
struct RuleListRec {
    // The record owns these clones. A paste inserts fresh clones of them, so the same contents can
    // be pasted again.
    std::vector<WFTINODE> clipboard;
    // Stays null until S_Menu first needs it; S_Destroy disposes of it.
    void* menu = nullptr;
};

// The walk starts at the object itself, so a window passed in is its own answer; null comes back
// when no rules window is found.
void* S_Window(void* object) {
    for (void* o = object; o; o = RES_GetParent(o))
        if (S_IsRulesDefWin(o)) return o;
    return nullptr;
}

// A missing window, book or panel gives null, so callers can ask for a control without testing the
// steps in between.
void* S_PageChild(void* window, int page, int i) {
    void* book = window ? RLIST_RuleBook(window) : nullptr;
    void* panel = book ? NBOOK_GetPagePanel(book, page) : nullptr;
    return panel ? RES_GetChild(panel, i) : nullptr;
}

// Attaches a record on first use. Callers that merely inspect, clear or destroy pass false, so
// that they don't create a record as a side effect.
RuleListRec* S_ListRec(void* lbox, bool make = true) {
    if (!lbox) return nullptr;
    auto* rec = static_cast<RuleListRec*>(RES_GetClient(lbox));
    if (!rec && make) {
        rec = new RuleListRec;
        RES_SetClient(lbox, rec);
    }
    return rec;
}

void* S_Menu(void* lbox) {
    RuleListRec* rec = S_ListRec(lbox);
    if (rec && !rec->menu) rec->menu = MENU_Load("RLDEF", "RulesDetailPopUpMenu");
    return rec ? rec->menu : nullptr;
}

// The window lookup is null for a box outside a rules window, and comparing with a non-null lbox
// then answers false.
bool S_IsConditionList(void* lbox) { return lbox && lbox == RULE_ConditionList(S_Window(lbox)); }
bool S_IsActionList(void* lbox) { return lbox && lbox == RULE_ActionList(S_Window(lbox)); }

WFTINODE S_NodeOf(HlLstElt* e) { return e ? static_cast<WFTINODE>(e->data) : nullptr; }
int S_TypeOf(HlLstElt* e) { return e ? WftiGetWFNodeType(S_NodeOf(e)) : 0; }

// Whatever is not the condition list is taken for the action list, so callers that edit also test
// S_IsActionList.
HlLst* S_RuleList(void* lbox, WFTINODE rule) {
    if (!rule) return nullptr;
    return S_IsConditionList(lbox) ? WftiGetRuleConditions(rule) : WftiGetRuleActions(rule);
}

// The node types that follow a row's node and belong to it: list items or further destinations.
int S_MemberType(void* lbox) { return S_IsConditionList(lbox) ? 3 : 5; }

// Rows count from 1, and cell 1 of a row holds its list element as an integer. The pointer is good
// only while that element exists, so the rows have to be refilled after nodes are deleted.
HlLstElt* S_RowElement(void* lbox, int row) {
    if (row < 1 || row > LBOX_GetNRows(lbox)) return nullptr;
    return reinterpret_cast<HlLstElt*>(LBOX_GetCellValue(lbox, row, 1));
}

std::string S_Trimmed(WFTINODE node, const char* field, int selector) {
    std::string value = S_Field(node, field, selector);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

void S_SetEnabled(void* object, bool on) {
    if (!object) return;
    if (on) VOBJ_Enable(object);
    else VOBJ_Disable(object);
}

// The four flags follow the order of the menu ids: cut, copy, paste before, paste after.
void S_SetItems(void* menu, bool cut, bool copy, bool before, bool after) {
    if (!menu) return;
    MENU_SetItemEnabled(menu, kCut, cut);
    MENU_SetItemEnabled(menu, kCopy, copy);
    MENU_SetItemEnabled(menu, kPasteBefore, before);
    MENU_SetItemEnabled(menu, kPasteAfter, after);
}

// The first and last selected rows (0 when nothing is selected); the current cell is kept.
void S_SelectedRows(void* lbox, int* first, int* last) {
    // Walking the selection moves the current cell, so its place is remembered here and put back
    // at the end.
    int row = LBOX_GetCurRow(lbox), col = LBOX_GetCurCol(lbox);
    *first = *last = 0;
    // A selection reported at row 0 is counted from row 1, because 0 is the answer for no
    // selection.
    if (LBOX_GoSel(lbox)) *first = LBOX_GetCurRow(lbox) == 0 ? 1 : LBOX_GetCurRow(lbox);
    *last = *first;
    if (*first && LBOX_GoSelFirst(lbox))
        do *last = LBOX_GetCurRow(lbox); while (LBOX_GoSelNext(lbox));
    LBOX_SetCurCell(lbox, row, col);
}

// One selected cell is enough. With rows 2 and 4 selected, S_SelectedRows gives 2 to 4, and this
// test is what leaves row 3 out.
bool S_RowSelected(void* lbox, int row) {
    for (int c = 1; c <= LBOX_GetNCols(lbox); ++c)
        if (LBOX_IsSelected(lbox, row, c)) return true;
    return false;
}

// The old selection goes first, and the cell is made current before LBOX_SelectCur and
// LBOX_SetFocusCur, which act on the current cell.
void S_SelectOnly(void* lbox, int row) {
    LBOX_UnselectAll(lbox);
    LBOX_SetCurCell(lbox, row, 1);
    LBOX_SelectCur(lbox);
    LBOX_SetFocusCur(lbox);
}

// The menu items shared by both lists; answers whether one row is current and alone selected.
bool S_SetMenuItems(void* lbox, int rows) {
    void* menu = S_Menu(lbox);
    RuleListRec* rec = S_ListRec(lbox);
    // ClipboardFits accepts an empty clipboard, so emptiness is tested separately here.
    bool canPaste = rec && !rec->clipboard.empty() && RULE_ClipboardFits(lbox);
    int row = LBOX_GetCurRow(lbox);
    if (rows > 0 && row >= 1 && row <= rows) {
        int first = 0, last = 0;
        S_SelectedRows(lbox, &first, &last);
        // Several rows can be cut or copied, but they give no single place to paste, and the
        // caller must not enable its one-row buttons.
        if (first && first < last) {
            S_SetItems(menu, true, true, false, false);
            return false;
        }
        // With at most one row selected, the selection is made to match the current row: if row 3
        // is current and nothing is selected, row 3 becomes selected.
        S_SelectOnly(lbox, row);
        S_SetItems(menu, true, true, canPaste, canPaste);
        return true;
    }
    // Without a current row there is nothing to cut or copy. In an empty list just "paste after"
    // stays open, as there is no row to paste before.
    S_SetItems(menu, false, false, canPaste && rows > 0, canPaste);
    return false;
}

// ---- Rows ----------------------------------------------------------------------------------------

void S_AfterReload(void* lbox, int row) {
    if (LBOX_GetNRows(lbox) < 1) return;
    // A remembered row that no longer exists falls back to the first: row 5 of a list now holding
    // 3 gives row 1.
    S_SelectOnly(lbox, row >= 1 && row <= LBOX_GetNRows(lbox) ? row : 1);
    LBOX_ShowCur(lbox);
}

// The action list's columns: the kind and the first destination.
const char* const kActColumns[] = {"RULE_ACTION", "WORK_DEST_ID"};

// A column's field: its specification's, else the fixed one.
const char* S_ActColumn(void* lbox, int col) {
    const char* field = RULE_ListColumnField(lbox, col);
    // The fixed table has two entries, so col must be 1 or 2 when the specification names no
    // field.
    return field ? field : kActColumns[col - 1];
}

// Builds the text in three steps: pick the column's value, cut it to the specified width, then let
// FormatActionKind finish it. The destination is composed from several fields and from whether a
// further destination (type 5) follows the action.
std::string S_ActionCell(void* lbox, HlLstElt* e, int col) {
    WFTINODE node = S_NodeOf(e);
    const char* column = S_ActColumn(lbox, col);
    std::string kind = S_Trimmed(node, "RULE_ACTION", 3);
    std::string text = kind;
    if (strcmp(column, "WORK_DEST_ID") == 0)
        text = rulepad::ActionDestText(kind, S_Trimmed(node, "WORK_DEST_ID", 3), S_Trimmed(node, "NEW_STAGE_ID", 3),
                                       S_Trimmed(node, "INITIAL_PROCESS_ID", 3), S_TypeOf(e->next) == 5);
    else if (strcmp(column, "RULE_ACTION") != 0)
        text = S_Trimmed(node, column, 3);
    int width = RULE_ListColumnWidth(lbox, col);
    // The cut counts bytes; a width of 0 or less leaves the text whole.
    if (width > 0 && text.size() > static_cast<size_t>(width)) text.resize(static_cast<size_t>(width));
    return rulepad::FormatActionKind(text, column);
}

void S_FillActions(void* lbox) {
    // Read before the clear, so that the same row can be selected again after the refill.
    int row = LBOX_GetCurRow(lbox);
    LBOX_Clear(lbox);
    RULE_SetListHeaders(lbox);
    WFTINODE rule = RULE_GetWorkRule(S_Window(lbox));
    HlLst* actions = rule ? WftiGetRuleActions(rule) : nullptr;
    int n = 0;
    for (HlLstElt* e = actions ? actions->head : nullptr; e; e = e->next) {
        // Nodes of other types, such as further destinations, get no row, so row numbers and list
        // positions can differ.
        if (S_TypeOf(e) != 4) continue;
        ++n;
        LBOX_SetSize(lbox, n, 2);
        // This stored element is what S_RowElement later reads back for the row.
        LBOX_SetCellValue(lbox, n, 1, reinterpret_cast<intptr_t>(e));
        for (int c = 1; c <= 2; ++c) LBOX_SetText(lbox, n, c, S_ActionCell(lbox, e, c).c_str());
    }
    // Leaves the list's current element at the head; the reload event then moves it to the
    // selected row through S_SelectedActionCurrent.
    if (actions) HlLstSetCurrent(actions, actions->head);
    if (n > 0) S_AfterReload(lbox, row);
}

// The action page shows the rule's current action: make it the selected row's.
void S_SelectedActionCurrent(void* lbox) {
    WFTINODE rule = RULE_GetWorkRule(S_Window(lbox));
    HlLst* actions = rule ? WftiGetRuleActions(rule) : nullptr;
    // When the current row has no element, the list's current action is left as it was.
    if (HlLstElt* selected = actions ? S_RowElement(lbox, LBOX_GetCurRow(lbox)) : nullptr) HlLstSetCurrent(actions, selected);
}

// ---- Clipboard -----------------------------------------------------------------------------------

void S_ClearClipboard(RuleListRec* rec) {
    if (!rec) return;
    // The clipboard owns its copies, so they are destroyed before the pointers are dropped.
    for (WFTINODE node : rec->clipboard) WftiDestroyWFNode(node);
    rec->clipboard.clear();
}

// The elements of the selected rows with the nodes that belong to each, in list order.
std::vector<std::vector<HlLstElt*>> S_SelectedGroups(void* lbox) {
    std::vector<std::vector<HlLstElt*>> groups;
    int first = 0, last = 0;
    S_SelectedRows(lbox, &first, &last);
    for (int row = first; row >= 1 && row <= last; ++row) {
        HlLstElt* e = S_RowElement(lbox, row);
        // The range may have gaps, so rows between the first and last that aren't selected are
        // skipped.
        if (!e || !S_RowSelected(lbox, row)) continue;
        std::vector<HlLstElt*> group{e};
        // Members directly follow their owner, so the run ends at the first node of another type.
        // A condition followed by two list items gives a group of three.
        for (HlLstElt* m = e->next; m && S_TypeOf(m) == S_MemberType(lbox); m = m->next) group.push_back(m);
        groups.push_back(group);
    }
    return groups;
}

// Copies the groups into the clipboard; refused with a status message when they need more room.
bool S_FillClipboard(void* lbox, const std::vector<std::vector<HlLstElt*>>& groups) {
    RuleListRec* rec = S_ListRec(lbox);
    void* window = S_Window(lbox);
    size_t nodes = 0;
    // The room is checked before the old clipboard is cleared, so a refused cut or copy leaves the
    // earlier contents in place.
    for (const auto& group : groups) nodes += group.size();
    if (nodes > kClipboardRoom) {
        EDTPS_ShowStatus(window, "The clipboard holds at most 200 conditions, list items, actions and destinations.");
        return false;
    }
    S_ClearClipboard(rec);
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    for (const auto& group : groups)
        for (HlLstElt* e : group)
            if (WFTINODE copy = WftiCloneWFNode(instance, S_NodeOf(e), nullptr)) rec->clipboard.push_back(copy);
    return true;
}

// Brings the page in line with an edited rule. The rows are rebuilt first, since the row selected
// afterwards and the click sent for it rely on current elements.
void S_UpdateAfterEdit(void* lbox, int row) {
    void* window = S_Window(lbox);
    RULE_ReloadList(lbox);
    S_AfterReload(lbox, row < 1 ? 1 : row);
    // The simulated click runs the list's own handler, which for actions puts the newly selected
    // action on the action page. An empty list has no row to click.
    if (LBOX_GetNRows(lbox) > 0) RES_Notify(lbox, KEV_CELL_CLICK);
    RULE_SetApplyRevertState(window);
    if (S_IsConditionList(lbox)) RULE_SetCondCommands(lbox);
    else RULE_SetActCommands(lbox);
}

// Tells the general page's count control for this list to refresh: child 8 for conditions, child 9
// for actions.
void S_ReloadCount(void* window, void* lbox) {
    void* book = RLIST_RuleBook(window);
    void* page = book ? NBOOK_GetPagePanel(book, 0) : nullptr;
    void* general = page ? RES_GetChild(page, 0) : nullptr;
    if (void* count = general ? RES_GetChild(general, S_IsConditionList(lbox) ? 8 : 9) : nullptr) RES_Notify(count, 10001);
}

// Inserts clones in front of one fixed anchor, which keeps the clipboard's order: pasting A and B
// before X gives A, B, X.
void S_Paste(void* lbox, bool after) {
    void* window = S_Window(lbox);
    RuleListRec* rec = S_ListRec(lbox);
    WFTINODE rule = RULE_GetWorkRule(window);
    HlLst* list = S_RuleList(lbox, rule);
    if (!rec || rec->clipboard.empty() || !list) return;
    if (!S_IsConditionList(lbox) && !S_IsActionList(lbox)) return;
    int row = LBOX_GetCurRow(lbox);
    // Pasting after row 2 anchors at row 3's element, not at the node next to row 2, so the pasted
    // nodes land behind row 2's own members.
    HlLstElt* anchor = S_RowElement(lbox, after ? row + 1 : row);   // none: at the end
    WFTIINSTANCE instance = RLIST_GetInstance(window);
    for (WFTINODE node : rec->clipboard) {
        WFTINODE copy = WftiCloneWFNode(instance, node, nullptr);
        if (!copy) continue;
        if (WftiInsertNode(list, anchor, copy, rule, nullptr) != 0) {
            // A clone the list did not take still belongs to this function and is destroyed here.
            WftiDestroyWFNode(copy);
            continue;
        }
        // Marked per inserted node, so a paste in which nothing could be inserted does not mark
        // the rule as changed.
        RULE_MarkRuleChanged(window);
    }
    // The first node of each list joins nothing: a pasted first condition is an OR, a first action an action.
    if (list->head && S_IsConditionList(lbox) && S_TypeOf(list->head) == 1) WftiSetWFNodeType(S_NodeOf(list->head), 2);
    // The row number is kept: after "paste before" it is the first pasted row, after "paste after"
    // the old one.
    S_UpdateAfterEdit(lbox, row);
    S_ReloadCount(window, lbox);
}

// ---- Pop-up menu ---------------------------------------------------------------------------------

void S_PopUp(void* lbox) {
    // The commands are refreshed before the menu opens, so its items match the selection and
    // clipboard of this moment.
    void* window = S_Window(lbox);
    if (S_IsConditionList(lbox)) RULE_SetCondCommands(lbox);
    else RULE_SetActCommands(lbox);
    VOBJ_Point point{};
    EVT_BeginTrack(lbox);
    // Mouse tracking is run to its end before the menu is shown.
    while (EVT_TrackMouse(&point)) {
    }
    EVT_EndTrack();
    void* menu = S_Menu(lbox);
    int id = menu ? MENU_Popup(menu, window) : 0;
    void* page = RLIST_RulePage(window);
    switch (id) {
        case kCut:
            if (S_IsActionList(lbox)) {
                // Cutting an action is handed to child 13 of the action page, the same control the
                // cut key presses in the action list.
                if (void* del = RES_GetChild(RULE_ActionPage(window), 13)) RES_Notify(del, KEV_PRESS);
                break;
            }
            // RULE_CutRows works on the window's current list and not on its argument, so this
            // list has to be made current first.
            RULE_SetCurrentList(window, lbox);
            RULE_CutRows(lbox, page);
            S_ReloadCount(window, lbox);
            if (LBOX_GetNRows(lbox) == 0) {
                LBOX_UnselectAll(lbox);
                LBOX_GoHome(lbox);
            }
            break;
        case kCopy: RULE_CopyRows(lbox, page); break;
        case kPasteBefore: RULE_PasteBefore(lbox, page); break;
        case kPasteAfter: RULE_PasteAfter(lbox, page); break;
        default: break;
    }
}

// ---- List procedures -----------------------------------------------------------------------------

void S_Destroy(void* lbox) {
    // Asks without creating, so a box that never had a record does not get one while it is being
    // destroyed.
    if (RuleListRec* rec = S_ListRec(lbox, false)) {
        S_ClearClipboard(rec);
        if (rec->menu) MENU_Dispose(rec->menu);
        delete rec;
        // The box must not keep a pointer to the deleted record, because S_ListRec would hand it
        // out again.
        RES_SetClient(lbox, nullptr);
    }
}

int S_CondListNfy(void* lbox, int event) {
    void* window = S_Window(lbox);
    switch (event) {
        case KEV_CREATE: {
            int rc = LBOX_DefNfy(lbox, event);
            S_ListRec(lbox);
            return rc;
        }
        // Our record goes before the default destruction, while the box can still be asked for it.
        case KEV_DESTROY: S_Destroy(lbox); return RULE_ListDestroyDefault(lbox);
        case KEV_MOUSE_DOWN: {
            RULE_SetCurrentList(window, lbox);
            int rc = LBOX_DefNfy(lbox, event);
            // The default handling comes first, so the menu is built after the box has dealt with
            // the press.
            if (EVT_GetButton() == 3) S_PopUp(lbox);
            return rc;
        }
        case KEV_CHAR:
            if (EVT_GetKey() == 5 && LBOX_GetNRows(lbox) > 0) {
                // As with the menu's cut, the list is made current first because RULE_CutRows
                // looks there.
                RULE_SetCurrentList(window, lbox);
                RULE_CutRows(lbox, RLIST_RulePage(window));
                S_ReloadCount(window, lbox);
                return 1;
            }
            return LBOX_DefNfy(lbox, event);
        case KEV_FOCUS_IN:
        case 216:
        case 225: {
            int rc = LBOX_DefNfy(lbox, event);
            RULE_SetCurrentList(window, lbox);
            return rc;
        }
        case KEV_KEY:     // the list's keys move its current row as a click does: the commands follow it
        case KEV_CELL_CLICK: {
            // The default handling moves the current row, and the commands are then worked out
            // from the new one.
            int rc = LBOX_DefNfy(lbox, event);
            RULE_SetCurrentList(window, lbox);
            RULE_SetCondCommands(lbox);
            return rc;
        }
        case KEV_DOUBLE_CLICK: {
            int rc = LBOX_DefNfy(lbox, event);
            RULE_SetCurrentList(window, lbox);
            int row = LBOX_GetCurRow(lbox);
            void* edit = S_PageChild(window, kConditionsPage, 2);
            // A double click stands for pressing the edit button, and does so only on a real row
            // and when the button is enabled.
            if (row >= 1 && row <= LBOX_GetNRows(lbox) && edit && VOBJ_IsEnabled(edit)) RES_Notify(edit, KEV_PRESS);
            return rc;
        }
        // The reload request sent by RULE_ReloadList: refill, select a valid row, then set the
        // commands from that selection.
        case 10001:
            RULE_FillConditionList(lbox);
            if (LBOX_GetNRows(lbox) > 0) S_AfterReload(lbox, LBOX_GetCurRow(lbox));
            RULE_SetCondCommands(lbox);
            return 1;
        case 10004: LBOX_Clear(lbox); return 1;
        case 10000: return 1;
        default: return LBOX_DefNfy(lbox, event);
    }
}

// Shows the chosen action on the action page with its subject and text.
void S_ChooseAction(void* lbox) {
    void* window = S_Window(lbox);
    EDTPS_ShowStatus(window, nullptr);
    int row = LBOX_GetCurRow(lbox);
    HlLstElt* element = S_RowElement(lbox, row);
    // A click outside the rows has no element, and the action page keeps what it shows.
    if (!element) return;
    void* page = RULE_ActionPage(window);
    if (!page) return;
    // The page gets both the node and its list element. Clearing the changed flag along with them
    // keeps the next mouse press from asking about edits that belonged to the former action.
    ACT_SetAction(page, S_NodeOf(element));
    ACT_SetActionElt(page, element);
    ACT_SetChanged(page, 0);
    // The rule's current action is moved before the fields are told to refresh, since the action
    // page shows that one.
    if (WFTINODE rule = RULE_GetWorkRule(window)) HlLstSetCurrent(WftiGetRuleActions(rule), element);
    ACT_NotifyActionFields(window, 10001, nullptr);
    ACT_UpdateActionButtons(window);
    RULE_SetApplyRevertState(window);
    RULE_SetActCommands(lbox);
}

// The action list's cells: the kind in full, the destination cut to its cell less 10 pixels.
constexpr int kDestMargin = 10;

void S_DrawActionCell(void* lbox) {
    LBOX_Cell cell{};
    LBOX_GetEventCell(lbox, &cell);
    if (cell.col < 1 || cell.col > 2) return (void)LBOX_DefNfy(lbox, KEV_CELL_DRAW);
    const char* text = LBOX_HasText(lbox, cell.row, cell.col) ? LBOX_GetText(lbox, cell.row, cell.col) : "";
    // Headers and the kind column are drawn whole; other text is fitted to its cell.
    if (cell.row == 0 || strcmp(S_ActColumn(lbox, cell.col), "RULE_ACTION") == 0) return LBOX_DrawText(lbox, text);
    RULE_DrawFittedText(lbox, cell.col, text, kDestMargin);
}

int S_ActListNfy(void* lbox, int event) {
    void* window = S_Window(lbox);
    switch (event) {
        case KEV_CELL_DRAW: S_DrawActionCell(lbox); return 1;
        case KEV_CREATE: {
            int rc = LBOX_DefNfy(lbox, event);
            S_ListRec(lbox);
            return rc;
        }
        case KEV_DESTROY: S_Destroy(lbox); return RULE_ListDestroyDefault(lbox);
        case KEV_MOUSE_DOWN: {
            LBOX_Cell cell{};
            LBOX_GetEventCell(lbox, &cell);
            // A press on the header row is swallowed, so it neither asks about changes nor reaches
            // the default handling.
            if (cell.row == 0) return 1;
            void* page = RULE_ActionPage(window);
            // Unapplied changes are settled before the row can move. A press below the last row
            // skips the question, as it picks no other action.
            if (page && cell.row <= LBOX_GetNRows(lbox) && ACT_GetChanged(page) == 1) {
                RULE_AskApplyAction(window, lbox);
                VOBJ_ConsumeMouse(lbox);   // the answer decided the move; the click itself does not select
                return 1;
            }
            int rc = LBOX_DefNfy(lbox, event);
            if (EVT_GetButton() == 3) S_PopUp(lbox);
            return rc;
        }
        case KEV_CHAR:
            if (EVT_GetKey() == 5 && LBOX_GetNRows(lbox) > 0) {
                // The row is not deleted here: child 13 of the action page is pressed instead, and
                // the key counts as handled.
                if (void* del = RES_GetChild(RULE_ActionPage(window), 13)) RES_Notify(del, KEV_PRESS);
                return 1;
            }
            return LBOX_DefNfy(lbox, event);
        case KEV_FOCUS_IN:
        case 225: {
            int rc = LBOX_DefNfy(lbox, event);
            RULE_SetCurrentList(window, lbox);
            return rc;
        }
        case KEV_CELL_CLICK: {
            // S_ChooseAction reads the current row, so the default handling has to move it first.
            int rc = LBOX_DefNfy(lbox, event);
            RULE_SetCurrentList(window, lbox);
            S_ChooseAction(lbox);
            return rc;
        }
        case 10001:
            // The row is selected by the fill and confirmed by the commands; only then can the
            // rule's current action be matched to it.
            S_FillActions(lbox);
            RULE_SetActCommands(lbox);
            S_SelectedActionCurrent(lbox);
            return 1;
        case 10004: LBOX_Clear(lbox); return 1;
        case 10000: return 1;
        default: return LBOX_DefNfy(lbox, event);
    }
}

}  // namespace

void* RULE_ConditionList(void* window) { return S_PageChild(window, kConditionsPage, 0); }
void* RULE_ActionList(void* window) { return S_PageChild(window, kActionsPage, 0); }
void* RULE_ActionPage(void* window) { return S_PageChild(window, kActionsPage, 1); }

void RULE_ReloadList(void* lbox) {
    if (lbox) RES_Notify(lbox, 10001);
}

void RULE_SetCondCommands(void* lbox) {
    void* window = S_Window(lbox);
    WFTINODE rule = RULE_GetWorkRule(window);
    void* edit = S_PageChild(window, kConditionsPage, 2);
    void* andOr = S_PageChild(window, kConditionsPage, 3);
    // Needs a rule that is not the default one, whatever is selected.
    S_SetEnabled(S_PageChild(window, kConditionsPage, 1), rule && WftiRuleIsDefault(rule) != 1);
    int rows = LBOX_GetNRows(lbox);
    int row = LBOX_GetCurRow(lbox);
    bool one = S_SetMenuItems(lbox, rule ? RULE_CountConditions(rule) : 0);
    S_SetEnabled(edit, one);
    // The and/or button also needs a row below the current one: with 3 rows it is off on row 3.
    S_SetEnabled(andOr, one && row < rows);
}

void RULE_SetActCommands(void* lbox) {
    void* window = S_Window(lbox);
    WFTINODE rule = RULE_GetWorkRule(window);
    // The one-row answer is not needed here, because the action page's buttons are updated by
    // ACT_UpdateActionButtons.
    S_SetMenuItems(lbox, rule ? RULE_CountActions(rule) : 0);
    if (RULE_ActionPage(window)) ACT_UpdateActionButtons(window);
}

// Cuts from the window's current list; lbox serves just to find the window when page is null, and
// is then replaced. Callers must set the current list beforehand.
void RULE_CutRows(void* lbox, void* page) {
    void* window = S_Window(page ? page : lbox);
    void* list = RULE_GetCurrentList(window);
    if (!list) return;
    lbox = list;
    WFTINODE rule = RULE_GetWorkRule(window);
    HlLst* nodes = S_RuleList(lbox, rule);
    if (!nodes || (!S_IsConditionList(lbox) && !S_IsActionList(lbox))) return;
    int row = LBOX_GetCurRow(lbox);
    LBOX_SetCurCell(lbox, row, 1);
    std::vector<std::vector<HlLstElt*>> groups = S_SelectedGroups(lbox);
    // The copies are made before anything is deleted, so when the clipboard refuses the groups the
    // rule stays untouched.
    if (groups.empty() || !S_FillClipboard(lbox, groups)) return;
    bool conditions = S_IsConditionList(lbox);
    for (const auto& group : groups) {
        // An action's messages of types 8 and 9 are removed while its own node still exists to
        // identify them.
        if (!conditions)
            for (int type : {8, 9}) WftiDelActionMsg(rule, group.front(), type, nullptr);
        // Members go before their owner, from the back of the group.
        for (size_t i = group.size(); i-- > 0;) WftiDeleteNode(nodes, group[i], nullptr);
        int headType = conditions ? 2 : 4;
        // A cut can bring another node to the front. If the first condition goes and the next is
        // of type 1, it is turned into type 2, the type a first condition must have.
        if (nodes->head && S_TypeOf(nodes->head) != headType) WftiSetWFNodeType(S_NodeOf(nodes->head), headType);
        RULE_MarkRuleChanged(window);
    }
    S_UpdateAfterEdit(lbox, row > LBOX_GetNRows(lbox) ? row - 1 : row);
}

void RULE_CopyRows(void* lbox, void* page) {
    (void)page;
    if (!S_IsConditionList(lbox) && !S_IsActionList(lbox)) return;
    // The column is set to 1 while the row stays, as in a cut.
    LBOX_SetCurCell(lbox, LBOX_GetCurRow(lbox), 1);
    std::vector<std::vector<HlLstElt*>> groups = S_SelectedGroups(lbox);
    if (!groups.empty()) S_FillClipboard(lbox, groups);
    // Refreshes the paste items, which may open up now that the clipboard holds something.
    if (S_IsConditionList(lbox)) RULE_SetCondCommands(lbox);
    else RULE_SetActCommands(lbox);
}

void RULE_PasteBefore(void* lbox, void* page) {
    (void)page;
    S_Paste(lbox, false);
}

void RULE_PasteAfter(void* lbox, void* page) {
    (void)page;
    S_Paste(lbox, true);
}

// A list without a record has no clipboard, and clearing it does not create one.
void RULE_ClearClipboard(void* lbox) { S_ClearClipboard(S_ListRec(lbox, false)); }

void RULE_ClearClipboards(void* window) {
    RULE_ClearClipboard(RULE_ConditionList(window));
    RULE_ClearClipboard(RULE_ActionList(window));
}

// Answers 1 when the clipboard nodes have the rule's work type, ignoring case and trailing blanks.
// An empty clipboard also gives 1, while a missing record or rule gives 0.
int RULE_ClipboardFits(void* lbox) {
    RuleListRec* rec = S_ListRec(lbox, false);
    WFTINODE rule = RULE_GetWorkRule(S_Window(lbox));
    if (!rec || !rule) return 0;
    int selector = S_IsConditionList(lbox) ? 1 : 3;
    std::string type = S_Trimmed(rule, "WORK_TYPE", 0);
    for (WFTINODE node : rec->clipboard)
        if (!node || strcasecmp(S_Trimmed(node, "WORK_TYPE", selector).c_str(), type.c_str()) != 0) return 0;
    return 1;
}

// Answers 1 when the caller may go on and 0 when the user must stay with the action, either
// because the question was not answered yes or no or because the changes were not accepted.
int RULE_AskApplyAction(void* window, void* lbox) {
    void* page = RULE_ActionPage(window);
    if (!page) return 1;
    WFTINODE action = ACT_GetAction(page);
    std::string text = std::string("Do you want to apply the changes you made to this action before proceeding?\n(Warning: ") +
                       (ACT_IsNewAction(action) ? "This new action will be DELETED if \"No\" is selected"
                                                : "Changes to this action will be lost if \"No\" is selected.") +
                       ")";
    ALRTW_Alert* alert = ALRTW_DefAskAlrtW(text.c_str());
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    if (answer == ALRTW_NO) {
        if (ACT_IsNewAction(action)) {
            // A new action has no earlier state to go back to, so "No" deletes it through child 13
            // and refreshes the count.
            if (void* del = RES_GetChild(page, 13)) RES_Notify(del, KEV_PRESS);
            S_ReloadCount(window, lbox);
        } else {
            // An existing action has its fields refreshed, and the changed flag is dropped
            // afterwards so the question does not come up again.
            ACT_NotifyActionFields(window, 10001, nullptr);
            ACT_SetChanged(page, 0);
        }
        return 1;
    }
    if (answer == ALRTW_YES) {
        // If the page does not accept the changes, the flag stays set and the edits remain on the
        // page.
        if (!ACT_AcceptActionPage(window)) return 0;
        ACT_SetChanged(page, 0);
        return 1;
    }
    return 0;
}

// Lists that can't be found are skipped. S_ListRec makes a record on demand, so the procedures
// don't depend on having seen the create event.
void RULE_InstallListProcs(void* window) {
    if (void* o = RULE_ConditionList(window)) RES_SetNfy(o, S_CondListNfy);
    if (void* o = RULE_ActionList(window)) RES_SetNfy(o, S_ActListNfy);
}
