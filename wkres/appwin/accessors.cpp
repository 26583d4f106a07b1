// The desktop accessors: one field of the desktop record, of its toolbar information or of an
// application window each; and the toolbar information's creation and disposal.
#include <cstdlib>
#include <type_traits>

#include "dkl/shell/dkl.h"
#include "utilbox/elog.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

using wkres::DesktopOf;

// Reads and writes single fields of three records: the desktop record, found from a window through
// DesktopOf; the toolbar information that hangs off it; and the application window itself, found
// through AsCWin. Macros write out the pairs that share a pattern, and a missing record gives a
// default value or drops the value being set. The toolbar information starts zeroed except for its
// default icon, and creation gives null when memory runs out. It has to be stored with
// CWIN_SetTBarInfo before the toolbar accessors can reach it.
TBarInfo* CWIN_TBarInfoCreate() {
    auto* info = static_cast<TBarInfo*>(std::calloc(1, sizeof(TBarInfo)));
    if (!info) return nullptr;
    info->butDefIcon = RES_Get("HlTbr", "TBarDefIcon");
    return info;
}

// Releases whatever icon butDefIcon holds at this moment, which is the one last stored by
// CWIN_SetTBarButDefIcon if that was called after creation. The desktop record is not touched: its
// tbarInfo pointer has to be cleared or replaced by the caller, or the toolbar accessors would
// follow it into freed memory.
void CWIN_TBarInfoDispose(TBarInfo* info) {
    if (!info) return;
    if (info->butDefIcon) RES_Release(info->butDefIcon);
    std::free(info);
}

// Plain desktop fields: getter gives the zero value without a desktop record, setter does nothing.
#define WKRES_DESK_PAIR(Type, Getter, Setter, field)                      \
    Type Getter(void* window) {                                          \
        DesktopRec* d = DesktopOf(window);                                \
        return d ? d->field : std::remove_cvref_t<Type>{};                                     \
    }                                                                     \
    void Setter(void* window, Type value) {                               \
        DesktopRec* d = DesktopOf(window);                                \
        if (d) d->field = value;                                          \
    }

// Windows and widgets the desktop names but does not own (the user may close them): kept by
// handle, so a getter gives null once its object is gone, even when a new one took its address.
#define WKRES_DESK_OBJECT(Getter, Setter, field)                          \
    void* Getter(void* window) {                                          \
        DesktopRec* d = DesktopOf(window);                                \
        return d ? RES_FromObjHandle(d->field) : nullptr;                 \
    }                                                                     \
    void Setter(void* window, void* value) {                              \
        DesktopRec* d = DesktopOf(window);                                \
        if (d) d->field = RES_GetObjHandle(value);                        \
    }

// The two macros differ in what the record keeps. WKRES_DESK_PAIR stores the value as given, so a
// text or structure set here is neither copied nor freed and must live as long as the record names
// it. WKRES_DESK_OBJECT stores a handle and looks the object up again at each get. A new field for
// a window that the user can close belongs to the second kind.
WKRES_DESK_PAIR(void*, CWIN_GetMainWin, CWIN_SetMainWin, mainWin)
WKRES_DESK_OBJECT(CWIN_GetEBoxWin, CWIN_SetEBoxWin, eboxWin)
WKRES_DESK_OBJECT(CWIN_GetGotoWin, CWIN_SetGotoWin, gotoWin)
WKRES_DESK_PAIR(int32_t, CWIN_GetMDIStyle, CWIN_SetMDIStyle, mdiStyle)
WKRES_DESK_OBJECT(CWIN_GetQuorHelpWinWgt, CWIN_SetQuorHelpWinWgt, quorHelpWinWgt)
WKRES_DESK_PAIR(void*, CWIN_GetDynED, CWIN_SetDynED, dynEd)
WKRES_DESK_PAIR(char*, CWIN_GetSubSystems, CWIN_SetSubSystems, subSystems)
WKRES_DESK_PAIR(int32_t, CWIN_IsAutoTabInProgress, CWIN_SetAutoTabInProgressFlag, autoTabInProgress)
WKRES_DESK_PAIR(int32_t, CWIN_IsLocked, CWIN_SetLocked, locked)
WKRES_DESK_PAIR(TBarInfo*, CWIN_GetTBarInfo, CWIN_SetTBarInfo, tbarInfo)
WKRES_DESK_PAIR(void*, CWIN_GetConnectMenu, CWIN_SetConnectMenu, connectMenu)
WKRES_DESK_OBJECT(CWIN_GetMainWinMBar, CWIN_SetMainWinMBar, mainWinMBar)
WKRES_DESK_OBJECT(CWIN_GetMenuActionWin, CWIN_SetMenuActionWin, menuActionWin)
WKRES_DESK_PAIR(char*, CWIN_GetDefToolBar, CWIN_SetDefToolBar, defaultToolBarName)
WKRES_DESK_PAIR(char*, CWIN_GetAppHelpFile, CWIN_SetAppHelpFile, applicationHelpFile)
WKRES_DESK_PAIR(char*, CWIN_GetHelpOnHelpFile, CWIN_SetHelpOnHelpFile, helpOnHelpFile)
WKRES_DESK_PAIR(char*, CWIN_GetHelpFileExt, CWIN_SetHelpFileExt, helpFileExtension)
WKRES_DESK_PAIR(char*, CWIN_GetDocPrefFileName, CWIN_SetDocPrefFileName, defaultDocSelFile)
WKRES_DESK_PAIR(uint16_t, CWIN_GetGotoOpts, CWIN_SetGotoOpts, gotoOptionFlags)
WKRES_DESK_OBJECT(CWIN_GetTodoListWin, CWIN_SetTodoListWin, todoListWin)
WKRES_DESK_PAIR(void*, CWIN_GetWFGlobalInfo, CWIN_SetWFGlobalInfo, wfGlobalInfo)
WKRES_DESK_PAIR(void*, CWIN_GetFindCodeInfo, CWIN_SetFindCodeInfo, findCodeInfo)
WKRES_DESK_PAIR(void*, CWIN_GetCmplxHead, CWIN_SetCmplxHead, cmplxHead)
WKRES_DESK_OBJECT(CWIN_GetScratchPadWin, CWIN_SetScratchPadWin, scratchPadWin)
WKRES_DESK_OBJECT(CWIN_GetDataSelectTed, CWIN_SetDataSelectTed, dataSelectTed)
WKRES_DESK_PAIR(DynArray*, CWIN_GetListOfNavigators, CWIN_SetListOfNavigators, navigators)
WKRES_DESK_PAIR(void*, CWIN_GetCommonNavigatorData, CWIN_SetCommonNavigatorData, commonNavigatorData)
WKRES_DESK_PAIR(int32_t, CWIN_GetTypeofApplication, CWIN_SetTypeofApplication, programType)

_ProfileRec* CWIN_GetProfile(void* window) {
    // The profile has no setter among these accessors; callers get the desktop's own pointer, not
    // a copy.
    DesktopRec* d = DesktopOf(window);
    return d ? d->profile : nullptr;
}

void* CWIN_GetMainPanel(void* window) {
    // A missing desktop record and an unset main window both arrive here as null, so one test
    // covers them before the first child, index 0, is asked for.
    void* mainWin = CWIN_GetMainWin(window);
    return mainWin ? RES_GetChild(mainWin, 0) : nullptr;
}

void* CWIN_GetLastActiveWin(void* window) {
    DesktopRec* d = DesktopOf(window);
    // The field holds a handle, not an address, so the result has to be tested for null even after
    // a window was recorded: it may have closed since.
    return d ? RES_FromObjHandle(d->lastActiveWin) : nullptr;
}

// The window plays two parts: it leads to the desktop record and it is also the value recorded
// there. A window without a desktop record therefore changes nothing.
void CWIN_SetLastActiveWin(void* window) {
    DesktopRec* d = DesktopOf(window);
    if (d) d->lastActiveWin = RES_GetObjHandle(window);
}

// Here the window only leads to the desktop record. The entry is cleared whichever window was
// recorded, without a check that it was this one.
void CWIN_UnSetLastActiveWin(void* window) {
    DesktopRec* d = DesktopOf(window);
    if (d) d->lastActiveWin = 0;
}

void* CWIN_GetAutoTabEventData(void* window) {
    DesktopRec* d = DesktopOf(window);
    // Hands out the record's own list, so a change made through the pointer is seen by every later
    // reader.
    return d ? d->autoTabKeyList : nullptr;
}

KEY_Desc* CWIN_GetAutoTabKey(void* window) {
    DesktopRec* d = DesktopOf(window);
    // Null stands both for no desktop record and for no key set; callers cannot tell the two
    // apart.
    return d ? d->autoTabKey : nullptr;
}

void* CWIN_GetHelpKyLstPtr(void* window) {
    DesktopRec* d = DesktopOf(window);
    return d ? d->helpKeyList : nullptr;
}

// The one-letter flags: "Y" in either case reads as 1; the setters write "Y" for 1, else "N".
#define WKRES_DESK_FLAG(Getter, Setter, field)                              \
    int Getter(void* window) {                                             \
        DesktopRec* d = DesktopOf(window);                                  \
        return d ? wkres::IsYes(d->field) : 0;                              \
    }                                                                       \
    void Setter(void* window, int flag) {                                   \
        DesktopRec* d = DesktopOf(window);                                  \
        if (!d) return;                                                     \
        d->field[0] = flag == 1 ? 'Y' : 'N';                                \
        d->field[1] = '\0';                                                 \
    }

// The setters test for exactly 1, not for any nonzero value: passing 2 or -1 stores "N", and the
// getter then gives 0. Each field needs room for two characters, the letter and its terminating
// null, because both are written on every set.
WKRES_DESK_FLAG(CWIN_IsSingleMenuBar, CWIN_EnableSingleMenuBar, singleMenuBar)
WKRES_DESK_FLAG(CWIN_IsFirstDocLineSel, CWIN_EnableFirstDocLineSel, firstDocLineSelected)
WKRES_DESK_FLAG(CWIN_IsAutoTabOn, CWIN_EnableAutoTabOn, autoTabbingOn)
WKRES_DESK_FLAG(CWIN_IsShowSelectionInView, CWIN_EnableShowSelectionInView, showSelectionInView)

int CWIN_IsToolBarOpen(void* window) {
    DesktopRec* d = DesktopOf(window);
    // Read with the same rule as the flags above, but without a setter here, which is why it is
    // written out and not made by the macro.
    return d ? wkres::IsYes(d->defaultToolBarOpen) : 0;
}

char* CWIN_GetGotoFileName(void* window) {
    DesktopRec* d = DesktopOf(window);
    // The default is a string literal whose const is cast away to fit the return type, so callers
    // must neither write into the result nor free it.
    if (!d || !d->gotoDatabaseFile) return const_cast<char*>("hl-goto.bin");
    return d->gotoDatabaseFile;
}

// Keeps the pointer itself: the name must outlive its use by the record, and the former name is
// not freed. Setting null brings the default name of the getter back.
void CWIN_SetGotoFileName(void* window, char* name) {
    DesktopRec* d = DesktopOf(window);
    if (d) d->gotoDatabaseFile = name;
}

char* CWIN_GetDefaultWin(void* window) {
    DesktopRec* d = DesktopOf(window);
    // Null when there is no desktop record or the record names no default window.
    return d ? d->defaultWin : nullptr;
}

int CWIN_GetNavWinMinimize() {
    // No window is passed in, so the desktop is found through the window manager's main window.
    // Before that window has a desktop record this reads as 0, and the setter below drops its
    // value.
    DesktopRec* d = DesktopOf(WMGR_GetMainWin());
    return d ? d->navWinMinimize : 0;
}

void CWIN_SetNavWinMinimize(int flag) {
    DesktopRec* d = DesktopOf(WMGR_GetMainWin());
    if (d) d->navWinMinimize = flag;
}

int CWIN_GetToolTipFlag(void* window) {
    DesktopRec* d = DesktopOf(window);
    if (!d) {
        // The returned 0 looks the same as a flag that is switched off, so the log entry is the
        // only sign that the desktop record was missing.
        ErrorLog(1, "CWIN_GetToolTipFlag", "NULL window, or window manager info");
        return 0;
    }
    return d->toolTipFlag;
}

// Returns the flag it stored, not the former one. A result of 0 is therefore ambiguous: it follows
// both from storing 0 and from a missing desktop record, which is logged.
int CWIN_SetToolTipFlag(void* window, int flag) {
    DesktopRec* d = DesktopOf(window);
    if (!d) {
        ErrorLog(1, "CWIN_SetToolTipFlag", "NULL window, or window manager info");
        return 0;
    }
    d->toolTipFlag = flag;
    return flag;
}

const char* CWIN_GetFileSelectDir(void* window) {
    DesktopRec* d = DesktopOf(window);
    // Only a null directory falls back to the current one; an empty text that was stored is
    // returned as it is. The result may be a literal or the record's own text, so it is not for
    // the caller to free.
    return d && d->fileSelectDir ? d->fileSelectDir : ".";
}

void CWIN_SetFileSelectDir(void* window, const char* directory) {
    DesktopRec* d = DesktopOf(window);
    // The field goes through wkres::Replace and not through a plain assignment as the goto file
    // name does, so keep other writers of it on the same path.
    if (d) wkres::Replace(d->fileSelectDir, directory);
}

// Toolbar information fields (getters give the zero value without a desktop or information).
#define WKRES_TBAR_PAIR(Type, Getter, Setter, field)                       \
    Type Getter(void* window) {                                           \
        DesktopRec* d = DesktopOf(window);                                 \
        return d && d->tbarInfo ? d->tbarInfo->field : std::remove_cvref_t<Type>{};             \
    }                                                                      \
    void Setter(void* window, Type value) {                                \
        DesktopRec* d = DesktopOf(window);                                 \
        if (d && d->tbarInfo) d->tbarInfo->field = value;                  \
    }

// Two links must exist, the desktop record and its toolbar information. If either is missing a
// setter loses its value silently, so call CWIN_SetTBarInfo before any of these. The pointers are
// stored as given; of them, CWIN_TBarInfoDispose releases only butDefIcon.
WKRES_TBAR_PAIR(int16_t, CWIN_GetTBarCaptureId, CWIN_SetTBarCaptureId, captureId)
WKRES_TBAR_PAIR(void*, CWIN_GetTBarCaptureData, CWIN_SetTBarCaptureData, captureData)
WKRES_TBAR_PAIR(void*, CWIN_GetTBarSelWin, CWIN_SetTBarSelWin, selectionWin)
WKRES_TBAR_PAIR(void*, CWIN_GetCurTBar, CWIN_SetCurTBar, currentToolbar)
WKRES_TBAR_PAIR(void*, CWIN_GetBFTBar, S_SetBFTBar, bfToolbar)
WKRES_TBAR_PAIR(void*, CWIN_GetTBarButDefFont, CWIN_SetTBarButDefFont, butDefFont)
WKRES_TBAR_PAIR(void*, CWIN_GetTBarButDefIcon, CWIN_SetTBarButDefIcon, butDefIcon)
WKRES_TBAR_PAIR(void*, CWIN_GetTBarWinNfyProcs, CWIN_SetTBarWinNfyProcs, winNfyProcs)
WKRES_TBAR_PAIR(void*, CWIN_GetTBarClippedWinNfyProcs, CWIN_SetTBarClippedWinNfyProcs, clippedWinNfyProcs)

int CWIN_IsTBarCapture(void* window) {
    DesktopRec* d = DesktopOf(window);
    // The flag is kept apart from the capture id and data, so this can give 0 while those two
    // still hold values of an earlier capture.
    return d && d->tbarInfo ? d->tbarInfo->captureFlag : 0;
}

void CWIN_SetTBarCapture(void* window) {
    DesktopRec* d = DesktopOf(window);
    // Raises the flag only; the id and data of the capture are set through their own accessors.
    if (d && d->tbarInfo) d->tbarInfo->captureFlag = 1;
}

void CWIN_UnSetTBarCapture(void* window) {
    DesktopRec* d = DesktopOf(window);
    // Lowers the flag and leaves captureId and captureData as they were, so a reader has to ask
    // CWIN_IsTBarCapture first.
    if (d && d->tbarInfo) d->tbarInfo->captureFlag = 0;
}

// Fields of the window itself.
#define WKRES_WIN_PAIR(Type, Getter, Setter, field)                        \
    Type Getter(void* window) {                                           \
        CWinRec* w = wkres::AsCWin(window);                                \
        return w ? w->field : std::remove_cvref_t<Type>{};                                      \
    }                                                                      \
    void Setter(void* window, Type value) {                                \
        CWinRec* w = wkres::AsCWin(window);                                \
        if (w) w->field = value;                                           \
    }

// These values belong to the one window passed in, whereas the desktop accessors reach a record
// that several windows can share. AsCWin decides whether the window qualifies; for one that does
// not, a getter gives zero or null and a setter does nothing. Notifier arrays and client pointers
// are stored without copying or freeing the former value.
WKRES_WIN_PAIR(DynArray*, CWIN_GetNotifier, CWIN_SetNotifier, notifier)
WKRES_WIN_PAIR(DynArray*, CWIN_GetDataNotifier, CWIN_SetDataNotifier, dataNotifier)
WKRES_WIN_PAIR(int32_t, CWIN_GetQuitStatus, CWIN_SetQuitStatus, quitStatus)
WKRES_WIN_PAIR(void*, CWIN_GetQuitNfierClient, CWIN_SetQuitNfierClient, quitNfierClient)
WKRES_WIN_PAIR(int32_t, CWIN_GetNotifierFlag, CWIN_SetNotifierFlag, notifierFlag)
WKRES_WIN_PAIR(int32_t, CWIN_IsRegisterWithNfier, CWIN_SetRegisterWithNfier, registerWithNfier)
WKRES_WIN_PAIR(void*, CWIN_GetEBoxContent, CWIN_SetEBoxContent, eboxContent)
WKRES_WIN_PAIR(CWIN_TBarActionProc, CWIN_GetTBarButActionProc, CWIN_SetTBarButActionProc, tbarButActionProc)
WKRES_WIN_PAIR(void*, CWIN_GetBFuncInfo, CWIN_SetBFuncInfo, bfuncInfo)
WKRES_WIN_PAIR(void*, CWIN_GetBFuncInstanceInfo, CWIN_SetBFuncInstanceInfo, bfuncInstanceInfo)

#undef WKRES_DESK_PAIR
#undef WKRES_DESK_OBJECT
#undef WKRES_DESK_FLAG
#undef WKRES_TBAR_PAIR
#undef WKRES_WIN_PAIR
