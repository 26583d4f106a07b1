// The process and stage page of a Rules Definition window: a working copy of the process or stage
// the tree made current (name, identifier while new, description, dates, flags), Apply into the
// tree's node, Revert from the copy taken at the load, Insert beside it; the special nodes read only.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <string>

#include "dkl/shell/dkl.h"
#include "rulepad/rldef.h"
#include "rulepad/rulepad.h"

namespace {

// One record hangs on the page as its client pointer, and the handlers reach it through S_Rec.
// When kind is 6 or 7 both copies are set, because S_Load fills them together and S_ReleaseCopies
// resets them together; handlers that have tested kind rely on this and skip the null check.
struct PSPageRec {
    // The copy the widgets load from and store into; the tree's own node stays as it was until
    // S_PutBack.
    WFTINODE workNode = nullptr;
    // A second clone from the same load that no widget writes to, so Revert has the loaded values
    // to put back.
    WFTINODE savedNode = nullptr;
    // Borrowed from the instance's process list or the process's stage list, so it is cleared but
    // not freed with the copies.
    HlLstElt* nodeElement = nullptr;
    // 6 for a process, 7 for a stage, -1 while nothing is loaded.
    int kind = -1;
    int changed = 0;
};

// Positions of the page's children as passed to RES_GetChild, so they must match the order of the
// widgets in the page.
enum { kId = 0, kName = 1, kSpecial = 2, kDescription = 3, kInitial = 4, kInfo = 5, kEnabled = 6, kInsert = 7,
       kApply = 8, kRevert = 9, kHelp = 10 };

// Climbs from the object itself, so a window passed in is returned unchanged; null comes back when
// no Rules Definition window is above it.
void* S_Window(void* object) {
    for (void* o = object; o; o = RES_GetParent(o))
        if (S_IsRulesDefWin(o)) return o;
    return nullptr;
}

void* S_Page(void* object) { return RLIST_PSPanel(S_Window(object)); }
// Null when there is no page or its record has been removed, so callers test the result before
// using it.
PSPageRec* S_Rec(void* object) {
    void* page = S_Page(object);
    return page ? static_cast<PSPageRec*>(RES_GetClient(page)) : nullptr;
}
void* S_Child(void* page, int i) { return page ? RES_GetChild(page, i) : nullptr; }

// Strips trailing blanks alone. Empty values are written to the nodes as a single space, and this
// turns such a value back into an empty string when it is read from a widget.
std::string S_Trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}
std::string S_Text(void* ted) { return ted && TED_GetText(ted) ? S_Trim(TED_GetText(ted)) : std::string(); }

// A missing record or a kind of -1 falls to 6, the process selector; the three field-name helpers
// below have the same default.
int S_Selector(PSPageRec* rec) { return rec && rec->kind == 7 ? 7 : 6; }
const char* S_IdField(int kind) { return kind == 7 ? "STAGE_ID" : "PROCESS_ID"; }
const char* S_NameField(int kind) { return kind == 7 ? "STAGE_NAME" : "PROCESS_NAME"; }
const char* S_DescField(int kind) { return kind == 7 ? "STAGE_DESCP" : "PROCESS_DESCP"; }

// The process the information panel reads: the node itself, or the stage's process.
WFTINODE S_InfoProcess(void* window, PSPageRec* rec) {
    WFTINODE node = RLIST_GetCurNode(window);
    if (!rec || !node) return nullptr;
    return rec->kind == 7 ? WftiGetStageParent(node) : node;
}

// For a process just the common process counts; for a stage both the common and the aging stage
// do.
bool S_IsSpecial(WFTINODE node, int kind) {
    return kind == 6 ? rulepad::IsCommonProcess(node) : rulepad::IsCommonStage(node) || rulepad::IsAgingStage(node);
}

void S_SetEditable(void* o, bool on) {
    if (o) VOBJ_SetEditable(o, on ? 1 : 0);
}

// Can be called repeatedly, since the pointers are nulled after the destroy. Resetting kind and
// changed as well makes the handlers treat the page as empty.
void S_ReleaseCopies(PSPageRec* rec) {
    if (!rec) return;
    if (rec->workNode) WftiDestroyWFPSNode(rec->workNode);
    if (rec->savedNode) WftiDestroyWFPSNode(rec->savedNode);
    rec->workNode = rec->savedNode = nullptr;
    rec->nodeElement = nullptr;
    rec->kind = -1;
    rec->changed = 0;
}

// Apply and Revert share one condition: a pending change on a node that is not special. Example:
// an edited ordinary stage gets all three buttons, while the aging stage of the common process
// gets none, because Insert is also refused there. Without a record or a current node the buttons
// keep their state.
void S_SetButtonState(void* page) {
    PSPageRec* rec = S_Rec(page);
    void* window = S_Window(page);
    WFTINODE node = RLIST_GetCurNode(window);
    if (!rec || !node) return;
    bool insert = true, apply = rec->changed == 1;
    if (rec->kind == 6) {
        apply = apply && !rulepad::IsCommonProcess(node);
    } else if (S_IsSpecial(node, 7)) {
        insert = !rulepad::IsCommonProcess(WftiGetStageParent(node));
        apply = false;
    }
    // Enabled first because S_PageNfy disables these buttons when the page is cleared; which of
    // them can be used is then decided through the editable setting.
    for (void* o : {S_Child(page, kInsert), S_Child(page, kApply), S_Child(page, kRevert)})
        if (o) VOBJ_Enable(o);
    S_SetEditable(S_Child(page, kInsert), insert);
    S_SetEditable(S_Child(page, kApply), apply);
    S_SetEditable(S_Child(page, kRevert), apply);
}

void S_MarkChanged(void* widget) {
    // Set before S_SetButtonState runs, which reads it to decide on Apply and Revert.
    if (PSPageRec* rec = S_Rec(widget)) rec->changed = 1;
    EDTPS_ShowStatus(S_Window(widget), nullptr);
    S_SetButtonState(S_Page(widget));
}

// ---- Text fields ---------------------------------------------------------------------------------

int S_TypingNfy(void* ted, int event) {
    int rc = TED_DefNfy(ted, event);
    if (event == KEV_CHAR) {
        int key = EVT_GetKey();
        int c = std::toupper(EVT_GetChar());
        // Key code 2 counts as an edit just with V or X, in either case because of the toupper;
        // other key codes outside this list leave the page unmarked.
        if (key == 1 || key == 4 || key == 5 || (key == 2 && (c == 'V' || c == 'X'))) S_MarkChanged(ted);
    }
    return rc;
}

// Identifier, name and description: load, store and clear by the page's kind.
int S_FieldNfy(void* ted, int event) {
    PSPageRec* rec = S_Rec(ted);
    void* page = S_Page(ted);
    int index = -1;
    for (int i : {kId, kName, kDescription})
        if (S_Child(page, i) == ted) index = i;
    // Anything but load (10001), store (10000) and clear (10004) goes to the typing handler, which
    // is how keystrokes in these three fields mark the page changed.
    if (!rec || index < 0 || (event != 10000 && event != 10001 && event != 10004)) return S_TypingNfy(ted, event);
    if (event == 10004) {
        // Empties the widget and leaves the working copy alone; S_PageNfy releases the copies
        // afterwards.
        TED_Clear(ted);
        return 1;
    }
    if (!rec->workNode) return 1;
    const char* field = index == kId ? S_IdField(rec->kind) : index == kName ? S_NameField(rec->kind) : S_DescField(rec->kind);
    if (event == 10001) {
        if (index == kId) {
            // S_Layout has already enabled the identifier for an ordinary node, so this must run
            // after it to lock the identifier again for a node whose status is not 'I'.
            if (WftiGetWFNodeStatus(rec->workNode) == 'I') VOBJ_Enable(ted);
            else VOBJ_Disable(ted);
        }
        TED_SetText(ted, S_Field(rec->workNode, field, S_Selector(rec)).c_str());
    } else if (index == kId ? WftiGetWFNodeStatus(rec->workNode) == 'I' : VOBJ_IsEnabled(ted)) {
        // The identifier is the user's only while the node is new; a stored one keeps its own.
        std::string text = S_Text(ted);
        // An emptied field is stored as one space. Name and description get here just while their
        // widget is enabled, so the fields S_Layout disables for special nodes are not written
        // back.
        S_SetField(rec->workNode, field, text.empty() ? " " : text.c_str(), S_Selector(rec));
    }
    return 1;
}

// Shows which special node is loaded, or a blank for an ordinary one. Store events fall through to
// the default handler, so this text does not reach the working copy.
int S_SpecialNfy(void* ted, int event) {
    PSPageRec* rec = S_Rec(ted);
    if (event == 10004) TED_Clear(ted);
    if (event != 10001 || !rec || !rec->workNode) return event == 10004 ? 1 : TED_DefNfy(ted, event);
    const char* text = " ";
    if (rec->kind == 6 && rulepad::IsCommonProcess(rec->workNode)) text = "Common Process Rules";
    if (rec->kind == 7 && rulepad::IsCommonStage(rec->workNode)) text = "Common Stage Rules";
    if (rec->kind == 7 && rulepad::IsAgingStage(rec->workNode)) text = "Aging Rules";
    TED_SetText(ted, text);
    return 1;
}

// ---- Check buttons (on-value "Y", off-value "N") ---------------------------------------------------

void S_Check(void* button, bool on) {
    if (on) BUT_SetOn(button);
    else BUT_SetOff(button);
}

// Acts for stages. On a process page a press is swallowed before the default handler sees it, so
// the button does not toggle.
int S_InitialNfy(void* button, int event) {
    PSPageRec* rec = S_Rec(button);
    if (event == 10004) {
        S_Check(button, false);
        return 1;
    }
    if (!rec || rec->kind != 7) return event == KEV_PRESS ? 1 : BUT_DefNfy(button, event);
    if (event == 10001) {
        // Any value other than "Y" or "y", an empty one included, shows as off.
        S_Check(button, strcasecmp(S_Field(rec->workNode, "INITIAL_STAGE_FLAG", 7).c_str(), "Y") == 0);
        return 1;
    }
    if (event == 10000) {
        S_SetField(rec->workNode, "INITIAL_STAGE_FLAG", BUT_IsOn(button) ? "Y" : "N", 7);
        return 1;
    }
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    // The default handler toggles the button, so the BUT_IsOn tests below see the new state.
    int rc = BUT_DefNfy(button, event);
    void* window = S_Window(button);
    EDTPS_ShowStatus(window, nullptr);
    if (BUT_IsOn(button)) {
        // The tree's own stage, not the working copy, because FindInitialStage returns nodes of
        // the tree and the comparison below is by pointer.
        WFTINODE shown = static_cast<WFTINODE>(rec->nodeElement ? rec->nodeElement->data : nullptr);
        // With an incomplete stage another initial stage may exist that is not loaded here, so the
        // user is warned but not stopped.
        if (WftiGetWFPSNodeCompleteFlag(rec->workNode) == 0)
            EDTPS_ShowStatus(window, "Stages may not be complete. Changing to initial\nstage may conflict with another initial stage.");
        WFTINODE other = shown ? rulepad::FindInitialStage(WftiGetStageParent(shown)) : nullptr;
        if (other && other != shown) {
            TVIEW_Node* otherNode = nullptr;
            // The tree node is looked up after a yes. A no, or a stage that cannot be found in the
            // tree, switches the button off again and returns without marking the page changed.
            if (!RP_AskYesNo("An initial stage already exists. Do you want to\nset this stage as the new initial stage?") ||
                !(otherNode = RLIST_FindNode(window, other, 7))) {
                S_Check(button, false);
                return rc;
            }
            // The former initial stage is changed in the tree at once, while this stage's flag
            // goes to the working copy and waits for Apply.
            S_SetField(other, "INITIAL_STAGE_FLAG", "N", 7);
            WftiSetStageStatus(other, 'C');
            RLIST_RefreshPSNode(window, otherNode, other, 7);
            S_Check(button, true);
        }
    }
    S_SetField(rec->workNode, "INITIAL_STAGE_FLAG", BUT_IsOn(button) ? "Y" : "N", 7);
    S_MarkChanged(button);
    return rc;
}

// Acts for processes. A press writes the flag straight to the working copy after the default
// handler has toggled the button, and the store event writes it again from the button.
int S_EnabledNfy(void* button, int event) {
    PSPageRec* rec = S_Rec(button);
    if (event == 10004) {
        S_Check(button, false);
        return 1;
    }
    if (!rec || rec->kind != 6) return BUT_DefNfy(button, event);
    if (event == 10001) {
        S_Check(button, strcasecmp(S_Field(rec->workNode, "PROCESS_ENABLED_FLAG", 6).c_str(), "Y") == 0);
        return 1;
    }
    if (event == 10000) {
        S_SetField(rec->workNode, "PROCESS_ENABLED_FLAG", BUT_IsOn(button) ? "Y" : "N", 6);
        return 1;
    }
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) {
        S_SetField(rec->workNode, "PROCESS_ENABLED_FLAG", BUT_IsOn(button) ? "Y" : "N", 6);
        S_MarkChanged(button);
    }
    return rc;
}

// ---- Information panel ---------------------------------------------------------------------------

void S_FillInfo(void* info, int event) {
    void* window = S_Window(info);
    PSPageRec* rec = S_Rec(info);
    for (int i : {0, 6, 1, 2, 3, 4, 5}) {
        void* ted = RES_GetChild(info, i);
        if (!ted) continue;
        if (event == 10004 || !rec || !rec->workNode) {
            TED_Clear(ted);
            continue;
        }
        if (event != 10001) continue;
        WFTINODE process = S_InfoProcess(window, rec);
        std::string text;
        // Left empty for a process, whose owner row is hidden by S_ShowInfoFor.
        if (i == 0) {
            text = rec->kind == 7 ? S_Field(process, "PROCESS_NAME", 6) : "";
        } else if (i == 1) {
            // The type is judged on the working copy, while the other rows read the process in the
            // tree.
            WFTINODE node = rec->workNode;
            text = rec->kind == 6 ? (rulepad::IsCommonProcess(node) ? "Common" : "Normal")
                   : rulepad::IsCommonStage(node) ? "Common"
                   : rulepad::IsAgingStage(node) ? "Age Rules"
                                                 : "Normal";
        } else if (i <= 5) {
            // Children 2 to 5 map to entries 0 to 3, so child 4 shows SEC1_CODE.
            static const char* fields[] = {"WORK_CATEGORY", "WORK_TYPE", "SEC1_CODE", "SEC2_CODE"};
            text = S_Field(process, fields[i - 2], 6);
        } else if (rec->kind == 6) {
            // Stages with status 'D' are left out, and trailing dots mark a process whose stage
            // list is not complete. Example: three stages, one of them 'D', give "2 Stages", or "2
            // Stages..." when the complete flag is not 1.
            int count = 0;
            HlLst* stages = WftiGetStageList(process);
            for (HlLstElt* e = stages ? stages->head : nullptr; e; e = e->next)
                if (WftiGetWFNodeStatus(static_cast<WFTINODE>(e->data)) != 'D') ++count;
            text = count == 0 ? "No Stages" : std::to_string(count) + (count == 1 ? " Stage" : " Stages");
            if (WftiGetWFPSNodeCompleteFlag(process) != 1) text += "...";
        }
        TED_SetText(ted, text.c_str());
    }
}

// The date rows and the date-flag radio panel (processes only).
void S_Dates(void* dates, int event) {
    PSPageRec* rec = S_Rec(dates);
    for (int row : {1, 3}) {
        void* panel = RES_GetChild(dates, row);
        for (int i : {0, 2, 4}) {
            void* ted = panel ? RES_GetChild(panel, i) : nullptr;
            if (!ted) continue;
            // The widget's resource name serves as the field name in the node, so renaming a date
            // widget changes which field it loads and stores.
            const char* field = RES_GetName(ted);
            if (event == 10004 || !rec || rec->kind != 6 || !rec->workNode) TED_Clear(ted);
            else if (event == 10001) TED_SetText(ted, S_Field(rec->workNode, field, 6).c_str());
            else if (event == 10000) S_SetField(rec->workNode, field, S_Text(ted).empty() ? " " : S_Text(ted).c_str(), 6);
        }
    }
    void* radio = RES_GetChild(dates, 4);
    if (!radio || !rec || rec->kind != 6 || !rec->workNode || event == 10004) return;
    void* first = RES_GetChild(radio, 0);
    void* second = RES_GetChild(radio, 1);
    if (event == 10001) {
        // Just "P" selects the second button. A blank flag therefore shows the first, and the next
        // store writes it as "W".
        bool period = strcasecmp(S_Field(rec->workNode, "PROCESS_DATE_FLAG", 6).c_str(), "P") == 0;
        S_Check(first, !period);
        S_Check(second, period);
    } else if (event == 10000) {
        S_SetField(rec->workNode, "PROCESS_DATE_FLAG", BUT_IsOn(second) ? "P" : "W", 6);
    }
}

// Texts first, then the dates in child 8. Events other than load, store and clear go to the
// class's default handler.
int S_InfoNfy(void* info, int event) {
    if (event != 10000 && event != 10001 && event != 10004) return CLASS_GetDefNfy(RES_GetClass(info))(info, event);
    S_FillInfo(info, event);
    if (void* dates = RES_GetChild(info, 8)) S_Dates(dates, event);
    return 1;
}

int S_DateFieldNfy(void* ted, int event) { return S_TypingNfy(ted, event); }

// A press marks the page changed but writes nothing; PROCESS_DATE_FLAG reaches the working copy
// when the store event runs S_Dates.
int S_RadioNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) S_MarkChanged(button);
    return rc;
}

// ---- Layout and load ------------------------------------------------------------------------------

// The information a process shows (its stage count, its dates) or a stage (its process), each
// with its label: the owner process 0 and its label 14; the stage count 6 and its label 15, the
// caption "Dates" 7 and the date fields 8.
void S_ShowInfoFor(void* info, bool process) {
    if (!info) return;
    for (int i : {0, 14})
        if (void* o = RES_GetChild(info, i)) process ? VOBJ_Hide(o) : VOBJ_Show(o);
    for (int i : {6, 7, 8, 15})
        if (void* o = RES_GetChild(info, i)) process ? VOBJ_Show(o) : VOBJ_Hide(o);
}

// Runs after the record is filled and before the widgets get their load event, because the
// identifier's load handler narrows the enabling done here.
void S_Layout(void* window, void* page, PSPageRec* rec) {
    void* info = S_Child(page, kInfo);
    void* dates = info ? RES_GetChild(info, 8) : nullptr;
    WFTINODE node = rec->workNode;
    bool editable;
    if (rec->kind == 6) {
        editable = !rulepad::IsCommonProcess(node);
        if (WftiGetWFPSNodeCompleteFlag(node) != 1)
            EDTPS_ShowStatus(window, "This process may not show all stages. \nClick \"More Data\" to get rest of the stages.");
        if (void* o = S_Child(page, kInitial)) VOBJ_Hide(o);
        if (dates) editable ? VOBJ_Enable(dates) : VOBJ_Disable(dates);
        S_ShowInfoFor(info, true);
        if (void* o = S_Child(page, kEnabled)) {
            VOBJ_Show(o);
            editable ? VOBJ_Enable(o) : VOBJ_Disable(o);
        }
        PANEL_SetLabel(page, "Process Details");
    } else {
        editable = !S_IsSpecial(node, 7);
        // A special stage cannot be made initial, so its button is hidden instead of disabled.
        if (void* o = S_Child(page, kInitial)) editable ? VOBJ_Show(o) : VOBJ_Hide(o);
        if (void* o = S_Child(page, kEnabled)) VOBJ_Hide(o);
        if (dates) VOBJ_Disable(dates);
        if (WftiGetWFPSNodeCompleteFlag(node) == 0)
            EDTPS_ShowStatus(window, "This stage may not show all rules. \nClick \"More Data\" to get rest of the rules.");
        S_ShowInfoFor(info, false);
        PANEL_SetLabel(page, "Stage Details");
    }
    for (int i : {kId, kDescription, kName})
        if (void* o = S_Child(page, i)) editable ? VOBJ_Enable(o) : VOBJ_Disable(o);
    S_SetEditable(S_Child(page, kSpecial), false);
    // S_Load has just set changed to 0, so a freshly loaded page starts with Apply and Revert off.
    S_SetButtonState(page);
}

void S_Load(void* page) {
    PSPageRec* rec = S_Rec(page);
    void* window = S_Window(page);
    if (!rec) return;
    // Dropped before the selection is examined, so when the current node is neither a process nor
    // a stage the record stays empty and does not describe the previous node.
    S_ReleaseCopies(rec);
    WFTINODE node = RLIST_GetCurNode(window);
    int kind = RLIST_GetCurKind(window);
    if (!node || (kind != 6 && kind != 7)) return;
    // A stage reaches its instance through its process, since both clone calls need the instance.
    WFTIINSTANCE instance = kind == 6 ? WftiGetProcessParent(node) : WftiGetProcessParent(WftiGetStageParent(node));
    HlLst* list = kind == 6 ? WftiGetProcessList(instance) : WftiGetStageList(WftiGetStageParent(node));
    // Two separate clones, one to edit and one to keep for Revert; a single shared clone would
    // lose the loaded values at the first store.
    WFTINODE first = kind == 6 ? WftiCloneWFProcess(instance, node, nullptr, nullptr, nullptr) : WftiCloneWFStage(instance, node, nullptr);
    WFTINODE second = kind == 6 ? WftiCloneWFProcess(instance, node, nullptr, nullptr, nullptr) : WftiCloneWFStage(instance, node, nullptr);
    // If either clone or the list is missing, the clone that was made is destroyed here, as the
    // record does not own it yet.
    if (!list || !first || !second) {
        if (first) WftiDestroyWFPSNode(first);
        if (second) WftiDestroyWFPSNode(second);
        return;
    }
    rec->savedNode = second;
    // Relies on the list's current element being the selected node; S_InitialNfy takes the tree's
    // stage from it.
    rec->nodeElement = HlLstGetCurrent(list);
    rec->workNode = first;
    rec->kind = kind;
    rec->changed = 0;
    S_Layout(window, page, rec);
    // Sent last, because the handlers read the working copy and kind from the record.
    for (int i : {kId, kName, kSpecial, kDescription, kInitial, kInfo, kEnabled})
        if (void* o = S_Child(page, i)) RES_Notify(o, 10001);
}

// Copies a copy's fields into the current tree node's process or stage and redraws the node.
bool S_PutBack(void* window, PSPageRec* rec, WFTINODE from) {
    TVIEW_Node* treeNode = RLIST_GetShownTreeNode(window);
    if (!treeNode || !from || !rec->nodeElement) return false;
    RLIST_RefreshPSNode(window, treeNode, from, rec->kind);
    return true;
}

// Event 10001 loads the page from the tree's current node, 10000 gathers the widgets into the
// working copy, and 10004 empties the widgets and drops the copies.
int S_PageNfy(void* page, int event) {
    switch (event) {
        case KEV_CREATE: {
            int rc = CLASS_GetDefNfy(RES_GetClass(page))(page, event);
            // A record already made by EDTPS_InstallProcs is kept; a second one would leak the
            // first.
            if (!RES_GetClient(page)) RES_SetClient(page, new PSPageRec);
            return rc;
        }
        case 10000:
            for (int i : {kId, kName, kSpecial, kDescription, kInitial, kInfo, kEnabled})
                if (void* o = S_Child(page, i)) RES_Notify(o, 10000);
            return 1;
        case 10001: S_Load(page); return 1;
        case 10004:
            for (int i : {kId, kName, kSpecial, kDescription, kInitial, kInfo, kEnabled})
                if (void* o = S_Child(page, i)) RES_Notify(o, 10004);
            // Released after the children are cleared, so their handlers still find a loaded
            // record.
            S_ReleaseCopies(S_Rec(page));
            // Disabled directly, because S_SetButtonState does not look at whether copies are
            // loaded.
            for (int i : {kInsert, kApply, kRevert})
                if (void* o = S_Child(page, i)) VOBJ_Disable(o);
            EVT_Flush();
            return 1;
        case KEV_DESTROY:
            if (auto* rec = static_cast<PSPageRec*>(RES_GetClient(page))) {
                S_ReleaseCopies(rec);
                delete rec;
                // Nulled before the default handler runs, so later S_Rec calls get null and
                // EDTPS_FreePage does not delete the record twice.
                RES_SetClient(page, nullptr);
            }
            return CLASS_GetDefNfy(RES_GetClass(page))(page, event);
        default: return CLASS_GetDefNfy(RES_GetClass(page))(page, event);
    }
}

// ---- Buttons -------------------------------------------------------------------------------------

int S_InsertNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    PSPageRec* rec = S_Rec(button);
    if (event == 140 && rec) VOBJ_SetTip(button, rec->kind == 7 ? "Insert new Stage" : "Insert new Process");
    if (event != KEV_PRESS || !rec) return rc;
    void* window = S_Window(button);
    // Kept now, because a reload of the page during the calls below resets rec->kind, and the
    // message needs the kind that was inserted.
    int kind = rec->kind;
    // Pending edits are settled first. A cancelled question or a refused name returns 0 and
    // nothing is inserted.
    if (EDTPS_AskApplyChanges(window, 1) != 1) return rc;
    int before = RLIST_CountNodes(window, 2);
    S_InsertBesideSelection(window, 1);
    // Success is judged by the node count having grown, so a refused insert shows no message.
    if (RLIST_CountNodes(window, 2) > before)
        EDTPS_ShowStatus(window, kind == 7 ? "New stage has been created." : "New process has been created.");
    return rc;
}

int S_ApplyNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    PSPageRec* rec = S_Rec(button);
    if (event == 140 && rec) VOBJ_SetTip(button, rec->kind == 7 ? "Apply Stage changes" : "Apply Process changes");
    if (event != KEV_PRESS || !rec) return rc;
    void* window = S_Window(button);
    // A refused name or identifier stops here, with changed still set so that the user can correct
    // it and apply again.
    if (!EDTPS_CheckApply(window)) return rc;
    // With ask 0 the question is skipped; the changes are stored, put into the tree and changed is
    // reset.
    EDTPS_AskApplyChanges(window, 0);
    EDTPS_ShowStatus(window, "Changes have been applied.");
    void* page = S_Page(button);
    S_SetEditable(S_Child(page, kApply), false);
    S_SetEditable(S_Child(page, kRevert), false);
    return rc;
}

// Also reached without a click: EDTPS_AskApplyChanges presses this button when the user answers no
// or when the node is special.
int S_RevertNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    PSPageRec* rec = S_Rec(button);
    if (event == 140 && rec) VOBJ_SetTip(button, rec->kind == 7 ? "Revert all Stage changes" : "Revert all Process changes");
    if (event != KEV_PRESS || !rec) return rc;
    void* window = S_Window(button);
    if (!RLIST_GetShownTreeNode(window)) return rc;
    // The saved copy goes to the tree first, so the selection event below finds the loaded values
    // there.
    S_PutBack(window, rec, rec->savedNode);
    void* tree = RLIST_Tree(window);
    // Held at 1 around the selection event sent from code, and it must go back to 0 afterwards.
    RLIST_SetSelecting(window, 1);
    RES_Notify(tree, KEV_NODE_SELECTED);
    RLIST_SetSelecting(window, 0);
    EDTPS_ShowStatus(window, "Changes have been reverted.");
    return rc;
}

int S_HelpNfy(void* button, int event) {
    if (event == KEV_PRESS) CHELP_QueryFieldHelp(button);
    return BUT_DefNfy(button, event);
}

}  // namespace

// Null text removes the highlight and empties the message; other text is highlighted and shown
// without trailing blanks. The window argument is not used.
void EDTPS_ShowStatus(void*, const char* text) {
    if (!text) {
        STBAR_UnHighLightMsg();
        STBAR_SetMessage1("");
        return;
    }
    STBAR_HighLightMsg();
    STBAR_SetMessage1(S_Trim(text).c_str());
}

// Puts the handlers on the page and its children and skips a child that does not exist. Calling it
// again keeps an existing record.
void EDTPS_InstallProcs(void* window) {
    void* page = RLIST_PSPanel(window);
    if (!page) return;
    RES_SetNfy(page, S_PageNfy);
    // The record is made at the page's create event, or here when the window was created on loading.
    if (!RES_GetClient(page)) RES_SetClient(page, new PSPageRec);
    for (int i : {kId, kName, kDescription})
        if (void* o = S_Child(page, i)) RES_SetNfy(o, S_FieldNfy);
    if (void* o = S_Child(page, kSpecial)) RES_SetNfy(o, S_SpecialNfy);
    if (void* o = S_Child(page, kInitial)) RES_SetNfy(o, S_InitialNfy);
    if (void* o = S_Child(page, kEnabled)) RES_SetNfy(o, S_EnabledNfy);
    if (void* o = S_Child(page, kInsert)) RES_SetNfy(o, S_InsertNfy);
    if (void* o = S_Child(page, kApply)) RES_SetNfy(o, S_ApplyNfy);
    if (void* o = S_Child(page, kRevert)) RES_SetNfy(o, S_RevertNfy);
    if (void* o = S_Child(page, kHelp)) RES_SetNfy(o, S_HelpNfy);
    void* info = S_Child(page, kInfo);
    if (!info) return;
    RES_SetNfy(info, S_InfoNfy);
    void* dates = RES_GetChild(info, 8);
    // The same rows and positions that S_Dates walks; a date field added there needs its handler
    // here, or typing in it will not mark the page changed.
    for (int row : {1, 3}) {
        void* panel = dates ? RES_GetChild(dates, row) : nullptr;
        for (int i : {0, 2, 4})
            if (void* ted = panel ? RES_GetChild(panel, i) : nullptr) RES_SetNfy(ted, S_DateFieldNfy);
    }
    if (void* radio = dates ? RES_GetChild(dates, 4) : nullptr)
        for (int i : {0, 1})
            if (void* b = RES_GetChild(radio, i)) RES_SetNfy(b, S_RadioNfy);
}

// Checks what is in the widgets, since they are stored into the working copy after this has
// passed. Returns 1 when Apply may go on, and 0 after restoring the name or clearing the
// identifier.
int EDTPS_CheckApply(void* window) {
    void* page = RLIST_PSPanel(window);
    PSPageRec* rec = S_Rec(page);
    if (!rec || !rec->workNode) return 0;
    std::string name = S_Text(S_Child(page, kName));
    std::string stored = S_Field(rec->workNode, S_NameField(rec->kind), rec->kind);
    // A name equal to the stored one skips the label check.
    if (name != stored &&
        !S_VerifyLabel(window, RLIST_GetShownTreeNode(window), name.c_str(), rec->workNode, rec->kind, 0)) {
        TED_SetText(S_Child(page, kName), stored.c_str());
        return 0;
    }
    if (WftiGetWFNodeStatus(rec->workNode) != 'I') return 1;   // a stored node's identifier is not edited
    std::string id = S_Text(S_Child(page, kId));
    // Compared without regard to case. The aging identifier is refused for stages alone, so a
    // process may carry it.
    bool protectedId = strcasecmp(id.c_str(), rulepad::kCommonId) == 0 ||
                       (rec->kind == 7 && strcasecmp(id.c_str(), rulepad::kAgingId) == 0);
    if (!protectedId) return 1;
    char text[128];
    std::snprintf(text, sizeof text, rec->kind == 7 ? "Invalid Stage ID: The ID, \"%s\", is a protected ID."
                                                    : "Invalid Process ID: The ID, \"%s\", is a protected ID.",
                  id.c_str());
    EDTPS_ShowStatus(window, text);
    TED_Clear(S_Child(page, kId));
    return 0;
}

// Returns 1 when the caller may go on, because nothing was pending or the changes were applied or
// reverted. Returns 0 when no tree node is shown, the question was left without yes or no, the
// check failed or the copies are missing.
int EDTPS_AskApplyChanges(void* window, int ask) {
    if (!RLIST_GetShownTreeNode(window)) return 0;
    void* page = RLIST_PSPanel(window);
    PSPageRec* rec = S_Rec(page);
    if (rec && rec->changed == 1 && rec->workNode && S_IsSpecial(rec->workNode, rec->kind)) {
        // The common process and the special stages are read only: nothing of theirs is applied.
        RES_Notify(S_Child(page, kRevert), KEV_PRESS);
    } else if (rec && rec->changed == 1) {
        // Stands as the answer when ask is 0, so the Apply button goes straight to the check.
        int answer = ALRTW_YES;
        if (ask) {
            const char* what = rec->kind == 7 ? "Stage" : "Process";
            char text[256];
            std::snprintf(text, sizeof text, "Do you want to apply the changes you made to this %s?\n(Warning: Changes to %s will be lost if NO)",
                          what, what);
            ALRTW_Alert* alert = ALRTW_DefAskAlrtW(text);
            answer = ALRTW_Process(alert, nullptr);
            ALRTW_Release(alert);
        }
        if (answer == ALRTW_NO) {
            RES_Notify(S_Child(page, kRevert), KEV_PRESS);
        } else if (answer != ALRTW_YES || !EDTPS_CheckApply(window)) {
            return 0;
        } else {
            // Collects the widgets into the working copy, which must happen after the check and
            // before the copy is put into the tree.
            RES_Notify(page, 10000);
            if (!rec->workNode || !rec->savedNode || !rec->nodeElement) return 0;
            if (rec->kind == 6) WftiSetProcessStatus(rec->workNode, 'C');
            else WftiSetStageStatus(rec->workNode, 'C');
            S_PutBack(window, rec, rec->workNode);
        }
    }
    if (rec) rec->changed = 0;
    return 1;
}

// Removes the record without going through the page's destroy event. The client is nulled so that
// the event, if it comes later, finds nothing to delete.
void EDTPS_FreePage(void* window) {
    void* page = RLIST_PSPanel(window);
    if (auto* rec = page ? static_cast<PSPageRec*>(RES_GetClient(page)) : nullptr) {
        S_ReleaseCopies(rec);
        delete rec;
        RES_SetClient(page, nullptr);
    }
}
