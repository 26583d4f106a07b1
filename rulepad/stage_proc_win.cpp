// The stage and process windows: the destination of a Go to Stage or Assign Process action,
// chosen among the host's stages of the rule's process (or processes of its work type), the ones
// made in the designer and not saved yet, or typed.
#include <cstdio>
#include <cctype>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "rulepad/act.h"
#include "rulepad/act_message_win.h"
#include "rulepad/lookups.h"
#include "rulepad/rldef.h"

namespace {

// Serves two windows, one for stages and one for processes, told apart by the record's kind.
// DEST_RunStageProcessWin fills the record, attaches it to the window and presses Retrieve;
// S_Retrieve then fills the list from the host and from the unsaved nodes. A click on a row only
// copies it into the id and name fields, and typing changes the id directly, so the id field alone
// holds the choice that OK passes to DEST_StoreStageOrProcess. The numbers are child positions and
// must match the resource's order.
enum { kId = 0, kName = 1, kRows = 2, kRetrieve = 3, kMore = 4, kOK = 5, kCancel = 6, kMessage = 7 };

// Lives on the stack of DEST_RunStageProcessWin and is reached through the topmost window's client
// pointer, so it must be detached before that function returns.
struct DestWinRec {
    void* callerWin = nullptr;
    // The field on the action page that receives the choice; borrowed from the caller.
    void* callerField = nullptr;
    // Created for this window on the session of the caller's instance and terminated when the
    // window has closed; null when the caller has none.
    WFTIINSTANCE instance = nullptr;
    WFTINODE rule = nullptr;
    // kStageLookup or kProcessLookup once the window runs; -1 is neither.
    int kind = -1;
    std::vector<rulepad::LookupRow> rows;   // every row retrieved since the last first page
};

void* S_Win(void* object) {
    void* w = object;
    while (w && RES_GetParent(w)) w = RES_GetParent(w);
    return w;
}
DestWinRec* S_Rec(void* object) { return static_cast<DestWinRec*>(RES_GetClient(S_Win(object))); }
void* S_Child(void* object, int i) { return RES_GetChild(S_Win(object), i); }

// Appends below the last row: with four rows in the list, n is 5. An unsaved row gets its own
// background over both columns, so that it can be told from the host's rows.
void S_AddRow(void* lbox, const rulepad::LookupRow& row, bool unsaved) {
    int n = LBOX_GetNRows(lbox) + 1;
    LBOX_SetSize(lbox, n, 2);
    LBOX_SetText(lbox, n, 1, row.first.c_str());
    LBOX_SetText(lbox, n, 2, row.second.c_str());
    if (unsaved) {
        LBOX_CellAttr attr{};
        attr.bg = CLR_GetStock66();
        LBOX_AddCellAttr(lbox, n, 1, n, 2, LBOX_ATTR_BG, &attr);
    }
}

void S_Retrieve(void* window, bool more) {
    DestWinRec* rec = S_Rec(window);
    if (!rec) return;
    void* lbox = S_Child(window, kRows);
    // The wait state is on from here, so every way out below has to switch it off.
    WMGR_SetWaitState(window, 1);
    std::string lastId = more && !rec->rows.empty() ? rec->rows.back().first : std::string();
    if (!more) rec->rows.clear();
    // The list shows one page at a time, while the record's rows go on growing until the next
    // first page.
    LBOX_Clear(lbox);
    LBOX_UnselectAll(lbox);
    // Without an instance nothing can be fetched, so both buttons are switched off for good.
    if (!rec->instance) {
        VOBJ_SetEditable(S_Child(window, kRetrieve), 0);
        VOBJ_SetEditable(S_Child(window, kMore), 0);
        WMGR_SetWaitState(window, 0);
        return;
    }
    rulepad::LookupPage page = rulepad::FetchStagesOrProcesses(rec->instance, rec->rule, rec->kind, lastId);
    // After a failure the buttons keep their state, so the user can try again.
    if (page.failed) {
        TED_SetText(S_Child(window, kMessage), "An error has occurred; check error log for details.");
        WMGR_SetWaitState(window, 0);
        return;
    }
    if (page.rows.empty()) {
        TED_SetText(S_Child(window, kMessage), "No data was returned by the host.");
        VOBJ_SetEditable(S_Child(window, kRetrieve), 1);
        VOBJ_SetEditable(S_Child(window, kMore), 0);
        WMGR_SetWaitState(window, 0);
        return;
    }
    for (const auto& row : page.rows) {
        S_AddRow(lbox, row, false);
        rec->rows.push_back(row);
    }
    std::vector<rulepad::LookupRow> unsaved = rulepad::UnsavedStagesOrProcesses(rec->rule, rec->kind);
    for (const auto& row : unsaved) {
        S_AddRow(lbox, row, true);
        rec->rows.push_back(row);
    }
    if (!unsaved.empty())
        TED_SetText(S_Child(window, kMessage), rec->kind == rulepad::kProcessLookup
                                                   ? "Warning: New processes have been created and are not yet saved."
                                                   : "Warning: New stages have been created and are not yet saved.");
    // OK reads the id field, not the list, so an id left from the previous page must not remain
    // there.
    TED_Clear(S_Child(window, kId));
    TED_Clear(S_Child(window, kName));
    LBOX_UnselectAll(lbox);
    VOBJ_SetEditable(S_Child(window, kRetrieve), 1);
    // More can be pressed only while the host reports further rows.
    VOBJ_SetEditable(S_Child(window, kMore), page.more);
    WMGR_SetWaitState(window, 0);
}

int S_ButtonNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    // Shared by Retrieve and More: a press of More continues, a press of the other button starts
    // again with the first page.
    if (event == KEV_PRESS) S_Retrieve(S_Win(button), button == S_Child(button, kMore));
    return rc;
}

int S_ListNfy(void* lbox, int event) {
    int rc = LBOX_DefNfy(lbox, event);
    if (event == KEV_CELL_CLICK) {
        TED_Clear(S_Child(lbox, kMessage));
        int row = LBOX_GetCurRow(lbox);
        // Rows count from 1; a click that hits no row leaves the fields as they are.
        if (row >= 1 && row <= LBOX_GetNRows(lbox)) {
            const char* id = LBOX_GetText(lbox, row, 1);
            const char* name = LBOX_GetText(lbox, row, 2);
            TED_SetText(S_Child(lbox, kId), id ? id : "");
            TED_SetText(S_Child(lbox, kName), name ? name : "");
        }
    } else if (event == KEV_DOUBLE_CLICK) {
        // Runs the same path as the OK button, which takes what stands in the id field.
        RES_Notify(S_Child(lbox, kOK), KEV_PRESS);
    }
    return rc;
}

int S_IdNfy(void* ted, int event) {
    int rc = TED_DefNfy(ted, event);
    if (event != KEV_CHAR) return rc;
    int key = EVT_GetKey();
    // Raised to upper case so that 'v' and 'V', or 'x' and 'X', are treated alike below.
    int c = std::toupper(EVT_GetChar());
    // These keys are taken as a change of the id. The name and the selected row belonged to the
    // old id, so they are cleared; other keys leave them.
    if (key == 1 || key == 4 || key == 5 || (key == 2 && (c == 'V' || c == 'X'))) {
        void* name = S_Child(ted, kName);
        if (TED_GetText(name) && *TED_GetText(name)) TED_Clear(name);
        LBOX_UnselectAll(S_Child(ted, kRows));
    }
    return rc;
}

int S_OKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    TED_Clear(S_Child(button, kMessage));
    const char* typed = TED_GetText(S_Child(button, kId));
    // Trailing blanks are dropped, so "ST01  " is stored as "ST01" and a field of blanks counts as
    // empty. An empty id closes the window with 0, as Cancel does.
    std::string id = typed ? typed : "";
    while (!id.empty() && id.back() == ' ') id.pop_back();
    if (id.empty()) {
        WIN_EndModal(S_Win(button), 0);
        return rc;
    }
    // Stored before the modal loop ends, while the window's record is still attached.
    DEST_StoreStageOrProcess(S_Win(button), id.c_str());
    WIN_EndModal(S_Win(button), 1);
    return rc;
}

int S_CancelNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_EndModal(S_Win(button), 0);
    return rc;
}

}  // namespace

// The window must carry a DestWinRec as its client; without one, or with a null id, nothing is
// stored.
void DEST_StoreStageOrProcess(void* window, const char* id) {
    DestWinRec* rec = S_Rec(window);
    if (!rec || !id) return;
    // The id and the kind's number joined by a semicolon: for "ST01" the entry is "ST01;" followed
    // by that number. The field itself shows "ST01; " without the number.
    std::string entry = std::string(id) + ";" + std::to_string(rec->kind);
    char* slot = rec->kind == rulepad::kStageLookup     ? ACT_GetDestStage(rec->callerField)
                 : rec->kind == rulepad::kProcessLookup ? ACT_GetDestProcess(rec->callerField)
                                                        : nullptr;
    // A kind that is neither stage nor process, or a field without a slot, changes nothing, not
    // even the visible text.
    if (!slot) return;
    // The slot must hold 256 bytes. The terminator takes one of them, so a longer entry is cut to
    // 255.
    snprintf(slot, 256, "%s", entry.c_str());
    TED_SetText(rec->callerField, (std::string(id) + "; ").c_str());
    TED_SetCursor(rec->callerField, 0);
}

// Returns 1 when an id was stored and 0 for Cancel, an empty id, an unknown kind or a window that
// could not be opened.
int DEST_RunStageProcessWin(void* field, int kind) {
    if (kind != rulepad::kStageLookup && kind != rulepad::kProcessLookup) return 0;
    void* window = WIN_Load("WFDEST", kind == rulepad::kStageLookup ? "StageWin" : "ProcessWin");
    if (!window || !field) return 0;
    DestWinRec rec;
    // The Rules Definition window the field sits in (a document window inside the main window).
    for (void* o = field; o && !rec.callerWin; o = RES_GetParent(o))
        if (S_IsRulesDefWin(o)) rec.callerWin = o;
    if (!rec.callerWin) return 0;
    rec.callerField = field;
    rec.kind = kind;
    rec.rule = RULE_GetWorkRule(rec.callerWin);
    // Only the session is shared with the Rules Definition window; the lookup runs on an instance
    // of its own. If there is none to take the session from, it stays null and S_Retrieve disables
    // the buttons.
    if (WFTIINSTANCE shared = RLIST_GetInstance(rec.callerWin))
        rec.instance = WftiCreateInstance(WftiGetQUORSession(shared), nullptr);
    // Attached before the handlers and WIN_Init, because the handlers find their data through it.
    RES_SetClient(window, &rec);
    RES_SetNfy(RES_GetChild(window, kRows), S_ListNfy);
    RES_SetNfy(RES_GetChild(window, kCancel), S_CancelNfy);
    RES_SetNfy(RES_GetChild(window, kOK), S_OKNfy);
    RES_SetNfy(RES_GetChild(window, kId), S_IdNfy);
    RES_SetNfy(RES_GetChild(window, kRetrieve), S_ButtonNfy);
    RES_SetNfy(RES_GetChild(window, kMore), S_ButtonNfy);
    WIN_Init(window);
    RES_Notify(RES_GetChild(window, kRetrieve), KEV_PRESS);   // the window opens on the first page
    int result = static_cast<int>(WIN_RunModal(window));
    // Detached first, so that events sent during the close do not reach the local record.
    RES_SetClient(window, nullptr);
    WIN_Close(window);   // closed after Cancel too: its instance ends with it
    // Terminated last, once the window that used it is gone.
    if (rec.instance) WftiTerminateInstance(&rec.instance);
    return result != 0 ? 1 : 0;
}
