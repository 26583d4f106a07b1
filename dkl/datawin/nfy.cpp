// The default notification procedure sets: the library default record, installing a table,
// table-line or document set on the kit's classes, and restoring the kit's own procedures.
#include "dkl/datawin/nfy.h"

#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"

namespace {

// The record starts zeroed, so the flag is 0. The table and document menus share one procedure,
// while panels, lists, buttons, windows and notebooks have one for each kind.
DefNfyProcs S_LibraryDefaults() {
    DefNfyProcs d{};
    d.tableMenu = NMBAR_MenuDefNfy;
    d.tablePanel = NPANL_DefNfy;
    d.tablePanelList = NSPNL_DefNfy;
    d.tableButton = NTBUT_TableDefNfy;
    d.tableWindow = TWIN_DefNfy;
    d.comboBox = CCBOX_DefNfy;
    d.tableLineButton = NTBUT_TableLineDefNfy;
    d.tableLineTextEdit = CTED_TableLineDefNfy;
    d.docMenu = NMBAR_MenuDefNfy;
    d.docPanel = NPANL_DocDefNfy;
    d.docPanelList = NSPNL_DocDefNfy;
    d.docButton = NTBUT_DocDefNfy;
    d.docWindow = DWIN_DefNfy;
    d.tableNotebook = HLNBK_TableDefNfy;
    d.docNotebook = HLNBK_DocDefNfy;
    return d;
}

// The record is built on the first call and shared by reference, so what S_Effective and
// NFY_SetDKLDefNfyProcsDS write to it lasts for later installs.
DefNfyProcs& S_Defaults() {
    static DefNfyProcs defaults = S_LibraryDefaults();
    return defaults;
}

// Installs a default procedure on a class.
void S_Install(CLASS_Rec* (*cls)(), NfyProc proc) {
    CLASS_SetDefNfy(cls(), proc);
}

// All sets use the same four button classes, so the set installed last decides: a table-line set
// installed after a table set replaces its button procedure.
void S_InstallButtons(NfyProc proc) {
    for (CLASS_Rec* (*cls)() : {BUT_ClassB, PBUT_Class, BUT_ClassD, CBUT_Class}) CLASS_SetDefNfy(cls(), proc);
}

NfyProc S_Pick(NfyProc given, NfyProc fallback) { return given ? given : fallback; }

// The record's procedures, or the library defaults for its empty entries; with no record, the
// library defaults alone.
DefNfyProcs S_Effective(DefNfyProcs* procs, int16_t value) {
    DefNfyProcs& d = S_Defaults();
    if (!procs) return d;
    // The flag goes to the shared defaults, and only when the given record's own flag is nonzero.
    // The procedures are filled in on a copy, so the caller's record stays as it was.
    if (procs->flag) d.flag = value;
    DefNfyProcs e = *procs;
    NfyProc* mine = &e.tableMenu;
    const NfyProc* lib = &d.tableMenu;
    // Walks the entries as an array from tableMenu on. The fifteen procedures must therefore stay
    // together, in the same order and ahead of the flag, and the 15 here and in
    // NFY_SetDKLDefNfyProcsDS must change with their number.
    for (int i = 0; i < 15; ++i) mine[i] = S_Pick(mine[i], lib[i]);
    return e;
}

int S_MenuForward(void* o, int e) { return MENU_DefNfy(o, e); }
int S_PanelForward(void* o, int e) { return PANEL_DefNfy(o, e); }
int S_PanelListForward(void* o, int e) { return PLIST_DefNfy(o, e); }
int S_ButtonForward(void* o, int e) { return BUT_DefNfy(o, e); }
int S_TextEditForward(void* o, int e) { return CTED_DefNfy(o, e); }
int S_TableWindowForward(void* o, int e) { return TWIN_DefNfy(o, e); }
int S_DocWindowForward(void* o, int e) { return DWIN_DefNfy(o, e); }
int S_NotebookForward(void* o, int e) { return NBOOK_DefNfy(o, e); }

}  // namespace

// Resets only the flag; procedures merged into the defaults stay.
int NFY_InitModule() {
    S_Defaults().flag = 0;
    return 1;
}

const DefNfyProcs* NFY_GetDKLDefNfyProcs() { return &S_Defaults(); }

void NFY_InstallTableDefNfyProcsDS(DefNfyProcs* procs, int16_t value) {
    DefNfyProcs e = S_Effective(procs, value);
    CLASS_SetDefNfy(MENU_Class(), e.tableMenu);
    CLASS_SetDefNfy(PANEL_Class(), e.tablePanel);
    CLASS_SetDefNfy(PLIST_Class(), e.tablePanelList);
    S_InstallButtons(e.tableButton);
    S_Install(TWIN_Class, e.tableWindow);
    CLASS_SetDefNfy(NBOOK_Class(), e.tableNotebook);
}

void NFY_InstallTableLineDefNfyProcsDS(DefNfyProcs* procs, int16_t value) {
    DefNfyProcs e = S_Effective(procs, value);
    S_InstallButtons(e.tableLineButton);
    S_Install(CTED_Class, e.tableLineTextEdit);
}

void NFY_InstallDocDefNfyProcsDS(DefNfyProcs* procs, int16_t value) {
    DefNfyProcs e = S_Effective(procs, value);
    CLASS_SetDefNfy(MENU_Class(), e.docMenu);
    CLASS_SetDefNfy(PANEL_Class(), e.docPanel);
    CLASS_SetDefNfy(PLIST_Class(), e.docPanelList);
    S_InstallButtons(e.docButton);
    S_Install(DWIN_Class, e.docWindow);
    CLASS_SetDefNfy(NBOOK_Class(), e.docNotebook);
}

// Covers the classes of all three sets, text edit and both windows included, so the caller need
// not know which set was installed.
void NFY_RestoreOIDefNfyProcs() {
    CLASS_SetDefNfy(MENU_Class(), S_MenuForward);
    CLASS_SetDefNfy(PANEL_Class(), S_PanelForward);
    CLASS_SetDefNfy(PLIST_Class(), S_PanelListForward);
    S_InstallButtons(S_ButtonForward);
    S_Install(CTED_Class, S_TextEditForward);
    S_Install(TWIN_Class, S_TableWindowForward);
    S_Install(DWIN_Class, S_DocWindowForward);
    CLASS_SetDefNfy(NBOOK_Class(), S_NotebookForward);
}

void NFY_SetDKLDefNfyProcsDS(DefNfyProcs* procs, int16_t value) {
    if (!procs) return;
    DefNfyProcs& d = S_Defaults();
    if (procs->flag) d.flag = value;
    NfyProc* lib = &d.tableMenu;
    const NfyProc* given = &procs->tableMenu;
    for (int i = 0; i < 15; ++i) {
        // Counting from 0, 5 is comboBox, 6 tableLineButton and 7 tableLineTextEdit. Empty entries
        // in the given record leave the present default in place.
        if (i >= 5 && i <= 7) continue;   // combo box and table-line entries are not taken
        if (given[i]) lib[i] = given[i];
    }
}
