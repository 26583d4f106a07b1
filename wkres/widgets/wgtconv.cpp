// Conventions shared by the data-bound widgets: binding by window class, field requests, the
// script hook, focus bookkeeping, the help key and the header focus of table windows.
#include "wkres/widgets/wgtconv.h"

#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "wkres/internal.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"

namespace {

// False for a null window or a class name that CLASS_Find does not know, so WGT_GetBinding ends at
// WGT_BIND_NONE in those cases.
bool S_WindowIs(void* window, const char* className) {
    CLASS_Rec* cls = CLASS_Find(className);
    return window && cls && CLASS_IsSubclass(RES_GetClass(window), cls);
}

}  // namespace

int WGT_GetBinding(void* widget) {
    void* window = widget ? VOBJ_GetWindow(widget) : nullptr;
    if (S_WindowIs(window, "TWin")) return WGT_BIND_TABLE;
    if (S_WindowIs(window, "DWIN")) return WGT_BIND_DOCUMENT;
    if (S_WindowIs(window, "FWin")) return WGT_BIND_FREEFORM;
    return WGT_BIND_NONE;
}

FieldValueMsg* WGT_GetFieldRequest(void* widget) {
    auto* request = static_cast<FieldValueMsg*>(RES_GetNfyData(widget));
    // A request without records counts as none, so callers may read records without testing it
    // again.
    return request && request->records ? request : nullptr;
}

int WGT_ServesRequest(void* widget, const FieldValueMsg* request) {
    if (!request || !request->records || request->count == 0 || !request->records->fieldSpec) return 0;
    const char* field = FLDSP_GetFieldName(request->records->fieldSpec);
    return field && STR_Equal(RES_GetName(widget), field) ? 1 : 0;
}

int WGT_ScriptEnds(void* widget, int event) {
    // Any result but 1 leaves before the local mode is read, so a local mode already set stays for
    // a later event.
    if (RES_RunScript(widget, event) != 1) return 0;
    int mode = CWIN_GetLocalScriptMode();
    // The local mode lasts for one handled event, whatever its value: with local 2 and global 1
    // this call returns 0 and clears the local mode, and the next handled event falls back to
    // global 1 and returns 1.
    if (mode) CWIN_ResetLocalScriptMode();
    else mode = CWIN_GetGlobalScriptMode();
    return mode == 1 ? 1 : 0;
}

void WGT_FocusBookkeeping(void* widget, const unsigned* masks, int count) {
    WMGR_SetFocusField(widget);
    void* main = WMGR_GetMainWin();
    // Without a main window the focus field is still set and only the menu updates are skipped.
    for (int i = 0; main && i < count; ++i) CWIN_UpdateDynED(main, masks[i]);
}

int WGT_HandleHelpKey(void* widget) {
    if (!VOBJ_HasFocus(widget)) return 1;
    int handled = 0;
    void* window = VOBJ_GetWindow(widget);
    {
        if (CHELP_MatchHelpKey(window)) {
            VOBJ_ConsumeKey(widget);
            CHELP_QueryFieldHelp(widget);
            handled = 1;
        }
    }
    return handled;
}

void WGT_TableHeaderFocus(void* widget) {
    void* window = VOBJ_GetWindow(widget);
    // The binding is tested first, so the TWIN_ calls only get a window of class TWin or derived
    // from it.
    if (WGT_GetBinding(widget) == WGT_BIND_TABLE && TWIN_GetTableView(window)) TWIN_SetCursorPos(window, 3);
}

// WGT_HostStep calls this before ERR_FailSilent, while its local record still exists.
void WGT_ShowHostFailure(const ElogRecord* rec) { wkres::Alert(ALRTW_INFO, rec->text); }
