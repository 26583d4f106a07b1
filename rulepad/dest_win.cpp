// The destination window of the action page: candidates of six categories on the left (filled by
// the host lookups or from local data), the chosen destinations as a tree on the right; OK writes
// the tree back into the action page's destination field.
#include <strings.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "rulepad/act.h"
#include "rulepad/act_model.h"
#include "rulepad/dest_rows.h"
#include "rulepad/dest_win.h"
#include "rulepad/fld.h"
#include "rulepad/rldef.h"

using rulepad::DestCandidateRow;

namespace {

// Window positions.
enum { kCriteria = 0, kAdd = 1, kRemove = 2, kRemoveAll = 3, kAddManager = 4, kOK = 5, kCancel = 6, kReset = 7,
       // These are child indexes for RES_GetChild, so they must follow the order of the children
       // in the DestinationWin resource.
       kMessage = 8, kTreePanel = 9 };
// Criteria panel positions.
enum { kCategoryBox = 0, kOrgCheck = 1, kAgency = 2, kWorkgroup = 3, kSearchLabel = 4, kOrg = 5, kUserIdRadio = 6,
       kUserId = 7, kLastNameRadio = 8, kLastName = 9, kWorkerList = 10, kGeneralList = 11, kRetrieve = 12, kMore = 13 };

// Climbs to the outermost parent, so a handler can reach the window, and through it the shared
// record, from whichever control it was called for. Null stays null.
void* S_Top(void* object) {
    while (object && RES_GetParent(object)) object = RES_GetParent(object);
    return object;
}
DestWinRec* S_Rec(void* object) { return static_cast<DestWinRec*>(RES_GetClient(S_Top(object))); }
void* S_Crit(void* window, int position) { return RES_GetChild(RES_GetChild(window, kCriteria), position); }
void* S_Tree(void* window) { return RES_GetChild(RES_GetChild(window, kTreePanel), 0); }

void S_SetState(void* object, int state) {
    if (!object) return;
    if (state) VOBJ_Enable(object);
    else VOBJ_Disable(object);
}

// Reads the box's cursor, not its selection, so the cursor has to be moved to the chosen item
// first, as S_CategoryNfy does. The record belongs to the box item and must not be deleted by
// callers.
DestCategoryRec* S_CursorCategory(void* window) {
    void* box = S_Crit(window, kCategoryBox);
    if (!box || !CBOX_IsValid(box)) return nullptr;
    return reinterpret_cast<DestCategoryRec*>(CBOX_GetCurData(box));
}

// Workers have a list of their own; the other categories share one, which is why it is cleared and
// given new headings on each change of category.
void* S_ListOf(void* window, int type) { return S_Crit(window, type == 0 ? kWorkerList : kGeneralList); }

// ---- Candidate lists -----------------------------------------------------------------------------------

const char* const kHeadings[][3] = {
    {"Worker", "Last Name", "First Name"}, {"Workgroup/Worker", "Last Name", "First Name"}, {"Work Variable", "", ""},
    {"Work Field", "Type", ""},          {"Transaction Fld", "Location", ""},            {"System Variable", "", ""}};

void S_WriteHeadings(void* window, int type) {
    void* list = S_ListOf(window, type);
    if (!list) return;
    // A search by last name puts the id in the last column, as WorkerRows does for sub-functions 5
    // and 7, so the headings have to follow the radio button. Row 0 holds the headings and columns
    // 4 to 6 the texts.
    bool byLastName = type == 0 && !BUT_IsOn(S_Crit(window, kUserIdRadio));
    const char* const* texts = byLastName ? nullptr : kHeadings[type];
    const char* const lastName[3] = {"Last Name", "First Name", "Worker"};
    for (int c = 0; c < 3; ++c) LBOX_SetText(list, 0, c + 4, byLastName ? lastName[c] : texts[c]);
}

// The cell keeps the picture's address as a plain number; S_DrawCell turns it back into a pointer,
// and 0 means no picture.
void S_SetPictureCell(void* list, int row, int col, void* picture) {
    LBOX_SetCellValue(list, row, col, reinterpret_cast<intptr_t>(picture));
}

void S_UpdateButtons(void* window);

}  // namespace

void* DEST_CategoryPicture(int codeOrType) {
    static const char* const names[] = {"WORKERICON", "WORKGROUPICON", "DESTWVARIABLE", "DESTWFIELD",
                                        "DESTTFIELD", "DESTSVARIABLE", "WORKERICON",    "WORKERICON"};
    // Codes 0 to 5 double as category types; 6 and 7, the manager codes, share the worker picture.
    if (codeOrType < 0 || codeOrType > 7) return nullptr;
    return RES_Get("ICONS", names[codeOrType]);
}

// Writes the rows from list row r on and returns the first row after them, which lets the
// recursion for expanded children continue the count. Column 1 stores the address of each row, so
// the vectors must not be changed while the list still shows them.
int DEST_FillCandidateRows(void* list, std::vector<DestCandidateRow>* rows, int r, int type) {
    DestWinRec* rec = S_Rec(list);
    for (DestCandidateRow& x : *rows) {
        // Row 1 and rows past the end are written in place, with the list enlarged if needed;
        // others are inserted so that what follows moves down. In a list of 5 rows, opening row 3
        // inserts at 4, while opening row 5 enlarges the list to 6.
        if (r == 1 || r > LBOX_GetNRows(list)) {
            if (LBOX_GetNRows(list) < r) LBOX_SetSize(list, r, 6);
        } else {
            LBOX_InsertRow(list, r);
        }
        LBOX_SetCurCell(list, r, 1);
        LBOX_SetCellValue(list, r, 1, reinterpret_cast<intptr_t>(&x));
        void* expandPicture = rec ? (x.expand == 1 ? rec->collapsed : x.expand == 2 ? rec->expanded : nullptr) : nullptr;
        S_SetPictureCell(list, r, 2, x.level == 1 ? expandPicture : nullptr);
        // Column 3 has two uses: the expand picture of an organisation and the icon of a
        // candidate. Candidates below a workgroup are workers, so category 1 shows the icon of
        // type 0 for them.
        S_SetPictureCell(list, r, 3, x.level == 2 ? expandPicture : x.level == 0 ? DEST_CategoryPicture(type == 1 ? 0 : type) : nullptr);
        for (int c = 0; c < 3; ++c) LBOX_SetText(list, r, c + 4, x.text[c].c_str());
        ++r;
        if (!x.children.empty() && x.expand == 2) r = DEST_FillCandidateRows(list, &x.children, r, type);
    }
    return r;
}

namespace {

// Shows a category's rows; 1 when the category has none yet and its host lookup is to run.
int S_ShowCategory(void* window, DestCategoryRec* cat) {
    void* list = cat ? S_ListOf(window, cat->type) : nullptr;
    if (!cat || !list) return 0;
    TED_Clear(RES_GetChild(window, kMessage));
    int type = cat->type;
    // Exactly one of the two lists is meant to be enabled, and S_UpdateButtons relies on this to
    // tell which list is in use, so it has to be called after these lines.
    S_SetState(S_Crit(window, kWorkerList), type == 0);
    S_SetState(S_Crit(window, kGeneralList), type != 0);
    for (int p : {kOrgCheck, kAgency, kSearchLabel, kOrg, kUserIdRadio, kUserId, kLastNameRadio, kLastName})
        S_SetState(S_Crit(window, p), type == 0);
    S_SetState(S_Crit(window, kWorkgroup), type == 1);
    S_SetState(RES_GetChild(window, kAddManager), type == 0 || type == 1);
    S_SetState(S_Crit(window, kRetrieve), type != 3 && type != 5);
    S_SetState(S_Crit(window, kMore), type != 3 && type != 5);
    VOBJ_SetEditable(S_Crit(window, kMore), cat->more == 1);
    if (type <= 3) {
        BUT_SetText(RES_GetChild(window, kAdd), "Add");
        BUT_SetText(RES_GetChild(window, kRemove), "Remove");
    }
    // The old cells hold addresses of another category's rows, so they go before new ones are
    // written.
    LBOX_Clear(list);
    S_WriteHeadings(window, type);
    int retrieve = 0;
    // Rows stay with their category, so coming back to one shows the earlier result without
    // loading again. Work fields depend on the rule's work category, which is passed as empty when
    // there is no rule.
    if (type == 3 && cat->rows.empty()) {
        WFTINODE rule = ACT_GetRule(ACT_ActionPage(S_Rec(window)->callerWindow));
        DEST_LoadWorkFieldRows(RES_GetChild(window, kCriteria), cat, rule ? S_Field(rule, "WORK_CATEGORY", 0) : "");
    } else if (type == 5 && cat->rows.empty()) {
        DEST_LoadSystemVariableRows(RES_GetChild(window, kCriteria), cat);
    } else if (cat->rows.empty() && type != 3 && type != 5) {
        retrieve = 1;
    }
    if (!retrieve) DEST_FillCandidateRows(list, &cat->rows, 1, type);
    S_UpdateButtons(window);
    return retrieve;
}

// Owns the category records: each box item gets one on creation and loses it on destruction. On a
// choice it shows the category and, when that has no rows yet, presses Retrieve so that the lookup
// runs along the same path as a user's press.
int S_CategoryNfy(void* box, int event) {
    switch (event) {
        case KEV_CREATE: {
            int rc = CBOX_DefNfy(box, event);
            for (CBOX_First(box); CBOX_IsValid(box); CBOX_Next(box)) {
                auto* cat = new DestCategoryRec;
                // Item ids start at 1 and types at 0, so item 1 is type 0, the workers.
                cat->type = CBOX_GetCurId(box) - 1;
                CBOX_SetCurData(box, reinterpret_cast<intptr_t>(cat));
            }
            CBOX_First(box);
            return rc;
        }
        case KEV_DESTROY:
            // The records are freed before the default handler runs, while the items that hold
            // them can still be walked.
            for (CBOX_First(box); CBOX_IsValid(box); CBOX_Next(box)) {
                delete reinterpret_cast<DestCategoryRec*>(CBOX_GetCurData(box));
                CBOX_SetCurData(box, 0);
            }
            return CBOX_DefNfy(box, event);
        case KEV_CHOICE_MADE: {
            int rc = CBOX_DefNfy(box, event);
            if (!CBOX_HasSel(box)) return rc;
            // S_CursorCategory reads the cursor, so without this step the previous category would
            // be shown.
            CBOX_GoToIndex(box, CBOX_GetSelIndex(box));
            void* window = S_Top(box);
            if (S_ShowCategory(window, S_CursorCategory(window)) == 1) BUT_Press(S_Crit(window, kRetrieve));
            return rc;
        }
        default: return CBOX_DefNfy(box, event);
    }
}

// Enables a criteria text (emptied, editable) or disables it (emptied, read-only).
void S_EnableText(void* ted, bool on) {
    if (!ted) return;
    TED_Clear(ted);
    VOBJ_SetEditable(ted, on ? 1 : 0);
    // If the colour resource is not found, the background stays as it is.
    if (void* colour = on ? RES_Get("TEd", "DefBgColor") : RES_Get("WFCOLOR", "WFNotEditableBg")) VOBJ_SetBgColor(ted, colour);
}

int S_OrgCheckNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    bool on = BUT_IsOn(button);
    // Both texts are emptied in either direction, so no old agency or organisation stays behind in
    // a read-only field.
    S_EnableText(S_Crit(window, kAgency), on);
    S_EnableText(S_Crit(window, kOrg), on);
    return rc;
}

// Serves both radio buttons and tells them apart by comparing pointers. One of the two entry texts
// becomes editable and the other is emptied and locked, so only one search key can be filled in at
// a time.
int S_RadioNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    bool byUserId = button == S_Crit(window, kUserIdRadio);
    S_EnableText(S_Crit(window, kUserId), byUserId);
    S_EnableText(S_Crit(window, kLastName), !byUserId);
    return rc;
}

// A changed criteria text starts the search by itself, through the Retrieve button, so
// S_RetrieveNfy remains the single place that runs lookups.
int S_TextEntryNfy(void* ted, int event) {
    int rc = TED_DefNfy(ted, event);
    if (event == KEV_TEXT_CHANGED) BUT_Press(S_Crit(S_Top(ted), kRetrieve));
    return rc;
}

// Serves both Retrieve and More; the lookup functions learn from `more` which one was pressed. The
// category's rows and its `more` flag carry the result back to the list and the buttons.
int S_RetrieveNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    TED_Clear(RES_GetChild(window, kMessage));
    DestCategoryRec* cat = S_CursorCategory(window);
    if (!cat) return rc;
    int more = button == S_Crit(window, kMore) ? 1 : 0;
    void* list = S_ListOf(window, cat->type);
    bool lookup = cat->type == 0 || cat->type == 1 || cat->type == 2 || cat->type == 4;
    if (lookup && list) {
        WMGR_SetWaitState(window, 1);
        // The cells point into cat->rows, which the lookup may rebuild, so the list is emptied
        // before the lookup and filled again after it.
        LBOX_Clear(list);
        // The radio button may have changed since the last search, and with it the column order
        // for workers.
        S_WriteHeadings(window, cat->type);
        if (cat->type == 0) DEST_LookupUsers(window, cat, more);
        else if (cat->type == 1) DEST_LookupWorkgroups(window, cat, more);
        else if (cat->type == 2) DEST_LookupWorkItems(window, cat, 2, 6, 1, "WVAR", more);
        else DEST_LookupWorkItems(window, cat, 4, 24, 2, "DCLM", more);
        DEST_FillCandidateRows(list, &cat->rows, 1, cat->type);
        WMGR_SetWaitState(window, 0);
    }
    // Has to come after the lookup, so that the button reflects the flag as it stands now.
    VOBJ_SetEditable(S_Crit(window, kMore), cat->more == 1);
    S_UpdateButtons(window);
    return rc;
}

// Removes the rows below a group up to the next group of its level or a higher one (an agency
// for an agency; an agency or an organisation for an organisation).
void S_Collapse(void* list, int row, int level) {
    // Always deletes row + 1, since each deletion moves the next row up. Collapsing an agency
    // removes its organisations (level 2) and workers (level 0) and stops at the next level 1.
    // Only list rows go: the DestCandidateRow tree stays, so an organisation left open is open
    // again when its agency is reopened.
    while (row + 1 <= LBOX_GetNRows(list)) {
        auto* below = reinterpret_cast<DestCandidateRow*>(LBOX_GetCellValue(list, row + 1, 1));
        if (below && below->level >= 1 && below->level <= level) break;
        LBOX_DeleteRow(list, row + 1);
    }
}

// Draws a picture cell: a frame and the picture, 16 by 16, at the cell's
// left edge 2 below its top; a kit failure draws an empty text instead.
void S_DrawPictureCell(void* list, void* picture) {
    TryFrame frame("DEST");
    try {
        VOBJ_Rect cell{}, visible{};
        LBOX_GetCurRects(list, &cell, &visible);
        if (!DRAW_Begin(list)) {
            LBOX_DrawText(list, "");
            return;
        }
        LBOX_DrawInfo info{};
        LBOX_GetCurDrawInfo(list, &info);
        DRAW_FrameRect(list, &cell);
        VOBJ_Rect at = cell;
        at.top += 2;
        at.bottom = at.top + 16;
        at.right = at.left + 16;
        DRAW_Image(list, picture, &at);
        DRAW_End(list);
        if (info.focus) LBOX_DrawFocus(list);
        if (info.selected) RES_Notify(list, 216);
    } catch (const os::NonLocalJump& jump) {
        // A jump that does not belong to this frame is passed on to an outer one.
        if (!ERR_Catched(&frame, jump)) throw;
        LBOX_DrawText(list, "");
    }
}

void S_DrawCell(void* list) {
    LBOX_Cell cell{};
    LBOX_GetEventCell(list, &cell);
    if (cell.row == 0 && cell.col >= 4 && cell.col <= 6) {
        LBOX_DrawText(list, LBOX_GetText(list, 0, cell.col));
    } else if (cell.row >= 1 && (cell.col == 2 || cell.col == 3)) {
        // Headings and candidates leave some picture cells at 0; nothing is drawn for those.
        if (void* picture = reinterpret_cast<void*>(LBOX_GetCellValue(list, cell.row, cell.col))) S_DrawPictureCell(list, picture);
    } else if (cell.row >= 1 && cell.col >= 4 && cell.col <= 6) {
        LBOX_DrawText(list, LBOX_GetText(list, cell.row, cell.col));
    } else {
        // Column 1 ends up here too; its value is a row address and not something to draw as text.
        LBOX_DefNfy(list, KEV_CELL_DRAW);
    }
}

int S_CandidateListNfy(void* list, int event) {
    if (event == KEV_CELL_DRAW) {
        S_DrawCell(list);
        return 1;
    }
    if (event != KEV_CELL_CLICK && event != KEV_DOUBLE_CLICK) return LBOX_DefNfy(list, event);
    int rc = LBOX_DefNfy(list, event);
    void* window = S_Top(list);
    if (event == KEV_DOUBLE_CLICK) {
        // A double click is the same as pressing Add, so all checks and messages of S_AddNfy apply
        // to it.
        BUT_Press(RES_GetChild(window, kAdd));
        return rc;
    }
    int row = LBOX_GetCurRow(list), col = LBOX_GetCurCol(list);
    // Row 0 holds the headings and has no row address, so a click there leaves x null and only
    // refreshes the message and the buttons.
    auto* x = row >= 1 && row <= LBOX_GetNRows(list) ? reinterpret_cast<DestCandidateRow*>(LBOX_GetCellValue(list, row, 1)) : nullptr;
    DestWinRec* rec = S_Rec(window);
    // A group opens or closes only by a click on the cell with its own expand picture: column 2
    // for an agency or workgroup, column 3 for an organisation. Clicks on its text just select.
    if (x && x->expand != 0 && ((col == 2 && x->level == 1) || (col == 3 && x->level == 2))) {
        DestCategoryRec* cat = S_CursorCategory(window);
        if (x->expand == 1) {
            x->expand = 2;
            S_SetPictureCell(list, row, col, rec ? rec->expanded : nullptr);
            // x lies in the category's row tree and not in the list, so it stays valid while list
            // rows are inserted.
            DEST_FillCandidateRows(list, &x->children, row + 1, cat ? cat->type : 0);
        } else {
            x->expand = 1;
            S_SetPictureCell(list, row, col, rec ? rec->collapsed : nullptr);
            S_Collapse(list, row, x->level);
        }
        // Filling moves the current cell along with each row it writes, so it is put back on the
        // group that was clicked.
        LBOX_SetCurCell(list, row, col);
    }
    TED_Clear(RES_GetChild(window, kMessage));
    S_UpdateButtons(window);
    return rc;
}

// ---- Chosen destinations -----------------------------------------------------------------------------

TVIEW_Node* S_LastChild(void* tree) { return TVIEW_GetRelative(tree, TVIEW_GetRoot(tree), TVIEW_LAST_CHILD, 0); }

// The destination code travels as the node's item pointer, and S_OKNfy casts it back. The returned
// node serves as `after` for the next one, which keeps nodes in the order they were added.
TVIEW_Node* S_AddNode(void* tree, TVIEW_Node* after, const std::string& label, int code) {
    TVIEW_Node* node = TVIEW_InsertNode(tree, nullptr, after, label.c_str(), reinterpret_cast<void*>(static_cast<intptr_t>(code)));
    if (node) TVIEW_SetNodeIcon(node, DEST_CategoryPicture(code), nullptr);
    return node;
}

void S_LoadTreeFromField(void* window) {
    void* tree = S_Tree(window);
    std::vector<std::string>* entries = ACT_GetDestEntries(S_Rec(window)->callerField);
    if (!tree || !entries) return;
    for (const std::string& entry : *entries) {
        std::string value;
        int code = 0;
        // An entry that cannot be split into value and code gets no node.
        if (rulepad::SplitDestEntry(entry, &value, &code)) S_AddNode(tree, S_LastChild(tree), value, code);
    }
    TVIEW_Expand(tree, TVIEW_GetRoot(tree), 1);
    TVIEW_Update(tree);
}

// Compares labels only, ignoring case and code: a worker and a workgroup of the same name count as
// duplicates, while "X" and "MANAGER OF X" do not.
bool S_HasLabel(void* tree, const std::string& label) {
    for (TVIEW_Node* n = TVIEW_GetRelative(tree, TVIEW_GetRoot(tree), TVIEW_FIRST_CHILD, 0); n;
         n = TVIEW_GetRelative(tree, n, TVIEW_NEXT, 0))
        if (strcasecmp(TVIEW_GetNodeText(n), label.c_str()) == 0) return true;
    return false;
}

// Goes through the cells rather than the rows, because single cells can be selected as well as
// whole rows. Several rows can be added in one press, and one refused row does not stop the
// others.
void S_AddSelection(void* window, DestCategoryRec* cat, void* list, bool asManager) {
    void* tree = S_Tree(window);
    void* message = RES_GetChild(window, kMessage);
    TVIEW_Node* after = S_LastChild(tree);
    for (int i = 1; i <= LBOX_GetNRows(list); ++i)
        for (int j = 1; j <= LBOX_GetNCols(list); ++j) {
            if (!LBOX_IsSelected(list, i, j)) continue;
            auto* row = reinterpret_cast<DestCandidateRow*>(LBOX_GetCellValue(list, i, 1));
            // Only the row's value cell counts; a whole selected row gives its value once.
            int valueCol = row && row->valueCol ? row->valueCol : 4;
            // With value column 4, a fully selected row is passed over at column 1 and taken at
            // column 4, so it counts once. If only column 1 is selected, it is taken there. With
            // value column 6, selecting just column 4 adds nothing.
            if (j != valueCol && !(j == 1 && !LBOX_IsSelected(list, i, valueCol))) continue;
            std::string label, problem;
            int code = 0;
            const char* cell = LBOX_GetText(list, i, valueCol);
            // The "No Workgroup" heading is skipped without a message. Agency and organisation
            // headings go on to DestAddition, which supplies one.
            if (row && row->valueCol == 0 && cat->type == 1) continue;
            if (!rulepad::DestAddition(cat->type, row, cell ? cell : "", asManager, &label, &code, &problem)) {
                if (!problem.empty()) TED_SetText(message, problem.c_str());
                continue;
            }
            // Nodes added earlier in this same loop are in the tree already, so a value selected
            // twice is caught as well.
            if (S_HasLabel(tree, label)) {
                TED_SetText(message, "Cannot add the same value twice to the destinations list.");
                EVT_Flush();
                continue;
            }
            after = S_AddNode(tree, after, label, code);
        }
    TVIEW_Expand(tree, TVIEW_GetRoot(tree), 1);
    TVIEW_Update(tree);
}

int S_AddNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    TED_Clear(RES_GetChild(window, kMessage));
    DestCategoryRec* cat = S_CursorCategory(window);
    void* list = cat ? S_ListOf(window, cat->type) : nullptr;
    if (!cat || !list) return rc;
    int row = LBOX_GetCurRow(list), col = LBOX_GetCurCol(list);
    // Without a current cell inside the data rows there is nothing to add; the heading row counts
    // as outside.
    if (row < 1 || row > LBOX_GetNRows(list) || col < 1 || col > LBOX_GetNCols(list)) {
        TED_SetText(RES_GetChild(window, kMessage), "There is no value selected to add. Please choose a value to add.");
        S_UpdateButtons(window);
        return rc;
    }
    S_AddSelection(window, cat, list, button == RES_GetChild(window, kAddManager));
    S_Rec(window)->changed = 1;
    S_UpdateButtons(window);
    return rc;
}

int S_RemoveNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        void* window = S_Top(button);
        void* tree = S_Tree(window);
        TVIEW_Node* root = TVIEW_GetRoot(tree);
        TVIEW_Node* focus = TVIEW_GetFocusNode(tree);
        // Falls back on the first selected node when none has the focus. The array from
        // TVIEW_GetSelNodes has to be disposed of by the caller.
        if (!focus) {
            DynArray* selected = TVIEW_GetSelNodes(tree);
            if (selected->count > 0) focus = static_cast<TVIEW_Node*>(ARR_Get(selected, 0));
            ARR_Dispose(selected);
        }
        if (focus && focus != root) {
            // The neighbour is looked up before the deletion, while the node can still be asked
            // for it.
            TVIEW_Node* next = TVIEW_GetRelative(tree, focus, TVIEW_PREVIOUS, 0);
            if (!next) next = TVIEW_GetRelative(tree, focus, TVIEW_PARENT, 0);
            TVIEW_DeleteNode(tree, focus);
            TVIEW_UnselectAll(tree);
            if (next && next != root) {
                TVIEW_SelectNode(tree, next, 1);
                TVIEW_ShowNode(tree, next);
            }
            // When the first destination is removed there is no previous node and the parent is
            // the root, so nothing is selected and the focus is cleared. The root itself never
            // gets selected here.
            TVIEW_SetFocusNode(tree, next != root ? next : nullptr);
            TVIEW_Update(tree);
            S_Rec(window)->changed = 1;
            S_UpdateButtons(window);
        }
    }
    return BUT_DefNfy(button, event);
}

// Fetches the first child anew each time, since the one just deleted cannot lead to the next. The
// root remains.
void S_EmptyTree(void* tree) {
    while (TVIEW_Node* child = TVIEW_GetRelative(tree, TVIEW_GetRoot(tree), TVIEW_FIRST_CHILD, 0)) TVIEW_DeleteNode(tree, child);
}

int S_RemoveAllNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        void* window = S_Top(button);
        void* tree = S_Tree(window);
        // An already empty tree is left alone, so that the press does not count as a change.
        if (TVIEW_GetChildCount(TVIEW_GetRoot(tree)) > 0) {
            S_EmptyTree(tree);
            TVIEW_Update(tree);
            S_Rec(window)->changed = 1;
            S_UpdateButtons(window);
        }
    }
    return BUT_DefNfy(button, event);
}

// Goes back to the entries of the caller's field. Adding and removing touch only the tree, and the
// entries are rewritten only on OK, so they still hold the state from when the window opened.
int S_ResetNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    S_EmptyTree(S_Tree(window));
    S_LoadTreeFromField(window);
    RES_Notify(S_Rec(window)->callerField, 10001);
    S_Rec(window)->changed = 0;
    S_UpdateButtons(window);
    return rc;
}

int S_OKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    DestWinRec* rec = S_Rec(window);
    TED_Clear(RES_GetChild(window, kMessage));
    void* tree = S_Tree(window);
    std::vector<std::string>* entries = ACT_GetDestEntries(rec->callerField);
    if (entries) {
        // The entries are rebuilt entirely from the tree, in its order. Entries carry label and
        // code, while the visible text has labels only: nodes APTEAM and JSMITH give "APTEAM;
        // JSMITH; ".
        entries->clear();
        std::string text;
        for (TVIEW_Node* n = TVIEW_GetRelative(tree, TVIEW_GetRoot(tree), TVIEW_FIRST_CHILD, 0); n;
             n = TVIEW_GetRelative(tree, n, TVIEW_NEXT, 0)) {
            int code = static_cast<int>(reinterpret_cast<intptr_t>(TVIEW_GetNodeItem(n)));
            entries->push_back(rulepad::DestEntry(TVIEW_GetNodeText(n), code));
            text += std::string(TVIEW_GetNodeText(n)) + "; ";
        }
        TED_SetText(rec->callerField, text.c_str());
        TED_SetCursor(rec->callerField, 0);
    }
    rec->changed = 1;
    // The non-zero result makes DEST_RunDestinationWin return 1; Cancel ends with 0 and leaves the
    // field untouched.
    WIN_EndModal(window, rec->changed);
    return rc;
}

int S_CancelNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_EndModal(S_Top(button), 0);
    return rc;
}

int S_DestTreeNfy(void* tree, int event) {
    if (event == KEV_CREATE) {
        int rc = TVIEW_DefNfy(tree, event);
        // Adds its bit to the options the default handler has set up, so that handler must run
        // first.
        TVIEW_SetOptions(tree, TVIEW_GetOptions(tree) | 0x40);
        TVIEW_SetSelMode(tree, 2);
        return rc;
    }
    int rc = TVIEW_DefNfy(tree, event);
    if (event == KEV_NODE_SELECTED) {
        void* window = S_Top(tree);
        TED_Clear(RES_GetChild(window, kMessage));
        S_UpdateButtons(window);
    }
    return rc;
}

// Sent by DEST_RunDestinationWin once the record is complete. The opening steps wait for it
// because they need the caller's field and the pictures.
const int kWindowOpens = 186;

int S_WindowNfy(void* window, int event) {
    if (event == KEV_DESTROY) {
        if (DestWinRec* rec = S_Rec(window)) {
            // The record owns the instance and both pictures, and each may be null if it could not
            // be obtained.
            if (rec->instance) WftiTerminateInstance(&rec->instance);
            for (void* picture : {rec->collapsed, rec->expanded})
                if (picture) RES_Release(picture);
            delete rec;
            // Later calls of S_Rec then find null instead of a deleted record.
            RES_SetClient(window, nullptr);
        }
        return WIN_DefNfy(window, event);
    }
    if (event != kWindowOpens) return WIN_DefNfy(window, event);
    WIN_DefNfy(window, event);
    S_LoadTreeFromField(window);
    void* check = S_Crit(window, kOrgCheck);
    BUT_SetChecked(check, 0);
    // Setting the state does not count on the handler being called, so the press is sent as well;
    // it makes S_OrgCheckNfy lock agency and organisation.
    RES_Notify(check, KEV_PRESS);
    void* radio = S_Crit(window, kUserIdRadio);
    BUT_SetOn(radio);
    RES_Notify(radio, KEV_PRESS);
    S_UpdateButtons(window);
    EVT_Flush();
    void* box = S_Crit(window, kCategoryBox);
    CBOX_GoToId(box, 1);
    CBOX_SelectCur(box);
    // Plays the user's choice of the first category. Its rows are still empty, so this leads to
    // S_ShowCategory, Retrieve and the first worker lookup. The radio button has to be set before
    // that, because the headings depend on it.
    RES_Notify(box, KEV_CHOICE_MADE);
    return 1;
}

// Looks only at the columns from which S_AddSelection can take a value: 1 for a whole row, 4 and 6
// as value columns. A selection in column 5 alone does not enable Add.
bool S_ListHasRowSelected(void* list) {
    for (int r = 1; r <= LBOX_GetNRows(list); ++r)
        if (LBOX_IsSelected(list, r, 1) || LBOX_IsSelected(list, r, 4) || LBOX_IsSelected(list, r, 6)) return true;
    return false;
}

// Works out all button states afresh from the record, the enabled list and the tree, so it can be
// called after any change, in any order.
void S_UpdateButtons(void* window) {
    DestWinRec* rec = S_Rec(window);
    if (!rec) return;
    for (int p : {kOK, kReset}) VOBJ_SetEditable(RES_GetChild(window, p), rec->changed == 1);
    void* general = S_Crit(window, kGeneralList);
    void* list = general && VOBJ_IsEnabled(general) ? general : S_Crit(window, kWorkerList);
    bool rowSelected = list && S_ListHasRowSelected(list);
    for (int p : {kAdd, kAddManager}) VOBJ_SetEditable(RES_GetChild(window, p), rowSelected);
    void* tree = S_Tree(window);
    TVIEW_Node* root = TVIEW_GetRoot(tree);
    VOBJ_SetEditable(RES_GetChild(window, kRemoveAll), TVIEW_GetChildCount(root) > 0);
    DynArray* selected = TVIEW_GetSelNodes(tree);
    // The root can be selected but not removed, so it does not enable Remove.
    bool some = false;
    for (int i = 0; i < selected->count; ++i)
        if (ARR_Get(selected, i) != root) some = true;
    ARR_Dispose(selected);
    VOBJ_SetEditable(RES_GetChild(window, kRemove), some);
}

}  // namespace

void DEST_UpdateDestButtons(void* window) { S_UpdateButtons(window); }

// Runs the window for a destination field and returns 1 after OK, 0 after Cancel or when the
// window cannot be loaded. The record is created here and belongs to the window from then on;
// S_WindowNfy deletes it.
int DEST_RunDestinationWin(void* field) {
    void* window = WIN_Load("WFDEST", "DestinationWin");
    if (!window) return 0;
    auto* rec = new DestWinRec;
    RES_SetClient(window, rec);
    // The handlers are set before WIN_Init, because the category box and the tree do their setup
    // on KEV_CREATE.
    RES_SetNfy(window, S_WindowNfy);
    void* criteria = RES_GetChild(window, kCriteria);
    RES_SetNfy(RES_GetChild(criteria, kCategoryBox), S_CategoryNfy);
    RES_SetNfy(RES_GetChild(criteria, kOrgCheck), S_OrgCheckNfy);
    for (int p : {kWorkerList, kGeneralList}) RES_SetNfy(RES_GetChild(criteria, p), S_CandidateListNfy);
    for (int p : {kUserIdRadio, kLastNameRadio}) RES_SetNfy(RES_GetChild(criteria, p), S_RadioNfy);
    for (int p : {kRetrieve, kMore}) RES_SetNfy(RES_GetChild(criteria, p), S_RetrieveNfy);
    for (int p : {kAgency, kWorkgroup, kOrg, kUserId, kLastName}) RES_SetNfy(RES_GetChild(criteria, p), S_TextEntryNfy);
    RES_SetNfy(S_Tree(window), S_DestTreeNfy);
    RES_SetNfy(RES_GetChild(window, kOK), S_OKNfy);
    RES_SetNfy(RES_GetChild(window, kCancel), S_CancelNfy);
    RES_SetNfy(RES_GetChild(window, kReset), S_ResetNfy);
    for (int p : {kAdd, kAddManager}) RES_SetNfy(RES_GetChild(window, p), S_AddNfy);
    RES_SetNfy(RES_GetChild(window, kRemove), S_RemoveNfy);
    RES_SetNfy(RES_GetChild(window, kRemoveAll), S_RemoveAllNfy);
    WIN_Init(window);
    rec->callerWindow = VOBJ_GetWindow(field);
    rec->callerField = field;
    // Climbs from the rule through stage and process to the instance that owns them, in order to
    // use its session. A missing link anywhere leaves rec->instance null, and the window opens
    // without one.
    WFTINODE rule = ACT_GetRule(ACT_ActionPage(rec->callerWindow));
    WFTINODE stage = rule ? WftiGetRuleParent(rule) : nullptr;
    WFTINODE process = stage ? WftiGetStageParent(stage) : nullptr;
    WFTIINSTANCE owner = process ? WftiGetProcessParent(process) : nullptr;
    rec->instance = owner ? WftiCreateInstance(WftiGetQUORSession(owner), nullptr) : nullptr;
    // Loaded before the opening event, whose first fill of the list may already need them.
    rec->collapsed = RES_Load("ICONS", "LBOXCOLLAPSEDICON");
    rec->expanded = RES_Load("ICONS", "LBOXEXPANDEDICON");
    RES_Notify(window, kWindowOpens);
    // The result is kept in a local variable, since the record is gone once the window is closed.
    int result = static_cast<int>(WIN_RunModal(window));
    // The window is closed after Cancel as well, so that its instance ends with it.
    WIN_Close(window);
    return result != 0 ? 1 : 0;
}
