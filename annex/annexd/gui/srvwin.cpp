// The server window: one per created server, showing its port, application, address, creation
// and start times, with Start/Stop and Exit. Starting hands the request service a fresh copy of
// the application's catalog; stopping closes the listening socket; closing the window ends the
// server and frees its record.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "annex/annexd/gui/atmain.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "utilbox/mslog.h"

namespace {

constexpr const char* kNotStarted = "HALCYON Attachments Server not started.";

// What the Start button keeps while its server runs: the listening socket, its port and
// application, taken when the server started (the listener owns the ListenRec itself).
struct Listening {
    int socket;
    int port;
    std::string app;
};
// Keyed by the Start button's pointer. An entry is added by a successful SRVWIN_StartServer and
// erased by S_StopListening, so having an entry means there is a socket still to be closed.
std::map<void*, Listening> g_listening;

// The record travels as the window's client pointer. The result is null for a null window, and
// also once S_SrvWinNfy has cleared the pointer, so callers must check it.
AttachmentServerRec* S_ServerRecord(void* serverWindow) {
    return serverWindow ? static_cast<AttachmentServerRec*>(RES_GetClient(serverWindow)) : nullptr;
}

// Stops a running server: its listener owns the ListenRec from the close on.
void S_StopListening(void* startButton) {
    // A button without an entry is left alone, so stopping by the button and then closing the
    // window closes the socket just once.
    auto it = g_listening.find(startButton);
    if (it == g_listening.end()) return;
    // Copied out first, because erasing the entry invalidates the iterator.
    int socket = it->second.socket;
    g_listening.erase(it);
    ATDBCOM_CloseSocket(socket);
}

int S_SrvWinStartNfy(void* button, int event) {
    // Event 1 stops the listener without touching the server record, which the window's own
    // handler may already have freed by then.
    if (event == 1) {
        S_StopListening(button);
        return BUT_DefNfy(button, event);
    }
    int result = BUT_DefNfy(button, event);
    if (event != 150) return result;
    void* window = VOBJ_GetWindow(button);
    AttachmentServerRec* record = S_ServerRecord(window);
    if (!record) {
        annexd::Inform(std::string("Data corruption error. ") + kNotStarted);
        return result;
    }
    WMGR_SetWaitState(window, 1);
    // One button does both jobs, and the record's running flag picks which. SRVWIN_StartServer
    // does not set that flag itself; SRVWIN_SetStatus does so here, only after a start that
    // succeeded.
    if (!record->running) {
        if (SRVWIN_StartServer(window)) {
            BUT_SetText(button, "Stop");
            SRVWIN_SetStatus(record, 1, "Running");
            annexd::SetText(annexd::Find(window, "StartTime"), annexd::CreatedText(annexd::Now()));
        } else {
            char text[96];
            std::snprintf(text, sizeof text, "Error starting HALCYON Attachments Server on port %d.", record->port);
            annexd::Inform(text);
        }
    } else {
        // The log line needs the port and application kept in the entry, so it is written before
        // S_StopListening erases it.
        auto it = g_listening.find(button);
        if (it != g_listening.end())
            MSLogMessage(MS_INFO, it->second.app.c_str(), "Port: %d - Server stopped", it->second.port);
        S_StopListening(button);
        BUT_SetText(button, "Start");
        SRVWIN_SetStatus(record, 0, "Stopped");
        annexd::SetText(annexd::Find(window, "StartTime"), "");
    }
    WMGR_SetWaitState(window, 0);
    return result;
}

int S_SrvWinExitNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) WIN_Close(VOBJ_GetWindow(button));
    return result;
}

int S_SrvWinNfy(void* window, int event) {
    AttachmentServerRec* record = S_ServerRecord(window);
    if (event != 171 || !record) return WIN_DefNfy(window, event);
    // With closing already set, both the question and the removal of the row in the main window
    // are skipped. Otherwise a running server is asked about first, and a refusal returns 1 before
    // anything is changed.
    if (!record->closing) {
        if (record->running) {
            char text[96];
            std::snprintf(text, sizeof text, "Terminate the HALCYON Attachments Server on port %d?", record->port);
            if (!annexd::Ask(text)) return 1;
        }
        ATMAIN_RemoveServerRow(record);
    }
    MSLogMessage(MS_INFO, record->appName, "Port: %s - Server terminated", record->portText);
    // The client pointer is cleared before the record is freed, so later events that reach this
    // window find no record instead of a dangling one. The log line above still reads the record
    // and has to stay ahead of this.
    RES_SetClient(window, nullptr);
    std::free(record);
    return WIN_DefNfy(window, event);
}

// Staggers the windows and leaves the offsets ready for the next call. Starting from 0,0 the first
// window keeps its loaded position, and the next three are shifted by 22,22, then 44,44, then
// 66,66. The fifth call finds 88,88, so it starts a new column at 110,0 and leaves 132,22 behind.
void S_Place(void* window, ServerWinOffsets* offsets) {
    if (!offsets) return;
    if (offsets->horizontal != 0 || offsets->vertical != 0) {
        if (offsets->vertical >= 88) {
            offsets->horizontal = static_cast<uint16_t>(offsets->horizontal + 22);
            offsets->vertical = 0;
        }
        VOBJ_Rect rect{};
        VOBJ_GetRect(window, &rect);
        // The size is taken before the edges move, so the window is shifted and not resized.
        int width = rect.right - rect.left, height = rect.bottom - rect.top;
        rect.left += offsets->horizontal;
        rect.top += offsets->vertical;
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        VOBJ_SetRect(window, &rect);
    }
    offsets->horizontal = static_cast<uint16_t>(offsets->horizontal + 22);
    offsets->vertical = static_cast<uint16_t>(offsets->vertical + 22);
}

}  // namespace

void* SRVWIN_Create(AttachmentServerRec* record, int startFlag, ServerWinOffsets* offsets) {
    if (!record) return nullptr;
    void* window = WIN_Load("annexd", "ServerWin");
    if (!window) return nullptr;
    RES_SetNfy(window, S_SrvWinNfy);
    void* start = annexd::Find(window, "Start");
    RES_SetNfy(start, S_SrvWinStartNfy);
    RES_SetNfy(annexd::Find(window, "Exit"), S_SrvWinExitNfy);
    WIN_Init(window);
    annexd::SetText(annexd::Find(window, "Port"), record->portText);
    annexd::SetText(annexd::Find(window, "OrigTime"), record->createdText);
    // SRVWIN_StartServer reads the application name back from this field, so it must be filled
    // before the Start button is pressed below.
    annexd::SetText(annexd::Find(window, "AppName"), record->appName);
    annexd::SetText(annexd::Find(window, "LocalIP"), record->localAddress);
    record->serverWindow = window;
    S_Place(window, offsets);
    // Has to come before BUT_Press, as the Start handler gets its record from here and would
    // otherwise report data corruption.
    RES_SetClient(window, record);
    std::string title = std::string("Attachments Server - Port: ") + record->portText;
    WIN_SetTitle(window, title.c_str());
    WIN_Show(window);
    MSLogMessage(MS_INFO, record->appName, "Port: %s - Server created", record->portText);
    // An automatic start goes through the button, so its text, the status and the start time
    // change just as for a user's press. The window is returned whether or not the start succeeds.
    if (startFlag == 1 && start) BUT_Press(start);
    return window;
}

int SRVWIN_StartServer(void* window) {
    AttachmentServerRec* record = S_ServerRecord(window);
    if (!record) {
        annexd::Inform(std::string("Data corruption error. ") + kNotStarted);
        return 0;
    }
    if (!record->appInfo || !record->appInfo->dbList) {
        annexd::Inform(std::string("Database catalog not present. ") + kNotStarted);
        return 0;
    }
    auto* args = static_cast<ListenerArgs*>(std::calloc(1, sizeof(ListenerArgs)));
    auto* rec = static_cast<ListenRec*>(std::calloc(1, sizeof(ListenRec)));
    if (!args || !rec) {
        // Either allocation may be the one that failed; free accepts null, so both can be passed.
        std::free(args);
        std::free(rec);
        annexd::Inform(std::string("Memory allocation error. ") + kNotStarted);
        return 0;
    }
    std::string appName = annexd::Text(annexd::Find(window, "AppName"));
    rec->port = record->port;
    rec->socket = 0;
    rec->timeoutMs = SRVWIN_GetWinsockTimeout(record->mainWindow, appName.c_str());
    std::snprintf(rec->appName, sizeof rec->appName, "%s", appName.c_str());
    // Attached before the first failure path that calls ATDBCOM_FreeListenerArgs, as rec is not
    // freed separately from here on.
    args->listenRec = rec;
    args->dbList = ATMAIN_CopyDBList(record->appInfo->dbList);
    if (!args->dbList) {
        ATDBCOM_FreeListenerArgs(args);
        annexd::Inform(std::string("Memory allocation error. ") + kNotStarted);
        return 0;
    }
    // Unlike dbList, this is the application's own pointer and not a copy.
    args->serverList = record->appInfo->serverList;
    void* start = annexd::Find(window, "Start");
    int port = 0, socket = -1;
    // On failure the arguments are still owned here and are freed; on success they are left to the
    // listener. The port and socket remembered below are the ones this call hands back.
    if (!annexd::StartServer(args, &port, &socket)) {
        ATDBCOM_FreeListenerArgs(args);
        g_listening.erase(start);
        return 0;
    }
    g_listening[start] = Listening{socket, port, appName};
    return 1;
}

void SRVWIN_SetStatus(AttachmentServerRec* record, int running, const char* statusText) {
    if (!record) return;
    // The record is updated even when the main window has no server list to show it in.
    record->running = running;
    std::snprintf(record->statusText, sizeof record->statusText, "%s", statusText);
    void* list = annexd::Find(record->mainWindow, "ServerList");
    if (!list) return;
    int rows = LBOX_GetNRows(list);
    for (int row = 1; row <= rows; ++row) {
        // Column 1's cell value holds the record's address, which identifies the row even after
        // rows above it have been removed.
        if (LBOX_GetCellValue(list, row, 1) != reinterpret_cast<intptr_t>(record)) continue;
        LBOX_SetText(list, row, 4, record->statusText);
    }
}

// Read again at each start, so a changed setting takes effect the next time the server is started.
// Without a profile INI file the time-out is 10000 ms.
int SRVWIN_GetWinsockTimeout(void* mainWindow, const char* appName) {
    std::string ini = annexd::ProfileIni(mainWindow);
    if (ini.empty()) return 10000;
    return annexd::TimeoutMs(annexd::IniValue(ini.c_str(), appName, "WinsockTimeout").c_str());
}
