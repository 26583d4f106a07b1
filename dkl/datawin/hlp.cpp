// Host help tables: screen help (the application's help table, action 1004) and message
// explanations (its message explanation table, action 1006), each opened in a table window over
// a new table view whose selection names the topic or the message code.
#include <cstdio>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/hlp.h"
#include "dkl/shell/dkl_bits.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::InfoAlert;

// Opens a host help view for the last active application window and shows it in a table window.
// Both entry points look up that application's table name, check that it has a "Win1" resource,
// build a selection text, and pass them to one helper that creates the view, wraps it in a window
// and cleans up on failure. The returned window is then initialised, notified and shown. The two
// entries differ in how they fail: screen help gives up quietly when nothing is available, while
// message help tells the user why.
constexpr int kScreenHelpAction = 1004;
constexpr int kMessageHelpAction = 1006;


// Creates the view and opens a table window over it; the window takes the view over. Returns the
// window (null when none opened). A host failure shows `doing` and fails silently; whatever was
// made is closed first.
void* S_OpenHelpWindow(void* window, void* lastActive, const char* table, const std::string& selection, int action,
                       const char* doing) {
    char* app = CWIN_GetLogicalAppName(lastActive);
    QUORSESSION session = CWIN_AppGetQUORSession(window, app);
    GTIVIEW view = nullptr;
    void* opened = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "hlp", action == kScreenHelpAction ? "HLP_ShowHostHelp" : "HLP_ShowHostMsgHelp", "dkl",
              doing);
    TryFrame frame("hlp");
    try {
        bool failed = false;
        ElogCatch(&rec, [&] {
            WMGR_SetWaitState(window, 1);
            view = GtiCreateTableView(session, table, 0, selection.c_str(), action, &rec);
            WMGR_SetWaitState(window, 0);
            return 0;
        }, [&] { failed = true; WMGR_SetWaitState(window, 0); });
        // A caught host error and a null view end alike: one message, then a silent failure that
        // the catch block below cleans up after.
        if (failed || !view) {
            InfoAlert(doing);
            ERR_FailSilent();
        }
        WMGR_SetWaitState(window, 1);
        opened = TWIN_Open(view, CWIN_GetMainWin(window), app, 0);
        WMGR_SetWaitState(window, 0);
        return opened;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(window, 0);
        // The view is closed here only while no window has taken it over; once `opened` is set,
        // closing the window is enough, and closing both would release the view twice.
        if (view && !opened) GtiCloseTableView(&view, nullptr);
        if (opened) WIN_Close(opened);
        ERR_Propagate();
    }
}

void S_InitAndShow(void* waitOn, void* opened) {
    WMGR_SetWaitState(waitOn, 1);
    WIN_Init(opened);
    // The notification comes after WIN_Init and before WIN_Show, so whatever its handlers change
    // is in place when the window appears.
    RES_Notify(opened, 10001);
    WMGR_SetWaitState(waitOn, 0);
    WIN_Show(opened);
}

}  // namespace

std::string HLP_ScreenHelpSelection(const char* topic) {
    // The percent marks are passed on literally, since nothing is formatted here; the topic is
    // appended after the last blank, and a null topic leaves the prefix alone.
    return std::string("%s %s %s%s %s SCREENS ") + (topic ? topic : "");
}

std::string HLP_MessageHelpSelection(const char* code) { return std::string("%s %s %s%s %s ") + (code ? code : ""); }

void HLP_ShowHostHelp(void* window, const char* topic) {
    void* last = CWIN_GetLastActiveWin(window);
    if (!last) return;
    char* table = CWIN_AppGetHelpTable(window, CWIN_GetLogicalAppName(last));
    if (!table || !CWIN_ResExists(last, nullptr, table, "Win1", nullptr)) return;
    void* opened = S_OpenHelpWindow(window, last, table, HLP_ScreenHelpSelection(topic), kScreenHelpAction,
                                    "opening a window with a view of HELP");
    if (opened) S_InitAndShow(opened, opened);
}

void HLP_ShowHostMsgHelp(void* window, const char* code) {
    void* last = CWIN_GetLastActiveWin(window);
    if (!last) {
        {
            STBAR_HighLightMsg();
            STBAR_SetMessage1("Active window is not an application window");
        }
        return;
    }
    char* table = CWIN_AppGetExtErrTable(window, CWIN_GetLogicalAppName(last));
    // The copy turns a missing table name into "", so the resource check and the messages below
    // work without a null test.
    std::string name = table ? table : "";
    if (!CWIN_ResExists(last, nullptr, name.c_str(), "Win1", nullptr)) {
        InfoAlert("Could not find " + name + ".Win1");
        return;
    }
    void* opened = nullptr;
    TryFrame frame("hlp");
    try {
        opened = S_OpenHelpWindow(window, last, name.c_str(), HLP_MessageHelpSelection(code), kMessageHelpAction,
                                  "opening a window with a view of ULMO");
    } catch (const os::NonLocalJump& jump) {
        // The helper has already cleaned up; this frame only adds a message naming the table
        // before passing the failure on.
        if (!ERR_Catched(&frame, jump)) throw;
        InfoAlert(name + " help table could not be opened");
        ERR_Propagate();
    }
    if (!opened) {
        InfoAlert(name + " help table could not be opened");
        return;
    }
    // Here the wait state is set on the main window, not on the help window as in screen help.
    S_InitAndShow(window, opened);
    WIN_Restore(window);
}
