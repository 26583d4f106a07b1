// The server program's main window: the list of servers created in this run, the commands that
// create, terminate, start and stop them, the catalog refresh, the log, the product information
// and the settings; the servers created at start; the close that ends them all.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexd/gui/atmain.h"
#include "dkl/shell/chelp.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "utilbox/mslog.h"
#include "wkres/wkres.h"

namespace {

// Turns the main window's buttons and menu choices into server commands, and keeps the created
// servers in the ServerList box, where the value of a row's column 1 is the pointer to that
// server's record. Creating checks the input, allocates a record, adds its row and then opens a
// server window; terminating takes the row away, marks the record as closing and closes that
// window. ATMAIN_SetMainWinProcs installs the handlers. ATMAIN_InitMainWin has to run before
// ATMAIN_StartServersOnInit, which reads the local address and the application box that it fills.
constexpr const char* kNotCreated = "HALCYON Attachments Server not created.";

ServerWinOffsets* g_offsets = nullptr;   // the Create button's placement of server windows
void* g_menuBar = nullptr;               // the main window's menu bar, which the program owns

// Joins the reason and the fixed ending with a blank. It returns void, so callers can refuse and
// leave in one return statement.
void S_Refuse(const char* reason) { annexd::Inform(std::string(reason) + " " + kNotCreated); }

// The cell value is the record's address kept as an integer; a value of 0 comes back as null, so
// callers check before using it.
AttachmentServerRec* S_RowRecord(void* list, int row) {
    return reinterpret_cast<AttachmentServerRec*>(LBOX_GetCellValue(list, row, 1));
}

// Rows count from 1, since row 0 holds the headings. Selection is tested in column 1 alone, which
// stands for the whole row.
int S_CountSelectedRows(void* list) {
    int count = 0, rows = LBOX_GetNRows(list);
    for (int row = 1; row <= rows; ++row)
        if (LBOX_IsSelected(list, row, 1)) ++count;
    return count;
}

// 0 means no selected row. As no server row has that number, the result can serve directly as a
// loop condition.
int S_FirstSelectedRow(void* list) {
    int rows = LBOX_GetNRows(list);
    for (int row = 1; row <= rows; ++row)
        if (LBOX_IsSelected(list, row, 1)) return row;
    return 0;
}

// The row keeps only a pointer to the record, so the record must stay allocated for as long as the
// row's value is set.
void S_AppendRow(void* list, AttachmentServerRec* record) {
    int row = LBOX_GetNRows(list) + 1;
    LBOX_SetCellValue(list, row, 1, reinterpret_cast<intptr_t>(record));
    LBOX_SetText(list, row, 1, record->portText);
    LBOX_SetText(list, row, 2, record->appName);
    LBOX_SetText(list, row, 3, record->createdText);
    LBOX_SetText(list, row, 4, record->statusText);
}

// Catalog refresh and proof of the password (menu 104 and Retrieve).
void S_RefreshCatalog(void* mainWindow) {
    ATMAIN_RefreshDBCatalog(mainWindow, annexd::Find(mainWindow, "AppName"));
    // Result 2 is the one answered with the alert and a new login; other results end the refresh
    // silently.
    if (S_ValidateNotesPassword(mainWindow) == 2) {
        annexd::Inform("Lotus Notes password invalid.  Please re-enter.");
        ATMAIN_NotesLogin(mainWindow);
    }
}

void S_ViewLog(void* mainWindow) { ACLOG_OpenLogWin(mainWindow, annexd::OpenLogWindow()); }

void S_ShowProductInfo(void* mainWindow) { WMGR_ShowProductInfoWin(mainWindow, "ATABOUT"); }

void S_Menu(void* mainWindow, int id) {
    switch (id) {
        case 101: WIN_Close(mainWindow); break;
        case 102: S_TerminateCommand(mainWindow); break;
        case 103: S_CreateCommand(mainWindow); break;
        case 104: S_RefreshCatalog(mainWindow); break;
        case 105: S_ViewLog(mainWindow); break;
        case 106: ATLOG_PurgeLog(); break;
        case 107: S_ShowProductInfo(mainWindow); break;
        case 108:
            // The alert depends on a nonzero result from the settings window; with 0 nothing is
            // said.
            if (SRVSETNG_Open()) annexd::Inform("The HALCYON Attachments Server must be restarted to reflect the new settings.");
            break;
        default: break;
    }
}

// Ends every server of the list without asking; the rows stay (the window is going).
void S_EndAllServers(void* list) {
    int rows = LBOX_GetNRows(list);
    for (int row = 1; row <= rows; ++row) {
        AttachmentServerRec* record = S_RowRecord(list, row);
        if (!record) continue;
        // With the value cleared, ATMAIN_RemoveServerRow can no longer match this row, so a call
        // to it during the close deletes nothing and the row numbers of this loop stay valid.
        LBOX_SetCellValue(list, row, 1, 0);
        // Set before WIN_Close, so that code running during the close already sees the mark.
        record->closing = 1;
        if (record->serverWindow) WIN_Close(record->serverWindow);
    }
}

// Handles menu choices, the end of the program and the disposal of the menu bar; other events go
// to the default handling.
int S_ServerMainWinNfy(void* window, int event) {
    if (event == 194) {
        auto* choice = static_cast<MENU_Choice*>(RES_GetNfyData(window));
        if (choice) S_Menu(window, choice->id);
        return 1;
    }
    if (event == 171) {
        void* list = annexd::Find(window, "ServerList");
        int rows = list ? LBOX_GetNRows(list) : 0;
        if (rows > 0) {
            char text[128];
            std::snprintf(text, sizeof text, "Exiting will terminate all %d attachments server(s).  Continue anyway?", rows);
            // Any answer but Yes returns 1 before CWIN_DefNfy is reached, so the servers, the log
            // window and this window are left as they were. With an empty list no question is
            // asked.
            if (!annexd::Ask(text)) return 1;
            S_EndAllServers(list);
        }
        if (void* log = annexd::OpenLogWindow()) WIN_Close(log);
        // The program ends with this window: its desktop (sessions, profile) goes with it.
        CWIN_DesktopExit(window);
        // The default handling runs before EVT_Quit, and its result is kept so that it can still
        // be returned afterwards.
        int result = CWIN_DefNfy(window, event);
        EVT_Quit();
        return result;
    }
    // The comparison limits the disposal to the bar that ATMAIN_SetMainWinProcs loaded. The
    // default handling runs first, with the bar still attached; the bar is then detached before it
    // is disposed of, so the window does not point to a freed one.
    if (event == 1 && g_menuBar && WIN_GetMenuBar(window) == g_menuBar) {
        int result = CWIN_DefNfy(window, event);
        WIN_SetMenuBar(window, nullptr);
        MENU_Dispose(g_menuBar);
        g_menuBar = nullptr;
        return result;
    }
    return CWIN_DefNfy(window, event);
}

using Command = void (*)(void*);

// The command is a template argument because a notification procedure is a plain function with
// nowhere to carry it; each command thus gets its own handler. The button's default handling comes
// first, and its result is returned whatever the command does.
template <Command command>
int S_ButtonNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) command(VOBJ_GetWindow(button));
    return result;
}

void S_ExitCommand(void* mainWindow) { WIN_Close(mainWindow); }
// Does the same as menu choice 104 and adds the reminder to restart, which the menu choice does
// not show.
void S_RetrieveCommand(void* mainWindow) {
    S_RefreshCatalog(mainWindow);
    annexd::Inform("Be sure to restart all attachments servers to reflect the new database catalog.");
}

// Frees the window offsets on event 1. The pointer is set to null as well, so ATMAIN_InitMainWin
// would allocate a new block instead of using the freed one.
int S_CreateButtonNfy(void* button, int event) {
    if (event == 1) {
        std::free(g_offsets);
        g_offsets = nullptr;
    }
    return S_ButtonNfy<S_CreateCommand>(button, event);
}

int S_ServerListNfy(void* list, int event) {
    if (event == 226) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(list, &cell);
        // Row 0 is the heading row and has no record, so an event there raises nothing. The
        // default list handling follows in either case.
        AttachmentServerRec* record = cell.row > 0 ? S_RowRecord(list, cell.row) : nullptr;
        if (record && record->serverWindow) WIN_Raise(record->serverWindow);
    }
    return LBOX_DefNfy(list, event);
}

int S_MenuClassNfy(void* menu, int event) { return MENU_DefNfy(menu, event); }

void S_SetHeadings(void* list) {
    const char* titles[] = {"Port", "Application", "Time Created", "Status"};
    // Columns count from 1 and the array from 0: column 1 takes titles[0], "Port".
    for (int col = 1; col <= 4; ++col) LBOX_SetText(list, 0, col, titles[col - 1]);
}

}  // namespace

// Attaches the handlers to the window's objects by resource name. The buttons and the menu share
// the same command functions, so a change to one of those affects both ways of giving the command.
void ATMAIN_SetMainWinProcs(void* mainWindow) {
    RES_SetNfy(mainWindow, S_ServerMainWinNfy);
    RES_SetNfy(annexd::Find(mainWindow, "Exit"), S_ButtonNfy<S_ExitCommand>);
    RES_SetNfy(annexd::Find(mainWindow, "Terminate"), S_ButtonNfy<S_TerminateCommand>);
    RES_SetNfy(annexd::Find(mainWindow, "ServerList"), S_ServerListNfy);
    RES_SetNfy(annexd::Find(mainWindow, "Create"), S_CreateButtonNfy);
    RES_SetNfy(annexd::Find(mainWindow, "Retrieve"), S_ButtonNfy<S_RetrieveCommand>);
    RES_SetNfy(annexd::Find(mainWindow, "ViewLog"), S_ButtonNfy<S_ViewLog>);
    RES_SetNfy(annexd::Find(mainWindow, "AppName"), S_AppNameNfy);
    RES_SetNfy(annexd::Find(mainWindow, "StartStop"), S_ButtonNfy<S_StartStopCommand>);
    CLASS_SetDefNfy(MENU_Class(), S_MenuClassNfy);
    // The menu bar is made here, with the menu class's own handling, before the window's creation
    // would give it the desktop's menu-bar procedure.
    if (!WIN_GetMenuBar(mainWindow)) {
        // A window that already has a bar keeps it, and g_menuBar then stays null, so the disposal
        // in S_ServerMainWinNfy passes over a bar this program did not load.
        if (void* bar = MENU_Load("annexd", "AnnexdMenu")) {
            RES_SetNfy(bar, S_MenuClassNfy);
            WIN_SetMenuBar(mainWindow, bar);
            g_menuBar = bar;
        }
    }
}

void ATMAIN_InitMainWin(void* mainWindow) {
    // Allocated once and zeroed, so the placement starts from 0 and 0; a repeated call keeps the
    // offsets reached so far.
    if (!g_offsets) g_offsets = static_cast<ServerWinOffsets*>(std::calloc(1, sizeof(ServerWinOffsets)));
    void* list = annexd::Find(mainWindow, "ServerList");
    if (list) {
        LBOX_UnselectAll(list);
        S_SetHeadings(list);
        // One sample for each of the four headings. The third has the 24 visible characters of a
        // creation time; the null one lets Status take the width that is left.
        annexd::FitColumns(list, {"Port  ", "Application", "Wed Sep 30 12:00:00 2026", nullptr});
    }
    // Zeroed first, so that an address that could not be written shows as an empty field, which
    // makes ATMAIN_StartServersOnInit return without creating servers.
    char address[32] = {};
    ATDBCOM_GetLocalIP(address);
    annexd::SetText(annexd::Find(mainWindow, "LocalIP"), address);
    if (void* box = annexd::Find(mainWindow, "AppName")) S_FillAppNameBox(box);
    if (void* port = annexd::Find(mainWindow, "Port")) VOBJ_SetFocus(port);
}

// Gathers the window's input and checks only that it is present, in the order port, application,
// catalog; the first one absent ends the command. The port's value is checked in S_CreateServer:
// "70000" passes here and is refused there. A server created by this command has a start flag of
// 1.
void S_CreateCommand(void* mainWindow) {
    std::string port = annexd::Text(annexd::Find(mainWindow, "Port"));
    if (port.empty()) return S_Refuse("Port number must be specified.");
    std::string localIp = annexd::Text(annexd::Find(mainWindow, "LocalIP"));
    std::string app;
    AppAttachmentInfo* info = ATMAIN_ShownAppInfo(mainWindow, &app);
    if (app.empty()) return S_Refuse("Logical Application must be specified.");
    if (!info || !info->dbList) return S_Refuse("Database catalog not present.");
    S_CreateServer(port.c_str(), app.c_str(), localIp.c_str(), info, annexd::Find(mainWindow, "ServerList"), mainWindow,
                   1);
}

// Serves both the Create command and the servers created at start, so the rules for every new
// server belong here: a validated password, a port from 1 to 65535 and no other listed server on
// that port.
void S_CreateServer(const char* portText, const char* appName, const char* localAddress, AppAttachmentInfo* appInfo,
                    void* list, void* mainWindow, int startFlag) {
    if (!S_IsNotesPwdValidated(mainWindow)) return S_Refuse("Lotus Notes password is not validated.");
    int port = annexd::ParsePort(portText);
    if (port == 0) return S_Refuse("Invalid port number.");
    int rows = list ? LBOX_GetNRows(list) : 0;
    for (int row = 1; row <= rows; ++row) {
        AttachmentServerRec* other = S_RowRecord(list, row);
        // Ports are compared as numbers, not as typed: "0080" and "80" both parse to 80 and
        // collide. Rows without a record are passed over, and without a list there is nothing to
        // compare with.
        if (other && other->port == port) {
            annexd::Inform("An HALCYON Attachments Server has already been created on this port.");
            return;
        }
    }
    std::string created = annexd::CreatedText(annexd::Now());
    // Zeroed memory leaves the record not running, not closing and without a server window until
    // something sets these fields.
    auto* record = static_cast<AttachmentServerRec*>(std::calloc(1, sizeof(AttachmentServerRec)));
    if (!record) return S_Refuse("Memory allocation error.");
    record->port = static_cast<uint16_t>(port);
    std::snprintf(record->portText, sizeof record->portText, "%s", portText);
    std::snprintf(record->appName, sizeof record->appName, "%s", appName);
    std::snprintf(record->createdText, sizeof record->createdText, "%s", created.c_str());
    std::snprintf(record->statusText, sizeof record->statusText, "%s", "Stopped");
    record->mainWindow = mainWindow;
    record->appInfo = appInfo;
    // The field has room for 15 characters and the terminator, which is the longest dotted IPv4
    // address.
    std::snprintf(record->localAddress, sizeof record->localAddress, "%s", localAddress ? localAddress : "");
    // The row comes first, so that the window's start can show the server's state in it.
    if (list) S_AppendRow(list, record);
    if (!SRVWIN_Create(record, startFlag, g_offsets)) {
        // The row goes before the record is freed, because it holds the record's address. When the
        // window was created, the record is left alive and stays reachable through its row.
        ATMAIN_RemoveServerRow(record);
        std::free(record);
    }
}

// Finds the row by the record's address and deletes it. The record itself is not freed:
// S_CreateServer frees it after this call, and S_TerminateCommand goes on using it.
void ATMAIN_RemoveServerRow(AttachmentServerRec* record) {
    void* list = record ? annexd::Find(record->mainWindow, "ServerList") : nullptr;
    if (!list) return;
    int rows = LBOX_GetNRows(list);
    for (int row = 1; row <= rows; ++row) {
        if (S_RowRecord(list, row) != record) continue;
        LBOX_SetCellValue(list, row, 1, 0);
        LBOX_DeleteRow(list, row);
        return;
    }
    LBOX_SetCurCell(list, 1, 1);
}

// Creates a server for each address in the connected applications' server lists whose host is this
// machine. It returns early, before the wait state is set, when the local address or the
// application box is absent.
void ATMAIN_StartServersOnInit(void* mainWindow) {
    std::string localIp = annexd::Text(annexd::Find(mainWindow, "LocalIP"));
    void* box = annexd::Find(mainWindow, "AppName");
    if (localIp.empty() || !box) return;
    std::string ini = annexd::ProfileIni(mainWindow);
    void* list = annexd::Find(mainWindow, "ServerList");
    WMGR_SetWaitState(mainWindow, 1);
    int count = CBOX_GetCount(box);
    for (int i = 0; i < count; ++i) {
        // The item must be made current first, because its text and its data are read from the
        // current item.
        CBOX_GoToIndex(box, i);
        std::string app = CBOX_GetCurText(box) ? CBOX_GetCurText(box) : "";
        auto* info = reinterpret_cast<AppAttachmentInfo*>(CBOX_GetCurData(box));
        if (!CWIN_AppIsConnected(mainWindow, app.c_str())) continue;
        // The setting, read from the section named after the application, decides only whether the
        // server is started. With "No" it is still created, with a start flag of 0.
        int startFlag = annexd::IsYes(annexd::IniValue(ini.c_str(), app.c_str(), "StartAnnexDOnInit")) ? 1 : 0;
        if (!info || !info->serverList) continue;
        for (HlLstElt* e = info->serverList->addresses->head; e; e = e->next) {
            auto* address = static_cast<AttachmentServerAddress*>(e->data);
            // The hosts are compared as text, so an address written in another form does not
            // match.
            if (std::strcmp(address->hostText, localIp.c_str()) != 0) continue;
            S_CreateServer(address->portText, app.c_str(), localIp.c_str(), info, list, mainWindow, startFlag);
        }
    }
    // Nothing inside the loop returns, so the wait state is taken back on every path that set it.
    WMGR_SetWaitState(mainWindow, 0);
    if (count > 0) {
        // The loop left the last item current; this goes back to the first and selects it.
        CBOX_GoToIndex(box, 0);
        CBOX_SelectCur(box);
    }
}

// Ends the selected servers after one question: for several it gives their number, for a single
// one its port.
void S_TerminateCommand(void* mainWindow) {
    void* list = annexd::Find(mainWindow, "ServerList");
    if (!list) return;
    int selected = S_CountSelectedRows(list);
    if (selected == 0) return annexd::Inform("No HALCYON Attachments Server selected.");
    if (selected > 1) {
        char text[96];
        std::snprintf(text, sizeof text, "Terminate the %d selected HALCYON Attachments Servers?", selected);
        if (!annexd::Ask(text)) return;
    }
    // The search starts again from the top on each pass, because a deleted row moves the later
    // ones up: with rows 2 and 4 selected, the old row 4 is row 3 once row 2 is gone.
    while (int row = S_FirstSelectedRow(list)) {
        AttachmentServerRec* record = S_RowRecord(list, row);
        if (!record) {
            annexd::Inform("Error terminating HALCYON Attachments Server.");
            // A row without a record is not deleted, so its selection has to be taken off;
            // otherwise S_FirstSelectedRow would return the same row without end.
            LBOX_SelectCell(list, row, 1, 0);
            if (selected == 1) return;
            continue;
        }
        if (selected == 1) {
            char text[96];
            std::snprintf(text, sizeof text, "Terminate the HALCYON Attachments Server on port %d?", record->port);
            if (!annexd::Ask(text)) return;
        }
        // The row goes first, while the record is still there to be matched. The record is not
        // touched after WIN_Close.
        ATMAIN_RemoveServerRow(record);
        record->closing = 1;
        if (record->serverWindow) WIN_Close(record->serverWindow);
        if (selected == 1) return;
    }
}

// Presses the Start button in the server's own window instead of starting or stopping here, so the
// window's handler does the work and this function need not know whether the server runs.
void S_StartStopCommand(void* mainWindow) {
    void* list = annexd::Find(mainWindow, "ServerList");
    if (!list) return;
    int selected = S_CountSelectedRows(list);
    if (selected == 0) return annexd::Inform("No HALCYON Attachments Server selected.");
    if (selected > 1) return annexd::Inform("Only one HALCYON Attachments Server may be selected.");
    // Exactly one row is selected at this point, so S_FirstSelectedRow cannot return 0.
    AttachmentServerRec* record = S_RowRecord(list, S_FirstSelectedRow(list));
    if (!record || !record->serverWindow) return annexd::Inform("Error starting/stopping HALCYON Attachments Server.");
    if (void* start = annexd::Find(record->serverWindow, "Start")) BUT_Press(start);
}
