// The designer's main window: its procedure, its menu dispatcher (help, product information, the
// connections menu with the workflow sign-on check, the hand-over of the Rules Definition window's
// ids), the application menu, and the workflow sign-on of one application.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/shell/chelp.h"
#include "dkl/datawin/lkup.h"
#include "rulepad/rldef.h"
#include "rulepad/rulepad.h"
#include "utilbox/hllst.h"
#include "utilbox/parse.h"
#include "wkres/appwin/connect.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// Handles the main window's events and routes menu choices. Creation builds a menu of logical
// applications, attaches it to the menu bar and keeps it as the window's client, where closing
// finds it again to take it down. A choice with the application menu's id opens the rule list, and
// other ids go through the dispatcher to help, connections, the rules window or the default
// handler. A new connection must also pass the workflow sign-on, or the application is
// disconnected again.
constexpr int kAppMenuId = 4096;
constexpr int kConnectionsFirst = 65457, kConnectionsLast = 65471;

std::string S_DisplayName(void* window, const char* name) {
    char* display = CWIN_AppGetName(window, name);
    // An application without a display name, or with a blank one, is shown under its logical name.
    std::string text = display && !ParseIsStrSpaces(display) ? display : name;
    return text;
}

// One check item per logical application, id 4096, its name kept as the item's data.
void* S_BuildApplicationMenu(void* mainWin) {
    void* menu = CNCTM_Create();
    HlLst* names = HlLstCreate();
    CWIN_ProvideLogicalAppNameList(mainWin, names);
    for (HlLstElt* e = names ? names->head : nullptr; e; e = e->next) {
        // The item gets its own copy of the name, because the list's strings belong to the
        // desktop. The pointer is stored as an integer and cast back when the item is chosen.
        const char* name = static_cast<const char*>(e->data);
        int at = MENU_AppendItem(menu, kAppMenuId, S_DisplayName(mainWin, name).c_str(),
                                 reinterpret_cast<intptr_t>(strdup(name)));
        MENU_SetItemCheckAt(menu, at, MENU_ITEM_CHECK, CWIN_AppIsConnected(mainWin, name) ? 1 : 0);
    }
    HlLstDestroyCustom(names, [](void*) {});   // the names are the desktop's
    return menu;
}

void S_ConnectionsChosen(void* window) {
    void* bar = WIN_GetMenuBar(window);
    void* menu = bar ? MBAR_GetChoiceMenu(bar) : nullptr;
    if (!menu) return;
    // The connect menu handles the choice first, and the check mark read afterwards tells the
    // outcome. An unchecked item means there is no connection to sign on to, so the function stops
    // there.
    CNCTM_ProcessSelect(menu);
    int position = MENU_FindItem(menu, MENU_GetChoice(menu));
    const char* chosen = position >= 0 ? reinterpret_cast<const char*>(MENU_GetItemDataAt(menu, position)) : nullptr;
    if (!chosen || !MENU_IsItemCheckedAt(menu, position)) return;
    // The name is copied before the sign-on and the disconnect, so the messages do not depend on
    // the menu item's data.
    std::string name = chosen;
    int code = S_WorkflowSignon(window, name.c_str());
    if (code <= 0) return;
    std::string text = S_SignonRefusalText(window, name.c_str(), code);
    STBAR_UnHighLightMsg();
    STBAR_SetMessage1("");
    STR_Printf("%s", text.c_str());
    RP_Info(text.c_str());
    // A refused sign-on must not leave the application connected. When the disconnect fails too,
    // the user is told and the window is closed.
    if (CWIN_AppDisconnectWithNoMsgs(window, name.c_str()) != 0) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "%s : Could not disconnect from this application. If the problem persists, please contact your system "
                      "administator.\n",
                      name.c_str());
        RP_Info(message);
        WIN_Close(window);
    }
}

}  // namespace

int S_WorkflowSignon(void* window, const char* logicalName) {
    TryFrame frame("rulepad");
    try {
        return rulepad::WorkflowSignon(CWIN_AppGetQUORSession(window, logicalName), nullptr);
    } catch (const os::NonLocalJump& jump) {
        // A jump that this frame did not catch is passed on to an outer one. A caught failure
        // becomes code 1, which the refusal text answers with its general message.
        if (!ERR_Catched(&frame, jump)) throw;
        return 1;
    }
}

std::string S_SignonRefusalText(void* window, const char* logicalName, int code) {
    const char* format =
        code == 4   ? "%s : Signon to the Workflow Designer has failed for this application. The workflow system is "
                      "unavailable.\n"
        : code == 5 ? "%s : Signon to the Workflow Designer has failed for this application. You must be the workflow "
                      "administrator in order to use the Workflow Designer.\n"
                    : "%s : Signon to the Workflow Designer has failed for this application. If the problem persists, "
                      "please contact your system administator.\n";
    char text[256];
    // snprintf cuts the message to 255 characters plus the null, so a long display name shortens
    // the text instead of overrunning the buffer.
    std::snprintf(text, sizeof text, format, S_DisplayName(window, logicalName).c_str());
    return text;
}

void S_OpenRulesWinFromMenu(void* window) {
    void* bar = WIN_GetMenuBar(window);
    void* menu = bar ? MBAR_GetChoiceMenu(bar) : nullptr;
    int position = -1;
    // The application items share one id, so the chosen one is found by comparing item data, which
    // is a separate name copy for each item.
    for (int i = 0; menu && i < MENU_GetCount(menu); ++i)
        if (MENU_GetItemDataAt(menu, i) == MBAR_GetChoiceData(bar)) position = i;
    // The rule list opens only for a checked, that is connected, application. Otherwise the status
    // bar says why nothing opened.
    if (position >= 0 && MENU_IsItemCheckedAt(menu, position)) {
        RLIST_OpenRuleListWin(reinterpret_cast<const char*>(MENU_GetItemDataAt(menu, position)), WMGR_GetMainWin());
        return;
    }
    STBAR_HighLightMsg();
    STBAR_SetMessage1("Application is not connected");
}

void S_WFMenuItemSelected(void* window, int id, const char* text) {
    // Ids above 32767 can arrive sign-extended from 16 bits. The cast brings them back to the
    // range compared below: -79 becomes 65457, the first connections id.
    unsigned uid = static_cast<uint16_t>(id);
    void* data = const_cast<char*>(text);
    if (uid == 65504) {
        CHELP_QueryContentsHelpFromMBar(window, "WFHELP", "Workflow Designer Help");
    } else if (uid == 65507) {
        WMGR_ShowProductInfoWin(CWIN_GetMainWin(window), "WFABOUT");
    } else if (uid == 65513) {
        CHELP_QueryHelpOnHelp(window, "WFHONH", "Workflow Designer Help On Help");
    } else if (uid >= kConnectionsFirst && uid <= kConnectionsLast) {
        // Id 4100 lies inside the rules window's range but is excluded, so it falls through to the
        // default menu handler.
        S_ConnectionsChosen(window);
    } else if (uid >= 4097 && uid <= 4110 && uid != 4100) {
        RLIST_ProcessMenuItem(window, static_cast<int>(uid), text);
    } else {
        NMBAR_MItemSelected(window, static_cast<int>(uid), data);
    }
}

int S_WFMainWinNfy(void* window, int event) {
    switch (event) {
        case KEV_CREATE: {
            // The default handling runs first, and the application menu is attached only if the
            // window then has a menu bar.
            int rc = CWIN_MainWinDefNfy(window, event);
            if (void* bar = WIN_GetMenuBar(window)) {
                void* menu = S_BuildApplicationMenu(window);
                CNCTM_AttachConnectMenu(menu, bar, kAppMenuId);
                RES_SetClient(window, menu);
            }
            return rc;
        }
        case KEV_CLOSING: {
            int rc = CWIN_MainWinDefNfy(window, event);
            // The menu is detached from the bar before it is disposed of, so the bar does not keep
            // a menu that is gone. Clearing the client makes a repeated closing event skip the
            // disposal.
            if (void* bar = WIN_GetMenuBar(window)) CNCTM_DetachConnectMenu(bar, kAppMenuId);
            if (void* menu = RES_GetClient(window)) {
                CNCTM_Terminate(menu);
                MENU_Dispose(menu);
                RES_SetClient(window, nullptr);
            }
            return rc;
        }
        case KEV_MAIN_EXIT: {
            int rc = CWIN_MainWinDefNfy(window, event);
            g_rulepadDesktopEnded = 1;
            return rc;
        }
        case KEV_MENU_CHOICE: {
            // The choice is handled for the window that the desktop names as the menu's target,
            // with this window as the fallback. The bar, id and text are all taken from that
            // window.
            void* action = CWIN_GetMenuActionWin(WMGR_GetMainWin());
            if (!action) action = window;
            void* bar = WIN_GetMenuBar(action);
            if (!bar) return 1;
            std::string text = MBAR_GetChoiceText(bar) ? MBAR_GetChoiceText(bar) : "";
            if (MBAR_GetChoiceId(bar) == kAppMenuId) {
                S_OpenRulesWinFromMenu(action);
                return 1;
            }
            S_WFMenuItemSelected(action, MBAR_GetChoiceId(bar), text.c_str());
            return 1;
        }
        case KEV_CONTROL_MENU:
            // Answering No returns 1 at once, so the close command does not reach the default
            // handler. Other control menu commands pass through without a question.
            if (MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE &&
                !RP_AskYesNo("Are you sure you want to exit Workflow Designer ?"))
                return 1;
            return CWIN_DefNfy(window, event);
        default:
            return CWIN_MainWinDefNfy(window, event);
    }
}
