// The panel list class: record, resource attributes and accessors, the pool of row panels over
// the rows with its scrolling arithmetic, navigation, selection and its status text, the row keys,
// the row events to the other views of the component, and the base procedure PNLST_DefNfy.
#include "wkres/widgets/pnlst.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "wkres/appwin/dwin.h"
#include "wkres/internal.h"
#include "wkres/wkres_access.h"

namespace {

// These lists hold names only; the view objects that receive row events are kept apart in altViews
// and details.
const CLASS_Attr kPnLstAttrs[] = {
    {"Component", CLASS_ATTR_STRING, offsetof(PnLstRec, componentName)},
    {"AltViews", CLASS_ATTR_STRLIST, offsetof(PnLstRec, altViewNames)},
    {"Details", CLASS_ATTR_STRLIST, offsetof(PnLstRec, detailNames)},
};
// The base is null until PNLST_Install, and PNLST_IsPnLst answers 0 for as long as it is.
CLASS_Rec g_pnlstClass = {"PnLst", nullptr, sizeof(PnLstRec), 0xa6, kPnLstAttrs, 3, nullptr, nullptr, nullptr};

// Module state: the row keys and the selected-row colour.
struct Module {
    void* nextRow = nullptr;
    void* prevRow = nullptr;
    void* pageUp = nullptr;
    void* pageDown = nullptr;
    void* selectRow = nullptr;
    void* selectedFg = nullptr;
    void* normalFg = nullptr;
};
Module g_pnlstModule;

void S_Alert(const char* text) { wkres::Alert(ALRTW_INFO, text); }

std::string S_StatusText(void* list) {
    DTIDOC doc = DWIN_GetDoc(VOBJ_GetWindow(list));
    std::string status = doc ? DtiGetStatusText(doc) : "";
    return status.empty() ? "NEW" : status;
}

// Rows count from 0 and the text from 1: current row 0 of 3 lines reads "Ln 1/3". The status is
// padded to eight characters, so the line number keeps its place for short statuses. The total
// comes from the component and is left out when it has no lines.
void S_WriteRowStatus(void* list) {
    PnLstRec* p = pnlst::Rec(list);
    int lines = p->comp ? DtiGetNumLines(p->comp) : 0;
    char text[96];
    if (lines > 0) std::snprintf(text, sizeof text, "Status: %-8s Ln %d/%d", S_StatusText(list).c_str(), p->curRow + 1, lines);
    else std::snprintf(text, sizeof text, "Status: %-8s Ln %d", S_StatusText(list).c_str(), p->curRow + 1);
    STBAR_SetMessage2(text);
}

// Colours the panel of a row as selected or not. The normal colour is the list's own template's:
// one taken from the last list bound would outlive that list's template.
void S_ColourPanel(void* list, void* panel, PnLstRow* row) {
    if (!panel) return;
    // A missing row counts as not selected.
    bool selected = row && row->selected;
    PnLstRec* p = pnlst::Rec(list);
    void* normal = p && p->resPanel ? VOBJ_GetFgColor(p->resPanel) : nullptr;
    if (selected && g_pnlstModule.selectedFg) VOBJ_SetFgColor(panel, g_pnlstModule.selectedFg);
    else if (!selected && normal) VOBJ_SetFgColor(panel, normal);
    // The attribute is set even when no colour could be applied, so the selection can still be
    // read from the panel.
    RES_SetAttr(panel, "highlight", selected ? "1" : "0");
}

int S_NumRows(PnLstRec* p) { return ARR_Count(p->rows); }
int S_PoolSize(PnLstRec* p) { return ARR_Count(p->rowPanels); }

// Moves the current row without scrolling or notifying; a row out of range gives 0 and leaves the
// current row as it was.
int S_Go(void* list, int row) {
    PnLstRec* p = pnlst::Rec(list);
    if (!p || row < 0 || row >= S_NumRows(p)) return 0;
    p->curRow = static_cast<int16_t>(row);
    return 1;
}

}  // namespace

namespace pnlst {

// The one check between an object and its record. Many functions below use the result without
// testing it, so they must be given a panel list.
PnLstRec* Rec(void* list) { return PNLST_IsPnLst(list) ? static_cast<PnLstRec*>(list) : nullptr; }

// Only the list and its direct parent are looked at, not containers further out.
int IsShown(void* list) {
    void* parent = RES_GetParent(list);
    return !VOBJ_IsHidden(list) && !(parent && VOBJ_IsHidden(parent)) ? 1 : 0;
}

// Climbs from the focused object until it meets a pool panel. The result is a position in the
// pool, not a row; the row is topRow plus the position. It is -1 when the focus is outside the row
// panels.
int FocusedPanelPos(void* list) {
    PnLstRec* p = Rec(list);
    for (void* o = VOBJ_GetFocus(); o; o = RES_GetParent(o)) {
        int pos = ARR_Find(p->rowPanels, o);
        if (pos >= 0) return pos;
        if (o == list) break;
    }
    return -1;
}

// The list's kit scroll bar, when it has one, shows the record's range and value, and is shown
// only while there are more rows than the list shows.
void SyncScrollBar(void* list) {
    PnLstRec* p = Rec(list);
    void* bar = p ? SPNL_GetVScroll(list) : nullptr;
    if (!bar) return;
    SBAR_SetRange(bar, p->scrollMax, p->scrollPage);
    SBAR_SetValue(bar, p->scrollValue);
    // The hidden state is tested too, so the bar is shown or hidden only when that changes
    // something.
    if (p->scrollMax > p->scrollPage && VOBJ_IsHidden(bar)) VOBJ_Show(bar);
    else if (p->scrollMax <= p->scrollPage && !VOBJ_IsHidden(bar)) VOBJ_Hide(bar);
}

// Turns a row's pixel offset into a scroll value by proportion; row -1 stands for the last row.
// With scrollMax 600, scrollPage 200, virtualHeight 1000, pitch 40 and no top margin, row 5 gives
// 400 * 200 / 800 = 100.
void SetScrollValue(void* list, int row) {
    PnLstRec* p = Rec(list);
    if (row == -1) row = S_NumRows(p) - 1;
    double value = 0;
    // Equal heights leave nothing to scroll and would divide by zero below, so the value stays 0.
    if (p->scrollPage != p->virtualHeight && p->virtualHeight != p->scrollPage) {
        value = static_cast<double>(p->scrollMax - p->scrollPage) *
                (static_cast<double>(row) * PNLST_GetRowPitch(list) + p->topMargin) /
                static_cast<double>(p->virtualHeight - p->scrollPage);
    }
    int v = static_cast<int>(value);
    // The upper limit is applied before the lower one, so a range smaller than the page ends at 0
    // and not below it.
    v = std::min(v, p->scrollMax - p->scrollPage);
    p->scrollValue = std::max(v, 0);
    SyncScrollBar(list);
}

// The inverse of SetScrollValue: with the numbers given there, value 100 becomes 2 * 100 / 40 =
// row 5.
int TopRowForValue(void* list, int value) {
    PnLstRec* p = Rec(list);
    int pitch = PNLST_GetRowPitch(list);
    // Without a template panel the pitch is 0, and with equal range and page there is nothing to
    // scroll; both would be divisors below.
    if (pitch <= 0 || p->scrollMax == p->scrollPage) return 0;
    double x = ((static_cast<double>(p->virtualHeight - p->scrollPage) / (p->scrollMax - p->scrollPage)) * value -
                p->topMargin) / pitch;
    int top = static_cast<int>(x);
    // SetScrollValue cuts off fractions, so the way back lands a little short and has to round up.
    // With pitch 41, row 5 gives 102.5, stored as 102; back again that is 204 / 41 = 4.98, which
    // becomes 5. The 0.02 keeps a tiny excess over a whole row from adding another.
    if (x - top >= 0.02) ++top;
    // The last possible top row is the one that still fills the pool; with fewer rows than panels
    // it is 0.
    top = std::min(top, S_NumRows(p) - S_PoolSize(p));
    return std::max(top, 0);
}

// Puts consecutive rows into the pool panels from the given position on. Panels before that
// position, and those left over when the rows run out, are not touched.
void BindRowPanels(void* list, int row, int position) {
    PnLstRec* p = Rec(list);
    // The row array and the component's line count are checked separately, so a row that only one
    // of them has is not bound.
    if (row < 0 || !p->comp || row >= DtiGetNumLines(p->comp) || row >= S_NumRows(p)) return;
    // Only a binding from the first panel moves the top row; one from a later position refreshes
    // part of the view and must start at topRow plus position to keep the two in step.
    if (position == 0) p->topRow = row;
    for (int pos = position; pos < S_PoolSize(p) && row < S_NumRows(p); ++pos, ++row) {
        void* panel = ARR_Get(p->rowPanels, pos);
        auto* rec = static_cast<PnLstRow*>(ARR_Get(p->rows, row));
        // The panel's client must be the new row before the notifications go out, since document
        // panels inside it read their parent's client on 10023.
        RES_SetClient(panel, rec);
        // 10024 clears the old line first, because a nested document panel that still has one
        // ignores 10023. The 10001 comes last, when the new lines are in place for the fields to
        // read.
        PANEL_PropagateNfy(panel, 10024);
        PANEL_PropagateNfy(panel, 10023);
        PANEL_PropagateNfyArg(panel, 10001, nullptr);
        S_ColourPanel(list, panel, rec);
    }
}

// Binding and scroll value change together here, so the bar agrees with the rows shown; -1 again
// means the last row.
void ShowFromRow(void* list, int top) {
    PnLstRec* p = Rec(list);
    if (top == -1) top = S_NumRows(p) - 1;
    BindRowPanels(list, top, 0);
    SetScrollValue(list, top);
}

// Mode 0 puts the row at the top, another mode near the middle, both held so that the pool stays
// full. With 20 rows and 5 panels, row 10 gives top 10 or 8, and row 18 gives top 15 in either
// mode. The current row does not change.
void ScrollToRow(void* list, int row, int mode) {
    PnLstRec* p = Rec(list);
    int rows = S_NumRows(p), pool = S_PoolSize(p);
    if (row < 0 || row >= rows) return;
    int top;
    if (pool >= rows) {
        top = 0;
    } else if (mode == 0) {
        top = std::min(row, rows - pool);
    } else {
        top = std::max(std::min(row - pool / 2, rows - pool), 0);
    }
    ShowFromRow(list, top);
}

// Reports the current row, so callers set curRow to the row they mean before calling and put it
// back afterwards. The list itself is told first, then the alternate views, then the details.
void NotifyRowViews(void* list, int event) {
    PnLstRec* p = Rec(list);
    // Both structures live on this stack frame, so receivers may not keep pointers to them.
    PnLstRowDesc desc{p->comp, PNLST_GetNthRowLine(list, p->curRow), p->curRow};
    PnLstRowEvent data{&desc, 1};
    RES_NotifyData(list, event, &data);
    for (DynArray* views : {p->altViews, p->details})
        for (int i = 0; i < ARR_Count(views); ++i)
            if (void* view = ARR_Get(views, i)) RES_NotifyData(view, event, &data);
}

// Details can follow only a single row: exactly one selected row is announced with 10027, and none
// or several with 10028, on which a document panel of this component drops its line.
void NotifySelection(void* list) {
    PnLstRec* p = Rec(list);
    if (p->numSelected != 1) {
        NotifyRowViews(list, 10028);
        return;
    }
    int cur = p->curRow;
    // The one selected row need not be the current one, so curRow is lent to it for the
    // notification and restored below.
    if (!PNLST_IsRowSelected(list, cur)) {
        for (int r = 0; r < S_NumRows(p); ++r)
            if (PNLST_IsRowSelected(list, r)) p->curRow = static_cast<int16_t>(r);
    }
    NotifyRowViews(list, 10027);
    p->curRow = static_cast<int16_t>(cur);
}

// When other rows are selected but the current one is not, the status bar keeps its text.
void ShowLineStatus(void* list) {
    PnLstRec* p = Rec(list);
    if (PNLST_IsCurSelected(list)) {
        S_WriteRowStatus(list);
    } else if (p->numSelected == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Status: %-8s", S_StatusText(list).c_str());
        STBAR_SetMessage2(text);
    }
}

// HandleRowKey calls this before it moves, while the panels are still bound to their present rows.
void AcceptWindowEdit(void* list) {
    if (void* window = VOBJ_GetWindow(list)) RES_Notify(window, 10003);
}

// Plain selects the current row alone, Ctrl toggles it and leaves the others, and Shift selects
// from the anchor shiftSelRow to it. Rows are changed by making each one current and sending 10025
// to select or 10026 to deselect.
void SelectByModifiers(void* list, unsigned modifiers) {
    PnLstRec* p = Rec(list);
    bool ctrl = modifiers & EVT_MOD_CTRL, shift = modifiers & EVT_MOD_SHIFT;
    int cur = p->curRow;
    if (!ctrl && p->numSelected > 0) {
        // -1 means no anchor; the current row then becomes one.
        if (shift && p->shiftSelRow == -1) p->shiftSelRow = static_cast<int16_t>(cur);
        int lo = std::min<int>(p->shiftSelRow, cur), hi = std::max<int>(p->shiftSelRow, cur);
        // Deselects what falls outside the new selection. With Shift, anchor 3 and current row 6,
        // a selected row 8 is deselected while 3 to 6 stay. The loop ends early once the 10026
        // notifications have brought numSelected to 0.
        for (int r = 0; r < S_NumRows(p) && p->numSelected > 0; ++r) {
            if (!PNLST_IsRowSelected(list, r)) continue;
            bool keep = shift ? (r >= lo && r <= hi) : r == cur;
            if (keep) continue;
            p->curRow = static_cast<int16_t>(r);
            NotifyRowViews(list, 10026);
        }
        p->curRow = static_cast<int16_t>(cur);
        // A row that was already selected stays so and becomes the anchor; going on would reach
        // the toggle below and deselect it.
        if (!shift && PNLST_IsRowSelected(list, cur)) {
            p->shiftSelRow = static_cast<int16_t>(cur);
            return;
        }
    }
    p->curRow = static_cast<int16_t>(cur);
    if (!shift) {
        NotifyRowViews(list, PNLST_IsRowSelected(list, cur) ? 10026 : 10025);
        // Asked again after the notification, because that is what changes the flag: a row just
        // deselected leaves no anchor.
        p->shiftSelRow = static_cast<int16_t>(PNLST_IsRowSelected(list, cur) ? cur : -1);
        return;
    }
    // Reached with Shift when nothing was selected or Ctrl was also down, as the step above did
    // not set an anchor then.
    if (p->shiftSelRow == -1) {
        p->shiftSelRow = static_cast<int16_t>(cur);
        NotifyRowViews(list, 10025);
        return;
    }
    int lo = std::min<int>(p->shiftSelRow, cur), hi = std::max<int>(p->shiftSelRow, cur);
    // Rows already selected are skipped, so they do not get 10025 twice; the anchor stays for the
    // next Shift selection.
    for (int r = lo; r <= hi; ++r) {
        if (PNLST_IsRowSelected(list, r)) continue;
        p->curRow = static_cast<int16_t>(r);
        NotifyRowViews(list, 10025);
    }
    p->curRow = static_cast<int16_t>(cur);
}

namespace {
// The field of the same name in the panel at another pool position gets the focus.
void S_FocusSameField(void* list, int pos, const std::string& name) {
    void* panel = PNLST_GetNthRowPanel(list, pos);
    // Without a name or a panel at that position the focus stays where it is.
    if (!panel || name.empty()) return;
    if (void* field = PANEL_FindObject(panel, name.c_str())) VOBJ_SetFocus(field);
}

// Moves the focus and the current row by one, scrolling only at the pool's edge. With 5 panels,
// top row 10 and the focus in the last one, the current row is 14; down makes the top row 11,
// keeps the focus at position 4 and makes row 15 current.
void S_MoveRowByKey(void* list, bool down) {
    PnLstRec* p = Rec(list);
    int pos = FocusedPanelPos(list);
    if (pos < 0) return;
    // The focus may have moved without the current row, so the row is worked out from the focused
    // panel first.
    p->curRow = static_cast<int16_t>(p->topRow + pos);
    void* focus = VOBJ_GetFocus();
    // Copied before scrolling and focus changes, so the name does not depend on the focused object
    // afterwards.
    std::string name = focus ? RES_GetName(focus) : "";
    int pool = S_PoolSize(p);
    if (!down) {
        if (pos == 0 && p->curRow > 0) {
            ScrollToRow(list, p->curRow - 1, 0);
            S_FocusSameField(list, 0, name);
        } else if (pos > 0) {
            S_FocusSameField(list, pos - 1, name);
        }
        // At the first row this changes nothing, since S_Go refuses row -1.
        PNLST_GoUp(list);
    } else {
        if (pos == pool - 1 && p->curRow < S_NumRows(p) - 1) {
            ScrollToRow(list, p->topRow + 1, 0);
            S_FocusSameField(list, pos, name);
        } else if (pos < pool - 1) {
            S_FocusSameField(list, pos + 1, name);
        }
        PNLST_GoDown(list);
    }
}
}  // namespace

// Returns 0 without side effects when none of the four keys matches, so the caller can pass the
// event to the base class.
int HandleRowKey(void* list) {
    bool next = g_pnlstModule.nextRow && KEY_Match(g_pnlstModule.nextRow);
    bool prev = g_pnlstModule.prevRow && KEY_Match(g_pnlstModule.prevRow);
    bool pgUp = g_pnlstModule.pageUp && KEY_Match(g_pnlstModule.pageUp);
    bool pgDown = g_pnlstModule.pageDown && KEY_Match(g_pnlstModule.pageDown);
    if (!next && !prev && !pgUp && !pgDown) return 0;
    AcceptWindowEdit(list);
    if (next || prev) {
        // Read before the row moves and the key is consumed, so the selection below uses the
        // modifiers held at the key press.
        unsigned modifiers = EVT_GetModifiers();
        S_MoveRowByKey(list, next);
        // The first call announces the selection as it was before this key, the second the one
        // SelectByModifiers has made.
        NotifySelection(list);
        VOBJ_ConsumeKey(list);
        SelectByModifiers(list, modifiers);
        NotifySelection(list);
    } else {
        if (pgUp) PNLST_PageUp(list);
        else PNLST_PageDown(list);
        VOBJ_ConsumeKey(list);
    }
    return 1;
}

// Also counts the select-row key, which HandleRowKey does not handle.
int IsListKey() {
    for (void* keys : {g_pnlstModule.nextRow, g_pnlstModule.prevRow, g_pnlstModule.pageUp, g_pnlstModule.pageDown, g_pnlstModule.selectRow})
        if (keys && KEY_Match(keys)) return 1;
    return 0;
}

int IsSelectRowKey() { return g_pnlstModule.selectRow && KEY_Match(g_pnlstModule.selectRow) ? 1 : 0; }
void SetNormalColour(void* colour) { g_pnlstModule.normalFg = colour; }

}  // namespace pnlst

int PNLST_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
int PNLST_Install() {
    if (CLASS_Find("PnLst") == &g_pnlstClass) return 1;
    g_pnlstClass.base = PLIST_Class();
    CLASS_SetDefNfy(&g_pnlstClass, PNLST_DocDefNfy);
    return CLASS_Register(&g_pnlstClass);
}
CLASS_Rec* PNLST_Class() { return &g_pnlstClass; }
void* PNLST_Create() { return CLASS_NewObject(&g_pnlstClass); }
int PNLST_IsPnLst(const void* object) {
    // Null objects and objects of other classes give 0, and so does any object while the class has
    // no base yet.
    CLASS_Rec* cls = object ? RES_GetClass(object) : nullptr;
    return cls && g_pnlstClass.base && CLASS_IsSubclass(cls, &g_pnlstClass) ? 1 : 0;
}

int PNLST_InitModule() {
    // Starting from an empty state makes a repeated call harmless. A key that could not be loaded
    // stays null and simply does not match.
    PNLST_TerminateModule();
    g_pnlstModule.nextRow = RES_Get("DklKeys", "KeysNextRow");
    g_pnlstModule.prevRow = RES_Get("DklKeys", "KeysPrevRow");
    g_pnlstModule.pageUp = RES_Get("DklKeys", "KeysPageUp");
    g_pnlstModule.pageDown = RES_Get("DklKeys", "KeysPageDown");
    g_pnlstModule.selectRow = RES_Get("DklKeys", "KeysSelectRow");
    g_pnlstModule.selectedFg = RES_Get("APPLCOLR", "PnlstSelectedRowFg");
    return 1;
}
// The keys and the colour are the kit's kept instances, released with their modules.
void PNLST_TerminateModule() { g_pnlstModule = Module{}; }

// The list's record; for an object that is no panel list, an empty stand-in (reads give 0 or
// null, writes are dropped), so that accessors never fail.
static PnLstRec* S_R(void* l) {
    static PnLstRec none;
    if (PnLstRec* p = pnlst::Rec(l)) return p;
    none = PnLstRec{};
    return &none;
}

const char* PNLST_GetComponent(void* l) { return pnlst::Rec(l) ? pnlst::Rec(l)->componentName : nullptr; }
void PNLST_SetComponent(void* l, const char* text) {
    PnLstRec* p = pnlst::Rec(l);
    if (!p || !text) return;
    PTR_Dispose(p->componentName);
    p->componentName = STR_Dup(text, -1);
}
DynArray* PNLST_GetAltViews(void* l) { return S_R(l)->altViewNames; }
DynArray* PNLST_GetDetails(void* l) { return S_R(l)->detailNames; }
// Takes over the pointer as it is and does not release the array held before; PNLST_FillAltViews
// is the form that copies.
void PNLST_SetAltViews(void* l, DynArray* a) { S_R(l)->altViewNames = a; }
void PNLST_SetDetails(void* l, DynArray* a) { S_R(l)->detailNames = a; }
void PNLST_FillAltViews(void* l, const DynArray* a) {
    if (!pnlst::Rec(l)) return;
    VSTR_ArrayDispose(pnlst::Rec(l)->altViewNames);
    pnlst::Rec(l)->altViewNames = a ? VSTR_ArrayCopy(a) : ARR_New();
}
void PNLST_FillDetails(void* l, const DynArray* a) {
    if (!pnlst::Rec(l)) return;
    VSTR_ArrayDispose(pnlst::Rec(l)->detailNames);
    pnlst::Rec(l)->detailNames = a ? VSTR_ArrayCopy(a) : ARR_New();
}
// The array already in *out is disposed of, so it must be initialised before the call. The caller
// gets a copy of its own, empty when the list has no names.
void PNLST_RetrieveAltViews(void* l, DynArray** out) {
    if (!pnlst::Rec(l) || !out) return;
    VSTR_ArrayDispose(*out);
    *out = pnlst::Rec(l)->altViewNames ? VSTR_ArrayCopy(pnlst::Rec(l)->altViewNames) : ARR_New();
}
void PNLST_RetrieveDetails(void* l, DynArray** out) {
    if (!pnlst::Rec(l) || !out) return;
    VSTR_ArrayDispose(*out);
    *out = pnlst::Rec(l)->detailNames ? VSTR_ArrayCopy(pnlst::Rec(l)->detailNames) : ARR_New();
}
namespace {
const char* S_NthName(DynArray* a, int n) {
    return a && n >= 0 && n < ARR_Count(a) ? VSTR_GetStr(static_cast<VStr*>(ARR_Get(a, n))) : nullptr;
}
// Row and panel lookups go through this range check, so callers may pass -1 or a position past the
// end and get null.
void* S_NthRes(DynArray* a, int n) { return a && n >= 0 && n < ARR_Count(a) ? ARR_Get(a, n) : nullptr; }
}  // namespace
const char* PNLST_GetNthAltView(void* l, int n) { return S_NthName(S_R(l)->altViewNames, n); }
const char* PNLST_GetNthDetail(void* l, int n) { return S_NthName(S_R(l)->detailNames, n); }
int PNLST_GetNumAltViews(void* l) { return ARR_Count(S_R(l)->altViewNames); }
int PNLST_GetNumDetails(void* l) { return ARR_Count(S_R(l)->detailNames); }
DynArray* PNLST_GetAltViewsRes(void* l) { return S_R(l)->altViews; }
void PNLST_SetAltViewsRes(void* l, DynArray* a) { S_R(l)->altViews = a; }
DynArray* PNLST_GetDetailsRes(void* l) { return S_R(l)->details; }
void PNLST_SetDetailsRes(void* l, DynArray* a) { S_R(l)->details = a; }
void* PNLST_GetNthAltViewRes(void* l, int n) { return S_NthRes(S_R(l)->altViews, n); }
void* PNLST_GetNthDetailRes(void* l, int n) { return S_NthRes(S_R(l)->details, n); }
int PNLST_GetNumAltViewsRes(void* l) { return ARR_Count(S_R(l)->altViews); }
int PNLST_GetNumDetailsRes(void* l) { return ARR_Count(S_R(l)->details); }
DTICOMP PNLST_GetComp(void* l) { return pnlst::Rec(l) ? S_R(l)->comp : nullptr; }
void PNLST_SetComp(void* l, DTICOMP c) { S_R(l)->comp = c; }
void* PNLST_GetResPanel(void* l) { return S_R(l)->resPanel; }
void PNLST_SetResPanel(void* l, void* panel) { S_R(l)->resPanel = panel; }
int PNLST_GetCurRow(void* l) { return pnlst::Rec(l) ? S_R(l)->curRow : -1; }
void PNLST_SetCurRow(void* l, int r) { S_R(l)->curRow = static_cast<int16_t>(r); }
int PNLST_GetShiftSelRow(void* l) { return S_R(l)->shiftSelRow; }
void PNLST_SetShiftSelRow(void* l, int r) { S_R(l)->shiftSelRow = static_cast<int16_t>(r); }
int PNLST_GetNumSelected(void* l) { return S_R(l)->numSelected; }
void PNLST_SetNumSelected(void* l, int n) { S_R(l)->numSelected = static_cast<int16_t>(n); }
// Each argument packs two signed 16-bit values, the low half first: xy 0x00140005 gives left 5 and
// top 20, and wh holds width and height in the same way.
void PNLST_SetDisplayRect(void* l, int32_t xy, int32_t wh) {
    PnLstRec* p = S_R(l);
    p->displayRect[0] = static_cast<int16_t>(xy & 0xffff);
    p->displayRect[1] = static_cast<int16_t>((xy >> 16) & 0xffff);
    p->displayRect[2] = static_cast<int16_t>(wh & 0xffff);
    p->displayRect[3] = static_cast<int16_t>((wh >> 16) & 0xffff);
}
int64_t PNLST_GetDisplayRect(void* l) {
    PnLstRec* p = S_R(l);
    // The casts to uint16_t keep a negative coordinate inside its own half: -1 becomes 0xffff,
    // where sign extension would overwrite the other value.
    uint32_t xy = static_cast<uint16_t>(p->displayRect[0]) | (static_cast<uint32_t>(static_cast<uint16_t>(p->displayRect[1])) << 16);
    uint32_t wh = static_cast<uint16_t>(p->displayRect[2]) | (static_cast<uint32_t>(static_cast<uint16_t>(p->displayRect[3])) << 16);
    return static_cast<int64_t>(xy) | (static_cast<int64_t>(wh) << 32);
}

int PNLST_GetNumRows(void* l) { return pnlst::Rec(l) ? ARR_Count(S_R(l)->rows) : 0; }
void* PNLST_GetNthRowPanel(void* l, int n) { return S_NthRes(S_R(l)->rowPanels, n); }
int PNLST_GetTopRow(void* l) { return pnlst::Rec(l) ? S_R(l)->topRow : -1; }
int PNLST_GetNumRowPanels(void* l) { return ARR_Count(S_R(l)->rowPanels); }
int PNLST_GetMaxRowPanels(void* l) { return S_R(l)->maxRowPanels; }
PnLstRow* PNLST_GetNthRow(void* l, int r) { return static_cast<PnLstRow*>(S_NthRes(S_R(l)->rows, r)); }
DTILINE PNLST_GetNthRowLine(void* l, int r) { return PNLST_GetNthRow(l, r) ? PNLST_GetNthRow(l, r)->line : nullptr; }
DTICOMP PNLST_GetNthRowComp(void* l, int r) { return PNLST_GetNthRow(l, r) ? PNLST_GetNthRow(l, r)->comp : nullptr; }
int PNLST_IsRowSelected(void* l, int r) { return PNLST_GetNthRow(l, r) ? PNLST_GetNthRow(l, r)->selected : 0; }
// Sets the flag alone; the count of selected rows and the panel's colour are left to the caller.
// PNLST_CurSetSelect keeps all three in step.
void PNLST_SetRowSelected(void* l, int r, int f) { if (PnLstRow* row = PNLST_GetNthRow(l, r)) row->selected = f; }
void PNLST_SetRows(void* l, DynArray* a) { S_R(l)->rows = a; }
void PNLST_SetRowPanels(void* l, DynArray* a) { S_R(l)->rowPanels = a; }
void PNLST_SetMaxRowPanels(void* l, int n) { S_R(l)->maxRowPanels = n; }
void PNLST_SetTopRow(void* l, int r) { S_R(l)->topRow = r; }
int PNLST_GetVirtualHeight(void* l) { return S_R(l)->virtualHeight; }
// The distance between the tops of neighbouring rows: the template panel's height plus the gap. It
// is 0 without a template, which TopRowForValue tests before dividing.
int PNLST_GetRowPitch(void* l) {
    PnLstRec* p = pnlst::Rec(l);
    if (!p || !p->resPanel) return 0;
    VOBJ_Rect r{};
    VOBJ_GetRect(p->resPanel, &r);
    return (r.bottom - r.top) + PNLST_ROW_GAP;
}
int PNLST_GetScrollValue(void* l) { return S_R(l)->scrollValue; }
void PNLST_SetScrollRange(void* l, int max, int page) {
    S_R(l)->scrollMax = max;
    S_R(l)->scrollPage = page;
    pnlst::SyncScrollBar(l);
}

int PNLST_GoRow(void* l, int row) { return S_Go(l, static_cast<int16_t>(row)); }
int PNLST_GoUp(void* l) { return S_Go(l, PNLST_GetCurRow(l) - 1); }
int PNLST_GoDown(void* l) { return S_Go(l, PNLST_GetCurRow(l) + 1); }
// Together with PNLST_GoSelNext this walks the selected rows in ascending order; either returns 0
// and leaves the current row alone when it finds none.
int PNLST_GoSelFirst(void* l) {
    for (int r = 0; r < PNLST_GetNumRows(l); ++r)
        if (PNLST_IsRowSelected(l, r)) return S_Go(l, r);
    return 0;
}
int PNLST_GoSelNext(void* l) {
    // Starts after the current row, so repeated calls advance and the walk does not wrap round.
    for (int r = PNLST_GetCurRow(l) + 1; r < PNLST_GetNumRows(l); ++r)
        if (PNLST_IsRowSelected(l, r)) return S_Go(l, r);
    return 0;
}
int PNLST_IsCurSelected(void* l) { return PNLST_IsRowSelected(l, PNLST_GetCurRow(l)); }

int PNLST_PageUp(void* l) {
    PnLstRec* p = pnlst::Rec(l);
    if (!p) return 0;
    int rows = PNLST_GetNumRows(l);
    if (rows == 0) return 0;
    int row = p->topRow + PNLST_GetNumRowPanels(l);
    if (row >= rows - 1) row = rows - 1;
    pnlst::ScrollToRow(l, row, 1);
    return 1;
}
int PNLST_PageDown(void* l) {
    PnLstRec* p = pnlst::Rec(l);
    if (!p || PNLST_GetNumRows(l) == 0) return 0;
    int row = p->topRow - 1;
    if (row <= 0) row = 0;
    pnlst::ScrollToRow(l, row, 1);
    return 1;
}

// Changes the current row's flag, the selected count, the status text and the panel colour as one
// step.
void PNLST_CurSetSelect(void* l, int select) {
    PnLstRec* p = pnlst::Rec(l);
    if (!p) return;
    PnLstRow* row = PNLST_GetNthRow(l, p->curRow);
    // An unchanged state must return here, or the same row would be counted twice.
    if (!row || row->selected == (select ? 1 : 0)) return;
    row->selected = select ? 1 : 0;
    p->numSelected = static_cast<int16_t>(p->numSelected + (select ? 1 : -1));
    if (select) S_WriteRowStatus(l);
    else if (p->numSelected == 0) STBAR_SetMessage2("");
    // A row outside the pool has no panel to colour; BindRowPanels colours it when it scrolls into
    // view.
    int pos = p->curRow - p->topRow;
    if (pos >= 0 && pos < PNLST_GetNumRowPanels(l)) S_ColourPanel(l, PNLST_GetNthRowPanel(l, pos), row);
}

namespace {

// Find-code and text requests need exactly one selected row, the focused panel's.
bool S_OneSelectedFocusedRow(void* list, bool needFocus) {
    PnLstRec* p = pnlst::Rec(list);
    if (p->numSelected == 0) {
        S_Alert("The current row must be selected to perform this action.");
        return false;
    }
    if (p->numSelected > 1) {
        S_Alert("Too many lines selected to perform this action.");
        return false;
    }
    int pos = pnlst::FocusedPanelPos(list);
    int selected = -1;
    for (int r = 0; r < PNLST_GetNumRows(list); ++r)
        if (PNLST_IsRowSelected(list, r)) selected = r;
    if (needFocus && (pos < 0 || p->topRow + pos != selected)) {
        S_Alert("The current row must be selected to perform this action.");
        return false;
    }
    return true;
}

// Visits each row by making it current, because the row events describe the current row; 10025
// selects and 10026 deselects. The details hear of the outcome once, after curRow is restored.
void S_SelectAll(void* list, int event) {
    PnLstRec* p = pnlst::Rec(list);
    int cur = p->curRow;
    for (int r = 0; r < PNLST_GetNumRows(list); ++r) {
        p->curRow = static_cast<int16_t>(r);
        pnlst::NotifyRowViews(list, event);
    }
    p->curRow = static_cast<int16_t>(cur);
    pnlst::NotifySelection(list);
    if (auto* request = static_cast<FieldValueMsg*>(RES_GetNfyData(list))) request->count = 0;
}

}  // namespace

int PNLST_DefNfy(void* list, int event) {
    // The record is used without a test in most cases, so this procedure must be called with a
    // panel list.
    PnLstRec* p = pnlst::Rec(list);
    switch (event) {
    case KEV_CREATE: {
        // The first child's position gives the margins; without a child the rectangle stays zero
        // and so do they.
        void* first = RES_GetChild(list, 0);
        VOBJ_Rect r{};
        if (first) VOBJ_GetRect(first, &r);
        p->leftMargin = static_cast<int16_t>(r.left);
        p->topMargin = static_cast<int16_t>(r.top);
        // -1 marks no selection anchor and no row bound yet, since 0 would be a real row.
        p->shiftSelRow = -1;
        p->topRow = -1;
        NSPNL_Init(list, 0);
        VOBJ_Rect b{};
        VOBJ_GetRect(list, &b);
        p->displayRect[0] = static_cast<int16_t>(b.left);
        p->displayRect[1] = static_cast<int16_t>(b.top);
        // The last two entries are width and height, not right and bottom.
        p->displayRect[2] = static_cast<int16_t>(b.right - b.left);
        p->displayRect[3] = static_cast<int16_t>(b.bottom - b.top);
        return 1;
    }
    case KEV_DESTROY:
        return PLIST_DefNfy(list, event);
    case KEV_AUTO_TAB:
        // A key that is no row or page key falls through to the base class's tab handling.
        if (pnlst::HandleRowKey(list)) return 1;
        return NSPNL_DefNfy(list, event);
    case 10009:
        S_SelectAll(list, 10025);
        return 1;
    case 10010:
        S_SelectAll(list, 10026);
        return 1;
    case 10016: case 10017: case 10018: case 10058:
        // Returning 1 ends the request here, as the user has already seen the reason.
        if (!S_OneSelectedFocusedRow(list, true)) return 1;
        return NSPNL_DefNfy(list, event);
    case 10032:
        // Hands out the top row in the form 10033 takes back, so a sender can store the scroll
        // position and restore it later.
        if (auto* data = static_cast<int32_t*>(RES_GetNfyData(list))) data[0] = p->topRow;
        return 1;
    case 10033:
        // When the window wants the selection in view, the first selected row decides and the
        // stored position is not used, even if no row is selected.
        if (CWIN_IsShowSelectionInView(VOBJ_GetWindow(list)) == 1) {
            for (int r = 0; r < PNLST_GetNumRows(list); ++r)
                if (PNLST_IsRowSelected(list, r)) {
                    pnlst::ScrollToRow(list, r, 0);
                    break;
                }
        } else if (auto* data = static_cast<int32_t*>(RES_GetNfyData(list))) {
            pnlst::ScrollToRow(list, data[0], 0);
        }
        return 1;
    case 10035:
        // The focus may be elsewhere for this request, so instead of the focused panel it is the
        // current row that must be among the rows shown.
        if (!S_OneSelectedFocusedRow(list, false)) return 1;
        if (p->curRow - p->topRow < 0 || p->curRow - p->topRow >= PNLST_GetNumRowPanels(list)) {
            S_Alert("The current row must be selected to perform this action.");
            return 1;
        }
        return NSPNL_DefNfy(list, event);
    default:
        return NSPNL_DefNfy(list, event);
    }
}
