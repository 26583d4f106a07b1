// The chart window: loaded for an owning window with the chart procedure on the chart class, its
// type, style and action buttons, the clients that follow the owner's data and its closing, and
// the pie button's guard against negative numbers.
#include "dkl/datawin/chwin.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "dkl/datawin/push.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// Opens a chart window for an owning window and keeps its chart, its buttons and the owner's data
// in step. CHWIN_OpenChartWin loads the window, gives its panels and the window itself their
// procedures, and then initialises it. KEV_CREATE makes the ChartWinRec the other steps share, and
// the type and style buttons enter themselves in it as they are created. Event 10036 binds the
// chart; a type or style press before that changes nothing. A press changes the chart's format,
// and CHWIN_SyncButtons then sets the buttons from that format.
constexpr const char* kTypeWords[CHWIN_TYPE_COUNT] = {"PIE",  "VERTBAR", "HORZBAR", "AREA",
                                                      "LINE", "XYLINE",  "SCATTER", "XYSCATTER"};
// A word's position is the style number handed to CHART_SetStyle, so the order must agree with the
// enum below.
constexpr const char* kStyleWords[CHWIN_STYLE_COUNT] = {"SIDEBYSIDE", "CUMULATIVE", "RELATIVE"};
enum { PIE = 0, VERTBAR = 1, SIDEBYSIDE = 0, CUMULATIVE = 1, RELATIVE = 2 };

// The first word of the table that "CHART_" and the name's continuation start with, or -1.
int S_WordOf(const char* name, const char* const* words, int count) {
    if (!name || strncasecmp(name, "CHART_", 6) != 0) return -1;
    // Only the start of the name has to match, in either case: "chart_xyline2" matches at index 5.
    // No word may therefore be the beginning of a later one.
    for (int i = 0; i < count; ++i)
        if (strncasecmp(name + 6, words[i], std::strlen(words[i])) == 0) return i;
    return -1;
}

// Null before KEV_CREATE has stored the record and after KEV_DESTROY has cleared it, so callers
// test the result.
ChartWinRec* S_ChartWinOf(void* window) { return window ? static_cast<ChartWinRec*>(RES_GetClient(window)) : nullptr; }
ChartWinRec* S_ChartWinOfObject(void* object) { return S_ChartWinOf(object ? VOBJ_GetWindow(object) : nullptr); }

void S_Enable(void* button, bool on) {
    if (!button) return;
    if (on) VOBJ_Enable(button);
    else VOBJ_Disable(button);
}

// ---- Notifier clients -----------------------------------------------------------------------------

// A code from the owner's data notifier goes to the window; none (the owner goes away) closes it.
void S_OwnerNews(NFIER_Client* client, void* data) {
    // The client carries the window's object handle, not its pointer; a handle that gives no
    // window ends the call.
    void* window = client ? RES_FromObjHandle(RES_HandleFromData(client->data)) : nullptr;
    if (!window) return;
    // A window that is neither visible nor minimized ignores both the codes and the closing.
    if (!WIN_IsVisible(window) && WIN_GetShowState(window) != WIN_SHOW_MINIMIZED) return;
    // The pointer is itself the event number and is never dereferenced.
    if (data) RES_Notify(window, static_cast<int>(reinterpret_cast<intptr_t>(data)));
    else WIN_Close(window);
}

void S_Link(void* window, ChartWinRec* r, void* owner) {
    // Both notifiers are remembered so that S_Unlink can tell whether the owner still has the same
    // ones. Either may be null, and then no client is added for it.
    r->dataNotifier = CWIN_GetDataNotifier(owner);
    r->notifier = CWIN_GetNotifier(owner);
    if (r->dataNotifier) {
        r->dataClient = NFIER_AddClient(r->dataNotifier, S_OwnerNews);
        NFIER_SetClientData(r->dataClient, RES_HandleAsData(RES_GetObjHandle(window)));
    }
    if (r->notifier) {
        r->client = NFIER_AddClient(r->notifier, S_OwnerNews);
        NFIER_SetClientData(r->client, RES_HandleAsData(RES_GetObjHandle(window)));
    }
}

// The owner disposes of its notifiers when it closes; a client is taken back only from the
// notifier the owner still has.
void S_Unlink(ChartWinRec* r, void* owner) {
    bool live = owner != nullptr;
    if (live && r->dataClient && CWIN_GetDataNotifier(owner) == r->dataNotifier)
        NFIER_RemoveClient(r->dataNotifier, r->dataClient);
    if (live && r->client && CWIN_GetNotifier(owner) == r->notifier) NFIER_RemoveClient(r->notifier, r->client);
    // Cleared whether or not the clients were removed, so a second call finds nothing to take
    // back.
    r->dataClient = r->client = nullptr;
    r->dataNotifier = r->notifier = nullptr;
}

// ---- Buttons ---------------------------------------------------------------------------------------

int S_ActionButNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    // The window answers 10001 by passing it to its widgets and checking for negative values
    // again.
    if (event == KEV_PRESS) RES_Notify(VOBJ_GetWindow(button), 10001);
    return result;
}

// Gives the panel's children the procedure (only those named "CHART_..." when onlyCharts) and
// the panel itself the kit's panel default when asked.
void S_WirePanel(void* window, const char* panelName, NfyProc proc, bool onlyCharts, bool panelDefault) {
    void* panel = PANEL_FindObject(window, panelName);
    if (!panel) return;
    for (int i = 0; i < RES_GetChildCount(panel); ++i) {
        void* child = RES_GetChild(panel, i);
        if (!onlyCharts || strncasecmp(RES_GetName(child), "CHART_", 6) == 0) RES_SetNfy(child, proc);
    }
    if (panelDefault) RES_SetNfy(panel, PANEL_DefNfy);
}

// Event 10036: the chart answers the record with itself.
void S_BindChart(void* window) {
    // The children must see the event first: the record is read afterwards, and a count other than
    // 0 means no chart has answered.
    NPANL_PartialPropagate(window, 10036);
    auto* msg = static_cast<ChartSpecMsg*>(RES_GetNfyData(window));
    ChartWinRec* r = S_ChartWinOf(window);
    if (!msg || !r || msg->count != 0) return;
    r->chart = msg->spec;
    const char* label = CHART_GetLabel(r->chart);
    if (label && *label) {
        char title[300];
        // A label "Sales" gives the title "Sales: Chart"; an empty label leaves the title as
        // loaded.
        std::snprintf(title, sizeof title, "%s: %s", label, "Chart");
        WIN_SetTitle(window, title);
    }
    CHWIN_SyncButtons(window);
}

void* S_Load(const char* module, const char* name, void* owner) {
    // The chart window's own library is read on first use.
    if (module && *module && !RES_IsModuleLoaded(module)) RES_LoadModule(module, (std::string(module) + ".DAT").c_str());
    // The class default is changed just for the load, so that the chart in this window gets
    // NCHRT_DefNfy. Both ways out put CHART_DefNfy back, or charts loaded later elsewhere would
    // get it too.
    CLASS_SetDefNfy(CHART_Class(), NCHRT_DefNfy);
    void* window = nullptr;
    try {
        window = CWIN_WinLoad(owner, nullptr, module, name);
    } catch (...) {
        CLASS_SetDefNfy(CHART_Class(), CHART_DefNfy);
        throw;
    }
    CLASS_SetDefNfy(CHART_Class(), CHART_DefNfy);
    return window;
}

}  // namespace

int CHWIN_TypeOfName(const char* name) { return S_WordOf(name, kTypeWords, CHWIN_TYPE_COUNT); }
int CHWIN_StyleOfName(const char* name) { return S_WordOf(name, kStyleWords, CHWIN_STYLE_COUNT); }

void* CHWIN_OpenChartWin(const char* module, const char* name, void* owner) {
    void* window = S_Load(module, name, owner);
    if (!window) return nullptr;
    // Wired before it joins the main window: joining an initialised parent creates it.
    S_WirePanel(window, "CHART_TYPE_PANEL", CHWIN_TypeButNfy, true, true);
    S_WirePanel(window, "CHART_STYLE_PANEL", CHWIN_StyleButNfy, true, true);
    // Action buttons may have any name, and this panel keeps its own procedure.
    S_WirePanel(window, "CHART_ACTION_PANEL", S_ActionButNfy, false, false);
    RES_SetNfy(window, CHWIN_WinNfy);
    WMGR_SetParentWin(window, WMGR_GetMainWin(), WMGR_GetMainPanel(), 2);
    WIN_Init(window);
    ChartWinRec* r = S_ChartWinOf(window);
    // Without a record the procedures have nothing to work on, so the window is closed again and
    // the caller gets null.
    if (!r) {
        WIN_Close(window);
        return nullptr;
    }
    r->owner = RES_GetObjHandle(owner);
    // Linked last, when the record that holds the clients exists.
    S_Link(window, r, owner);
    return window;
}

int CHWIN_WinNfy(void* window, int event) {
    switch (event) {
    case KEV_CREATE: {
        auto* r = static_cast<ChartWinRec*>(PTR_New(sizeof(ChartWinRec)));
        // The zeroed record must be in place before the buttons are created, because a button that
        // finds no record does not enter itself.
        std::memset(r, 0, sizeof *r);
        RES_SetClient(window, r);
        break;
    }
    case KEV_DESTROY:
        if (ChartWinRec* r = S_ChartWinOf(window)) {
            // The clients are taken back while the record still holds them. Buttons destroyed
            // after this find no record and leave it alone.
            S_Unlink(r, RES_FromObjHandle(r->owner));
            PTR_Dispose(r);
            RES_SetClient(window, nullptr);
        }
        break;
    case KEV_ACTIVATE:
        RES_NotifyData(WMGR_GetMainWin(), 10046, nullptr);
        break;
    case 10001:
    case 10038:
        // The widgets take the new data first, so the check below sees the current values.
        NPANL_DefNfy(window, event);
        CHWIN_CheckNegData(window);
        return 1;
    case 10036:
        S_BindChart(window);
        return 1;
    default:
        break;
    }
    return WIN_DefNfy(window, event);
}

int CHWIN_TypeButNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    int type = CHWIN_TypeOfName(RES_GetName(button));
    ChartWinRec* r = S_ChartWinOfObject(button);
    if (type < 0 || !r) return result;
    if (event == KEV_CREATE) {
        r->typeButs[type] = button;
    } else if (event == KEV_DESTROY) {
        // Clears the entry only if it is still this button's.
        if (r->typeButs[type] == button) r->typeButs[type] = nullptr;
    } else if (event == KEV_PRESS && VOBJ_IsEnabled(button) && r->chart) {
        // The enabled test keeps a pie button that CHWIN_CheckNegData has disabled from changing
        // the type.
        CHART_SetType(r->chart, type);
        NCHRT_FixChartFormat(r->chart);
        // The format may have been normalised for the new type, so the buttons are set from the
        // chart and not from the button pressed.
        CHWIN_SyncButtons(VOBJ_GetWindow(button));
    }
    return result;
}

int CHWIN_StyleButNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    int style = CHWIN_StyleOfName(RES_GetName(button));
    ChartWinRec* r = S_ChartWinOfObject(button);
    if (style < 0 || !r) return result;
    if (event == KEV_CREATE) {
        r->styleButs[style] = button;
    } else if (event == KEV_DESTROY) {
        if (r->styleButs[style] == button) r->styleButs[style] = nullptr;
    } else if (event == KEV_PRESS && r->chart) {
        CHART_SetStyle(r->chart, style);
        NCHRT_FixChartFormat(r->chart);
        CHWIN_SyncButtons(VOBJ_GetWindow(button));
    }
    return result;
}

void CHWIN_SyncButtons(void* window) {
    ChartWinRec* r = S_ChartWinOf(window);
    if (!r || !r->chart) return;
    CHART_Format format{};
    CHART_GetFormat(r->chart, &format);
    int type = format.type;
    if (type >= 0 && type < CHWIN_TYPE_COUNT && r->typeButs[type]) BUT_SetOn(r->typeButs[type]);
    bool pie = type == PIE, xy = type == 5 || type == 7;
    // Pie (0) leaves cumulative and relative enabled, XYLINE (5) and XYSCATTER (7) leave side by
    // side, and the other types leave all three.
    S_Enable(r->styleButs[SIDEBYSIDE], !pie);
    S_Enable(r->styleButs[CUMULATIVE], !xy);
    S_Enable(r->styleButs[RELATIVE], !xy);
    int style = format.style;
    if (style >= 0 && style < CHWIN_STYLE_COUNT && r->styleButs[style]) BUT_SetOn(r->styleButs[style]);
}

void CHWIN_CheckNegData(void* window) {
    ChartWinRec* r = S_ChartWinOf(window);
    void* pie = r ? r->typeButs[PIE] : nullptr;
    if (!r || !r->chart || !pie) return;
    bool negative = NCHRT_NegDataExist(r->chart) != 0;
    // Acts only when the button's state has to change, so repeated data events with negative
    // values do not press the bars again.
    if (negative && VOBJ_IsEnabled(pie)) {
        VOBJ_Disable(pie);
        if (BUT_IsOn(pie)) {
            // Bars go first: their press makes CHWIN_SyncButtons enable the side-by-side button,
            // which is disabled while a pie is shown.
            if (void* bars = r->typeButs[VERTBAR]) RES_Notify(bars, KEV_PRESS);
            if (void* side = r->styleButs[SIDEBYSIDE]) RES_Notify(side, KEV_PRESS);
        }
    } else if (!negative && !VOBJ_IsEnabled(pie)) {
        // The pie can be chosen again, but the chart keeps its present type.
        VOBJ_Enable(pie);
    }
}
