// Demonstration windows. The image demo's window "Win1" holds two panel lists with a picture each,
// shown one at a time by two buttons; the chart demo reads the 30 fields of its window and charts
// them as one row of 30 columns in window "Win2" of module "COUT".
#include "dkl/datawin/imdemo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitext.h"
#include "wkres/wkres_access.h"

namespace {

// Runs both demos from button notification procedures that act on event 150 and leave other events
// to the default button handling. Windows are loaded from a named module, get their procedures
// attached, are initialised and then shown. The image demo sets its procedure on each button,
// whereas the chart demo makes its own the button class default while its window loads. A chart
// push parses the window's fields into one shared array, which a newly loaded chart window then
// draws.
constexpr int kChartValues = 30;
// Static storage keeps the pointer given to CHART_SetData valid after S_ShowChart returns; the
// next chart push overwrites the values.
double g_chartValues[kChartValues];

// A null window gives a null child, so nested lookups need no checks: a missing field panel simply
// yields 30 null fields.
void* S_Child(void* window, int n) { return window ? RES_GetChild(window, n) : nullptr; }

void S_Show(void* object, bool shown) {
    if (!object) return;
    if (shown)
        VOBJ_Show(object);
    else
        VOBJ_Hide(object);
}

// Children 3 and 4 of the image window swap the two picture panels.
int S_ImageButNfy(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    void* window = VOBJ_GetWindow(button);
    // The default handling runs before the action because child 2 closes the window; the window
    // was fetched beforehand and the button is not used after the close.
    int result = BUT_DefNfy(button, event);
    if (button == S_Child(window, 2)) {
        WIN_Close(window);
    } else if (button == S_Child(window, 3)) {
        // The pushed button is disabled and its counterpart enabled, so only the button for the
        // hidden panel can be pushed.
        VOBJ_Disable(button);
        S_Show(S_Child(window, 1), false);
        S_Show(S_Child(window, 0), true);
        VOBJ_Enable(S_Child(window, 4));
    } else if (button == S_Child(window, 4)) {
        VOBJ_Disable(button);
        S_Show(S_Child(window, 0), false);
        S_Show(S_Child(window, 1), true);
        VOBJ_Enable(S_Child(window, 3));
    }
    return result;
}

int S_ChartCloseNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) WIN_Close(VOBJ_GetWindow(button));
    return result;
}

void S_ShowChart() {
    void* win = WIN_Load("COUT", "Win2");
    if (!win) return;
    if (void* close = S_Child(win, 1)) RES_SetNfy(close, S_ChartCloseNfy);
    WIN_Init(win);
    void* chart = S_Child(win, 0);
    if (chart) {
        CHART_SetNRows(chart, 1);
        CHART_SetNCols(chart, kChartValues);
        // Columns count from 1 and only odd ones get a number: "1", "", "3", up to "29", with
        // column 30 blank.
        for (int i = 1; i <= kChartValues; ++i) {
            char label[8] = "";
            if (i % 2 == 1) std::snprintf(label, sizeof label, "%d", i);
            CHART_SetColLabel(chart, i, label);
        }
        CHART_Data data {g_chartValues, 0, 8, 0, 7};
        CHART_SetData(chart, &data);
        CHART_Redraw(chart);   // the chart draws what its last redraw read
    }
    WIN_Show(win);
}

// The chart demo's push buttons: "COUT.Win1.CHART_BUT" charts the fields of child 2.
int S_ChartDemoPushNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != 150) return result;
    char name[51] = "";
    RES_GetFullName(button, name, sizeof name);
    void* window = VOBJ_GetWindow(button);
    // This procedure can serve other buttons of the loaded window too, so the push is matched by
    // full name, or by button and window name when the full name differs. Other buttons get just
    // the default handling.
    if (std::string(name) != "COUT.Win1.CHART_BUT" && !(std::string(RES_GetName(button)) == "CHART_BUT" &&
                                                          std::string(RES_GetName(window)) == "Win1"))
        return result;
    void* fields = S_Child(window, 2);
    for (int i = 0; i < kChartValues; ++i) {
        void* field = S_Child(fields, i);
        g_chartValues[i] = COUT_FieldValue(field ? TED_GetText(field) : nullptr);
    }
    S_ShowChart();
    return result;
}

}  // namespace

// "1,234.50" becomes "1234.50" and gives 1234.5; "12abc" gives 12, and null text gives 0.
double COUT_FieldValue(const char* text) {
    std::string plain;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != ',') plain += *p;
    return std::strtod(plain.c_str(), nullptr);
}

void IMDEMO_OpenImageWin(void* appWindow, const char* module) {
    void* window = module ? WIN_Load(module, "Win1") : nullptr;
    if (!window) return;
    for (int i = 2; i <= 4; ++i)
        if (void* button = S_Child(window, i)) RES_SetNfy(button, S_ImageButNfy);
    WMGR_SetParentWin(window, appWindow, CWIN_GetMainPanel(appWindow), 2);
    WIN_Init(window);
    // The starting state equals the one after a push of child 4: panel 0 hidden, panel 1 left
    // showing, and child 4 disabled.
    S_Show(S_Child(window, 0), false);
    VOBJ_Disable(S_Child(window, 4));
    VOBJ_Disable(S_Child(window, 5));
    WIN_Show(window);
}

int IMDEMO_PushNfy(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    int result = BUT_DefNfy(button, event);
    // The button's own resource name is the module to load, so a new image demo needs only a
    // button named after its module.
    IMDEMO_OpenImageWin(CWIN_GetMainWin(VOBJ_GetWindow(button)), RES_GetName(button));
    return result;
}

void IMDEMO_OpenDemoTaxWin(void*) { IMDEMO_OpenImageWin(WMGR_GetMainWin(), "IM_DEMOTAX"); }

void COUT_OpenWin(const char* module) {
    NfyProc old = CLASS_GetDefNfy(BUT_ClassB());
    // The class default is swapped just for the load and put back before the null test, so a
    // failed load does not leave later buttons with the chart procedure.
    CLASS_SetDefNfy(BUT_ClassB(), S_ChartDemoPushNfy);
    void* window = module ? WIN_Load(module, "Win1") : nullptr;
    CLASS_SetDefNfy(BUT_ClassB(), old);
    if (!window) return;
    void* main = WMGR_GetMainWin();
    WMGR_SetParentWin(window, main, CWIN_GetMainPanel(main), CWIN_GetMDIStyle(main));
    WIN_Init(window);
    WIN_Show(window);
}
