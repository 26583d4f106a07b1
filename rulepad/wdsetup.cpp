// The Workflow Setup navigator, the designer's home window inside the main window: one push button
// per leaf (the Rules Definition window, the designer's options, the workflow's setup tables), and
// the Workflow Designer Options window that chooses the application the leaves work on.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "rulepad/rldef.h"
#include "rulepad/rulepad.h"
#include "utilbox/hllst.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// The navigator's working state, attached to its window as client data: made in
// WDSETUP_CreateNavigator, deleted in S_SetupNavWinNfy. The leaf buttons read it on each press,
// and the options window edits it through S_Nav(). appName holds the logical application name,
// which is what the lookups need; the display name is used just for titles and list texts.
struct SetupNavRec {
    char appName[256] = "";
    int leafOption = 0;
    // Becomes 1 on a choice or press in the options window and is read when the navigator closes.
    // Pressing OK changes this record only; the profile is written at that later point.
    int settingsChanged = 0;
};

void* g_navigator = nullptr;
// The profile file of the desktop the navigator was built on: its settings are written beside it,
// also when the navigator goes with the main window after the desktop has ended.
std::string g_profileFile;

// Null when there is no navigator or its record has already been detached, so callers test the
// result before using it.
SetupNavRec* S_Nav() { return g_navigator ? static_cast<SetupNavRec*>(RES_GetClient(g_navigator)) : nullptr; }

// A null or blank display name falls back to the logical name, so a title or list item is not left
// without text.
std::string S_DisplayName(void* mainWin, const char* name) {
    char* display = CWIN_AppGetName(mainWin, name);
    return display && !ParseIsStrSpaces(display) ? display : name;
}

std::string S_FirstApplication(void* mainWin) {
    HlLst* names = HlLstCreate();
    CWIN_ProvideLogicalAppNameList(mainWin, names);
    // The name is copied into a string before the list is destroyed; an empty list gives
    // "<UNKNOWN>".
    std::string first = names && names->head ? static_cast<const char*>(names->head->data) : "<UNKNOWN>";
    HlLstDestroyCustom(names, [](void*) {});   // the names are the desktop's
    return first;
}

// Saved as the navigator closes or goes with the program's end, when a failure can only be said.
void S_SaveSettings(SetupNavRec* nav) {
    rulepad::DesignerOptions options;
    options.leafOption = nav->leafOption;
    options.defaultApplication = nav->appName;
    if (!WDSETUP_SaveSettings(options)) RP_Info("The Workflow Setup settings could not be saved. Please check the error log.");
}

// A new window (or the reused one's next view) takes the leaf's toolbar, is loaded and shown.
void S_ShowTableWin(void* window, void* menu) {
    if (menu) WIN_SetToolBar(window, menu);
    WMGR_SetWaitState(window, 1);
    WIN_Init(window);
    RES_Notify(window, 10001);
    WMGR_SetWaitState(window, 0);
    WIN_Show(window);
}

}  // namespace

bool WDSETUP_SaveSettings(const rulepad::DesignerOptions& settings) { return rulepad::SaveSetupSettings(g_profileFile, settings); }

// Returns 1 once the window is shown, and 0 when it could not be opened or a jump caught by this
// frame interrupted the loading. The window variable lives outside the try block so that the
// handler can close a window that was opened but not finished.
int WDSETUP_OpenTableWin(void* mainWin, const char* table, const char* application, void* menu) {
    TryFrame frame("WDSETUP");
    void* window = nullptr;
    try {
        window = TWIN_OpenFromFile(table, mainWin, application, nullptr, 0);
        if (!window) return 0;
        S_ShowTableWin(window, menu);
        return 1;
    } catch (const os::NonLocalJump& jump) {
        // A jump that does not belong to this frame is passed on unchanged; swallowing it would
        // keep an outer frame from seeing its own failure.
        if (!ERR_Catched(&frame, jump)) throw;
        if (window) WIN_Close(window);
        WMGR_SetWaitState(mainWin, 0);
        return 0;
    }
}

// Tries to show the table through the last active table window. A result of 1 means the press is
// dealt with, even if no new window came of it; 0 tells S_SetupLeafNfy to open a separate window
// instead.
int WDSETUP_ReuseTableWin(const char* table, const char* application, void* menu) {
    TryFrame frame("WDSETUP");
    void* mainWin = WMGR_GetMainWin();
    try {
        void* last = mainWin ? CWIN_GetLastActiveWin(mainWin) : nullptr;
        const char* lastApp = last ? CWIN_GetLogicalAppName(last) : nullptr;
        // Reuse needs a last active window that is a table window of the same application,
        // compared without regard to case, and a "Win1" table window resource for the requested
        // table. Failing any of these, the function leaves before touching the view.
        if (!last || !CLASS_IsSubclass(RES_GetClass(last), TWIN_Class()) || !lastApp || strcasecmp(lastApp, application) != 0 ||
            !CWIN_ResExists(mainWin, application, table, "Win1", TWIN_Class()))
            return 0;
        GTIVIEW view = TWIN_GetTableView(last);
        if (!view) return 0;
        const char* shown = GtiGetTableName(view);
        // The window already shows this table, so it only has to be settled. The menu is released
        // here because the caller does nothing more with it after a result of 1.
        if (shown && strcasecmp(shown, table) == 0) {
            WIN_Settle(last);
            if (menu) RES_Release(menu);
            return 1;
        }
        ElogRecord rec;
        ElogEnter(&rec, nullptr, "wdsetup", "S_LeafToTable", "RULEPAD", "executing a Leaf action in the WF Designer");
        if (GtiSetActionRequest(view, 1008) != 0 || GtiSetNthField(view, 1, table, &rec) != 0) {
            // The first of the two calls is not given rec, so its failure may leave the record
            // without text; the fixed sentence covers that case.
            RP_Info(rec.text[0] ? rec.text : "The table window could not be reused.");
            ERR_FailSilent();
        }
        WMGR_SetWaitState(mainWin, 1);
        RES_Notify(last, 10003);
        void* made = TWIN_Execute(last);
        WMGR_SetWaitState(mainWin, 0);
        // Only a window that was made takes the menu as its toolbar. With no window the menu is
        // released, and the result is still 1, so no second window is opened for the same press.
        if (made) {
            S_ShowTableWin(made, menu);
            WIN_Settle(mainWin);
        } else if (menu) {
            RES_Release(menu);
        }
        return 1;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(mainWin, 0);
        return 0;
    }
}

namespace {

// Handles the presses of all the navigator's leaves. The button's resource name decides the
// action: two names are special, and any other is used directly as the table name, so a button
// named STAB opens table STAB.
int S_SetupLeafNfy(void* leaf, int event) {
    int rc = BUT_DefNfy(leaf, event);
    if (event != KEV_PRESS) return rc;
    void* mainWin = WMGR_GetMainWin();
    SetupNavRec* nav = S_Nav();
    if (!nav) return rc;
    // Local copies keep both strings valid even if the action below closes the navigator and
    // deletes its record.
    std::string name = RES_GetName(leaf);
    std::string app = nav->appName;
    if (strcasecmp(name.c_str(), "WRULE_SETUP") == 0) {
        RLIST_OpenRuleListWin(app.c_str(), mainWin);
        return rc;
    }
    if (strcasecmp(name.c_str(), "WDOPTIONS") == 0) {
        WDSETUP_RunOptions(g_navigator);
        return rc;
    }
    // Tested after the two special leaves, so the options window can still be reached to pick
    // another application when the current one is not connected.
    if (!CWIN_AppIsConnected(mainWin, app.c_str()) || !CWIN_AppGetQUORSession(mainWin, app.c_str())) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "Application \"%s\" is not connected or is invalid. Choose \"File:Workflow Designer Options\" to specify "
                      "another application.",
                      app.c_str());
        RP_Info(text);
        return rc;
    }
    void* menu = strcasecmp(name.c_str(), "STAB") == 0 ? RES_GetHandle("wfmenu", "wftblmnu") : nullptr;
    // With leafOption 1 reuse is tried first, and a 0 from it falls through to opening a new
    // window; with 0 a new window is opened straight away.
    if (nav->leafOption == 1 && WDSETUP_ReuseTableWin(name.c_str(), app.c_str(), menu)) return rc;
    if (!WDSETUP_OpenTableWin(mainWin, name.c_str(), app.c_str(), menu)) {
        if (menu) RES_Release(menu);
        STBAR_SetHighlightText("Error: could not load the requested table window.");
    }
    return rc;
}

int S_SetupNavWinNfy(void* window, int event) {
    switch (event) {
        case KEV_MOUSE_DOWN:
        case KEV_KEY:
        case KEV_AUTO_TAB:
        case KEV_CHAR:
            STBAR_SetMessage1("");
            return WIN_DefNfy(window, event);
        case KEV_ACTIVATE:
            if (void* mainWin = WMGR_GetMainWin()) RES_Notify(mainWin, 10046);
            return WIN_DefNfy(window, event);
        case KEV_CLOSING:
        case KEV_DESTROY: {
            // Closed, or destroyed with the main window without being closed itself.
            if (SetupNavRec* nav = static_cast<SetupNavRec*>(RES_GetClient(window))) {
                if (nav->settingsChanged == 1) S_SaveSettings(nav);
                delete nav;
                // Closing and destroying share this branch and may both arrive for one window.
                // Clearing the client data makes the second pass find null, so the record is
                // neither saved nor deleted twice.
                RES_SetClient(window, nullptr);
            }
            if (g_navigator == window) g_navigator = nullptr;
            return WIN_DefNfy(window, event);
        }
        case KEV_CONTROL_MENU:
            // Close in the control menu only minimizes the navigator; returning 1 without the
            // default handling keeps it and its record alive.
            if (MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE) {
                WIN_Minimize(window);
                return 1;
            }
            return WIN_DefNfy(window, event);
        case KEV_WINDOW_COMMAND:
            if (reinterpret_cast<intptr_t>(RES_GetNfyData(window)) == WIN_CLOSE_COMMAND) return 1;
            return WIN_DefNfy(window, event);
        default: return WIN_DefNfy(window, event);
    }
}

// For base "Workflow Setup" and an application FIN without a display name, the title becomes
// "Workflow Setup - FIN".
void S_SetTitle(void* window, const char* base, const char* app) {
    std::string title = std::string(base) + " - " + S_DisplayName(WMGR_GetMainWin(), app);
    WIN_SetTitle(window, title.c_str());
}

// ---- Options window -----------------------------------------------------------------------------

int S_OptionsAppBoxNfy(void* box, int event) {
    int rc = CBOX_DefNfy(box, event);
    if (event == KEV_CHOICE_MADE && S_Nav()) S_Nav()->settingsChanged = 1;
    return rc;
}

int S_OptionsLeafNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS && S_Nav()) S_Nav()->settingsChanged = 1;
    return rc;
}

int S_OptionsOKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = WIN_GetRoot(button);
    SetupNavRec* nav = S_Nav();
    // Widgets are found by position: panel, OK and Cancel are the window's children 0, 1 and 2,
    // the application box and the leaf option the panel's 0 and 1. WDSETUP_RunOptions relies on
    // the same order, so a change to the resource's layout must be followed in both.
    void* panel = RES_GetChild(window, 0);
    void* box = RES_GetChild(panel, 0);
    // Without a valid current item neither setting is taken over, but the window still ends.
    if (nav && box && CBOX_IsValid(box)) {
        const char* name = reinterpret_cast<const char*>(CBOX_GetCurData(box));
        if (name) std::snprintf(nav->appName, sizeof nav->appName, "%s", name);
        nav->leafOption = BUT_IsOn(RES_GetChild(panel, 1)) ? 1 : 0;
        S_SetTitle(g_navigator, "Workflow Setup", nav->appName);
    }
    WIN_EndModal(window, 1);
    return rc;
}

int S_OptionsCancelNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    if (S_Nav()) S_Nav()->settingsChanged = 0;
    WIN_EndModal(WIN_GetRoot(button), 0);
    return rc;
}

}  // namespace

void* WDSETUP_CreateNavigator(void* mainWin) {
    NfyProc plain = CLASS_GetDefNfy(BUT_ClassB());
    // The button class's default handler is swapped just while the window loads, so that its
    // buttons get the leaf handler. It is put back before the result is tested, so a failed load
    // cannot leave the swap in force for other windows.
    CLASS_SetDefNfy(BUT_ClassB(), S_SetupLeafNfy);
    void* window = WIN_Load("WDSETUP", "Win1");
    CLASS_SetDefNfy(BUT_ClassB(), plain);
    if (!window) return nullptr;
    RES_SetNfy(window, S_SetupNavWinNfy);
    WMGR_SetParentWin(window, mainWin, WMGR_GetMainPanel(), 2);
    WIN_Init(window);
    g_navigator = window;
    auto* nav = new SetupNavRec;
    RES_SetClient(window, nav);
    _ProfileRec* profile = CWIN_GetProfile(mainWin);
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    const char* profileFile = profile ? ProfGetProfileFile(profile) : nullptr;
    g_profileFile = profileFile ? profileFile : "";
    if (ini) {
        rulepad::DesignerOptions options = rulepad::ReadDesignerOptions(ini);
        std::string app = options.defaultApplication;
        // A blank saved default is replaced by the desktop's first application. This does not set
        // settingsChanged, so the substitute alone causes no save.
        if (ParseIsStrSpaces(app.c_str())) app = S_FirstApplication(mainWin);
        S_SetTitle(window, WIN_GetTitle(window) ? std::string(WIN_GetTitle(window)).c_str() : "Workflow Setup", app.c_str());
        std::snprintf(nav->appName, sizeof nav->appName, "%s", app.c_str());
        nav->leafOption = options.leafOption;
    }
    if (DynArray* navigators = CWIN_GetListOfNavigators(mainWin)) ARR_Set(navigators, ARR_Append(navigators, sizeof(void*)), window);
    WIN_Show(window);
    return window;
}

// Runs the options window modally on the navigator's record, found through S_Nav() and not through
// the argument. Returns the modal result, or 0 when the window or the record is not there.
int WDSETUP_RunOptions(void*) {
    void* window = WIN_Load("WDSETUP", "WFSetupOptions");
    SetupNavRec* nav = S_Nav();
    if (!window || !nav) return 0;
    void* panel = RES_GetChild(window, 0);
    void* box = RES_GetChild(panel, 0);
    RES_SetNfy(box, S_OptionsAppBoxNfy);
    RES_SetNfy(RES_GetChild(panel, 1), S_OptionsLeafNfy);
    RES_SetNfy(RES_GetChild(window, 1), S_OptionsOKNfy);
    RES_SetNfy(RES_GetChild(window, 2), S_OptionsCancelNfy);
    WIN_Init(window);
    void* mainWin = WMGR_GetMainWin();
    // The box items carry pointers to these strings as their data, so the vector outlives the call
    // and must be complete before the first item is appended: a later insertion could move the
    // strings and leave the items pointing at freed memory.
    static std::vector<std::string> names;
    names.clear();
    HlLst* list = HlLstCreate();
    CWIN_ProvideLogicalAppNameList(mainWin, list);
    for (HlLstElt* e = list ? list->head : nullptr; e; e = e->next) names.emplace_back(static_cast<const char*>(e->data));
    HlLstDestroyCustom(list, [](void*) {});   // the names are the desktop's
    if (names.empty()) names.emplace_back("<UNKNOWN>");
    bool found = false;
    for (const std::string& n : names) found = found || strcasecmp(n.c_str(), nav->appName) == 0;
    // The current application stays selectable when the desktop does not list it: with FIN and HR
    // listed and AP current, the box offers three items and AP is preselected below.
    if (!found) names.emplace_back(nav->appName);
    for (const std::string& n : names)
        CBOX_AppendItem(box, S_DisplayName(mainWin, n.c_str()).c_str(), 0, reinterpret_cast<intptr_t>(n.c_str()));
    if (nav->leafOption) BUT_SetOn(RES_GetChild(panel, 1));
    // The loop stops with the box's cursor on the current application, and that position is what
    // CBOX_SelectCur then selects.
    for (CBOX_First(box); CBOX_IsValid(box); CBOX_Next(box))
        if (strcasecmp(reinterpret_cast<const char*>(CBOX_GetCurData(box)), nav->appName) == 0) break;
    if (CBOX_IsValid(box)) CBOX_SelectCur(box);
    int result = static_cast<int>(WIN_RunModal(window));
    // Closed only after the modal run, since the OK handler still reads the box and the button
    // from this window.
    WIN_Close(window);
    return result;
}
