// Push buttons that act by their name: "SUSFLEAF" opens the document a table row refers to,
// "TEXTLEAF" the document text of the field that had the focus, "CHART_..." a chart of the
// window's data, "CHART_REFRESHALL" refreshes every chart, "IM_DEMO" the image demonstration;
// and the services of other parts of the desktop they call.
#pragma once

#include <cstdint>

#include "dkl/datawin/hlwgt.h"
#include "platform/kit/kit.h"

// The record of a chart button: the DKLData words, its chart specification (a kept resource
// object) and its chart window (none until first opened).
struct ChartButtonRec {
    DKLData dkl;
    void* spec;
    RES_ObjHandle window;   // the chart window it opened; the user may close it
};
// The data of event 10036 to a chart window.
struct ChartSpecMsg {
    void* spec;
    int32_t count;
};

// Sets up a push button named SUSFLEAF, TEXTLEAF, CHART_... or IM_DEMO: its record and
// procedure. False for any other name.
bool NTBUT_PushInitNamed(void* button);
int NTBUT_SUSFLeafPushTableDefNfy(void* button, int event);
int NTBUT_TextLeafPushDocDefNfy(void* button, int event);
int S_ChartButtonNfy(void* button, int event);
int S_RefreshAllChartsNfy(void* button, int event);

// Lookup and chart specifications.
void* LKUPR_ResLoadInit(void* window, const char* logicalName, const char* module, const char* name);
void* LKUPR_GetNthLookupKyBldFldSp(void* lkup, int n);
int CHTSP_IsDefaultWin(void* spec);
const char* CHTSP_GetWinName(void* spec);
// Documents, the navigator, charts and the image demonstration.
void* ACTN_OpenDocumentWin(char* docKey, const char* logicalName, char mode, const char* override);
void* HLNAV_GetMainNavWin();
const char* HLNAV_GetSec2FieldValue(void* window);
void* CHWIN_OpenChartWin(const char* module, const char* name, void* owner);
int IMDEMO_PushNfy(void* button, int event);
