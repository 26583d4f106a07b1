// The Rules Definition window: opening and closing it, its record and widgets, the dispatcher of
// its menu and toolbar commands, the question before changes would be lost, and its menu states.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/datawin/oicom.h"
#include "rulepad/act.h"
#include "rulepad/list_columns.h"
#include "rulepad/rldef.h"
#include "utilbox/elog.h"
#include "wkres/wkres.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/wkres_access.h"

namespace {

// The name is checked before the cast because other windows use their client for something else:
// the main window's client is its applications menu. The result is null for any other window, and
// for a rules window before RLIST_OpenRuleListWin attaches a record or after closing detaches it.
RulesDefWinRec* S_Rec(void* window) {
    return window && S_IsRulesDefWin(window) ? static_cast<RulesDefWinRec*>(RES_GetClient(window)) : nullptr;
}

// Walks down child indices, outermost first: {1, 1, 0} is child 1, then its child 1, then that
// one's child 0. A missing link gives null, and an empty path gives the window itself.
void* S_Path(void* window, std::initializer_list<int> path) {
    void* o = window;
    for (int i : path) {
        if (!o) return nullptr;
        o = RES_GetChild(o, i);
    }
    return o;
}

constexpr int kConnectionsItem = 65456;
constexpr int kApplicationsItem = 4096;

// The connections menu hanging from a menu bar's File > Connections item.
void* S_ConnectionsMenu(void* bar) {
    for (int i = 0; bar && i < MENU_GetCount(bar); ++i) {
        void* menu = MENU_GetSubMenuAt(bar, i);
        int at = menu ? MENU_FindItem(menu, kConnectionsItem) : -1;
        if (at >= 0) return MENU_GetSubMenuAt(menu, at);
    }
    return nullptr;
}

// The Rules menu's states: Retrieve, More and Save as the window's buttons, the show flags checked.
void S_UpdateRulesMenu(void* window, void* menu) {
    // Without a tree state the three check marks stay as they are, while the items that mirror
    // buttons are still updated.
    RuleTreeState* state = RLIST_GetTreeState(window);
    for (int i = 0; i < MENU_GetCount(menu); ++i) {
        if (MENU_IsSeparatorAt(menu, i) || MENU_GetSubMenuAt(menu, i)) continue;
        int id = MENU_GetItemId(menu, i);
        if (id == 4097) MENU_SetItemEnabled(menu, id, VOBJ_IsEnabled(RLIST_RetrieveBut(window)));
        if (id == 4098) MENU_SetItemEnabled(menu, id, VOBJ_IsEnabled(RLIST_MoreBut(window)));
        if (id == 4099) MENU_SetItemEnabled(menu, id, VOBJ_IsEnabled(RLIST_SaveBut(window)));
        if (state && id == 4101) MENU_SetItemCheck(menu, id, state->showCommonProcess);
        if (state && id == 4102) MENU_SetItemCheck(menu, id, state->showCommonStage);
        if (state && id == 4103) MENU_SetItemCheck(menu, id, state->showAgingRules);
    }
}

void* S_SubMenu(void* bar, const char* title) {
    int at = bar ? MENU_FindItemText(bar, title) : -1;
    return at >= 0 ? MENU_GetSubMenuAt(bar, at) : nullptr;
}

// States are worked out afresh at each drop, so commands that only flip a flag need not touch the
// menu. The active window is checked because S_LoadRulesDefWin makes this the default procedure of
// the whole menu class for a while, so the menu may belong to another window.
int S_RulesMenuNfy(void* menu, int event) {
    int rc = NMBAR_MenuDefNfy(menu, event);
    if (event != KEV_MENU_DROP) return rc;
    void* active = WPNL_GetActive(WMGR_GetMainPanel());
    if (active && S_IsRulesDefWin(active)) {
        if (menu == S_SubMenu(WIN_GetMenuBar(active), "&Edit")) RLIST_UpdateEditMenu(active);
        else S_UpdateRulesMenu(active, menu);
    }
    return rc;
}

void S_RulesDefWinQuitClient(NFIER_Client* client, void*) {
    void* window = client->data;
    void* root = WIN_GetRoot(window);
    // Status 1 means the quit has already been refused, so this window is left open too. A close
    // that fails, as when the person chooses to keep the changes, sets that status for the clients
    // that follow.
    if (CWIN_GetQuitStatus(root) == 1) return;
    if (!WIN_Close(window)) CWIN_SetQuitStatus(root, 1);
}

// The window hears the main window's quit (so that leaving the designer asks about its changes
// and writes its listing options), runs its toolbar's commands and gives its menus their
// procedure. Done once, at the create event or, for a window created while it was loaded, right
// after the load.
void S_JoinMainWindow(void* window) {
    // The stored quit client doubles as the mark that joining is done, so whichever of the two
    // calls comes second returns here.
    if (CWIN_GetQuitNfierClient(window)) return;
    void* mainWin = CWIN_GetMainWin(window);
    if (DynArray* notifier = mainWin ? CWIN_GetNotifier(mainWin) : nullptr) {
        NFIER_Client* client = NFIER_AddClient(notifier, S_RulesDefWinQuitClient);
        // The quit callback finds its window through this data alone. The client is also kept on
        // the window, so that closing can remove it from the notifier.
        NFIER_SetClientData(client, window);
        CWIN_SetQuitNfierClient(window, client);
    }
    CWIN_SetTBarButActionProc(window, [](void* w, int id, void*) {
        RLIST_ProcessMenuItem(w, static_cast<uint16_t>(id), nullptr);
        return 0;
    });
    if (void* bar = WIN_GetMenuBar(window)) {
        for (int i = 0; i < MENU_GetCount(bar); ++i)
            if (void* menu = MENU_GetSubMenuAt(bar, i)) RES_SetNfy(menu, S_RulesMenuNfy);
        // File > Connections offers the main window's connections menu, which stays the main window's.
        if (void* connections = mainWin ? S_ConnectionsMenu(WIN_GetMenuBar(mainWin)) : nullptr)
            CNCTM_AttachConnectMenu(connections, bar, kConnectionsItem);
        // So does Applications, the main window's menu of applications (its client).
        if (void* applications = mainWin ? RES_GetClient(mainWin) : nullptr)
            CNCTM_AttachConnectMenu(applications, bar, kApplicationsItem);
    }
}

int S_RulesDefWinNfy(void* window, int event) {
    switch (event) {
        case KEV_CREATE: {
            int rc = CWIN_DefNfy(window, event);
            S_JoinMainWindow(window);
            return rc;
        }
        case KEV_MOUSE_DOWN:
            EBOX_SetSourceWin(window, 0);
            return WIN_DefNfy(window, event);
        // These two events and 116 all give the focus to the list panel after the default
        // handling; only here is EBOX_SetSourceWin called with 1 as well.
        case 114:
        case 117: {
            int rc = CWIN_DefNfy(window, event);
            WMGR_SetFocusField(RLIST_ListPanel(window));
            EBOX_SetSourceWin(window, 1);
            return rc;
        }
        case 116: {
            int rc = CWIN_DefNfy(window, event);
            WMGR_SetFocusField(RLIST_ListPanel(window));
            return rc;
        }
        case KEV_CLOSING: {
            // Nothing is torn down before the question is settled. Returning 1 without the default
            // handling leaves the window with its tree and record whole.
            if (!S_ConfirmLoseChanges(window)) return 1;
            // Both menus belong to the main window and are only attached to this bar, so they are
            // taken off before the default handling closes the window.
            if (void* bar = WIN_GetMenuBar(window)) {
                CNCTM_DetachConnectMenu(bar, kConnectionsItem);
                CNCTM_DetachConnectMenu(bar, kApplicationsItem);
            }
            void* root = WIN_GetRoot(window);
            if (root && CWIN_GetQuitStatus(root) != 0) {
                auto* client = static_cast<NFIER_Client*>(CWIN_GetQuitNfierClient(window));
                if (client && CWIN_GetNotifier(root)) NFIER_RemoveClient(CWIN_GetNotifier(root), client);
                CWIN_SetQuitNfierClient(window, nullptr);
            }
            RLIST_TermTree(window);
            EDTPS_FreePage(window);
            RULE_DestroyCopies(window);
            // Clearing the client makes S_Rec give null from here on, so the accessors fall back
            // to their defaults during the default handling and a later KEV_DESTROY finds nothing
            // to free a second time.
            if (RulesDefWinRec* rec = S_Rec(window)) {
                if (rec->instance) WftiTerminateInstance(&rec->instance);
                if (rec->popupMenu) RES_Release(rec->popupMenu);
                delete rec;
                RES_SetClient(window, nullptr);
            }
            int rc = CWIN_DefNfy(window, event);
            EBOX_SetSourceWin(window, 0);
            return rc;
        }
        case KEV_MENU_CHOICE: {
            void* bar = WIN_GetMenuBar(window);
            // Without a bar the id is 0, which no case of RLIST_ProcessMenuItem names, so it falls
            // through to the general menu handler.
            RLIST_ProcessMenuItem(window, bar ? MBAR_GetChoiceId(bar) : 0, bar ? MBAR_GetChoiceText(bar) : nullptr);
            return 1;
        }
        case KEV_DESTROY: {
            // Destroyed with the main window without a close of its own: only what it holds is freed.
            if (RulesDefWinRec* rec = S_Rec(window)) {
                if (rec->instance) WftiTerminateInstance(&rec->instance);
                if (rec->popupMenu) RES_Release(rec->popupMenu);
                delete rec;
                RES_SetClient(window, nullptr);
            }
            return CWIN_DefNfy(window, event);
        }
        case 10060:
            // The command id travels inside the notification's data pointer; its low 16 bits are
            // what RLIST_ProcessMenuItem switches on.
            RLIST_ProcessMenuItem(window, static_cast<uint16_t>(reinterpret_cast<intptr_t>(RES_GetNfyData(window))), nullptr);
            return 1;
        default:
            return CWIN_DefNfy(window, event);
    }
}

// The rule-tree commands that run only once the shown page's changes are settled.
void S_TreeCommand(void* window, int id) {
    // Any result but 1 drops the command. The root is then turned into null, which the tree
    // commands take as no node: inserting a process, for instance, then appends it at the end.
    if (RLIST_CheckPendingChanges(window, 1, 1) != 1) return;
    void* tree = RLIST_Tree(window);
    TVIEW_Node* node = S_GetSelectedNode(tree);
    if (node == TVIEW_GetRoot(tree)) node = nullptr;
    S_ProcessTreeMenuItem(window, node, id);
}

// Cut, copy and paste follow the focus. In the tree they act on nodes and first settle the page's
// changes; in a text editor they act on the text without that step. Elsewhere nothing happens.
void S_EditCommand(void* window, int id) {
    void* focus = S_GetFocusWidget(window);
    if (!focus) return;
    if (focus == RLIST_Tree(window)) {
        S_TreeCommand(window, id);
    } else if (CLASS_IsSubclass(RES_GetClass(focus), TED_Class())) {
        if (id == 4107) TED_Cut(focus);
        else if (id == 4108) TED_Copy(focus);
        else TED_Paste(focus);
    }
}

}  // namespace

// ---- Record and widgets -------------------------------------------------------------------------

WFTIINSTANCE RLIST_GetInstance(void* w) { return S_Rec(w) ? S_Rec(w)->instance : nullptr; }
// Without a record the setters do nothing and the getters give null, 0 or RP_KIND_NONE. This
// setter does not end the instance it replaces; closing ends only the one held at that time.
void RLIST_SetInstance(void* w, WFTIINSTANCE i) { if (S_Rec(w)) S_Rec(w)->instance = i; }
WFTINODE RLIST_GetCurNode(void* w) { return S_Rec(w) ? S_Rec(w)->currentNode : nullptr; }
int RLIST_GetCurKind(void* w) { return S_Rec(w) ? S_Rec(w)->currentKind : RP_KIND_NONE; }
// Node and kind are set in one call so that they stay a matching pair; S_CutNode clears them with
// null and RP_KIND_NONE.
void RLIST_SetCurNode(void* w, WFTINODE node, int kind) {
    if (RulesDefWinRec* r = S_Rec(w)) r->currentNode = node, r->currentKind = kind;
}
TVIEW_Node* RLIST_GetShownTreeNode(void* w) { return S_Rec(w) ? S_Rec(w)->shownTreeNode : nullptr; }
void RLIST_SetShownTreeNode(void* w, TVIEW_Node* n) { if (S_Rec(w)) S_Rec(w)->shownTreeNode = n; }
int RLIST_GetSelecting(void* w) { return S_Rec(w) ? S_Rec(w)->selecting : 0; }
void RLIST_SetSelecting(void* w, int f) { if (S_Rec(w)) S_Rec(w)->selecting = f; }
void* RLIST_GetPopupMenu(void* w) { return S_Rec(w) ? S_Rec(w)->popupMenu : nullptr; }
void RLIST_SetPopupMenu(void* w, void* m) { if (S_Rec(w)) S_Rec(w)->popupMenu = m; }

// These lookups depend on the child order of the window resource: tree, criteria and command
// buttons hang from child 0, the rule page from {1, 1}. Adding or moving a child there shifts the
// indices used here.
void* RLIST_ListPanel(void* w) { return S_Path(w, {0}); }
void* RLIST_Tree(void* w) { return S_Path(w, {0, 0}); }
void* RLIST_CategoryBox(void* w) { return S_Path(w, {0, 1}); }
void* RLIST_ProcessNameTEd(void* w) { return S_Path(w, {0, 2}); }
void* RLIST_WorkTypeTEd(void* w) { return S_Path(w, {0, 3}); }
void* RLIST_AgencyTEd(void* w) { return S_Path(w, {0, 4}); }
void* RLIST_OrgTEd(void* w) { return S_Path(w, {0, 5}); }
void* RLIST_RetrieveBut(void* w) { return S_Path(w, {0, 6}); }
void* RLIST_MoreBut(void* w) { return S_Path(w, {0, 7}); }
void* RLIST_SaveBut(void* w) { return S_Path(w, {0, 8}); }
void* RLIST_HelpBut(void* w) { return S_Path(w, {0, 9}); }
void* RLIST_RulePage(void* w) { return S_Path(w, {1, 1}); }
void* RLIST_RuleBook(void* w) { return S_Path(w, {1, 1, 0}); }
void* RLIST_PSPage(void* w) { return S_Path(w, {1, 1, 1}); }
void* RLIST_PSPanel(void* w) { return S_Path(w, {1, 1, 1, 0}); }
void* RLIST_ApplyBut(void* w) { return S_Path(w, {1, 1, 2}); }
void* RLIST_RevertBut(void* w) { return S_Path(w, {1, 1, 3}); }

// Compares 17 characters, exactly the length of "RLDEF.RulesDefWin", so a full name that continues
// after it matches too. Null, or a window whose full name cannot be had, gives 0.
int S_IsRulesDefWin(void* window) {
    char name[256] = "";
    if (!window || !RES_GetFullName(window, name, sizeof name)) return 0;
    return std::strncmp(name, "RLDEF.RulesDefWin", 17) == 0 ? 1 : 0;
}

void* S_GetFocusWidget(void* window) {
    // The focused object, when it lies in this window: the first one on the chain from the window
    // inward that is not a panel (a text editor or tree view counts whatever its base).
    void* focus = VOBJ_GetFocus();
    // Climbs from the focus outward but stores the chain from the window inward, without the
    // window itself. Running out of parents first means the focus lies elsewhere. For the tree
    // inside the list panel, the panel is passed over and the tree returned; a chain of bare
    // panels gives null.
    std::vector<void*> chain;
    void* o = focus;
    for (; o && o != window; o = RES_GetParent(o)) chain.insert(chain.begin(), o);
    if (!o) return nullptr;
    for (void* c : chain) {
        CLASS_Rec* cls = RES_GetClass(c);
        if (CLASS_IsSubclass(cls, TVIEW_Class()) || CLASS_IsSubclass(cls, TED_Class()) || !CLASS_IsSubclass(cls, PANEL_Class()))
            return c;
    }
    return nullptr;
}

// ---- Opening ------------------------------------------------------------------------------------

void* S_LoadRulesDefWin(const char* name, void* parent) {
    // S_RulesMenuNfy stands in as the class default only while the window loads. Both ways out,
    // the normal one and the exception, must put MENU_DefNfy back, or unrelated menus would keep
    // running through it.
    CLASS_SetDefNfy(MENU_Class(), S_RulesMenuNfy);
    void* window = nullptr;
    try {
        window = CWIN_CWinLoad(parent, name, "RLDEF", "RulesDefWin");
    } catch (...) {
        CLASS_SetDefNfy(MENU_Class(), MENU_DefNfy);
        throw;
    }
    CLASS_SetDefNfy(MENU_Class(), MENU_DefNfy);
    if (!window) return nullptr;
    WMGR_SetParentWin(window, parent, CWIN_GetMainPanel(parent), CWIN_GetMDIStyle(parent));
    RES_SetNfy(window, S_RulesDefWinNfy);
    S_JoinMainWindow(window);
    RULE_InstallProcs(window);
    // This check comes before the record and the host instance exist, so closing the window is all
    // there is to undo. The caller takes null as not opened.
    if (!RULE_CheckListColumns(window)) {
        WIN_Close(window);
        return nullptr;
    }
    RULE_FitConditionColumns(window);
    S_InstallTreeNfys(window);
    EDTPS_InstallProcs(window);
    return window;
}

void RLIST_OpenRuleListWin(const char* name, void* parent) {
    char text[512];
    // A known application that is not connected has no session either (asked without the
    // desktop's own "not connected" alert and failure).
    void* mainWin = CWIN_GetMainWin(parent);
    if (!CWIN_AppIsConnected(mainWin, name) || !CWIN_AppGetQUORSession(mainWin, name)) {
        std::snprintf(text, sizeof text,
                      "Application \"%s\" is not connected or is invalid. Choose \"File:Workflow Designer Options\" to specify "
                      "another application.",
                      name);
        RP_Info(text);
        return;
    }
    // Names are compared without regard to case, so "Claims" and "CLAIMS" are one application and
    // the window already open is brought forward.
    void* open = OICOM_GetNamedWin(nullptr, CWIN_Class(), "RLDEF");
    if (open && CWIN_GetLogicalAppName(open) && strcasecmp(CWIN_GetLogicalAppName(open), name) == 0) {
        WIN_Select(open);
        STBAR_HighLightMsg();
        STBAR_SetMessage1("Rules Definition window is already open");
        return;
    }
    TryFrame frame("rldef");
    void* window = nullptr;
    WFTIINSTANCE instance = nullptr;
    try {
        if (!CWIN_ResExists(parent, nullptr, "RLDEF", "RulesDefWin", nullptr)) return;
        WMGR_SetWaitState(parent, 1);
        window = S_LoadRulesDefWin(name, parent);
        if (!window) {
            WMGR_SetWaitState(parent, 0);
            return;
        }
        WIN_Init(window);
        instance = WftiCreateInstance(CWIN_AppGetQUORSession(parent, name), nullptr);
        if (!instance) {
            RP_Info("The Rules Definition window could not reach the application's host session.");
            ERR_FailSilent();
        }
        auto* rec = new RulesDefWinRec;
        rec->instance = instance;
        // From here on the record owns the instance; until this line only the local variable
        // refers to it, which is why the handler below has two branches.
        RES_SetClient(window, rec);
        rec->popupMenu = MENU_Load("RLDEF", "RListPopupMenu");
        ACT_LoadVariablesMenu(window);
        RLIST_InitTree(window);
        if (void* box = RLIST_CategoryBox(window)) CBOX_First(box);
        CWIN_SetEBoxContent(window, EBOX_CreateContent());
        EBOX_SetSourceWin(window, 1);
        WMGR_SetWaitState(parent, 0);
        RLIST_EnableButtons(window);
        WIN_Show(window);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        // The client is cleared before RES_Destroy so that the KEV_DESTROY handler does not free
        // the record and instance again. The else branch serves a jump that comes after the
        // instance was made but before the record was attached.
        if (window && S_Rec(window)) {
            RulesDefWinRec* rec = S_Rec(window);
            RES_SetClient(window, nullptr);
            if (rec->instance) WftiTerminateInstance(&rec->instance);
            delete rec;
        } else if (instance) {
            WftiTerminateInstance(&instance);
        }
        if (window) RES_Destroy(window);
        WMGR_SetWaitState(parent, 0);
    }
}

// ---- Commands -----------------------------------------------------------------------------------

// Every road that drops the tree (Retrieve, More, closing, quitting) asks first: about the shown
// page's unapplied edits (apply, drop or stay), then about changed nodes.
int S_ConfirmLoseChanges(void* window) {
    // The result is 1 to go on and 0 to stay. The page is asked about only while a node is shown,
    // and in the alert below every answer but cancel means go on.
    if (RLIST_GetShownTreeNode(window) && RLIST_CheckPendingChanges(window, 1, 1) != 1) return 0;
    if (RLIST_CountNodes(window, 6) < 1) return 1;
    WIN_Show(window);
    ALRTW_Alert* alert = ALRTW_DefWarningAlrtW("Workflow Rules: Changes made to the rules will be lost!");
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer == ALRTW_CANCEL ? 0 : 1;
}

void RLIST_ProcessMenuItem(void* window, int id, const char* text) {
    RuleTreeState* state = RLIST_GetTreeState(window);
    // Retrieve and More replace the tree and so ask first; 4099 saves the changes and does not
    // need to. The show commands only flip flags, and the check marks catch up at the next menu
    // drop or RLIST_RefreshCommands.
    switch (static_cast<uint16_t>(id)) {
        case 4096: S_OpenRulesWinFromMenu(window); break;
        case 4097:
            if (S_ConfirmLoseChanges(window)) RLIST_RequestRules(window, 4097);
            break;
        case 4098:
            if (S_ConfirmLoseChanges(window)) RLIST_RequestRules(window, 4098);
            break;
        case 4099: RLIST_RequestRules(window, 4099); break;
        case 4100: break;
        case 4101: if (state) state->showCommonProcess = !state->showCommonProcess; break;
        case 4102: if (state) state->showCommonStage = !state->showCommonStage; break;
        case 4103: if (state) state->showAgingRules = !state->showAgingRules; break;
        case 4104:
        case 4105:
        case 4106: S_TreeCommand(window, static_cast<uint16_t>(id)); break;
        case 4107:
        case 4108:
        case 4109: S_EditCommand(window, static_cast<uint16_t>(id)); break;
        case 4110: WDSETUP_RunOptions(window); break;
        case 65504:
        case 65507:
        case 65513: S_WFMenuItemSelected(window, id, text); break;
        default:
            // The base id itself is left out: 65457 and 65471 pass, while 65456 and 65472 go to
            // the general menu handler.
            if (static_cast<uint16_t>(id) > kConnectionsItem && static_cast<uint16_t>(id) <= kConnectionsItem + 15) {
                S_WFMenuItemSelected(window, id, text);
                break;
            } NMBAR_MItemSelected(window, id, const_cast<char*>(text)); break;
    }
}

void RLIST_UpdateEditMenu(void* window) {
    void* menu = S_SubMenu(WIN_GetMenuBar(window), "&Edit");
    if (!menu) return;
    void* tree = RLIST_Tree(window);
    TVIEW_Node* node = S_GetSelectedNode(tree);
    if (node == TVIEW_GetRoot(tree)) node = nullptr;
    int process = 0, stage = 0, rule = 0;
    // Insert rights follow the selected node wherever the focus is. Cut, copy and paste stay off
    // unless the focus is in the tree or a text editor.
    S_GetInsertRights(window, node, &process, &stage, &rule);
    int cut = 0, copy = 0, paste = 0;
    const char* pasteText = "Paste";
    void* focus = S_GetFocusWidget(window);
    if (focus && focus == tree) {
        cut = S_CanCut(window, node);
        copy = S_CanCopy(window, node);
        paste = S_CanPaste(window, node);
        RuleTreeState* state = RLIST_GetTreeState(window);
        int kind = state ? state->clipboardKind : -1;
        pasteText = kind == 0 ? "Paste Rule" : kind == 6 ? "Paste Process" : kind == 7 ? "Paste Stage" : "Paste";
    } else if (focus && CLASS_IsSubclass(RES_GetClass(focus), TED_Class())) {
        const char* clip = CLIP_GetText();
        paste = clip && *clip;
        int from = 0, to = 0;
        TED_GetSel(focus, &from, &to);
        // A caret without a selection has equal ends, say 3 and 3, and leaves both off; 3 and 5
        // turns both on.
        cut = copy = from != to;
    }
    MENU_SetItemEnabled(menu, 4104, process);
    MENU_SetItemEnabled(menu, 4105, stage);
    MENU_SetItemEnabled(menu, 4106, rule);
    MENU_SetItemEnabled(menu, 4107, cut);
    MENU_SetItemEnabled(menu, 4108, copy);
    MENU_SetItemText(menu, 4109, pasteText);
    MENU_SetItemEnabled(menu, 4109, paste);
}

void RLIST_RefreshCommands(void* window) {
    if (!S_Rec(window)) return;
    void* bar = WIN_GetMenuBar(window);
    if (void* rules = S_SubMenu(bar, "&Rules")) S_UpdateRulesMenu(window, rules);
    RLIST_UpdateEditMenu(window);
    void* mainWin = CWIN_GetMainWin(window);
    void* toolbar = mainWin ? CWIN_GetCurTBar(mainWin) : nullptr;
    // The toolbar is the main window's, so it is refreshed only while that window shows this
    // window's menu bar, and after the menu items have their new states.
    if (toolbar && WIN_GetMenuBar(mainWin) == bar) HLTBR_RefreshEnabling(toolbar);
}
