// Accessors of one logical application (found through a window and a logical name) and the
// operations over the whole application list.
#include <cstring>
#include <type_traits>

#include "dkl/shell/dkl.h"
#include "platform/kit/kittest.h"
#include "wkres/appwin/cwinattdb.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"

using wkres::IsYes;

// Reads and changes single fields of an application record, and runs searches and updates over the
// desktop's whole application list. The single-record functions look the record up through
// S_FindApp on each call and keep no pointer between calls; a null name there generally means the
// window's own application. The list functions start from CWIN_GetListOfApp and walk the elements
// in list order. Strings handed out are the record's own memory, so they last no longer than the
// record or the next change of that field.
int CWIN_AppIsOpenOnInit(void* window, const char* name) {
    LogicalAppRec* app = S_FindApp(window, name);
    return app ? IsYes(app->openOnInit) : 0;
}

int CWIN_AppIsFrontEndSecurity(void* window, const char* name) {
    LogicalAppRec* app = S_FindApp(window, name);
    return app ? IsYes(app->frontendSecEnabled) : 0;
}

int CWIN_AppIsConnected(void* window, const char* name) {
    LogicalAppRec* app = S_FindApp(window, name);
    return app && app->quorSession ? 1 : 0;
}

// Stores the session without closing the previous one. The result is nullptr for an unknown
// application, which looks the same as storing a null session.
QUORSESSION CWIN_AppSetQUORSession(void* window, const char* name, QUORSESSION session) {
    LogicalAppRec* app = S_FindApp(window, name);
    if (!app) return nullptr;
    // Setting the same session again keeps the attribute data that was already read.
    if (app->quorSession != session) {
        // The catalog read through the old session does not describe the new one.
        S_FreeAttDBInfo(app->attDbInfo);
        app->attDbInfo = nullptr;
    }
    app->quorSession = session;
    return session;
}

// This is more than a query: a known application without a session brings up an alert and then
// goes to ERR_FailSilent, while an unknown one just gives nullptr. Use CWIN_AppIsConnected to test
// for a session without the alert.
QUORSESSION CWIN_AppGetQUORSession(void* window, const char* name) {
    LogicalAppRec* app = S_FindApp(window, name);
    if (!app) return nullptr;
    if (app->quorSession) return app->quorSession;
    char text[512];
    std::snprintf(text, sizeof text, "%s Application is not connected.  Choose 'File:Connections' to connect.",
                  app->completeName ? app->completeName : "");
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    ERR_FailSilent();
}

// Generates a setter and getter for one field. The setter stores the value as given, without
// copying a string or releasing the old value, and returns it. For an unknown application both
// return the type's zero value, so a returned 0 or nullptr does not tell whether the application
// was found.
#define WKRES_APP_PAIR(Type, Setter, Getter, field)                     \
    Type Setter(void* window, const char* name, Type value) {           \
        LogicalAppRec* app = S_FindApp(window, name);                   \
        if (!app) return std::remove_cvref_t<Type>{};                                        \
        app->field = value;                                             \
        return value;                                                   \
    }                                                                   \
    Type Getter(void* window, const char* name) {                       \
        LogicalAppRec* app = S_FindApp(window, name);                   \
        return app ? app->field : std::remove_cvref_t<Type>{};                               \
    }

// The seek limit is the same field that the INI key BrowseLimit fills. S_FreeAppRec calls free on
// helpTable, extendedErrorTable and singleRecText, so strings passed to those setters must be heap
// memory that the record may take over. It also hands wfInfo to ROUTEVIEW_TerminateAppInfo.
WKRES_APP_PAIR(int32_t, CWIN_AppSetSeekLimit, CWIN_AppGetSeekLimit, browseLimit)
WKRES_APP_PAIR(void*, CWIN_AppSetDefNfyProcs, CWIN_AppGetDefNfyProcs, defNfyProcs)
WKRES_APP_PAIR(char*, CWIN_AppSetHelpTable, CWIN_AppGetHelpTable, helpTable)
WKRES_APP_PAIR(char*, CWIN_AppSetExtErrTable, CWIN_AppGetExtErrTable, extendedErrorTable)
WKRES_APP_PAIR(char*, CWIN_AppSetSingleRecText, CWIN_AppGetSingleRecText, singleRecText)
WKRES_APP_PAIR(void*, CWIN_AppSetGotoCustomFunc, CWIN_AppGetGotoCustomFunc, gotoCustomFunc)
WKRES_APP_PAIR(CWIN_MBarCustomFunc, CWIN_AppSetMBarCustomFunc, CWIN_AppGetMBarCustomFunc, mbarCustomFunc)
WKRES_APP_PAIR(ROUTEVIEWAPPINFO, CWIN_AppSetWFInfo, CWIN_AppGetWFInfo, wfInfo)

int32_t CWIN_AppGetNoCent(void* window, const char* name) {
    LogicalAppRec* app = S_FindApp(window, name);
    return app ? app->noCentury : 0;
}

// The record only borrows the new string: the caller keeps ownership and must keep it alive while
// the record refers to it. The old string is freed only if the record owned it, as after reading
// the INI section.
char* CWIN_AppSetSubSystems(void* window, const char* name, char* subSystems) {
    LogicalAppRec* app = S_FindApp(window, name);
    if (!app) return nullptr;
    if (app->ownsSubSystems) std::free(app->subSystems);
    app->subSystems = subSystems;
    app->ownsSubSystems = false;
    return subSystems;
}

char* CWIN_AppGetSubSystems(void* window, const char* name) {
    LogicalAppRec* app = S_FindApp(window, name);
    return app ? app->subSystems : nullptr;
}

// Changes the logical name, which is the key S_FindApp searches by, so lookups with the old name
// fail from then on. CWIN_AppGetName does not read it back, since that returns the complete name.
char* CWIN_AppSetName(void* window, const char* name, const char* newName) {
    LogicalAppRec* app = S_FindApp(window, name);
    if (!app || !newName) return nullptr;
    wkres::Replace(app->logicalName, newName);
    return app->logicalName;
}

char* CWIN_AppGetName(void* window, const char* name) {
    LogicalAppRec* app = S_FindApp(window, name);
    return app ? app->completeName : nullptr;
}

char* CWIN_AppGetModuleSuffix(void* window, const char* name) {
    LogicalAppRec* app = S_FindApp(window, name);
    return app ? app->moduleSuffix : nullptr;
}

char* CWIN_AppGetCusModSuffix(void* window, const char* name) {
    LogicalAppRec* app = S_FindApp(window, name);
    return app ? app->customModuleSuffix : nullptr;
}

// Unlike most accessors here, this one and its getter refuse a null name instead of falling back
// to the window's own application. A handle still set when the record is freed goes to
// ATTCH_Terminate.
ATTCHHANDLE CWIN_AppSetAttInfo(void* window, const char* name, ATTCHHANDLE handle) {
    if (!window || !name) return nullptr;
    LogicalAppRec* app = S_FindApp(window, name);
    if (!app) return nullptr;
    app->attInfo = handle;
    return handle;
}

ATTCHHANDLE CWIN_AppGetAttInfo(void* window, const char* name) {
    if (!window || !name) return nullptr;
    LogicalAppRec* app = S_FindApp(window, name);
    return app ? app->attInfo : nullptr;
}

// The warning is on unless the stored flag is exactly "N". An unset flag, a lower-case "n" and an
// unknown application all give 1.
int CWIN_GetAttchWarnEnabled(void* window, const char* name) {
    LogicalAppRec* app = S_FindApp(window, name);
    return app && std::strcmp(app->attachmentsWarning, "N") == 0 ? 0 : 1;
}

// Returns the flag as passed in, so 0 can mean either "switched off" or "no such application".
int CWIN_SetAttchWarnEnabled(void* window, const char* name, int flag) {
    LogicalAppRec* app = S_FindApp(window, name);
    if (!app) return 0;
    app->attachmentsWarning[0] = flag ? 'Y' : 'N';
    app->attachmentsWarning[1] = '\0';
    return flag;
}

int CWIN_IsVKTOn(const char* name) {
    LogicalAppRec* app = S_FindApp(WMGR_GetMainWin(), name);
    return app ? IsYes(app->trustedServerAuthentication) : 0;
}

int CWIN_IsQUORSessionInit(const char* name) {
    LogicalAppRec* app = S_FindApp(WMGR_GetMainWin(), name);
    return app && app->quorSession ? 1 : 0;
}

// Points into the record's own array. A known application without an RLXSession gives an empty
// string, not nullptr.
char* CWIN_GetRlxSessionName(const char* name) {
    LogicalAppRec* app = S_FindApp(WMGR_GetMainWin(), name);
    return app ? app->rlxSession : nullptr;
}

// The list stays the desktop's property. S_ReloadApplications destroys it and makes another, so do
// not hold the pointer across a sign-on.
HlLst* CWIN_GetListOfApp(void* window) {
    DesktopRec* desktop = wkres::DesktopOf(window);
    return desktop ? desktop->applications : nullptr;
}

char* CWIN_GetGivenLogicalAppName(LogicalAppRec* app) { return app ? app->logicalName : nullptr; }

// Gives the window's own application; a window without one is a normal case that returns nullptr.
char* CWIN_GetLogicalAppName(void* window) {
    CWinRec* win = wkres::AsCWin(window);
    if (!win || !win->app) {
        // A developer's trace: it goes to the journal, never to a person's terminal.
        kit::JournalLine("trace Main window queried for logical application.  Returning NULL.");
        return nullptr;
    }
    return win->app->logicalName;
}

namespace {

template <class Match>
LogicalAppRec* S_FirstAppMatching(void* window, Match&& match) {
    // Passes only non-null records to match and stops at the first hit, so with duplicate names
    // the one earlier in the list wins.
    HlLst* list = CWIN_GetListOfApp(window);
    if (!list) return nullptr;
    for (HlLstElt* e = list->head; e; e = e->next) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        if (app && match(app)) return app;
    }
    return nullptr;
}

}  // namespace

// Ignores case, unlike S_FindApp: "abc" finds an application "ABC" here but not there.
char* CWIN_GetCompleteLogicalAppName(const char* logicalName, void* window) {
    if (!logicalName) return nullptr;
    LogicalAppRec* app = S_FirstAppMatching(window, [&](LogicalAppRec* a) {
        return a->logicalName && STR_CompareNoCase(a->logicalName, logicalName) == 0;
    });
    return app ? app->completeName : nullptr;
}

char* CWIN_GetLogicalAppNameGivenCompleteName(const char* completeName, void* window) {
    if (!completeName) return nullptr;
    LogicalAppRec* app = S_FirstAppMatching(window, [&](LogicalAppRec* a) {
        return a->completeName && STR_CompareNoCase(a->completeName, completeName) == 0;
    });
    return app ? app->logicalName : nullptr;
}

void CWIN_ProvideLogicalAppNameList(void* window, HlLst* list) {
    HlLst* apps = CWIN_GetListOfApp(window);
    if (!apps || !list) return;
    // The pointers added are the records' own names, not duplicates, so whoever empties the list
    // must not free them. Entries already in the list stay.
    for (HlLstElt* e = apps->head; e; e = e->next) HlLstAdd(list, static_cast<LogicalAppRec*>(e->data)->logicalName);
}

// Sets the hooks on all applications whose CustomCodeType matches, ignoring case. It has to run
// after the INI sections are read, because a record without a type is skipped. Records made by
// S_ReloadApplications start with null hooks and need this call again.
void CWIN_SetCustomCode(void* window, const char* type, void* gotoFunc, CWIN_MBarCustomFunc mbarFunc, void* procs) {
    HlLst* apps = CWIN_GetListOfApp(window);
    if (!apps || !type) return;
    for (HlLstElt* e = apps->head; e; e = e->next) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        if (!app->customCodeType || STR_CompareNoCase(app->customCodeType, type) != 0) continue;
        app->gotoCustomFunc = gotoFunc;
        app->mbarCustomFunc = mbarFunc;
        app->defNfyProcs = procs;
    }
}

void CWIN_CallAllMBarCustomFunc(int menuId, void* data) {
    void* mainWin = WMGR_GetMainWin();
    HlLst* apps = CWIN_GetListOfApp(mainWin);
    if (!apps) return;
    for (HlLstElt* e = apps->head; e; e = e->next) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        // A hook that returns 0 ends the round and later applications are not asked; any other
        // result passes the menu on. The id is narrowed to 16 bits, so 40000 would arrive as
        // -25536.
        if (app->mbarCustomFunc && app->mbarCustomFunc(mainWin, static_cast<int16_t>(menuId), data) == 0) return;
    }
}

#undef WKRES_APP_PAIR
