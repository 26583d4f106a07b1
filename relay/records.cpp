// The server's settings record kept per main window, and the attribute accessors through which
// every procedure and widget of the server reads and writes it by number.
#include <map>
#include <mutex>
#include <strings.h>

#include "dkl/shell/dkl.h"
#include "platform/routeview/routeview.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "utilbox/mslog.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

namespace {

// Keeps one settings record per window and lets callers read and write its fields by attribute
// number. A null window stands for the main window throughout. The accessors first sort out
// attributes held elsewhere or belonging to one application, then try the integer fields and last
// the strings. The map holds plain pointers: replacing or erasing an entry does not free the
// record. The run-wide flags for clock and unattended running live here too and steer how alerts
// are delivered.
std::map<void*, RelayServerSettings*>& S_Records() {
    static std::map<void*, RelayServerSettings*> records;
    return records;
}

void* g_mainWindow = nullptr;
bool g_wallClock = false;
bool g_unattended = false;

void* S_Window(void* window) { return window ? window : relay::MainWindow(); }

// The match is case-sensitive, unlike RELAY_AppIndex: for a stored "Sales", the name "SALES"
// yields an index there but null here.
RelayAppSettings* S_AppExact(RelayServerSettings* s, const char* app) {
    if (!s || !app) return nullptr;
    for (auto& a : s->applications)
        if (a->name == app) return a.get();
    return nullptr;
}

// Tells the accessors when an application must be found first. An application attribute added to
// S_AppInt or S_String must be listed here too, or it is looked for among the server's fields.
bool S_IsAppAttribute(int attribute) {
    switch (attribute) {
    case RELAY_ATTR_NUMNOTIFICATIONS: case RELAY_ATTR_CHECKTIME: case RELAY_ATTR_WORKER:
    case RELAY_ATTR_STATE: case RELAY_ATTR_CONFIGFORWORKER: case RELAY_ATTR_STATUS:
        return true;
    default:
        return false;
    }
}

int* S_ServerInt(RelayServerSettings* s, int attribute) {
    switch (attribute) {
    case RELAY_ATTR_LOGFILESIZE: return &s->logFileSize;
    case RELAY_ATTR_DAYTRIMAFTER: return &s->dayTrimAfter;
    case RELAY_ATTR_DAYTRIMENABLED: return &s->dayTrimEnabled;
    case RELAY_ATTR_SAVEONEXIT: return &s->saveOnExit;
    case RELAY_ATTR_RUNNINGCOUNT: return &s->runningCount;
    default: return nullptr;
    }
}

// The application must not be null; both accessors return before this call when the name is
// unknown. Null as the answer sends the caller on to the strings.
int* S_AppInt(RelayAppSettings* a, int attribute) {
    switch (attribute) {
    case RELAY_ATTR_NUMNOTIFICATIONS: return &a->numNotifications;
    case RELAY_ATTR_CHECKTIME: return &a->checkTime;
    case RELAY_ATTR_STATE: return &a->state;
    case RELAY_ATTR_CONFIGFORWORKER: return &a->configForWorker;
    default: return nullptr;
    }
}

std::string* S_String(RelayServerSettings* s, RelayAppSettings* a, int attribute) {
    switch (attribute) {
    case RELAY_ATTR_SERVERNAME: return &s->serverName;
    case RELAY_ATTR_SELECTEDAPP: return &s->selectedApp;
    case RELAY_ATTR_WORKER: return a ? &a->worker : nullptr;
    case RELAY_ATTR_STATUS: return a ? &a->status : nullptr;
    default: return nullptr;
    }
}

}  // namespace

void* relay::MainWindow() { return g_mainWindow ? g_mainWindow : WMGR_GetMainWin(); }
void relay::SetMainWindow(void* window) { g_mainWindow = window; }
bool relay::UsesWallClock() { return g_wallClock; }
void relay::SetWallClock(bool wall) {
    // The flag and the kit's clock change together, so the poll's pause and the kit's timers
    // follow the same time.
    g_wallClock = wall;
    kit::UseWallClock(wall);
}

bool relay::Unattended() { return g_unattended; }
void relay::SetUnattended(bool unattended) { g_unattended = unattended; }

int relay::Alert(int kind, const char* text) {
    if (g_unattended) {
        // The text goes through "%s" so that a percent sign in it is not read as a format. Every
        // kind but ALRTW_WARNING is logged as an error, though on screen it would be an
        // information alert.
        MSLogMessage(kind == ALRTW_WARNING ? MS_WARN : MS_ERROR, nullptr, "%s", text ? text : "");
        return ALRTW_OK;
    }
    ALRTW_Alert* alert = kind == ALRTW_WARNING ? ALRTW_DefWarningAlrtW(text) : ALRTW_DefInfoAlrtW(text);
    int answer = ALRTW_Process(alert, text);
    ALRTW_Release(alert);
    return answer;
}

void relay::CloseMainWindow(void* window) {
    RelayServerSettings* s = RELAY_GetSettings(window);
    if (s) {
        if (s->closed) return;
        // Set before WIN_Close, so a call coming back from the close handling returns at once;
        // RELAY_SetAppMode also ignores requests from then on.
        s->closed = true;
    }
    // The main window's close handling runs (log viewer, settings saved on exit) and the event
    // loop ends; the start-up routine then ends the desktop.
    WIN_Close(window);
    EVT_Quit();
}

RelayServerSettings* RELAY_GetSettings(void* window) {
    auto& records = S_Records();
    // A find rather than operator[], which would leave a null entry behind for each unknown
    // window.
    auto it = records.find(S_Window(window));
    return it == records.end() ? nullptr : it->second;
}

void RELAY_SetSettings(void* window, RelayServerSettings* settings) {
    window = S_Window(window);
    if (!window) return;
    if (settings)
        S_Records()[window] = settings;
    else
        S_Records().erase(window);
}

void* RELAY_GetAttr(void* window, int attribute, const char* app) {
    window = S_Window(window);
    RelayServerSettings* s = RELAY_GetSettings(window);
    if (!window || !s) return nullptr;
    if (attribute == RELAY_ATTR_POSTOFFICE || attribute == RELAY_ATTR_PROTOCOL)
        return const_cast<char*>(ROUTEVIEW_GetEmailAttribute(window, attribute == RELAY_ATTR_POSTOFFICE ? 1 : 0));
    if (attribute == RELAY_ATTR_LOGWINDOW) return s->logWindow;
    RelayAppSettings* a = nullptr;
    if (S_IsAppAttribute(attribute)) {
        a = S_AppExact(s, app);
        if (!a) return nullptr;
        // The pointer leads into the live record, so a write through it changes the setting.
        // RELAY_ATTR_CHECKTIME ends here, while RELAY_ATTR_WORKER gets null from S_AppInt and goes
        // on to S_String.
        if (int* value = S_AppInt(a, attribute)) return value;
    } else if (int* value = S_ServerInt(s, attribute)) {
        return value;
    }
    std::string* text = S_String(s, a, attribute);
    // Points at the string's own buffer and holds only until that string is changed. Attributes
    // without a field, such as RELAY_ATTR_APPNAME, give null.
    return text ? const_cast<char*>(text->c_str()) : nullptr;
}

void RELAY_SetAttr(void* window, int attribute, const char* app, const void* value) {
    window = S_Window(window);
    RelayServerSettings* s = RELAY_GetSettings(window);
    if (!window || !s) return;
    if (attribute == RELAY_ATTR_POSTOFFICE || attribute == RELAY_ATTR_PROTOCOL) {
        ROUTEVIEW_SetEmailAttribute(window, static_cast<const char*>(value), attribute == RELAY_ATTR_POSTOFFICE ? 1 : 0);
        return;
    }
    if (attribute == RELAY_ATTR_LOGWINDOW) {
        // The pointer itself is the value here; for the integer attributes it is read through
        // instead.
        s->logWindow = const_cast<void*>(value);
        return;
    }
    RelayAppSettings* a = nullptr;
    int* target = nullptr;
    if (S_IsAppAttribute(attribute)) {
        a = S_AppExact(s, app);
        if (!a) return;
        target = S_AppInt(a, attribute);
    } else {
        target = S_ServerInt(s, attribute);
    }
    if (target) {
        // A null value leaves an integer unchanged but empties a string. Writing RELAY_ATTR_STATE
        // changes only the number; starting and stopping with timers and counts goes through
        // RELAY_SetAppMode.
        if (value) *target = *static_cast<const int*>(value);
        return;
    }
    if (std::string* text = S_String(s, a, attribute)) *text = value ? static_cast<const char*>(value) : "";
}

int RELAY_AppIndex(void* window, const char* app) {
    RelayServerSettings* s = RELAY_GetSettings(window);
    if (!s || !app) return -1;
    for (size_t i = 0; i < s->applications.size(); ++i)
        if (strcasecmp(s->applications[i]->name.c_str(), app) == 0) return static_cast<int>(i);
    return -1;
}

const char* RELAY_AppNameAt(void* window, int index) {
    RelayServerSettings* s = RELAY_GetSettings(window);
    if (!s || index < 0 || static_cast<size_t>(index) >= s->applications.size()) return nullptr;
    // The text belongs to the record, so callers that change or release settings must copy it
    // first, as S_StopRetryTimer does.
    return s->applications[index]->name.c_str();
}
