// The rules the data-bound widgets share: the binding kind by window class, the script hook, focus
// bookkeeping, the help key, field requests, the document line of a widget, host steps under an
// error record, and the default-field events of document windows.
#include <cstring>
#include <string>

#include "dkl/dkl.h"
#include "dkl/hlwgt.h"
#include "dkl/oicom.h"
#include "dkl/pnlst.h"
#include "dkl/widgets.h"
#include "utilbox/elog.h"
#include "wkres/dwin.h"
#include "wkres/internal.h"
#include "wkres/later.h"
#include "wkres/twin.h"

namespace wgt {

// The window's own kind decides, tested as table, then document, then any class derived from FWin.
// A widget without a window, or a window of no such kind, gives NONE, as does an FWin class that
// is not registered.
Binding BindingOf(void* widget) {
    void* window = VOBJ_GetWindow(widget);
    if (!window) return NONE;
    if (TWIN_IsTWin(window)) return TABLE;
    if (DWIN_IsDWin(window)) return DOC;
    CLASS_Rec* ff = CLASS_Find("FWin");
    if (ff && CLASS_IsSubclass(RES_GetClass(window), ff)) return FREEFORM;
    return NONE;
}

// Returns 1 only when the script ran with result 1 and the mode in force is 1. A nonzero local
// mode outranks the global one and is reset once read, so it serves a single event: with local 2
// and global 1 this event gives 0, and the next falls back to the global 1.
int ScriptOnly(void* widget, int event) {
    if (RES_RunScript(widget, event) != 1) return 0;
    int mode = CWIN_GetLocalScriptMode();
    if (mode) CWIN_ResetLocalScriptMode();
    else mode = CWIN_GetGlobalScriptMode();
    return mode == 1 ? 1 : 0;
}

void FocusBookkeeping(void* widget, bool withFour) {
    WMGR_SetFocusField(widget);
    void* mainWin = WMGR_GetMainWin();
    wkres::LaterLayer("menu enabling", [&] {
        if (withFour) CWIN_UpdateDynED(mainWin, 4);
        CWIN_UpdateDynED(mainWin, 16);
        CWIN_UpdateDynED(mainWin, 32);
    });
}

// Returns 0 only when the widget has the focus and the key is not a help key; without the focus
// the answer is 1, as for a help key already handled.
int HelpKey(void* widget) {
    if (!VOBJ_HasFocus(widget)) return 1;
    int help = 0;
    wkres::LaterLayer("help", [&] { help = CHELP_MatchHelpKey(VOBJ_GetWindow(widget)); });
    if (!help) return 0;
    VOBJ_ConsumeKey(widget);
    wkres::LaterLayer("help", [&] { CHELP_QueryFieldHelp(widget); });
    return 1;
}

// Only a request for exactly one record counts, and only when its field name equals the widget's
// name; HasRequest accepts any number of records.
FieldValueMsg* RequestFor(void* widget) {
    auto* msg = static_cast<FieldValueMsg*>(RES_GetNfyData(widget));
    if (!msg || !msg->records || msg->count != 1) return nullptr;
    const char* name = nullptr;
    if (!wkres::LaterLayer("field specifications", [&] { name = FLDSP_GetFieldName(msg->records->fieldSpec); }))
        return nullptr;
    return STR_Equal(name, RES_GetName(widget)) ? msg : nullptr;
}

bool HasRequest(void* widget) {
    auto* msg = static_cast<FieldValueMsg*>(RES_GetNfyData(widget));
    return msg && msg->records;
}

DTILINE DocLine(void* widget) { return NPANL_ParentLine(widget); }

bool Step(const char* function, const char* module, const char* doing, void (*body)(void*, ElogRecord*), void* arg) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "wgt", function, module, doing);
    // The body's lambda returns 0, so a nonzero result means that an error ended the body early;
    // its text is then in the record.
    int failed = ElogCatch(&rec, [&] {
        body(arg, &rec);
        return 0;
    });
    if (failed) wkres::Alert(ALRTW_INFO, rec.text);
    return !failed;
}

void DefaultField(void* widget, int event, const char* ownValue, void (*show)(void*)) {
    const char* field = RES_GetName(widget);
    auto* rowEvent = static_cast<PnLstRowEvent*>(RES_GetNfyData(widget));
    // A row's line is used only with a row description and flag 1; otherwise loading falls back to
    // the document line.
    DTILINE rowLine = rowEvent && rowEvent->desc && rowEvent->flag == 1 ? rowEvent->desc->line : nullptr;
    if (event == 10043) {
        std::string value = ownValue ? ownValue : "";
        // When saving, the row's trimmed field replaces the caller's value.
        if (rowLine) {
            char buffer[256] = "";
            DtiGetField(rowLine, field, buffer, nullptr);
            OICOM_TrimStr(buffer);
            value = buffer;
        }
        HLWGT_DocSaveDefaultField(widget, field, value.c_str());
        return;
    }
    char buffer[256] = "";
    HLWGT_DocLoadDefaultField(widget, field, buffer);
    // An empty default leaves the field as it is.
    if (!*buffer) return;
    DTILINE line = rowLine ? rowLine : DocLine(widget);
    if (!line) return;
    DtiSetField(line, field, buffer, nullptr);
    // The row event is taken off the widget before it is redrawn, so show finds no row data there.
    if (rowLine) static_cast<RES_Part*>(widget)->nfyData = nullptr;
    show(widget);
}

}  // namespace wgt
