// The properties dialogs of the Business Functions tree: an area's name; a business function's
// name, description, icon and window list (delete, up, down; a pasted window placed by the user);
// a window's name, read only. Everything is edited on a copy; the tree changes on OK or Apply.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/hierarchy/bhedit.h"
#include "dkl/hierarchy/bhdet.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"
#include "dkl/datawin/oicom.h"
#include "dkl/hierarchy/hier_bits.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/ptwin.h"
#include "platform/kit/utf8.h"
#include "platform/os/utf8.h"
#include "utilbox/elog.h"
#include "wkres/wkres_access.h"

namespace {

using hier_bits::OrEmpty;

using hier_bits::Trimmed;

using hier_bits::PrivateData;

using dkl_bits::InfoAlert;

// The dialog's record with what the procedures need besides the fields of BFPropsData.
struct PropsWin {
    BFPropsData props;
    NodePrivateData* copyData;            // owns the copy
    std::vector<std::string> deleted;     // Labels deleted from the list
    bool open;                            // the business function is open: no deletions
};

// The client is the PropsWin local to BHEDT_LoadShowProperties, so this works only while that
// function has it attached to the window. The object may be a control or the window itself, as the
// BHEDT_ functions pass either.
PropsWin* S_Win(void* object) { return static_cast<PropsWin*>(RES_GetClient(VOBJ_GetWindow(object))); }
void* S_Find(void* object, const char* name) { return PANEL_FindObject(VOBJ_GetWindow(object), name); }

// Returns the address of the label pointer, not the text, so that S_CheckNameFieldOf can compare
// the label and also replace it. A node type other than area or function is read as a window
// record.
char** S_CopyLabel(PropsWin* w) {
    switch (w->props.nodeType) {
    case BHWGT_NODE_AREA: return &static_cast<BARec*>(w->props.copy)->label;
    case BHWGT_NODE_FUNCTION: return &static_cast<BFRec*>(w->props.copy)->label;
    default: return &static_cast<BFWindowRec*>(w->props.copy)->label;
    }
}

// ---- Window list --------------------------------------------------------------------------------

int S_LastRow(void* list) {
    // The result is the number of the last row with text in column 1, not a count of filled rows:
    // text in rows 1 and 3 gives 3, and an empty list gives 0.
    int last = 0;
    for (int row = 1; row <= LBOX_GetNRows(list); ++row)
        if (LBOX_HasText(list, row, 1)) last = row;
    return last;
}

// Sets Up and Down from the current row: both off with a single row, Up off on the first, Down off
// on the last. On a row in between they are switched on only with clickedMiddle; otherwise they
// stay as they were. An empty list also disables itself and Delete.
void S_EnableButtons(void* list, bool clickedMiddle) {
    void* up = S_Find(list, "Up");
    void* down = S_Find(list, "Down");
    void* del = S_Find(list, "Delete");
    int rows = S_LastRow(list), row = LBOX_GetCurRow(list);
    auto set = [](void* o, bool on) { on ? VOBJ_Enable(o) : VOBJ_Disable(o); };
    if (rows == 0) {
        for (void* o : {up, down, list, del}) set(o, false);
        return;
    }
    if (rows == 1) set(up, false), set(down, false);
    else if (row <= 1) set(up, false), set(down, true);
    else if (row >= rows) set(down, false), set(up, true);
    else if (clickedMiddle) set(up, true), set(down, true);
}

void S_SelectCurrent(void* list) {
    // Clearing the old selection first leaves the current row as the one selected row after a move
    // or a deletion.
    LBOX_UnselectAll(list);
    LBOX_SelectCur(list);
    LBOX_SetFocusCur(list);
    LBOX_ShowCur(list);
}

void S_SwapRows(void* list, int a, int b) {
    for (int col = 1; col <= 2; ++col) {
        // Both texts are copied before either cell is written, since the first write replaces a
        // text that the second still needs. Both columns are exchanged, so the label and the
        // resource name stay together.
        std::string first = OrEmpty(LBOX_GetText(list, a, col)), second = OrEmpty(LBOX_GetText(list, b, col));
        LBOX_SetText(list, a, col, second.c_str());
        LBOX_SetText(list, b, col, first.c_str());
    }
}

int S_ListNfy(void* list, int event) {
    if (event == KEV_CELL_DRAW) {
        LBOX_DrawInfo info{};
        if (LBOX_GetCurDrawInfo(list, &info)) LBOX_DrawText(list, OrEmpty(LBOX_GetText(list, info.row, info.col)));
        return 1;
    }
    // The default handling goes first, so that the buttons are then set from the row that is
    // current after the click or key.
    int result = LBOX_DefNfy(list, event);
    if (event == KEV_CELL_CLICK || event == KEV_KEY) S_EnableButtons(list, true);
    return result;
}

void S_AddWindowRow(void* list, const BFWindowRec* window) {
    // The new row goes right after the last filled one. A blank row already there is used, and a
    // row is inserted only when the list has none left: with 5 rows and text in the first 3, row 4
    // is filled.
    int row = S_LastRow(list) + 1;
    if (row > LBOX_GetNRows(list)) LBOX_InsertRow(list, row);
    LBOX_SetText(list, row, 1, OrEmpty(window->label));
    LBOX_SetText(list, row, 2, OrEmpty(window->resName));
}

// The window nodes of a business function, in the order of its window list.
void S_RebuildWindowNodes(void* view, TVIEW_Node* node, BFRec* function) {
    void* navWin = VOBJ_GetWindow(view);
    while (TVIEW_Node* child = TVIEW_GetRelative(view, node, TVIEW_CHILD, 0)) TVIEW_DeleteNode(view, child);
    // Each new node is added after the one before it, which gives the tree the order of the window
    // list. Null stands for the first place.
    TVIEW_Node* last = nullptr;
    void* icon = RES_Exists("BHNAV", "ScreenIcon", nullptr) ? RES_Get("BHNAV", "ScreenIcon") : nullptr;
    for (int w = 0; w < BHIR_GetWinCount(function); ++w) {
        BFWindowRec* window = BHIR_GetWin(function, static_cast<int16_t>(w));
        NodePrivateData* data = BHWGT_NewPrivateData();
        data->type = BHWGT_NODE_WINDOW;
        // The node points at the function's own window record, not at a copy, so the record has to
        // outlive the node's use of it.
        data->data = window;
        const char* label = OrEmpty(window->label);
        last = HLNAV_AddActObjChildNode(BHNAV_OBJECT, navWin, node, last, icon, label, label, label, data);
        if (last) HLNAV_SetActObjNodeEditable(navWin, last, 1);
    }
    TVIEW_Update(view);
}

// Gives the business function's window list (and every open instance's slots, and the tree's
// window nodes) the order of the list rows; windows no row names keep their order after them.
void S_ReorderWindowsOf(PropsWin* w, void* list) {
    auto* info = static_cast<BFuncInfo*>(BHWGT_GetPrivatePrivateData(PrivateData(w->props.view, w->props.node)));
    BFRec* function = info ? info->function : nullptr;
    if (!function) return;
    int count = ARR_Count(function->windows);
    std::vector<int> order;
    // Marks windows already claimed by a row. With two windows labelled "Orders", the first such
    // row takes the first window and the second row the other.
    std::vector<bool> used(static_cast<size_t>(count), false);
    for (int row = 1; row <= LBOX_GetNRows(list); ++row) {
        const char* text = LBOX_GetText(list, row, 1);
        for (int i = 0; text && i < count; ++i) {
            if (used[static_cast<size_t>(i)] || std::strcmp(OrEmpty(BHIR_GetWinLabelAt(function, static_cast<int16_t>(i))), text) != 0) continue;
            used[static_cast<size_t>(i)] = true;
            order.push_back(i);
            break;
        }
    }
    // Windows without a matching row are added at the end, so order holds each index from 0 to
    // count - 1 exactly once, which permute needs. Windows A, B, C with rows C, A give 2, 0, 1.
    for (int i = 0; i < count; ++i)
        if (!used[static_cast<size_t>(i)]) order.push_back(i);
    bool same = true;
    for (int i = 0; i < count; ++i) same = same && order[static_cast<size_t>(i)] == i;
    // With the order unchanged the tree is not rebuilt and the hierarchy is not marked as changed.
    if (same) return;
    auto permute = [&](DynArray* list) {
        // The indexes in order fit only an array of this length, so an array of another length is
        // left as it is.
        if (ARR_Count(list) != count) return;
        std::vector<void*> before;
        for (int i = 0; i < count; ++i) before.push_back(ARR_Get(list, i));
        // order tells for each new place which old entry goes there: 2, 0, 1 turns A, B, C into C,
        // A, B. It reads from the saved entries because the array is being overwritten.
        for (int i = 0; i < count; ++i) ARR_Set(list, i, before[static_cast<size_t>(order[static_cast<size_t>(i)])]);
    };
    permute(function->windows);
    // The slots of open instances must move with the windows: BHNAV_WindowClosed takes the slot
    // index as the index of the window's record.
    for (int i = 0; i < ARR_Count(info->instances); ++i) permute(static_cast<BFuncInstanceInfo*>(ARR_Get(info->instances, i))->windows);
    S_RebuildWindowNodes(w->props.view, w->props.node, function);
    BHEDT_MarkChanged(VOBJ_GetWindow(w->props.view));
}

// ---- Fields -------------------------------------------------------------------------------------

void S_ApplyInfoFieldOf(PropsWin* w, void* window) {
    std::string text = OrEmpty(TED_GetText(PANEL_FindObject(window, "Info")));
    // An empty field is stored as a single space. This is done before the comparison, so a copy
    // that already holds one space counts as unchanged.
    if (text.empty()) text = " ";
    auto* copy = static_cast<BFRec*>(w->props.copy);
    if (text == OrEmpty(copy->info)) return;
    BHIR_SetBFInfo(copy, text.c_str());
    w->props.changed = 1;
}

// 1 when the name field's text is taken (into the copy), 0 refused (the copy's Label put back).
int S_CheckNameFieldOf(PropsWin* w, void* window) {
    // The name of a window is read only in this dialog, so there is nothing to check or store.
    if (w->props.nodeType == BHWGT_NODE_WINDOW) return 1;
    void* field = PANEL_FindObject(window, "Name");
    std::string text = OrEmpty(TED_GetText(field));
    char** label = S_CopyLabel(w);
    // Unchanged text has to be accepted before the search for equal names, which walks all
    // children of the parent and would meet this node's own text.
    if (text == OrEmpty(*label)) return 1;
    const char* kind = w->props.nodeType == BHWGT_NODE_AREA ? "Business Area" : "Business Function";
    // A name of blanks, zero-width or format characters alone shows nothing: it is no name.
    bool refused = os::Utf8IsBlank(text);
    // The limit is in characters as Utf8Count counts them, not in bytes, so a name with multibyte
    // characters may take more than BHEDT_MAX_LABEL bytes.
    if (!refused && kitcore::Utf8Count(text) > BHEDT_MAX_LABEL) {
        InfoAlert("The label you have specified is too long.\nPlease specify a different name.");
        refused = true;
    }
    void* view = w->props.view;
    // A name refused above gets no parent, so the loop does not run and the user sees no second
    // alert.
    TVIEW_Node* parent = refused ? nullptr : TVIEW_GetRelative(view, w->props.node, TVIEW_PARENT, 0);
    for (TVIEW_Node* s = parent ? TVIEW_GetRelative(view, parent, TVIEW_CHILD, 0) : nullptr; s && !refused;
         s = TVIEW_GetRelative(view, s, TVIEW_NEXT, 0)) {
        // Names are compared trimmed and without case, so "orders " clashes with "Orders". The
        // trimming is for the comparison only; an accepted name is stored as typed.
        if (STR_CompareNoCase(Trimmed(TVIEW_GetNodeText(s)).c_str(), Trimmed(text.c_str()).c_str()) != 0) continue;
        char message[300];
        snprintf(message, sizeof message,
                 "%s name not unique : A %s with the\nname you specified, already exists. Please specify a different name.",
                 kind, kind);
        InfoAlert(message);
        refused = true;
    }
    if (refused) {
        TED_SetText(field, OrEmpty(*label));
        return 0;
    }
    // Only the copy's label changes here. The tree record follows in the apply functions, which
    // run when changed is set or Apply is pressed.
    OICOM_SetToNewStr(label, text.c_str());
    w->props.changed = 1;
    return 1;
}

void S_ApplyAreaOf(PropsWin* w) {
    auto* info = static_cast<BAreaInfo*>(BHWGT_GetPrivatePrivateData(PrivateData(w->props.view, w->props.node)));
    void* view = w->props.view;
    void* navWin = VOBJ_GetWindow(view);
    // The tree's record takes the label first, because the node text and the status text below are
    // read from that record.
    BHIR_SetBALabel(info->area, static_cast<BARec*>(w->props.copy)->label);
    TVIEW_SetNodeText(view, w->props.node, OrEmpty(info->area->label));
    TVIEW_Update(view);
    char text[400];
    snprintf(text, sizeof text, "%d business function(s) in '%s' ", BHIR_GetBFCount(info->area), OrEmpty(info->area->label));
    HLNAV_SetActObjChildShortName(navWin, BHNAV_OBJECT, w->props.node, text);
    HLNAV_DisplayNodeTEds(navWin, BHNAV_OBJECT);
    BHEDT_MarkChanged(navWin);
    // The detail list is filled last, when the record and the node already carry the new label.
    BHNAV_FillDetailList(view, w->props.node);
}

void S_ApplyFunctionOf(PropsWin* w) {
    auto* info = static_cast<BFuncInfo*>(BHWGT_GetPrivatePrivateData(PrivateData(w->props.view, w->props.node)));
    auto* copy = static_cast<BFRec*>(w->props.copy);
    void* view = w->props.view;
    void* navWin = VOBJ_GetWindow(view);
    // Label, info and icon are all that comes from the copy. The window list is not taken over
    // here: S_RemoveDeleted, S_PlacePasted and S_ReorderWindowsOf work directly on the tree's
    // function, which is why the window count below is read from info->function.
    BHIR_SetBFLabel(info->function, copy->label);
    BHIR_SetBFInfo(info->function, copy->info);
    BHIR_SetBFIcon(info->function, copy->icon);
    TVIEW_SetNodeText(view, w->props.node, OrEmpty(copy->label));
    TVIEW_Update(view);
    char text[400];
    snprintf(text, sizeof text, "%d window(s) in '%s' ", BHIR_GetWinCount(info->function), OrEmpty(copy->label));
    HLNAV_SetActObjChildShortName(navWin, BHNAV_OBJECT, w->props.node, text);
    HLNAV_SetActObjChildStatusName(navWin, BHNAV_OBJECT, w->props.node, OrEmpty(copy->info));
    HLNAV_DisplayNodeTEds(navWin, BHNAV_OBJECT);
    BHEDT_MarkChanged(navWin);
    BHNAV_FillDetailList(view, w->props.node);
}

// Declared ahead because BHEDT_ChooseIcon calls it before its definition, which stands in the
// second unnamed namespace further down.
int S_ChooseIconOf(void* button, int event);

}  // namespace

int BHEDT_CheckNameField(void* window) { return S_CheckNameFieldOf(S_Win(window), window); }
void BHEDT_ApplyInfoField(void* window) { S_ApplyInfoFieldOf(S_Win(window), window); }
void BHEDT_ApplyBAProperties(void* window) { S_ApplyAreaOf(S_Win(window)); }
void BHEDT_ApplyBFProperties(void* window) { S_ApplyFunctionOf(S_Win(window)); }
// Must be called while the window still exists, since the rows are read from the list itself; the
// PropsWin is reached through the list's window.
void BHEDT_ReorderWindows(void* list) { S_ReorderWindowsOf(S_Win(list), list); }
int BHEDT_ChooseIcon(void* button, int event) { return S_ChooseIconOf(button, event); }

namespace {

// ---- Buttons ------------------------------------------------------------------------------------

// The deleted Labels' window nodes and records go; false when a Label matched no window.
bool S_RemoveDeleted(PropsWin* w) {
    void* view = w->props.view;
    TVIEW_Node* node = w->props.node;
    bool allFound = true;
    // Each label removes the first child whose text matches it exactly. If two windows had the
    // same label and both were deleted, the second pass finds the other one, as the first node is
    // gone by then.
    for (const std::string& label : w->deleted) {
        TVIEW_Node* child = TVIEW_GetRelative(view, node, TVIEW_CHILD, 0);
        while (child && std::strcmp(OrEmpty(TVIEW_GetNodeText(child)), label.c_str()) != 0) child = TVIEW_GetRelative(view, child, TVIEW_NEXT, 0);
        if (!child) {
            allFound = false;
            continue;
        }
        // A window that may not be cut stays in the tree. It was found, so it does not affect the
        // result.
        if (!BHEDT_CheckCut(view, child)) continue;
        BHEDT_MarkChanged(VOBJ_GetWindow(view));
        // The private data and the record are fetched while the node still exists. The order below
        // matters: the node's records are taken out using both, then the node is deleted, and the
        // window record is freed last.
        NodePrivateData* data = PrivateData(view, child);
        BFWindowRec* record = BHWGT_AsWinRec(data);
        BHEDT_RemoveNodeRecords(data, view, child);
        TVIEW_DeleteNode(view, child);
        BHIR_FreeWinRec(record);
        TVIEW_Update(view);
        // Selection goes back to the business function, and the notification lets the view react
        // to it as to a selection by the user.
        TVIEW_SelectNode(view, node, 1);
        RES_Notify(view, KEV_NODE_SELECTED);
    }
    return allFound;
}

int S_OK(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    PropsWin* w = S_Win(button);
    void* window = VOBJ_GetWindow(button);
    bool allFound = true;
    if (w->props.nodeType == BHWGT_NODE_FUNCTION) {
        // The labels collected by Delete take effect here, on the tree itself. The detail list and
        // the shown window count are refreshed right after, as both depend on the windows that
        // remain.
        allFound = S_RemoveDeleted(w);
        BHNAV_FillDetailList(w->props.view, w->props.node);
        BHEDT_ShowWindowCount(w->props.view, w->props.node,
                              static_cast<BFuncInfo*>(BHWGT_GetPrivatePrivateData(PrivateData(w->props.view, w->props.node))));
        BHEDT_ApplyInfoField(window);
    }
    // A refused name returns before WIN_EndModal, so the dialog stays open with the old label back
    // in the field.
    if (!BHEDT_CheckNameField(window)) return 1;
    w->deleted.clear();
    // A label without a matching window ends the dialog with 0, the same value as Cancel, and
    // BHEDT_LoadShowProperties then does not apply the edited fields.
    WIN_EndModal(window, allFound ? 1 : 0);
    return 1;
}

int S_PropCancel(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    // Ending with 0 is enough to drop the edits: they sit in the copy, which is freed after the
    // dialog.
    WIN_EndModal(VOBJ_GetWindow(button), 0);
    return 1;
}

int S_ApplyNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    PropsWin* w = S_Win(button);
    void* window = VOBJ_GetWindow(button);
    if (w->props.nodeType == BHWGT_NODE_FUNCTION) {
        BHEDT_ApplyInfoField(window);
        // The copy reaches the tree only after the name is accepted. Apply leaves the row order
        // and the deleted labels alone; those wait until the dialog ends with OK.
        if (BHEDT_CheckNameField(window)) BHEDT_ApplyBFProperties(window);
    } else if (w->props.nodeType == BHWGT_NODE_AREA) {
        if (BHEDT_CheckNameField(window)) BHEDT_ApplyBAProperties(window);
    }
    // Starting again from 0 means that a later OK applies the fields only if it finds a new
    // difference from the copy.
    w->props.changed = 0;
    return 1;
}

int S_ChooseIconOf(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    PropsWin* w = S_Win(button);
    void* chosen = PTWIN_OpenPalet(IMG_Class(), PTWIN_KIND_BFUNC);
    if (!chosen) return 1;
    // The file name is copied out before the chosen picture is destroyed, because it is used
    // several times below.
    std::string file = OrEmpty(PICT_GetPicture(chosen));
    RES_Destroy(chosen);
    PICT_SetPicture(S_Find(button, "Picture"), file.c_str());
    if (!file.empty()) {
        size_t slash = file.find_last_of('/');
        // Only the part after the last slash is kept as the icon: "icons/stock.bmp" is stored as
        // "stock.bmp", and a name without a slash is stored whole. The picture on the dialog gets
        // the full name.
        BHIR_SetBFIcon(static_cast<BFRec*>(w->props.copy), slash == std::string::npos ? file.c_str() : file.c_str() + slash + 1);
        w->props.changed = 1;
    }
    return 1;
}

int S_PropDeleteNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    PropsWin* w = S_Win(button);
    // open was determined once when the dialog was set up, so this test does not look at the open
    // windows again.
    if (w->open) {
        STBAR_SetHighlightText("You can not delete a window while the Business Function is open");
        return 1;
    }
    void* list = S_Find(button, "WinList");
    int row = LBOX_GetCurRow(list);
    if (row < 1) return 1;
    LBOX_SetCurCell(list, row, 1);
    if (LBOX_HasText(list, row, 1)) {
        // The label is only noted here, and the window itself goes in S_RemoveDeleted on OK, so
        // Cancel leaves the tree's window in place. The text must be read before the row is
        // deleted.
        w->deleted.emplace_back(OrEmpty(LBOX_GetText(list, row, 1)));
        LBOX_DeleteRow(list, row);
        // Deleting the bottom row leaves the position past the end, so it steps back: deleting row
        // 3 of 3 makes row 2 current. Row 1 has nothing above it and stays.
        if (row > LBOX_GetNRows(list) && row > 1) LBOX_SetCurCell(list, row - 1, 1);
    }
    S_SelectCurrent(list);
    S_EnableButtons(list, false);
    return 1;
}

int S_MoveNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* list = S_Find(button, "WinList");
    int row = LBOX_GetCurRow(list);
    // Up and Down share this handler, and the button's resource name tells them apart. A renamed
    // Up button would act as Down.
    bool up = std::strcmp(RES_GetName(button), "Up") == 0;
    if (up && row > 1) {
        S_SwapRows(list, row, row - 1);
        LBOX_SetCurCell(list, row - 1, 1);
    } else if (!up && row >= 1 && row < S_LastRow(list)) {
        S_SwapRows(list, row, row + 1);
        // The current cell follows the moved window, so pressing the button repeatedly carries the
        // same window further.
        LBOX_SetCurCell(list, row + 1, 1);
    }
    S_SelectCurrent(list);
    S_EnableButtons(list, false);
    return 1;
}

int S_WindowNfy(void* window, int event) {
    // A mouse press in the window clears the status bar, including the highlighted refusal from
    // Delete, and then gets the default handling as well.
    if (event == KEV_MOUSE_DOWN) {
        STBAR_SetMessage1("  ");
        STBAR_UnHighLightMsg();
    }
    return WIN_DefNfy(window, event);
}

// ---- Opening ------------------------------------------------------------------------------------

void* S_LoadPropWin(bool function) {
    if (!RES_LoadModule("BHNAV", "BHNAV.DAT")) {
        ErrorLog(1, "BHEDT", "Could not load resource library %s", "BHNAV.DAT");
        return nullptr;
    }
    // The layout with the window list is loaded only for a business function; the handlers for the
    // list, Delete, Up and Down are set under the same condition.
    void* window = WIN_Load("BHNAV", function ? "Properties1" : "Properties");
    if (!window) return nullptr;
    RES_SetNfy(window, S_WindowNfy);
    RES_SetNfy(PANEL_FindObject(window, "OK"), S_OK);
    RES_SetNfy(PANEL_FindObject(window, "Cancel"), S_PropCancel);
    RES_SetNfy(PANEL_FindObject(window, "Apply"), S_ApplyNfy);
    RES_SetNfy(PANEL_FindObject(window, "IconBut"), BHEDT_ChooseIcon);
    if (function) {
        RES_SetNfy(PANEL_FindObject(window, "WinList"), S_ListNfy);
        RES_SetNfy(PANEL_FindObject(window, "Delete"), S_PropDeleteNfy);
        RES_SetNfy(PANEL_FindObject(window, "Up"), S_MoveNfy);
        RES_SetNfy(PANEL_FindObject(window, "Down"), S_MoveNfy);
    }
    WIN_Init(window);
    // Limits what can be typed. S_CheckNameFieldOf still tests the length when the name is taken.
    TED_SetMaxChars(PANEL_FindObject(window, "Name"), BHEDT_MAX_LABEL);
    return window;
}

void S_ShowArea(PropsWin* w, void* window, BAreaInfo* info) {
    w->copyData = BHEDT_CopyBANodeData(PrivateData(w->props.view, w->props.node));
    // props.copy points into what copyData owns, so it is valid until BHEDT_FreeNodeData and is
    // not freed separately.
    w->props.copy = static_cast<BAreaInfo*>(w->copyData->data)->area;
    w->props.treeRecord = info->area;
    WIN_SetTitle(window, "Business Area Properties");
    VOBJ_Disable(PANEL_FindObject(window, "IconBut"));
    VOBJ_Hide(PANEL_FindObject(window, "Picture"));
    VOBJ_Hide(PANEL_FindObject(window, "Info"));
    VOBJ_Hide(PANEL_FindObject(window, "InfoLabel"));
    TED_SetText(PANEL_FindObject(window, "Name"), OrEmpty(info->area->label));
}

void S_ShowFunction(PropsWin* w, void* window, BFuncInfo* info, NodePrivateData* pasted) {
    w->copyData = BHEDT_CopyBFNodeData(PrivateData(w->props.view, w->props.node));
    auto* copy = static_cast<BFuncInfo*>(w->copyData->data)->function;
    w->props.copy = copy;
    w->props.treeRecord = info->function;
    void* list = PANEL_FindObject(window, "WinList");
    // The pasted window gets the first row, above the existing ones, and is current when the
    // dialog appears, ready to be moved to its place.
    if (pasted) S_AddWindowRow(list, BHWGT_AsWinRec(pasted));
    // The rows come from the tree's function and not from the copy, because deletions and
    // reordering are later matched against the tree's windows.
    for (int i = 0; i < BHIR_GetWinCount(info->function); ++i) S_AddWindowRow(list, BHIR_GetWin(info->function, static_cast<int16_t>(i)));
    WIN_SetTitle(window, "Business Function Properties");
    PICT_SetPicture(PANEL_FindObject(window, "Picture"), OrEmpty(copy->icon));
    std::string label = OrEmpty(copy->label);
    if (kitcore::Utf8Count(label) > BHEDT_MAX_LABEL) {
        // Utf8Prefix supplies the byte length that resize needs for BHEDT_MAX_LABEL characters.
        // The copy keeps the long label, so the shortened text later counts as a changed name when
        // the field is checked.
        label.resize(kitcore::Utf8Prefix(label, BHEDT_MAX_LABEL));
        STBAR_SetHighlightText("The name was too long. It has been truncated.");
    }
    TED_SetText(PANEL_FindObject(window, "Name"), label.c_str());
    void* infoField = PANEL_FindObject(window, "Info");
    TED_SetText(infoField, OrEmpty(copy->info));
    TED_SetCursor(infoField, 0);
    VOBJ_SetFocus(list);
    LBOX_SetCurCell(list, 1, 1);
    S_SelectCurrent(list);
    // Runs after row 1 has been made current, since the buttons depend on the current row: with
    // several windows Up starts disabled and Down enabled.
    S_EnableButtons(list, false);
}

void S_ShowWindow(PropsWin* w, void* window) {
    w->copyData = BHEDT_CopyWinNodeData(PrivateData(w->props.view, w->props.node));
    auto* copy = BHWGT_AsWinRec(w->copyData);
    w->props.copy = copy;
    WIN_SetTitle(window, "Screen Properties");
    // A window's properties are only shown: Apply and the icon button are disabled and the name
    // cannot be edited, so OK closes the dialog with nothing to write.
    VOBJ_Disable(PANEL_FindObject(window, "Apply"));
    VOBJ_Disable(PANEL_FindObject(window, "IconBut"));
    VOBJ_Hide(PANEL_FindObject(window, "Picture"));
    void* name = PANEL_FindObject(window, "Name");
    TED_SetText(name, OrEmpty(copy->label));
    VOBJ_SetEditable(name, 0);
    void* infoField = PANEL_FindObject(window, "Info");
    TED_SetText(infoField, OrEmpty(copy->resName));
    VOBJ_Hide(infoField);
    VOBJ_Hide(PANEL_FindObject(window, "InfoLabel"));
}

// A pasted window confirmed: its node goes where the user placed its row.
void S_PlacePasted(PropsWin* w, void* list, NodePrivateData* pasted) {
    const char* label = OrEmpty(BHWGT_AsWinRec(pasted)->label);
    // Counts the filled rows above the pasted window's row. With 2 above it, the node goes after
    // child 1, the second one; with 0 there is no node to follow and it goes first.
    int k = 0;
    for (int row = 1; row <= LBOX_GetNRows(list); ++row) {
        if (!LBOX_HasText(list, row, 1)) continue;
        if (std::strcmp(OrEmpty(LBOX_GetText(list, row, 1)), label) == 0) break;
        ++k;
    }
    void* view = w->props.view;
    TVIEW_Node* after = k > 0 ? TVIEW_GetRelative(view, w->props.node, TVIEW_CHILD, k - 1) : nullptr;
    // The tree gets a clone, so the caller's pasted data is not taken over. If no node can be
    // made, the clone still belongs to this function and is freed here.
    BFWindowRec* record = BHIR_CloneWinRec(BHWGT_AsWinRec(pasted));
    TVIEW_Node* node = BHEDT_PasteScr(view, w->props.node, after, record);
    if (!node) {
        BHIR_FreeWinRec(record);
        ErrorLog(1, "BHEDT", "NULL window returned from S_PasteScr in BHEDT_LoadShowProperties");
        return;
    }
    // The records are inserted only once the node exists, because the call needs both the node and
    // its private data.
    BHEDT_InsertNodeRecords(PrivateData(view, node), view, node, 1);
}

}  // namespace

int BHEDT_IsBFOpen(const NodePrivateData* data) {
    if (!data || data->type != BHWGT_NODE_FUNCTION || !data->data) return 0;
    const char* section = static_cast<BFuncInfo*>(data->data)->function->section;
    DynArray* open = NMBAR_BuildOWArray(WMGR_GetMainWin());
    int found = 0;
    for (int i = 0; !found && i < ARR_Count(open); ++i) {
        auto* info = static_cast<BFuncInfo*>(CWIN_GetBFuncInfo(ARR_Get(open, i)));
        // Functions are compared by section and not by pointer, so a window opened through a
        // different info of the same section also counts as open.
        if (info && info->function && STR_Equal(info->function->section, section)) found = 1;
    }
    ARR_Dispose(open);
    return found;
}

// Returns -1 when no dialog could be shown (no data on the node, an unknown type, or the window
// did not load), otherwise the value the dialog ended with: 1 for OK, 0 for Cancel or for a
// deleted label that matched no window.
int BHEDT_LoadShowProperties(void* view, TVIEW_Node* node, NodePrivateData* pasted) {
    STBAR_SetMessage1("  ");
    NodePrivateData* data = PrivateData(view, node);
    // The range test relies on the node types from area to window having consecutive values.
    if (!data || !data->data || data->type < BHWGT_NODE_AREA || data->type > BHWGT_NODE_WINDOW) return -1;
    bool function = data->type == BHWGT_NODE_FUNCTION;
    // Only a business function can receive a pasted window, so for other nodes the argument is
    // dropped.
    if (!function) pasted = nullptr;
    PropsWin w{};
    w.props.view = view;
    w.props.node = node;
    w.props.nodeType = data->type;
    w.open = function && BHEDT_IsBFOpen(data);
    void* window = S_LoadPropWin(function);
    if (!window) return -1;
    // Must be set before the dialog runs, because the button handlers reach this record through
    // S_Win.
    RES_SetClient(window, &w);
    if (data->type == BHWGT_NODE_AREA) S_ShowArea(&w, window, static_cast<BAreaInfo*>(data->data));
    else if (function) S_ShowFunction(&w, window, static_cast<BFuncInfo*>(data->data), pasted);
    else S_ShowWindow(&w, window);
    w.props.changed = 0;
    intptr_t result = WIN_RunModal(window);
    void* list = PANEL_FindObject(window, "WinList");
    // The pasted window has to be in the function's list before the reordering, which matches rows
    // to windows by label and would otherwise find none for its row.
    if (function && result && pasted) S_PlacePasted(&w, list, pasted);
    if (function && (result || pasted)) BHEDT_ReorderWindows(list);
    // The copy is written to the tree only if a field differs from it since the last Apply. A
    // change in the window list alone does not set changed, as the steps above have already dealt
    // with it.
    if (result && w.props.changed) {
        if (data->type == BHWGT_NODE_AREA) BHEDT_ApplyBAProperties(window);
        else if (function) BHEDT_ApplyBFProperties(window);
    }
    // The window must not keep a pointer to this local record while it closes. The copy is freed
    // only now because the apply functions above still read it.
    RES_SetClient(window, nullptr);
    BHEDT_FreeNodeData(w.copyData);
    WIN_Close(window);
    return static_cast<int>(result);
}
