// The panel list over document lines: binding the rows to a component's lines, the pool of row
// panels, inserting, duplicating, deleting and pasting lines with every view of the component kept
// in step (the first view that handles a row event changes the document, the others follow), going
// to a line, the row panels' procedure and the class procedure PNLST_DocDefNfy.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "dkl/datawin/nfy.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "utilbox/elog.h"
#include "wkres/appwin/dwin.h"
#include "wkres/internal.h"
#include "wkres/wkres_access.h"

namespace pnlst {
int IsSelectRowKey();
void SetNormalColour(void* colour);
}  // namespace pnlst

namespace {

using pnlst::Rec;

// A pasted text with more lines than this is cut to the first 999, and a status bar note says so.
enum { MAX_PASTED_LINES = 999 };

// The empty record a row panel holds until the list points it at a row.
std::map<void*, PnLstRow*> g_ownRows;

int S_Rows(void* list) { return ARR_Count(Rec(list)->rows); }
int S_Pool(void* list) { return ARR_Count(Rec(list)->rowPanels); }

// Counts how many row panels fit in the list's height. The last one needs only the template's
// height, not a full pitch: with height 95, pitch 20 and a template 15 high, 95 / 20 gives 4, the
// 15 left over still holds a panel, and the result is 5. A pitch of 0 or less gives 0, which also
// avoids dividing by zero.
int S_Capacity(void* list) {
    int pitch = PNLST_GetRowPitch(list);
    if (pitch <= 0) return 0;
    VOBJ_Rect b{}, t{};
    VOBJ_GetRect(list, &b);
    VOBJ_GetRect(Rec(list)->resPanel, &t);
    int height = b.bottom - b.top;
    int c = height / pitch;
    if (height - c * pitch >= t.bottom - t.top) ++c;
    return c;
}

// The full height goes into the record and the scroll range, while the panel's area is capped.
// With a height of 40000 the area ends 32767 below its top, but scrolling still works over 40000.
void S_SetVirtualHeight(void* list, int height) {
    PnLstRec* p = Rec(list);
    p->virtualHeight = height;
    VOBJ_Rect area{};
    PLIST_GetArea(list, &area);
    area.bottom = area.top + std::min(height, static_cast<int>(PNLST_AREA_CAP));
    PLIST_SetArea(list, &area);
    VOBJ_Rect b{};
    VOBJ_GetRect(list, &b);
    PNLST_SetScrollRange(list, height, b.bottom - b.top);
}

// The row comes zeroed, so it starts unselected. It belongs to whoever stores it and must be
// released with std::free, as S_FreeRows, the delete loop and the row panel's KEV_DESTROY do.
PnLstRow* S_NewRow(DTICOMP comp, DTILINE line) {
    auto* row = static_cast<PnLstRow*>(std::calloc(1, sizeof(PnLstRow)));
    row->comp = comp;
    row->line = line;
    return row;
}

// Frees the rows themselves but only the arrays of panels and views, not the objects those arrays
// point to. The pointers are cleared at the end so that nothing reaches the disposed arrays before
// 10029 builds new ones.
void S_FreeRows(void* list) {
    PnLstRec* p = Rec(list);
    for (int i = 0; i < ARR_Count(p->rows); ++i) std::free(ARR_Get(p->rows, i));
    ARR_Dispose(p->rows);
    ARR_Dispose(p->rowPanels);
    ARR_Dispose(p->altViews);
    ARR_Dispose(p->details);
    p->rows = p->rowPanels = p->altViews = p->details = nullptr;
}

int S_RowPanelNfy(void* panel, int event);

// A clone of the template under the document procedures; appended to the pool while it holds
// less than its capacity (the virtual height grows by one row in every case).
void* S_AddRowPanel(void* list) {
    PnLstRec* p = Rec(list);
    // This comes before the capacity test because the function is called once per inserted row,
    // and the height must count rows that get no panel of their own.
    S_SetVirtualHeight(list, p->virtualHeight + PNLST_GetRowPitch(list));
    if (S_Pool(list) >= p->maxRowPanels) return nullptr;
    void* window = VOBJ_GetWindow(list);
    // The document procedures are in force only while the clone is made. They are taken back
    // before the result is tested, so a failed clone does not leave them installed.
    NFY_InstallDocDefNfyProcsDS(static_cast<DefNfyProcs*>(CWIN_AppGetDefNfyProcs(window, CWIN_GetLogicalAppName(window))), 0);
    void* clone = RES_Instantiate(p->resPanel, 0);
    NFY_RestoreOIDefNfyProcs();
    if (!clone) return nullptr;
    // The procedure and the parent are set before RES_Init runs, since S_RowPanelNfy finds the
    // list through the panel's parent.
    RES_SetNfy(clone, S_RowPanelNfy);
    RES_AddChild(list, clone);
    // Each panel of the pool lies one row pitch below the one before it, as the template lies.
    VOBJ_Rect shape{};
    VOBJ_GetRect(p->resPanel, &shape);
    // The pool is counted before the clone is appended, so the count is the clone's own position.
    // With two panels already there, a top margin of 4 and a pitch of 20, the third lies at 4 + 2
    // * 20 = 44.
    VOBJ_SetBounds(clone, p->leftMargin, p->topMargin + S_Pool(list) * PNLST_GetRowPitch(list), shape.right - shape.left,
                   shape.bottom - shape.top);
    ARR_Set(p->rowPanels, ARR_Append(p->rowPanels, sizeof(void*)), clone);
    if (RES_IsInitialized(list)) RES_Init(clone);
    return clone;
}

// Call this after the row has left the rows array, because both tests compare with the shortened
// count. With 5 panels and 4 rows left, the last panel goes; with 9 rows left, all 5 stay.
void S_DropRowPanel(void* list, int row) {
    PnLstRec* p = Rec(list);
    S_SetVirtualHeight(list, p->virtualHeight - PNLST_GetRowPitch(list));
    if (S_Pool(list) > S_Rows(list)) {
        void* last = ARR_Get(p->rowPanels, S_Pool(list) - 1);
        // The panel leaves the pool before it is destroyed, so that nothing run by its destruction
        // finds it there.
        ARR_Delete(p->rowPanels, S_Pool(list) - 1);
        RES_Destroy(last);
    }
    // The removed row was the last one, so the current row steps back to the new last row, or to
    // -1 when the list is now empty.
    if (row == S_Rows(list)) p->curRow = static_cast<int16_t>(row - 1);
}

// The row's panel takes the focus: its first field that takes input gets it (with its text
// selected), so what the user types next fills the line; the panel itself when it has none. A
// field of the panel that has the focus keeps it.
void S_FocusRowPanel(void* list, int row) {
    PnLstRec* p = Rec(list);
    int pos = row - p->topRow;
    // Only a row that some panel shows at the moment can take the focus. For any other row the
    // call does nothing, so callers scroll the row into view first.
    if (!pnlst::IsShown(list) || pos < 0 || pos >= S_Pool(list)) return;
    void* panel = ARR_Get(p->rowPanels, pos);
    // When the panel itself has the focus, the code goes on, so that the focus moves from the
    // panel into its first field.
    if (VOBJ_GetFocus() != panel && VOBJ_HasFocus(panel, 1)) return;
    if (!VOBJ_FocusNext(panel, 0)) VOBJ_SetFocus(panel);
}

// After rows changed: the pool shows the rows from the top again (the row kept in view).
void S_Refill(void* list, int keepInView) {
    PnLstRec* p = Rec(list);
    int rows = S_Rows(list);
    if (rows == 0) {
        // A top row of -1 marks a list without rows.
        p->topRow = -1;
        return;
    }
    // The top is pulled back so that no panel stays empty while there are rows to fill it: top 8
    // with 10 rows and 5 panels becomes 5. The outer limit gives 0 when the rows are fewer than
    // the panels or the top was -1.
    int top = std::max(0, std::min(p->topRow, rows - S_Pool(list)));
    if (keepInView >= 0 && (keepInView < top || keepInView >= top + S_Pool(list))) {
        pnlst::ScrollToRow(list, keepInView, 0);
        return;
    }
    pnlst::ShowFromRow(list, top);
}

std::string S_DocType(void* list) {
    DTIDOC doc = DWIN_GetDoc(VOBJ_GetWindow(list));
    const char* key = doc ? DtiGetDocumentKey(doc) : nullptr;
    if (!key) return std::string();
    // Takes up to five characters from position 17 of the key and drops trailing spaces, so "AB
    // " gives "AB". The key must be at least 17 characters long, as its length is not tested here.
    std::string type(key + 17, strnlen(key + 17, 5));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    return type;
}

unsigned S_MinLines(void* list) {
    // The minimum is looked up in DOCLINES under the document's type. No type, no text, text that
    // does not start with a number, or 0 all give 1, and larger values stop at 9999, so the
    // caller's loop that adds lines ends.
    std::string type = S_DocType(list);
    void* window = VOBJ_GetWindow(list);
    const char* text = type.empty() ? nullptr : CWIN_StrLoad(window, nullptr, type.c_str(), "DOCLINES");
    char* end = nullptr;
    unsigned long n = text ? std::strtoul(text, &end, 10) : 0;
    return text && end != text && n > 0 ? static_cast<unsigned>(std::min(n, 9999UL)) : 1;
}

}  // namespace

// Binds the list to its component and builds rows and panels. The rows and rowPanels arrays must
// exist and be empty, as 10029 leaves them, since lines and clones are appended to them.
void PNLST_DocInitDKLData(void* list) {
    PnLstRec* p = Rec(list);
    void* window = VOBJ_GetWindow(list);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "pnlst", "PNLST_DocInitDKLData", "wkres", "initializing panel list");
    int failed = ElogCatch(&rec, [&] {
        DTIDOC doc = DWIN_GetDoc(window);
        DWIN_SetFocusPnlst(window, list);
        // The template has to be the list's first child. Without one the list is left with no rows
        // and no panels.
        p->resPanel = RES_GetChild(list, 0);
        if (!p->resPanel) return 0;
        pnlst::SetNormalColour(VOBJ_GetFgColor(p->resPanel));
        VOBJ_Hide(p->resPanel);   // the template stays with the list, hidden, outside the pool
        // The height starts with the two margins alone; each S_AddRowPanel call below then adds
        // one row pitch.
        S_SetVirtualHeight(list, 2 * p->topMargin);
        p->comp = nullptr;
        const char* name = p->componentName ? p->componentName : "";
        // A component that the document does not have yet is added. The lookup gets no error
        // record, so its failure leads to the add and is not logged as an error of this step.
        if (DtiGetComponent(doc, &p->comp, name, nullptr) != 0 || !p->comp) DtiAddComponent(doc, &p->comp, name, &rec);
        unsigned minimum = S_MinLines(list);
        // Short components are filled up at the end until they hold the minimum, before the rows
        // are built, so that the new lines get rows like the others.
        while (static_cast<unsigned>(DtiGetNumLines(p->comp)) < minimum) {
            DTILINE line = nullptr;
            DtiInsertNthLine(p->comp, &line, DtiGetNumLines(p->comp), &rec);
            DtiSetLineSec1Sec2(line, &rec);
        }
        int lines = DtiGetNumLines(p->comp);
        for (int i = 0; i < lines; ++i) {
            DTILINE line = nullptr;
            DtiGetNthLine(p->comp, &line, i, &rec);
            ARR_Set(p->rows, ARR_Append(p->rows, sizeof(void*)), S_NewRow(p->comp, line));
        }
        // The capacity must be known before the first S_AddRowPanel call, which compares the pool
        // with it.
        p->maxRowPanels = S_Capacity(list);
        for (int j = 0; j < std::min(p->maxRowPanels, lines); ++j) S_AddRowPanel(list);
        p->topRow = lines > 0 ? 0 : -1;
        // The loop above counted only the rows that got a panel. With 30 lines and 10 panels it
        // added 10 pitches, and the other 20 are added here, so the scroll range covers all 30
        // rows.
        if (lines > p->maxRowPanels)
            S_SetVirtualHeight(list, p->virtualHeight + PNLST_GetRowPitch(list) * (lines - p->maxRowPanels));
        if (lines > 0) pnlst::ShowFromRow(list, 0);
        p->curRow = 0;
        p->numSelected = 0;
        if (CWIN_IsFirstDocLineSel(window)) PNLST_CurSetSelect(list, 1);
        pnlst::NotifySelection(list);
        return 0;
    });
    // After a failure the panels are destroyed from the last to the first, each taken out of the
    // pool beforehand.
    if (failed) {
        while (S_Pool(list) > 0) {
            void* last = ARR_Get(p->rowPanels, S_Pool(list) - 1);
            ARR_Delete(p->rowPanels, S_Pool(list) - 1);
            RES_Destroy(last);
        }
        wkres::FailHostStep(&rec);
    }
}

namespace {

// Inserts a row (and, in the first view to handle it, a document line) before or after the
// current row; a duplicate copies the current line's values into the new line.
void S_InsertRow(void* list, int after, bool duplicate) {
    PnLstRec* p = Rec(list);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "pnlst", duplicate ? "PNLST_DuplicateRow" : "PNLST_InsertRow", "wkres",
              duplicate ? "duplicating a panel list row" : "inserting a panel list row");
    DTILINE made = nullptr;
    int failed = ElogCatch(&rec, [&] {
        int rows = S_Rows(list);
        int cur = rows > 0 ? std::clamp<int>(p->curRow, 0, rows - 1) : -1;
        DTILINE source = cur >= 0 ? PNLST_GetNthRowLine(list, cur) : nullptr;
        int lines = DtiGetNumLines(p->comp);
        // A single line with status 'T' or ' ' becomes 'C' before a second line joins it.
        // PNLST_RemoveFirstNewLine then no longer takes it for a new line.
        if (!duplicate && lines == 1 && rows == 1 && source) {
            char status = DtiGetLineStatus(source);
            if (status == 'T' || status == ' ') DtiSetLineStatus(source, 'C');
        }
        DTILINE line = nullptr;
        if (lines == rows) {
            if (!source) DtiInsertNthLine(p->comp, &line, 0, &rec);
            else if (after) DtiInsertAfterLine(p->comp, &line, source, &rec);
            else DtiInsertBeforeLine(p->comp, &line, source, &rec);
            // Until a row holds the new line, it is remembered here so that a failure can delete
            // it again. Otherwise the document would have one line more than the list has rows,
            // and the next insert would mistake it for another view's work.
            made = line;
            if (!duplicate) DtiSetLineSec1Sec2(line, &rec);
        } else {
            DtiGetNthLine(p->comp, &line, after ? cur + 1 : std::max(cur, 0), &rec);
        }
        if (duplicate && source) DtiCopyLine(source, line, &rec);
        // The old row is deselected while cur still names it. Inserting before it moves it to cur
        // + 1.
        if (cur >= 0) PNLST_CurSetSelect(list, 0);
        int at = cur < 0 ? 0 : (after ? cur + 1 : cur);
        ARR_Set(p->rows, ARR_Insert(p->rows, at), S_NewRow(p->comp, line));
        made = nullptr;
        S_AddRowPanel(list);
        // curRow has to name the new row before the select call, which is given no row and works
        // on the current one.
        p->curRow = static_cast<int16_t>(at);
        PNLST_CurSetSelect(list, 1);
        // The pool is bound again only after the row and its panel are in place, since the rows
        // below the insert have moved by one.
        S_Refill(list, at);
        S_FocusRowPanel(list, at);
        pnlst::NotifySelection(list);
        return 0;
    });
    if (failed) {
        if (made) DtiDeleteLine(&made, nullptr);
        wkres::FailHostStep(&rec);
    }
}

}  // namespace

void PNLST_InsertRow(void* list, int after) { S_InsertRow(list, after, false); }
// The copy goes below the row it was made from.
void PNLST_DuplicateRow(void* list) { S_InsertRow(list, 1, true); }

// Each view deletes its own selected rows; the document lines go with the first view that handles
// the event. Afterwards no row is selected, and the row that took the first deleted row's place is
// current.
void PNLST_DeleteSelectedRows(void* list) {
    PnLstRec* p = Rec(list);
    void* window = VOBJ_GetWindow(list);
    WMGR_SetWaitState(window, 1);
    int first = -1;
    for (int r = 0; r < S_Rows(list); ++r)
        if (PNLST_IsRowSelected(list, r)) {
            first = r;
            break;
        }
    if (first >= 0) {
        p->curRow = static_cast<int16_t>(first);
        int r = first;
        while (r < S_Rows(list)) {
            // The index moves on only past a row that stays. After a delete the next row has slid
            // into r: with rows 1 and 2 selected, both are deleted at r = 1.
            if (!PNLST_IsRowSelected(list, r)) {
                ++r;
                continue;
            }
            ElogRecord rec;
            ElogEnter(&rec, nullptr, "pnlst", "PNLST_DeleteRow", "wkres", "deleting a panel list row");
            int failed = ElogCatch(&rec, [&] {
                // Equal counts mean that the document still has this row's line. In the views that
                // follow, the lines are already fewer than the rows, so the line behind the row is
                // gone and only the row is dropped.
                if (DtiGetNumLines(p->comp) == S_Rows(list)) {
                    DTILINE line = PNLST_GetNthRowLine(list, r);
                    DtiDeleteLine(&line, &rec);
                }
                return 0;
            });
            if (failed) {
                WMGR_SetWaitState(window, 0);
                wkres::FailHostStep(&rec);
            }
            // The row leaves the array before S_DropRowPanel is called, which expects the reduced
            // count.
            std::free(ARR_Get(p->rows, r));
            ARR_Delete(p->rows, r);
            S_DropRowPanel(list, r);
        }
    }
    p->numSelected = 0;
    STBAR_SetMessage2("");
    pnlst::NotifySelection(list);
    if (first >= 0 && S_Rows(list) > 0) {
        // Deleting the last of 5 rows gives min(4, 3) = 3, so the current row is still one that
        // exists.
        p->curRow = static_cast<int16_t>(std::min(first, S_Rows(list) - 1));
        PNLST_CurSetSelect(list, 0);
        // Keeps the pool full after the list has shrunk: with 5 panels and top row 5, going from
        // 10 rows to 8 moves the top to 3.
        if (p->topRow >= S_Rows(list) - S_Pool(list)) p->topRow = std::max(0, S_Rows(list) - S_Pool(list));
        pnlst::ScrollToRow(list, p->curRow, 1);
        S_FocusRowPanel(list, p->curRow);
    } else if (S_Rows(list) == 0) {
        p->topRow = -1;
    }
    RES_Notify(list, KEV_RESIZE);
    WMGR_SetWaitState(window, 0);
}

namespace {

void S_DeleteWithConfirmation(void* list) {
    PnLstRec* p = Rec(list);
    // The count is cleared before anything else, so the request comes back with 0 even when
    // nothing is selected or the user declines.
    if (auto* request = static_cast<FieldValueMsg*>(RES_GetNfyData(list))) request->count = 0;
    if (p->numSelected == 0) {
        if (const char* text = RES_GetString("PnLst", "NoLinesSelectedStr")) wkres::Alert(ALRTW_INFO, text);
        return;
    }
    // The question is put when its text can be loaded, and any answer other than ALRTW_YES leaves
    // the rows as they are.
    if (const char* question = RES_GetString("PnLst", "DeleteConfirmStr")) {
        ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(question);
        int answer = ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        if (answer != ALRTW_YES) return;
    }
    // Deleting every row would leave the list empty, so a fresh line is added first and kept out
    // of the selection. With 3 selected rows and current row 1, the insert deselects row 1 and
    // selects the new row 2. 10026 deselects row 2, and 10025 selects row 1 again. The delete then
    // removes the three old rows and leaves the new one.
    if (p->numSelected == S_Rows(list)) {
        int old = p->curRow;
        pnlst::NotifyRowViews(list, 10020);
        DTILINE added = PNLST_GetNthRowLine(list, p->curRow);
        if (added) DtiSetLineStatus(added, 'T');
        pnlst::NotifyRowViews(list, 10026);
        p->curRow = static_cast<int16_t>(old);
        pnlst::NotifyRowViews(list, 10025);
    }
    pnlst::NotifyRowViews(list, 10022);
    // The delete leaves nothing selected, so the row that is now current is selected in the views.
    pnlst::NotifyRowViews(list, 10025);
    S_FocusRowPanel(list, p->curRow);
}

// Looks only at the nearest notebook above the list, and leaves the focus alone when it is already
// somewhere inside it.
void S_FocusEnclosingNotebook(void* list) {
    for (void* o = RES_GetParent(list); o; o = RES_GetParent(o))
        if (CLASS_IsSubclass(RES_GetClass(o), NBOOK_Class())) {
            if (!VOBJ_HasFocus(o, 1)) VOBJ_SetFocus(o);
            return;
        }
}

// The number of lines a pasted text names: consecutive "[0]", "[1]", ...
int S_CountPastedLines(const char* text) {
    // Counting stops at the first number that is not found: a text with "[0]", "[1]" and "[3]"
    // counts as 2 lines.
    int n = 0;
    for (;; ++n) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "[%d]", n);
        if (!std::strstr(text, tag)) return n;
    }
}

// Sets every field of the line from the text's entry for the field and line j.
void S_PasteLineFields(DTILINE line, const char* text, int j) {
    int n = DtiGetNumLineFields(line, nullptr);
    for (int i = 0; i < n; ++i) {
        const char* field = DtiGetNthLineFieldName(line, i, nullptr);
        if (!field) continue;
        char key[300];
        std::snprintf(key, sizeof key, "%s[%d]", field, j);
        const char* at = std::strstr(text, key);
        if (!at) continue;
        const char* open = std::strchr(at + std::strlen(key), '\v');
        if (!open) continue;
        const char* close = std::strchr(open + 1, '\v');
        if (!close) continue;
        // Values are cut to 255 characters.
        std::string value(open + 1, std::min<size_t>(static_cast<size_t>(close - open - 1), 255));
        DtiSetField(line, field, value.c_str(), nullptr);
    }
}

// The first object in the window's order that is the list or one of its other views.
void* S_FirstView(void* object, void* list) {
    // Searches depth first, a parent before its children. Every view that gets the paste event can
    // work out the same first view, and so only one of them shows the message.
    if (object == list) return object;
    PnLstRec* p = Rec(list);
    for (int i = 0; i < ARR_Count(p->altViews); ++i)
        if (ARR_Get(p->altViews, i) == object) return object;
    for (int i = 0; i < RES_GetChildCount(object); ++i)
        if (void* found = S_FirstView(RES_GetChild(object, i), list)) return found;
    return nullptr;
}

// Without a line holding the cursor in any view of the lines, the first view says so, once.
bool S_PasteHasNoLine(void* list) {
    // False means that this list holds the cursor and should paste. True means that it should not,
    // either because no view holds the cursor or because another one does.
    if (pnlst::FocusedPanelPos(list) >= 0) return false;
    PnLstRec* p = Rec(list);
    for (int i = 0; i < ARR_Count(p->altViews); ++i) {
        void* view = ARR_Get(p->altViews, i);
        // Another view has the cursor and will do the paste itself, so this one stays silent.
        if (view && RES_IsLive(view) && pnlst::FocusedPanelPos(view) >= 0) return true;
    }
    if (S_FirstView(VOBJ_GetWindow(list), list) == list)
        wkres::Alert(ALRTW_INFO, "Cursor not in any document line.  Cannot paste document line(s).");
    return true;
}

void S_PasteLines(void* list, const char* text) {
    PnLstRec* p = Rec(list);
    int n = text ? S_CountPastedLines(text) : 0;
    if (n == 0) return;
    if (S_PasteHasNoLine(list)) return;
    if (n > MAX_PASTED_LINES) {
        char note[128];
        std::snprintf(note, sizeof note, "Only the first %d of %d pasted lines were taken.", MAX_PASTED_LINES, n);
        STBAR_SetMessage1(note);
        n = MAX_PASTED_LINES;
    }
    // The starting row is saved because going to the last line and adding rows both change curRow.
    int c = p->curRow;
    // Rows are then added after the last one until the text fits: starting at row 3 with 4 pasted
    // lines and 5 rows, 7 rows are needed and two are added.
    PNLST_GotoLineNumber(list, S_Rows(list));
    while (c + n > S_Rows(list)) pnlst::NotifyRowViews(list, 10020);
    for (int j = 0; j < n; ++j) {
        p->curRow = static_cast<int16_t>(c + j);
        DTILINE line = PNLST_GetNthRowLine(list, c + j);
        if (!line) continue;
        if (PNLST_IsRowSelected(list, c + j)) S_FocusRowPanel(list, c + j);
        S_PasteLineFields(line, text, j);
    }
    // Without data, 10001 is handled for the whole list and not passed to a single row panel.
    RES_NotifyData(list, 10001, nullptr);
    // GotoLineNumber counts from 1, so c + 1 is the row where the paste began.
    PNLST_GotoLineNumber(list, c + 1);
}

void S_SelectRowAt(void* list, int row, unsigned modifiers) {
    PnLstRec* p = Rec(list);
    // The calls below are not given the row, so curRow must be set before them.
    p->curRow = static_cast<int16_t>(row);
    pnlst::ShowLineStatus(list);
    pnlst::SelectByModifiers(list, modifiers);
    pnlst::NotifySelection(list);
}

// Tabbing out of the last panel moves the view down one row (out of the first panel, up one row),
// so that the next field is the same line's neighbour; the row the focus reaches becomes current.
void S_RowPanelTab(void* panel) {
    void* list = RES_GetParent(panel);
    PnLstRec* p = Rec(list);
    auto* tab = static_cast<VOBJ_AutoTab*>(RES_GetNfyData(panel));
    bool backwards = tab && tab->backwards;
    // An automatic tab in progress counts as forwards even when the event carries no tab data.
    bool forwards = (tab && !backwards) || CWIN_IsAutoTabInProgress(WMGR_GetMainWin()) == 1;
    int pos = p ? ARR_Find(p->rowPanels, panel) : -1;
    int pool = p ? S_Pool(list) : 0;
    // With 5 panels, top row 0 and 8 rows, tabbing out of panel 4 moves the view to top row 1. The
    // last panel then shows row 5, and its first field gets the focus. On the last row of the list
    // the default tabbing applies and the focus can leave the list.
    if (p && forwards && pos == pool - 1 && p->topRow + pos < S_Rows(list) - 1) {
        pnlst::ScrollToRow(list, p->topRow + 1, 0);
        if (void* first = RES_GetChild(ARR_Get(p->rowPanels, pool - 1), 0)) VOBJ_SetFocus(first);
    } else if (p && backwards && pos == 0 && p->topRow > 0) {
        // Going backwards, the focus enters the row above at its last child.
        pnlst::ScrollToRow(list, p->topRow - 1, 0);
        void* top = ARR_Get(p->rowPanels, 0);
        if (void* last = RES_GetChild(top, RES_GetChildCount(top) - 1)) VOBJ_SetFocus(last);
    } else {
        NPANL_DefNfy(panel, KEV_AUTO_TAB);
    }
    if (!p) return;
    // The focus may have moved by any of the three ways above, so the current row is taken from
    // where the focus is now. Modifiers of 0 make it a plain selection, whatever keys are down.
    int focused = pnlst::FocusedPanelPos(list);
    if (focused < 0) return;
    int row = p->topRow + focused;
    if (row != p->curRow && row < S_Rows(list)) S_SelectRowAt(list, row, 0);
}

int S_RowPanelNfy(void* panel, int event) {
    void* list = RES_GetParent(panel);
    PnLstRec* p = Rec(list);
    switch (event) {
    case KEV_CREATE: {
        auto* own = S_NewRow(p ? p->comp : nullptr, nullptr);
        // The map remembers the panel's own record because the client pointer is later set to one
        // of the list's rows. KEV_DESTROY can then free this record and not a row that the list
        // owns.
        g_ownRows[panel] = own;
        RES_SetClient(panel, own);
        VOBJ_Hide(panel);
        PANEL_DefNfy(panel, event);
        VOBJ_Show(panel);
        if (p) p->shiftSelRow = -1;
        return 1;
    }
    case KEV_DESTROY: {
        // The window must drop its remembered focus field while the panel's fields still exist.
        CWIN_ForgetFocusFieldIn(panel, WMGR_GetMainWin());
        // The client is cleared before the record it may point to is freed.
        RES_SetClient(panel, nullptr);
        auto it = g_ownRows.find(panel);
        if (it != g_ownRows.end()) {
            std::free(it->second);
            g_ownRows.erase(it);
        }
        return PANEL_DefNfy(panel, event);
    }
    case KEV_MOUSE_DOWN: {
        // The modifiers and the button are read before the default handling, so they are those of
        // this click whatever that handling does.
        unsigned modifiers = EVT_GetModifiers();
        int button = EVT_GetButton();
        NPANL_DefNfy(panel, event);
        if (!p) return 1;
        if (button == 1) {
            void* window = VOBJ_GetWindow(panel);
            int lasso = 0;
            // Without Shift, the press may start a rectangle drag. If it did, the event is used up
            // and no row is selected.
            if (!(modifiers & EVT_MOD_SHIFT)) lasso = CMPLX_TrackRect(window);
            if (lasso) {
                VOBJ_ConsumeMouse(panel);
                VOBJ_ConsumeKey(panel);
                return 1;
            }
            CMPLX_WinSelected(window, 1);
        }
        int pos = ARR_Find(p->rowPanels, panel);
        // A panel that lies past the last row has nothing to select.
        if (pos < 0 || p->topRow + pos >= ARR_Count(p->rows)) return 1;
        VOBJ_SetFocus(panel);
        S_SelectRowAt(list, p->topRow + pos, modifiers);
        VOBJ_ConsumeMouse(panel);
        return 1;
    }
    case KEV_AUTO_TAB:
        S_RowPanelTab(panel);
        return 1;
    case KEV_KEY:
        // A row selection key acts like a click on the panel, with the modifiers held at that
        // moment.
        if (p && pnlst::IsSelectRowKey()) {
            int pos = ARR_Find(p->rowPanels, panel);
            if (pos >= 0) S_SelectRowAt(list, p->topRow + pos, EVT_GetModifiers());
            VOBJ_ConsumeKey(panel);
            return 1;
        }
        return NPANL_DefNfy(panel, event);
    default:
        return NPANL_DefNfy(panel, event);
    }
}

// The list's scroll bar moves the rows by whole rows: an action (151) sets the bar's value to the
// start of the row it reaches, the value changed (150) shows the rows from that row on.
void* S_ScrollBarList(void* bar) { return RES_FromObjHandle(RES_HandleFromData(RES_GetClient(bar))); }

// Translates between the bar's units and the list's height. Other events, and a bar whose list
// cannot be found or has no pitch, go to the default procedure.
int S_ScrollBarNfy(void* bar, int event) {
    void* list = S_ScrollBarList(bar);
    PnLstRec* p = list ? Rec(list) : nullptr;
    int pitch = list ? PNLST_GetRowPitch(list) : 0;
    if (!p || pitch <= 0 || (event != 150 && event != 151)) return VOBJ_DefNfy(bar, event);
    int max = SBAR_GetMax(bar), page = SBAR_GetPage(bar), value = SBAR_GetValue(bar);
    // Everything fits on one page; returning here also keeps the division below from dividing by
    // zero.
    if (max <= page) return 1;
    double scale = static_cast<double>(p->virtualHeight - page) / (max - page);
    if (event == 151) {
        auto action = static_cast<int>(reinterpret_cast<intptr_t>(RES_GetNfyData(bar)));
        int forward = action == 2 || action == 4 || action == 6 || (action == 7 && value >= max - page) ? 1 : 0;
        int position = static_cast<int>(scale * value);
        // Rounding down gives the row at the current position, which is already the step for a
        // backward action; a forward action adds one. With scale 1, margin 0, pitch 20 and value
        // 50, backward gives row 2 at 40 and forward gives row 3 at 60.
        int row = (position - p->topMargin) / pitch + forward;
        int at = row * pitch + p->topMargin;
        int snapped = static_cast<int>((max - page) * static_cast<double>(at) / (p->virtualHeight - page));
        SBAR_SetValue(bar, std::max(0, std::min(snapped, max - page)));
        return 1;
    }
    VOBJ_DefNfy(bar, event);
    int top = pnlst::TopRowForValue(list, value);
    // An open edit is accepted before the panels are bound to other rows, so that it goes to the
    // row in which it was typed.
    pnlst::AcceptWindowEdit(list);
    if (top != p->topRow) pnlst::ShowFromRow(list, top);
    return 1;
}

void S_AttachScrollBar(void* list) {
    SPNL_AddScrollBars(list, 0, 1);
    void* bar = SPNL_GetVScroll(list);
    if (!bar) return;
    // The bar carries the list's handle and not its address; S_ScrollBarList looks the list up
    // from it at each event.
    RES_SetClient(bar, RES_HandleAsData(RES_GetObjHandle(list)));
    RES_SetNfy(bar, S_ScrollBarNfy);
    pnlst::SyncScrollBar(list);
}

void S_ResolveViews(void* list) {
    PnLstRec* p = Rec(list);
    void* window = VOBJ_GetWindow(list);
    // Handles both name lists alike. Each name adds one entry, so the n-th object belongs to the
    // n-th name; a component without names leaves the array null.
    for (auto [names, out] : {std::pair{p->altViewNames, &p->altViews}, std::pair{p->detailNames, &p->details}}) {
        ARR_Dispose(*out);
        *out = nullptr;
        if (ARR_Count(names) == 0) continue;
        *out = ARR_New();
        for (int i = 0; i < ARR_Count(names); ++i)
            ARR_Set(*out, ARR_Append(*out, sizeof(void*)),
                    WMGR_WinGetNamedWgt(window, VSTR_GetStr(static_cast<VStr*>(ARR_Get(names, i)))));
    }
}

bool S_ForThisList(void* list) {
    auto* data = static_cast<PnLstRowEvent*>(RES_GetNfyData(list));
    // A row event counts only when it names this list's component. A list that has no component
    // yet matches nothing.
    return data && data->desc && data->desc->comp == Rec(list)->comp && Rec(list)->comp;
}

void S_RowEvent(void* list, int event) {
    if (!S_ForThisList(list)) return;
    PnLstRec* p = Rec(list);
    // Taking the row from the event gives all views the same current row before they change
    // anything; S_InsertRow depends on that to find the line another view has added.
    p->curRow = static_cast<int16_t>(static_cast<PnLstRowEvent*>(RES_GetNfyData(list))->desc->row);
    switch (event) {
    case 10019: pnlst::AcceptWindowEdit(list); PNLST_InsertRow(list, 0); break;
    case 10020: pnlst::AcceptWindowEdit(list); PNLST_InsertRow(list, 1); break;
    case 10021: PNLST_DuplicateRow(list); break;
    case 10022: PNLST_DeleteSelectedRows(list); break;
    case 10025: PNLST_CurSetSelect(list, 1); break;
    case 10026: PNLST_CurSetSelect(list, 0); break;
    default: break;
    }
}

void S_Command(void* list, int rowEvent) {
    PnLstRec* p = Rec(list);
    if (auto* request = static_cast<FieldValueMsg*>(RES_GetNfyData(list))) request->count = 0;
    // The command applies to the row with the cursor: top row 10 and panel 2 give row 12. When no
    // row panel has the focus, curRow stays as it was.
    int pos = pnlst::FocusedPanelPos(list);
    if (pos >= 0) p->curRow = static_cast<int16_t>(p->topRow + pos);
    // The list changes its own rows through this event too, so that curRow names the new row when
    // the focus is set below.
    pnlst::NotifyRowViews(list, rowEvent);
    S_FocusRowPanel(list, p->curRow);
}

}  // namespace

int PNLST_GotoLineNumber(void* list, int line) {
    PnLstRec* p = Rec(list);
    if (!p) return 0;
    // This happens even when the line number turns out to be out of range.
    S_FocusEnclosingNotebook(list);
    if (line < 1 || line > S_Rows(list)) return 0;
    // Line numbers start at 1 and rows at 0. If the line is already current, nothing is scrolled
    // or selected again.
    if (line == p->curRow + 1) return 1;
    // The old row is deselected while curRow still names it.
    pnlst::NotifyRowViews(list, 10026);
    void* target = list;
    // If this list is hidden or without the focus, a shown panel list among its other views takes
    // over. One with the focus ends the search; otherwise the last one shown is used, or this list
    // when there is none.
    if (!pnlst::IsShown(list) || !VOBJ_HasFocus(list, 1)) {
        for (int i = 0; i < ARR_Count(p->altViews); ++i) {
            void* view = ARR_Get(p->altViews, i);
            if (!PNLST_IsPnLst(view) || !pnlst::IsShown(view)) continue;
            target = view;
            if (VOBJ_HasFocus(view, 1)) break;
        }
    }
    PnLstRec* t = Rec(target);
    t->curRow = static_cast<int16_t>(line - 1);
    pnlst::AcceptWindowEdit(target);
    pnlst::ScrollToRow(target, line - 1, 1);
    // The position is worked out after scrolling, because scrolling changes topRow.
    int pos = line - 1 - t->topRow;
    if (pnlst::IsShown(target) && pos >= 0 && pos < S_Pool(target)) {
        void* panel = ARR_Get(t->rowPanels, pos);
        VOBJ_Disable(panel);
        VOBJ_Enable(panel);
        S_FocusRowPanel(target, line - 1);   // the line's first field: typing fills the line
    }
    pnlst::NotifyRowViews(target, 10025);
    return 1;
}

int PNLST_RemoveFirstNewLine(void* list) {
    PnLstRec* p = Rec(list);
    if (!p) return 0;
    void* window = VOBJ_GetWindow(list);
    WMGR_SetWaitState(window, 1);
    // The only line of a list is left in place, whatever its status.
    if (S_Rows(list) > 1) {
        for (int r = 0; r < S_Rows(list); ++r) {
            DTILINE line = PNLST_GetNthRowLine(list, r);
            char status = line ? DtiGetLineStatus(line) : 'C';
            char number[16] = "";
            if (status == ' ' && line) DtiGetDOCDLineNum(line, number);
            // A line counts as new with status 'T', or with a blank status and the number
            // "00000000". A row without a line was given 'C' above and is passed over.
            if (status != 'T' && !(status == ' ' && std::strcmp(number, "00000000") == 0)) continue;
            // Every other selection is dropped first, because 10022 deletes all selected rows and
            // only this one should go.
            FieldValueMsg deselectAll{nullptr, 1};   // no record, one view: every panel passes it on
            RES_NotifyData(window, 10010, &deselectAll);
            p->curRow = static_cast<int16_t>(r);
            pnlst::NotifyRowViews(list, 10025);
            pnlst::NotifyRowViews(list, 10022);
            break;
        }
    }
    WMGR_SetWaitState(window, 0);
    return 1;
}

int PNLST_DocDefNfy(void* list, int event) {
    PnLstRec* p = Rec(list);
    switch (event) {
    case KEV_DESTROY:
        // The row panels may still exist here. Their own KEV_DESTROY does not need the list's
        // rows, since it frees only what g_ownRows holds for them.
        S_FreeRows(list);
        return PNLST_DefNfy(list, event);
    case KEV_KEY: {
        int key = EVT_GetKey();
        if ((key == 8 || key == KEY_CODE_ENTER) && EVT_GetModifiers() == 0) {
            PNLST_DefNfy(list, event);
            DTIDOC doc = DWIN_GetDoc(VOBJ_GetWindow(list));
            // If the default handling leaves a status text, or there is no document, no row is
            // added and the key is not used up here.
            if (!doc || *DtiGetStatusText(doc)) return 1;
            VOBJ_ConsumeKey(list);
            int pos = pnlst::FocusedPanelPos(list);
            if (pos >= 0) p->curRow = static_cast<int16_t>(p->topRow + pos);
            // On the last row, say row 3 of 4, a new row is added below and becomes current, so
            // entry can go on there.
            if (p->curRow == S_Rows(list) - 1) pnlst::NotifyRowViews(list, 10020);
            if (PNLST_IsCurSelected(list)) S_FocusRowPanel(list, p->curRow);
            pnlst::NotifySelection(list);
            return 1;
        }
        // The row keys work only while the cursor is in a row panel.
        if (pnlst::FocusedPanelPos(list) >= 0 && pnlst::HandleRowKey(list)) return 1;
        return PNLST_DefNfy(list, event);
    }
    case KEV_RESIZE:
        return PLIST_DefNfy(list, event);
    case KEV_FIELD_FOCUS: {
        int rc = PNLST_DefNfy(list, event);
        // Scrolling is needed only when some rows have no panel. Tab brings the current row into
        // view; Shift-Tab comes from behind the list and shows its end, which for 20 rows and 5
        // panels means top row 15.
        if (S_Rows(list) > S_Pool(list)) {
            // The key that brought the focus: Tab (next field) or Shift-Tab (previous field).
            bool tab = EVT_GetKey() == KEY_CODE_TAB;
            bool back = tab && (EVT_GetModifiers() & EVT_MOD_SHIFT);
            if (tab && !back && p->topRow != 0) pnlst::ScrollToRow(list, p->curRow, 0);
            else if (back && p->topRow != S_Rows(list) - S_Pool(list)) pnlst::ScrollToRow(list, S_Rows(list) - 1, 0);
        }
        return rc;
    }
    case KEV_ACTIVATE:
        pnlst::ShowLineStatus(list);
        return PNLST_DefNfy(list, event);
    case KEV_CLOSING:
        return 1;
    case KEV_PAGE_CHANGED:
        pnlst::SetScrollValue(list, p->topRow);
        return PNLST_DefNfy(list, event);
    case 10000:
    case 10001: {
        // An event with data is meant for one line: it goes to the panel of the first selected
        // row, or of row 0 when none is selected. The row is scrolled into view first, because
        // only rows in the pool have a panel.
        if (void* data = RES_GetNfyData(list)) {
            int row = 0;
            for (int r = 0; r < S_Rows(list); ++r)
                if (PNLST_IsRowSelected(list, r)) {
                    row = r;
                    break;
                }
            if (row < p->topRow || row >= p->topRow + S_Pool(list)) pnlst::ScrollToRow(list, row, 0);
            if (void* panel = PNLST_GetNthRowPanel(list, row - p->topRow)) RES_NotifyData(panel, event, data);
            return 1;
        }
        // A hidden list ignores 10001 but still gives 10000 its default handling.
        if (VOBJ_IsHidden(list)) return event == 10001 ? 1 : PNLST_DefNfy(list, event);
        int rc = PNLST_DefNfy(list, event);
        if (event == 10001) {
            if (p->curRow < p->topRow || p->curRow >= p->topRow + S_Pool(list)) pnlst::ScrollToRow(list, p->curRow, 0);
            pnlst::ShowLineStatus(list);
        }
        return rc;
    }
    case 10012: S_Command(list, 10019); return 1;
    case 10013: S_Command(list, 10020); return 1;
    case 10014: S_Command(list, 10021); return 1;
    case 10015: S_DeleteWithConfirmation(list); return 1;
    case 10019: case 10020: case 10021: case 10022: case 10025: case 10026:
        S_RowEvent(list, event);
        return 1;
    case 10029:
        // Builds the list anew. The old rows go first, then the views are looked up and empty
        // arrays made, because the initialization appends to the arrays. The scroll bar comes
        // last, when the height and the top row are known.
        S_FreeRows(list);
        S_ResolveViews(list);
        p->rows = ARR_New();
        p->rowPanels = ARR_New();
        PNLST_DocInitDKLData(list);
        S_AttachScrollBar(list);
        return 1;
    case 10043:
    case 10044:
        // The defaults are line 1's, however the list is scrolled: the first row panel's fields
        // save them from line 1 and load them into it, and every other line keeps its values.
        if (void* first = PNLST_GetNthRowPanel(list, 0)) {
            auto* row = S_Rows(list) > 0 ? static_cast<PnLstRow*>(ARR_Get(p->rows, 0)) : nullptr;
            if (!row || !row->line) return 1;
            // The descriptor names row 0 even if the first panel shows another row. It lives on
            // the stack and is valid only during the call below.
            PnLstRowDesc desc{p->comp, row->line, 0};
            PnLstRowEvent data{&desc, 1};
            PANEL_PropagateNfyArg(first, event, &data);
        }
        return 1;
    case 10055:
        // The text comes with the list's own notification or, when that has none, with the
        // window's.
        S_PasteLines(list, static_cast<const char*>(RES_GetNfyData(list) ? RES_GetNfyData(list)
                                                                          : RES_GetNfyData(VOBJ_GetWindow(list))));
        return 1;
    case 10061:
        // With several rows selected the focus is left where it is, so that the selection is not
        // disturbed.
        if (p->numSelected <= 1 && PNLST_IsCurSelected(list) && pnlst::IsShown(list)) {
            int pos = p->curRow - p->topRow;
            if (pos >= 0 && pos < S_Pool(list)) {
                void* panel = ARR_Get(p->rowPanels, pos);
                VOBJ_Disable(panel);
                VOBJ_Enable(panel);
                S_FocusRowPanel(list, p->curRow);
            }
        }
        return PNLST_DefNfy(list, event);
    default:
        return PNLST_DefNfy(list, event);
    }
}
