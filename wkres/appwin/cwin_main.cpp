// The desktop main window: its procedure and its panel's, the toolbar-capture procedure, the
// program's display name, the exit question and saving the desktop settings on close.
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/os/os.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"

// Answers the events of the main window, its panel and the window used while a toolbar is
// captured, and passes what it does not handle to the default procedures. A close command or
// control-menu close first asks the exit question; KEV_CLOSING then saves the settings, and
// KEV_MAIN_EXIT ends the desktop and the event loop. The save must come before that exit, which
// frees the desktop record it reads. When the capture window is activated it sends event 10046 to
// the main window, which then shows that window's menu bar in place of its own.
const char* S_ProgramDisplayName(int programType, bool forExit) {
    struct Name { const char* resource; const char* fixed; };
    // The index is the program type, so the order must match the name list of S_ProgramType in
    // desktop_init.cpp: 0 is MAIN, 4 is ANNEXDESK.
    static const Name names[] = {
        {"S_DESKTOPNAME", "HALCYON Desktop"},
        {"S_RULEPADERNAME", "HALCYON Workflow Designer"},
        {"S_RELAYDNAME", "HALCYON Message Server"},
        {"S_ANNEXDNAME", "HALCYON Attachments Server"},
        {"S_ANNEXDESKNAME", "HALCYON Attachments Console"},
    };
    static const Name other = {"S_DEFAULTAPPNAME", "HALCYON Desktop Product"};
    // The exit question knows the first three names only. Type 3 gives "HALCYON Attachments
    // Server" in a window title but "HALCYON Desktop Product" when forExit is set.
    int limit = forExit ? 3 : 5;
    const Name& n = programType >= 0 && programType < limit ? names[programType] : other;
    // A text from the APPNAMES module wins over the fixed one. Without the module or the string
    // the fixed name is used, so the result is never null.
    if (RES_IsModuleLoaded("APPNAMES"))
        if (const char* text = RES_GetString("APPNAMES", n.resource)) return text;
    return n.fixed;
}

// Returns 1 for the answer yes and 0 for anything else. A window without a desktop record is named
// as program type 0.
int S_ConfirmExit(void* window) {
    DesktopRec* d = wkres::DesktopOf(window);
    const char* name = S_ProgramDisplayName(d ? d->programType : 0, true);
    const char* format = RES_GetListString("msgs", "Warnings", 14);
    char question[512];
    std::string safeFormat = format ? format : "Do you really want to exit %s?";
    // The question is the system's own text with one "%s"; any other conversion is shown as it stands.
    size_t at = safeFormat.find("%s");
    // In "100%% sure, %s" the first "%" is at 3 but the "%s" at 12, so the text is shown
    // unchanged.
    if (at == std::string::npos || safeFormat.find('%', at + 2) != std::string::npos ||
        safeFormat.find('%') != at) {
        std::snprintf(question, sizeof question, "%s", safeFormat.c_str());
    } else {
        // The pieces are passed as arguments, never as the format: "Exit %s now?" becomes "Exit ",
        // the name and " now?". A result longer than 511 characters is cut.
        std::snprintf(question, sizeof question, "%s%s%s", safeFormat.substr(0, at).c_str(), name,
                      safeFormat.substr(at + 2).c_str());
    }
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(question);
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer == ALRTW_YES ? 1 : 0;
}

// Exit goes on whatever the save answered; the user is told what was not kept.
static void S_TellNotSaved(const std::string& file) {
    std::string text = "Your desktop settings could not be saved to " + os::BaseName(file) + ".";
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text.c_str());
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

// Needs the desktop record, so it has to run before CWIN_DesktopExit; without a record nothing is
// saved.
void S_SaveDesktopSettings(void* mainWin) {
    DesktopRec* d = wkres::DesktopOf(mainWin);
    if (!d) return;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "cwin_main", "S_SaveDesktopSettings", "wkres", "saving the desktop settings");
    TryFrame frame("wkres");
    try {
        ElogCatch(&rec, [&]() -> int {
            const char* user = ProfGetUserId(d->profile);
            std::string name = std::string(user ? user : "") + ".INI";
            // The user id becomes a file name, ANNA giving ANNA.INI, so a name that os::IsSafeName
            // refuses ends the save before any file is touched.
            if (!os::IsSafeName(name)) {
                ErrorLog(0, "S_SaveDesktopSettings", "user id not usable as a file name: %s", name.c_str());
                return 1;
            }
            // An INI file found along HL_PATH is updated where it lies. Otherwise the bare name is
            // used, and an empty file is made first if there is none.
            std::string file = os::FindFile(name, os::SearchPath("HL_PATH"));
            if (file.empty()) {
                file = name;
                if (!os::FileExists(file)) os::WriteWholeFile(file, "");
            }
            char flags[16];
            // The number is written in quotes, 5 as "5", because CwinDesktopAssignVariables
            // reports a bare number token and does not store it.
            std::snprintf(flags, sizeof flags, "\"%u\"", static_cast<unsigned>(d->gotoOptionFlags));
            // The settings go in one rewrite, so that a failure or a crash keeps all or none.
            ParseFileBatch batch(file.c_str());
            bool written = ParseWriteValueNoFail(file.c_str(), "DESKTOP", "GotoOptionFlags", flags, nullptr) == 0;
            // The call stands before "&& written" so that it runs even when an earlier write
            // failed; the other order would skip it. An unset default window is written as an
            // empty text, which replaces the value of an earlier session.
            written = ParseWriteValueNoFail(file.c_str(), "DESKTOP", "DefaultWin", d->defaultWin ? d->defaultWin : "",
                                            nullptr) == 0 && written;
            written = ROUTEVIEW_SaveWFValues(mainWin, file.c_str()) == 0 && written;
            written = S_WriteUserOptions(file.c_str(), d->userOptions) && written;
            if (!batch.Commit() || !written) S_TellNotSaved(file);
            return 0;
        });
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is passed on. One caught here is logged and goes no
        // further, so S_MainClosing can carry on with its remaining steps.
        if (!ERR_Catched(&frame, jump)) throw;
        ErrorLog(0, "S_SaveDesktopSettings", "saving the desktop settings: %s", ERR_GetMessage());
    }
}

namespace {

int S_MainClosing(void* window) {
    HLNAV_NavigatorTerminate(window);
    S_SaveDesktopSettings(window);
    LKUP_DestroyFindCodeTBar();
    {
        // The toolbar is offered for saving before the default closing step runs on the window.
        TBAPI_PromptAndSave(CWIN_GetCurTBar(window), RES_GetListString("TBApi", "Warnings", 8));
    }
    CWIN_DefNfy(window, KEV_CLOSING);
    // Forgets the bar remembered at KEV_CREATE, so that a late 10046 no longer switches menu bars.
    CWIN_SetMainWinMBar(window, nullptr);
    return 1;
}

// Returns 1 on every path, so the close command does not reach the default procedure, whether or
// not the window closes.
int S_MainCloseCommand(void* window) {
    if (!S_ConfirmExit(window)) return 1;
    CWinRec* w = wkres::AsCWin(window);
    CWIN_BroadcastToAll(window);
    // quitStatus is read after the broadcast: a value other than 0 calls the closing off, and the
    // window stays open.
    if (w->quitStatus != 0) {
        w->notifierFlag = 0;
        return 1;
    }
    WIN_Close(window);
    return 1;
}

void S_FollowActiveWindow(void* window) {
    if (void* mainBar = CWIN_GetMainWinMBar(window)) {
        // The notification data is the window that CWIN_TBarCaptureNfy sent along with event
        // 10046. If it is null or has no menu bar, the main window's own bar comes back.
        void* other = RES_GetNfyData(window);
        void* otherBar = other ? WIN_GetMenuBar(other) : nullptr;
        if (otherBar) {
            WIN_SetMenuBar(window, otherBar);
            // The bar and the window its actions go to are changed together; otherwise a choice
            // from the borrowed bar would act on the wrong window.
            CWIN_SetMenuActionWin(window, other);
        } else {
            WIN_SetMenuBar(window, mainBar);
            CWIN_SetMenuActionWin(window, nullptr);
        }
    }
    // The toolbar's buttons follow the commands of the menu bar now shown.
    if (void* toolbar = CWIN_GetCurTBar(window)) HLTBR_RefreshEnabling(toolbar);
}

}  // namespace

int CWIN_MainWinDefNfy(void* window, int event) {
    switch (event) {
        case KEV_CREATE: {
            int rc = CWIN_DefNfy(window, event);
            // Remembers the window's own bar after the default creation step, for
            // S_FollowActiveWindow to put back later.
            CWIN_SetMainWinMBar(window, WIN_GetMenuBar(window));
            return rc;
        }
        case KEV_RESIZE:
            WIN_DefNfy(window, event);
            // The panel is arranged after the default step has dealt with the new size.
            if (void* panel = RES_GetChild(window, 0)) WPNL_Arrange(panel);
            // The business-function toolbar shows as many window buttons as the new width holds.
            if (void* bar = BHWGT_GetBFTBar()) {
                BFTBR_CalculateBFToolbarMaxBut(bar);
                BFTBR_UpdateBFTBar();
            }
            return 1;
        case KEV_ACTIVATE:
        case KEV_DEACTIVATE: return WIN_DefNfy(window, event);
        case KEV_CLOSING: return S_MainClosing(window);
        case KEV_MAIN_EXIT:
            // Must come first: it finds the desktop record through the window, then frees it and
            // clears the window's pointer.
            CWIN_DesktopExit(window);
            WIN_DefNfy(window, event);
            EVT_Quit();
            return 1;
        case KEV_CONTROL_MENU:
            // The question is asked for the close choice alone. The answer no returns here, so the
            // default procedure never sees the choice.
            if (MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE && !S_ConfirmExit(window)) return 1;
            return CWIN_DefNfy(window, event);
        case KEV_WINDOW_COMMAND:
            // The data is a command number carried in a pointer, not an address, so it is compared
            // as an integer.
            if (reinterpret_cast<intptr_t>(RES_GetNfyData(window)) == WIN_CLOSE_COMMAND) return S_MainCloseCommand(window);
            return CWIN_DefNfy(window, event);
        case 10046:
            S_FollowActiveWindow(window);
            return 1;
        default: return CWIN_DefNfy(window, event);
    }
}

namespace {

// The business-function toolbar follows the active child: a window it does not list shows all
// its buttons again; a listed, not minimised application window shows or hides it.
void S_SyncBFuncToolbar(void* active) {
    void* bar = BHWGT_GetBFTBar();
    if (!bar) return;
    if (!BHWGT_IsBFuncWinInTBar(bar, active)) {
        BHWGT_SetIgnoreHideFlagInTBar(bar, 0);
        BFTBR_CalculateBFToolbarMaxBut(bar);
        if (void* container = HLNAV_GetActObjDetailContainer(HLNAV_GetMainNavigatorWin(), 1))
            RES_Notify(container, 10040);
    } else if (CWIN_IsCWin(active) && WIN_GetShowState(active) != WIN_SHOW_MINIMIZED) {
        BHNAV_ShowHideBFuncTBar(active);
    }
}

}  // namespace

int S_MainPanelNfy(void* panel, int event) {
    // The default step runs first, so that the active child read below is the one in place after
    // the event.
    int rc = WPNL_DefNfy(panel, event);
    void* mainWin = VOBJ_GetWindow(panel);
    void* active = WPNL_GetActive(panel);
    bool sync = false;
    if (event == KEV_CHOICE_MADE)
        sync = CWIN_GetEBoxContent(mainWin) && ARR_Count(CWIN_GetListOfNavigators(mainWin)) > 0;
    if (event == wkres::kChildActivated || event == KEV_CHILD_CHANGED) sync = CWIN_IsCWin(active);
    if (sync) S_SyncBFuncToolbar(active);
    return rc;
}

int CWIN_TBarCaptureNfy(void* window, int event) {
    switch (event) {
        // A mouse press is swallowed with a beep, and the key events below are swallowed silently,
        // so neither reaches the window's default procedure.
        case KEV_MOUSE_DOWN:
            VOBJ_ConsumeMouse(window);
            EVT_Beep();
            return 1;
        case KEV_KEY:
        case KEV_AUTO_TAB:
        case KEV_CHAR:
        case KEV_MENU_CHOICE: return 1;
        case KEV_CONTROL_MENU:
            if (MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE) return HLTBR_CaptureClose(window, event);
            return WIN_DefNfy(window, event);
        case KEV_ACTIVATE:
            WIN_DefNfy(window, event);
            // Sends itself as the data, from which S_FollowActiveWindow takes the menu bar to
            // show.
            if (void* mainWin = CWIN_GetMainWin(window)) RES_NotifyData(mainWin, 10046, window);
            return 1;
        case KEV_WINDOW_COMMAND: {
            intptr_t command = reinterpret_cast<intptr_t>(RES_GetNfyData(window));
            // The command is compared as a whole and not bit by bit: 65536 is swallowed, but
            // 327680 (65536 + 262144) goes to the default procedure.
            if (command == 65536 || command == 262144 || command == 524288 || command == 1048576) return 1;
            return WIN_DefNfy(window, event);
        }
        default: return WIN_DefNfy(window, event);
    }
}
