// The desktop record: the library's start calls, making the record with the items made at
// creation, and releasing it with everything it owns.
#include <cstdlib>

#include "dkl/shell/dkl.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"

namespace {
bool g_wkresInit = false;
}

int WKRES_Init() {
    if (g_wkresInit) return 1;
    ERR_Master();
    g_wkresInit = true;
    // Sessions are stamped and found idle on the desktop's clock, the status bar's.
    RlxSetClock([] { return static_cast<long>(STBAR_GetClockTime()); });
    return ERR_Init();
}

int WKRES_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
int CWIN_LoadInit() { return WKRES_LoadInit(); }

namespace wkres {

DesktopRec* NewDesktopRec(_ProfileRec* profile, RLXHANDLE rlx) {
    auto* d = static_cast<DesktopRec*>(std::calloc(1, sizeof(DesktopRec)));
    if (!d) return nullptr;
    d->profile = profile;
    d->rlx = rlx;
    d->mdiStyle = 3;
    d->applications = HlLstCreate();
    d->autoTabKeyList = KEY_NewList();
    d->autoTabKey = KEY_NewKey();
    KEY_SetFlag(d->autoTabKey, 1);
    KEY_SetCode(d->autoTabKey, 0, 0);
    KEY_Append(d->autoTabKeyList, d->autoTabKey);
    d->navigators = ARR_New();
    d->dynEd = DYNED_CreateDesktopObject();
    d->userOptions = S_CreateUserOptions();
    d->commonNavigatorData = HLNAV_InitCommonClientData();
    return d;
}

namespace {
void S_ForgetDesktop(void* window, const DesktopRec* d) {
    if (CWinRec* w = AsCWin(window); w && w->desktop == d) w->desktop = nullptr;
    for (int i = 1; i <= WIN_GetChildCount(window); ++i) S_ForgetDesktop(WIN_GetChild(window, i), d);
}
}  // namespace

void FreeDesktopRec(DesktopRec* d, void* mainWin) {
    if (!d) return;
    d->helpKeyList = nullptr;   // kept by the kit (RES_Get): nothing to release
    if (d->autoTabKey) RES_Release(d->autoTabKey);
    if (d->autoTabKeyList) RES_Release(d->autoTabKeyList);
    d->autoTabKeyList = nullptr;
    d->autoTabKey = nullptr;
    if (d->dynEd) DYNED_Dispose(d->dynEd);
    CWIN_TBarInfoDispose(d->tbarInfo);
    if (d->connectMenu) {
        CNCTM_Terminate(d->connectMenu);
        MENU_Dispose(d->connectMenu);   // the windows that showed it are gone
    }
    d->connectMenu = nullptr;
    ProfDestroyProfile(&d->profile);
    if (d->applications) {
        for (HlLstElt* e = d->applications->head; e; e = e->next) S_FreeAppRec(static_cast<LogicalAppRec*>(e->data));
        HlLstDestroy(d->applications);
    }
    if (d->userOptions) S_DestroyUserOptions(d->userOptions);
    if (d->cmplxHead && mainWin && CWIN_GetCmplxHead(mainWin) == d->cmplxHead) CMPLX_DestroyEditHead(mainWin);
    ARR_Dispose(d->navigators);
    if (d->commonNavigatorData)
        HLNAV_DestroyCommonClientData(d->commonNavigatorData);
    std::free(d->fileSelectDir);
    if (d->wfGlobalInfo) {
        auto info = static_cast<ROUTEVIEWGLOBALINFO>(d->wfGlobalInfo);
        ROUTEVIEW_TerminateGlobalInfo(mainWin, &info);
    }
    char* texts[] = {d->subSystems, d->defaultToolBarName, d->applicationHelpFile, d->helpOnHelpFile,
                     d->helpFileExtension, d->gotoDatabaseFile, d->defaultDocSelFile, d->defaultWin};
    for (char* t : texts) std::free(t);
    for (DynArray* list : {d->documentList, d->tableList, d->freeFormList}) {   // entries are malloc'd texts
        for (int i = 0; i < ARR_Count(list); ++i) std::free(ARR_Get(list, i));
        ARR_Dispose(list);
    }
    if (CurrentDesktop() == d) SetCurrentDesktop(nullptr);
    // Windows that outlive the desktop (destroyed after it, with the main window) must not reach it.
    for (int i = 1; i <= WIN_GetCount(); ++i) S_ForgetDesktop(WIN_GetNth(i), d);
    std::free(d);
}

}  // namespace wkres
