// The Business Functions detail list beside the navigator's tree: one row per business function of
// the shown area with its label and its windows' labels; opening, renaming, copy, cut, paste and
// delete from it; and the notifications that tie the business-function toolbar to the windows of
// open business functions (show it for a window, hide it, a window closed).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/hierarchy/bftbr.h"
#include "dkl/hierarchy/bhdet.h"
#include "dkl/hierarchy/bhedit.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"
#include "dkl/datawin/oicom.h"
#include "platform/kit/tview_detail.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

// Counted in characters, not bytes: the first line of a row's label holds at most this many before
// BHNAV_WrapLabel breaks it.
constexpr size_t kWrapAt = 17;
constexpr size_t kWindowsMax = 999;
// The three notifications posted to the detail list. Show and closed read an array of three
// pointers from the notify data: the window, its BFuncInfo and its BFuncInstanceInfo. Hide reads
// no data.
constexpr int kDetailShowToolbar = 10039;
constexpr int kDetailHideToolbar = 10040;
constexpr int kDetailWindowClosed = 10042;

// One row: the business function, its tree node and the two column texts.
struct DetailRow {
    // BHNAV_GetDetailRow hands out a pointer to this member, so that pointer dies with the row.
    BFDetailRow row;
    // Columns are numbered from 1 in the tree view and from 0 here: the label is columns[0] and
    // column 1, the windows' labels are columns[1] and column 2.
    std::string columns[2];
};

// Null once KEV_DESTROY has taken the record off the container, so callers check the result before
// they use it.
BHDetailRecord* S_DetailRecord(void* container) {
    return container ? static_cast<BHDetailRecord*>(RES_GetClient(container)) : nullptr;
}

DetailRow* S_DetailRowOf(TVIEW_Node* row) { return row ? static_cast<DetailRow*>(TVIEW_GetNodeItem(row)) : nullptr; }

void* S_NavWindow(void* container) { return container ? VOBJ_GetWindow(container) : nullptr; }
void* S_Tree(void* container) { return HLNAV_GetActObjTView(S_NavWindow(container)); }

// Line breaks are dropped, not turned back into blanks, so a wrapped label doesn't clean back to
// itself: "Customer Order\nProcessing" gives "Customer OrderProcessing". S_RenameEnded therefore
// also compares against the wrapped form.
std::string S_Clean(const char* text) {
    std::string s = text ? text : "";
    std::string out;
    for (char c : s)
        if (c != '\n' && c != '\r') out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The format must take the count first and the label second, as %d and %s. Text beyond 399 bytes
// is cut off, and a null label prints as nothing.
std::string S_FormatDetail(const char* format, int count, const char* label) {
    char text[400];
    std::snprintf(text, sizeof text, format, count, label ? label : "");
    return text;
}

// Joins the labels in window-entry order, as in "Orders, Items". An entry without a label still
// takes its place between the commas.
std::string S_WindowsText(const BFRec* function) {
    std::string text;
    for (int16_t w = 0; w < BHIR_GetWinCount(function); ++w) {
        const char* label = BHIR_GetWinLabelAt(function, w);
        text += (w ? ", " : "") + std::string(label ? label : "");
    }
    // The limit is in bytes; the length comes from Utf8Prefix so that the cut respects the text's
    // UTF-8 encoding.
    text.resize(os::Utf8Prefix(text, kWindowsMax));
    return text;
}

// The row's two column texts, as the detail mode shows them.
void S_ShowColumns(TVIEW_Node* row, const DetailRow* data) {
    for (int col = 1; col <= 2; ++col) TVIEW_SetNodeColText(row, col, data->columns[col - 1].c_str());
}

// Frees the row together with the DetailRow it owns. The item is cleared before the delete, so
// that a notification raised while the node goes away finds no data instead of freed memory.
void S_FreeRow(void* container, TVIEW_Node* row) {
    DetailRow* data = S_DetailRowOf(row);
    TVIEW_SetNodeItem(row, nullptr);
    delete data;
    TVIEW_DeleteNode(container, row);
}

// The area node of a node of the tree (itself, its parent or its grandparent).
TVIEW_Node* S_AreaNode(void* tview, TVIEW_Node* node) {
    // A node without data, or of a type other than area, function or window, has no area here and
    // gives null.
    NodePrivateData* data = BHNAV_NodeData(tview, node);
    if (!data) return nullptr;
    if (data->type == BHWGT_NODE_AREA) return node;
    TVIEW_Node* parent = TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0);
    if (data->type == BHWGT_NODE_FUNCTION) return parent;
    if (data->type == BHWGT_NODE_WINDOW) return parent ? TVIEW_GetRelative(tview, parent, TVIEW_PARENT, 0) : nullptr;
    return nullptr;
}

// The row's editor opens on the function's label as it is, not on the row's wrapped text.
void S_RenameBegun(void* container) {
    void* editor = TVIEW_GetLabelEditor(container);
    DetailRow* data = S_DetailRowOf(TVIEW_GetFocusNode(container));
    // Without an editor, or on a row with no business function behind it, the default handling is
    // left to open the edit as it is.
    if (!editor || !data || !data->row.info) return;
    BHEDT_EditWholeLabel(container, BHIR_GetBFLabel(data->row.info->function));
}

// Takes the edited text from the row and tries it on the business function. When the rename is
// accepted, the tree node, the row, its first column and the navigator's short name all take the
// new text; otherwise the row gets its old label back. Both ways end with the row wrapped, redrawn
// and selected.
void S_RenameEnded(void* container) {
    TVIEW_Node* row = BHNAV_GetFirstSelectedRow(container);
    DetailRow* data = S_DetailRowOf(row);
    if (!data) return;
    TVIEW_SetOptions(container, TVIEW_GetOptions(container) | 0x10);
    auto* fnNode = static_cast<TVIEW_Node*>(data->row.node);
    BFuncInfo* info = data->row.info;
    std::string label = S_Clean(BHIR_GetBFLabel(info->function));
    const char* shown = TVIEW_GetNodeText(row);
    // A copy is taken here because the row's own text is replaced further down, while this one is
    // still needed for the column and the short name.
    std::string text = S_Clean(shown);
    void* tview = S_Tree(container);
    // An editor left with Escape, or with the label untouched, renames nothing.
    bool unchanged = text == label || (shown && BHNAV_WrapLabel(label) == shown);
    // BHEDT_RenameBFunc is called only for a real change, and nothing on the screen is touched
    // until it reports success.
    if (!unchanged && BHEDT_RenameBFunc(tview, fnNode, text.c_str())) {
        TVIEW_SetNodeText(tview, fnNode, text.c_str());
        TVIEW_Update(tview);
        TVIEW_SetNodeText(container, row, BHNAV_WrapLabel(text).c_str());
        data->columns[0] = text;
        S_ShowColumns(row, data);
        HLNAV_SetActObjChildShortName(S_NavWindow(container), BHNAV_OBJECT, fnNode,
                                      S_FormatDetail("%d window(s) in '%s' ", BHIR_GetWinCount(info->function), text.c_str()).c_str());
        HLNAV_DisplayNodeTEds(S_NavWindow(container), BHNAV_OBJECT);
        BHEDT_MarkChanged(S_NavWindow(container));
    } else {
        // The editor held the whole label on one line, so even an edit that changed nothing has to
        // wrap it again; after a refused rename this also removes the typed text.
        TVIEW_SetNodeText(container, row, BHNAV_WrapLabel(S_Clean(BHIR_GetBFLabel(info->function))).c_str());
    }
    TVIEW_Update(container);
    BHNAV_SelectDetailNode(container, row);
}

void S_Keys(void* container) {
    // While the list itself lacks the focus, keys get the default handling only, so Delete or
    // Enter can't act on the selected rows.
    if (!VOBJ_HasFocus(container, 0)) {
        TVIEW_DefNfy(container, KEV_KEY);
        return;
    }
    unsigned mods = EVT_GetModifiers();
    // A press with modifiers goes on only if bit 0x10 is among them: 0 and 0x10 pass, 0x01 alone
    // is dropped without even the default handling.
    if (mods && !(mods & 0x10)) return;
    TVIEW_Node* row = BHNAV_GetFirstSelectedRow(container);
    DetailRow* data = S_DetailRowOf(row);
    auto* fnNode = data ? static_cast<TVIEW_Node*>(data->row.node) : nullptr;
    void* tview = S_Tree(container);
    int key = EVT_GetKey();
    if (key == 1 || (key >= 20 && key <= 28)) {
        // Moving through the rows selects the focused row's business function in the tree.
        TVIEW_Node* first = TVIEW_GetRelative(container, TVIEW_GetRoot(container), TVIEW_CHILD, 0);
        // With no rows, or the first one not shown, a movement key is dropped; without a record it
        // gets the default handling.
        if (!S_DetailRecord(container) || !first || !TVIEW_IsNodeShown(container, first)) {
            if (!S_DetailRecord(container)) TVIEW_DefNfy(container, KEV_KEY);
            return;
        }
        // The default handling moves the focus and so must run before the focus node is read; the
        // other way round the tree would follow the row just left.
        TVIEW_DefNfy(container, KEV_KEY);
        DetailRow* focused = S_DetailRowOf(TVIEW_GetFocusNode(container));
        if (focused && focused->row.node) {
            BHNAV_SelectFromDetail(S_NavWindow(container), static_cast<TVIEW_Node*>(focused->row.node));
            HLNAV_DisplayNodeTEds(S_NavWindow(container), BHNAV_OBJECT);
        }
        return;
    }
    switch (key) {
    case 2: {
        // The key is consumed first in each of these cases, because the default handling after the
        // switch still runs for it.
        VOBJ_ConsumeKey(container);
        if (!fnNode) break;
        BHNAV_EditKey(S_NavWindow(container), tview, fnNode, EVT_GetChar());
        break;
    }
    case KEY_CODE_DELETE:
        VOBJ_ConsumeKey(container);
        // The command may take the row out of the list, so neither row nor data may be read after
        // this call.
        if (fnNode) BHNAV_DeleteCommand(tview, container, fnNode);
        break;
    case 8:
    case KEY_CODE_ENTER:
        VOBJ_ConsumeKey(container);
        BHNAV_OpenFirstSelectedRow(container);
        break;
    default: break;
    }
    TVIEW_DefNfy(container, KEV_KEY);
}

// A click on a row (216): the row's business function becomes the navigator's selection; a left
// double click opens it; the right button selects the row (in the detail list too) and pops the
// menu up once the button is released.
void S_Mouse(void* container) {
    auto* row = static_cast<TVIEW_Node*>(RES_GetNfyData(container));
    DetailRow* data = S_DetailRowOf(row);
    BHDetailRecord* record = S_DetailRecord(container);
    // A click on a node that carries no row data, or on a list without its record, gets the detail
    // default and changes no selection.
    if (!data || !record) {
        TVIEW_DetailDefNfy(container, KEV_TVIEW_NODE_CLICK);
        return;
    }
    void* nav = S_NavWindow(container);
    auto* fnNode = static_cast<TVIEW_Node*>(data->row.node);
    if (EVT_GetButton() == 3) {
        HLNAV_DisplayNodeTEds(nav, BHNAV_OBJECT);
        HLNAV_DVuRightClickSelectWorkaround(&record->rightClickData, container, row, 1, 1);
        // A right click inside a selection of several rows keeps them all selected for the menu;
        // on an unselected row it makes that row the only one.
        if (!TVIEW_IsSelected(row)) {
            TVIEW_UnselectAll(container);
            TVIEW_SelectNode(container, row, 1);
        }
        BHNAV_SelectFromDetail(nav, fnNode);
        EVT_BeginTrack(container);
        VOBJ_Point point{};
        // The body is empty on purpose: the loop only waits for tracking to end, and the point
        // isn't used.
        while (EVT_TrackMouse(&point)) {
        }
        EVT_EndTrack();
        BHNavPopupRecord popup{container, row};
        HLNAV_PopupMenuProcess(BHNAV_OBJECT, nav, &popup);
        return;
    }
    if (EVT_GetButton() != 1) return;
    HLNAV_TViewNfyNodeClick(container, row, &record->rightClickData, BHNAV_OBJECT);
    // The click helper runs code that may close the list, so the container is checked before it is
    // used again.
    if (!RES_IsLive(container)) return;
    BHNAV_SelectFromDetail(nav, fnNode);
    HLNAV_DisplayNodeTEds(nav, BHNAV_OBJECT);
    // Comes last, after the click has set the selection, since it opens the first selected row and
    // not the row passed in.
    if (EVT_IsDoubleClick()) BHNAV_OpenFirstSelectedRow(container);
}

// A click in the client area (234): the tree loses its selection, the detail list's helper
// clears the rows (or gives the list the focus on a heading) and a right click pops the menu up
// on the first selected row.
void S_ClientClick(void* container) {
    BHDetailRecord* record = S_DetailRecord(container);
    if (!record) {
        TVIEW_DetailDefNfy(container, KEV_TVIEW_CLIENT_CLICK);
        return;
    }
    if (void* tview = S_Tree(container)) RES_Notify(tview, KEV_FOCUS_OUT);
    // Built before the helper runs, because the helper may clear the selection: the menu then
    // still gets the row that was selected at the click, or null if there was none. The record is
    // freed when the helper returns.
    auto* popup = new BHNavPopupRecord{container, BHNAV_GetFirstSelectedRow(container)};
    HLNAV_TViewNfyClientAreaClick(container, &record->rightClickData, BHNAV_OBJECT, popup);
    delete popup;
}

// Whether the last request for the detail list came from the list itself (237 with the list as
// data): the report that answers it (244) is then the list box to keep.
bool g_listAsked = false;

// Second half of a pair: KEV_TVIEW_REPORT_LIST sets g_listAsked, and the report that follows is
// kept once. The flag is then cleared, so a later report without a request from the list is
// ignored. The flag is shared by every detail list.
void S_ListReported(void* container) {
    BHDetailRecord* record = S_DetailRecord(container);
    if (!record || !g_listAsked) return;
    WMGR_SetWaitState(S_NavWindow(container), 1);
    HLNAV_SetTViewLBoxForRightClickWorkAround(&record->rightClickData, RES_GetNfyData(container));
    g_listAsked = false;
    WMGR_SetWaitState(S_NavWindow(container), 0);
}

// A column's width changed (data: the column): column 1 of every row becomes the function's Label
// cut to the new width, column 2 keeps its texts; the column's heading is fitted again.
void S_FitDetailColumn(void* container) {
    // The column number itself travels in the data pointer; it is not an address to read through.
    int col = static_cast<int>(reinterpret_cast<intptr_t>(RES_GetNfyData(container)));
    if (col < 1 || col > 2 || !S_DetailRecord(container)) return;
    WMGR_SetWaitState(S_NavWindow(container), 1);
    int width = TVIEW_GetColWidth(container, col);
    TVIEW_Node* root = TVIEW_GetRoot(container);
    // For column 2 the condition fails at once, so the rows are left alone and only the heading is
    // fitted.
    for (int i = 0; col == 1 && root && i < TVIEW_GetChildCount(root); ++i) {
        DetailRow* data = S_DetailRowOf(TVIEW_GetRelative(container, root, TVIEW_CHILD, i));
        if (!data || !data->row.info || !data->row.info->function) continue;
        // Cut from the function's full label, not from columns[0], so that widening the column
        // brings back text an earlier, narrower width took away.
        const char* label = BHIR_GetBFLabel(data->row.info->function);
        char* cut = OICOM_TruncateString(label ? label : "", width, VOBJ_GetFont(container));
        data->columns[0] = cut ? cut : "";
        // The truncated string belongs to this function and is released once the row has its own
        // copy.
        STR_Dispose(cut);
        S_ShowColumns(TVIEW_GetRelative(container, root, TVIEW_CHILD, i), data);
    }
    DynArray* headers = ARR_New();
    for (const char* text : {" Business Function ", "Windows"}) {
        int at = ARR_Append(headers, sizeof(void*));
        // The item pointer is fetched again after each append, as growing the array may move it.
        // The entries point to literals and must not be written to or freed.
        ARR_Items(headers)[at] = const_cast<char*>(text);
    }
    OICOM_ResetTViewHeaders(container, col, width, headers);
    ARR_Dispose(headers);
    TVIEW_Update(container);
    WMGR_SetWaitState(S_NavWindow(container), 0);
}

// 10039: the window becomes its application's leaf source and the toolbar is laid out for it.
void S_ShowToolbarFor(void* container) {
    auto** data = static_cast<void**>(RES_GetNfyData(container));
    if (!data) return;
    auto* info = static_cast<BFuncInfo*>(data[1]);
    auto* instance = static_cast<BFuncInstanceInfo*>(data[2]);
    if (!info || !instance) return;
    // The slot of a window in the instance is also the number of its window entry, which gives the
    // application. A window found in no slot leaves the leaf source alone, but the toolbar is
    // still laid out.
    int slot = BHWGT_FindSlotWindow(instance->windows, data[0]);
    if (slot >= 0) BFTBR_SetLeafSource(instance, BHIR_GetWinApplAt(info->function, static_cast<int16_t>(slot)), data[0]);
    BFTBR_LayoutBFTBar(BHWGT_GetBFTBar(), data[0], info, instance);
}

// Does nothing while the toolbar's ignore-hide flag is set; S_WindowClosed clears that flag first
// to make the hide take effect.
void S_HideToolbar() {
    void* toolbar = BHWGT_GetBFTBar();
    if (toolbar && !BHWGT_GetIgnoreHideFlagFromTBar(toolbar)) HLTBR_Show(toolbar, 0);
}

// The toolbar is hidden even when no data came along; only the navigator's own bookkeeping of the
// closed window needs the three pointers.
void S_WindowClosed(void* container) {
    auto** data = static_cast<void**>(RES_GetNfyData(container));
    if (void* toolbar = BHWGT_GetBFTBar()) BHWGT_SetIgnoreHideFlagInTBar(toolbar, 0);
    S_HideToolbar();
    if (data) BHNAV_WindowClosed(data[0], static_cast<BFuncInfo*>(data[1]), static_cast<BFuncInstanceInfo*>(data[2]));
}

}  // namespace

// Takes capital letters only. 'V' with nothing to paste skips the paste but still refreshes the
// area's count, and any other character does nothing.
void BHNAV_EditKey(void* nav, void* tview, TVIEW_Node* node, int character) {
    if (!node) return;
    if (character == 'C') {
        BHEDT_CopyNode(tview, node);
    } else if (character == 'V' && BHWGT_GetPasteItem(BHNAV_GetCommonData())) {
        STBAR_SetMessage1("");
        BHEDT_PasteNode(tview, node);
        TVIEW_Update(tview);
        // Announces the node as selected again, so that whatever follows the tree's selection
        // shows the pasted content.
        RES_NotifyData(tview, KEV_NODE_SELECTED, node);
    } else if (character == 'X') {
        // The cut may remove the node, so only the navigator is used after this.
        BHNAV_CutGivenNode(nav, tview, node);
    }
    // The area's count of business functions follows the cut or paste, as the menu's commands do.
    if (character == 'V' || character == 'X') BHNAV_ShowAreaCount(nav);
}

// The container holds the record as its client data, and BHNAV_DetailNfy frees it on KEV_DESTROY.
BHDetailRecord* BHNAV_NewDetailRecord(void* container) {
    if (!container) return nullptr;
    auto* record = static_cast<BHDetailRecord*>(PTR_New(sizeof(BHDetailRecord)));
    RES_SetClient(container, record);
    // Several business functions may be selected (Ctrl and Shift clicks) for Delete to act on.
    TVIEW_SetSelMode(container, 2);
    return record;
}

// Breaks a label into two lines at the last blank within reach, else with a hyphen after 17
// characters. "Customer Order Processing" breaks at the blank at 14; "InventoryAdjustments"
// becomes "InventoryAdjustme-" and "nts". A short label with a blank is broken too: "Sales Order"
// gives "Sales" and "Order".
std::string BHNAV_WrapLabel(const std::string& label) {
    // Where each character starts: the wrap counts characters, and breaks only between graphemes,
    // so a letter keeps its marks (the break moves back to the start of the grapheme it fell in).
    std::vector<size_t> starts;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so starts gets one entry
    // per character.
    for (size_t i = 0; i < label.size(); ++i)
        if ((static_cast<unsigned char>(label[i]) & 0xC0) != 0x80) starts.push_back(i);
    std::string out = label;
    // Also keeps starts.size() - 1 below from wrapping around on an empty label.
    if (starts.empty()) return out;
    // The search includes index 17 itself: a blank there still leaves 17 characters on the first
    // line. Shorter labels are searched from their last character.
    size_t limit = os::Utf8Boundary(label, starts[std::min(kWrapAt, starts.size() - 1)]);
    size_t blank = out.rfind(' ', limit);
    if (blank != std::string::npos) {
        out[blank] = '\n';
        return out;
    }
    if (starts.size() <= kWrapAt) return out;
    size_t cut = os::Utf8Boundary(label, starts[kWrapAt]);
    // A cut at 0 means a single grapheme reaches from the start past the limit; breaking there
    // would leave a first line with nothing but the hyphen.
    if (cut > 0) out.insert(cut, "-\n");
    return out;
}

void BHNAV_DeleteDetailRow(void* container, TVIEW_Node* row) {
    if (container && row) S_FreeRow(container, row);
}

void BHNAV_ClearDetailList(void* container) {
    if (!container) return;
    // The first child is taken until none is left, with the count read anew each time, since each
    // S_FreeRow shifts the remaining rows.
    TVIEW_Node* root = TVIEW_GetRoot(container);
    while (root && TVIEW_GetChildCount(root) > 0) S_FreeRow(container, TVIEW_GetRelative(container, root, TVIEW_CHILD, 0));
}

// Appends a row for the function and links both ways: the row's data point to info and the tree
// node, and info->node points to the row. Returns null if there is no function or the insert
// fails.
TVIEW_Node* BHNAV_AddDetailRow(void* container, TVIEW_Node* fnNode, BFuncInfo* info) {
    if (!container || !info || !info->function) return nullptr;
    const char* label = BHIR_GetBFLabel(info->function);
    void* icon = BHWGT_LoadBFIcon(info->function);
    void* tview = S_Tree(container);
    if (fnNode && tview)
        TVIEW_SetNodeIcon(fnNode, icon ? icon : TVIEW_GetDefPicture(container, 1), icon ? icon : TVIEW_GetDefPicture(container, 0));
    auto* data = new DetailRow{};
    data->row.info = info;
    data->row.node = fnNode;
    // The column keeps the label unwrapped, while the row's node text below gets the wrapped form.
    data->columns[0] = label ? label : "";
    data->columns[1] = S_WindowsText(info->function);
    TVIEW_Node* root = TVIEW_GetRoot(container);
    int count = root ? TVIEW_GetChildCount(root) : 0;
    // Inserting after the last child keeps the rows in the order of the calls; an empty list
    // passes null.
    TVIEW_Node* last = count ? TVIEW_GetRelative(container, root, TVIEW_CHILD, count - 1) : nullptr;
    TVIEW_Node* row = TVIEW_InsertNode(container, nullptr, last, BHNAV_WrapLabel(label ? label : "").c_str(), data);
    if (!row) {
        // The row would have owned the data and S_FreeRow would have released it; without a row it
        // has to go here.
        delete data;
        return nullptr;
    }
    TVIEW_SetNodeIcon(row, icon ? icon : TVIEW_GetDefPicture(container, 0), icon ? icon : TVIEW_GetDefPicture(container, 1));
    S_ShowColumns(row, data);
    info->node = row;
    return row;
}

// Accepts an area, function or window node and shows the whole area it belongs to. Returns 0, with
// the old rows still in place, when the list or the area can't be found.
int BHNAV_FillDetailList(void* tview, TVIEW_Node* node) {
    if (!tview || !node) return 0;
    void* nav = VOBJ_GetWindow(tview);
    void* container = HLNAV_GetActObjDetailContainer(nav, BHNAV_OBJECT);
    TVIEW_Node* areaNode = S_AreaNode(tview, node);
    NodePrivateData* areaData = BHNAV_NodeData(tview, areaNode);
    if (!container || !areaData) return 0;
    auto* area = static_cast<BAreaInfo*>(areaData->data);
    BHNAV_ClearDetailList(container);
    TVIEW_SetOptions(container, TVIEW_GetOptions(container) | 0x10);
    for (int i = 0; area && i < BHIR_GetBFCount(area->area); ++i) {
        // Child i of the area node and entry i of area->functions must be the same business
        // function, so tree and array have to be kept in the same order.
        TVIEW_Node* fnNode = TVIEW_GetRelative(tview, areaNode, TVIEW_CHILD, i);
        if (fnNode && i < ARR_Count(area->functions))
            BHNAV_AddDetailRow(container, fnNode, static_cast<BFuncInfo*>(ARR_Get(area->functions, i)));
    }
    TVIEW_Update(container);
    HLNAV_SetActObjShortName(nav, BHNAV_OBJECT,
                             S_FormatDetail("%d business function(s) in '%s' ", TVIEW_GetChildCount(areaNode), TVIEW_GetNodeText(areaNode)).c_str());
    HLNAV_SetActObjStatusName(nav, BHNAV_OBJECT, " Double click on business function to open ");
    return 1;
}

void BHNAV_SelectDetailNode(void* container, TVIEW_Node* row) {
    if (!container || !row) return;
    // The list allows several selected rows, so the old selection has to be dropped for this row
    // to be the only one.
    TVIEW_UnselectAll(container);
    TVIEW_SelectNode(container, row, 1);
    TVIEW_ShowNode(container, row);
    TVIEW_SetFocusNode(container, row);
}

// Positions count from 0; a negative one is ignored.
void BHNAV_SelectDetailRow(void* container, int position) {
    TVIEW_Node* root = container ? TVIEW_GetRoot(container) : nullptr;
    if (!root || position < 0) return;
    BHNAV_SelectDetailNode(container, TVIEW_GetRelative(container, root, TVIEW_CHILD, position));
}

TVIEW_Node* BHNAV_GetFirstSelectedRow(void* container) {
    if (!container) return nullptr;
    DynArray* selected = TVIEW_GetSelNodes(container);
    auto* row = ARR_Count(selected) > 0 ? static_cast<TVIEW_Node*>(ARR_Get(selected, 0)) : nullptr;
    // Only the array is the caller's to release; the nodes in it stay with the list.
    ARR_Dispose(selected);
    return row;
}

BFDetailRow* BHNAV_GetDetailRow(TVIEW_Node* row) { return S_DetailRowOf(row) ? &S_DetailRowOf(row)->row : nullptr; }

// The pointer stays good only until the column's text changes or the row is freed; a column other
// than 1 or 2 gives null.
const char* BHNAV_GetDetailColumn(TVIEW_Node* row, int column) {
    DetailRow* data = S_DetailRowOf(row);
    return data && column >= 1 && column <= 2 ? data->columns[column - 1].c_str() : nullptr;
}

int BHNAV_GetDetailData(void* nav) {
    BHDetailRecord* record = S_DetailRecord(HLNAV_GetActObjDetailContainer(nav, BHNAV_OBJECT));
    return record ? record->refreshMark : 0;
}

void BHNAV_SetDetailData(void* nav, int value) {
    // Without a detail list or its record the value is silently lost, and BHNAV_GetDetailData
    // reports 0.
    if (BHDetailRecord* record = S_DetailRecord(HLNAV_GetActObjDetailContainer(nav, BHNAV_OBJECT))) record->refreshMark = value;
}

void BHNAV_SetCurShownBArea(void* nav, TVIEW_Node* area) {
    if (BHDetailRecord* record = S_DetailRecord(HLNAV_GetActObjDetailContainer(nav, BHNAV_OBJECT))) record->shownArea = area;
}

TVIEW_Node* BHNAV_GetCurShownBArea(void* nav) {
    BHDetailRecord* record = S_DetailRecord(HLNAV_GetActObjDetailContainer(nav, BHNAV_OBJECT));
    return record ? record->shownArea : nullptr;
}

void BHNAV_SwitchDetailViewMode(void* container) {
    if (!container) return;
    WMGR_SetWaitState(S_NavWindow(container), 1);
    // Any mode other than the tree mode goes back to the tree mode, so two calls in a row from
    // there end where they began.
    if (TVIEW_GetViewMode(container) != TVIEW_MODE_TREE) {
        TVIEW_SetViewMode(container, TVIEW_MODE_TREE);
    } else {
        TVIEW_SetViewMode(container, TVIEW_MODE_DETAIL);
        // The selected rows stay selected in the detail list.
        BHDetailRecord* record = S_DetailRecord(container);
        DynArray* selected = TVIEW_GetSelNodes(container);
        for (int i = 0; record && i < ARR_Count(selected); ++i)
            HLNAV_DVuRightClickSelectWorkaround(&record->rightClickData, container, static_cast<TVIEW_Node*>(ARR_Get(selected, i)), 0, 1);
        ARR_Dispose(selected);
    }
    WMGR_SetWaitState(S_NavWindow(container), 0);
}

// Returns 0 when no row is selected or the row has no tree node; otherwise the result is that of
// opening the node in the tree.
int BHNAV_OpenFirstSelectedRow(void* container) {
    BFDetailRow* row = BHNAV_GetDetailRow(BHNAV_GetFirstSelectedRow(container));
    if (!row || !row->node) return 0;
    return BHNAV_GotoSelectedBFuncNode(S_Tree(container), row->node);
}

int BHNAV_DetailNfy(void* container, int event) {
    switch (event) {
    case KEV_DESTROY: {
        // Rows go first, as their DetailRow objects are released only through S_FreeRow. The
        // client is cleared before the default handling, so that notifications raised by it find
        // no record.
        BHNAV_ClearDetailList(container);
        BHDetailRecord* record = S_DetailRecord(container);
        if (record && record->menu) MENU_Dispose(record->menu);
        PTR_Dispose(record);
        RES_SetClient(container, nullptr);
        return TVIEW_DefNfy(container, event);
    }
    case KEV_KEY: S_Keys(container); return 1;
    case KEV_RESIZE: {
        int r = TVIEW_DefNfy(container, event);
        // Drawn after the default handling, so that the redraw works with the new size.
        TVIEW_Update(container);
        return r;
    }
    case KEV_ACTIVATE: {
        int r = TVIEW_DefNfy(container, event);
        // A nonzero mark set through BHNAV_SetDetailData is acted on here, so the tree is
        // refreshed when the list is next activated and not at the moment of marking.
        if (BHNAV_GetDetailData(S_NavWindow(container))) BHNAV_RefreshTree(S_NavWindow(container));
        return r;
    }
    case KEV_COLUMN_SIZED:
        S_FitDetailColumn(container);
        return TVIEW_DefNfy(container, event);
    case KEV_EDIT_BEGIN: S_RenameBegun(container); return TVIEW_DefNfy(container, event);
    case KEV_EDIT_END: S_RenameEnded(container); return 1;
    case KEV_TVIEW_NODE_CLICK: S_Mouse(container); return 1;
    case KEV_TVIEW_CLIENT_CLICK: S_ClientClick(container); return 1;
    case KEV_FOCUS_OUT: {
        BHDetailRecord* record = S_DetailRecord(container);
        if (!record) return TVIEW_DefNfy(container, event);
        HLNAV_TViewNfyFocusLost(container, &record->rightClickData);
        return 1;
    }
    case KEV_TVIEW_VIEW_CHANGE: HLNAV_TViewNfyViewChange(container); return 1;
    case KEV_TVIEW_REPORT_LIST:
        // A request from elsewhere sets the flag back to false, so its report isn't taken for the
        // list's own.
        g_listAsked = RES_GetNfyData(container) == container;
        return TVIEW_DetailDefNfy(container, event);
    case KEV_TVIEW_LIST_REPORTED:
        S_ListReported(container);
        return TVIEW_DetailDefNfy(container, event);
    case kDetailShowToolbar: S_ShowToolbarFor(container); return 1;
    case kDetailHideToolbar: S_HideToolbar(); return 1;
    case kDetailWindowClosed: S_WindowClosed(container); return 1;
    default: return TVIEW_DefNfy(container, event);
    }
}
