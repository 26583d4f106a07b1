// Push buttons that act by their name: a related document from a table row's key fields, the
// document text of the field that had the focus, chart windows of the button's window, and the
// image demonstration.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "dkl/datawin/push.h"
#include "dkl/shell/dkl_bits.h"
#include "utilbox/elog.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::ScriptEndsPress;

using dkl_bits::HasPrefix;



ChartButtonRec* S_Chart(void* button) {
    if (!button || !HasPrefix(RES_GetName(button), "CHART_")) return nullptr;
    return static_cast<ChartButtonRec*>(RES_GetClient(button));
}

// ---- Related document ---------------------------------------------------------------------------

// The key parts that the lookup's first three key fields fill: offset and length.
struct S_KeyPart {
    int offset, length;
};
constexpr S_KeyPart kLeafKeyParts[] = {{17, 4}, {22, 4}, {27, 12}};
enum { DOC_KEY_SIZE = 45 };

void S_OpenSusfLeafDocument(void* window) {
    const char* app = CWIN_GetLogicalAppName(window);
    GTIVIEW view = TWIN_GetTableView(window);
    const char* table = view ? GtiGetTableName(view) : nullptr;
    void* lookup = table ? LKUPR_ResLoadInit(CWIN_GetMainWin(window), app, table, "DOCUMENT_ID_LKUP") : nullptr;
    if (!lookup) return;
    char key[DOC_KEY_SIZE] = {};
    for (int i = 0; i < 3; ++i) {
        void* spec = LKUPR_GetNthLookupKyBldFldSp(lookup, i);
        if (!spec) continue;
        FieldValueRec field{spec, ""};
        FieldValueMsg msg{&field, 1};
        RES_NotifyData(window, 10001, &msg);
        STR_NCopy(key + kLeafKeyParts[i].offset, field.value, kLeafKeyParts[i].length);
    }
    ACTN_OpenDocumentWin(key, app, 'W', HLNAV_GetSec2FieldValue(HLNAV_GetMainNavWin()));
    RES_Release(lookup);
}

// ---- Charts ----------------------------------------------------------------------------------

// The button's chart specification "<name>_CHARTSPEC" of the button's module, kept, created and
// told its window; null (and a line in the error log) when missing.
void* S_LoadChartSpec(void* button) {
    char full[257];
    RES_GetFullName(button, full, sizeof full);
    char* module = nullptr;
    WMGR_GetModuleName(full, &module);
    if (!module) return nullptr;
    std::string name = std::string(RES_GetName(button)) + "_CHARTSPEC";
    void* spec = nullptr;
    if (void* found = RES_Load(module, name.c_str())) {
        RES_Release(found);
        spec = RES_LoadKept(module, name.c_str());
        if (spec && !RES_IsInitialized(spec)) RES_Init(spec);
        if (spec) RES_NotifyData(spec, 100, VOBJ_GetWindow(button));
    } else {
        ErrorLog(0, "NTBUT", "Chart Spec Resource %s not found in module %s", name.c_str(), module);
    }
    std::free(module);   // the window manager's texts are malloc blocks
    return spec;
}

void S_FreeChartButton(void* button) {
    ChartButtonRec* r = S_Chart(button);
    if (r && r->spec) RES_Release(r->spec);
    HLWGT_TerminateDKLData(button);
}

void S_InitChartButton(void* button) {
    if (S_Chart(button)) S_FreeChartButton(button);   // set up once only
    auto* r = static_cast<ChartButtonRec*>(HLWGT_InitDKLDataSized(button, sizeof(ChartButtonRec)));
    r->spec = S_LoadChartSpec(button);
    if (!r->spec) ErrorLog(0, "NTBUT", "Could not load and init ChartSpec Resource");
}

void* S_OpenChartWin(void* button, void* spec) {
    void* owner = VOBJ_GetWindow(button);
    void* window = nullptr;
    if (CHTSP_IsDefaultWin(spec)) {
        window = CHWIN_OpenChartWin("ChartWin", "ChartWin", owner);
    } else {
        char* module = nullptr;
        char* name = nullptr;
        WMGR_GetModuleName(CHTSP_GetWinName(spec), &module);
        WMGR_GetResName(CHTSP_GetWinName(spec), &name);
        window = CHWIN_OpenChartWin(module ? module : "", name ? name : "", owner);
        std::free(module);
        std::free(name);
    }
    if (window) {
        ChartSpecMsg msg{spec, 1};
        RES_NotifyData(window, 10036, &msg);
    }
    return window;
}

// The chart window can be reused while it exists and is visible or minimised; one the user
// closed is opened again rather than touched (a window opened since at its address is not it).
void* S_UsableChartWin(RES_ObjHandle handle) {
    void* window = RES_FromObjHandle(handle);
    return window && (WIN_IsVisible(window) || WIN_GetShowState(window) == 3) ? window : nullptr;
}

}  // namespace

bool NTBUT_PushInitNamed(void* button) {
    const char* name = RES_GetName(button);
    if (HasPrefix(name, "SUSFLEAF")) {
        HLWGT_InitDKLData(button);
        RES_SetNfy(button, NTBUT_SUSFLeafPushTableDefNfy);
    } else if (HasPrefix(name, "TEXTLEAF")) {
        HLWGT_InitDKLData(button);
        RES_SetNfy(button, NTBUT_TextLeafPushDocDefNfy);
    } else if (HasPrefix(name, "CHART_REFRESHALL")) {
        RES_SetNfy(button, S_RefreshAllChartsNfy);
    } else if (HasPrefix(name, "CHART_")) {
        S_InitChartButton(button);
        RES_SetNfy(button, S_ChartButtonNfy);
    } else if (HasPrefix(name, "IM_DEMO")) {
        RES_SetNfy(button, IMDEMO_PushNfy);
    } else {
        return false;
    }
    return true;
}

int NTBUT_SUSFLeafPushTableDefNfy(void* button, int event) {
    if (event != 150) return NTBUT_DocDefNfy(button, event);
    if (ScriptEndsPress(button)) return 0;
    BUT_DefNfy(button, 150);
    S_OpenSusfLeafDocument(VOBJ_GetWindow(button));
    return 0;
}

int NTBUT_TextLeafPushDocDefNfy(void* button, int event) {
    if (event == 114) {
        // The field by handle: it may go before the press.
        HLWGT_SetUserClientData(button, RES_HandleAsData(RES_GetObjHandle(WMGR_GetFocusField())));
        return NTBUT_DocDefNfy(button, event);
    }
    if (event != 150) return NTBUT_DocDefNfy(button, event);
    if (ScriptEndsPress(button)) return 0;
    BUT_DefNfy(button, 150);
    if (void* field = RES_FromObjHandle(RES_HandleFromData(HLWGT_GetUserClientData(button)))) VOBJ_SetFocus(field);
    RES_Notify(VOBJ_GetWindow(button), 10035);
    return 0;
}

int S_ChartButtonNfy(void* button, int event) {
    switch (event) {
    case 0:
        BUT_DefNfy(button, event);
        NTBUT_PushInitDKLData(button);
        return 0;
    case 1:
        S_FreeChartButton(button);
        return BUT_DefNfy(button, event);
    case 150: {
        BUT_DefNfy(button, 150);
        ChartButtonRec* r = S_Chart(button);
        if (!r || !r->spec) return 0;
        void* window = S_UsableChartWin(r->window);
        if (!window) r->window = RES_GetObjHandle(window = S_OpenChartWin(button, r->spec));
        if (!window) return 0;
        RES_ObjHandle shown = r->window;
        RES_Notify(window, 10001);
        if (RES_IsLiveHandle(shown)) WIN_Show(window);
        return 0;
    }
    default:
        return NTBUT_DefNfy(button, event);
    }
}

int S_RefreshAllChartsNfy(void* button, int event) {
    switch (event) {
    case 0:
        BUT_DefNfy(button, event);
        NTBUT_PushInitDKLData(button);
        return 0;
    case 150:
        BUT_DefNfy(button, 150);
        RES_Notify(VOBJ_GetWindow(button), 10038);
        return 0;
    default:
        return NTBUT_DefNfy(button, event);
    }
}
