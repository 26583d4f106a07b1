// The console's main window: its procedures, the application box with its connections, the
// enabling rules of the panels' buttons, the menu, and the host-session services.
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexdesk/arch.h"
#include "annex/annexdesk/audit.h"
#include "annex/annexdesk/console.h"
#include "annex/annexdesk/console_bits.h"
#include "dkl/shell/chelp.h"
#include "dkl/shell/dkl.h"
#include "platform/gatein/gatein.h"
#include "platform/kit/kit.h"
#include "utilbox/mslog.h"
#include "wkres/appwin/connect.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

using console_bits::S_Alert;
using console_bits::S_Find;
using console_bits::S_On;

// Wires the main window's widgets to their procedures and keeps one attachments connection per
// application in the "AppName" box. The kPanels table lets the same check, browse and cancel
// procedures serve three panels: a press is traced from widget name to panel, and the panel's rule
// then enables or disables its buttons. S_LoadApplications creates the connections as item data of
// the box, S_CurrentConnection lends out the selected one, and EmptyAppBox ends and frees them.
// S_GetAppSession gives the host session for the selected application, connecting when needed.
constexpr const char* kTitle = "HALCYON Attachments Console";

// One panel's widgets, by name.
struct Panel {
    // The two check buttons are not in the same role everywhere: the first is the host step for
    // Archive and Purge but the database step for Restore.
    const char* first;
    const char* second;
    const char* execute;
    const char* browse;     // never disabled for the Purge panel
    const char* field;
    const char* cancel;
    // Passed to the file chooser; the dot is part of it.
    const char* extension;
    // Selects S_PurgeRule for the check buttons and makes the browse button store the whole path
    // instead of the bare name.
    bool purge;
};
// Widget names must be unique over the whole table, because S_PanelOf returns the first panel with
// an exact match.
const Panel kPanels[] = {
    {"Retrieve", "ArchiveAttachments", "Archive_Execute", "ArchBrowse", "ArchIdentifier", "Archive_Cancel", ".ark", false},
    {"Restore_Attchts", "Update", "Restore_Execute", "RestoreBrowse", "Restore_Identifier", "Restore_Cancel", ".rst", false},
    {"Purge_Retrieve", "PurgeAttachments", "Purge_Execute", "Browse", "Purge_File", "Purge_Cancel", ".prg", true},
};

void* S_MainOf(void* object) { return VOBJ_GetWindow(object); }

void S_Enable(void* window, const char* name, bool on) {
    // A widget that is not found is skipped, so the rules also work on a window without it.
    if (void* object = S_Find(window, name)) on ? VOBJ_Enable(object) : VOBJ_Disable(object);
}

// The panel whose widget has this name.
const Panel* S_PanelOf(const char* name) {
    for (const Panel& p : kPanels)
        if (!std::strcmp(name, p.first) || !std::strcmp(name, p.second) || !std::strcmp(name, p.execute) ||
            !std::strcmp(name, p.browse) || !std::strcmp(name, p.field) || !std::strcmp(name, p.cancel))
            return &p;
    return nullptr;
}

// The first check button of a panel was pressed.
void S_FirstRule(void* w, const Panel& p) {
    bool first = S_On(w, p.first), second = S_On(w, p.second);
    // The first step alone creates the list file, so there is nothing to browse for, but it can be
    // executed.
    if (first && !second) {
        S_Enable(w, p.execute, true);
        S_Enable(w, p.browse, false);
    } else if (!first && !second) {
        S_Enable(w, p.execute, false);
        S_Enable(w, p.browse, false);
    } else if (!first && second) {
        // Execute is left alone here: the second button was already on and had enabled it.
        S_Enable(w, p.browse, true);
    } else {
        // With both steps on, the file is written by the first step and read by the second, so
        // browsing is off; Execute stays as it was.
        S_Enable(w, p.browse, false);
    }
}

// The second check button of a panel was pressed.
void S_SecondRule(void* w, const Panel& p) {
    bool first = S_On(w, p.first), second = S_On(w, p.second);
    if (second && !first) {
        S_Enable(w, p.execute, true);
        S_Enable(w, p.browse, true);
    } else if (!first && !second) {
        S_Enable(w, p.execute, false);
        S_Enable(w, p.browse, false);
    } else {
        // Covers the first button alone and both together. In either case a button is still on, so
        // Execute keeps its state.
        S_Enable(w, p.browse, false);
    }
}

// A purge check button was pressed: the Purge panel's browse button stays as it is.
void S_PurgeRule(void* w, const Panel& p, const char* pressed) {
    // The rule is symmetric, so it looks at the pressed button and its partner rather than at
    // first and second.
    const char* other = std::strcmp(pressed, p.first) == 0 ? p.second : p.first;
    bool mine = S_On(w, pressed), theirs = S_On(w, other);
    // When only the partner is on, or both are, Execute needs no change because one button on is
    // enough.
    if (mine && !theirs) S_Enable(w, p.execute, true);
    else if (!mine && !theirs) S_Enable(w, p.execute, false);
}

int S_CheckButtonNfy(void* button, int event) {
    // The default procedure runs first so that the rules below read the button's state after the
    // press.
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    const char* name = RES_GetName(button);
    const Panel* p = S_PanelOf(name);
    void* w = S_MainOf(button);
    if (!p || !w) return result;
    if (p->purge) S_PurgeRule(w, *p, name);
    else if (std::strcmp(name, p->first) == 0) S_FirstRule(w, *p);
    else S_SecondRule(w, *p);
    return result;
}

int S_CancelNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    const Panel* p = S_PanelOf(RES_GetName(button));
    void* w = S_MainOf(button);
    if (!p || !w) return result;
    // Cancel resets the panel's inputs only; it does not stop a running flow or touch files.
    if (void* status = S_Find(w, "Status_Bar")) TED_SetText(status, "");
    if (void* field = S_Find(w, p->field)) TED_SetText(field, "");
    for (const char* check : {p->first, p->second})
        if (void* b = S_Find(w, check)) BUT_SetOff(b);
    // Both check buttons are now off, and Execute is enabled only while at least one is on.
    S_Enable(w, p->execute, false);
    return result;
}

// The chosen file's name without directory and extension.
std::string S_Stem(const char* path) {
    // Both kinds of slash count as separators. "/work/JOB1.ark" gives "JOB1", "A.B.ark" gives
    // "A.B", and a name without a dot is returned whole.
    std::string base = path;
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

int S_BrowseNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    int result = BUT_DefNfy(button, event);
    const Panel* p = nullptr;
    // Only the browse names are compared here, as no other widget uses this procedure.
    for (const Panel& candidate : kPanels)
        if (std::strcmp(RES_GetName(button), candidate.browse) == 0) p = &candidate;
    void* w = S_MainOf(button);
    if (!p || !w) return result;
    if (void* status = S_Find(w, "Status_Bar")) TED_SetText(status, "");
    // The second step alone reads a file that must already exist, so the chooser opens one;
    // otherwise the chosen name is for a file to be written.
    bool secondAlone = S_On(w, p->second) && !S_On(w, p->first);
    char* chosen = S_ChooseFile(secondAlone ? "Open" : "SaveAs", p->extension);
    if (!chosen) return result;
    // S_ExecutePurge takes the field as a path, while the other two flows add directory and
    // extension to a bare identifier themselves.
    if (void* field = S_Find(w, p->field)) TED_SetText(field, p->purge ? chosen : S_Stem(chosen).c_str());
    // The chosen path belongs to this procedure and is released once the field has been set.
    PTR_Dispose(chosen);
    return result;
}

int S_HelpNfy(void* button, int event) {
    if (event == KEV_PRESS) CHELP_QueryFieldHelp(button);
    return BUT_DefNfy(button, event);
}

int S_ExitNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS)
        if (void* w = S_MainOf(button)) WIN_Close(w);
    return result;
}

int S_AppBoxNfy(void* box, int event) {
    // The connections hang on the items as plain integers, so they must be released before the
    // default procedure destroys the box.
    if (event == KEV_DESTROY) annexdesk::EmptyAppBox(box);
    return CBOX_DefNfy(box, event);
}

void S_MenuChoice(void* window, int id) {
    switch (id) {
    case 201:
        WIN_Close(window);
        break;
    case 202:
        WMGR_ShowProductInfoWin(window, "ACABOUT");
        break;
    case 203:
        CHELP_QueryContentsHelpFromMBar(window, "ANNEXDESK", "HALCYON Attachments Console Help");
        break;
    default:
        break;
    }
}

int S_MainWinNfy(void* window, int event) {
    // The default procedure sees each event first; the branches below add the console's own
    // handling and leave its result unchanged.
    int result = CWIN_DefNfy(window, event);
    if (event == KEV_CREATE) {
        AUDIT_DisableExecute(window);
    } else if (event == KEV_MENU_CHOICE) {
        auto* choice = static_cast<MENU_Choice*>(RES_GetNfyData(window));
        if (choice) S_MenuChoice(window, choice->id);
    } else if (event == KEV_DESTROY) {
        // The menu bar attached at start belongs to the console, not to the window.
        if (void* menuBar = WIN_GetMenuBar(window)) {
            // The bar is detached before it is destroyed, so the window is not left with a pointer
            // to it.
            WIN_SetMenuBar(window, nullptr);
            RES_Destroy(menuBar);
        }
    } else if (event == KEV_MAIN_EXIT) {
        // The console ends with its window: the desktop is released and the event loop ends.
        CWIN_DesktopExit(window);
        EVT_Quit();
    }
    return result;
}

}  // namespace

namespace annexdesk {

// Takes the items off the front until none is left. It is also safe to call on an empty box, as
// S_LoadApplications does on first load.
void EmptyAppBox(void* box) {
    while (CBOX_GetCount(box) > 0) {
        CBOX_GoToIndex(box, 0);
        auto* connection = reinterpret_cast<AnnexConnection*>(CBOX_GetCurData(box));
        // An item has no connection when its initialization failed in S_LoadApplications; such an
        // item is just deleted.
        if (connection) {
            if (connection->handle) ANXDSK_Terminate(connection);
            // The listed work files are removed from disk before the list that names them is
            // destroyed.
            if (connection->workFiles) {
                ARCH_DeleteListedFiles(connection->workFiles);
                HlLstDestroy(connection->workFiles);
            }
            // The connection was allocated with calloc, so it is released with free, and the item
            // data is cleared before the item goes.
            std::free(connection);
            CBOX_SetCurData(box, 0);
        }
        CBOX_DeleteItem(box);
    }
}

}  // namespace annexdesk

void S_SetUpMainWin(void* mainWin) {
    RES_SetNfy(mainWin, S_MainWinNfy);
    for (const Panel& p : kPanels) {
        for (const char* check : {p.first, p.second})
            if (void* b = S_Find(mainWin, check)) RES_SetNfy(b, S_CheckButtonNfy);
        if (void* b = S_Find(mainWin, p.execute)) RES_SetNfy(b, S_ExecuteNfy);
        if (void* b = S_Find(mainWin, p.browse)) RES_SetNfy(b, S_BrowseNfy);
    }
    for (const char* name : {"Archive_Cancel", "Restore_Cancel", "Purge_Cancel"})
        if (void* b = S_Find(mainWin, name)) RES_SetNfy(b, S_CancelNfy);
    for (const char* name : {"Archive", "Restore", "Purge"})
        if (void* b = S_Find(mainWin, name)) RES_SetNfy(b, S_HelpNfy);
    if (void* b = S_Find(mainWin, "Restore_List")) RES_SetNfy(b, S_RestoreListNfy);
    if (void* b = S_Find(mainWin, "ViewLog")) RES_SetNfy(b, S_ViewLogNfy);
    if (void* b = S_Find(mainWin, "Exit")) RES_SetNfy(b, S_ExitNfy);
    if (void* box = S_Find(mainWin, "AppName")) RES_SetNfy(box, S_AppBoxNfy);
    AUDIT_InstallProcs(mainWin);
    // No check button is taken as on at the start, so nothing can be executed yet. The Purge
    // panel's "Browse" is left out of this list on purpose of its rule, which never disables it.
    for (const char* name : {"Archive_Execute", "Restore_Execute", "Purge_Execute", "ArchBrowse", "RestoreBrowse"})
        S_Enable(mainWin, name, false);
}

void S_StartMainWin(void* mainWin) {
    // The menu bar joins the window once it is created, so it keeps the kit's own menu procedure.
    if (void* menuBar = MENU_Load("annexdesk", "ConsoleMenu")) WIN_SetMenuBar(mainWin, menuBar);
    if (void* box = S_Find(mainWin, "AppName")) S_LoadApplications(box);
    MSSetLogFile("ANNEXDESK.LOG");
    // The log is emptied right after its file is set, so the viewer shows entries of the current
    // run.
    MSPurgeLog();
}

void S_LoadApplications(void* box) {
    TryFrame frame("annexdesk");
    HlLst* names = nullptr;
    try {
        // Loading again first releases the connections of the earlier load, so the box never mixes
        // old and new items.
        annexdesk::EmptyAppBox(box);
        names = HlLstCreate();
        if (!names) return;
        void* mainWin = S_MainOf(box);
        CWIN_ProvideLogicalAppNameList(mainWin, names);
        WMGR_SetWaitState(nullptr, 1);
        for (HlLstElt* node = names->head; node; node = node->next) {
            const char* name = static_cast<const char*>(node->data);
            // Zeroed memory gives null handle and workFiles, which EmptyAppBox tests before it
            // releases either.
            auto* connection = static_cast<AnnexConnection*>(std::calloc(1, sizeof(AnnexConnection)));
            if (!connection) {
                S_Alert("Memory allocation error.\n");
                // Leaving the loop keeps the applications added so far, and the code after it
                // still ends the wait state and selects one.
                break;
            }
            _ProfileRec* profile = CWIN_GetProfile(mainWin);
            if (!profile) {
                std::free(connection);
                S_Alert("Error occurred while retrieving user profile.\n");
                break;
            }
            // A failed application is still listed, with no connection. Its host session stays
            // usable, and S_CheckAnnexConnection reports the missing database connection when a
            // step needs it.
            if (ANXDSK_AnnexQryInit(connection, profile, name) != 0) {
                S_Alert("Connection to the Object Attachments database was not initialized.");
                std::free(connection);
                connection = nullptr;
            }
            // The position is one past the present count: with three items in the box the new one
            // goes to position 4.
            CBOX_AppendItem(box, name, CBOX_GetCount(box) + 1, reinterpret_cast<intptr_t>(connection));
        }
        WMGR_SetWaitState(nullptr, 0);
        HlLstDestroy(names);
        if (CBOX_GetCount(box) > 0) {
            CBOX_GoToIndex(box, 0);
            CBOX_SelectCur(box);
        }
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is passed on; only one caught by this frame ends here,
        // with the wait state switched off.
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(nullptr, 0);
        HlLstDestroy(names);
    }
}

// The box keeps ownership, so the caller must not free the result. Null means either no selection
// or an application whose connection failed.
AnnexConnection* S_CurrentConnection(void* mainWin) {
    void* box = S_Find(mainWin, "AppName");
    if (!box || !CBOX_HasSel(box)) return nullptr;
    // The current item is moved to the selection first, because CBOX_GetCurData reads the current
    // item and not the selected one.
    CBOX_GoToIndex(box, CBOX_GetSelIndex(box));
    return reinterpret_cast<AnnexConnection*>(CBOX_GetCurData(box));
}

int S_CheckAnnexConnection(void* mainWin) {
    AnnexConnection* connection = S_CurrentConnection(mainWin);
    // Both the connection and its handle are required; the alert is shown here, so callers simply
    // stop on 0.
    if (connection && connection->handle) return 1;
    S_Alert("Connection to the Object Attachments database was not initialized.");
    return 0;
}

namespace {
std::string S_CurrentAppName(void* mainWin) {
    void* box = S_Find(mainWin, "AppName");
    if (!box || !CBOX_HasSel(box)) return std::string();
    CBOX_GoToIndex(box, CBOX_GetSelIndex(box));
    const char* text = CBOX_GetCurText(box);
    return text ? text : "";
}
}  // namespace

// Signs on to the desktop with the user's profile, then connects the selected application. Returns
// 1 on success and 0 on failure, the reverse of the kit call's 0 for success.
int S_ConnectApp(void* mainWin) {
    _ProfileRec* profile = CWIN_GetProfile(mainWin);
    if (!profile) {
        S_Alert("Error occurred while retrieving user profile.\n");
        return 0;
    }
    GATEIN_DesktopSignon(profile, nullptr, nullptr, kTitle);
    std::string name = S_CurrentAppName(mainWin);
    return CWIN_AppConnectWithNoMsgs(mainWin, name.c_str(), 0) == 0 ? 1 : 0;
}

// Uses an existing connection when there is one and connects otherwise. The result is null when no
// application is selected or the connection fails, and S_ExecuteNfy then stops.
QUORSESSION S_GetAppSession(void* mainWin) {
    std::string name = S_CurrentAppName(mainWin);
    if (name.empty()) return nullptr;
    if (CWIN_AppIsConnected(mainWin, name.c_str())) return CWIN_AppGetQUORSession(mainWin, name.c_str());
    if (S_ConnectApp(mainWin) == 1) return CWIN_AppGetQUORSession(mainWin, name.c_str());
    return nullptr;
}
