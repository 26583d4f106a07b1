// The menu box: a host menu shown as a Go To style tree and code lists ("mbox.bin"), over a table
// view taken over from a jump. Every entry the user opens is executed as an action against that
// view: a new view opens its table window, a view already shown refreshes the windows over it.
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/goto_db.h"
#include "dkl/shell/hlnav.h"
#include "dkl/tools/mbox.h"
#include "dkl/datawin/oicom.h"
#include "dkl/shell/dkl_bits.h"
#include "platform/rlx/rlx.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"

namespace {

using dkl_bits::TryInDkl;

using dkl_bits::InfoAlert;

constexpr int kJumpAction = 1044, kOpenAction = 1008;
constexpr int kSplitMargin = 40;
constexpr const char* kMBoxTitle = "Menu Box";
constexpr const char* kNoTableWindow = "Open a table window to show its application's menu box";

// Client data of the menu box window. It owns the view, which is closed and the record deleted on
// KEV_DESTROY.
struct MBoxData {
    GTIVIEW view = nullptr;
    std::string app;
    void* rootItem = nullptr;   // the "MBox Root" node's item; the others are navigator items
};

MBoxData* S_Data(void* mbox) { return mbox ? static_cast<MBoxData*>(RES_GetClient(mbox)) : nullptr; }

// The jump action on the table window's view: the new, initialised window (not shown), or null.
void* S_JumpToTableWin(void* tableWin) {
    GTIVIEW view = tableWin ? TWIN_GetTableView(tableWin) : nullptr;
    if (!view) return nullptr;
    void* mainWin = WMGR_GetMainWin();
    void* jumped = nullptr;
    // A null table name becomes an empty string, since a std::string cannot be built from null.
    const std::string table = GtiGetTableName(view) ? GtiGetTableName(view) : "";
    bool ok = TryInDkl([&] {
        if (GtiSetActionRequest(view, kJumpAction) != 0 || GtiSetNthField(view, 1, table.c_str(), nullptr) != 0)
            ERR_FailSilent();
        WMGR_SetWaitState(mainWin, 1);
        RES_Notify(tableWin, 10003);
        jumped = TWIN_Jump(tableWin, table.c_str());
        WMGR_SetWaitState(mainWin, 0);
        // A jump that gives no window is not treated as an error here: ok stays true and the
        // caller gets null without the alert.
        if (!jumped) return;
        WMGR_SetWaitState(mainWin, 1);
        WIN_Init(jumped);
        RES_NotifyData(jumped, 10001, nullptr);
        WMGR_SetWaitState(mainWin, 0);
    });
    // Repeated outside the guarded block, because a failure inside can leave it before the wait
    // state is switched off.
    WMGR_SetWaitState(mainWin, 0);
    if (!ok) {
        InfoAlert("executing a Jump action in Menu box");
        return nullptr;
    }
    return jumped;
}

// The jumped window's view, moved to its cursor position and detached; the window is closed.
GTIVIEW S_TakeView(void* jumped, std::string* app) {
    GTIVIEW view = TWIN_GetTableView(jumped);
    GtiSetCursorPos(view, TWIN_GetCursorPos(jumped), nullptr);
    const char* name = CWIN_GetLogicalAppName(jumped);
    *app = name ? name : "";
    // The view is detached before the window is closed, so the window no longer holds it and the
    // caller takes it over. The cursor position and the application name have to be read before
    // the close.
    TWIN_SetTableView(jumped, nullptr);
    WIN_Close(jumped);
    return view;
}

// The panel's children are used by index: 0 and 1 are the search fields, 2 is the code list and 3
// holds the two order buttons.
void* S_ListPanel(void* mbox) { return RES_GetChild(RES_GetChild(mbox, 1), 0); }

int S_SearchNfy(void* ted, int event) {
    void* panel = RES_GetParent(ted);
    // The second argument tells the fields apart: 1 for the panel's first field, 0 for the second.
    // The character still goes on to GOTO_SearchTEdNfy below.
    if (event == KEV_CHAR) GOTO_SyncLBoxes(RES_GetChild(panel, 2), RES_GetChild(panel, 0) == ted ? 1 : 0, ted);
    if (event == KEV_TEXT_CHANGED) {
        MBOX_OpenSelected(VOBJ_GetWindow(ted));
        return 1;
    }
    return GOTO_SearchTEdNfy(ted, event);
}

int S_MBoxListNfy(void* lbox, int event) {
    if (event == KEV_DOUBLE_CLICK) {
        MBOX_OpenSelected(VOBJ_GetWindow(lbox));
        return 1;
    }
    return GOTO_LBoxNfy(lbox, event);
}

// The buttons sit one level deeper than the search fields, so the list panel is the parent's
// parent. The first button passes 1 and the second 0, as the two search fields do.
int S_OrderNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        void* panel = RES_GetParent(RES_GetParent(button));
        GOTO_SyncLBoxes(RES_GetChild(panel, 2), RES_GetChild(RES_GetParent(button), 0) == button ? 1 : 0, nullptr);
        return 1;
    }
    return BUT_DefNfy(button, event);
}

int S_SplitterNfy(void* splitter, int event) {
    if (event == KEV_MOUSE_DOWN) {
        MBOX_DragSplitter(splitter);
        return 1;
    }
    return PANEL_DefNfy(splitter, event);
}

// Frees a node's item: the root's node item, or a list node's navigator item with its GoTo data.
void S_FreeNode(void* tree, TVIEW_Node* node) {
    // A node whose item is already cleared is skipped, so a later KEV_NODE_DELETED for a node
    // freed by S_FreeSubtree does nothing.
    void* item = node ? TVIEW_GetNodeItem(node) : nullptr;
    if (!item) return;
    MBoxData* data = S_Data(VOBJ_GetWindow(tree));
    // The two kinds of item are freed by different calls, and only the comparison with rootItem
    // tells them apart.
    if (data && item == data->rootItem) {
        OICOM_FreeNodeItem(static_cast<OICOM_NodeItem*>(item));
    } else {
        GOTO_DestroyNodeData(HLNAV_GetActObjNodePrivateData(tree, node));
        PTR_Dispose(item);
    }
    TVIEW_SetNodeItem(node, nullptr);
}

// Goes depth first: the items of the children are freed before the node's own.
void S_FreeSubtree(void* tree, TVIEW_Node* node) {
    for (int i = 0; i < TVIEW_GetChildCount(node); ++i) S_FreeSubtree(tree, TVIEW_GetRelative(tree, node, TVIEW_CHILD, i));
    S_FreeNode(tree, node);
}

int S_MBoxWindowNfy(void* mbox, int event) {
    if (event == KEV_DESTROY) {
        // The tree goes first, because S_FreeNode needs the window's MBoxData to recognise the
        // root item. The view and the record follow, and the kit destroys the window last.
        if (void* tree = HLNAV_GetActObjTView(mbox)) {
            TVIEW_Node* top = TVIEW_GetRoot(tree);
            for (int i = 0; top && i < TVIEW_GetChildCount(top); ++i) S_FreeSubtree(tree, TVIEW_GetRelative(tree, top, TVIEW_CHILD, i));
        }
        if (MBoxData* d = S_Data(mbox)) {
            if (d->view) GtiCloseTableView(&d->view, nullptr);
            delete d;
            RES_SetClient(mbox, nullptr);
        }
    }
    return WIN_DefNfy(mbox, event);
}

// Keeps the branch of the prefix: its label loses "prefix|" and it is selected; every other
// top-level node is flagged away. The kept label, or "".
std::string S_KeepPrefix(void* tree, TVIEW_Node* root, const std::string& prefix) {
    std::string kept;
    // The separator is part of the match: with prefix "Sales", the label "Sales|Orders" is kept as
    // "Orders", while "SalesTax|Rates" is flagged away. An empty prefix matches only labels that
    // begin with "|".
    std::string lead = prefix + "|";
    for (int i = 0; i < TVIEW_GetChildCount(root); ++i) {
        TVIEW_Node* node = TVIEW_GetRelative(tree, root, TVIEW_CHILD, i);
        std::string label = TVIEW_GetNodeText(node) ? TVIEW_GetNodeText(node) : "";
        if (label.compare(0, lead.size(), lead) == 0) {
            // If several labels match, each is shortened and selected in turn, and the last one is
            // returned.
            kept = label.substr(lead.size());
            TVIEW_SetNodeText(tree, node, kept.c_str());
            TVIEW_Expand(tree, node, 1);
            TVIEW_SelectNode(tree, node, 1);
            TVIEW_SetFocusNode(tree, node);
        } else {
            TVIEW_SetNodeFlag(node, 1);
        }
    }
    return kept;
}

}  // namespace

void* MBOX_WinLoadInit(const char* prefix, const char* title, void*, void* tableWin) {
    void* jumped = S_JumpToTableWin(tableWin);
    if (!jumped) return nullptr;
    RES_LoadModule("mbox", "mbox.DAT");   // nothing to do once loaded
    void* mbox = WIN_Load("mbox", "Win1");
    // Until S_TakeView has run, the jumped window still belongs to this function, so each early
    // way out has to close it.
    if (!mbox) {
        WIN_Close(jumped);
        return nullptr;
    }
    bool ok = TryInDkl([&] {
        void* mainWin = WMGR_GetMainWin();
        if (mainWin) WMGR_SetParentWin(mbox, mainWin, WMGR_GetMainPanel(), 2);
        // The handlers are in place before WIN_Init, so whatever initialising sends already
        // reaches them.
        RES_SetNfy(mbox, S_MBoxWindowNfy);
        RES_SetNfy(RES_GetChild(mbox, 4), S_SplitterNfy);
        RES_SetNfy(HLNAV_GetActObjTView(mbox), MBOX_TreeNfy);
        auto* data = new MBoxData;
        data->view = S_TakeView(jumped, &data->app);
        // S_TakeView has closed the window; clearing the pointer keeps the failure path below from
        // closing it a second time.
        jumped = nullptr;
        // From here on the window owns the view: closing the menu box after a later failure also
        // closes the view through KEV_DESTROY.
        RES_SetClient(mbox, data);
        WIN_Init(mbox);
        void* tree = HLNAV_GetActObjTView(mbox);
        TVIEW_SetSelMode(tree, 2);
        OICOM_NodeItem* item = OICOM_NewNodeItem(tree, "MBox Root", nullptr, nullptr);
        TVIEW_Node* root = item ? TVIEW_InsertNode(tree, TVIEW_GetRoot(tree), nullptr, "MBox Root", item) : nullptr;
        if (!root) {
            // The tree did not take the item, and rootItem is not set yet, so nothing else would
            // free it.
            OICOM_FreeNodeItem(item);
            ERR_Fatal("Unable to Create Tree View Node");
        }
        data->rootItem = item;
        HLNAV_SetActObjNodeEditable(mbox, root, 0);
        void* panel = S_ListPanel(mbox);
        HLNAV_RegisterActObjHandler(0, GOTO_ActObjHandler);
        for (int i = 0; i < 2; ++i) RES_SetNfy(RES_GetChild(panel, i), S_SearchNfy);
        RES_SetNfy(RES_GetChild(panel, 2), S_MBoxListNfy);
        void* buttons = RES_GetChild(panel, 3);
        for (int i = 0; i < 2; ++i) RES_SetNfy(RES_GetChild(buttons, i), S_OrderNfy);
        GOTO_FillTreeFromFile("mbox.bin", RES_GetChild(panel, 2), RES_GetChild(panel, 1), RES_GetChild(panel, 0), root,
                              RES_GetChild(buttons, 0), RES_GetChild(buttons, 1));
        TVIEW_Expand(tree, TVIEW_GetRoot(tree), 1);
        TVIEW_Expand(tree, root, 1);
        // Needs the filled tree, since it works on the nodes directly under the root. A kept label
        // "Orders" and the title "Menu Box" give "Orders : Menu Box".
        std::string label = S_KeepPrefix(tree, root, prefix ? prefix : "");
        WIN_SetTitle(mbox, (label + " : " + (title ? title : "")).c_str());
        EVT_Flush();
        WIN_Show(mbox);
    });
    if (ok) return mbox;
    if (jumped) WIN_Close(jumped);
    WIN_Close(mbox);
    return nullptr;
}

void* MBOX_OpenForWindow(void* window) {
    void* table = window && TWIN_IsTWin(window) ? window : nullptr;
    if (!table) {
        // A window that is missing or is not a table window is replaced by the main panel's active
        // window, if that is a table window.
        void* panel = WMGR_GetMainPanel();
        void* active = panel ? WPNL_GetActive(panel) : nullptr;
        if (active && TWIN_IsTWin(active)) table = active;
    }
    if (!table) {
        STBAR_SetHighlightText(kNoTableWindow);
        return nullptr;
    }
    const char* app = CWIN_GetLogicalAppName(table);
    return MBOX_WinLoadInit(app ? app : "", kMBoxTitle, nullptr, table);
}

void MBOX_NavJump(MBoxNavRec* rec, void*) {
    if (!rec) return;
    void* jumped = S_JumpToTableWin(rec->tableWin);
    if (!jumped) return;
    std::string app;
    // The view and app fields are written only after a successful jump. A caller that has to
    // notice failure must clear them beforehand.
    rec->view = S_TakeView(jumped, &app);
    rec->app = STR_Dup(app.c_str(), -1);
}

void* MBOX_OpenSelected(void* mbox) {
    MBoxData* data = S_Data(mbox);
    GotoItem item{};
    if (!data || !GOTO_GetSelectedTable(PANEL_FindObject(mbox, "GotoList"), &item)) {
        STBAR_SetMessage1("Item not selected");
        STBAR_HighLightMsg();
        return nullptr;
    }
    void* mainWin = WMGR_GetMainWin();
    // The fields are fixed arrays that may be full without a terminating zero, so the length is
    // bounded by the array size.
    std::string code(item.code, strnlen(item.code, sizeof item.code));
    std::string app(item.appName, strnlen(item.appName, sizeof item.appName));
    // Both are declared outside the guarded block so that the failure path can close whatever was
    // obtained before the error.
    GTIVIEW fresh = nullptr;
    void* window = nullptr;
    bool ok = TryInDkl([&] {
        GtiSetActionRequest(data->view, kOpenAction);
        GtiSetNthField(data->view, 1, code.c_str(), nullptr);
        WMGR_SetWaitState(mainWin, 1);
        // Three outcomes follow: a new view is opened in a window, a view already shown has its
        // windows refreshed, and anything else is a fatal error. Only the first can give a window
        // to return.
        int result = GtiExecute(data->view, data->view, &fresh, nullptr);
        WMGR_SetWaitState(mainWin, 0);
        if (result == GTI_RESULT_NEW_VIEW && fresh) {
            const char* table = GtiGetTableName(fresh);
            if (CWIN_ResExists(mainWin, app.c_str(), table, "Win1", TWIN_Class())) {
                window = TWIN_Open(fresh, mainWin, app.c_str(), 0);
                // The new window now has the view; clearing the pointer keeps the failure path
                // from closing it as well.
                fresh = nullptr;
            } else {
                // Without a window resource for this table the new view has no use, so it is
                // closed and the user warned. The function then returns null without the failure
                // alert.
                WMGR_SetWaitState(mainWin, 1);
                GtiCloseTableView(&fresh, nullptr);
                WMGR_SetWaitState(mainWin, 0);
                ERR_Warn("msgs", 0);
            }
            return;
        }
        if (result == GTI_RESULT_VIEW_SHOWN) {
            struct { GTIVIEW view; intptr_t flag; } refresh{data->view, 1};
            // The comma expression calls the refresh and makes the callback return 1 for every
            // window.
            WIN_ForEach([](void* w, void* r) { return TWIN_SendRefreshNfy(w, r), 1; }, &refresh);
            return;
        }
        ERR_Fatal("Unable to open this Window");
    });
    WMGR_SetWaitState(mainWin, 0);
    if (!ok) {
        if (fresh) GtiCloseTableView(&fresh, nullptr);
        if (window) WIN_Close(window);
        InfoAlert("executing an action against a table view window");
        return nullptr;
    }
    if (!window) return nullptr;
    if (WIN_GetRoot(mbox) != mainWin) WMGR_SetParentWin(window, mainWin, WMGR_GetMainPanel(), 3);
    WMGR_SetWaitState(mainWin, 1);
    // Initialised and sent 10001 before it is shown, the same order as in S_JumpToTableWin.
    WIN_Init(window);
    RES_NotifyData(window, 10001, nullptr);
    WMGR_SetWaitState(mainWin, 0);
    WIN_Show(window);
    return window;
}

int MBOX_TreeNfy(void* tree, int event) {
    switch (event) {
    case KEV_CREATE: {
        int r = TVIEW_DefNfy(tree, event);
        // Added to the options that the kit set on creation, so those are kept.
        TVIEW_SetOptions(tree, TVIEW_GetOptions(tree) | 64u);
        return r;
    }
    case KEV_NODE_SELECTED: {
        int r = TVIEW_DefNfy(tree, event);
        auto* node = static_cast<TVIEW_Node*>(RES_GetNfyData(tree));
        if (node) GOTO_ActObjHandler(tree, event, node);
        return r;
    }
    case KEV_NODE_DELETED:
        // The node's item is released here and the event is not passed on to the kit.
        S_FreeNode(tree, static_cast<TVIEW_Node*>(RES_GetNfyData(tree)));
        return 1;
    default:
        return TVIEW_DefNfy(tree, event);
    }
}

void MBOX_DragSplitter(void* splitter) {
    void* mbox = VOBJ_GetWindow(splitter);
    VOBJ_Rect wr{}, sr{};
    VOBJ_GetRect(mbox, &wr);
    VOBJ_GetRect(splitter, &sr);
    int width = wr.right - wr.left;
    VOBJ_Point start{}, p{};
    VOBJ_GetMousePos(mbox, &start);
    // Starting from the pressed position means that a click without movement gives a dx of 0 and
    // changes nothing.
    int x = start.x;
    EVT_BeginTrack(mbox);
    // Positions outside the margins are ignored and the last accepted one stays: in a window 400
    // wide, x follows the mouse only from 40 to 360.
    while (EVT_TrackMouse(&p))
        if (p.x >= kSplitMargin && p.x <= width - kSplitMargin) x = p.x;
    EVT_EndTrack();
    int dx = x - start.x;
    if (dx == 0) return;
    // Both numbers are changes, not positions: the first is added to the left edge, the second to
    // the width.
    auto move = [](void* o, int left, int width) {
        VOBJ_Rect r{};
        VOBJ_GetRect(o, &r);
        VOBJ_SetBounds(o, r.left + left, r.top, r.right - r.left + width, r.bottom - r.top);
    };
    // With dx = 30 the splitter moves 30 to the right, children 0 and 2 grow by 30, and children 1
    // and 3 start 30 further right and shrink by 30, so their right edges stay in place.
    move(splitter, dx, 0);
    move(RES_GetChild(mbox, 0), 0, dx);
    move(RES_GetChild(mbox, 2), 0, dx);
    move(RES_GetChild(mbox, 1), dx, -dx);
    move(RES_GetChild(mbox, 3), dx, -dx);
    RES_Notify(mbox, KEV_REDRAW);
}
