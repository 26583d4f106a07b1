// The navigator window: the shared record of the activity objects and their registrations, the
// window with its tree and detail containers, node records, selection, texts, menu routing and
// the close handling.
#include "platform/os/utf8.h"
#include "dkl/shell/hlnav.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dkl/hierarchy/bhedit.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/nmbar.h"
#include "dkl/datawin/oicom.h"
#include "dkl/shell/dkl_bits.h"
#include "platform/kit/tview_detail.h"
#include "utilbox/elog.h"
#include "wkres/internal.h"
#include "wkres/wkres_access.h"

namespace {

// The kit scroll options the GoTo list is given.
constexpr unsigned kGotoListScrollOptions = 8197;

// One record for the whole desktop, reached through the main window, so it outlives each
// navigator. The arrays run in parallel: slot i of each belongs to the activity object with index
// i, 0 to 4, and an empty slot means that object has not registered that part.
struct CommonNavigatorData {
    void* clientData[5];
    HLNAV_TreeHandler handlers[5];
    HLNAV_MenuHandler menuHandlers[5];
    HLNAV_MenuUpdateHandler menuUpdateHandlers[5];
    void* popupMenus[5];
    // Counts navigators as they are opened. HLNAV_OpenNavigator adds one before it builds the
    // tree, and a count below 2 gives the window all five activity objects. S_CloseHandling sets
    // it back to 1 when at most one navigator is left, so the next one opened with a single index
    // counts as the second and gets a tree of that object alone.
    int32_t openCounter;
    int32_t saveOnExit;
    // Made at the first call of HLNAV_GetDragInfo and owned by this record, which disposes of it
    // at the end.
    void* dragInfo;
    // The tree whose label is being edited. It is set when editing begins and cleared when it
    // ends, so that HLNAV_PanelNfy can find the tree when Enter arrives at a panel instead.
    void* lastFocusTView;
    // Zero until a navigator has been activated for the first time; HLNAV_WinNfy leaves the status
    // bar alone on that first activation.
    int32_t activated;
};

// The state of one navigator window, kept in g_windows under the window's pointer. The node
// pointers are borrowed from the tree; the record owns its default pop-up menu, and both go in
// S_FreeWindowData.
struct NavWinData {
    void* defPopupMenu;
    // Indexed by activity object. A navigator of one object has one slot filled and the rest null,
    // so every reader has to allow for null.
    TVIEW_Node* actNodes[5];
    char text1[256];
    char text2[256];
    TVIEW_Node* defaultSelected[5];
    TVIEW_Node* lastQueried;
    TVIEW_Node* selected;
    int32_t lastMenuHadChoice;
    // The node selected before the current one. S_SelectionDispatch compares the activity objects
    // of the two to decide whether the detail side must be cleared, so it has to move together
    // with selected.
    TVIEW_Node* prevSelected;
    // HLNAV_ACT_ALL for a tree with all the objects, otherwise the index of the single object
    // shown. It follows the tree that was really built, which can differ from the index asked for
    // when the window is the first navigator.
    int32_t instanceType;
    int32_t subType;
    void* menuBoxRec;
};

// An entry is added in HLNAV_OpenNavigator and erased when the window is destroyed. Lookups go
// through S_NavData, which uses find, because operator[] would add an empty entry for a window
// that is not a navigator.
std::map<void*, NavWinData*> g_windows;

// In the order of the activity indexes. The blanks are part of the label, so S_MoveSelection skips
// leading ones when it matches a typed character.
const char* const kActLabels[5] = {" Go To ", " Business Areas ", " Inbox ", " Bookmarks ", " Worklist "};

// Null while there is no main window or it holds no record, so callers test the answer before use.
// The record is looked up anew each time and not kept in a static.
CommonNavigatorData* S_Common() {
    void* mainWin = WMGR_GetMainWin();
    return mainWin ? static_cast<CommonNavigatorData*>(CWIN_GetCommonNavigatorData(mainWin)) : nullptr;
}

NavWinData* S_NavData(void* window) {
    auto it = window ? g_windows.find(window) : g_windows.end();
    return it == g_windows.end() ? nullptr : it->second;
}

DynArray* S_Navigators() {
    void* mainWin = WMGR_GetMainWin();
    return mainWin ? CWIN_GetListOfNavigators(mainWin) : nullptr;
}

// Guards every table of five. HLNAV_ACT_ALL means no particular object and must not be used as an
// index into them.
bool S_Valid(int index) { return index >= 0 && index < 5; }

NavNodeItem* S_Item(const TVIEW_Node* node) { return node ? static_cast<NavNodeItem*>(TVIEW_GetNodeItem(node)) : nullptr; }

// A null text is stored as an empty one, so the fields can be read without a test. The limit of
// 256 must match the size of each buffer passed in.
void S_SetText(char* to, const char* text) { os::Utf8CopyTo(to, 256, text ? text : ""); }

// The window's layout is addressed by position: child 0 is the tree panel, whose own child 0 is
// the tree; child 1 is the detail panel with one container per activity index; children 2 and 3
// are the short-name and status fields. Reordering the children in the window's resource would
// break these lookups.
void* S_NavChild(void* object, int index) { return object ? RES_GetChild(object, index) : nullptr; }

void* S_DetailPanel(void* window) { return S_NavChild(window, 1); }

// Hides the container of each object and the section-2 panel as well. S_SelectionDispatch relies
// on this and afterwards shows just what the new selection needs.
void S_HideDetails(void* window) {
    for (int i = 0; i < 5; ++i)
        if (void* c = HLNAV_GetActObjDetailContainer(window, i)) VOBJ_Hide(c);
    if (void* sec2 = PANEL_FindObject(window, "Sec2Panel")) VOBJ_Hide(sec2);
}

// The item holds copies of both names but just the pointer to the private data. That data is
// destroyed with the node for GoTo and business-function nodes, through their own destroy calls;
// for the other objects this code leaves it alone.
NavNodeItem* S_NewItem(const char* shortName, const char* statusName, void* data, int actObj) {
    auto* item = static_cast<NavNodeItem*>(PTR_New(sizeof(NavNodeItem)));
    S_SetText(item->shortName, shortName);
    S_SetText(item->statusName, statusName);
    item->privateData = data;
    item->actObj = actObj;
    return item;
}

// An activity node under the root with its start call.
TVIEW_Node* S_AddActivity(void* window, NavWinData* d, int index, TVIEW_Node* root, TVIEW_Node* after) {
    void* tview = HLNAV_GetActObjTView(window);
    TVIEW_Node* node = TVIEW_InsertNode(tview, root, after, kActLabels[index], S_NewItem(nullptr, nullptr, nullptr, index));
    if (!node) return nullptr;
    // Entered before the object's init call below, so that code which looks the activity node up
    // by index during the init already finds it.
    d->actNodes[index] = node;
    // The label of an activity node is fixed; only nodes further down may be edited.
    HLNAV_SetActObjNodeEditable(window, node, 0);
    void* container = HLNAV_GetActObjDetailContainer(window, index);
    switch (index) {
    case HLNAV_ACT_INBOX: INBOX_NAV_Init(window, container, node); break;
    case HLNAV_ACT_WORKLIST: WORKLIST_NAV_Init(window, container, node); break;
    case HLNAV_ACT_GOTO:
        // A navigator of the GoTo object alone, opened with a menu-box record, is the menu box.
        if (d->menuBoxRec && d->instanceType == HLNAV_ACT_GOTO) GOTO_NAV_InitMenuBox(window, container, node, d->menuBoxRec);
        else GOTO_NAV_Init(window, container, node);
        break;
    case HLNAV_ACT_BFUNC: BHNAV_OpenActObj(window, container, node); break;
    case HLNAV_ACT_BOOKMARKS: HLBM_NAV_Init(window, container, node); break;
    }
    return node;
}

// The item carries HLNAV_ACT_ALL, so selecting this node hides all the details and opens no
// object's menu. A missing or empty resource string falls back to the built-in label.
TVIEW_Node* S_AddRoot(void* window) {
    void* tview = HLNAV_GetActObjTView(window);
    const char* label = RES_GetString("APPNAMES", "S_ROOTNODELABEL");
    TVIEW_Node* root = TVIEW_InsertNode(tview, nullptr, nullptr, label && *label ? label : "HALCYON Desktop",
                                        S_NewItem("Navigator", "Desktop Navigator", nullptr, HLNAV_ACT_ALL));
    if (root) TVIEW_SetNodeIcon(root, nullptr, RES_Get("HLNAV", "RootNodeIcon"));
    return root;
}

// Builds either the tree of all five objects or that of the one given. The instance type is set
// first because S_AddActivity reads it to tell a menu box from an ordinary GoTo navigator.
void S_BuildTree(void* window, NavWinData* d, int index, bool full) {
    void* tview = HLNAV_GetActObjTView(window);
    d->instanceType = full ? HLNAV_ACT_ALL : index;
    TVIEW_Node* root = S_AddRoot(window);
    if (!root) return;
    if (full) {
        TVIEW_Node* after = nullptr;
        for (int i : {HLNAV_ACT_INBOX, HLNAV_ACT_WORKLIST, HLNAV_ACT_GOTO, HLNAV_ACT_BFUNC, HLNAV_ACT_BOOKMARKS}) {
            // Each node is placed after the one before it, which gives the order of the list above
            // and not that of the indexes. After a failed insertion there is no node to place the
            // next one behind, so the loop ends.
            after = S_AddActivity(window, d, i, root, after);
            if (!after) break;
        }
    } else {
        S_AddActivity(window, d, index, root, nullptr);
        // The label keeps its blanks here: a window titled "Navigator" that shows the inbox
        // becomes "Navigator -  Inbox ".
        std::string title = std::string(WIN_GetTitle(window)) + " - " + kActLabels[index];
        WIN_SetTitle(window, title.c_str());
    }
    TVIEW_SetSelMode(tview, 2);
    TVIEW_Expand(tview, root, 1);
}

// Takes the window off the list of navigators, saves the user's options if it was the main one and
// releases a menu-box record. The window and its tree still exist here; S_FreeWindowData does the
// rest on the destroy event.
void S_CloseHandling(void* window) {
    DynArray* list = S_Navigators();
    // Asked before the list changes, since the main navigator is whichever stands first in it.
    bool wasMain = window == HLNAV_GetMainNavWin();
    if (list) {
        int at = ARR_Find(list, window);
        if (at >= 0) {
            int last = ARR_Count(list) - 1;
            // The last entry fills the gap and the last slot is dropped. With A, B, C open,
            // closing A leaves C, B, so C is the main navigator from then on. Closing the last
            // entry copies it onto itself, which does no harm.
            ARR_Set(list, at, ARR_Get(list, last));
            ARR_Delete(list, last);
        }
        if (CommonNavigatorData* c = S_Common(); c && ARR_Count(list) <= 1) c->openCounter = 1;
    }
    if (wasMain && !HLNAV_SaveUserOptions(window, 0)) {
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("The navigator's settings could not be saved.");
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
    }
    NavWinData* d = S_NavData(window);
    // Only a navigator of GoTo alone that was opened with a record is a menu box; the record is
    // given back through the GoTo code and not disposed of here.
    if (d && d->instanceType == HLNAV_ACT_GOTO && d->menuBoxRec) GOTO_FreeMenuBoxRec(window);
}

// The records of a node and its subtree (the tree goes without deletion events with its window).
void S_FreeNodeItems(void* tview, TVIEW_Node* node) {
    // Children go first, while their parent is still intact. Only the items are released and no
    // node is removed, so the child count and the positions stay valid during the loop.
    for (int i = 0; i < TVIEW_GetChildCount(node); ++i) S_FreeNodeItems(tview, TVIEW_GetRelative(tview, node, TVIEW_CHILD, i));
    NavNodeItem* item = S_Item(node);
    if (!item) return;
    if (item->actObj == HLNAV_ACT_GOTO) GOTO_DestroyNodeData(item->privateData);
    if (item->actObj == HLNAV_ACT_BFUNC) BHNAV_DestroyNodeData(item->privateData);
    // The node outlives its item for a while, so its pointer is cleared before the item is
    // disposed of. S_Item then answers null for it and a later pass skips it.
    TVIEW_SetNodeItem(node, nullptr);
    PTR_Dispose(item);
}

// Must run while the tree still exists, because the items can be reached through its nodes only.
// The window's entry is erased last; after that the per-window calls treat the window as unknown.
void S_FreeWindowData(void* window) {
    if (void* tview = HLNAV_GetActObjTView(window)) {
        TVIEW_Node* root = TVIEW_GetRoot(tview);
        for (int i = 0; root && i < TVIEW_GetChildCount(root); ++i)
            S_FreeNodeItems(tview, TVIEW_GetRelative(tview, root, TVIEW_CHILD, i));
    }
    auto it = g_windows.find(window);
    if (it == g_windows.end()) return;
    if (it->second->defPopupMenu) MENU_Dispose(it->second->defPopupMenu);
    PTR_Dispose(it->second);
    g_windows.erase(it);
}

}  // namespace

// ---- Shared record and registration -------------------------------------------------------------

void* HLNAV_InitCommonClientData() { return PTR_New(sizeof(CommonNavigatorData)); }

// Ends every registration and releases the drag record along with the shared one. The pointers in
// clientData are not released here, so the objects that set them have to see to their own records.
void HLNAV_DestroyCommonClientData(void* data) {
    auto* c = static_cast<CommonNavigatorData*>(data);
    if (!c) return;
    memset(c->handlers, 0, sizeof c->handlers);
    memset(c->menuHandlers, 0, sizeof c->menuHandlers);
    memset(c->menuUpdateHandlers, 0, sizeof c->menuUpdateHandlers);
    memset(c->popupMenus, 0, sizeof c->popupMenus);
    c->openCounter = 0;
    c->saveOnExit = 0;
    PTR_Dispose(c->dragInfo);
    c->dragInfo = nullptr;
    PTR_Dispose(c);   // the desktop's record goes with the desktop
}

// ---- The drag record and the tree whose label is edited ---------------------------------------------

NavDragInfo* HLNAV_GetDragInfo() {
    CommonNavigatorData* c = S_Common();
    if (!c) return nullptr;
    if (!c->dragInfo) {
        auto* info = static_cast<NavDragInfo*>(PTR_New(sizeof(NavDragInfo)));
        info->copy = -1;
        c->dragInfo = info;
    }
    return static_cast<NavDragInfo*>(c->dragInfo);
}
int HLNAV_DragGetSourceActObj(const NavDragInfo* info) { return info ? info->sourceActObj : HLNAV_ACT_ALL; }
int HLNAV_DragGetTargetActObj(const NavDragInfo* info) { return info ? info->targetActObj : HLNAV_ACT_ALL; }
// Answers the copy field as HLNAV_BeginDragToNavigator stored it, 1 or 0 for a node dragged within
// the tree with or without Ctrl, and -1 when there is no drag.
int HLNAV_DragGetNodeType(const NavDragInfo* info) { return info ? info->copy : -1; }
void* HLNAV_DragGetNodeData(const NavDragInfo* info) { return info ? info->nodeData : nullptr; }

void HLNAV_SetLastFocusWgt(void* tview) {
    if (CommonNavigatorData* c = S_Common()) c->lastFocusTView = tview;
}
void* HLNAV_GetLastFocusWgt() {
    CommonNavigatorData* c = S_Common();
    return c ? c->lastFocusTView : nullptr;
}

// Registering again for the same index replaces the earlier handler, and null removes it. Without
// a shared record or with an index outside 0 to 4 the call does nothing; the other registration
// calls follow the same rule.
void HLNAV_RegisterActObjHandler(int index, HLNAV_TreeHandler handler) {
    if (CommonNavigatorData* c = S_Common(); c && S_Valid(index)) c->handlers[index] = handler;
}
void HLNAV_RegisterActObjMenuHandler(int index, HLNAV_MenuHandler handler) {
    if (CommonNavigatorData* c = S_Common(); c && S_Valid(index)) c->menuHandlers[index] = handler;
}
void HLNAV_RegisterActObjMenuUpdateHandler(int index, HLNAV_MenuUpdateHandler handler) {
    if (CommonNavigatorData* c = S_Common(); c && S_Valid(index)) c->menuUpdateHandlers[index] = handler;
}
void HLNAV_RegisterActObjPopupMenu(int index, void* menu) {
    if (CommonNavigatorData* c = S_Common(); c && S_Valid(index)) c->popupMenus[index] = menu;
}
void HLNAV_SetActObjCommonClientData(int index, void* record) {
    if (CommonNavigatorData* c = S_Common(); c && S_Valid(index)) c->clientData[index] = record;
}
void* HLNAV_GetActObjCommonClientData(int index) {
    CommonNavigatorData* c = S_Common();
    return c && S_Valid(index) ? c->clientData[index] : nullptr;
}

// ---- Windows ------------------------------------------------------------------------------------------

void* HLNAV_OpenNavigator(int index, int subType, void* menuBoxRec) {
    // Opens a navigator, or brings an open one of the same kind to the front. Null is therefore
    // not always a failure: it is also the answer when an existing window was shown instead of a
    // new one.
    DynArray* list = S_Navigators();
    if (!list) {
        ErrorLog(1, "HLNAV", "Checking for multiple navigator instances: %s", "Could not get list of navigators");
        return nullptr;
    }
    for (int i = 0; i < ARR_Count(list); ++i) {
        void* nav = ARR_Get(list, i);
        NavWinData* d = S_NavData(nav);
        if (!d) return nullptr;
        // Just a request with subtype 0 reuses a window; any other subtype gets a new one even if
        // the same object is already open.
        if (d->instanceType == index && subType == 0) {
            WIN_Show(nav);
            return nullptr;
        }
    }
    void* mainWin = WMGR_GetMainWin();
    void* window = CWIN_CWinLoad(mainWin, nullptr, "HLNAV", "Win1");
    if (!window) return nullptr;
    auto* d = static_cast<NavWinData*>(PTR_New(sizeof(NavWinData)));
    if (!d) {
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("Unable to open Navigator!");
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        RES_Destroy(window);
        return nullptr;
    }
    // The record has to be in the map before the handlers are set and the tree is built, since
    // both find their state through S_NavData.
    g_windows[window] = d;
    d->defPopupMenu = MENU_Load("HLNAV", "DefPopupMenu");
    d->subType = subType;
    d->menuBoxRec = menuBoxRec;
    RES_SetNfy(window, HLNAV_WinNfy);
    RES_SetNfy(S_NavChild(window, 0), HLNAV_PanelNfy);
    RES_SetNfy(S_DetailPanel(window), HLNAV_PanelNfy);
    RES_SetNfy(HLNAV_GetActObjTView(window), HLNAV_TViewNfy);
    if (void* splitter = PANEL_FindObject(window, "Splitter")) RES_SetNfy(splitter, HLNAV_SplitterNfy);
    if (void* gotoList = RES_GetChild(HLNAV_GetActObjDetailContainer(window, HLNAV_ACT_GOTO), 2))
        SPNL_SetOptions(gotoList, kGotoListScrollOptions);
    if (void* sec2 = PANEL_FindObject(window, "Sec2Panel"))
        if (void* org = PANEL_FindObject(sec2, "Organization")) RES_SetNfy(org, HLNAV_Sec2FieldNfy);
    WMGR_SetParentWin(window, mainWin, WMGR_GetMainPanel(), 3);
    // ARR_Append makes room and answers the index of the new slot, which is then filled directly.
    int at = ARR_Append(list, sizeof(void*));
    list->items[at] = window;
    // The new window is in the list by now, so a count of 1 means that it is the main navigator,
    // which loses one style bit. This comes before WIN_Init, while the window is still being set
    // up.
    if (ARR_Count(list) == 1) WIN_SetStyle(window, WIN_GetStyle(window) & ~0x100u);
    WIN_Init(window);
    CommonNavigatorData* c = S_Common();
    int counter = c ? ++c->openCounter : 1;
    // The first navigator gets the full tree whatever index was asked for. For example, asking for
    // the inbox with none open yet counts 1 and builds all five objects; asking for the work list
    // next counts 2 and builds that one alone.
    S_BuildTree(window, d, index, counter < 2 || index == HLNAV_ACT_ALL);
    // All details start hidden. The selection made below goes through S_SelectionDispatch, which
    // shows the container of the chosen object; an index without an activity node leaves nothing
    // selected and nothing shown.
    S_HideDetails(window);
    WIN_Show(window);
    HLNAV_SelectGivenActObjNode(window, index);
    return window;
}

// The main navigator is the first in the list, not a marked one, so it changes when
// S_CloseHandling moves another window into that slot.
void* HLNAV_GetMainNavWin() {
    DynArray* list = S_Navigators();
    return ARR_Count(list) > 0 ? ARR_Get(list, 0) : nullptr;
}
void* HLNAV_GetMainNavigatorWin() { return HLNAV_GetMainNavWin(); }

void HLNAV_ActivateMainNavigator(int index) {
    void* nav = HLNAV_GetMainNavWin();
    if (!nav) return;
    HLNAV_SelectGivenActObjNode(nav, index);
    WIN_Show(nav);
}

int HLNAV_IsWinNavigator(void* window) { return window && ARR_Find(S_Navigators(), window) >= 0 ? 1 : 0; }

int HLNAV_GetInstanceType(void* window) {
    NavWinData* d = S_NavData(window);
    return d ? d->instanceType : HLNAV_ACT_ALL;
}
// Two different answers for a missing instance: 5 without a window, 0 for a window that is not a
// navigator.
int HLNAV_GetInstanceSubType(void* window) {
    if (!window) return 5;
    NavWinData* d = S_NavData(window);
    return d ? d->subType : 0;
}
void* HLNAV_GetActObjTView(void* window) { return S_NavChild(S_NavChild(window, 0), 0); }
void* HLNAV_GetActObjDetailContainer(void* window, int index) {
    return S_Valid(index) ? S_NavChild(S_DetailPanel(window), index) : nullptr;
}
void* HLNAV_GetActObjPtr(void* window, int index) {
    NavWinData* d = S_NavData(window);
    return d && S_Valid(index) ? d->actNodes[index] : nullptr;
}
void* HLNAV_GetMenuBoxRec(void* window) {
    NavWinData* d = S_NavData(window);
    return d ? d->menuBoxRec : nullptr;
}
// Stores the pointer alone and releases nothing, so a caller that replaces a record stays
// responsible for the old one.
void HLNAV_SetMenuBoxRec(void* window, void* record) {
    if (NavWinData* d = S_NavData(window)) d->menuBoxRec = record;
}
void* HLNAV_GetDefPopupMenu(void* window) {
    NavWinData* d = S_NavData(window);
    return d ? d->defPopupMenu : nullptr;
}

int HLNAV_WinNfy(void* window, int event) {
    switch (event) {
    case 116:
        return 1;
    case KEV_ACTIVATE: {
        void* mainWin = WMGR_GetMainWin();
        CommonNavigatorData* c = S_Common();
        if (WMGR_IsMainWin(mainWin) && c && ARR_Count(S_Navigators()) > 0) {
            // The first activation just sets the flag, so a message already on the status bar
            // stays readable. Every later one clears the message and its highlight.
            if (!c->activated) {
                c->activated = 1;
            } else {
                STBAR_SetMessage1("");
                STBAR_UnHighLightMsg();
            }
        }
        // The default handling runs first because it may place the focus itself; the tree is made
        // the focus field after it and so has the last word.
        int r = CWIN_DefNfy(window, event);
        WMGR_SetFocusField(HLNAV_GetActObjTView(window));
        return r;
    }
    case KEV_CLOSING:
        // While the desktop quits the navigator goes with it without its own close handling.
        if (CWIN_GetQuitStatus(WMGR_GetMainWin()) != 1) S_CloseHandling(window);
        return CWIN_DefNfy(window, event);
    case 181:
        TVIEW_UnselectAll(HLNAV_GetActObjTView(window));
        return CWIN_DefNfy(window, event);
    // The choice goes to the menu bar's code, not straight to HLNAV_MItemSelected, with the item's
    // data passed on as a pointer. An event without a choice counts as handled.
    case KEV_MENU_CHOICE: {
        auto* choice = static_cast<MENU_Choice*>(RES_GetNfyData(window));
        return choice ? NMBAR_MItemSelected(window, choice->id, reinterpret_cast<void*>(choice->data)) : 1;
    }
    case KEV_WINDOW_COMMAND:
        // The close command is swallowed for the main navigator, so the user cannot close it this
        // way; the others go on to the default handling. Quitting the desktop does not depend on
        // this command.
        if (reinterpret_cast<intptr_t>(RES_GetNfyData(window)) == WIN_CLOSE_COMMAND && window == HLNAV_GetMainNavWin())
            return 1;
        return CWIN_DefNfy(window, event);
    case KEV_DESTROY:
        S_FreeWindowData(window);   // while the tree is still there
        return CWIN_DefNfy(window, event);
    default:
        return CWIN_DefNfy(window, event);
    }
}

// ---- Tree ---------------------------------------------------------------------------------------------

TVIEW_Node* HLNAV_AddActObjChildNode(int index, void* window, TVIEW_Node* parent, TVIEW_Node* after, void* icon,
                                     const char* label, const char* shortName, const char* statusName, void* data) {
    void* tview = HLNAV_GetActObjTView(window);
    if (!tview || !parent) return nullptr;
    TVIEW_Node* node = TVIEW_InsertNode(tview, parent, after, label ? label : "",
                                        S_NewItem(shortName, statusName, data, index));
    if (node && icon) TVIEW_SetNodeIcon(node, nullptr, icon);
    return node;
}

void* HLNAV_GetActObjNodePrivateData(void*, TVIEW_Node* node) {
    NavNodeItem* item = S_Item(node);
    return item ? item->privateData : nullptr;
}
int HLNAV_SetActObjNodePrivateData(void*, TVIEW_Node* node, void* data) {
    NavNodeItem* item = S_Item(node);
    if (!item) return 0;
    item->privateData = data;
    return 1;
}

// The one way to select a node from code. It clears the old selection, records the new and the
// previous node, and then lets the tree send its selection event, from which S_SelectionDispatch
// updates the detail side.
void HLNAV_SelectGivenNode(void* window, TVIEW_Node* node) {
    void* tview = HLNAV_GetActObjTView(window);
    if (!node || !tview) return;
    TVIEW_UnselectAll(tview);
    NavWinData* d = S_NavData(window);
    if (d) {
        // Recorded before TVIEW_SelectNode sends its event: the event handler then finds the node
        // already current and does not move the pair a second time. Selecting the current node
        // again makes both fields equal, so the details of its object are not hidden.
        d->prevSelected = d->selected;
        d->selected = node;
    }
    TVIEW_SetFocusNode(tview, node);
    TVIEW_SelectNode(tview, node, 1);
}

TVIEW_Node* HLNAV_GetActObjNode(void* window, int index) {
    NavWinData* d = S_NavData(window);
    return d && S_Valid(index) ? d->actNodes[index] : nullptr;
}

void HLNAV_SelectGivenActObjNode(void* window, int index) {
    void* tview = HLNAV_GetActObjTView(window);
    NavWinData* d = S_NavData(window);
    if (!tview || !d) return;
    if (S_Valid(index) && d->actNodes[index]) {
        HLNAV_SelectGivenNode(window, d->actNodes[index]);
    } else {
        TVIEW_UnselectAll(tview);
    }
}

// Changes the record alone. The tree's marking and the detail side stay as they are;
// HLNAV_SelectGivenNode is the call that moves all of them.
void HLNAV_SetSelectedActObjNode(void* window, TVIEW_Node* node) {
    if (NavWinData* d = S_NavData(window)) d->selected = node;
}
TVIEW_Node* HLNAV_GetSelectedActObjNode(void* window) {
    NavWinData* d = S_NavData(window);
    return d ? d->selected : nullptr;
}
void HLNAV_SetPrevSelectedActObjNode(void* window, TVIEW_Node* node) {
    if (NavWinData* d = S_NavData(window)) d->prevSelected = node;
}
TVIEW_Node* HLNAV_GetPrevSelectedActObjNode(void* window) {
    NavWinData* d = S_NavData(window);
    return d ? d->prevSelected : nullptr;
}
void HLNAV_SetLastQueriedNode(void* window, TVIEW_Node* node) {
    if (NavWinData* d = S_NavData(window)) d->lastQueried = node;
}
TVIEW_Node* HLNAV_GetLastQueriedNode(void* window) {
    NavWinData* d = S_NavData(window);
    return d ? d->lastQueried : nullptr;
}

// Reads the tree's own marking, not the window's record. The array is disposed of here, while the
// node in it still belongs to the tree. With several nodes marked the first is answered.
TVIEW_Node* HLNAV_GetNodeSelected(void* tview) {
    if (!tview) return nullptr;
    DynArray* nodes = TVIEW_GetSelNodes(tview);
    auto* node = ARR_Count(nodes) > 0 ? static_cast<TVIEW_Node*>(ARR_Get(nodes, 0)) : nullptr;
    ARR_Dispose(nodes);
    return node;
}

int HLNAV_GetCurSelectedActObj(void* window) {
    NavNodeItem* item = S_Item(HLNAV_GetSelectedActObjNode(window));
    return item ? item->actObj : HLNAV_ACT_ALL;
}

// Bit 2 of the node's flags forbids editing, so the sense is reversed. Flags of 5 become 7 with
// flag 0, and 7 becomes 5 again with flag 1; the other bits are kept.
void HLNAV_SetActObjNodeEditable(void*, TVIEW_Node* node, int flag) {
    if (!node) return;
    int f = TVIEW_GetNodeFlag(node);
    TVIEW_SetNodeFlag(node, flag ? (f & ~2) : (f | 2));
}

// Counts the siblings before the node, so the first one under a parent has index 0.
int HLNAV_GetActObjNodeIndex(void* window, TVIEW_Node* node) {
    void* tview = HLNAV_GetActObjTView(window);
    int n = 0;
    for (TVIEW_Node* p = TVIEW_GetRelative(tview, node, TVIEW_PREVIOUS, 0); p; p = TVIEW_GetRelative(tview, p, TVIEW_PREVIOUS, 0)) ++n;
    return n;
}

void HLNAV_ActObjChangeIcon(void* window, int index, void* closedIcon, void* openIcon) {
    auto* node = static_cast<TVIEW_Node*>(HLNAV_GetActObjPtr(window, index));
    if (!node) return;
    if (closedIcon || openIcon) TVIEW_SetNodeIcon(node, closedIcon, openIcon);
    HLNAV_UpdateActObjTView(window);
}

void HLNAV_UpdateActObjTView(void* window) {
    if (void* tview = HLNAV_GetActObjTView(window)) TVIEW_Update(tview);
}

// Compares without regard to case and without trailing blanks, so "Sales " and "sales" clash,
// while leading blanks count. Without a text the node's own label is tested and the node is
// skipped. With a text the node is compared too, so passing its present label answers 0.
int HLNAV_IsNodeLabelUnique(void* window, TVIEW_Node* node, const char* text) {
    void* tview = HLNAV_GetActObjTView(window);
    if (!node || !tview) return 1;
    auto trimmed = [](const char* s) {
        std::string t = s ? s : "";
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    std::string wanted = trimmed(text ? text : TVIEW_GetNodeText(node));
    TVIEW_Node* parent = TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0);
    // A node without a parent has no first child to start from; the search then begins at the node
    // and covers the siblings after it.
    for (TVIEW_Node* s = parent ? TVIEW_GetRelative(tview, parent, TVIEW_FIRST_CHILD, 0) : node; s;
         s = TVIEW_GetRelative(tview, s, TVIEW_NEXT, 0)) {
        if (!text && s == node) continue;
        if (STR_CompareNoCase(trimmed(TVIEW_GetNodeText(s)).c_str(), wanted.c_str()) == 0) return 0;
    }
    return 1;
}

void HLNAV_SetDefaultSelectedNode(int index, void* window, TVIEW_Node* node) {
    NavWinData* d = S_NavData(window);
    if (d && node && S_Valid(index)) d->defaultSelected[index] = node;
}

// ---- Names and texts ----------------------------------------------------------------------------------

void HLNAV_SetActObjShortName(void* window, int index, const char* text) {
    if (NavNodeItem* item = S_Item(static_cast<TVIEW_Node*>(HLNAV_GetActObjPtr(window, index)))) S_SetText(item->shortName, text);
}
void HLNAV_SetActObjStatusName(void* window, int index, const char* text) {
    if (NavNodeItem* item = S_Item(static_cast<TVIEW_Node*>(HLNAV_GetActObjPtr(window, index)))) S_SetText(item->statusName, text);
}
// The index serves as a check: nothing is written unless this window shows that activity object.
// The node's own index is not compared with it.
void HLNAV_SetActObjChildShortName(void* window, int index, TVIEW_Node* node, const char* text) {
    if (!HLNAV_GetActObjPtr(window, index)) return;
    if (NavNodeItem* item = S_Item(node)) S_SetText(item->shortName, text);
}
void HLNAV_SetActObjChildStatusName(void* window, int index, TVIEW_Node* node, const char* text) {
    if (!HLNAV_GetActObjPtr(window, index)) return;
    if (NavNodeItem* item = S_Item(node)) S_SetText(item->statusName, text);
}

// Shows the names of the selected node, whatever its object; the index just has to name an object
// that this window shows. S_SelectionDispatch passes the node's own index, so there the two agree.
int HLNAV_DisplayNodeTEds(void* window, int index) {
    NavNodeItem* item = S_Item(HLNAV_GetSelectedActObjNode(window));
    if (!HLNAV_GetActObjPtr(window, index) || !item) return 0;
    HLNAV_SetObjStatusStr(window, item->statusName, item->shortName);
    return 1;
}

// A null text leaves its field as it was, while an empty one clears it.
void HLNAV_SetObjStatusStr(void* window, const char* status, const char* shortText) {
    if (void* f = S_NavChild(window, 3); f && status) TED_SetText(f, status);
    if (void* f = S_NavChild(window, 2); f && shortText) TED_SetText(f, shortText);
}

// ---- Menus and notifications --------------------------------------------------------------------------

int HLNAV_IsNavSubMItem(int id) {
    for (int i = 0; i < 5; ++i)
        if (id >= 1558 + 17 * i && id <= 1572 + 17 * i) return 1;
    return 0;
}

namespace {
// Must use the same ranges as HLNAV_IsNavSubMItem. For id 1592 it answers 2, for 1590 it answers
// -1.
int S_RangeOwner(int id) {
    for (int i = 0; i < 5; ++i)
        if (id >= 1558 + 17 * i && id <= 1572 + 17 * i) return i;
    return -1;
}
}  // namespace

void HLNAV_OwnMenuCommand(void* window, int id);

// The navigator's own commands are tried first, then the object whose id block holds the command.
// The answer is 1 even if nobody took it, so an unknown id goes no further.
int HLNAV_MItemSelected(void* window, int id, void* text) {
    if (id >= HLNAV_MENU_FIRST && id <= HLNAV_MENU_LAST) {
        HLNAV_OwnMenuCommand(window, id);
        return 1;
    }
    int owner = S_RangeOwner(id);
    CommonNavigatorData* c = S_Common();
    if (owner >= 0 && c && c->menuHandlers[owner]) c->menuHandlers[owner](window, id, text);
    return 1;
}

// An object's menu needs all three of its registrations: the menu, the handler that prepares it
// and the one that carries out the choice. If one is missing the navigator's default menu is used
// instead.
void HLNAV_PopupMenuProcess(int index, void* window, void* data) {
    CommonNavigatorData* c = S_Common();
    if (!c || !S_Valid(index) || !c->menuUpdateHandlers[index] || !c->menuHandlers[index] || !c->popupMenus[index]) {
        HLNAV_DefPopupMenuProcess(window);
        return;
    }
    // The items are brought up to date before the menu appears, since MENU_Popup does not come
    // back until the user has finished with it.
    c->menuUpdateHandlers[index](window, c->popupMenus[index]);
    int choice = MENU_Popup(c->popupMenus[index], window);
    // Noted before the command runs, so that S_RightClick can tell a dismissed menu from a choice
    // and decide whether to go back to the earlier selection.
    HLNAV_SetLastMenuHasChoice(window, choice ? 1 : 0);
    if (choice) c->menuHandlers[index](window, choice, data);
}

namespace {
void S_DisableAll(void* menu) {
    for (int i = 0; i < MENU_GetCount(menu); ++i) {
        int id = MENU_GetItemId(menu, i);
        // Submenus are reached by the item's id, not its position, and are disabled through and
        // through before the item that opens them.
        if (void* sub = MENU_GetSubMenu(menu, id)) S_DisableAll(sub);
        MENU_SetItemEnabled(menu, id, 0);
    }
}
}  // namespace

// Prepares the part of the menu bar that belongs to one object, found from the submenu's first id.
// If the active navigator is working with that object its update handler sets the items; otherwise
// they are all disabled. Without an active navigator the menu is left as it is.
void HLNAV_UpdateActObjSubMenu(void* menu, int firstId) {
    void* active = WPNL_GetActive(WMGR_GetMainPanel());
    if (!active || !HLNAV_IsWinNavigator(active)) return;
    int owner = S_RangeOwner(firstId);
    if (owner < 0) return;
    bool belongs;
    int selected = HLNAV_GetCurSelectedActObj(active);
    // No object's node is selected, but a detail container may still be in view; the menu then
    // belongs to the object whose container is visible.
    if (selected == HLNAV_ACT_ALL) {
        void* container = HLNAV_GetActObjDetailContainer(active, owner);
        belongs = container && !VOBJ_IsHidden(container);
    } else {
        belongs = selected == owner;
    }
    CommonNavigatorData* c = S_Common();
    if (belongs && c && c->menuUpdateHandlers[owner]) c->menuUpdateHandlers[owner](active, menu);
    else if (!belongs) S_DisableAll(menu);
}

void HLNAV_SetLastMenuHasChoice(void* window, int flag) {
    if (NavWinData* d = S_NavData(window)) d->lastMenuHadChoice = flag;
}
int HLNAV_GetLastMenuHasChoice(void* window) {
    NavWinData* d = S_NavData(window);
    return d ? d->lastMenuHadChoice : 0;
}

// One window and every registered handler, whereas HLNAV_Synchronize tells one object's handler
// about each window that shows it. Handlers get the tree, not the window, and no node.
void HLNAV_Refresh(void* window) {
    CommonNavigatorData* c = S_Common();
    void* tview = HLNAV_GetActObjTView(window);
    if (!c || !tview) return;
    for (int i = 0; i < 5; ++i)
        if (c->handlers[i]) c->handlers[i](tview, 10074, nullptr);
}

void HLNAV_Synchronize(int index) {
    CommonNavigatorData* c = S_Common();
    DynArray* list = S_Navigators();
    if (!c || !S_Valid(index)) return;
    for (int i = 0; i < ARR_Count(list); ++i) {
        void* nav = ARR_Get(list, i);
        void* tview = HLNAV_GetActObjTView(nav);
        NavWinData* d = S_NavData(nav);
        if (!tview || !d) return;
        // A navigator of another single object has no nodes of this one, so its tree is passed
        // over.
        if ((d->instanceType == index || d->instanceType == HLNAV_ACT_ALL) && c->handlers[index])
            c->handlers[index](tview, 10073, nullptr);
    }
}

// ---- Section-2 field ----------------------------------------------------------------------------------

const char* HLNAV_GetSec2FieldValue(void* window) {
    void* panel = window ? PANEL_FindObject(window, "Sec2Panel") : nullptr;
    void* field = panel ? PANEL_FindObject(panel, "Organization") : nullptr;
    return field ? TED_GetText(field) : nullptr;
}
void HLNAV_SetSec2FieldValue(void* window, const char* text) {
    void* panel = window ? PANEL_FindObject(window, "Sec2Panel") : nullptr;
    if (void* field = panel ? PANEL_FindObject(panel, "Organization") : nullptr) TED_SetText(field, text ? text : "");
}

// The array of open windows is made for this call and disposed of here. It may hold windows of
// other kinds, so each is checked before its field is set.
void HLNAV_SetAllSec2FieldValues(void* window, const char* text) {
    DynArray* open = NMBAR_BuildOWArray(window);
    for (int i = 0; i < ARR_Count(open); ++i)
        if (void* w = ARR_Get(open, i); HLNAV_IsWinNavigator(w)) HLNAV_SetSec2FieldValue(w, text);
    ARR_Dispose(open);
}

// The section-2 field: its text goes to every navigator when it loses the focus or is accepted.
int HLNAV_Sec2FieldNfy(void* field, int event) {
    int r = TED_DefNfy(field, event);
    if (event == KEV_FOCUS_OUT || event == KEV_TEXT_CHANGED) {
        // The text is copied first because this field is itself among those set below, so the
        // pointer from TED_GetText should not be relied on while they change.
        std::string text = TED_GetText(field);
        HLNAV_SetAllSec2FieldValues(WMGR_GetMainWin(), text.c_str());
    }
    return r;
}

// ---- Tree events ----------------------------------------------------------------------------------------

namespace {

// Brings the detail side in line with the node in the window's record, so that record must be up
// to date before the call. Each way out after the wait state is switched on has to switch it off
// again.
void S_SelectionDispatch(void* tview) {
    void* window = VOBJ_GetWindow(tview);
    NavWinData* d = S_NavData(window);
    TVIEW_Node* node = d ? d->selected : nullptr;
    if (!node) return;
    WMGR_SetWaitState(window, 1);
    TVIEW_Node* prev = d->prevSelected;
    NavNodeItem* item = S_Item(node);
    if (!item || item->actObj == HLNAV_ACT_ALL) {
        S_HideDetails(window);
        WMGR_SetWaitState(window, 0);
        return;
    }
    int index = item->actObj;
    HLNAV_DisplayNodeTEds(window, index);
    NavNodeItem* prevItem = S_Item(prev);
    // Within one object the container stays in view and just its contents change, which avoids a
    // flicker. Coming from another object, or from no node, everything is hidden first.
    if (!prevItem || prevItem->actObj != index) S_HideDetails(window);
    CommonNavigatorData* c = S_Common();
    if (c && c->handlers[index]) {
        // The handler fills the container before it is shown. An object without a handler gets no
        // container shown at all.
        c->handlers[index](tview, KEV_NODE_SELECTED, node);
        if (void* container = HLNAV_GetActObjDetailContainer(window, index)) VOBJ_Show(container);
        if (index == HLNAV_ACT_BOOKMARKS || index == HLNAV_ACT_WORKLIST)
            if (void* sec2 = PANEL_FindObject(window, "Sec2Panel")) VOBJ_Show(sec2);
    }
    WMGR_SetWaitState(window, 0);
}

// The window's record must let go of the node before it disappears, as later events would follow
// these pointers. After that the item is released in the same way as in S_FreeNodeItems; clearing
// it on the node keeps it from being released twice.
void S_NodeDeleted(void* tview, TVIEW_Node* node) {
    void* window = VOBJ_GetWindow(tview);
    if (NavWinData* d = S_NavData(window)) {
        if (d->prevSelected == node) d->prevSelected = nullptr;
        if (d->lastQueried == node) d->lastQueried = nullptr;
        if (d->selected == node) d->selected = nullptr;
        for (auto& n : d->actNodes)
            if (n == node) n = nullptr;
    }
    NavNodeItem* item = S_Item(node);
    if (!item) return;
    if (item->actObj == HLNAV_ACT_GOTO) GOTO_DestroyNodeData(item->privateData);
    if (item->actObj == HLNAV_ACT_BFUNC) BHNAV_DestroyNodeData(item->privateData);
    TVIEW_SetNodeItem(node, nullptr);
    PTR_Dispose(item);
}

// The folder icon of a node whose parent is the GoTo or work-list activity node, or of the
// business-areas activity node itself, follows its expansion.
void S_FolderIcon(void* window, TVIEW_Node* node, bool open) {
    NavWinData* d = S_NavData(window);
    if (!d) return;
    void* tview = HLNAV_GetActObjTView(window);
    TVIEW_Node* parent = TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0);
    bool folder = node == d->actNodes[HLNAV_ACT_BFUNC] ||
                  (parent && (parent == d->actNodes[HLNAV_ACT_GOTO] || parent == d->actNodes[HLNAV_ACT_WORKLIST]));
    if (folder) TVIEW_SetNodeIcon(node, nullptr, RES_Get("HLNAV", open ? "OpenFolderIcon" : "CloseFolderIcon"));
}

// Declared ahead because S_ClientAreaClick uses it before its definition.
bool S_DraggedWithMouse(void* tview);

// Expanding or collapsing is asked of the tree's procedure (214, 212), which sets the folder icon.
void S_Toggle(void* tview, TVIEW_Node* node) { TVIEW_RequestExpand(tview, node, TVIEW_IsExpanded(node) ? 0 : 1); }

// A request to expand (214) or collapse (212) the hit node: ignored when the selected node or the
// hit node is the root; otherwise the folder icon follows, the kit expands or collapses and the
// tree is redrawn (and its scroll bar follows an expansion).
int S_ExpandRequest(void* tview, int event) {
    TVIEW_Node* node = TVIEW_GetRequestNode(tview);
    void* window = VOBJ_GetWindow(tview);
    TVIEW_Node* root = TVIEW_GetRoot(tview);
    if (!node || node == root || HLNAV_GetSelectedActObjNode(window) == root) return 1;
    bool open = event == KEV_TVIEW_EXPAND;
    S_FolderIcon(window, node, open);
    int r = TVIEW_DetailDefNfy(tview, event);
    TVIEW_Update(tview);
    if (open) OICOM_UpdateScrollbar(tview);
    return r;
}

// A click in the client area: with the right button the selected node is shown, the navigator's
// own menu pops up once the button is released, and the node is selected again.
int S_ClientAreaClick(void* tview) {
    int r = TVIEW_DetailDefNfy(tview, KEV_TVIEW_CLIENT_CLICK);
    if (EVT_GetButton() != 3) return r;
    void* window = VOBJ_GetWindow(tview);
    TVIEW_Node* selected = HLNAV_GetSelectedActObjNode(window);
    if (selected) TVIEW_ShowNode(tview, selected);
    // Called for its wait alone: it returns when the button is up, and whether the mouse moved
    // does not matter here.
    S_DraggedWithMouse(tview);
    HLNAV_DefPopupMenuProcess(window);
    // A command from the menu may have closed the navigator, so the tree is checked before it is
    // used again.
    if (selected && RES_IsLive(tview)) HLNAV_SelectGivenNode(window, selected);
    return r;
}

// The mouse moved while its button is held after a press: a drag.
bool S_DraggedWithMouse(void* tview) {
    EVT_BeginTrack(tview);
    bool moved = false;
    VOBJ_Point point{};
    while (EVT_TrackMouse(&point)) moved = true;
    EVT_EndTrack();
    return moved;
}

// The right button: the node is selected and its activity object's menu pops up; a menu left
// without a choice gives the selection back to the node selected before.
void S_RightClick(void* tview, TVIEW_Node* node) {
    void* window = VOBJ_GetWindow(tview);
    TVIEW_Node* before = HLNAV_GetSelectedActObjNode(window);
    // Selected before the menu opens, because the menu's update handler and the names shown depend
    // on the current selection.
    if (node != before) HLNAV_SelectGivenNode(window, node);
    NavNodeItem* item = S_Item(node);
    // The root node carries HLNAV_ACT_ALL and so has no menu here.
    if (!item || item->actObj < 0 || item->actObj > 4) return;
    HLNAV_PopupMenuProcess(item->actObj, window, nullptr);
    if (!HLNAV_GetLastMenuHasChoice(window) && before && before != node) HLNAV_SelectGivenNode(window, before);
}

// A business-function node (of the hierarchy's object) that opens its business function.
bool S_OpensBFunc(void* tview, TVIEW_Node* node) {
    NavNodeItem* item = S_Item(node);
    return item && item->actObj == HLNAV_ACT_BFUNC && BHNAV_IsBFuncNode(tview, node);
}

// A node of the business functions below their activity node: its label is renamed in place.
bool S_RenamedInPlace(void* tview, TVIEW_Node* node) {
    NavNodeItem* item = S_Item(node);
    NavNodeItem* parent = S_Item(TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0));
    return item && parent && item->actObj == HLNAV_ACT_BFUNC && parent->actObj == HLNAV_ACT_BFUNC;
}

// A click on a node (216): a double click on the icon of a business function opens it; any other
// left double click, or a left click on the expander, opens or closes a node that has children (a
// double click selects it first); a left click on a node not selected selects it through the
// navigator, on the selected node's label selects it again (a business area or function is then
// renamed in place); the right button selects the node and pops its activity object's menu up.
int S_NodeClick(void* tview) {
    auto* node = static_cast<TVIEW_Node*>(RES_GetNfyData(tview));
    if (!node) return 1;
    STBAR_SetMessage1("");
    void* window = VOBJ_GetWindow(tview);
    if (EVT_GetButton() == 3) {
        S_RightClick(tview, node);
        return 1;
    }
    if (EVT_GetButton() != 1) return 1;
    int part = TVIEW_GetHitPart(tview);
    bool twice = EVT_IsDoubleClick() != 0;
    // Tested before the general double click, since a business function with children would
    // otherwise expand instead of opening.
    if (twice && part == TVIEW_HIT_ICON && S_OpensBFunc(tview, node)) {
        BHNAV_GotoSelectedBFuncNode(tview, node);
        return 1;
    }
    if ((twice || part == TVIEW_HIT_EXPANDER) && TVIEW_GetChildCount(node) > 0) {
        // A click on the expander alone does not move the selection, so a branch can be opened
        // while the details of another node stay in view.
        if (twice && node != HLNAV_GetSelectedActObjNode(window)) HLNAV_SelectGivenNode(window, node);
        S_Toggle(tview, node);
        return 1;
    }
    // A double click on a node without children ends here, so it does not select the node a second
    // time.
    if (twice) return 1;
    // The selected business area or function pressed on its label: the kit's default renames it
    // in place.
    if (node == HLNAV_GetSelectedActObjNode(window) && part == TVIEW_HIT_LABEL && S_RenamedInPlace(tview, node))
        return TVIEW_DefNfy(tview, KEV_TVIEW_NODE_CLICK);
    if (node != HLNAV_GetSelectedActObjNode(window) || part == TVIEW_HIT_LABEL) HLNAV_SelectGivenNode(window, node);
    return 1;
}

// The nodes a user sees, in order: the children of the invisible root and, depth first, the
// children of every expanded node.
void S_ShownNodes(void* tview, TVIEW_Node* parent, std::vector<TVIEW_Node*>& out) {
    for (int i = 0; i < TVIEW_GetChildCount(parent); ++i) {
        TVIEW_Node* child = TVIEW_GetRelative(tview, parent, TVIEW_CHILD, i);
        if (!child) continue;
        out.push_back(child);
        // A collapsed node is listed but its children are not, so moving down goes to its next
        // sibling as it does on the screen.
        if (TVIEW_IsExpanded(child)) S_ShownNodes(tview, child, out);
    }
}


// A typed character, Up, Down, Home or End: the focus moves among the shown nodes and the node
// reached is selected through the navigator.
void S_MoveSelection(void* tview, int key) {
    std::vector<TVIEW_Node*> shown;
    S_ShownNodes(tview, TVIEW_GetRoot(tview), shown);
    if (shown.empty()) return;
    void* window = VOBJ_GetWindow(tview);
    TVIEW_Node* current = HLNAV_GetSelectedActObjNode(window);
    // Before anything has been selected through the navigator, the tree's own focus node is the
    // starting point.
    if (!current) current = TVIEW_GetFocusNode(tview);
    auto at = std::find(shown.begin(), shown.end(), current);
    // A current node hidden in a collapsed branch is not in the list; the first shown node then
    // stands in for it.
    size_t index = at == shown.end() ? 0 : static_cast<size_t>(at - shown.begin());
    size_t target = index;
    if (key == kKitUp) target = index > 0 ? index - 1 : 0;
    else if (key == kKitDown) target = index + 1 < shown.size() ? index + 1 : index;
    else if (key == kKitHome) target = 0;
    else if (key == kKitEnd) target = shown.size() - 1;
    else {
        // A character: the next shown node whose label begins with it.
        int wanted = std::tolower(EVT_GetChar());
        // Starts after the current node and wraps round, reaching the current one last. With four
        // nodes and index 2 it tries 3, 0, 1, 2, so typing the same letter again walks through all
        // the matches.
        for (size_t step = 1; step <= shown.size(); ++step) {
            size_t i = (index + step) % shown.size();
            std::string label = TVIEW_GetNodeText(shown[i]);
            size_t first = label.find_first_not_of(' ');
            if (first != std::string::npos && std::tolower(static_cast<unsigned char>(label[first])) == wanted) {
                target = i;
                break;
            }
        }
    }
    // Nothing is selected again at either end or when no label matches, so the handlers do not run
    // without need.
    if (shown[target] != current) HLNAV_SelectGivenNode(window, shown[target]);
}

// Left: an expanded node closes, else its parent is selected. Right: a closed node opens, an open
// one selects its first child.
void S_LeftRight(void* tview, int key) {
    void* window = VOBJ_GetWindow(tview);
    TVIEW_Node* node = HLNAV_GetSelectedActObjNode(window);
    if (!node) return;
    bool hasChildren = TVIEW_GetChildCount(node) > 0;
    if (key == kKitLeft) {
        if (hasChildren && TVIEW_IsExpanded(node)) {
            TVIEW_RequestExpand(tview, node, 0);
        } else if (TVIEW_Node* parent = TVIEW_GetRelative(tview, node, TVIEW_PARENT, 0);
                   parent && parent != TVIEW_GetRoot(tview)) {
            HLNAV_SelectGivenNode(window, parent);
        }
        return;
    }
    if (!hasChildren) return;
    if (TVIEW_IsExpanded(node)) {
        HLNAV_SelectGivenNode(window, TVIEW_GetRelative(tview, node, TVIEW_CHILD, 0));
    } else {
        TVIEW_RequestExpand(tview, node, 1);
    }
}

// The keys that are the window's, not the tree's: Tab in all its forms moves the focus on (a
// person without a mouse leaves the tree so), and Shift+F10 and the Menu key open the pop-up menu
// of the node in hand.
bool S_TreeLeavesKey() {
    // Tab is let through with any modifiers, while Shift+F10 and the Menu key must match exactly;
    // Ctrl+Shift+F10, for example, stays with the tree.
    int key = EVT_GetKey();
    unsigned mods = EVT_GetModifiers() & EVT_MOD_MASK;
    return key == KEY_CODE_TAB || (key == kKitF10 && mods == EVT_MOD_SHIFT) || (key == kKitMenu && mods == 0);
}

// The keyboard table of the tree: 1 when the key was the tree's.
int S_TreeKey(void* tview) {
    // Without the focus the key belongs to something else, such as the editor of a label, and goes
    // to the kit.
    if (!VOBJ_HasFocus(tview, 0) || S_TreeLeavesKey()) return TVIEW_DefNfy(tview, KEV_KEY);
    // From here on the key counts as used even if no case below acts on it, so it does not reach
    // the window as well.
    VOBJ_ConsumeKey(tview);
    if (EVT_GetModifiers() & ~static_cast<unsigned>(EVT_MOD_MASK)) return 1;
    int key = EVT_GetKey();
    switch (key) {
    case kKitChar: case kKitHome: case kKitUp: case kKitDown: case kKitEnd:
        STBAR_SetMessage1("");
        S_MoveSelection(tview, key);
        return 1;
    case kKitLeft: case kKitRight:
        S_LeftRight(tview, key);
        return 1;
    case kKitCtrlChar: case KEY_CODE_DELETE: case KEY_CODE_ENTER:
        // Editing and opening keys act on the business functions only.
        BHNAV_TreeKey(tview);
        return 1;
    default:
        return 1;
    }
}

// A drag over a navigator's tree: the record learns the tree and the activity object of the node
// under the mouse; an item is refused over any object but the business functions.
bool S_DragOverRefused(void* tview) {
    NavDragInfo* info = HLNAV_GetDragInfo();
    if (!info) return false;
    info->dropTView = tview;
    TVIEW_Node* node = HLNAV_GetNodeUnderMouse(tview);
    // Over the empty part of the tree the selected node stands for the target.
    if (!node) node = HLNAV_GetSelectedActObjNode(VOBJ_GetWindow(tview));
    NavNodeItem* item = S_Item(node);
    info->targetActObj = item ? item->actObj : HLNAV_ACT_ALL;
    HLNAV_SetLastQueriedNode(VOBJ_GetWindow(tview), node);
    DND_Drag* drag = DND_GetDrag();
    // Just drags of the hierarchy's own type are judged here; any other kind passes and is left to
    // the drop handling.
    bool itemDrag = drag && drag->type && std::strcmp(drag->type, BHNAV_DRAG_TYPE) == 0;
    return itemDrag && info->targetActObj != HLNAV_ACT_BFUNC;
}

// After a drop the record waits for the next drag.
void S_DragDone(void* tview) {
    HLNAV_SetLastQueriedNode(VOBJ_GetWindow(tview), nullptr);
    if (NavDragInfo* info = HLNAV_GetDragInfo()) {
        info->copy = -1;
        info->nodeData = nullptr;
        info->dropTView = nullptr;
    }
}

// Whether a node besides the given one is marked selected in the tree.
bool S_OthersSelected(void* tview, TVIEW_Node* node) {
    DynArray* selected = TVIEW_GetSelNodes(tview);
    bool others = false;
    for (int i = 0; i < ARR_Count(selected) && !others; ++i) others = ARR_Get(selected, i) != node;
    ARR_Dispose(selected);
    return others;
}

}  // namespace

// The drag record is filled completely before the drag starts, because the drag-over events read
// it. It keeps the pointer to the node data, so that data has to stay valid until the drop is
// done.
void HLNAV_BeginDragToNavigator(void* window, int sourceActObj, int targetActObj, void* nodeData, int copy) {
    NavDragInfo* info = HLNAV_GetDragInfo();
    if (!nodeData || !window || !info) return;
    void* tview = HLNAV_GetActObjTView(window);
    info->nodeData = nodeData;
    info->targetActObj = targetActObj;
    info->sourceActObj = sourceActObj;
    info->copy = copy;
    info->sourceTView = tview;
    info->dropTView = nullptr;
    void* focus = VOBJ_GetFocus();
    // The drag starts from the focused object if that lies in this window, for instance in a
    // detail list, and otherwise from the tree.
    void* source = focus && VOBJ_GetWindow(focus) == window ? focus : tview;
    if (source) DND_BeginDrag(source, BHNAV_DRAG_TYPE, nodeData);
}

TVIEW_Node* HLNAV_GetNodeUnderMouse(void* tview) { return tview ? TVIEW_GetHit(tview) : nullptr; }

int HLNAV_TViewNfy(void* tview, int event) {
    switch (event) {
    case KEV_DRAG_OVER:
        // A GoTo item or a business-function node dragged toward the Business Functions tree.
        if (S_DragOverRefused(tview)) {
            DND_Accept(tview, 0);
            return 1;
        }
        if (BHNAV_HandleTreeDrop(tview, event)) return 1;
        return TVIEW_DefNfy(tview, event);
    case KEV_DROP: {
        // The drop is carried out first, since S_DragDone clears the node data and the copy value
        // that it may need.
        int r = BHNAV_HandleTreeDrop(tview, event) ? 1 : TVIEW_DefNfy(tview, event);
        S_DragDone(tview);
        return r;
    }
    case KEV_FOCUS_OUT:
        HLNAV_TViewNfyFocusLost(tview, nullptr);
        return 1;
    case KEV_EDIT_BEGIN: {
        HLNAV_SetLastFocusWgt(tview);
        // The kit sets up its editor first; the call below then gives that editor the full label.
        int r = TVIEW_DefNfy(tview, event);
        // A business area or function's editor holds its label whole, however long.
        TVIEW_Node* node = TVIEW_GetFocusNode(tview);
        if (node && S_Item(node) && S_Item(node)->actObj == HLNAV_ACT_BFUNC && node != TVIEW_GetRoot(tview))
            BHEDT_EditWholeLabel(tview, TVIEW_GetNodeText(node));
        return r;
    }
    case KEV_NODE_SELECTED: {
        // A selection made by the user (the script's node command) goes through the navigator.
        auto* node = static_cast<TVIEW_Node*>(RES_GetNfyData(tview));
        if (node && S_OthersSelected(tview, node)) {
            // One node at a time: the tree's mode keeps earlier selections, the navigator does not.
            TVIEW_UnselectAll(tview);
            TVIEW_SelectNode(tview, node, 1);   // sends this event again, with the node alone
            // The event sent by the line above has already updated the record and the details, so
            // this outer one stops here.
            return 1;
        }
        void* window = VOBJ_GetWindow(tview);
        NavWinData* d = S_NavData(window);
        // Catches selections that did not come through HLNAV_SelectGivenNode. Those that did have
        // the node recorded already, and moving the pair again would lose the previous node.
        if (d && node && node != d->selected) {
            d->prevSelected = d->selected;
            d->selected = node;
        }
        int r = TVIEW_DefNfy(tview, event);
        // Runs after the kit has handled the selection and the record is current. The handler of
        // the activity object is called from here.
        S_SelectionDispatch(tview);
        return r;
    }
    case KEV_FOCUS_IN: {
        int r = TVIEW_DefNfy(tview, event);
        WMGR_SetFocusField(tview);
        return r;
    }
    case KEV_EDIT_END: {
        // A business area or function renamed in place.
        int r = TVIEW_DefNfy(tview, event);
        TVIEW_Node* node = TVIEW_GetFocusNode(tview);
        if (node && S_Item(node) && S_Item(node)->actObj == HLNAV_ACT_BFUNC && node != TVIEW_GetRoot(tview))
            BHNAV_DisplayNodeInfo(tview, node);
        // The editing is over, so Enter in a panel must no longer be taken as the end of it.
        HLNAV_SetLastFocusWgt(nullptr);
        return r;
    }
    case KEV_MOUSE_DOWN: {
        // A node of the business functions pressed and moved with the left button is dragged.
        // A person's press names no node: the one under the pointer is the tree's hit.
        auto* pressed = static_cast<TVIEW_Node*>(RES_GetNfyData(tview));
        if (!pressed) pressed = TVIEW_GetHit(tview);
        // The press is then a drag, not a click: the node is selected first, no click follows.
        if (EVT_GetButton() == 1 && pressed && S_Item(pressed) && S_Item(pressed)->actObj == HLNAV_ACT_BFUNC &&
            S_DraggedWithMouse(tview)) {
            VOBJ_ConsumeMouse(tview);
            void* window = VOBJ_GetWindow(tview);
            if (pressed != HLNAV_GetSelectedActObjNode(window)) HLNAV_SelectGivenNode(window, pressed);
            // Selecting the node runs the object's handler, so the tree is checked before the drag
            // begins. Ctrl held at this point makes it a copy.
            if (RES_IsLive(tview)) BHNAV_BeginDragNode(tview, pressed, (EVT_GetModifiers() & EVT_MOD_CTRL) ? 1 : 0);
            return 1;
        }
        // The detail side is told that it loses the focus before the kit handles the press, and
        // thus before the selection can change under it.
        if (void* detail = S_DetailPanel(VOBJ_GetWindow(tview))) RES_Notify(detail, KEV_FOCUS_OUT);
        return TVIEW_DefNfy(tview, event);
    }
    case KEV_TVIEW_NODE_CLICK:
        return S_NodeClick(tview);
    case KEV_TVIEW_VIEW_CHANGE:
        HLNAV_TViewNfyViewChange(tview);
        return 1;
    case KEV_KEY:
        return S_TreeKey(tview);
    case KEV_TVIEW_COLLAPSE:   // also the drawing of a node, which has no request node
        if (!TVIEW_GetRequestNode(tview)) return TVIEW_DefNfy(tview, event);
        return S_ExpandRequest(tview, event);
    case KEV_TVIEW_EXPAND:
        return S_ExpandRequest(tview, event);
    case KEV_TVIEW_EDIT_ASKED:
    case KEV_TVIEW_EDIT_TOLD: {
        // A label edit asked for a node other than the selected one is left alone.
        auto* node = static_cast<TVIEW_Node*>(RES_GetNfyData(tview));
        // Editing is thus limited to the node that the navigator regards as selected, which keeps
        // the label being edited and the details in view together.
        if (node != HLNAV_GetSelectedActObjNode(VOBJ_GetWindow(tview))) return 1;
        return TVIEW_DetailDefNfy(tview, event);
    }
    case KEV_TVIEW_CLIENT_CLICK:
        return S_ClientAreaClick(tview);
    case KEV_NODE_DELETED: {
        S_NodeDeleted(tview, static_cast<TVIEW_Node*>(RES_GetNfyData(tview)));
        return 1;
    }
    default:
        return TVIEW_DefNfy(tview, event);
    }
}

// Serves both the tree panel and the detail panel. Tab is used up here without any further action,
// and Enter may have to finish a label edit that is under way in the tree.
int HLNAV_PanelNfy(void* panel, int event) {
    if (event == KEV_KEY && EVT_GetKey() == KEY_CODE_TAB) {
        VOBJ_ConsumeKey(panel);
        return 1;
    }
    if (event == KEV_KEY && EVT_GetKey() == KEY_CODE_ENTER) {
        // Enter while a node's label is edited ends the editing in its tree.
        void* tview = HLNAV_GetLastFocusWgt();
        if (tview && TVIEW_GetEditState(tview) == TVIEW_EDIT_LABEL) {
            VOBJ_ConsumeKey(panel);
            // The focus goes back to the tree before the edit is ended, so the keyboard is not
            // left with an editor that is about to disappear.
            VOBJ_SetFocus(tview);
            TVIEW_EndLabelEdit(tview, 1);
            HLNAV_SetLastFocusWgt(nullptr);
            return 1;
        }
        // With no edit under way the panel acts on Enter first; the key is then used up so that
        // nothing further out acts on it again.
        int r = PANEL_DefNfy(panel, event);
        VOBJ_ConsumeKey(panel);
        return r;
    }
    return PANEL_DefNfy(panel, event);
}

// ---- The save-on-exit flag (kept in the shared record) --------------------------------------------------

int HLNAV_GetSaveOnExitState() {
    CommonNavigatorData* c = S_Common();
    return c ? c->saveOnExit : 0;
}
// Any value other than zero is stored as 1. Without a shared record the setting is dropped, and
// HLNAV_GetSaveOnExitState answers 0.
void HLNAV_SetSaveOnExitState(int flag) {
    if (CommonNavigatorData* c = S_Common()) c->saveOnExit = flag ? 1 : 0;
}
