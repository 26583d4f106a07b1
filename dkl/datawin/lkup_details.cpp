// Field details: the lookup table's own window (table or free-form), opened on the key built from
// the calling window's fields.
#include <cstdio>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/lkup.h"
#include "dkl/shell/dkl_bits.h"
#include "utilbox/elog.h"
#include "wkres/appwin/fwin.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::InfoAlert;

// Initialises the window and sends it event 10001 before showing it, with the wait state cleared
// by then. Only a free-form window also gets an action executed, once it is visible.
void S_InitAndShowDetails(void* window, bool freeForm) {
    WMGR_SetWaitState(window, 1);
    WIN_Init(window);
    WMGR_SetWaitState(window, 0);
    WMGR_SetWaitState(window, 1);
    RES_Notify(window, 10001);
    WMGR_SetWaitState(window, 0);
    WIN_Show(window);
    if (freeForm) FWIN_Execute(window, 4864);
}

}  // namespace

void LKUP_ShowFieldDetails(void* lookup, void* window) {
    const char* table = lookup ? LKUPR_GetLookupTableName(lookup) : nullptr;
    int keys = lookup ? LKUPR_GetNumLookupKyBldFldSps(lookup) : 0;
    // A null lookup leaves the table null and the key count 0, so this one test covers it too.
    if (!table || !*table || keys < 1) {
        LKUP_Warn(4);
        return;
    }
    const char* app = CWIN_GetLogicalAppName(window);
    // Both are declared outside the try so that the handler can tell from their null state what
    // has to be undone.
    GTIVIEW view = nullptr;
    void* opened = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "lkup", "LKUP_ShowFieldDetails", "dkl", "open a specified window showing field details");
    TryFrame frame("lkup");
    try {
        auto key = LKUP_BuildKey(window, keys, [&](int i) { return LKUPR_GetNthLookupKyBldFldSp(lookup, i); });
        if (!CWIN_ResExists(window, app, table, "win1", nullptr)) return;
        bool freeForm = CWIN_ResExists(window, app, table, "win1", FWIN_Class()) != 0;
        char query[300];
        // The pattern is passed as an argument, so its percent signs reach the query unchanged:
        // key "AB12" gives "%s %s %s%s %s AB12".
        if (key)
            std::snprintf(query, sizeof query, "%s %s", "%s %s %s%s %s", key->c_str());
        else
            std::snprintf(query, sizeof query, "%s", "%s %s %s%s %s");
        bool failed = false;
        ElogCatch(&rec, [&] {
            // A free-form window needs no table view, so view stays null and the later clean-up
            // skips it.
            if (!freeForm) {
                WMGR_SetWaitState(window, 1);
                view = GtiCreateTableView(CWIN_AppGetQUORSession(window, app), table, 0, query, 1006, &rec);
                WMGR_SetWaitState(window, 0);
            }
            return 0;
        }, [&] { failed = true; });
        // The failure is only flagged inside ElogCatch and raised here, so that the handler below
        // does the clean-up.
        if (failed) {
            WMGR_SetWaitState(window, 0);
            InfoAlert(rec.text);
            ERR_FailSilent();
        }
        WMGR_SetWaitState(window, 1);
        opened = freeForm ? FWIN_Open(table, window, app, nullptr, 0) : TWIN_Open(view, CWIN_GetMainWin(window), app, 0);
        WMGR_SetWaitState(window, 0);
        if (!opened) {
            // No window has taken the view, so it is closed here.
            if (view) GtiCloseTableView(&view, nullptr);
            return;
        }
        S_InitAndShowDetails(opened, freeForm);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(window, 0);
        // The view is closed directly only while no window holds it; once one has opened, closing
        // that window replaces this step.
        if (view && !opened) {
            WMGR_SetWaitState(window, 1);
            GtiCloseTableView(&view, nullptr);
            WMGR_SetWaitState(window, 0);
        }
        if (opened) WIN_Close(opened);
        ERR_Propagate();
    }
}
