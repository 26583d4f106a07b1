// Chart windows: a window holding one chart widget, fed by a grid of its owning window or by
// text fields of it as its ChtSp resource says, with panels of chart-type, chart-style and
// action buttons; and the chart widget's own procedure.
#pragma once

#include <cstdint>

#include "platform/kit/kit.h"
#include "wkres/widgets/clbox_services.h"

// The request a chart sends its grid with event 10037 (the grid's answer fills it).
using ChartLBoxRequest = ChartRequest;

// The chart widget's record: its chart specification (bound by event 10036) and its data block,
// rows x columns doubles (a kit block), handed to the kit's chart.
struct ChartRec {
    void* spec;
    double* data;
    int gridValues;   // how many numbers of data the grid gave (a grid-sourced chart)
};

enum { CHWIN_TYPE_COUNT = 8, CHWIN_STYLE_COUNT = 3 };

// The chart window's record: its chart, its type and style buttons by number, and the clients it
// added to its owner's data notifier and notifier (taken back when the window goes).
struct ChartWinRec {
    void* chart;
    void* typeButs[CHWIN_TYPE_COUNT];
    void* styleButs[CHWIN_STYLE_COUNT];
    void* reserved;
    DynArray* dataNotifier;
    NFIER_Client* dataClient;
    DynArray* notifier;
    NFIER_Client* client;
    RES_ObjHandle owner;   // the owner may close first
};

// Loads the window (module, name) for the owning window, initialised and not shown, as a child
// of the main window; null when it cannot be loaded.
void* CHWIN_OpenChartWin(const char* module, const char* name, void* owner);
int CHWIN_WinNfy(void* window, int event);
int CHWIN_TypeButNfy(void* button, int event);
int CHWIN_StyleButNfy(void* button, int event);
// Sets the type and style buttons from the chart's format.
void CHWIN_SyncButtons(void* window);
// Disables the pie button while a value is negative (a pie shown then becomes vertical bars side
// by side) and enables it again once none is.
void CHWIN_CheckNegData(void* window);

// The chart type (0-7) or style (0-2) a button name "CHART_<word>" gives, or -1.
int CHWIN_TypeOfName(const char* name);
int CHWIN_StyleOfName(const char* name);

int NCHRT_DefNfy(void* chart, int event);
// Normalises the chart's style and percentage scale for its type.
void NCHRT_FixChartFormat(void* chart);
// 1 when a value read from the chart's fields is negative, else 0.
int NCHRT_NegDataExist(void* chart);
