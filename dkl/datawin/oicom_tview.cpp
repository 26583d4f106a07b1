// Common utilities for tree views (node items, column headers fitted to their width, rows,
// focus and selection, the scroll bar) and drag detection.
#include <cstdlib>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/oicom.h"

namespace {

// Header text is fitted to its column and kept in fixed-size buffers: OICOM_SetTViewHeaders
// allocates one per column and gives it to the view, and OICOM_ResetTViewHeaders later rewrites
// the buffer the view returns, so both rely on HEADER_SIZE. Node items are made and freed as a
// pair of calls. The remaining functions keep no state of their own and work directly on the view,
// list box or mouse they are given.
enum { HEADER_SIZE = 256 };

// Copies the text fitted to the width into a header buffer of HEADER_SIZE characters.
void S_FitInto(char* buffer, const char* text, int width, void* font) {
    char* fitted = OICOM_TruncateString(text, width, font);
    // At most 255 characters are copied, which leaves the last byte for the terminator; a null
    // fitted text gives an empty header.
    STR_NCopy(buffer, fitted ? fitted : "", HEADER_SIZE - 1);
    PTR_Dispose(fitted);
}

const char* S_Text(const DynArray* texts, int i) {
    if (!texts || i < 0 || i >= ARR_Count(texts)) return nullptr;
    return static_cast<const char*>(ARR_Get(texts, i));
}

}  // namespace

OICOM_NodeItem* OICOM_NewNodeItem(void* view, const char* label, void* picture1, void* picture2) {
    auto* item = static_cast<OICOM_NodeItem*>(PTR_New(sizeof(OICOM_NodeItem)));
    if (!item) return nullptr;
    std::memset(item, 0, sizeof *item);
    item->word1 = 1;
    // Only the first two pictures can be chosen by the caller; the other two are the view's
    // defaults.
    item->pictures[0] = picture1 ? picture1 : TVIEW_GetDefPicture(view, 0);
    item->pictures[1] = picture2 ? picture2 : TVIEW_GetDefPicture(view, 1);
    item->pictures[2] = TVIEW_GetDefPicture(view, 2);
    item->pictures[3] = TVIEW_GetDefPicture(view, 3);
    item->label = VSTR_NewFromStr(label ? label : "");
    return item;
}

void OICOM_FreeNodeItem(OICOM_NodeItem* item) {
    if (!item) return;
    // The label is a separate allocation and goes first; the pictures are left alone, as they may
    // be the view's defaults.
    VSTR_Dispose(item->label);
    PTR_Dispose(item);
}

void OICOM_SetTViewHeaders(void* view, int count, const DynArray* texts) {
    for (int i = 0; i < count; ++i) {
        const char* text = S_Text(texts, i);
        // Texts count from 0 and columns from 1, so text 0 heads column 1; a column without a text
        // keeps its header.
        if (!text) continue;
        auto* buffer = static_cast<char*>(PTR_New(HEADER_SIZE));
        buffer[0] = '\0';
        S_FitInto(buffer, text, TVIEW_GetColWidth(view, i + 1), VOBJ_GetFont(view));
        TVIEW_SetColHeader(view, i + 1, buffer);
    }
}

void OICOM_ResetTViewHeaders(void* view, int column, int width, const DynArray* texts) {
    char* buffer = TVIEW_GetColHeader(view, column);
    const char* text = S_Text(texts, column - 1);
    if (!buffer || !text) return;
    S_FitInto(buffer, text, width, VOBJ_GetFont(view));
}

void OICOM_FreeTViewRows(void* view) {
    if (!view) return;
    // The first child is fetched afresh each time because the previous one has just been deleted;
    // the root itself stays.
    while (TVIEW_Node* node = TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_FIRST_CHILD, 0))
        TVIEW_DeleteNode(view, node);
}

TVIEW_Node* OICOM_GetTViewFocusNode(void* lbox, void* view) {
    switch (TVIEW_GetSelMode(view)) {
    case 0:
        VOBJ_SetFocus(view);
        return HLNAV_GetNodeSelected(view);
    case 3: {
        LBOX_GoFocus(lbox);
        int row = LBOX_GetCurRow(lbox);
        int col = LBOX_GetCurCol(lbox);
        // Rows count from 1 and children from 0: row 3 is child 2, and row 0 gives no node.
        TVIEW_Node* node = row >= 1 ? TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, row - 1) : nullptr;
        // Row and column were read before this clearing, so the same cell can be selected again.
        LBOX_UnselectAll(lbox);
        TVIEW_UnselectAll(view);
        LBOX_SelectCell(lbox, row, col, 1);
        if (node) TVIEW_SelectNode(view, node, 1);
        return node;
    }
    default:
        return nullptr;
    }
}

void OICOM_SelectGivenNode(void* view, TVIEW_Node* node) {
    if (!node) return;
    TVIEW_UnselectAll(view);
    TVIEW_SelectNode(view, node, 1);
    TVIEW_ShowNode(view, node);
    TVIEW_SetFocusNode(view, node);
}

// The view record's rows to show (its area height) against the rows that fit (the room of the
// view without bars).
void OICOM_UpdateScrollbar(void* view) {
    SPNL_ViewRec record{};
    SPNL_GetViewRect(view, &record);
    if (record.areaHeight <= record.roomHeight) return;
    void* bar = SPNL_GetVScroll(view);
    if (bar && VOBJ_IsHidden(bar)) VOBJ_Show(bar);
    TVIEW_DefNfy(view, 111);
    TVIEW_Update(view);
}

int OICOM_StartDrag(void* object, int16_t threshold) {
    EVT_Flush();
    VOBJ_Point start{}, at{};
    VOBJ_GetMousePos(object, &start);
    EVT_BeginTrack(object);
    int started = 0;
    while (EVT_TrackMouse(&at)) {
        // Either axis alone is enough: with threshold 4, a move from (10,10) to (13,14) starts a
        // drag.
        if (std::abs(at.x - start.x) >= threshold || std::abs(at.y - start.y) >= threshold) {
            started = 1;
            break;
        }
    }
    EVT_EndTrack();
    return started;
}
